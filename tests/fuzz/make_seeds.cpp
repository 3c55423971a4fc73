// Writes seed inputs for the fuzz targets into <folder>/<target>/: small tagged
// sessions made with the fixture writer (each showing a few kinds of tags and
// records), their compressed forms, unit profile documents, GPS companion
// files, settings files, legacy run files of every version and formula texts.
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "companion_run.h"
#include "legacy_writer.h"
#include "robust_sessions.h"
#include "session_writer.h"

using namespace fixture;

namespace {

// Makes one folder level only, so the parent must exist already. The result of mkdir is ignored
// because the folder usually exists from an earlier Save; the caller learns of a failure from the
// result of WriteFile.
bool Save(const std::string& folder, const std::string& name, const Bytes& b) {
    mkdir(folder.c_str(), 0755);
    return WriteFile(folder + "/" + name, b);
}

Bytes Text(const std::string& s) {
    return Bytes(s.begin(), s.end());
}

// Raw GPS streams: good fixes, gaps, fixes the trace refuses, repeated and
// stopped records, a wrong record tag, counts above and below the records.
bool KzwSeeds(const std::string& folder) {
    std::vector<std::pair<std::string, KzwFile>> files;
    files.push_back({"fixes", fuzz::CompanionGps(12)});
    KzwFile gaps = fuzz::CompanionGps(12);
    // The shift is added to each fix's own time, so fixes 4 to 7 keep their spacing and so do
    // those from 8 on. The step from fix 3 to 4 grows by 5000, and the step from 7 to 8 by 30000 -
    // 5000 = 25000.
    for (size_t i = 4; i < gaps.fixes.size(); ++i) gaps.fixes[i].mclk += i < 8 ? 5000 : 30000;
    files.push_back({"gaps", gaps});
    KzwFile kinds = fuzz::CompanionGps(12);
    kinds.fixes[2].gpsFix = 0;        // no fix
    kinds.fixes[3].gpsFix = 2;        // 2D
    kinds.fixes[4].flags = 0;         // not valid
    kinds.fixes[5].numSV = 2;         // few satellites
    // The copy is made after numSV was lowered, so fix 6 repeats the low satellite count as well
    // as the time and position.
    kinds.fixes[6] = kinds.fixes[5];  // repeated
    // Unlike fix 6, this one keeps its own position and shares only the time, so fixes 5, 6 and 7
    // all carry the same time.
    kinds.fixes[7].mclk = kinds.fixes[6].mclk;
    kinds.fixes[8].pDOP = 9999;
    kinds.fixes[9].ecefVX = kinds.fixes[9].ecefVY = kinds.fixes[9].ecefVZ = 0;
    kinds.fixes[10].mclk = 100;  // back in time
    files.push_back({"record_kinds", kinds});
    KzwFile stopped = fuzz::CompanionGps(6);
    // Each fix is rebuilt at one fixed place and keeps only its time, which is read before the
    // assignment replaces the record.
    for (GpsFix& f : stopped.fixes) f = GpsFix::At(f.mclk, 45.0, 9.0, 120.0);
    files.push_back({"stopped", stopped});
    KzwFile more = fuzz::CompanionGps(5);
    // Only the announced count changes: it says nine records while five are built. The
    // announces_fewer seed is the reverse, with four announced and eight built.
    more.announced = 9;
    files.push_back({"announces_more", more});
    KzwFile fewer = fuzz::CompanionGps(8);
    fewer.announced = 4;
    files.push_back({"announces_fewer", fewer});
    KzwFile tag = fuzz::CompanionGps(8);
    tag.wrongTagAt = 5;
    files.push_back({"wrong_record_tag", tag});
    files.push_back({"two_fixes", fuzz::CompanionGps(2)});
    bool ok = true;
    // The &= operator does not short-circuit, so one failed write does not keep the remaining
    // seeds from being written, yet the result still turns false.
    for (const auto& f : files) ok &= Save(folder, f.first + ".kzw", f.second.Build());
    return ok;
}

// GPS tracks: points, gaps, repeated positions, the reference itself, a
// wrong record tag, counts above and below the records.
bool HztSeeds(const std::string& folder) {
    std::vector<std::pair<std::string, HztFile>> files;
    files.push_back({"points", fuzz::CompanionTrack(12)});
    HztFile gaps = fuzz::CompanionTrack(12);
    // As in KzwSeeds the shift is constant within each group, so the second gap, between points 7
    // and 8, grows by 4295000 - 5000 = 4290000.
    for (size_t i = 4; i < gaps.points.size(); ++i) gaps.points[i].mclk += i < 8 ? 5000 : 4295000;
    files.push_back({"gaps", gaps});
    HztFile same = fuzz::CompanionTrack(8);
    // Points 2 to 4 take the horizontal position of point 1 but keep their own time and height,
    // which gives four points in a row without horizontal movement.
    for (size_t i = 2; i < 5; ++i) {
        same.points[i].east = same.points[1].east;
        same.points[i].north = same.points[1].north;
    }
    same.points[5].east = same.points[5].north = same.points[5].up = 0;  // at the reference
    // The components 3, 4 and 0 give a speed of exactly 5, a value that is easy to recognise in
    // the output.
    same.points[6].vel[0] = 3;
    same.points[6].vel[1] = 4;
    same.points[6].vel[2] = 0;
    same.points[7].mclk = 0;  // back in time
    files.push_back({"record_kinds", same});
    HztFile more = fuzz::CompanionTrack(5);
    more.announced = 9;
    files.push_back({"announces_more", more});
    HztFile fewer = fuzz::CompanionTrack(8);
    fewer.announced = 4;
    files.push_back({"announces_fewer", fewer});
    HztFile tag = fuzz::CompanionTrack(8);
    tag.wrongTagAt = 5;
    files.push_back({"wrong_record_tag", tag});
    HztFile far = fuzz::CompanionTrack(6);
    // With x and y both zero the reference lies on the Earth's axis, where the longitude has no
    // defined value.
    far.ref[0] = 0;
    far.ref[1] = 0;
    far.ref[2] = 6356752.0;  // a pole
    files.push_back({"at_a_pole", far});
    bool ok = true;
    for (const auto& f : files) ok &= Save(folder, f.first + ".hzt", f.second.Build());
    return ok;
}

// Settings inputs: the parts of fuzz_settings joined by "%%%%".
bool SettingsSeeds(const std::string& folder) {
    // The first block sets many keys and the second, for another racer, only one. That gives a
    // reader both a choice between blocks and a block with most keys absent.
    const std::string fia =
        "{\nracer=Ann\nRPM=Engine\nPboost=Pboost\nPboost2nd=Boost2\nThrottle=Throttle\n"
        "BarometricPressure=1.010\nMaxPboost=max.txt\nfiltering=qel_FIR_50\ncounter_low=3\n"
        "trigger_low=20\ntrigger_high=60\ndecay_applied=2\npboost_mul_to_mbar=1.5\n}\n"
        "{\nracer=Bob\nRPM=Engine\n}\n";
    const std::string plainFia =
        "RPM=Engine\nPboost=Pboost\nThrottle=Throttle\nBarometricPressure=0.98\nMaxPboost=max.txt\n"
        "pct_scaling=2\noutput=1\n";
    const std::string max = "3000=1.5\n6000=2.0\n9000=2.5\n";
    const std::string fmi =
        "{\nid=12\nlimiter=8000\n}\n{\nid=77\nlimiter=9000\npts_number=4\nthreshold=2000\n}\n";
    const std::string exporter = "{\nracer=Ann\nch=Throttle\nch=Engine\nch=Speed\n}\nfrq=100\n";
    std::string etp;
    // Thirty lines of four columns separated by tabs. The first three run from 58.75, 23.6 and 0
    // to 696.75, 49.7 and 1, because i / 29.0 reaches one on the last line.
    for (int i = 0; i < 30; ++i)
        etp += std::to_string(i) + "\t" + std::to_string(58.75 + 22.0 * i) + "\t" +
               std::to_string(23.6 + 0.9 * i) + "\t" + std::to_string(i / 29.0) + "\n";
    const std::string sep = "%%%%";
    // The sections count by position: the racer settings, the max table, the limiter blocks, the
    // export list and the four-column table. Two separators in a row therefore leave a section
    // empty, as in crlf, which has no limiter blocks. In short_etp the four leading separators
    // leave only the last section filled.
    const std::vector<std::pair<std::string, std::string>> inputs = {
        {"all", fia + sep + max + sep + fmi + sep + exporter + sep + etp},
        {"no_sections", plainFia + sep + max + sep + "{\nid=5\n}\n" + sep + "ch=Speed\nfrq=2500\n"},
        {"crlf",
         "{\r\nracer=Ann\r\nRPM=Engine\r\nPboost=Pboost\r\nThrottle=Throttle\r\n"
         "BarometricPressure=1\r\nMaxPboost=max.txt\r\n}\r\n" +
             sep + "3000=1\r\n9000=2\r\n" + sep + sep + "ch=Engine\r\n"},
        {"other_racer", "{\nracer=Zed\n}\n" + sep + sep + fmi + sep + "{\nracer=Zed\nch=Engine\n}\n"},
        {"fia_only", fia + sep + max},
        {"short_etp", sep + sep + sep + sep + "0\t70\t30\t0\n1\t80\t31\t1\n"},
    };
    bool ok = true;
    for (const auto& i : inputs) ok &= Save(folder, i.first + ".txt", Text(i.second));
    return ok;
}

// The sum is cut to 16 bits, so a ramp going past 65535 wraps to 0. The ramps used here stay below
// that; Ramp(4000, 50, 60) ends at 4000 + 50 * 59 = 6950.
std::vector<uint16_t> Ramp(uint16_t from, uint16_t step, size_t n) {
    std::vector<uint16_t> v(n);
    for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint16_t>(from + step * i);
    return v;
}

// The hundreds tell channels apart and the remainder makes the values move, repeating after 200
// rounds. Channel 33 in round 5 gives 3305. The ranges of neighbouring channels overlap from round
// 100 on, so a value alone does not identify its channel.
uint16_t ImageValue(int channel, unsigned round) {
    return static_cast<uint16_t>(100 * channel + round % 200);
}

// Two measures at 10 Hz and three laps; floats below version 400, raw
// samples from it.
MvqRun Plain(uint16_t version) {
    MvqRun r(version);
    r.Names("Kart", "Ring", "Racer", "Test").Championship("Cup", 9);
    const size_t n = 60;
    r.Measure("Speed", "km/h", 1, 2).Category(3);
    r.Measure("RPM", "rpm", 0, 2);
    // The references are taken once both measures are in the run, so that adding the second cannot
    // invalidate a reference to the first.
    MvqMeasure& speed = r.measures[0];
    MvqMeasure& rpm = r.measures[1];
    if (version < 400) {
        std::vector<float> a(n), b(n);
        for (size_t i = 0; i < n; ++i) {
            a[i] = 20.0f + i;
            b[i] = 4000.0f + 50.0f * i;
        }
        speed.Floats(a);
        rpm.Floats(b);
        r.header.nDistcode = 1;  // the sensor code of the speed measure here
    } else {
        speed.Raw(Ramp(200, 3, n));
        rpm.Raw(Ramp(4000, 50, n));
        r.header.nDistcode = 0;
    }
    // Sixty samples at 10 Hz last six seconds, which three laps of 2000 ms fill exactly. A change
    // to n or to the lap time needs the other adjusted as well.
    for (int l = 0; l < 3; ++l) r.Lap(2000, 1, 1);
    // Run records are added from version 600 on only; the older versions are built with laps
    // alone.
    if (version >= 600) r.Run(1);
    return r;
}

// Version 500: the measures come from a logger memory image with synchronised
// segments, a wrong checksum, a skipped record, lap records and markers.
MvqRun Image500(int structureSet, uint32_t loggerType, uint8_t memoryKind, uint32_t firmware) {
    MemoryImage img(structureSet);
    // The logger type goes into the image here and into header2 below, both from the same
    // parameter, so the two places agree.
    img.FirmwareWord(MemoryImage::FirmwareWordOf(firmware)).LoggerIdent(loggerType, 77, 0x0205);
    img.Enable(0).Enable(1).Enable(2).Drop(2).ChannelText(0, "Speed", "km/h").ChannelText(1, "Water", "C");
    std::vector<uint8_t> seq = {0, 1, 0, 1};
    // Structure set 7 is the case with extension channels: 32 and 33 are enabled and named, and
    // the sampling sequence is replaced by one that alternates them with channels 0 and 1.
    if (structureSet == 7) {
        img.Enable(32).Enable(33).ChannelText(32, "Oil", "bar").ChannelText(33, "Fuel", "bar");
        seq = {0, 32, 1, 33, 24, 255};
    }
    // The chain builds up the recording step by step, so the order of the calls is part of the
    // seed. It holds 70 rounds in all, with the special records placed between groups of rounds so
    // that reading has to resume after each of them.
    img.Sequence(seq).Rounds(20, ImageValue).Sync().Rounds(10, ImageValue).Checksum();
    img.Rounds(10, ImageValue).Checksum(true).Skipped(1, 2, 3).LapMarker(1);
    img.Rounds(10, ImageValue).LapRecord(1, 1, 5000).Rounds(10, ImageValue).LapRecord(14, 0x2001, 7000);
    img.Rounds(5, ImageValue).Erased(3).Rounds(5, ImageValue).End();
    MvqRun r(500);
    r.Names("Bike", "Track", "Rider", "Session");
    r.header.bTipoMemoria = memoryKind;
    r.header2.dwTipoLogger = loggerType;
    r.Image(img);
    // The run's own laps repeat the times 5000 and 7000 given to the two lap records in the image.
    r.Lap(5000);
    r.Lap(7000);
    return r;
}

// Version 550: two sample blocks at 64 KiB boundaries and what follows them.
MvqRun Blocks550() {
    MvqRun r(550);
    // Both measures get 50 samples with the same rate argument as in Plain. At 10 Hz that is five
    // seconds, matching the two laps of 2500 ms.
    r.Measure("Speed", "km/h", 1, 2).Category(3).Raw(Ramp(100, 2, 50));
    r.Measure("RPM", "rpm", 0, 2).Raw(Ramp(3000, 20, 50));
    r.Lap(2500);
    r.Lap(2500);
    // The tail is a recognisable filler, 64 equal bytes after the regular content.
    r.tail = Bytes(64, 0x5A);
    return r;
}

// A drag logger: the measures its names give functions to, two runs whose
// records carry the drag values, and laps of both runs.
MvqRun Drag(uint32_t logger, uint16_t version = 600) {
    MvqRun r(version);
    r.Names("Dragster", "Strip", "Driver", "Pass")
        .Championship("Nationals", 41)
        .Logger(logger, 9000 + logger);
    r.header2.dwTipoLogger = logger;
    const char* const names[] = {"RPM", "EGT", "SHAFT", "CHT", "Speed", "Linear"};
    // The units stay empty, so a function can only follow from the measure's name. Each measure
    // gets the same ramp of 400 samples from 1000 to 3793.
    for (int i = 0; i < 6; ++i) r.Measure(names[i], "", static_cast<uint16_t>(i), 5).Raw(Ramp(1000, 7, 400));
    for (uint16_t run = 1; run <= 2; ++run) {
        r.Lap(1500, 1, run);
        r.Lap(2500, 2, run);
        ST_RUNINFO& info = r.Run(run);
        // The fields are written by byte offset, and through memcpy because offsets such as 507
        // are not multiples of four. The pointer is used only within this pass, before the next
        // Run call adds another record.
        uint8_t* b = reinterpret_cast<uint8_t*>(&info);
        const auto put32 = [&](size_t at, uint32_t v) { std::memcpy(b + at, &v, 4); };
        const auto putF = [&](size_t at, float v) { std::memcpy(b + at, &v, 4); };
        // The lengths 10 and 11 count the characters without a terminator, so the text ends where
        // the bytes already in the record say so. Changing a text means changing its length too.
        std::memcpy(b + 64, "Final pass", 10);
        std::memcpy(b + 104, "Good launch", 11);
        b[506] = static_cast<uint8_t>(run);      // event
        // Events count from one and lanes from zero: run 1 is event 1 in lane 0, run 2 is event 2
        // in lane 1.
        b[551] = static_cast<uint8_t>(run - 1);  // lane
        b[606] = 1;                              // weather
        b[2] = 11;                               // drive gear teeth
        // 43 driven teeth over 11 driving ones give a ratio of about 3.91.
        b[6] = 43;                               // driven gear teeth
        putF(10, 2.1f);
        put32(507, 4500);     // dial-in, ms
        // The scale differs from the dial-in above: 4321 means 0.4321 s, while 4500 there means
        // 4.5 s.
        put32(1297, 4321);    // reaction, 1/10000 s
        put32(515, 1100);     // 60'
        putF(565, 8200.0f);   // maximum rpm
        putF(1265, 7600.0f);  // shift rpm
        // This time is stored as a float, although the dial-in, also in milliseconds, is an
        // integer. The type written must match the field, since both are four bytes and a mix-up
        // would go unnoticed here.
        putF(1257, 4400.0f);  // predicted elapsed time, ms
    }
    return r;
}

// Formula measures over the physical ones: one of the current format, one
// of an earlier one, a built-in one and one whose formula names another.
MvqRun Formulas(uint32_t logger) {
    MvqRun r = Plain(600);
    r.Logger(logger, 1234);
    r.header2.dwTipoLogger = logger;
    // The field is cleared first so that no bytes of an earlier text remain. The strncpy call is
    // bounded by the field's size and adds no terminator when the text fills it.
    const auto formula = [](MvqMeasure& m, const char* text) {
        std::memset(m.rec.szFormula, 0, sizeof m.rec.szFormula);
        std::strncpy(m.rec.szFormula, text, sizeof m.rec.szFormula);
    };
    formula(r.Math("Twice", "rpm", 2, 60), "RPM * 2");
    // Adding one keeps the divisor above zero at standstill, and max keeps the base of the square
    // root from going negative.
    formula(r.Math("Ratio", "", 2, 60), "max(RPM / (Speed + 1), 0) ^ 0.5");
    // This one depends on Twice, which was added before it. As Twice is RPM * 2, the difference is
    // RPM again and the result its square root: about 63.2 at 4000 rpm.
    formula(r.Math("Old", "", 2, 60, false), "sqrt(abs(Twice - RPM))");
    MvqMeasure& b = r.Math("Builtin", "", 2, 60);
    formula(b, "IF(GT(Speed,30),Speed*KM2MI,0)");
    b.rec.dwPredefinita = 2;
    return r;
}

// Each row is a file name without its extension and the formula text. Some rows use names such as
// Water, Twice and Gear Box, the last with a space inside, so name lookup and splitting get
// exercised too.
const char* const kFormulaSeeds[][2] = {
    {"sum", "Speed + RPM / 100"},
    {"scaled", "(Water - 273.15) * 1.8 + 32"},
    {"functions", "sqrt(abs(Speed)) + sin(RPM * DEG2RAD) - ln(Water + 1)"},
    {"two_arguments", "max(Speed, min(RPM, 9000)) ^ 2"},
    {"conditions", "IF(GE(RPM,8000),1,IF(LT(Speed,10),-1,0))"},
    {"filters", "low_pass(Speed,5) - high_pass(RPM,1) + band_pass(Water,1,3)"},
    {"gear", "gear(RPM,Speed,1,6)"},
    {"slip", "slip(RPM,Speed) * 100"},
    {"derivative", "deriv(Speed * KMH2MS) / ACCGRAV"},
    {"integral", "integ(Speed) + lap_integ(Speed)"},
    {"time", "time() * 1000"},
    {"bits", "bit_and(RPM,255) + bit_or(Speed,1) + bit_xor(Water,3)"},
    {"other_math", "Twice / 2 - Gear Box"},
    {"angles", "atan2(Speed,RPM) + asin(0.5) + acos(0.5) + atan(1)"},
    {"bike", "bike_angle(Speed,Water) + bike_acclat(Speed,Water) + bike_cornrad(Speed,Water)"},
};

}  // namespace

