/*
 * Corrects a pressure by ratio, by plain product or by offset; at a barometric pressure of 1010
 * the ratio and the offset leave it unchanged.
 */
#include "Scaler.h"

float CScalerPercent1::PerformScaling(float x) {
    return m_fPressioneBarometrica / 1010.f * x;
}

std::string CScalerPercent1::GetMethod() {
    return "percent";
}

float CScalerPercent2::PerformScaling(float x) {
    return m_fPressioneBarometrica * x;
}

std::string CScalerPercent2::GetMethod() {
    return "percent 2";
}

float CScalerDifference::PerformScaling(float x) {
    return x - (1010.f - m_fPressioneBarometrica);
}

std::string CScalerDifference::GetMethod() {
    return "subtract";
}
