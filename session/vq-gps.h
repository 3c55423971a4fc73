// A derived GPS sample record.
#pragma once

#include "qel_gps_conv_utils.h"

// Copying is memberwise. The virtual destructor lets a derived sample be deleted through a pointer
// to this type.
struct SVqGpsSample {
    SVqGpsSample();
    virtual ~SVqGpsSample();
    SVqGpsSample(const SVqGpsSample&) = default;
    SVqGpsSample& operator=(const SVqGpsSample&) = default;

    double tempo;
    _t_s_ecef_d ecefPos;
    _t_s_ecef_d ecefVel;
    _t_s_lla_d lla;
    _t_s_gps_nav_par nav;
    _t_s_gps_kin_par kin;
    _t_s_gps_dyn_par dyn;
};
