// TEST-ONLY STAND-IN for the run file model's centred moving average, used by
// the fake runs until the model's signal filters are available to the tests.
// Same rule: n < half + 2 leaves the data; else every sample from half to
// n - half - 1 becomes the mean of the 2 x half + 1 input samples around it
// (a single-precision sum of the centre, then each pair outwards), the first
// and last half samples keep their values.
#pragma once

#include <vector>

namespace test_standin {

inline void MediaMobile(float* data, unsigned n, unsigned half) {
    if (n < half + 2) return;
    std::vector<float> copia(data, data + n);
    for (unsigned i = half; i + half < n; ++i) {
        float s = data[i];
        for (unsigned k = 1; k <= half; ++k) {
            s += data[i - k];
            s += data[i + k];
        }
        copia[i] = s / static_cast<float>(2 * half + 1);
    }
    for (unsigned i = 0; i < n; ++i) data[i] = copia[i];
}

}  // namespace test_standin
