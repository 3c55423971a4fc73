// Identity, ECU, date and text tags, read through the parser's getters.
#include <gtest/gtest.h>

#include <cstring>
#include <ctime>

#include "nomi-devices.h"
#include "tagged_support.h"

using fixture::Bytes;
using fixture::Identity;
using fixture::Session;

namespace {

Identity Ident(uint32_t code, uint32_t id) {
    Identity i;
    i.loggerCode = code;
    i.loggerId = id;
    return i;
}

}  // namespace

// All records of one tag form a list, stored under the first logger id in the tag that is not
// 0xFFFFFFFF. The first tag with a given key wins. SRC and iSLV tags fill separate maps.
TEST(Idents, RecordsAreKeyedByTheFirstLoggerId) {
    LogCapture log;
    Session s;
    Identity a = Ident(4, 1111);
    a.firmware[0] = 3;
    s.Source({a, Ident(5, 2222)});                      // 128 bytes: two records
    s.Source({Ident(9, 1111)});                         // same key: dropped
    s.Tag("SRC", Bytes(100, 1));                        // not a multiple of 64
    s.Source({Ident(6, 0xFFFFFFFFu), Ident(7, 3333)});  // key from the second record
    s.NetworkDevices({Ident(1, 4444)});
    s.Tag("iSLV", Bytes());  // empty: key 0xFFFFFFFF, no record
    s.Racer("r");            // an empty tag that ends the file would not be seen
    Parsed p = Parse(s);
    ASSERT_EQ(p.result, 1);

    const MappaIdents& main = p->GetIdentsMain();
    ASSERT_EQ(main.size(), 2u);
    ASSERT_EQ(main.count(1111), 1u);
    const auto& first = main.at(1111);
    ASSERT_EQ(first.size(), 2u);
    // Code 4, not 9: the later tag with key 1111 neither replaced the list nor added to it.
    EXPECT_EQ(first.front().logger_code, 4u);
    EXPECT_EQ(first.front().vers_firmware.major, 3);
    EXPECT_EQ(first.back().logger_id, 2222u);
    ASSERT_EQ(main.count(3333), 1u);
    EXPECT_EQ(main.at(3333).front().logger_code, 6u);
    // Only the 100-byte tag is reported. The repeated key and the empty tag pass without this
    // message.
    EXPECT_EQ(log.Count("ERROR: Bad data"), 1);

    const MappaIdents& net = p->GetIdentsNet();
    ASSERT_EQ(net.size(), 2u);
    EXPECT_EQ(net.at(4444).front().logger_code, 1u);
    // The empty tag leaves a key with an empty list, so code that walks the map must check a list
    // before it calls front().
    EXPECT_TRUE(net.at(0xFFFFFFFFu).empty());
}

// ReadIdentData changes a text only when the record has something for it. The one-letter starting
// values show which texts were left alone.
TEST(Idents, DisplayTexts) {
    FW_INFOIDENT_2G r;
    // Zero stands for "not given" in these fields, so the record has no hardware version until one
    // is set below.
    std::memset(&r, 0, sizeof(r));
    r.logger_code = 4;
    r.logger_id = 1234;
    r.vers_firmware = {3, 5, 12, 'a'};
    std::string name = "n", serial = "s", fw = "f", hw = "h";
    CParserQeL_2Gv4::ReadIdentData(r, name, serial, fw, hw);
    EXPECT_EQ(name, INomiDevices::GetNomeStrumento(4, true));
    EXPECT_FALSE(name.empty());
    EXPECT_EQ(serial, "1234");
    // The first number is printed as it is, the next two with at least two digits. The fourth
    // field, 'a', does not appear.
    EXPECT_EQ(fw, "FW.3.05.12");
    EXPECT_EQ(hw, "h");  // no hardware version: left as it was

    r.hw_revisione = {1, 0, 7, 0};
    r.logger_id = 0;
    serial = "s";
    CParserQeL_2Gv4::ReadIdentData(r, name, serial, fw, hw);
    EXPECT_EQ(hw, "HW.1.00.07");
    // An id of 0 gives no serial text, so the earlier one stays.
    EXPECT_EQ(serial, "s");

    r.logger_code = 1;  // processor names
    CParserQeL_2Gv4::ReadIdentData(r, name, serial, fw, hw);
    EXPECT_EQ(name, "1st processor");

    // The record still carries the firmware and hardware versions set above, yet no text is
    // written: without a known code the other fields are not used either.
    for (u32 code : {0u, 0xFFFFFF0u}) {  // no code, an unknown code
        r.logger_code = code;
        std::string n = "n", sr = "s", f = "f", h = "h";
        CParserQeL_2Gv4::ReadIdentData(r, n, sr, f, h);
        EXPECT_EQ(n + sr + f + h, "nsfh") << code;
    }
}

