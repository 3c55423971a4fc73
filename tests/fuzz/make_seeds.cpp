// Writes seed inputs for the fuzz targets into <folder>/<target>/: small tagged
// sessions made with the fixture writer (each showing a few kinds of tags and
// records), their compressed forms, unit profile documents, GPS companion
// files and settings files.
#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <vector>

#include "companion_run.h"
#include "robust_sessions.h"
#include "session_writer.h"

using namespace fixture;

namespace {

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
    for (size_t i = 4; i < gaps.fixes.size(); ++i) gaps.fixes[i].mclk += i < 8 ? 5000 : 30000;
    files.push_back({"gaps", gaps});
    KzwFile kinds = fuzz::CompanionGps(12);
    kinds.fixes[2].gpsFix = 0;        // no fix
    kinds.fixes[3].gpsFix = 2;        // 2D
    kinds.fixes[4].flags = 0;         // not valid
    kinds.fixes[5].numSV = 2;         // few satellites
    kinds.fixes[6] = kinds.fixes[5];  // repeated
    kinds.fixes[7].mclk = kinds.fixes[6].mclk;
    kinds.fixes[8].pDOP = 9999;
    kinds.fixes[9].ecefVX = kinds.fixes[9].ecefVY = kinds.fixes[9].ecefVZ = 0;
    kinds.fixes[10].mclk = 100;  // back in time
    files.push_back({"record_kinds", kinds});
    KzwFile stopped = fuzz::CompanionGps(6);
    for (GpsFix& f : stopped.fixes) f = GpsFix::At(f.mclk, 45.0, 9.0, 120.0);
    files.push_back({"stopped", stopped});
    KzwFile more = fuzz::CompanionGps(5);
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
    for (const auto& f : files) ok &= Save(folder, f.first + ".kzw", f.second.Build());
    return ok;
}

// GPS tracks: points, gaps, repeated positions, the reference itself, a
// wrong record tag, counts above and below the records.
bool HztSeeds(const std::string& folder) {
    std::vector<std::pair<std::string, HztFile>> files;
    files.push_back({"points", fuzz::CompanionTrack(12)});
    HztFile gaps = fuzz::CompanionTrack(12);
    for (size_t i = 4; i < gaps.points.size(); ++i) gaps.points[i].mclk += i < 8 ? 5000 : 4295000;
    files.push_back({"gaps", gaps});
    HztFile same = fuzz::CompanionTrack(8);
    for (size_t i = 2; i < 5; ++i) {
        same.points[i].east = same.points[1].east;
        same.points[i].north = same.points[1].north;
    }
    same.points[5].east = same.points[5].north = same.points[5].up = 0;  // at the reference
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
    for (int i = 0; i < 30; ++i)
        etp += std::to_string(i) + "\t" + std::to_string(58.75 + 22.0 * i) + "\t" +
               std::to_string(23.6 + 0.9 * i) + "\t" + std::to_string(i / 29.0) + "\n";
    const std::string sep = "%%%%";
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

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <seed-folder>\n", argv[0]);
        return 2;
    }
    const std::string root = argv[1];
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
    const std::string minimal = "<UserUnitsOfMeasure/>";
    ok &= Save(root + "/fuzz_unit_profile", "empty.xml", Bytes(minimal.begin(), minimal.end()));
    const std::string other = "<?xml version=\"1.0\"?><Other><PhysicalQuantity Val=\"16\"/></Other>";
    ok &= Save(root + "/fuzz_unit_profile", "other_root.xml", Bytes(other.begin(), other.end()));
    ok &= KzwSeeds(root + "/fuzz_kzw");
    ok &= HztSeeds(root + "/fuzz_hzt");
    ok &= SettingsSeeds(root + "/fuzz_settings");
    if (!ok) std::fprintf(stderr, "%s: cannot write the seeds under %s\n", argv[0], root.c_str());
    return ok ? 0 : 1;
}
