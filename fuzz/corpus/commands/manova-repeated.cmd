* Reaction times of ten subjects, five on each of two training schedules, measured in three
* sessions. Each within-subjects effect is its own analysis: the schedule on the mean over
* the sessions, then the sessions and their interaction with the schedule, with Mauchly's
* test of sphericity, the epsilons and the averaged tests.
DATA LIST FREE / SCHEDULE RT1 RT2 RT3.
BEGIN DATA
1 512 488 471   1 498 480 466   1 530 502 490   1 505 492 473   1 520 499 481
2 509 470 438   2 495 461 430   2 526 480 451   2 501 468 440   2 517 474 445
END DATA.
VALUE LABELS SCHEDULE 1 'Massed' 2 'Spaced'.
MANOVA RT1 RT2 RT3 BY SCHEDULE(1,2)
  /WSFACTORS=SESSION(3)
  /PRINT=SIGNIF(AVERAGED)
  /DESIGN.
