/*
 * Smooths, low-passes and despikes sample arrays, leaving each result in the caller's array. The
 * moving average and both PassaBasso forms work on private buffers and copy back at the end, so
 * their windows read unmodified input. The two PassaBasso forms run on FIR and IIR, which copy
 * their first samples straight from the input instead of filtering with missing history.
 */
#include "Filtri.h"

#include <cmath>
#include <vector>

#include "PolyFit.h"

const float CFiltri::m_PI = 3.1415927f;

void CFiltri::MediaMobile(float* data, unsigned n, unsigned half) {
    // Arrays shorter than half + 2 stay as they are. With half = 1 and n = 5, the loop averages
    // indices 1 to 3 only.
    if (n < half + 2) return;
    std::vector<float> out(data, data + n);
    const float width = static_cast<float>(2 * half + 1);
    for (unsigned i = half; i + half < n; ++i) {
        float sum = data[i];
        for (unsigned k = 1; k <= half; ++k) {
            sum += data[i - k];
            sum += data[i + k];
        }
        out[i] = sum / width;
    }
    for (unsigned i = 0; i < n; ++i) data[i] = out[i];
}

void CFiltri::MediaMobile(float* data, unsigned n, float min, float max, float replacement, unsigned half) {
    for (unsigned i = 0; i < n; ++i) {
        if (data[i] > max || data[i] < min) data[i] = replacement;
    }
    MediaMobile(data, n, half);
}

void CFiltri::PassaBasso(float* data, unsigned n) {
    static const unsigned kTaps = 13;
    if (n < 15) return;
    float h[kTaps] = {0.00424066f,  0.02649283f, 0.017651847f, -0.07147145f, -0.03242356f,
                      0.3044619f,   0.53965306f, 0.3044619f,   -0.03242356f, -0.07147145f,
                      0.017651847f, 0.02649283f, 0.00424066f};
    // Dividing by the sum gives the taps unit gain on a constant signal, so the filter does not
    // shift its level.
    float total = 0.0f;
    for (unsigned k = 0; k < kTaps; ++k) total += h[k];
    for (unsigned k = 0; k < kTaps; ++k) h[k] /= total;

    std::vector<float> y(n);
    FIR(data, n, y.data(), h, kTaps);

    // The lag that best lines the filtered samples up with the input.
    unsigned lag = 0;
    float best = 0.0f;
    for (unsigned j = 0; j < kTaps; ++j) {
        float c = 0.0f;
        // The bound i + 14 <= n keeps i + j at n - 2 or less even for the largest lag, 12.
        for (unsigned i = 0; i + 14 <= n; ++i) c += data[i] * y[i + j];
        if (c > best) {
            best = c;
            lag = j;
        }
    }
    if (lag > 0) {
        for (unsigned i = 0; i + lag < n; ++i) y[i] = y[i + lag];
        // After the shift this slot holds the final filtered sample, which then fills the lag
        // positions left without data.
        const float last = y[n - lag - 1];
        for (unsigned i = n - lag; i < n; ++i) y[i] = last;
    }
    for (unsigned i = 0; i < n; ++i) data[i] = y[i];
}

void CFiltri::PassaBasso(float* data, unsigned n, float const& fs, float const& fc, ORDINE order) {
    if (fc >= fs / 2.0f) return;
    const float w = std::tan(m_PI / (fs / fc));
    const float q = w * w;
    std::vector<float> work(data, data + n);
    std::vector<float> out(n);
    // Each pass is one second-order section: order 4 runs k = 0 and k = 1, the second filtering
    // the first one's output.
    for (int k = 0; k < order / 2; ++k) {
        const float c = std::cos(m_PI * static_cast<float>(2 * k + 1) / static_cast<float>(2 * order));
        const float d = 2.0f * c * w;
        const float a0 = 1.0f + d + q;
        const float b[3] = {q / a0, 2.0f * q / a0, q / a0};
        const float a[3] = {0.0f, 2.0f * (q - 1.0f) / a0, (1.0f - d + q) / a0};
        IIR(work.data(), n, out.data(), b, a, 3);
        work = out;
    }
    for (unsigned i = 0; i < n; ++i) data[i] = work[i];
}

void CFiltri::FIR(float const* x, unsigned n, float* y, float const* h, unsigned taps) {
    const unsigned head = taps < n ? taps : n;
    // y is cleared before x is read, so x and y must be different arrays; the same holds in IIR.
    for (unsigned i = 0; i < n; ++i) y[i] = 0.0f;
    for (unsigned i = 0; i < head; ++i) y[i] = x[i];
    for (unsigned i = head; i < n; ++i) {
        for (unsigned k = 0; k < taps; ++k) y[i] += x[i - k] * h[k];
    }
}

void CFiltri::IIR(float const* x, unsigned n, float* y, float const* b, float const* a, unsigned order) {
    const unsigned head = order < n ? order : n;
    for (unsigned i = 0; i < n; ++i) y[i] = 0.0f;
    for (unsigned i = 0; i < head; ++i) y[i] = x[i];
    for (unsigned i = head; i < n; ++i) {
        // At k = 0, y[i] is still zero, so a[0] has no effect and only earlier outputs feed back.
        for (unsigned k = 0; k < order; ++k) y[i] = (x[i - k] * b[k] - y[i - k] * a[k]) + y[i];
    }
}

void CFiltri::AntiSpike(float* data, unsigned n, unsigned window, unsigned order, float threshold) {
    // An empty window has no centre to test.
    if (window == 0 || n < window + 1) return;
    std::vector<double> x(window), y(window), coef(order + 1), ycalc(window), resid(window), pct(window);
    for (unsigned i = 0; i < window; ++i) x[i] = i;
    const unsigned centre = window / 2;
    CPolyFit fit;
    for (unsigned s = 0; s + window < n; ++s) {
        for (unsigned i = 0; i < window; ++i) y[i] = data[s + i];
        char err = 0;
        fit.PolyCurveFit(x.data(), y.data(), static_cast<int>(window), static_cast<int>(order), coef.data(),
                         ycalc.data(), resid.data(), pct.data(), &err);
        // The centre is left out of the mean residual so that a spike cannot raise its own limit.
        // With threshold 3 and a mean of 2, a centre residual above 6 is replaced, and later
        // windows see the corrected sample.
        double spread = 0.0;
        for (unsigned i = 0; i < window; ++i) {
            if (i != centre) spread += std::fabs(resid[i]);
        }
        spread /= static_cast<double>(window - 1);
        if (std::fabs(resid[centre]) > threshold * spread)
            data[s + centre] = static_cast<float>(ycalc[centre]);
    }
}
