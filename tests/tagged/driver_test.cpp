// The parse driver: files that give no parse, progress and cancellation.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <set>
#include <string>

#include "GestInfoWIP.h"
#include "tagged_support.h"

using fixture::Bytes;
using fixture::Session;

namespace {

int ParseWith(IGestInfoWIP& sink, const std::string& path) {
    CParserQeL_2Gv4 p(sink, path, SAbilitazioneStatistiche(), nullptr);
    EXPECT_EQ(p.GetInputFileFormat(), kVqFormatoJvq);
    return p.ParsaFile();
}

}  // namespace

TEST(Driver, FilesThatGiveNoParse) {
    ScratchDir dir;
    LogCapture log;
    IGestInfoWIP& dummy = IGestInfoWIP::GetReferenceOfDummyGWIP();

    fixture::WriteFile(dir.file("empty.jvq"), Bytes());
    EXPECT_EQ(ParseWith(dummy, dir.file("empty.jvq")), 0);
    EXPECT_EQ(ParseWith(dummy, dir.file("missing.jvq")), 0);
    EXPECT_TRUE(log.lines().empty());

    // More than 20 bytes, no valid tag.
    Bytes junk(64, 'x');
    junk[10] = '<';
    junk[11] = 'h';
    fixture::WriteFile(dir.file("junk.jvq"), junk);
    EXPECT_EQ(ParseWith(dummy, dir.file("junk.jvq")), 0);
    EXPECT_EQ(log.Count("NOTE:  OK parsing file " + dir.file("junk.jvq")), 1);
    EXPECT_EQ(log.Count("ERROR: No tags found"), 1);
}

TEST(Driver, ProgressFollowsTheTagsAndEndsTheLevel) {
    Session s;
    s.Racer("a");  // at 0
    s.Raw(Bytes(100, 'x'));
    const size_t second = s.Offset();
    s.Vehicle("b");
    s.Raw(Bytes(50, 'x'));
    ScratchDir dir;
    s.Save(dir.file("p.jvq"));

    FakeSink sink;
    EXPECT_EQ(ParseWith(sink, dir.file("p.jvq")), 1);
    EXPECT_EQ(sink.steps, 100u);
    EXPECT_EQ(sink.weight, 1u);
    const unsigned int expected = static_cast<unsigned int>(std::floor(second * 100.0 / s.size() + 0.5));
    EXPECT_EQ(sink.reports, (std::vector<unsigned int>{0, expected}));
    EXPECT_EQ(sink.ends, (std::vector<bool>{true}));
}

TEST(Driver, CancelledOrRefusedProgressStopsTheParse) {
    Session s;
    s.Racer("a").Vehicle("b").Championship("c");
    ScratchDir dir;
    s.Save(dir.file("p.jvq"));
    {
        LogCapture log;
        FakeSink sink;
        sink.cancelAtStart = true;
        EXPECT_EQ(ParseWith(sink, dir.file("p.jvq")), 0);
        EXPECT_EQ(log.Count("ALERT: Ext break"), 1);
        EXPECT_TRUE(sink.reports.empty());
        EXPECT_EQ(sink.ends, (std::vector<bool>{false}));
    }
    {
        LogCapture log;
        FakeSink sink;
        sink.refuseAt = 2;
        EXPECT_EQ(ParseWith(sink, dir.file("p.jvq")), 0);
        EXPECT_EQ(log.Count("ERROR: Bad something"), 1);
        EXPECT_EQ(sink.reports.size(), 2u);
        // Ended by the refused tag, then by the driver.
        EXPECT_EQ(sink.ends, (std::vector<bool>{false, false}));
    }
}

TEST(Driver, ConfigurationAndRecordsLeaveTheOtherTagsAlone) {
    fixture::ChannelDef c;
    c.number = 3;
    c.name = "RPM";
    Session s;
    s.Configuration(
        fixture::Config().Channel(c).Code(3, 1).Ft1(3, 0.0f, 1.0f).Group(1, {3}).Acquisition(2, 103, {3}));
    s.S(3, 1000, fixture::Le16(5));
    s.Racer("after");
    Parsed p = Parse(s);
    EXPECT_EQ(p.result, 1);
    EXPECT_EQ(p->GetRacerName(), "after");
    EXPECT_EQ(p->GetNumTag(), 2u);
}

namespace {

class ImageProbe : public CParserQeL_2Gv4 {
  public:
    ImageProbe(IGestInfoWIP& sink, const std::string& path)
        : CParserQeL_2Gv4(sink, path, SAbilitazioneStatistiche(), nullptr) {}
    bool HoldsImage() const { return m_inizio != nullptr; }
};

}  // namespace

// A trace that gets no record is dropped at the end of a parse; a second
// parse of the same file meets its tags again and starts it anew.
TEST(Driver, SecondParseAfterADroppedTrace) {
    Session s;
    GpsRun(s, 1000, 5000, 1000);
    s.Tag("GPS1", fixture::Bytes(10, 0));  // wrong length: no record
    GpsRun(s, 6000, 8000, 1000);
    Parsed p = Parse(s);
    ASSERT_EQ(p.result, 1);
    std::set<std::string> traces;
    p->GetGpsTraceTags(traces);
    EXPECT_EQ(traces, (std::set<std::string>{"GPS"}));
    for (int again = 0; again < 2; ++again) {
        EXPECT_EQ(p->ParsaFile(), 1) << again;
        traces.clear();
        p->GetGpsTraceTags(traces);
        EXPECT_EQ(traces, (std::set<std::string>{"GPS"})) << again;
    }
}

// The file's image is held for the parse only; a later parse reads the same
// file again, and a file replaced since is not read.
TEST(Driver, ImageHeldForTheParseOnly) {
    Session s;
    s.Racer("Driver A").Vehicle("Car B").Date(6, 1, 2024).Time(10, 0, 0);
    ScratchDir dir;
    ASSERT_TRUE(s.Save(dir.file("run.jvq")));
    IGestInfoWIP& dummy = IGestInfoWIP::GetReferenceOfDummyGWIP();
    ImageProbe p(dummy, dir.file("run.jvq"));
    EXPECT_TRUE(p.HoldsImage());
    ASSERT_EQ(p.ParsaFile(), 1);
    EXPECT_FALSE(p.HoldsImage());
    EXPECT_EQ(p.GetRacerName(), "Driver A");
    EXPECT_EQ(p.GetVehicleName(), "Car B");
    EXPECT_EQ(p.ParsaFile(), 1);
    EXPECT_FALSE(p.HoldsImage());
    EXPECT_EQ(p.GetRacerName(), "Driver A");

    // Another file under the name (made while the first still exists, so
    // that it is another file on disk): refused, nothing read.
    Session other;
    other.Racer("Intruder");
    ASSERT_TRUE(other.Save(dir.file("other.jvq")));
    ASSERT_EQ(std::rename(dir.file("other.jvq").c_str(), dir.file("run.jvq").c_str()), 0);
    EXPECT_EQ(p.ParsaFile(), 0);
    EXPECT_EQ(p.GetRacerName(), "Driver A");
}
