// Common parser state.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <limits>

#include "Parser.h"
#include "support.h"

namespace {

// The minimum that GetTempiMinMax reports when no data carries a time, as the first block of the
// TimeRange test checks.
const u64 kMax = std::numeric_limits<u64>::max();

}  // namespace

// A setter called before any lap exists creates a current session that is not yet in the session
// map. The first AssicuraPresenzaGiro then files that same object under the number it is given, so
// data set before the number was known ends up in the right session.
TEST(ParserState, CurrentSessionAndLaps) {
    ScratchDir d;
    TestParser p(d.file("run.jvq"), nullptr);
    // Before anything is set, texts read as empty strings, but the track and the parameter maps
    // read as null pointers, so callers have to test those.
    EXPECT_EQ(p.GetVehicleName(), "");
    EXPECT_EQ(p.GetTrack(), nullptr);
    EXPECT_EQ(p.GetGenericNameValParamsFloat(), nullptr);
    EXPECT_EQ(p.GetGenericNameValParamsText(), nullptr);
    EXPECT_EQ(p.GetGenericNameValParamsS32(), nullptr);

    p.SetVehicleName("Kart 7");
    ASSERT_NE(p.GetSessioneCorrente(), nullptr);
    EXPECT_TRUE(p.GetSessioniAndGiri().empty()) << "a setter does not register the session";
    SVqSession* corrente = p.GetSessioneCorrente();

    // The waiting session is adopted as number 3: the map holds the same pointer, its numero is
    // filled in and the vehicle name is kept. Asking again for lap 1 of session 3 finds the
    // existing lap instead of making another.
    SVqLap* l31 = p.AssicuraPresenzaGiro(3, 1);
    ASSERT_NE(l31, nullptr);
    EXPECT_EQ(p.GetSessioniAndGiri().at(3), corrente);
    EXPECT_EQ(corrente->numero, 3);
    EXPECT_EQ(p.GetVehicleName(), "Kart 7");
    EXPECT_EQ(p.AssicuraPresenzaGiro(3, 1), l31);

    // Lap numbers count within a session, so lap 1 of session 1 is a different object from lap 1
    // of session 3. Adding session 1 does not make it current, although its number is lower.
    SVqLap* l11 = p.AssicuraPresenzaGiro(1, 1);
    EXPECT_NE(l11, l31);
    EXPECT_EQ(p.AssicuraPresenzaGiro(1, 1), l11);
    EXPECT_EQ(p.GetSessioneCorrente(), corrente);
    EXPECT_EQ(p.GetSessioniAndGiri().size(), 2u);
    EXPECT_EQ(p.GetSessioniAndGiri().at(1)->numero, 1);
}

// With no setter called beforehand there is no waiting session, so the first one registered
// becomes current. The racer name therefore goes to session 1, even though session 2 was
// registered last.
TEST(ParserState, FirstRegisteredSessionBecomesCurrent) {
    TestParser p("/nonexistent/run.jvq", nullptr);
    p.AssicuraPresenzaGiro(1, 1);
    p.AssicuraPresenzaGiro(2, 1);
    p.SetRacerName("R");
    EXPECT_EQ(p.GetSessioniAndGiri().at(1)->racerName, "R");
    EXPECT_EQ(p.GetSessioniAndGiri().at(2)->racerName, "");
}

