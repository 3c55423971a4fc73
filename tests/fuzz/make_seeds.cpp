// Writes seed inputs for the fuzz targets into <folder>/<target>/: small tagged
// sessions made with the fixture writer (each showing a few kinds of tags and
// records), their compressed forms, and unit profile documents.
#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <vector>

#include "robust_sessions.h"
#include "session_writer.h"

using namespace fixture;

namespace {

bool Save(const std::string& folder, const std::string& name, const Bytes& b) {
    mkdir(folder.c_str(), 0755);
    return WriteFile(folder + "/" + name, b);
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
    if (!ok) std::fprintf(stderr, "%s: cannot write the seeds under %s\n", argv[0], root.c_str());
    return ok ? 0 : 1;
}
