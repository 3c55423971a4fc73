// Damaged run files for the robustness table: a small run of each version
// built by the legacy fixture writer, its record layout, and the damaged
// copies of one kind of damage, each a case of the damage runner.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "damage_runner.h"
#include "legacy_writer.h"

namespace mvq_damage {

extern const uint16_t kVersions[10];

// Speed, RPM, SHAFT and EGT at 100 Hz over three laps of 1 s in two runs, a
// formula measure where the version keeps one, a drag logger's run records
// with split times (600, 700); version 500 from a memory image of two
// channels with lap records, a checksum, a sync and a skipped record.
fixture::MvqRun Base(uint16_t version);
fixture::MemoryImage BaseImage();

// One record (or part header, sample area, image block) of a built file:
// where it lies and, in versions 600 and 700, the checksum that covers it.
struct Span {
    std::string what;
    size_t at, size;
    size_t sumAt = 0, sumFrom = 0, sumTo = 0;  // sumTo 0: no checksum covers it
    bool record = true;                        // false: samples or image data
};
std::vector<Span> Layout(const fixture::MvqRun& r);

// A case of the run file alone; with run records read again through the
// run file model with the drag types.
DamageCase MvqCase(const std::string& name, const fixture::Bytes& run,
                   const std::vector<std::pair<std::string, fixture::Bytes>>& beside = {});

// The damage kinds, for one version (empty where a kind has no meaning).
std::vector<DamageCase> Cuts(uint16_t v);
std::vector<DamageCase> Counts(uint16_t v);
std::vector<DamageCase> LapsAndRuns(uint16_t v);
std::vector<DamageCase> Checksums(uint16_t v);
// Single bytes flipped in the headers (test, names, part headers) or in the
// other records and the memory image.
std::vector<DamageCase> Flips(uint16_t v, bool headers);
std::vector<DamageCase> Texts(uint16_t v);
std::vector<DamageCase> Companions(uint16_t v);
// Memory image streams of version 500: more laps and bad segments than the
// decoder keeps, records across the read window, no end mark.
std::vector<DamageCase> ImageStreams();
// A few cases of the version through the given host program copied beside
// the settings files; only their outputs may appear.
std::vector<DamageCase> ThroughHost(uint16_t v, const std::string& host);

}  // namespace mvq_damage
