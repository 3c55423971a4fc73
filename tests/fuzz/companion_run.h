// The small run file the GPS companion targets open beside their input, the
// companion files their seeds start from, and the targets' common step.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "legacy_writer.h"

namespace fuzz {

// Version 600, logger 48: two measures of 60 samples at 10 Hz, three laps
// of two runs, two run records.
inline fixture::MvqRun CompanionRun() {
    fixture::MvqRun r(600);
    r.Names("Car", "Strip", "Driver", "Pass").Logger(48, 4242);
    r.header2.dwTipoLogger = 48;
    std::vector<uint16_t> a(60), b(60);
    for (size_t i = 0; i < a.size(); ++i) {
        a[i] = static_cast<uint16_t>(8000 + 20 * i);
        b[i] = static_cast<uint16_t>(500 + 7 * i);
    }
    r.Measure("RPM", "rpm", 12, 2).Raw(a);
    r.Measure("Speed", "km/h", 1, 2).Category(3).Raw(b);
    r.Lap(2000, 1, 1);
    r.Lap(2000, 1, 1);
    r.Lap(2000, 1, 2);
    r.Run(1);
    r.Run(2);
    return r;
}

// n good fixes at 5 Hz heading east at about 20 m/s.
inline fixture::KzwFile CompanionGps(unsigned n) {
    fixture::KzwFile k;
    for (unsigned i = 0; i < n; ++i)
        k.fixes.push_back(fixture::GpsFix::At(200 * i, 45.0, 9.0 + 2.5e-5 * i, 120.0, 20.0, 0.5, 0.0));
    return k;
}

// n points at 5 Hz, 4 m apart to the east, velocity 20, 1, 0.
inline fixture::HztFile CompanionTrack(unsigned n) {
    fixture::HztFile t;
    for (unsigned i = 0; i < n; ++i) {
        fixture::HztPoint p;
        p.mclk = 200 * i;
        p.east = 4.0 * i;
        p.north = 0.2 * i;
        p.vel[0] = 20;
        p.vel[1] = 1;
        t.points.push_back(p);
    }
    return t;
}

// One input as the companion `name` ("run.kzw", "run.hzt") beside the run
// file `run`, which goes through open_file, every query and close; then
// nothing but the two files may be left in the data folder, and nothing new
// in the application directory (the program's folder).
void CompanionInput(const fixture::Bytes& run, const std::string& name, const uint8_t* data, size_t size,
                    const char* target);

}  // namespace fuzz