// Float, text and integer parameters live in three separate maps, each read through its own
// getter. Attaching a name a second time replaces the value: "x" keeps one entry, which ends as
// 2.5.
TEST(ParserState, TextsAndParameters) {
    TestParser p("/nonexistent/run.jvq", nullptr);
    p.AttachGenericNameValParams(std::string("x"), 1.5f);
    p.AttachGenericNameValParams(std::string("x"), 2.5f);
    // U+0179 does not fit in one byte; its low byte is 0x79, the letter y, which gives the key
    // looked up below.
    p.AttachGenericNameValParams(std::wstring(L"w\u0179"), std::string("t"));  // narrowed to "wy"
    p.AttachGenericNameValParams(std::string("n"), static_cast<s32>(-4));
    ASSERT_NE(p.GetGenericNameValParamsFloat(), nullptr);
    EXPECT_EQ(p.GetGenericNameValParamsFloat()->size(), 1u);
    EXPECT_EQ(p.GetGenericNameValParamsFloat()->at("x"), 2.5f);
    EXPECT_EQ(p.GetGenericNameValParamsText()->at("wy"), "t");
    EXPECT_EQ(p.GetGenericNameValParamsS32()->at("n"), -4);

    // Pairs a setter with its getter through member pointers, so that one loop can cover the plain
    // text properties.
    struct Text {
        void (CParser::*set)(const std::string&);
        const std::string& (CParser::*get)() const;
    };
    const std::vector<Text> texts = {
        {&CParser::SetVehicleName, &CParser::GetVehicleName},
        {&CParser::SetTrackName, &CParser::GetTrackName},
        {&CParser::SetRacerName, &CParser::GetRacerName},
        {&CParser::SetChampionshipName, &CParser::GetChampionshipName},
        {&CParser::SetVenueType, &CParser::GetVenueType},
        {&CParser::SetRaceMode, &CParser::GetRaceMode},
        {&CParser::SetPerformanceDetails, &CParser::GetPerformanceDetails},
        {&CParser::SetTrackType, &CParser::GetTrackType},
    };
    int i = 0;
    // All the setters run before the first getter, each with its own text from "text 0" to "text
    // 7". Two properties sharing storage, or a getter reading its neighbour, would then return the
    // wrong number; checking each pair straight after setting it would miss that.
    for (const Text& t : texts) (p.*t.set)("text " + std::to_string(i++));
    i = 0;
    for (const Text& t : texts) EXPECT_EQ((p.*t.get)(), "text " + std::to_string(i++));
}

// Setting a track record also supplies the track name and position: the name comes from nome and
// the position from the first point, with no call to SetTrackName.
TEST(ParserState, TrackRecord) {
    TestParser p("/nonexistent/run.jvq", nullptr);
    _s_trk_info t;
    // The name fills all 32 bytes and leaves no room for a terminator, so reading it must stop at
    // the field's end.
    std::memset(t.nome, 'T', 32);
    t.punti[0].lat = 450000000;
    t.punti[0].lon = 90000000;
    p.SetTrack(&t);
    ASSERT_NE(p.GetTrack(), nullptr);
    EXPECT_EQ(p.GetTrackName(), std::string(32, 'T'));
    EXPECT_EQ(p.GetTrackPos().lat, 450000000);
    EXPECT_EQ(p.GetTrackPos().lon, 90000000);
    // Compares the whole 96-byte record, so fields the test never assigned must come through
    // unchanged too.
    EXPECT_EQ(std::memcmp(p.GetTrack(), &t, 96), 0);
}

TEST(ParserState, DateAndTime) {
    TestParser p("/nonexistent/run.jvq", nullptr);
    CGPSSamples* g = p.DammiGPS("GPS", nullptr);
    g->AddSampleQelByHandle(GpsRecord(0));  // week 2086, iTOW 345600000: 2020-01-02 00:00:00
    // The week and time of week convert to exactly midnight with no leap-second correction. GPS
    // time was 18 s ahead of UTC at that date, so subtracting the difference would give 1 January,
    // 23:59:42, and fail the day and hour checks.
    p.SetDataOraDaGPS();
    const struct tm* t = p.GetPDataOra();
    // struct tm counts years from 1900 and months from 0, so 120 and 0 mean January 2020.
    EXPECT_EQ(t->tm_year, 120);
    EXPECT_EQ(t->tm_mon, 0);
    EXPECT_EQ(t->tm_mday, 2);
    EXPECT_EQ(t->tm_hour, 0);

    struct tm d {};
    d.tm_year = 119;
    d.tm_mday = 5;
    // Setting a date explicitly creates the current session and stores the date there. From then
    // on GetPDataOra returns the address of the session's own field, ahead of the date taken from
    // GPS.
    p.SetDataOra(d);
    ASSERT_NE(p.GetSessioneCorrente(), nullptr);
    EXPECT_EQ(p.GetPDataOra(), &p.GetSessioneCorrente()->dataOra);
    EXPECT_EQ(p.GetPDataOra()->tm_mday, 5);
    p.SetDataOraDaGPS();  // the parser's own date only: the session keeps its date
    EXPECT_EQ(p.GetPDataOra()->tm_mday, 5);
}