// Each ENF tag, even an empty one, adds one entry in file order, so five tags give five entries.
// The fields are small tags nested in its payload.
TEST(Ecu, FieldsFormsAndZeroBytes) {
    Session s;
    s.Ecu({{"MAN", "Acme"}, {"MOD", "X1"}});
    // MANI is the only addition to the first tag, and it alone turns forma from 0 to 1.
    s.Ecu({{"MAN", "Acme"}, {"MOD", "X1"}, {"MANI", "77"}});
    // MANL continues the text of MAN, so "Ac" and "me" give "Acme". MODL without a MOD gives the
    // whole model text.
    s.Ecu({{"MAN", "Ac"},
           {"MANL", "me"},
           {"DBUN", "2"},
           {"DBUT", "CAN"},
           {"DVER", "1.0"},
           {"MODL", "Y"},
           {"MODI", "9"},
           {"ZZZ", "ignored"}});
    // Zero bytes are dropped from a field wherever they stand, so the text does not end at the
    // first one: A, 0, B, 0 reads as "AB".
    Bytes withZero = fixture::EncodeTag("MOD", {'A', 0, 'B', 0});
    // The single zero byte after the nested tag must not disturb the field already read.
    s.Tag("ENF", fixture::Cat({withZero, fixture::Bytes{0}}));
    s.Tag("ENF", Bytes());
    s.Racer("r");
    Parsed p = Parse(s);
    ASSERT_EQ(p.result, 1);
    std::list<SEcuInfo> ecu;
    p->GetEcuInfo(ecu);
    ASSERT_EQ(ecu.size(), 5u);
    auto it = ecu.begin();
    EXPECT_EQ(it->forma, 0u);
    EXPECT_EQ(it->manufacturer, "Acme");
    EXPECT_EQ(it->model, "X1");
    ++it;
    EXPECT_EQ(it->forma, 1u);
    EXPECT_EQ(it->manufacturerId, "77");
    ++it;
    EXPECT_EQ(it->forma, 1u);
    EXPECT_EQ(it->manufacturer, "Acme");
    EXPECT_EQ(it->model, "Y");
    EXPECT_EQ(it->busNumber, "2");
    EXPECT_EQ(it->busType, "CAN");
    EXPECT_EQ(it->driverVersion, "1.0");
    EXPECT_EQ(it->modelId, "9");
    ++it;
    EXPECT_EQ(it->model, "AB");
    EXPECT_EQ(it->forma, 0u);
    ++it;
    // The entry of the empty tag: present, with forma 0 and no texts.
    EXPECT_EQ(it->forma, 0u);
    EXPECT_TRUE(it->manufacturer.empty());
}

