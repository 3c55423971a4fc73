// Float to integer conversions of the run file model: NaN gives 0, other
// values saturate at the target's range.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace mvq_conv {

template <typename T>
T Satura(double v) {
    if (std::isnan(v)) return 0;
    if (v <= static_cast<double>(std::numeric_limits<T>::min())) return std::numeric_limits<T>::min();
    if (v >= static_cast<double>(std::numeric_limits<T>::max())) return std::numeric_limits<T>::max();
    return static_cast<T>(v);
}

}  // namespace mvq_conv
