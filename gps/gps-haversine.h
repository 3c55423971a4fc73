// Great-circle distance between two latitude/longitude points.
#pragma once

class Haversine {
  public:
    virtual ~Haversine();

    // Central angle in radians between two points given in degrees.
    static double ArcInRadians(double lat1, double lon1, double lat2, double lon2);
    // Distance in metres on a sphere of radius 6372797.560856 m.
    static double DistanceInMeters(double lat1, double lon1, double lat2, double lon2);
};
