/*
 * Pins down how CDataOra corrects, formats, parses and compares calendar times held in a tm. Many
 * tests are tables of cases run through one loop, with small helpers that build a tm from calendar
 * numbers and check its fields. The fixed-format checks sit in one function so that they can be
 * replayed under different global locales and must give the same texts. The time zone, the locale
 * and the label texts are process-wide, so tests that change them put them back. Tests about the
 * current time read the clock themselves.
 */
#include "data_ora.h"

#include <gtest/gtest.h>

#include <climits>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <locale>
#include <sstream>
#include <stdexcept>
#include <regex>
#include <string>
#include <vector>

namespace {

// Takes ordinary calendar numbers and stores them with the offsets tm uses, so March 2007 becomes
// tm_year 107 and tm_mon 2. Nothing is normalised: Tm(2020, 13, 10) keeps tm_mon 12, which lets
// tests pass in invalid dates. An isdst of -1 leaves it to the C library to work out daylight
// saving.
tm Tm(int anno, int mese, int giorno, int ora = 0, int minuto = 0, int secondo = 0, int isdst = 0) {
    tm t{};
    t.tm_year = anno - 1900;
    t.tm_mon = mese - 1;
    t.tm_mday = giorno;
    t.tm_hour = ora;
    t.tm_min = minuto;
    t.tm_sec = secondo;
    t.tm_isdst = isdst;
    return t;
}

// 5 March 2007, 09:04:03.
tm Esempio() {
    return Tm(2007, 3, 5, 9, 4, 3);
}

void CampiUguali(const tm& t, int anno, int mese, int giorno, int ora, int minuto, int secondo) {
    EXPECT_EQ(t.tm_year + 1900, anno);
    EXPECT_EQ(t.tm_mon + 1, mese);
    EXPECT_EQ(t.tm_mday, giorno);
    EXPECT_EQ(t.tm_hour, ora);
    EXPECT_EQ(t.tm_min, minuto);
    EXPECT_EQ(t.tm_sec, secondo);
}

bool TuttoZero(const tm& t) {
    tm zero{};
    return std::memcmp(&t, &zero, sizeof t) == 0;
}

// Sets the time zone for one test and puts the previous one back.
class CFusoOrario {
  public:
    explicit CFusoOrario(const char* tz) {
        const char* prima = std::getenv("TZ");
        m_cera = prima != nullptr;
        // Copied right away, because the pointer from getenv may no longer be valid once setenv
        // has replaced the variable.
        if (m_cera) m_prima = prima;
        setenv("TZ", tz, 1);
        tzset();
    }
    ~CFusoOrario() {
        if (m_cera)
            setenv("TZ", m_prima.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

  private:
    // Tells a variable that was not set from one set to an empty text: the first has to be removed
    // again, not restored as empty.
    bool m_cera;
    std::string m_prima;
};

}  // namespace

TEST(DataOra, CorreggiTmClampsEachField) {
    struct SCaso {
        const char* nome;
        tm in;
        bool risultato;
        int anno, mese, giorno, ora, minuto, secondo;
    };
    // Fields are pulled to their nearest limit with no carry: hour 24 becomes 23 on the same day,
    // not midnight of the next one. The last day follows the month and the Gregorian leap rule, so
    // February has 28 days in 2100 and 29 in 2000. In these rows the result is true just when
    // nothing had to change.
    const std::vector<SCaso> casi = {
        {"valid", Tm(2021, 6, 15, 12, 30, 45), true, 2021, 6, 15, 12, 30, 45},
        {"31 April", Tm(2021, 4, 31, 10), false, 2021, 4, 30, 10, 0, 0},
        {"29 February 2100", Tm(2100, 2, 29), false, 2100, 2, 28, 0, 0, 0},
        {"29 February 2000", Tm(2000, 2, 29), true, 2000, 2, 29, 0, 0, 0},
        {"29 February 2024", Tm(2024, 2, 29), true, 2024, 2, 29, 0, 0, 0},
        {"29 February 2023", Tm(2023, 2, 29), false, 2023, 2, 28, 0, 0, 0},
        {"year 1985", Tm(1985, 5, 5), false, 1990, 5, 5, 0, 0, 0},
        {"month -1", Tm(2020, 0, 10), false, 2020, 1, 10, 0, 0, 0},
        {"month 12", Tm(2020, 13, 10), false, 2020, 12, 10, 0, 0, 0},
        {"day 0", Tm(2020, 7, 0), false, 2020, 7, 1, 0, 0, 0},
        {"31 September", Tm(2020, 9, 31), false, 2020, 9, 30, 0, 0, 0},
        {"hour 24", Tm(2020, 7, 4, 24), false, 2020, 7, 4, 23, 0, 0},
        {"hour -3", Tm(2020, 7, 4, -3), false, 2020, 7, 4, 0, 0, 0},
        {"minute 60", Tm(2020, 7, 4, 1, 60), false, 2020, 7, 4, 1, 59, 0},
        {"minute -1", Tm(2020, 7, 4, 1, -1), false, 2020, 7, 4, 1, 0, 0},
        {"leap second", Tm(2016, 12, 31, 23, 59, 60), false, 2016, 12, 31, 23, 59, 59},
        {"second -5", Tm(2016, 12, 31, 23, 59, -5), false, 2016, 12, 31, 23, 59, 0},
        {"far year kept", Tm(9999, 12, 31), true, 9999, 12, 31, 0, 0, 0},
    };
    for (const SCaso& c : casi) {
        SCOPED_TRACE(c.nome);
        tm t = c.in;
        EXPECT_EQ(CDataOra::CorreggiTm(t), c.risultato);
        CampiUguali(t, c.anno, c.mese, c.giorno, c.ora, c.minuto, c.secondo);
    }

    // A year whose number (tm_year + 1900) does not fit an int is refused
    // and nothing changes; the largest one that fits is corrected.
    tm enorme = Tm(2020, 4, 31);
    // INT_MAX + 1900 would overflow, so the date is refused as a whole: even 31 April stays as it
    // is, unlike in the table above.
    enorme.tm_year = INT_MAX;
    EXPECT_FALSE(CDataOra::CorreggiTm(enorme));
    EXPECT_EQ(enorme.tm_year, INT_MAX);
    EXPECT_EQ(enorme.tm_mday, 31);
    tm limite = Tm(2020, 4, 31);
    limite.tm_year = INT_MAX - 1900;
    EXPECT_FALSE(CDataOra::CorreggiTm(limite));
    EXPECT_EQ(limite.tm_mday, 30);

    // Unknown daylight saving: normalised (weekday and day of year filled).
    CFusoOrario tz("UTC0");
    tm t = Tm(2007, 3, 5, 9, 4, 3, -1);
    // An unknown daylight flag alone is enough for false, though the six calendar fields come out
    // unchanged. With the zone set to UTC0 the normalising cannot shift the hour.
    EXPECT_FALSE(CDataOra::CorreggiTm(t));
    EXPECT_EQ(t.tm_wday, 1);  // Monday
    EXPECT_EQ(t.tm_yday, 31 + 28 + 4);
    EXPECT_NE(t.tm_isdst, -1);
    CampiUguali(t, 2007, 3, 5, 9, 4, 3);
}

namespace {

struct SCasoFisso {
    const char* nome;
    void (*op)(tm const&, std::string&);
    tm t;
    std::string atteso;
};

std::vector<SCasoFisso> CasiFissi() {
    const tm tardi = Tm(2007, 12, 10, 23, 59, 58);
    const std::vector<SCasoFisso> casi = {
        {"AAAAMMGGhhmm", &CDataOra::tmUTC_to_StringaAAAAMMGGhhmm, Esempio(), "2007/03/05 09:04"},
        {"AAAAMMGGhhmmss", &CDataOra::tmUTC_to_StringaAAAAMMGGhhmmss, Esempio(), "2007/03/05 09:04:03"},
        {"SQLite", &CDataOra::tmUTC_to_StringaSQLite, Esempio(), "2007-03-05 09:04:03"},
        {"AAAAMMGG", &CDataOra::tmUTC_to_StringaAAAAMMGG, Esempio(), "2007-03-05"},
        {"AAAAMMGG2", &CDataOra::tmUTC_to_StringaAAAAMMGG2, Esempio(), "20070305"},
        {"AAAAMMGGhhmmss2", &CDataOra::tmUTC_to_StringaAAAAMMGGhhmmss2, Esempio(), "20070305_090403"},
        {"Mvq", &CDataOra::tm_to_StringaMvq, Esempio(), "05-03-07 09:04:03"},
        {"AAAAMMGGhhmm late", &CDataOra::tmUTC_to_StringaAAAAMMGGhhmm, tardi, "2007/12/10 23:59"},
        {"SQLite late", &CDataOra::tmUTC_to_StringaSQLite, tardi, "2007-12-10 23:59:58"},
        {"AAAAMMGGhhmmss2 late", &CDataOra::tmUTC_to_StringaAAAAMMGGhhmmss2, tardi, "20071210_235958"},
        {"Mvq year 2000", &CDataOra::tm_to_StringaMvq, Tm(2000, 1, 2, 3, 4, 5), "02-01-00 03:04:05"},
        {"short year padded", &CDataOra::tmUTC_to_StringaAAAAMMGG, Tm(999, 1, 2), "0999-01-02"},
        {"short year unpadded", &CDataOra::tmUTC_to_StringaAAAAMMGGhhmmss, Tm(999, 1, 2),
         "999/01/02 00:00:00"},
    };
    return casi;
}

// Every fixed text, with the wide form, the number form and the unpadded
// text read back.
void VerificaTestiFissi() {
    for (const SCasoFisso& c : CasiFissi()) {
        SCOPED_TRACE(c.nome);
        // Starts non-empty so that a formatter which appended instead of replacing would fail.
        std::string s = "old";
        c.op(c.t, s);
        EXPECT_EQ(s, c.atteso);
    }
    EXPECT_EQ(CDataOra::TmUTCToStringa(Tm(2007, 3, 5, 9, 4, 3)), "5-3-2007 9:4:3");
    CampiUguali(CDataOra::StringaUTCToTm("5-3-2007 9:4:3"), 2007, 3, 5, 9, 4, 3);
    std::wstring w;
    CDataOra::tm_to_StringaMvq(Tm(2007, 3, 5, 9, 4, 3), w);
    EXPECT_EQ(w, L"05-03-07 09:04:03");
    std::string o;
    // 90061 seconds are 1 day, 1 hour, 1 minute and 1 second; the last second is dropped and the
    // day count is right-aligned in nine characters.
    CDataOra::Print_odometro_gghhmm(o, 90061);
    EXPECT_EQ(o, "        1 01:01");
}

// A host's global locale with digit grouping and a decimal comma.
struct SRaggruppa : std::numpunct<char> {
    char do_thousands_sep() const override { return '.'; }
    // The character with value 3, not the digit, is what numpunct reads as groups of three, so
    // 2007 prints as 2.007.
    std::string do_grouping() const override { return "\3"; }
    char do_decimal_point() const override { return ','; }
};

}  // namespace

TEST(DataOra, FixedTextFormats) {
    VerificaTestiFissi();
    std::wstring w;
    CDataOra::tm_to_StringaMvq(Esempio(), w);
    EXPECT_EQ(w, L"05-03-07 09:04:03");
    EXPECT_EQ(CDataOra::tmUTC_Date_to_u32(Esempio()), 20070305u);
    EXPECT_EQ(CDataOra::GetDataOraUTC_json(Esempio()), "2007-03-05T09:04:03Z");
}

TEST(DataOra, FixedTextsIgnoreALocaleTheHostSet) {
    // The locale takes ownership of the facet and deletes it with its last copy. Built this way it
    // has no name, so the global C++ locale changes but the C library's one does not.
    const std::locale prima = std::locale::global(std::locale(std::locale::classic(), new SRaggruppa));
    {
        // Proves that grouping is active; without it the checks below would pass even if the
        // formatters did use the global locale.
        std::ostringstream os;
        os << 2007;
        EXPECT_EQ(os.str(), "2.007") << "the host's locale is in force";
    }
    VerificaTestiFissi();
    std::locale::global(prima);
}

TEST(DataOra, FixedTextsIgnoreANamedDecimalCommaLocale) {
    const char* names[] = {"de_DE.UTF-8", "de_DE.utf8", "it_IT.UTF-8", "fr_FR.UTF-8"};
    std::locale host;
    bool found = false;
    for (const char* n : names) {
        try {
            host = std::locale(n);
            found = true;
            break;
        } catch (const std::runtime_error&) {
        }
    }
    if (!found) GTEST_SKIP() << "no decimal-comma locale installed";
    const std::locale prima = std::locale::global(host);  // also the C library's locale
    VerificaTestiFissi();
    // Taken while the host locale is in force but checked after the old one is back. 1.25 is exact
    // in binary, so the expected digits are exactly 250 and a decimal comma would show up as ,250.
    std::string ms = CDataOra::PrintUTCAsUTC_date_short_and_time_with_msec(1.25);
    std::locale::global(prima);
    // Setting a C++ locale without a name leaves the C library's locale as it is, so that one is
    // reset explicitly.
    std::setlocale(LC_ALL, "C");
    EXPECT_NE(ms.find(".250"), std::string::npos) << ms;
}

TEST(DataOra, UnpaddedTextReadsBack) {
    EXPECT_EQ(CDataOra::TmUTCToStringa(Esempio()), "5-3-2007 9:4:3");
    struct SCaso {
        std::string testo;
        int anno, mese, giorno, ora, minuto, secondo;
    };
    // Dashes, slashes and dots all pass as separators. Text that cannot be read comes back as 1
    // January 1990. The limits come from the tm offsets: year -2147481748 minus 1900 is exactly
    // INT_MIN and is then clamped to 1990 with month and day kept, while -2147483000 minus 1900
    // would overflow.
    const std::vector<SCaso> casi = {
        {"5-3-2007 9:4:3", 2007, 3, 5, 9, 4, 3},
        {"31/12/2020 23.59.58", 2020, 12, 31, 23, 59, 58},
        {"31-4-2021 10:0:0", 2021, 4, 30, 10, 0, 0},  // corrected
        {"", 1990, 1, 1, 0, 0, 0},
        {"garbage", 1990, 1, 1, 0, 0, 0},
        {"7-8-2015", 2015, 8, 7, 0, 0, 0},  // missing time fields stay 0
        // A month or year whose adjustment would overflow: read as unreadable.
        {"5--2147483648-2007 9:4:3", 1990, 1, 1, 0, 0, 0},
        {"5-3--2147483000 9:4:3", 1990, 1, 1, 0, 0, 0},
        {"5-3--2147481748 9:4:3", 1990, 3, 5, 9, 4, 3},  // the lowest year that fits: corrected
        {"5-3-2147483647 9:4:3", 2147483647, 3, 5, 9, 4, 3},
    };
    for (const SCaso& c : casi) {
        SCOPED_TRACE(c.testo);
        CampiUguali(CDataOra::StringaUTCToTm(c.testo), c.anno, c.mese, c.giorno, c.ora, c.minuto, c.secondo);
    }
    const tm tardi = Tm(2019, 11, 28, 17, 45, 12);
    const tm letto = CDataOra::StringaUTCToTm(CDataOra::TmUTCToStringa(tardi));
    CampiUguali(letto, 2019, 11, 28, 17, 45, 12);
}

TEST(DataOra, FixedPositionParsers) {
    struct SCaso {
        const char* nome;
        bool (*op)(std::string const&, tm&);
        std::string testo;
        bool risultato;
        int anno, mese, giorno, ora, minuto, secondo;
    };
    // Digits are taken by position, so in the day-first format even an x passes as a separator.
    // False does not mean that the output is unusable here: 31/04/2021 returns false but fills in
    // 30 April, and second 61 comes back as 59.
    const std::vector<SCaso> casi = {
        {"GGMMAAAA", &CDataOra::StringaGGMMAAAAhhmmss_to_tm, "05/03/2007 09:04:03", true, 2007, 3, 5, 9, 4,
         3},
        {"GGMMAAAA 31 April", &CDataOra::StringaGGMMAAAAhhmmss_to_tm, "31/04/2021 10:00:00", false, 2021, 4,
         30, 10, 0, 0},
        {"GGMMAAAA separators unchecked", &CDataOra::StringaGGMMAAAAhhmmss_to_tm, "05x03x2007x09x04x03", true,
         2007, 3, 5, 9, 4, 3},
        {"AAAAMMGG", &CDataOra::StringaAAAAMMGGhhmmss_to_tm, "2007/03/05 09:04:03", true, 2007, 3, 5, 9, 4,
         3},
        {"AAAAMMGG from UTC text", &CDataOra::StringaAAAAMMGGhhmmss_to_tm, "2020-02-30 23:59:61", false, 2020,
         2, 29, 23, 59, 59},
        {"UTC2", &CDataOra::StringaUTCAAAAMMGGhhmmss2_to_tm, "20070305_090403", true, 2007, 3, 5, 9, 4, 3},
        {"UTC2 year 1980", &CDataOra::StringaUTCAAAAMMGGhhmmss2_to_tm, "19800101_000000", false, 1990, 1, 1,
         0, 0, 0},
    };
    for (const SCaso& c : casi) {
        SCOPED_TRACE(c.nome);
        tm t = Tm(1999, 9, 9, 9, 9, 9);
        EXPECT_EQ(c.op(c.testo, t), c.risultato);
        CampiUguali(t, c.anno, c.mese, c.giorno, c.ora, c.minuto, c.secondo);
    }

    // Any other length: false with an all-zero result.
    struct SLung {
        bool (*op)(std::string const&, tm&);
        std::string testo;
    };
    // One character too few, one too many, empty, and one too few in the compact form. The zeroed
    // result is what tells a wrong length from a corrected date, as both return false.
    const std::vector<SLung> sbagliati = {
        {&CDataOra::StringaGGMMAAAAhhmmss_to_tm, "05/03/2007 09:04:0"},
        {&CDataOra::StringaGGMMAAAAhhmmss_to_tm, "05/03/2007 09:04:033"},
        {&CDataOra::StringaAAAAMMGGhhmmss_to_tm, ""},
        {&CDataOra::StringaUTCAAAAMMGGhhmmss2_to_tm, "20070305_09040"},
    };
    for (const SLung& c : sbagliati) {
        SCOPED_TRACE(c.testo);
        tm t = Esempio();
        EXPECT_FALSE(c.op(c.testo, t));
        EXPECT_TRUE(TuttoZero(t));
    }

    tm t{};
    // Month first here: 03/05/2007 is 5 March, whereas the GGMMAAAA parser would read 3 May.
    EXPECT_TRUE(CDataOra::StringaRTCMMGGAAAAhhmmss_to_tm("03/05/2007 09:04:03", t));
    CampiUguali(t, 2007, 3, 5, 9, 4, 3);
    EXPECT_FALSE(CDataOra::StringaRTCMMGGAAAAhhmmss_to_tm("2007-03-05", t));
}

TEST(DataOra, EraIeriComparesDatesOnly) {
    struct SCaso {
        tm oggi, altro;
        bool atteso;
    };
    // The first date is today, the second the candidate. The clock time plays no part, as 23:00 on
    // 29 February still counts. The rows cross month ends and the turn of the year, and a day that
    // does not exist, such as 29 February 2023 or 31 April, is not accepted as the day before the
    // first.
    const std::vector<SCaso> casi = {
        {Tm(2024, 3, 1), Tm(2024, 2, 29, 23), true}, {Tm(2024, 3, 1), Tm(2024, 2, 28), false},
        {Tm(2023, 3, 1), Tm(2023, 2, 28), true},     {Tm(2023, 3, 1), Tm(2023, 2, 29), false},
        {Tm(2024, 1, 1), Tm(2023, 12, 31), true},    {Tm(2024, 1, 1), Tm(2024, 12, 31), false},
        {Tm(2024, 5, 15), Tm(2024, 5, 14), true},    {Tm(2024, 5, 15), Tm(2024, 5, 13), false},
        {Tm(2024, 5, 15), Tm(2023, 5, 14), false},   {Tm(2024, 3, 1), Tm(2024, 1, 29), false},
        {Tm(2024, 1, 1), Tm(2023, 5, 31), false},    {Tm(2024, 5, 1), Tm(2024, 4, 30), true},
        {Tm(2024, 5, 1), Tm(2024, 4, 31), false},    {Tm(2024, 8, 1), Tm(2024, 7, 31), true},
        {Tm(2024, 13, 1), Tm(2024, 12, 31), false},  // month outside 0-11
    };
    for (const SCaso& c : casi) {
        SCOPED_TRACE(CDataOra::TmUTCToStringa(c.oggi) + " / " + CDataOra::TmUTCToStringa(c.altro));
        EXPECT_EQ(CDataOra::Era_ieri(c.oggi, c.altro), c.atteso);
    }
}

TEST(DataOra, WeekNumberIsMondayBased) {
    // 1 January 2023 is a Sunday, and days before the first Monday belong to week 0; Monday 2
    // January opens week 1.
    EXPECT_EQ(CDataOra::GetWeekNumber(Tm(2023, 1, 1, 12, 0, 0, -1)), 0);
    EXPECT_EQ(CDataOra::GetWeekNumber(Tm(2023, 1, 2, 12, 0, 0, -1)), 1);
    // Every day of two years, against strftime "%W".
    for (int giorno = 1; giorno <= 731; ++giorno) {
        // Day numbers beyond the month are left to mktime, which turns day 32 into 1 February; 731
        // is 365 + 366, so the loop ends on 31 December 2024. Noon keeps a daylight saving change
        // from moving the date.
        tm t = Tm(2023, 1, giorno, 12, 0, 0, -1);
        mktime(&t);
        char buf[8];
        ASSERT_GT(strftime(buf, sizeof buf, "%W", &t), 0u);
        ASSERT_EQ(CDataOra::GetWeekNumber(t), std::atoi(buf)) << CDataOra::TmUTCToStringa(t);
    }
}

TEST(DataOra, WeekNumberTexts) {
    tm adesso;
    CDataOra::GetDataOraRTC(adesso);
    // The year is left out of the day texts when it is the current one, so the expected text
    // depends on when the test runs.
    const bool quest_anno = adesso.tm_year + 1900 == 2023;
    std::string settimana, primo, ultimo;
    // Tuesday 10 January 2023: week 02, from Sunday 8 to Saturday 14.
    EXPECT_EQ(CDataOra::PrintRTC_WeekNr(Tm(2023, 1, 10, 12, 0, 0, -1), settimana, primo, ultimo), 2);
    EXPECT_EQ(settimana, "Week 02");
    EXPECT_EQ(primo, quest_anno ? "Jan 08" : "2023 Jan 08");
    EXPECT_EQ(ultimo, quest_anno ? "Jan 14" : "2023 Jan 14");
    // A week across the turn of the year always shows the years.
    // Tuesday 31 December 2024: Sunday 29 December to Saturday 4 January.
    EXPECT_EQ(CDataOra::PrintRTC_WeekNr(Tm(2024, 12, 31, 12, 0, 0, -1), settimana, primo, ultimo), 53);
    // 2024 starts on a Monday, so 1 January is already in week 1 and the 53rd Monday falls on 30
    // December.
    EXPECT_EQ(settimana, "Week 53");
    EXPECT_EQ(primo, "2024 Dec 29");
    EXPECT_EQ(ultimo, "2025 Jan 04");
    // The current date: day texts without the year unless the week crosses it.
    CDataOra::PrintRTC_WeekNr(adesso, settimana, primo, ultimo);
    EXPECT_TRUE(std::regex_match(primo, std::regex("([0-9]{4} )?[A-Z][a-z]{2} [0-9]{2}"))) << primo;
}

TEST(DataOra, DisplayTextsInTheCLocale) {
    const tm t = Esempio();
    EXPECT_EQ(CDataOra::Print_tm_time(t), "09:04");
    EXPECT_EQ(CDataOra::Print_tm_time_with_sec(t), "09:04:03");
    EXPECT_EQ(CDataOra::Print_tm_date(t), "03/05/07");
    EXPECT_EQ(CDataOra::Print_tm_date_short(t), "2007, Mar 05");
    EXPECT_EQ(CDataOra::Print_tm_date_yyyy(t), "2007");
    EXPECT_EQ(CDataOra::Print_tm_date_mmdd(t), "Mar 05");
    EXPECT_EQ(CDataOra::PrintRTC_date_short_and_time_with_sec(t), "2007, Mar 05 09:04:03");
    EXPECT_EQ(CDataOra::PrintRTC_date_short_and_time(t), "2007, Mar 05 09:04");
    // Local texts are range-corrected first.
    const tm storto = Tm(2021, 4, 31, 25, 61, 0);
    EXPECT_EQ(CDataOra::PrintRTC_date_short(storto), "2021, Apr 30");
    EXPECT_EQ(CDataOra::PrintRTC_time(storto), "23:59");
    EXPECT_EQ(CDataOra::PrintRTC_date(storto), "04/30/21");
    EXPECT_EQ(CDataOra::PrintRTC_date_yyyy(Tm(1980, 1, 1)), "1990");
    EXPECT_EQ(CDataOra::PrintRTC_date_mmdd(storto), "Apr 30");
    // A date of another year is shown in full by the smart texts.
    EXPECT_EQ(CDataOra::PrintRTC_date_smart(t), "03/05/07");
    EXPECT_EQ(CDataOra::PrintRTC_date_smart_and_time(t), "03/05/07 09:04");
}

TEST(DataOra, SmartDateIsRelativeToNow) {
    tm adesso;
    CDataOra::GetDataOraRTC(adesso);
    char hhmm[16];
    ASSERT_GT(strftime(hhmm, sizeof hhmm, "%H:%M", &adesso), 0u);
    // For today both smart texts are just the time, so the variant that adds the time must not
    // print it twice.
    EXPECT_EQ(CDataOra::Print_tm_date_smart(adesso), hhmm);
    EXPECT_EQ(CDataOra::Print_tm_date_smart_and_time(adesso), hhmm);

    tm ieri = adesso;
    // This may give day 0 on the first of a month; mktime turns it into the last day of the
    // previous month. The flag of -1 lets it decide daylight saving for that day, and the expected
    // time is formatted from its result.
    ieri.tm_mday -= 1;
    ieri.tm_isdst = -1;
    mktime(&ieri);
    char ieriHhmm[16];
    ASSERT_GT(strftime(ieriHhmm, sizeof ieriHhmm, "%H:%M", &ieri), 0u);
    EXPECT_EQ(CDataOra::Print_tm_date_smart(ieri), std::string("yesterday ") + ieriHhmm);
    // A copy, because the setter below changes the shared label and the old text is needed to
    // restore it.
    const std::string primaEtichetta = strYESTERDAY;
    CDataOra::SetScritta_Yesterday("ieri");
    EXPECT_EQ(CDataOra::Print_tm_date_smart(ieri), std::string("ieri ") + ieriHhmm);
    CDataOra::SetScritta_Yesterday(primaEtichetta);

    // Earlier in the current year: month and day only.
    if (adesso.tm_yday >= 2) {
        // From 3 January on, 1 January is neither today nor yesterday, so it falls under the
        // month-and-day form.
        tm gennaio = Tm(adesso.tm_year + 1900, 1, 1, 8, 30, 0);
        EXPECT_EQ(CDataOra::Print_tm_date_smart(gennaio), "Jan 01");
        EXPECT_EQ(CDataOra::Print_tm_date_smart_and_time(gennaio), "Jan 01 08:30");
    }
}

TEST(DataOra, LabelsAndSetters) {
    EXPECT_EQ(strTODAY, "today");
    EXPECT_EQ(strPASTWEEK, "past week");
    EXPECT_EQ(strEARLIER, "earlier");
    EXPECT_EQ(strERROR, "- - -");
    EXPECT_EQ(strWeek, "Week");
    CDataOra::SetScritta_Today("oggi");
    CDataOra::SetScritta_PastWeek("settimana scorsa");
    CDataOra::SetScritta_Earlier("prima");
    EXPECT_EQ(strTODAY, "oggi");
    EXPECT_EQ(strPASTWEEK, "settimana scorsa");
    EXPECT_EQ(strEARLIER, "prima");
    CDataOra::SetScritta_Today("today");
    CDataOra::SetScritta_PastWeek("past week");
    CDataOra::SetScritta_Earlier("earlier");
}

TEST(DataOra, UtcAndLocalConversions) {
    // POSIX counts the offset westwards, so -1 means local time is UTC + 1.
    CFusoOrario tz("CET-1");  // one hour east, no daylight saving
    tm locale;
    CDataOra::UTC_to_RTC(Tm(2007, 3, 5, 23, 30, 0), locale);
    CampiUguali(locale, 2007, 3, 6, 0, 30, 0);
    tm utc;
    CDataOra::RTC_to_UTC(locale, utc);
    CampiUguali(utc, 2007, 3, 5, 23, 30, 0);

    EXPECT_EQ(CDataOra::PrintUTCAsRTC_date_short_and_time_with_sec(Tm(2007, 3, 5, 23, 30, 0)),
              "2007, Mar 06 00:30:00");
    EXPECT_EQ(CDataOra::PrintUTCAsRTC_time(Tm(2007, 3, 5, 23, 30, 0)), "00:30");
    EXPECT_EQ(CDataOra::PrintUTCAsRTC_date(Tm(2007, 3, 5, 23, 30, 0)), "03/06/07");
    EXPECT_EQ(CDataOra::PrintUTCAsRTC_date_mmdd(Tm(2007, 12, 31, 23, 30, 0)), "Jan 01");
    EXPECT_EQ(CDataOra::PrintUTCAsRTC_date_yyyy(Tm(2007, 12, 31, 23, 30, 0)), "2008");
    EXPECT_EQ(CDataOra::PrintUTCAsRTC_date_short_and_time(Tm(2007, 3, 5, 1, 2, 3)), "2007, Mar 05 02:02");

    // First minus second, in seconds: 09:05:33 less 09:04:03 is 90, and an earlier first argument
    // gives a negative result.
    EXPECT_DOUBLE_EQ(CDataOra::DiffTime(Tm(2007, 3, 5, 9, 5, 33), Esempio()), 90.0);
    EXPECT_DOUBLE_EQ(CDataOra::DiffTime(Esempio(), Tm(2007, 3, 6, 9, 4, 3)), -86400.0);
}

TEST(DataOra, SecondsSinceTheEpoch) {
    EXPECT_EQ(CDataOra::PrintUTCAsUTC_date_short_and_time_with_msec(1.25), "1970, Jan 01 00:00:01.250");
    EXPECT_EQ(CDataOra::PrintUTCAsUTC_date_short_and_time_with_msec(86400.0), "1970, Jan 02 00:00:00.000");
    // 3725 is 1 h, 2 min and 5 s; the .9 is cut off, not rounded up to 6.
    EXPECT_EQ(CDataOra::PrintUTCAsUTC_time(3725.9), "01:02:05");
}

TEST(DataOra, Durations) {
    struct SCaso {
        unsigned int secondi;
        std::string hhmm, gghhmm;
    };
    // Zero gives a placeholder, but 59 seconds already print as 00:00 because seconds are cut off.
    // In the first form hours run on past 24, so 90061 is 25:01; the second splits off days. The
    // last row is 363540 seconds: 100:59, or 4 days plus 04:59.
    const std::vector<SCaso> casi = {
        {0, "---", "---"},
        {59, "00:00", "        0 00:00"},
        {3725, "01:02", "        0 01:02"},
        {90061, "25:01", "        1 01:01"},
        {100 * 3600 + 59 * 60, "100:59", "        4 04:59"},
    };
    for (const SCaso& c : casi) {
        SCOPED_TRACE(c.secondi);
        std::string s = "old";
        CDataOra::Print_odometro_hhmm(s, c.secondi);
        EXPECT_EQ(s, c.hhmm);
        CDataOra::Print_odometro_gghhmm(s, c.secondi);
        EXPECT_EQ(s, c.gghhmm);
    }
}

TEST(DataOra, CurrentTimeTexts) {
    // The clock is read before and after, so the parsed time has to lie between the two even if a
    // second passes in the middle.
    const time_t prima = time(nullptr);
    const std::string utc = CDataOra::GetDataOraUTC();
    const std::string json = CDataOra::GetDataOraUTC_json();
    const time_t dopo = time(nullptr);
    ASSERT_TRUE(std::regex_match(utc, std::regex("[0-9]{4}/[0-9]{2}/[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}")))
        << utc;
    tm letto;
    ASSERT_TRUE(CDataOra::StringaAAAAMMGGhhmmss_to_tm(utc, letto));
    const time_t t = timegm(&letto);
    EXPECT_GE(t, prima);
    EXPECT_LE(t, dopo);
    EXPECT_TRUE(std::regex_match(json, std::regex("[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}Z")));

    const std::regex compatto("[0-9]{8}_[0-9]{6}");
    EXPECT_TRUE(std::regex_match(CDataOra::GetDataOraUTC_FileNameCompatible(), compatto));
    EXPECT_TRUE(std::regex_match(CDataOra::GetDataOraRTC_FileNameCompatible(), compatto));
    // With 0 the local variant leaves the suffix out, while the UTC one writes _000000.
    EXPECT_TRUE(std::regex_match(CDataOra::GetDataOraRTC_as_AAAAMMGGhhmmss2_rnd(0), compatto));
    EXPECT_TRUE(std::regex_match(CDataOra::GetDataOraUTC_as_AAAAMMGGhhmmss2_rnd(0),
                                 std::regex("[0-9]{8}_[0-9]{6}_000000")));
    EXPECT_TRUE(std::regex_match(CDataOra::GetDataOraUTC_as_AAAAMMGGhhmmss2_rnd(42),
                                 std::regex("[0-9]{8}_[0-9]{6}_000042")));
    EXPECT_TRUE(std::regex_match(CDataOra::GetDataOraRTC_as_AAAAMMGGhhmmss2_rnd(42),
                                 std::regex("[0-9]{8}_[0-9]{6}_000042")));

    const std::string asc = CDataOra::GetDataOraRTC_ASCTime();
    EXPECT_TRUE(
        std::regex_match(asc, std::regex("[A-Z][a-z]{2} [A-Z][a-z]{2} [ 0-9][0-9] [0-9:]{8} [0-9]{4}")))
        << asc;

    tm u, r;
    CDataOra::GetDataOraUTC(u);
    CDataOra::GetDataOraRTC(r);
    tm copia = u;
    EXPECT_LE(std::labs(static_cast<long>(timegm(&copia) - time(nullptr))), 2L);
}
