* Feeding trial: weight gain and feed intake of pigs on three diets, by sex,
* with the starting weight as a covariate. The cells are of unequal size.
DATA LIST FREE / DIET SEX START GAIN FEED.
BEGIN DATA
1 1 20.1 9.2 31.0   1 1 21.4 9.9 32.5   1 1 19.0 8.7 30.2   1 2 22.3 8.8 30.9
1 2 20.8 8.1 29.4   2 1 19.7 10.6 33.1  2 1 21.9 11.4 34.8  2 1 20.4 10.9 33.6
2 1 22.6 11.8 35.2  2 2 21.1 10.0 32.0  2 2 19.5 9.4 31.1   2 2 20.0 9.6 31.7
3 1 20.9 12.1 36.0  3 1 21.7 12.6 36.9  3 2 19.8 11.0 34.2  3 2 22.0 11.9 35.5
3 2 21.2 11.4 34.9  3 2 20.3 11.1 34.4
END DATA.
VARIABLE LABELS GAIN 'Weight gain (kg)' / FEED 'Feed intake (kg)'.
VALUE LABELS DIET 1 'Barley' 2 'Maize' 3 'Wheat' / SEX 1 'Male' 2 'Female'.
MANOVA GAIN FEED BY DIET(1,3) SEX(1,2) WITH START
  /PRINT=CELLINFO(MEANS)
  /DESIGN=DIET SEX DIET BY SEX.
