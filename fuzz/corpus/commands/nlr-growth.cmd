* Growth of a seedling: height (cm) by week, fitted by a logistic curve.
* NLR fits it freely; CNLR keeps the final height within what the species reaches
* (at most 56 cm) and the growth scale positive, and gives bootstrap standard errors.
DATA LIST FREE / WEEK HEIGHT.
BEGIN DATA
1 2.1   2 3.4   3 5.6   4 8.9   5 13.2   6 19.1   7 25.8   8 32.4
9 38.9  10 44.1  11 47.9  12 51.2  13 53.0  14 54.6  15 55.3  16 56.1
END DATA.
MODEL PROGRAM TOP=50 MID=8 SCALE=2.
COMPUTE PRED = TOP / (1 + EXP(-(WEEK - MID) / SCALE)).
NLR HEIGHT /SAVE PRED RESID.
LIST.
* The model program stays defined for the next command.
SET SEED 20261229.
CNLR HEIGHT /BOUNDS TOP <= 56; SCALE >= 0.5 /BOOTSTRAP 30.
