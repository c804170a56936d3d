* A two-arm trial: months from randomisation to death, by treatment and disease stage.
* Status 1 is a death; 0 is alive at the last contact (a withdrawal in the life tables).
* A month value of 999 means the date of the last contact is unknown.
DATA LIST FREE / patient months status treat stage.
BEGIN DATA
  1   11.2 1 1 2
  2   34.4 0 2 1
  3   23.6 1 1 1
  4    2.4 1 2 2
  5   33.1 1 1 1
  6    2.1 1 2 1
  7    1.8 1 1 2
  8  999.0 0 2 1
  9   58.3 0 1 1
 10   12.3 1 2 2
 11    5.7 1 1 1
 12   14.9 0 2 1
 13    3.9 1 1 2
 14    0.6 1 2 1
 15   19.4 1 1 1
 16    8.5 1 2 2
 17   23.1 1 1 1
 18   12.7 1 2 1
 19   59.8 0 1 2
 20   38.2 1 2 1
 21   12.6 1 1 1
 22    3.9 1 2 2
 23   31.2 0 1 1
 24   30.6 0 2 1
 25   52.7 0 1 2
 26    0.0 1 2 1
 27   34.6 0 1 1
 28   31.1 0 2 2
 29    2.5 1 1 1
 30   24.9 0 2 1
 31    1.7 1 1 2
 32   48.4 0 2 1
 33    4.2 1 1 1
 34    1.2 1 2 2
 35   20.5 0 1 1
 36   17.1 1 2 1
 37    3.9 1 1 2
 38    2.9 1 2 1
 39  999.0 1 1 1
 40    2.8 1 2 2
 41   50.6 0 1 1
 42    7.6 1 2 1
 43    4.4 1 1 2
 44   40.1 1 2 1
 45    3.5 1 1 1
 46    2.8 1 2 2
 47   27.8 0 1 1
 48    7.3 1 2 1
 49    1.7 1 1 2
 50    5.8 1 2 1
 51   15.5 1 1 1
 52   35.2 0 2 2
 53   28.5 1 1 1
 54    4.2 1 2 1
 55   44.3 1 1 2
 56    6.0 1 2 1
 57   44.8 1 1 1
 58    2.5 1 2 2
 59   41.0 0 1 1
 60   11.4 1 2 1
 61    0.7 1 1 2
 62    5.7 1 2 1
 63    9.9 1 1 1
 64   10.5 1 2 2
 65    6.4 1 1 1
 66    1.5 1 2 1
 67   15.2 1 1 2
 68   19.8 1 2 1
 69   21.8 0 1 1
 70  999.0 1 2 2
 71   14.9 0 1 1
 72    4.0 1 2 1
 73   15.7 1 1 2
 74    9.4 1 2 1
 75   43.5 0 1 1
 76   13.6 1 2 2
 77    5.0 1 1 1
 78    0.4 1 2 1
 79   22.4 1 1 2
 80    0.4 1 2 1
 81   21.9 1 1 1
 82    4.4 1 2 2
 83    2.6 1 1 1
 84   27.8 1 2 1
 85   24.7 1 1 2
 86   32.8 1 2 1
 87   14.5 1 1 1
 88   26.7 1 2 2
 89   18.0 1 1 1
 90   39.5 0 2 1
END DATA.
VARIABLE LABELS months 'Months from randomisation' treat 'Treatment arm' stage 'Disease stage'.
VALUE LABELS treat 1 'Standard' 2 'Experimental' /stage 1 'Early' 2 'Advanced'.
MISSING VALUES months (999).
SET RESULTS='survival-study-tables.txt'.
SURVIVAL TABLES=months BY treat(1,2) BY stage(1,2)
  /INTERVALS=THRU 48 BY 6
  /STATUS=status(1)
  /PLOTS (SURVIVAL HAZARD) = months BY treat
  /COMPARE = months BY treat
  /CALCULATE=PAIRWISE
  /WRITE=BOTH.
