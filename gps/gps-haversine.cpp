/*
 * Turns two points in degrees into a central angle by the haversine formula, then scales that
 * angle by the sphere's radius to get metres.
 */
#include "gps-haversine.h"

#include <cmath>

namespace {
const double kDeg2Rad = 0.017453292519943295;
const double kEarthRadius = 6372797.560856;
}  // namespace

Haversine::~Haversine() {}

double Haversine::ArcInRadians(double lat1, double lon1, double lat2, double lon2) {
    const double dLat = (lat1 - lat2) * kDeg2Rad;
    const double dLon = (lon1 - lon2) * kDeg2Rad;
    const double sLat = std::sin(dLat * 0.5);
    const double sLon = std::sin(dLon * 0.5);
    // Half-angle sines keep their precision for points close together, where an arccosine form
    // would lose digits.
    const double h = sLat * sLat + std::cos(lat1 * kDeg2Rad) * std::cos(lat2 * kDeg2Rad) * sLon * sLon;
    return 2.0 * std::asin(std::sqrt(h));
}

double Haversine::DistanceInMeters(double lat1, double lon1, double lat2, double lon2) {
    return kEarthRadius * ArcInRadians(lat1, lon1, lat2, lon2);
}