// Builds the traces of each case in a fresh parser and asks for the best one. The lowest pAcc
// wins, but only among traces that have good solutions.
TEST(ParserState, BestGpsTraceIsTheMostAccurate) {
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, u32>>
            traces;        // name, pAcc of its good solutions (0: only bad ones)
        std::string best;  // empty: none
    };
    // In the equal-accuracy case B is listed before A, so a choice by order of creation would give
    // B; the expected A shows that the name decides.
    const std::vector<Case> cases = {
        {"no trace", {}, ""},
        {"no good solution anywhere", {{"A", 0}, {"B", 0}}, ""},
        {"equal accuracy: first by name", {{"B", 200}, {"A", 200}}, "A"},
        {"smallest accuracy figure wins", {{"A", 300}, {"B", 100}, {"C", 200}}, "B"},
        {"a trace without good solutions is never chosen", {{"A", 0}, {"B", 500}}, "B"},
    };
    for (const Case& c : cases) {
        TestParser p("/nonexistent/run.jvq", nullptr);
        for (const auto& t : c.traces) {
            CGPSSamples* g = p.DammiGPS(t.first, nullptr);
            // Five records per trace, at 0 to 400 ms. A table value of 0 gives them gpsFix 1
            // instead of 3, and that fix makes them bad: their pAcc of 0 would otherwise be the
            // best figure of all.
            for (u32 ms = 0; ms < 500; ms += 100)
                g->AddSampleQelByHandle(GpsRecord(ms, t.second ? 3 : 1, t.second));
        }
        // The name is an output written only when a trace is found; the marker text shows that a
        // failed search leaves the caller's string alone.
        std::string name = "untouched";
        CGPSSamples* best = p.GetBestGpsTrace(name);
        if (c.best.empty()) {
            EXPECT_EQ(best, nullptr) << c.what;
            EXPECT_EQ(name, "untouched") << c.what;
        } else {
            EXPECT_EQ(best, p.GetGpsTrace(c.best)) << c.what;
            EXPECT_EQ(name, c.best) << c.what;
            EXPECT_EQ(p.GetBestGpsTrace(), best) << c.what;
        }
    }
}

// The tag "GPS" is reported even when no trace of that name exists, both on a new parser and next
// to GPS1 and GPS2. Asking DammiGPS twice for one name returns the same trace.
TEST(ParserState, GpsTracesTagsAndCleanUp) {
    TestParser p("/nonexistent/run.jvq", nullptr);
    std::set<std::string> tags;
    p.GetGpsTraceTags(tags);
    EXPECT_EQ(tags, (std::set<std::string>{"GPS"}));
    CGPSSamples* g1 = p.DammiGPS("GPS1", nullptr);
    EXPECT_EQ(p.DammiGPS("GPS1", nullptr), g1);
    p.DammiGPS("GPS2", nullptr);
    g1->AddSampleQelByHandle(GpsRecord(10));
    // Emptied so that the second check sees only what the next call puts in.
    tags.clear();
    p.GetGpsTraceTags(tags);
    EXPECT_EQ(tags, (std::set<std::string>{"GPS", "GPS1", "GPS2"}));
    // Removes traces without samples: GPS2 never received a record and goes, while GPS1 has one
    // and keeps its address.
    p.AggiustaGPSs();
    EXPECT_EQ(p.GetGpsTraces().size(), 1u);
    EXPECT_EQ(p.GetGpsTrace("GPS1"), g1);
    EXPECT_EQ(p.GetGpsTrace("GPS2"), nullptr);
}

