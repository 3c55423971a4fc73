// Least-squares polynomial fit and linear regression in double precision.
#pragma once

#include <vector>

class CPolyFit {
  public:
    virtual ~CPolyFit() {}

    // Fits y = coef[0] + coef[1] x + ... + coef[order] x^order over npts
    // points; err is 1 when there is no fit (too few points: nothing else is
    // written; a determinant below 1e-7: the outputs are not to be used).
    void PolyCurveFit(double* x, double* y, int npts, int order, double* coef, double* ycalc, double* resid,
                      double* pct, char* err);
    // Regression of y on nvars regressors (npts rows of X) plus a constant.
    void MultipleReg(double* X, double* y, int nvars, int npts, double* coef, double* ycalc, double* resid,
                     double* pct, char* err);

    // out = A' A (cols x cols) of A with rows x cols.
    void MatTxTiX(double* A, int rows, int cols, double* out);
    // out = A' y (cols values).
    void MatYTiX(double* y, double* A, int rows, int cols, double* out);
    // Solves a x = b by Gauss-Jordan elimination with full pivoting; work
    // (n x n) receives the inverse of a, det its determinant.
    void GaussJordan(double* a, double* b, int n, double* x, double* work, double* det);
    // Fitted values, residuals and residuals per cent of a full scale of 1000.
    void ResAnalysis(double* A, double* y, double* coef, int rows, int cols, double* ycalc, double* resid,
                     double* pct);
    // 1e20 for values above it.
    double CalcOverflow(double v);
    void gjswap(double* p, double* q);

  private:
    std::vector<double> m_potenze;  // powers of x
    std::vector<double> m_disegno;  // design matrix
};
