/*
 * Fits a polynomial by turning it into a linear regression: PolyCurveFit tabulates the powers of
 * x, then MultipleReg adds a column of ones and solves the normal equations A'A c = A'y with
 * GaussJordan. ResAnalysis then evaluates the result at the input points. Matrices are flat and
 * row-major, so element (i, j) sits at i * cols + j. The caller supplies the output arrays: order
 * + 1 coefficients, and npts values each for ycalc, resid and pct.
 */
#include "PolyFit.h"

#include <cmath>
#include <cstddef>

void CPolyFit::PolyCurveFit(double* x, double* y, int npts, int order, double* coef, double* ycalc,
                            double* resid, double* pct, char* err) {
    // At least order + 2 points are required: a straight line needs three, and an exact fit
    // through two is refused.
    if (order < 0 || npts <= order + 1) {
        *err = 1;
        return;
    }
    const size_t rows = static_cast<size_t>(npts);
    const size_t cols = static_cast<size_t>(order);
    const size_t size = (cols + 1) * rows + cols + 1;
    m_potenze.assign(size, 0.0);
    m_disegno.assign(size, 0.0);
    double* X = m_potenze.data();
    // Row i holds x, x^2 and so on up to x^order, each made from its left neighbour: x = 2 with
    // order 3 gives 2, 4, 8. Order 0 has no columns here, which leaves the constant alone.
    for (size_t i = 0; i < rows && cols > 0; ++i) {
        X[i * cols] = x[i];
        for (size_t j = 1; j < cols; ++j) X[i * cols + j] = X[i * cols + j - 1] * x[i];
    }
    MultipleReg(X, y, order, npts, coef, ycalc, resid, pct, err);
    // Swapping with an empty vector gives the memory back, which clear() would not do.
    std::vector<double>().swap(m_potenze);
    std::vector<double>().swap(m_disegno);
}

void CPolyFit::MultipleReg(double* X, double* y, int nvars, int npts, double* coef, double* ycalc,
                           double* resid, double* pct, char* err) {
    const size_t rows = static_cast<size_t>(npts);
    const size_t vars = static_cast<size_t>(nvars);
    const size_t cols = vars + 1;
    std::vector<double> local;
    double* A;
    // PolyCurveFit sizes m_disegno before calling; a direct call after a fit finds it empty and
    // builds the design matrix in a local buffer.
    if (m_disegno.size() >= rows * cols) {
        A = m_disegno.data();
    } else {
        local.assign(rows * cols, 0.0);
        A = local.data();
    }
    for (size_t i = 0; i < rows; ++i) {
        A[i * cols] = 1.0;
        for (size_t j = 0; j < vars; ++j) A[i * cols + j + 1] = X[i * vars + j];
    }
    std::vector<double> normal(cols * cols), rhs(cols), work(cols * cols);
    MatTxTiX(A, npts, static_cast<int>(cols), normal.data());
    MatYTiX(y, A, npts, static_cast<int>(cols), rhs.data());
    double det = 0.0;
    GaussJordan(normal.data(), rhs.data(), static_cast<int>(cols), coef, work.data(), &det);
    ResAnalysis(A, y, coef, npts, static_cast<int>(cols), ycalc, resid, pct);
    *err = det < 1e-7 ? 1 : 0;
}

void CPolyFit::MatTxTiX(double* A, int rows, int cols, double* out) {
    for (int i = 0; i < cols; ++i) {
        for (int j = 0; j < cols; ++j) {
            double sum = 0.0;
            for (int k = 0; k < rows; ++k) sum += A[k * cols + j] * A[k * cols + i];
            out[i * cols + j] = sum;
        }
    }
}

void CPolyFit::MatYTiX(double* y, double* A, int rows, int cols, double* out) {
    for (int i = 0; i < cols; ++i) {
        double sum = 0.0;
        for (int k = 0; k < rows; ++k) sum += y[k] * A[k * cols + i];
        out[i] = sum;
    }
}

// a is copied into work and stays unchanged, but b is overwritten by the elimination and ends up
// holding the solution. After an early stop x receives whatever b holds at that point, so det has
// to be checked first.
void CPolyFit::GaussJordan(double* a, double* b, int n, double* x, double* work, double* det) {
    const size_t cells = static_cast<size_t>(n) * static_cast<size_t>(n);
    for (size_t i = 0; i < cells; ++i) work[i] = a[i];
    std::vector<char> used(static_cast<size_t>(n), 0);
    std::vector<int> rowOf(static_cast<size_t>(n)), colOf(static_cast<size_t>(n));
    *det = 1.0;
    int irow = 0, icol = 0;
    int steps = 0;
    for (int step = 0; step < n; ++step) {
        double best = 0.0;
        for (int j = 0; j < n; ++j) {
            if (used[j]) continue;
            for (int k = 0; k < n; ++k) {
                if (used[k]) continue;
                const double v = std::fabs(work[j * n + k]);
                if (v > best) {
                    best = v;
                    irow = j;
                    icol = k;
                }
            }
        }
        // Nothing left to pivot on: the matrix is singular.
        if (!(best > 0.0)) {
            *det = 0.0;
            break;
        }
        // The swap below brings the pivot to the diagonal at icol, so one flag marks both that row
        // and that column as done.
        used[icol] = 1;
        ++steps;
        rowOf[step] = irow;
        colOf[step] = icol;
        if (irow != icol) {
            *det = -*det;
            for (int c = 0; c < n; ++c) gjswap(&work[irow * n + c], &work[icol * n + c]);
            gjswap(&b[irow], &b[icol]);
        }
        const double pivot = work[icol * n + icol];
        *det = CalcOverflow(*det * pivot);
        // Placing 1 in the pivot cell before the division leaves 1 / pivot there, so the inverse
        // grows in the same storage as the matrix.
        work[icol * n + icol] = 1.0;
        for (int c = 0; c < n; ++c) work[icol * n + c] /= pivot;
        b[icol] /= pivot;
        for (int r = 0; r < n; ++r) {
            if (r == icol) continue;
            const double f = work[r * n + icol];
            work[r * n + icol] = 0.0;
            for (int c = 0; c < n; ++c) work[r * n + c] -= work[icol * n + c] * f;
            b[r] -= b[icol] * f;
        }
    }
    // Row swaps of the matrix appear as column swaps in its inverse, so they are undone last to
    // first. The solution in b needs no such step.
    for (int step = steps - 1; step >= 0; --step) {
        if (rowOf[step] == colOf[step]) continue;
        for (int r = 0; r < n; ++r) gjswap(&work[r * n + rowOf[step]], &work[r * n + colOf[step]]);
    }
    for (int i = 0; i < n; ++i) x[i] = b[i];
}

void CPolyFit::ResAnalysis(double* A, double* y, double* coef, int rows, int cols, double* ycalc,
                           double* resid, double* pct) {
    for (int i = 0; i < rows; ++i) {
        double sum = 0.0;
        for (int j = 0; j < cols; ++j) sum += A[i * cols + j] * coef[j];
        ycalc[i] = sum;
        resid[i] = ycalc[i] - y[i];
        pct[i] = resid[i] / 1000.0 * 100.0;
    }
}

double CPolyFit::CalcOverflow(double v) {
    return v > 1e20 ? 1e20 : v;
}

void CPolyFit::gjswap(double* p, double* q) {
    const double t = *p;
    *p = *q;
    *q = t;
}
