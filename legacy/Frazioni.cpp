/*
 * Rescales the fraction of a number to another base: 2.5 with base 0.6 becomes 2.3.
 */
#include "Frazioni.h"

#include <climits>
#include <cmath>

const float CFrazioni::cFrazioneSessagesimale = 0.6f;

float CFrazioni::GetValoreFrazionario(float x, float base, unsigned decimals) {
    // Integer part toward zero, saturated to 32 bits; not a number gives 0.
    int ip;
    if (std::isnan(x))
        ip = 0;
    else if (x >= 2147483647.0f)
        ip = INT_MAX;
    else if (x <= -2147483648.0f)
        ip = INT_MIN;
    else
        ip = static_cast<int>(x);
    float f = (x - static_cast<float>(ip)) * base;
    const float step = std::pow(10.0f, -static_cast<float>(decimals));
    // A fraction closer to base than one decimal step would print as a full unit: at two decimals
    // 2.995 gives 0.597, so 0.59 is used and the result is 2.59.
    if (step > std::fabs(base - f)) f = base - step;
    return static_cast<float>(ip) + f;
}

float CFrazioni::GetValoreSessagesimale(float x, unsigned decimals) {
    return GetValoreFrazionario(x, cFrazioneSessagesimale, decimals);
}
