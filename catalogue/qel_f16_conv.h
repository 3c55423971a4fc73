// IEEE 754 binary16 <-> binary32 conversion without branches on the data.
#pragma once

#include "qel_types.h"

// binary32 -> binary16 bits: truncates the dropped mantissa bits, magnitudes
// above 65504 become infinity, NaN stays NaN, small magnitudes give subnormals.
u16 qelF16compress(float value);

// binary16 bits -> binary32, exact.
float qelF16decompress(u16 half);
