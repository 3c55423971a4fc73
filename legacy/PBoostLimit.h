// The maximum-boost curve and the boost filters of the compliance flags.
#pragma once

#include <vector>

// Maximum boost (mbar) by engine speed (rpm), interpolated linearly between
// breakpoints given in ascending order; the two lists are the caller's.
class CPBoostLimit {
  public:
    CPBoostLimit(std::vector<float>& speeds, std::vector<float>& maxima) : m_rpm(speeds), m_max(maxima) {}
    virtual ~CPBoostLimit() = default;

    // The first maximum below the first breakpoint, the last from the last
    // one on; 0 when the breakpoints are out of order.
    float GetLimit(float rpm);

  private:
    std::vector<float>& m_rpm;
    std::vector<float>& m_max;
};

// Boost filters: a first stage blending each input with the previous one
// into stage, then a 50-tap FIR (from 50 samples on) or a running mean of up
// to 50 samples into out, each with its delay removed. stage and out hold n.
void RunFIR(float* in, float* stage, float* out, int n);
void RunIIRAndAverage(float* in, float* stage, float* out, int n);

// A series of period p (ms) at time t from its start, linearly interpolated;
// values past its end repeat the last one; 0 with fewer than 2 values.
float GetValCampioneMTI_local(std::vector<float>& series, short period, unsigned const& t);