// Exits with 2 on wrong usage, 1 when any seed could not be written and 0 otherwise. A failed
// write does not stop the run, so the other seeds are still produced.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <seed-folder>\n", argv[0]);
        return 2;
    }
    const std::string root = argv[1];
    // The root must exist before the first Save, which creates only the target's folder below it.
    mkdir(root.c_str(), 0755);
    const std::vector<std::pair<std::string, Session>> sessions = {
        {"basic", BasicSession()},
        {"groups_can", GroupsAndCanSession()},
        {"extras", ExtrasSession()},
        {"formats", FormatsSession()},
        {"jitter", IrregularSession(Timing::Jitter, 300)},
        {"gaps", IrregularSession(Timing::Gaps, 300)},
        {"out_of_order", IrregularSession(Timing::OutOfOrder, 300)},
        {"repeated_times", IrregularSession(Timing::RepeatedTimes, 300)}};
    bool ok = true;
    for (const auto& s : sessions) {
        const Bytes& b = s.second.bytes();
        ok &= Save(root + "/fuzz_jvq", s.first + ".jvq", b);
        // fuzz_jvz: an even first byte makes the target compress the rest; an
        // odd one hands it the rest as the compressed file.
        Bytes plain{0};
        plain.insert(plain.end(), b.begin(), b.end());
        ok &= Save(root + "/fuzz_jvz", s.first + ".plain", plain);
        // The braces matter: they make one byte with the value 1, while parentheses would make one
        // zero byte, which is even and would select the wrong mode.
        Bytes z{1};
        const Bytes c = Compress(b);
        z.insert(z.end(), c.begin(), c.end());
        ok &= Save(root + "/fuzz_jvz", s.first + ".z", z);
    }
    // Headers whose lengths reach a far footer: each one is checked to it.
    const Bytes crafted = CraftedHeaders(4000, 64);
    ok &= Save(root + "/fuzz_jvq", "crafted_headers.jvq", crafted);
    Bytes craftedPlain{0};
    craftedPlain.insert(craftedPlain.end(), crafted.begin(), crafted.end());
    ok &= Save(root + "/fuzz_jvz", "crafted_headers.plain", craftedPlain);

    // The document covers a quantity with two measured objects, a channel without the Decimals
    // attribute and an automatic calibration entry whose value is the element's text.
    const std::string doc =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<UserUnitsOfMeasure>\n"
        "  <PhysicalQuantity Val=\"16\">\n"
        "    <MeasuredObject Val=\"0\">\n"
        "      <Channel Name=\"Default\" Unit=\"mph\" Decimals=\"1\"/>\n"
        "    </MeasuredObject>\n"
        "    <MeasuredObject Val=\"3\">\n"
        "      <Channel Name=\"GPS Speed\" Unit=\"km/h\" Decimals=\"2\"/>\n"
        "    </MeasuredObject>\n"
        "  </PhysicalQuantity>\n"
        "  <PhysicalQuantity Val=\"17\">\n"
        "    <MeasuredObject Val=\"0\"><Channel Name=\"Default\" Unit=\"F\"/></MeasuredObject>\n"
        "  </PhysicalQuantity>\n"
        "  <AutoCalibration>\n"
        "    <Channel Name=\"Oil\" PhysicalQuantity=\"14\" MeasuredObject=\"2\" Unit=\"bar\">0.25</Channel>\n"
        "  </AutoCalibration>\n"
        "</UserUnitsOfMeasure>\n";
    ok &= Save(root + "/fuzz_unit_profile", "profile.xml", Bytes(doc.begin(), doc.end()));
    // The right root element with nothing inside: well-formed, but without a single entry to find.
    const std::string minimal = "<UserUnitsOfMeasure/>";
    ok &= Save(root + "/fuzz_unit_profile", "empty.xml", Bytes(minimal.begin(), minimal.end()));
    // Well-formed too, with a familiar child element under a foreign root, so a reader that checks
    // only the children would accept it.
    const std::string other = "<?xml version=\"1.0\"?><Other><PhysicalQuantity Val=\"16\"/></Other>";
    ok &= Save(root + "/fuzz_unit_profile", "other_root.xml", Bytes(other.begin(), other.end()));
    ok &= KzwSeeds(root + "/fuzz_kzw");
    ok &= HztSeeds(root + "/fuzz_hzt");
    ok &= SettingsSeeds(root + "/fuzz_settings");

    // Legacy run files of every version.
    const std::string mvq = root + "/fuzz_mvq";
    // Version 500 is absent from the list because its measures come from a memory image, which the
    // Image500 seeds below provide.
    for (uint16_t v : {100, 200, 320, 400, 450, 451, 550, 600, 700})
        ok &= Save(mvq, "v" + std::to_string(v) + ".mvq", (v == 550 ? Blocks550() : Plain(v)).Build());
    // The arguments are the structure set, logger type, memory kind and firmware. The next seed
    // differs only in the last two, and the one with set 7 takes the branch with channels 32 and
    // 33.
    ok &= Save(mvq, "v500_image.mvq", Image500(3, 12, 3, 0x020000).Build());
    ok &= Save(mvq, "v500_image_old_firmware.mvq", Image500(3, 12, 4, 0x010200).Build());
    ok &= Save(mvq, "v500_image_extension_channels.mvq", Image500(7, 37, 7, 0x020100).Build());
    ok &= Save(mvq, "v500_image_set10.mvq", Image500(10, 24, 10, 0x020000).Build());
    ok &= Save(mvq, "v600_sample_run.mvq", SampleRun().Build());
    for (uint32_t logger : {18u, 48u, 59u, 60u, 70u, 317u, 318u, 431u, 20001u})
        ok &= Save(mvq, "v600_drag_logger_" + std::to_string(logger) + ".mvq", Drag(logger).Build());
    // The same formulas are written for two logger types, and 48 is also one of the drag loggers
    // above, so formulas meet that logger type as well.
    for (uint32_t logger : {0u, 48u})
        ok &= Save(mvq, "v600_formulas_logger_" + std::to_string(logger) + ".mvq", Formulas(logger).Build());
    // Drag already gives runs 1 and 2, so the third is added by hand, without the drag values. Its
    // second lap has a time of zero.
    MvqRun runs = Drag(48, 700);
    runs.Run(3);
    runs.Lap(3000, 1, 3);
    runs.Lap(0, 10, 3, 0, false);
    // Two extra blocks of unequal size, 64 and 10 bytes, so a reader cannot step over them with
    // one fixed length.
    runs.Extra(Bytes(64, 0x11)).Extra(Bytes(10, 0x22));
    ok &= Save(mvq, "v700_runs_extras.mvq", runs.Build());

    // Formula texts for the formula measure of the target's fixed run file.
    for (const auto& f : kFormulaSeeds)
        ok &= Save(root + "/fuzz_formula", std::string(f[0]) + ".txt", Bytes(f[1], f[1] + std::strlen(f[1])));
    // The whole field, without a terminator.
    std::string full = "1";
    while (full.size() < sizeof(ST_DESCMISURE::szFormula)) full += "+Speed*2";
    // The loop adds eight characters at a time and may overshoot, so the text is cut to exactly
    // the field's size. The cut can fall inside a term, which leaves an incomplete formula at the
    // end.
    full.resize(sizeof(ST_DESCMISURE::szFormula));
    ok &= Save(root + "/fuzz_formula", "whole_field.txt", Bytes(full.begin(), full.end()));
    if (!ok) std::fprintf(stderr, "%s: cannot write the seeds under %s\n", argv[0], root.c_str());
    return ok ? 0 : 1;
}