TEST(ParserState, TimeRange) {
    ScratchDir d;
    {
        TestParser p(d.file("run.jvq"), nullptr);
        // The outputs start at 1, a value none of them should end with, so an output the call
        // fails to write is noticed.
        u64 tMin = 1, tMax = 1, period = 1;
        s16 week = 1;
        u32 tow = 1;
        p.GetTempiMinMax(tMin, tMax, week, tow, period);
        // With no data the range is inverted, the minimum above the maximum, which tells it apart
        // from a real range.
        EXPECT_EQ(tMin, kMax);
        EXPECT_EQ(tMax, 0u);
        EXPECT_EQ(period, 0u);
        EXPECT_EQ(week, 0);
        EXPECT_EQ(tow, 0u);
    }
    {
        // Only a lap: marker 10 s, lap time 4 s.
        TestParser p(d.file("run.jvq"), nullptr);
        // The lower bound is marker minus tempoGiro, 10 s - 4 s = 6 s, and the upper bound is fine
        // at 10.5 s, later than the marker.
        SVqLap* l = p.AssicuraPresenzaGiro(1, 1);
        l->marker = 10000000;
        l->tempoGiro = 4000000;
        l->fine = 10500000;
        u64 tMin, tMax, period;
        s16 week;
        u32 tow;
        p.GetTempiMinMax(tMin, tMax, week, tow, period);
        EXPECT_EQ(tMin, 6000000u);
        EXPECT_EQ(tMax, 10500000u);
    }
    {
        // Channels (an empty one is ignored) and two traces.
        TestParser p(d.file("run.jvq"), nullptr);
        // Channel times are in microseconds and span 2.5 s to 9 s. The traces, given in
        // milliseconds, span 2 s to 9.5 s and so set both bounds. The period is the longest
        // interval among channels with samples: 50000, not the 900000 of the empty one.
        p.AddChannel("a", "", 20000, {{3000000, 1.f}, {9000000, 2.f}});
        p.AddChannel("b", "", 50000, {{2500000, 1.f}, {4000000, 2.f}});
        p.AddChannel("empty", "", 900000, {});
        CGPSSamples* g1 = p.DammiGPS("GPS", nullptr);
        g1->AddSampleQelByHandle(GpsRecord(2000));
        CGPSSamples* g2 = p.DammiGPS("GPS1", nullptr);
        g2->AddSampleQelByHandle(GpsRecord(5000));
        g2->AddSampleQelByHandle(GpsRecord(9500));
        u64 tMin, tMax, period;
        s16 week;
        u32 tow;
        p.GetTempiMinMax(tMin, tMax, week, tow, period);
        EXPECT_EQ(tMin, 2000000u);
        EXPECT_EQ(tMax, 9500000u);
        EXPECT_EQ(period, 50000u);
        EXPECT_EQ(week, 2086);
        EXPECT_EQ(tow, 345600000u + 9500u) << "the latest last GPS time of the traces";
    }
}

// AggiustaGiri replaces the zero starts given here: the first lap begins at the earliest time
// known and each later lap at the end of the one before. Lap a yields 61 s - 60 s = 1 s, earlier
// than the GPS record at 1.5 s, so 1 s is used.
TEST(ParserState, LapsAreChainedFromTheEarliestTime) {
    TestParser p("/nonexistent/run.jvq", nullptr);
    CGPSSamples* g = p.DammiGPS("GPS", nullptr);
    g->AddSampleQelByHandle(GpsRecord(1500));
    SVqLap* a = p.AddLap(1, 1, 0, 60000000, 61000000);
    SVqLap* b = p.AddLap(1, 2, 0, 30000000, 95000000);
    SVqLap* c = p.AddLap(2, 1, 0, 10000000, 120000000);
    // An entry whose lap pointer is null must not stop or crash the walk over the laps.
    p.AddNullLap(2, 2);
    p.AggiustaGiri();
    EXPECT_EQ(a->inizio, 1000000u) << "the lap's marker minus its lap time is the earliest time";
    EXPECT_EQ(b->inizio, 61000000u);
    EXPECT_EQ(c->inizio, 95000000u) << "chained across sessions";
}

