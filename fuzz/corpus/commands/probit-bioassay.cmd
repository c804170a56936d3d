* A bioassay of a pyrethroid on tobacco budworm moths: 20 moths of each sex at each of six
* doses, the number killed after three days. Are the two dose-response lines parallel, and how
* much more of the insecticide do females need than males for the same kill?
SET WIDTH 132.
DATA LIST FREE / sex dose n killed.
BEGIN DATA
1  1 20  1
1  2 20  4
1  4 20  9
1  8 20 13
1 16 20 18
1 32 20 20
2  1 20  0
2  2 20  2
2  4 20  6
2  8 20 10
2 16 20 12
2 32 20 16
END DATA.
VARIABLE LABELS dose 'Dose (micrograms)'.
VALUE LABELS sex 1 'male' 2 'female'.
PROBIT killed OF n BY sex(1 2) WITH dose
  /LOG 2
  /MODEL BOTH
  /PRINT ALL.
