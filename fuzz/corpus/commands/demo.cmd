* A small study: reaction times of two groups, each subject weighted by its trials.
* TESTPROC is the test procedure library; name it in KORA_TESTPROC to run it (README).

DATA LIST FREE / SUBJECT (F3.0) GROUP (F2.0) TRIALS (F3.0) RT1 TO RT3 (F7.1).
BEGIN DATA
1  1  10  412.5 398.0 405.2
2  1  12  388.1   .   391.7
3  1   8  430.9 425.3 999
4  2  10  351.2 348.8 355.0
5  2  15  362.4 359.1 360.3
6  2   9  340.0 338.6 999
END DATA

VARIABLE LABELS RT1 'Reaction time, first block (ms)'
  / RT2 'Reaction time, second block (ms)'
  / RT3 'Reaction time, third block (ms)'.
VALUE LABELS GROUP 1 'Control' 2 'Trained'.
MISSING VALUES RT1 TO RT3 (999).

LIST.

WEIGHT BY TRIALS.
SPLIT FILE BY GROUP.
TESTPROC RT1 TO RT3 /SPLITS.