// Moves the origin forward by 1 s. Points in time drop by 1000000 in channels, GPS, laps, splits
// and frame indices, while a duration such as tempoGiro stays as it was.
TEST(ParserState, ShiftMovesEverything) {
    ScratchDir d;
    TestParser p(d.file("run.jvq"), nullptr);
    CParsedChannel* ch = p.AddChannel("a", "", 10000, {{1000000, 1.f}, {3000000, 2.f}});
    CGPSSamples* g = p.DammiGPS("GPS", nullptr);
    g->AddSampleQelByHandle(GpsRecord(2000));
    SVqLap* l1 = p.AddLap(1, 1, 1000000, 5000000, 6000000);
    SVqSplit* sp = new SVqSplit();
    sp->inizio = 1000000;
    sp->fine = 2000000;
    sp->marker = 2000000;
    l1->splits[1] = sp;
    SVqLap* l2 = p.AddLap(1, 2, 6000000, 3000000, 9000000);
    p.GetIndici().push_back(SVqVideoFrameIndex{4000000, 1});

    // The last lap's end is replaced, not shifted: l2 would end at 9 s - 1 s = 8 s, but takes the
    // 50 s passed here.
    p.ImpostaNuovoInizio(1000000, 0, 50000000);
    std::vector<double> t(2), v(2);
    ASSERT_EQ(ch->GetValori_dd_non_alloc(t.data(), v.data(), 2), 2u);
    // The channel returns seconds as doubles, so its samples at 1000000 and 3000000 become 0.0 and
    // 2.0 after the shift.
    EXPECT_DOUBLE_EQ(t[0], 0.0);
    EXPECT_DOUBLE_EQ(t[1], 2.0);
    EXPECT_EQ(g->GetTempoMinimo(), 1000000u);
    EXPECT_EQ(l1->inizio, 0u);
    EXPECT_EQ(l1->fine, 5000000u);
    EXPECT_EQ(l1->marker, 5000000u);
    EXPECT_EQ(l1->tempoGiro, 5000000u);
    EXPECT_EQ(sp->inizio, 0u);
    EXPECT_EQ(sp->fine, 1000000u);
    EXPECT_EQ(sp->marker, 1000000u);
    EXPECT_EQ(l2->inizio, 5000000u);
    EXPECT_EQ(l2->marker, 8000000u);
    EXPECT_EQ(l2->fine, 50000000u) << "the last lap ends where asked";
    EXPECT_EQ(p.GetIndici()[0].tempo, 3000000u);
    EXPECT_EQ(p.ImpostaNuovoStartDopoGPS(0, 2000, 1000), 0u);
}

TEST(ParserState, IdentitiesEcuAndProducedFiles) {
    TestParser p("/nonexistent/run.jvq", nullptr);
    EXPECT_EQ(p.GetInfoIdent(), nullptr);
    std::list<std::string> files;
    p.GetFileProdotti(files);
    EXPECT_TRUE(files.empty());
    p.AddFileProdotto("/d/a.jvq");
    // An entry already in the caller's list shows that GetFileProdotti appends and does not clear.
    files.push_back("first");
    p.GetFileProdotti(files);
    EXPECT_EQ(files, (std::list<std::string>{"first", "/d/a.jvq"}));
    // One entry is placed beforehand: with no ECU data to report, the call neither adds to the
    // list nor empties it.
    std::list<SEcuInfo> ecu(1);
    p.GetEcuInfo(ecu);
    EXPECT_EQ(ecu.size(), 1u);
    p.SetMd5("abc");
    EXPECT_EQ(p.GetMd5(), "abc");
    EXPECT_TRUE(p.GetFilterChannels());
    EXPECT_EQ(p.GetNomeFileDaImportare(), "/nonexistent/run.jvq");
}

// A file is registered by path together with its device and inode numbers, and it is deleted only
// if the path still leads to that same file.
TEST(ParserState, FileToRemoveGoesOnlyWhileItIsTheSameFile) {
    ScratchDir d;
    const std::string a = d.file("a.jvq"), b = d.file("b.jvq");
    WriteFile(a, "a");
    WriteFile(b, "b");
    struct stat sa, sb;
    ASSERT_EQ(stat(a.c_str(), &sa), 0);
    ASSERT_EQ(stat(b.c_str(), &sb), 0);
    {
        // The inner scope destroys the parser, so the checks below look at the disk after its
        // destructor has run.
        TestParser p(a, nullptr);
        p.AddFileDaRimuovere(a, sa.st_dev, sa.st_ino);
        // An inode number that does not match imitates a path whose file was replaced after it was
        // recorded; b must survive with its content.
        p.AddFileDaRimuovere(b, sb.st_dev, sb.st_ino + 1);  // no longer the file recorded
    }
    EXPECT_FALSE(Exists(a));
    EXPECT_EQ(ReadFile(b), "b");
}
