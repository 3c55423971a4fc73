// Filters over single-precision sample arrays, worked in place.
#pragma once

class CFiltri {
  public:
    // Order of the Butterworth low-pass.
    typedef int ORDINE;

    static const float m_PI;

    // Centred moving average over 2 * half + 1 samples; the first and last
    // half samples keep their values.
    void MediaMobile(float* data, unsigned n, unsigned half);
    // Samples outside [min, max] become replacement, then the moving average.
    void MediaMobile(float* data, unsigned n, float min, float max, float replacement, unsigned half);

    // 13-tap low-pass with the filter's lag removed.
    void PassaBasso(float* data, unsigned n);
    // Butterworth low-pass of sampling rate fs and cut-off fc (Hz) as
    // cascaded second-order sections.
    void PassaBasso(float* data, unsigned n, float const& fs, float const& fc, ORDINE order);

    // Direct-form convolution of x with taps h into y.
    void FIR(float const* x, unsigned n, float* y, float const* h, unsigned taps);
    // Direct-form recursive filter into y; order coefficients in each of b, a.
    void IIR(float const* x, unsigned n, float* y, float const* b, float const* a, unsigned order);

    // Replaces isolated spikes by a local polynomial fit over window samples.
    void AntiSpike(float* data, unsigned n, unsigned window, unsigned order, float threshold);
};
