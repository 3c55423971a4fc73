/*
 * Checks the smoothing filters of CFiltri, the least-squares fit and equation solver of CPolyFit,
 * and the frequency table of CFreqUtils against values worked out by hand. The filters that work
 * in place get a copy of the input, while FIR and IIR write to a separate array. FIR also serves
 * as the yardstick for the low-pass filter, which is expected to give its output moved earlier in
 * time. Outputs are often seeded with odd values, so that one left unwritten shows.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Filtri.h"
#include "FreqUtils.h"
#include "PolyFit.h"

namespace {

// 'half' is the number of samples on each side, so the window has 2 * half + 1. Samples without a
// full window keep their values.
struct MovingAverageCase {
    const char* name;
    std::vector<float> in;
    unsigned half;
    std::vector<float> out;
};

TEST(MediaMobile, CentredAverageOfTheInputValues) {
    const MovingAverageCase cases[] = {
        {"half 0 keeps every sample", {3, 1, 4, 1, 5}, 0, {3, 1, 4, 1, 5}},
        {"n = half + 1 keeps every sample", {3, 1, 4}, 2, {3, 1, 4}},
        {"half 1, n 3: only the middle", {1, 2, 6}, 1, {1, 3, 6}},
        // Every sum reads input values: index 3 is (3 + 10 + 5) / 3, not (5 + 10 + 5) / 3.
        {"sums read the input", {1, 2, 3, 10, 5, 6}, 1, {1, 2, 5, 6, 7, 6}},
        {"half 2 keeps two at each end", {0, 5, 10, 15, 20, 25, 30}, 2, {0, 5, 10, 15, 20, 25, 30}},
        {"half 2 over a bump", {0, 0, 0, 10, 0, 0, 0}, 2, {0, 0, 2, 2, 2, 0, 0}},
    };
    CFiltri f;
    for (const auto& c : cases) {
        std::vector<float> d = c.in;
        f.MediaMobile(d.data(), static_cast<unsigned>(d.size()), c.half);
        ASSERT_EQ(d.size(), c.out.size()) << c.name;
        for (size_t i = 0; i < d.size(); ++i) EXPECT_FLOAT_EQ(d[i], c.out[i]) << c.name << " at " << i;
    }
}

TEST(MediaMobile, ClampsOutliersBeforeAveraging) {
    CFiltri f;
    // A value outside 0 to 10 becomes the fifth argument, 4, not the nearer limit. The input turns
    // into 1, 4, 3, 4, 5 before averaging, so index 1 gives (1 + 4 + 3) / 3 and index 3 gives (3 +
    // 4 + 5) / 3 = 4.
    std::vector<float> d = {1, 100, 3, -50, 5};
    f.MediaMobile(d.data(), 5, 0.0f, 10.0f, 4.0f, 1);
    const float want[] = {1, 8.0f / 3, 11.0f / 3, 4, 5};
    for (size_t i = 0; i < d.size(); ++i) EXPECT_FLOAT_EQ(d[i], want[i]) << i;

    // Too short to average: the clamp alone applies; the limits themselves stay.
    std::vector<float> s = {20, 10, 0};
    f.MediaMobile(s.data(), 3, 0.0f, 10.0f, -1.0f, 5);
    EXPECT_EQ(s, (std::vector<float>{-1, 10, 0}));
}

std::vector<float> Taps() {
    std::vector<float> h = {0.00424066f,  0.02649283f, 0.017651847f, -0.07147145f, -0.03242356f,
                            0.3044619f,   0.53965306f, 0.3044619f,   -0.03242356f, -0.07147145f,
                            0.017651847f, 0.02649283f, 0.00424066f};
    // The raw taps add up to about 1.0376. Dividing by the sum gives unit gain, so that a constant
    // signal passes unchanged.
    float total = 0;
    for (float v : h) total += v;
    for (float& v : h) v /= total;
    return h;
}

TEST(PassaBasso, ShortInputUnchangedConstantKept) {
    CFiltri f;
    std::vector<float> shortIn(14);
    // Uneven values, so that filtering 14 samples by mistake would change them.
    for (size_t i = 0; i < shortIn.size(); ++i) shortIn[i] = static_cast<float>(i * i % 7);
    std::vector<float> d = shortIn;
    f.PassaBasso(d.data(), 14);
    EXPECT_EQ(d, shortIn);

    for (unsigned n : {15u, 40u}) {
        std::vector<float> c(n, 2.5f);
        f.PassaBasso(c.data(), n);
        // Checked over the whole length: the samples at both ends, where the taps lack a full set
        // of inputs, must keep the level too.
        for (float v : c) EXPECT_NEAR(v, 2.5f, 1e-5f) << n;
    }
}

TEST(PassaBasso, ImpulseComesOutCentredOnItself) {
    // The impulse response peaks at tap 6, so the lag removed is 6.
    CFiltri f;
    const unsigned n = 40, at = 20;
    std::vector<float> d(n, 0.0f);
    d[at] = 1.0f;
    f.PassaBasso(d.data(), n);
    const std::vector<float> h = Taps();
    for (unsigned i = 0; i < n; ++i) {
        // Tap 6 is the centre, so i = 20 expects h[6], i = 14 expects h[0] and i = 26 expects
        // h[12]. Without the lag removed the response would run from 20 to 32.
        const int k = static_cast<int>(i) - static_cast<int>(at) + 6;
        const float want = (k >= 0 && k < 13) ? h[k] : 0.0f;
        EXPECT_NEAR(d[i], want, 1e-6f) << i;
    }
}

TEST(PassaBasso, StepComesOutShiftedWithTheTailRepeated) {
    CFiltri f;
    const unsigned n = 60;
    std::vector<float> in(n, 0.0f);
    for (unsigned i = 30; i < n; ++i) in[i] = 1.0f;
    std::vector<float> fir(n);
    const std::vector<float> h = Taps();
    f.FIR(in.data(), n, fir.data(), h.data(), 13);
    std::vector<float> d = in;
    f.PassaBasso(d.data(), n);

    // The output is the plain filter output moved earlier by some lag, and
    // the samples it leaves repeat the last value moved.
    int lag = -1;
    // Tries lags from 0 up and keeps the first that fits both the moved part and the repeated
    // tail. At lag 12, d[47] holds fir[59], and d[48] to d[59] repeat it. The comparison is exact
    // because moving a sample does not change it, so Taps has to give the same bits as the
    // filter's own coefficients.
    for (unsigned L = 0; L < 13 && lag < 0; ++L) {
        bool same = true;
        for (unsigned i = 0; i + L < n && same; ++i) same = d[i] == fir[i + L];
        for (unsigned i = n - L; i < n && same; ++i) same = d[i] == fir[n - 1];
        if (same) lag = static_cast<int>(L);
    }
    // Moving by one more sample adds 1 - s(j) to the correlation, s being
    // the step response: the overshoot at taps 7 and 8 is outweighed by the
    // dips at 9 to 11, so the greatest correlation is at lag 12.
    EXPECT_EQ(lag, 12);
}

TEST(PassaBasso, ButterworthSections) {
    CFiltri f;
    const float fs = 100.0f, fc = 5.0f;
    const unsigned n = 400;
    auto tone = [&](float hz) {
        std::vector<float> v(n);
        for (unsigned i = 0; i < n; ++i) v[i] = std::sin(2.0f * 3.1415927f * hz * static_cast<float>(i) / fs);
        return v;
    };
    // Looks only at the second half, after the filter's response to the sudden start has died
    // away.
    auto tailPeak = [&](const std::vector<float>& v) {
        float m = 0;
        for (unsigned i = n / 2; i < n; ++i) m = std::max(m, std::fabs(v[i]));
        return m;
    };

    // Cut-off at or above half the rate, or an order below 2: unchanged.
    for (auto cut : {50.0f, 60.0f}) {
        std::vector<float> v = tone(20), w = v;
        f.PassaBasso(v.data(), n, fs, cut, 4);
        EXPECT_EQ(v, w) << cut;
    }
    {
        std::vector<float> v = tone(20), w = v;
        f.PassaBasso(v.data(), n, fs, fc, 1);
        EXPECT_EQ(v, w);
    }
    // Unit gain at zero frequency, a zero at half the rate.
    {
        std::vector<float> v(n, 3.0f);
        f.PassaBasso(v.data(), n, fs, fc, 4);
        for (unsigned i = n / 2; i < n; ++i) EXPECT_NEAR(v[i], 3.0f, 1e-4f);
        std::vector<float> alt(n);
        // Alternating signs are a tone at exactly half the sampling rate, where the filter has its
        // zero.
        for (unsigned i = 0; i < n; ++i) alt[i] = (i % 2) ? -1.0f : 1.0f;
        f.PassaBasso(alt.data(), n, fs, fc, 2);
        EXPECT_LT(tailPeak(alt), 1e-3f);
    }
    // Each pair of orders adds a section: 20 Hz is cut more by order 4.
    std::vector<float> o2 = tone(20), o4 = tone(20), pass = tone(1);
    f.PassaBasso(o2.data(), n, fs, fc, 2);
    f.PassaBasso(o4.data(), n, fs, fc, 4);
    f.PassaBasso(pass.data(), n, fs, fc, 4);
    // At four times the cut-off an ideal Butterworth of order 2 passes 1 / sqrt(1 + 4^4), about
    // 0.06, and one of order 4 about 0.004. The bounds leave room for the difference between that
    // and the digital form.
    EXPECT_LT(tailPeak(o2), 0.1f);
    EXPECT_LT(tailPeak(o4), tailPeak(o2) / 5);
    EXPECT_GT(tailPeak(pass), 0.9f);
}

TEST(FirIir, DirectForms) {
    CFiltri f;
    const float x[] = {1, 2, 3, 4, 5};
    const float h[] = {0.5f, 0.5f};
    float y[5] = {9, 9, 9, 9, 9};
    f.FIR(x, 5, y, h, 2);
    // As many samples as there are taps are copied first, so index 1 stays 2 although two inputs
    // were at hand. Filtering starts at index 2 with (2 + 3) / 2 = 2.5.
    const float firWant[] = {1, 2, 2.5f, 3.5f, 4.5f};
    for (int i = 0; i < 5; ++i) EXPECT_FLOAT_EQ(y[i], firWant[i]) << i;

    // Fewer samples than taps: copied.
    float y2[2] = {9, 9};
    const float h3[] = {1, 1, 1};
    f.FIR(x, 2, y2, h3, 3);
    EXPECT_FLOAT_EQ(y2[0], 1);
    EXPECT_FLOAT_EQ(y2[1], 2);

    const float ones[] = {1, 1, 1, 1};
    const float b[] = {0, 1};
    const float a[] = {0, 0.5f};
    float r[4] = {9, 9, 9, 9};
    f.IIR(ones, 4, r, b, a, 2);
    // The first two samples are copied. Then r[2] = 1 - 0.5 * 1 = 0.5 and r[3] = 1 - 0.5 * 0.5 =
    // 0.75, so feedback is subtracted and reads earlier outputs. a[0] is 0 here, so it cannot be a
    // divisor.
    const float iirWant[] = {1, 1, 0.5f, 0.75f};
    for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(r[i], iirWant[i]) << i;
}

TEST(AntiSpike, IsolatedSpikeReplacedByTheLocalFit) {
    CFiltri f;
    std::vector<float> d(20);
    for (unsigned i = 0; i < d.size(); ++i) d[i] = static_cast<float>(i);
    d[10] = 50;
    // The spike is 40 above the ramp. In the middle of five points it lifts the fitted line by 40
    // / 5 = 8 without tilting it, hence 10 + 8 = 18.
    f.AntiSpike(d.data(), 20, 5, 1, 3.0f);
    // The window {8, 9, 50, 11, 12} fits a line 8 above the ramp: the spike
    // becomes 18, and no later window finds a spike.
    for (unsigned i = 0; i < d.size(); ++i)
        EXPECT_NEAR(d[i], i == 10 ? 18.0f : static_cast<float>(i), 1e-4f) << i;

    // Too short, or no window: unchanged.
    std::vector<float> s = {0, 9, 0, 9, 0};
    std::vector<float> w = s;
    // As many samples as the window is long still counts as too short.
    f.AntiSpike(s.data(), 5, 5, 1, 3.0f);
    EXPECT_EQ(s, w);
    f.AntiSpike(s.data(), 5, 0, 1, 3.0f);
    EXPECT_EQ(s, w);
}

TEST(PolyCurveFit, FitsAndResiduals) {
    CPolyFit p;
    {
        double x[] = {0, 1, 2, 3}, y[] = {1, 3, 5, 7};
        double coef[2], ycalc[4], resid[4], pct[4];
        // Starts at 9, so the fit has to write the 0 itself.
        char err = 9;
        p.PolyCurveFit(x, y, 4, 1, coef, ycalc, resid, pct, &err);
        EXPECT_EQ(err, 0);
        // Coefficients come in rising powers, the constant first.
        EXPECT_NEAR(coef[0], 1.0, 1e-12);
        EXPECT_NEAR(coef[1], 2.0, 1e-12);
        for (int i = 0; i < 4; ++i) EXPECT_NEAR(ycalc[i], y[i], 1e-12);
    }
    {
        // y = 2 - x + 0.5 x^2
        double x[] = {-2, -1, 0, 1, 2, 3}, y[6];
        for (int i = 0; i < 6; ++i) y[i] = 2 - x[i] + 0.5 * x[i] * x[i];
        double coef[3], ycalc[6], resid[6], pct[6];
        char err = 9;
        p.PolyCurveFit(x, y, 6, 2, coef, ycalc, resid, pct, &err);
        EXPECT_EQ(err, 0);
        EXPECT_NEAR(coef[0], 2.0, 1e-10);
        EXPECT_NEAR(coef[1], -1.0, 1e-10);
        EXPECT_NEAR(coef[2], 0.5, 1e-10);
    }
    {
        // Least squares over noisy points: residuals are fitted minus given,
        // and per cent of a full scale of 1000.
        double x[] = {0, 1, 2, 3}, y[] = {0, 1, 0, 1};
        double coef[2], ycalc[4], resid[4], pct[4];
        char err = 9;
        p.PolyCurveFit(x, y, 4, 1, coef, ycalc, resid, pct, &err);
        EXPECT_EQ(err, 0);
        // With means 1.5 and 0.5 the slope is 1 / 5 = 0.2 and the constant 0.5 - 0.2 * 1.5 = 0.2.
        // The fitted values are 0.2, 0.4, 0.6 and 0.8.
        EXPECT_NEAR(coef[0], 0.2, 1e-12);
        EXPECT_NEAR(coef[1], 0.2, 1e-12);
        const double wantResid[] = {0.2, -0.6, 0.6, -0.2};
        for (int i = 0; i < 4; ++i) {
            EXPECT_NEAR(resid[i], wantResid[i], 1e-12) << i;
            EXPECT_NEAR(pct[i], wantResid[i] / 10, 1e-12) << i;
        }
    }
}

TEST(PolyCurveFit, NoFit) {
    CPolyFit p;
    {
        // Three points, order 2: nothing written.
        double x[] = {0, 1, 2}, y[] = {1, 2, 5};
        double coef[3] = {7, 7, 7}, ycalc[3] = {7, 7, 7}, resid[3] = {7, 7, 7}, pct[3] = {7, 7, 7};
        char err = 0;
        // A parabola passes exactly through three points, yet the call refuses: it wants more
        // points than coefficients.
        p.PolyCurveFit(x, y, 3, 2, coef, ycalc, resid, pct, &err);
        EXPECT_EQ(err, 1);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(coef[i], 7);
            EXPECT_EQ(ycalc[i], 7);
            EXPECT_EQ(resid[i], 7);
            EXPECT_EQ(pct[i], 7);
        }
    }
    {
        // All x equal: singular, no pivot after the first.
        double x[] = {2, 2, 2, 2, 2}, y[] = {1, 2, 3, 4, 5};
        double coef[2], ycalc[5], resid[5], pct[5];
        char err = 0;
        p.PolyCurveFit(x, y, 5, 1, coef, ycalc, resid, pct, &err);
        EXPECT_EQ(err, 1);
    }
}

TEST(GaussJordan, SolutionInverseAndDeterminant) {
    // Matrices are stored row by row. The third has zeros on its diagonal, so it can be solved
    // only by exchanging rows, and its determinant, 0 * 0 - 2 * 3 = -6, shows that the sign
    // survives the exchange.
    struct Case {
        int n;
        std::vector<double> a, b, x, inv;
        double det;
    };
    const Case cases[] = {
        {2, {4, 7, 2, 6}, {1, 2}, {-0.8, 0.6}, {0.6, -0.7, -0.2, 0.4}, 10},
        {3, {1, 2, 3, 0, 1, 4, 5, 6, 0}, {1, 0, 0}, {-24, 20, -5}, {-24, 18, 5, 20, -15, -4, -5, 4, 1}, 1},
        {2, {0, 2, 3, 0}, {4, 6}, {2, 2}, {0, 1.0 / 3, 0.5, 0}, -6},
    };
    CPolyFit p;
    for (const auto& c : cases) {
        std::vector<double> a = c.a, b = c.b, x(c.n), work(c.n * c.n);
        double det = 0;
        p.GaussJordan(a.data(), b.data(), c.n, x.data(), work.data(), &det);
        EXPECT_NEAR(det, c.det, 1e-9) << c.n;
        for (int i = 0; i < c.n; ++i) EXPECT_NEAR(x[i], c.x[i], 1e-9) << c.n << " x" << i;
        // The work array ends up holding the inverse, while the matrix passed in stays as it was.
        for (int i = 0; i < c.n * c.n; ++i) EXPECT_NEAR(work[i], c.inv[i], 1e-9) << c.n << " inv" << i;
        EXPECT_EQ(a, c.a);
    }
    {
        // Singular: no pivot is left after the first step, the determinant is 0.
        double a[] = {1, 2, 2, 4}, b[] = {1, 1}, x[2], work[4], det = 5;
        p.GaussJordan(a, b, 2, x, work, &det);
        EXPECT_EQ(det, 0.0);
    }
    // Only the upper side is capped, at 1e20; a large negative value comes back unchanged.
    EXPECT_EQ(p.CalcOverflow(1e21), 1e20);
    EXPECT_EQ(p.CalcOverflow(-1e30), -1e30);
    EXPECT_EQ(p.CalcOverflow(5), 5);
}

TEST(FreqUtils, CodeFromHertz) {
    struct Case {
        short hz;
        bool ok;
        short code, interval;
    };
    // A frequency between two steps takes the lower one: 999 gives interval 2, that of 500 Hz, and
    // 3 gives 500, that of 2 Hz. Zero and negative input share code 10, and from 1001 up the call
    // fails. Codes do not rise with frequency, since 4 gives 11 but 100 gives 5.
    const Case cases[] = {
        {0, true, 10, 32000}, {3, true, 1, 500},     {4, true, 11, 250},   {8, true, 12, 125},
        {999, true, 7, 2},    {1000, true, 8, 1},    {1001, false, -1, 0}, {-5, true, 10, 32000},
        {100, true, 5, 10},   {32767, false, -1, 0},
    };
    for (const auto& c : cases) {
        // Seeded with 99 because a failing call must also write its outputs, -1 and 0.
        short code = 99, interval = 99;
        EXPECT_EQ(CFreqUtils::GetCodeFromHertz(c.hz, code, interval), c.ok) << c.hz;
        EXPECT_EQ(code, c.code) << c.hz;
        EXPECT_EQ(interval, c.interval) << c.hz;
    }
}

}  // namespace
