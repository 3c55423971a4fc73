// Date and time helpers over the C broken-down time: current time, UTC and
// local conversions, range correction, fixed text formats and their parsers,
// display texts, week numbers and durations.
#pragma once

#include "qel_types.h"

#include <ctime>
#include <string>

// Labels used by the display texts.
extern std::string strTODAY;
extern std::string strYESTERDAY;
extern std::string strPASTWEEK;
extern std::string strEARLIER;
extern std::string strERROR;
extern std::string strWeek;

class CDataOra {
  public:
    CDataOra() = delete;

    // Current time.
    static void GetDataOraUTC(tm& out);
    static void GetDataOraRTC(tm& out);
    static std::string GetDataOraUTC();
    static std::string GetDataOraUTC_json();
    static std::string GetDataOraUTC_json(tm const& t);
    static std::string GetDataOraUTC_FileNameCompatible();
    static std::string GetDataOraRTC_FileNameCompatible();
    static std::string GetDataOraRTC_ASCTime();
    static std::string GetDataOraUTC_as_AAAAMMGGhhmmss2_rnd(int numero);
    static std::string GetDataOraRTC_as_AAAAMMGGhhmmss2_rnd(int numero);

    // Conversions and arithmetic.
    static void UTC_to_RTC(tm const& utc, tm& rtc);
    static void RTC_to_UTC(tm const& rtc, tm& utc);
    // Clamps every field into range; true when nothing had to change. A year
    // whose number (tm_year + 1900) does not fit an int is refused: false,
    // and nothing is changed.
    static bool CorreggiTm(tm& t);
    static double DiffTime(tm a, tm b);
    static int GetWeekNumber(tm const& t);
    static u32 tmUTC_Date_to_u32(tm const& t);
    // True when `altro` is the day before `oggi`.
    static bool Era_ieri(tm const& oggi, tm const& altro);

    // Fixed text formats.
    static void tmUTC_to_StringaAAAAMMGGhhmm(tm const& t, std::string& out);
    static void tmUTC_to_StringaAAAAMMGGhhmmss(tm const& t, std::string& out);
    static void tmUTC_to_StringaSQLite(tm const& t, std::string& out);
    static void tmUTC_to_StringaAAAAMMGG(tm const& t, std::string& out);
    static void tmUTC_to_StringaAAAAMMGG2(tm const& t, std::string& out);
    static void tmUTC_to_StringaAAAAMMGGhhmmss2(tm const& t, std::string& out);
    static void tm_to_StringaMvq(tm const& t, std::string& out);
    static void tm_to_StringaMvq(tm const& t, std::wstring& out);
    static std::string TmUTCToStringa(tm const& t);

    // Parsers.
    // A month or year whose adjustment (month - 1, year - 1900) or whose
    // correction would overflow an int is refused: the text then reads as
    // an unreadable one (1 January 1990, 00:00:00).
    static tm StringaUTCToTm(std::string const& s);
    static bool StringaGGMMAAAAhhmmss_to_tm(std::string const& s, tm& out);
    static bool StringaAAAAMMGGhhmmss_to_tm(std::string const& s, tm& out);
    static bool StringaUTCAAAAMMGGhhmmss2_to_tm(std::string const& s, tm& out);
    static bool StringaRTCMMGGAAAAhhmmss_to_tm(std::string const& s, tm& out);

    // Display texts of a time as given.
    static std::string Print_tm_time(tm const& t);
    static std::string Print_tm_time_with_sec(tm const& t);
    static std::string Print_tm_date(tm const& t);
    static std::string Print_tm_date_short(tm const& t);
    static std::string Print_tm_date_yyyy(tm const& t);
    static std::string Print_tm_date_mmdd(tm const& t);
    static std::string Print_tm_date_smart(tm const& t);
    static std::string Print_tm_date_smart_and_time(tm const& t);

    // Display texts of a UTC time shown in local time.
    static std::string PrintUTCAsRTC_date_smart(tm const& utc);
    static std::string PrintUTCAsRTC_date_smart_and_time(tm const& utc);
    static std::string PrintUTCAsRTC_date(tm const& utc);
    static std::string PrintUTCAsRTC_date_short(tm const& utc);
    static std::string PrintUTCAsRTC_date_short_and_time(tm const& utc);
    static std::string PrintUTCAsRTC_date_short_and_time_with_sec(tm const& utc);
    static std::string PrintUTCAsRTC_date_yyyy(tm const& utc);
    static std::string PrintUTCAsRTC_date_mmdd(tm const& utc);
    static std::string PrintUTCAsRTC_time(tm const& utc);

    // Display texts of a local time, range-corrected first.
    static std::string PrintRTC_date_smart(tm const& rtc);
    static std::string PrintRTC_date_smart_and_time(tm const& rtc);
    static std::string PrintRTC_date(tm const& rtc);
    static std::string PrintRTC_date_short(tm const& rtc);
    static std::string PrintRTC_date_short_and_time(tm const& rtc);
    static std::string PrintRTC_date_short_and_time_with_sec(tm const& rtc);
    static std::string PrintRTC_date_yyyy(tm const& rtc);
    static std::string PrintRTC_date_mmdd(tm const& rtc);
    static std::string PrintRTC_time(tm const& rtc);

    // Seconds since the epoch.
    static std::string PrintUTCAsUTC_time(double secondi);
    static std::string PrintUTCAsUTC_date_short_and_time_with_msec(double secondi);

    // Durations in seconds.
    static void Print_odometro_hhmm(std::string& out, unsigned int secondi);
    static void Print_odometro_gghhmm(std::string& out, unsigned int secondi);

    // Week number of a local date, with the week text and its first and last day.
    static int PrintRTC_WeekNr(tm const& t, std::string& settimana, std::string& primoGiorno,
                               std::string& ultimoGiorno);

    static void SetScritta_Today(std::string const& s);
    static void SetScritta_Yesterday(std::string const& s);
    static void SetScritta_PastWeek(std::string const& s);
    static void SetScritta_Earlier(std::string const& s);
};