TEST(DateTime, TagsInFileOrderAndRangeCorrection) {
    struct {
        const char* what;
        std::vector<std::pair<std::string, std::string>> tags;  // name, text
        // Months count from 0 as in struct tm, so the text "07" is 6 here, while years are written
        // in full. Month 13 is brought back to December, 11. Dates need ten characters with
        // slashes, times need eight and take either ':' or '.', and a text that does not fit
        // leaves its fields alone.
        int year, mon, mday, hour, min, sec;                    // -1: today's value
    } cases[] = {
        {"date and time", {{"TMD", "07/14/2019"}, {"TMT", "09.30.05"}}, 2019, 6, 14, 9, 30, 5},
        {"later tags override",
         {{"TMT", "01:02:03"}, {"TMD", "01/02/2003"}, {"TMT", "23:59:58"}},
         2003,
         0,
         2,
         23,
         59,
         58},
        {"month 13", {{"TMD", "13/01/2020"}, {"TMT", "00:00:00"}}, 2020, 11, 1, 0, 0, 0},
        {"mixed separators", {{"TMD", "02/29/2020"}, {"TMT", "12:00.01"}}, 2020, 1, 29, 12, 0, 1},
        {"no slashes", {{"TMD", "2019-07-14"}, {"TMT", "10:11:12"}}, -1, -1, -1, 10, 11, 12},
        {"too short", {{"TMD", "07/14/201"}, {"TMT", "10:11:1"}}, -1, -1, -1, -1, -1, -1},
    };
    for (const auto& c : cases) {
        Session s;
        for (const auto& t : c.tags) s.Tag(t.first, Bytes(t.second.begin(), t.second.end()));
        struct tm before, after;
        // The clock is read before and after the parse, because a minute, hour or day may turn
        // over in between. A field the tags did not set may match either reading.
        const time_t t0 = time(nullptr);
        localtime_r(&t0, &before);
        Parsed p = Parse(s);
        const time_t t1 = time(nullptr);
        localtime_r(&t1, &after);
        ASSERT_EQ(p.result, 1) << c.what;
        const struct tm* d = p->GetPDataOra();
        ASSERT_NE(d, nullptr);
        // A field the tags leave alone holds the time of the parse.
        auto check = [&](int got, int expected, int tm::*field, const char* name) {
            if (expected >= 0) {
                EXPECT_EQ(got, expected) << c.what << " " << name;
            } else {
                EXPECT_TRUE(got == before.*field || got == after.*field) << c.what << " " << name;
            }
        };
        // tm_year counts from 1900, so 2019 is expected as 119. A year of -1 stays the mark for
        // today's value.
        check(d->tm_year, c.year < 0 ? -1 : c.year - 1900, &tm::tm_year, "year");
        check(d->tm_mon, c.mon, &tm::tm_mon, "month");
        check(d->tm_mday, c.mday, &tm::tm_mday, "day");
        check(d->tm_hour, c.hour, &tm::tm_hour, "hour");
        check(d->tm_min, c.min, &tm::tm_min, "minute");
        // Seconds that no tag sets are not checked: the parse could fall on a second between the
        // two readings and match neither.
        if (c.sec >= 0) {
            EXPECT_EQ(d->tm_sec, c.sec) << c.what;
        }
    }
}

TEST(TextTags, SessionTextsAndTrack) {
    Session s;
    s.RaceMode("Qualifying").PerformanceDetails("dry").TrackType("road");
    // Written without a closing zero, so the length of the payload has to end the text.
    s.Text("VEH", "no terminator", false);
    s.Tag("RCR", Bytes{0, 'x'});  // starts with a zero byte: empty
    // Unlike in the ECU fields, the first zero ends the text here, and the B after it is lost.
    s.Tag("CMP", Bytes{'A', 0, 'B'});
    Parsed p = Parse(s);
    ASSERT_EQ(p.result, 1);
    EXPECT_EQ(p->GetRaceMode(), "Qualifying");
    EXPECT_EQ(p->GetPerformanceDetails(), "dry");
    EXPECT_EQ(p->GetTrackType(), "road");
    EXPECT_EQ(p->GetVehicleName(), "no terminator");
    EXPECT_EQ(p->GetRacerName(), "");
    EXPECT_EQ(p->GetChampionshipName(), "A");
}

