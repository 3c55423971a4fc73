// Regression tests of faults the legacy run file fuzz targets found (their
// inputs are kept under tests/fuzz/corpus/). Each file opens in a child
// process, is walked through every query and closed; the child reports what
// the interface does not allow and how much its peak memory grew.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Telvano.h"
#include "api_walk.h"
#include "in_child.h"
#include "legacy_writer.h"
#include "scratch_dir.h"

using namespace fixture;

namespace {

long PeakKiB() {
    rusage u;
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

// Problems of one run file: the walk's violations, an open result other than
// 0 or a handle, and a peak memory growth above 64 MiB (the files are a few
// KB); empty when none.
std::string OpenInChild(const Bytes& file) {
    ScratchDir dir;
    const std::string path = dir.file("run.mvq");
    if (!WriteFile(path, file)) return "cannot write the file";
    return InChild([&]() {
        AlarmGuard alarm;
        if (chdir(dir.path().c_str()) != 0) return std::string("no current folder");
        const long before = PeakKiB();
        std::string out;
        const int h = open_file(path.c_str());
        if (h > 0) {
            ApiWalkResult r = WalkHandle(h);
            CloseAndCheck(h, r);
            for (const std::string& v : r.violations) out += v + "\n";
        } else if (h != 0) {
            out += "open_file gives " + std::to_string(h) + "\n";
        }
        const long grown = PeakKiB() - before;
        if (grown > 64 * 1024) out += "peak memory grew by " + std::to_string(grown / 1024) + " MiB\n";
        return out;
    });
}

struct Finding {
    const char* name;
    std::function<Bytes()> file;
};

void ExpectAllowed(const std::vector<Finding>& cases) {
    for (const Finding& c : cases) EXPECT_EQ(OpenInChild(c.file()), "") << c.name;
}

uint16_t ImageValue(int channel, unsigned round) {
    return static_cast<uint16_t>(1000 * channel + round);
}

// Two physical measures of 60 samples at 10 Hz (at 2 Hz from a memory image
// in version 500), two laps.
MvqRun Small(uint16_t version) {
    MvqRun r(version);
    if (version == 500) {
        MemoryImage img;
        img.Enable(0).Enable(1).Sequence({0, 1}).ChannelText(0, "Speed", "km/h").ChannelText(1, "RPM", "rpm");
        r.Image(img.Rounds(60, ImageValue).End());
        r.header.bTipoMemoria = 3;
        r.Lap(15000);
        r.Lap(15000);
        return r;
    }
    std::vector<uint16_t> a(60), b(60);
    for (size_t i = 0; i < a.size(); ++i) {
        a[i] = static_cast<uint16_t>(100 + i);
        b[i] = static_cast<uint16_t>(5000 + 7 * i);
    }
    r.Measure("Speed", "km/h", 1, 2).Category(3).Raw(a);
    r.Measure("RPM", "rpm", 0, 2).Raw(b);
    r.Lap(3000);
    r.Lap(3000);
    if (version >= 600) r.Run(1);
    return r;
}

}  // namespace

// A measure record announcing far more samples than the file holds, with the
// stored areas as small as the real samples: the reader took the areas from
// the counts (hundreds of MB for a file of a few KB) and worked through them.
TEST(MvqFindings, SampleCountsBeyondTheFileAskForNoArea) {
    const auto announcing = [](uint16_t version, uint32_t count) {
        return [version, count] {
            MvqRun r = Small(version);
            r.Keep(MvqRun::kSizes);
            r.header.dwDimRaw = 240;
            r.header.dwDimFloat = 480;
            r.measures[0].Count(count);
            return r.Build();
        };
    };
    ExpectAllowed({
        {"600, 10^8 samples", announcing(600, 100000000u)},
        {"700, 2^26 samples", announcing(700, 1u << 26)},
        {"450, 10^8 samples", announcing(450, 100000000u)},
        {"500, 10^8 samples", announcing(500, 100000000u)},
    });
}

// Versions 600 and 700 carry their version twice: in the first part header,
// which chooses the layout, and in the test record after it, which chose what
// the model allocated. A record of a version below 600 (its group checksum
// right) left the run records without an array while the reader filled them.
TEST(MvqFindings, TestRecordVersionOtherThanTheLayout) {
    const auto record = [](uint16_t layout, uint16_t version) {
        return [layout, version] {
            MvqRun r = Small(layout);
            const size_t at = 32 + offsetof(ST_DESCPROVA, wVersione);
            const int32_t before = (layout & 0xFF) + (layout >> 8), after = (version & 0xFF) + (version >> 8);
            r.Patch(at, {static_cast<uint8_t>(version & 0xFF), static_cast<uint8_t>(version >> 8)});
            r.ChecksumDelta(0, after - before);
            return r.Build();
        };
    };
    ExpectAllowed({
        {"600 layout, record version 2", record(600, 2)},
        {"600 layout, record version 500", record(600, 500)},
        {"700 layout, record version 451", record(700, 451)},
        {"600 layout, record version 700", record(600, 700)},
        {"700 layout, record version 600", record(700, 600)},
    });
}
