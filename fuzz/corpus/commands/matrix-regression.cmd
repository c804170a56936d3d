* A least-squares regression written in the matrix language: the cases go into a matrix,
* the coefficients come from the normal equations, and the correlations of the variables,
* their eigenvalues and a principal-component basis follow.
DATA LIST FREE / HEIGHT WEIGHT AGE.
BEGIN DATA
172 68 34
165 59 28
180 82 45
158 52 22
175 77 51
169 65 39
183 88 47
161 57 30
END DATA.

MATRIX.
GET X /VARIABLES=HEIGHT AGE /MISSING=OMIT.
GET Y /VARIABLES=WEIGHT /MISSING=OMIT.
COMPUTE N = NROW(X).
COMPUTE D = {MAKE(N, 1, 1), X}.
COMPUTE B = SOLVE(SSCP(D), T(D) * Y).
PRINT B /TITLE="Coefficients: constant, HEIGHT, AGE".
COMPUTE E = Y - D * B.
COMPUTE S2 = MSSQ(E) / (N - NCOL(D)).
PRINT SQRT(S2 * DIAG(INV(SSCP(D)))) /TITLE="Standard errors".
GET Z /VARIABLES=ALL /MISSING=OMIT /NAMES=VARS.
COMPUTE C = Z - MAKE(N, 1, 1) * (CSUM(Z) / N).
COMPUTE V = SSCP(C) / (N - 1).
COMPUTE SD = SQRT(DIAG(V)).
COMPUTE R = V &/ (SD * T(SD)).
PRINT R /TITLE="Correlations" /CNAMES=VARS /RNAMES=VARS.
CALL EIGEN(R, VEC, VAL).
PRINT VAL /TITLE="Eigenvalues of the correlations".
PRINT DET(R) /TITLE="Determinant of the correlations".
END MATRIX.