TEST(TextTags, TrackTextOrRecord) {
    {
        Session s;
        // The track record is 96 bytes, so 95 is the longest payload that is too short for one and
        // is read as plain text. The zero at index 9 ends the name after nine characters.
        Bytes text(95, 'k');
        text[9] = 0;
        s.Tag("TRK ", text);
        Parsed p = Parse(s);
        EXPECT_EQ(p->GetTrackName(), "kkkkkkkkk");
    }
    {
        fixture::TrackRecord t;
        t.name = "Ring";
        t.id = 42;
        t.points[0] = {456000000, 92800000};
        t.guid = 0x1122334455667788ull;
        Session s;
        Bytes payload = t.Encode();
        // The payload is now 97 bytes and still counts as a record: the size is a minimum, not an
        // exact match.
        payload.push_back(0xEE);  // bytes past the record are ignored
        s.Tag("TRK ", payload);
        Parsed p = Parse(s);
        EXPECT_EQ(p->GetTrackName(), "Ring");
        const _s_trk_info* r = p->GetTrack();
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->id, 42);
        EXPECT_EQ(r->guid, 0x1122334455667788ull);
        EXPECT_EQ(p->GetTrackPos().lat, 456000000);
        EXPECT_EQ(p->GetTrackPos().lon, 92800000);
    }
}

TEST(TextTags, GenericNameValues) {
    Session s;
    s.NameValue("Fuel", 12.5f);
    // The 16th name byte is never part of the name, so an unterminated name loses its last
    // character.
    s.Tag("GNV", fixture::Cat({Bytes(16, 'n'), fixture::LeF32(3.0f)}));       // no zero: 15 characters
    s.Tag("GNV", fixture::Cat({Bytes(15, 'q'), fixture::LeF32(1.0f)}));       // 19 bytes: ignored
    s.Tag("GNV", fixture::Cat({Bytes(16, 'w'), fixture::LeF32(1.0f), {0}}));  // 21 bytes: ignored
    Parsed p = Parse(s);
    ASSERT_EQ(p.result, 1);
    const std::map<std::string, float>* v = p->GetGenericNameValParamsFloat();
    ASSERT_NE(v, nullptr);
    // Only payloads of exactly 20 bytes are taken, so the names made of q and w must be missing.
    EXPECT_EQ(v->size(), 2u);
    EXPECT_EQ(v->at("Fuel"), 12.5f);
    EXPECT_EQ(v->at(std::string(15, 'n')), 3.0f);
}

// Each accepted tag name has its own trace, whose times are independent of the other traces, while
// the last time is shared by all of them.
TEST(GpsTags, OneTracePerNameAndTheRunningTime) {
    Session s;
    // Five fixes, at 500, 1000, 1500, 2000 and 2500 ms. They put the last time at 2500 ms before
    // the first GPS fix is read.
    GpsRun(s, 500, 2500, 500, "GPS3");
    GpsRun(s, 600, 900, 100, "GPS");
    // 950 is below the shared 2500 but above 900, the last time of its own trace, so the fix is
    // kept: four from the run and this one make the five good samples expected below.
    s.Gps(fixture::GpsFix::At(950, 45.0, 9.0, 100.0), "GPS");    // before the last time
    s.Gps(fixture::GpsFix::At(1000, 45.0, 9.0, 100.0), "GPS9");  // not a GPS tag name
    Parsed p = Parse(s);
    ASSERT_EQ(p.result, 1);
    auto& traces = p->GetGpsTraces();
    // GPS9 has started no trace.
    ASSERT_EQ(traces.size(), 2u);
    ASSERT_EQ(traces.count("GPS3"), 1u);
    std::vector<const _t_QEL_GPS_SOL_Msg*> good;
    traces.at("GPS3")->GetGoodSamples(good);
    EXPECT_EQ(good.size(), 5u);
    good.clear();
    traces.at("GPS")->GetGoodSamples(good);
    EXPECT_EQ(good.size(), 5u);
    // In microseconds: 2500 ms from the GPS3 run. The smaller times that follow in the file do not
    // pull it back.
    EXPECT_EQ(p->GetUltimoTempo(), 2500000u);
}
