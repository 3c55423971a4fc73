/*
 * Converts between C broken-down times, text and second counts, with the system clock as the
 * source of the current time. Fixed formats are built through classic-locale streams, while
 * display texts go through strftime and follow the C locale. Input is forced into range by
 * CorreggiTm, which the positional parsers, StringaUTCToTm and the PrintRTC_ functions share. The
 * PrintUTCAsRTC_ functions convert to local time first and then use the same Print_tm_ functions.
 * A tm carries no mark of being UTC or local, so the caller must pick the matching function. The
 * label strings are the only state kept between calls.
 */
#include "data_ora.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iomanip>
#include <locale>
#include <sstream>

#include "i-string-format.h"
#include "strconv-num.h"

// Labels are read each time a text is built, so a change shows in the next text. strERROR and
// strWeek have no setter and are changed by direct assignment.
std::string strTODAY = "today";
std::string strYESTERDAY = "yesterday";
std::string strPASTWEEK = "past week";
std::string strEARLIER = "earlier";
std::string strERROR = "- - -";
std::string strWeek = "Week";

namespace {

// Takes the full year number, not tm_year: 1900 is not a leap year, 2000 and 2024 are.
bool Bisestile(int anno) {
    return (anno % 4 == 0) && (anno % 100 != 0 || anno % 400 == 0);
}

// Length of a month (0-11) of a year counted from 0.
int GiorniDelMese(int mese, int anno) {
    // Months count from 0, so case 3 is April and case 1 is February. A month outside 0-11 falls
    // to 31, so callers bring it into range or reject it first.
    switch (mese) {
        case 3:
        case 5:
        case 8:
        case 10:
            return 30;
        case 1:
            return Bisestile(anno) ? 29 : 28;
        default:
            return 31;
    }
}

// Brings v into [lo, hi]; true when it had to.
bool Limita(int& v, int lo, int hi) {
    if (v < lo) {
        v = lo;
        return true;
    }
    if (v > hi) {
        v = hi;
        return true;
    }
    return false;
}

// strftime into an 80-character buffer, cut at the first terminator.
std::string Strf(char const* fmt, tm const& t, std::size_t dim = 80) {
    char buf[80] = {};
    // Callers may ask for a smaller limit, but never for more than buf holds.
    if (dim > sizeof buf) dim = sizeof buf;
    // strftime returns 0 when the text and its terminator do not fit, and the buffer contents are
    // then unspecified, so an empty string is returned.
    if (strftime(buf, dim, fmt, &t) == 0) return std::string();
    return std::string(buf);
}

// Fixed texts never follow a locale the host set (no digit grouping).
std::ostringstream Flusso() {
    return IStrConvNum::FlussoClassico();
}

// A leading "0" only when the printed value is 9 or less.
void Campo(std::ostringstream& os, int v) {
    if (v <= 9) os << '0';
    os << v;
}

void Pieno(std::ostringstream& os, int v, int larghezza) {
    // setw lasts for one insertion only, so it is set for each field. It is a minimum: 7 at width
    // 2 gives 07, but a longer number is printed whole.
    os << std::setw(larghezza) << std::setfill('0') << v;
}

// "Y<sep>MM<sep>DD hh:mm[:ss]", each field after the year from Campo.
std::string DataOraCampi(tm const& t, char sep, bool conSecondi) {
    std::ostringstream os = Flusso();
    // tm_year counts from 1900 and tm_mon from 0, hence the additions: 124 and 2 print as 2024 and
    // 03.
    os << t.tm_year + 1900 << sep;
    Campo(os, t.tm_mon + 1);
    os << sep;
    Campo(os, t.tm_mday);
    os << ' ';
    Campo(os, t.tm_hour);
    os << ':';
    Campo(os, t.tm_min);
    if (conSecondi) {
        os << ':';
        Campo(os, t.tm_sec);
    }
    return os.str();
}

// "YYYY<sep>MM<sep>DD", every field zero-filled.
void DataPiena(std::ostringstream& os, tm const& t, char const* sep) {
    Pieno(os, t.tm_year + 1900, 4);
    os << sep;
    Pieno(os, t.tm_mon + 1, 2);
    os << sep;
    Pieno(os, t.tm_mday, 2);
}

// Decimal value of the characters [da, da + n) taken as digits, unchecked.
int Cifre(std::string const& s, std::size_t da, std::size_t n) {
    // The caller must make sure that da + n stays within the text. "2024" builds up as 2, 20, 202,
    // 2024.
    int v = 0;
    for (std::size_t i = 0; i < n; ++i) v = v * 10 + (s[da + i] - '0');
    return v;
}

// Layout of a fixed-width text: its exact length and the offset where each field starts. The
// parsers fill it by position, so the order of the members matters. The year takes four characters
// from its offset and the other fields two, and all must end within lunghezza.
struct SPosizioni {
    std::size_t lunghezza;
    std::size_t giorno, mese, anno, ora, minuto, secondo;
};

bool LeggiAPosizioni(std::string const& s, tm& out, SPosizioni const& p) {
    // Clearing also sets tm_isdst to 0, which keeps CorreggiTm from calling mktime; tm_wday and
    // tm_yday therefore stay 0.
    std::memset(&out, 0, sizeof out);
    // The exact length is what makes the unchecked reads below stay inside the text. On a mismatch
    // the output is left all zero.
    if (s.size() != p.lunghezza) return false;
    out.tm_mday = Cifre(s, p.giorno, 2);
    out.tm_mon = Cifre(s, p.mese, 2) - 1;
    out.tm_year = Cifre(s, p.anno, 4) - 1900;
    out.tm_hour = Cifre(s, p.ora, 2);
    out.tm_min = Cifre(s, p.minuto, 2);
    out.tm_sec = Cifre(s, p.secondo, 2);
    // False here still leaves usable values: day 31 in April is stored as 30 and reported as
    // corrected. Separator characters are not looked at.
    return CDataOra::CorreggiTm(out);
}

std::string DataOraCompatta(tm const& t) {
    std::string s;
    CDataOra::tmUTC_to_StringaAAAAMMGGhhmmss2(t, s);
    return s;
}

std::string ConNumero(std::string base, int numero) {
    char buf[32];
    // At least six digits: 42 gives _000042. The buffer has room for any int.
    std::snprintf(buf, sizeof buf, "_%06d", numero);
    return base + buf;
}

bool StessoGiorno(tm const& a, tm const& b) {
    // Compares calendar fields only, so both times must be in the same zone and already
    // normalised.
    return a.tm_year == b.tm_year && a.tm_mon == b.tm_mon && a.tm_mday == b.tm_mday;
}

// The smart date: time only today, "yesterday" and the time, otherwise the
// date (with the time when asked).
std::string DataSmart(tm const& t, bool conOra) {
    tm adesso;
    // The clock is read in local time, so t must be local too or the day comparisons shift.
    CDataOra::GetDataOraRTC(adesso);
    std::string const ora = CDataOra::Print_tm_time(t);
    if (StessoGiorno(t, adesso)) return ora;
    if (CDataOra::Era_ieri(adesso, t)) return strYESTERDAY + " " + ora;
    // The year is left out when it is the current one. Future dates also end up here, since only
    // today and yesterday are singled out.
    std::string data = t.tm_year == adesso.tm_year ? Strf("%b %d", t) : CDataOra::Print_tm_date(t);
    if (conOra) data += " " + ora;
    return data;
}

tm InLocale(tm const& utc) {
    tm r;
    CDataOra::UTC_to_RTC(utc, r);
    return r;
}

tm Corretto(tm const& rtc) {
    // Works on a copy so the caller's time stays as it was. The result of CorreggiTm is dropped
    // because a display text is wanted even for a corrected time.
    tm r = rtc;
    CDataOra::CorreggiTm(r);
    return r;
}

std::string DataCortaEOra(tm const& t) {
    return CDataOra::Print_tm_date_short(t) + " " + CDataOra::Print_tm_time(t);
}

std::string DataCortaEOraSec(tm const& t) {
    return CDataOra::Print_tm_date_short(t) + " " + CDataOra::Print_tm_time_with_sec(t);
}

tm GmDaSecondi(double secondi) {
    // The cast drops the fraction, so 12.75 becomes 12; callers that show milliseconds work them
    // out from the original value.
    time_t const interi = static_cast<time_t>(secondi);
    tm g{};
    gmtime_r(&interi, &g);
    return g;
}

}  // namespace

// ---- current time ----

void CDataOra::GetDataOraUTC(tm& out) {
    std::memset(&out, 0, sizeof out);
    time_t const adesso = time(nullptr);
    gmtime_r(&adesso, &out);
}

void CDataOra::GetDataOraRTC(tm& out) {
    std::memset(&out, 0, sizeof out);
    time_t const adesso = time(nullptr);
    localtime_r(&adesso, &out);
}

std::string CDataOra::GetDataOraUTC() {
    tm t;
    GetDataOraUTC(t);
    std::string s;
    tmUTC_to_StringaAAAAMMGGhhmmss(t, s);
    return s;
}

std::string CDataOra::GetDataOraUTC_json() {
    tm t;
    GetDataOraUTC(t);
    return GetDataOraUTC_json(t);
}

std::string CDataOra::GetDataOraUTC_json(tm const& t) {
    // The Z is literal text and nothing is converted, so t must already be UTC. A four-digit year
    // gives 20 characters, well within the limit of 32.
    return Strf("%Y-%m-%dT%H:%M:%SZ", t, 32);
}

std::string CDataOra::GetDataOraUTC_FileNameCompatible() {
    tm t;
    GetDataOraUTC(t);
    // The compact form has no slashes, colons or blanks, for example 20240305_140709, which is
    // what lets it serve in a file name.
    return DataOraCompatta(t);
}

std::string CDataOra::GetDataOraRTC_FileNameCompatible() {
    tm t;
    GetDataOraRTC(t);
    return DataOraCompatta(t);
}

std::string CDataOra::GetDataOraRTC_ASCTime() {
    tm t;
    GetDataOraRTC(t);
    char buf[128] = {};
    if (asctime_r(&t, buf) == nullptr) return std::string();
    std::string s(buf);
    // asctime_r ends its text with a newline, which is removed here.
    if (!s.empty()) s.pop_back();
    return s;
}

std::string CDataOra::GetDataOraUTC_as_AAAAMMGGhhmmss2_rnd(int numero) {
    tm t;
    GetDataOraUTC(t);
    // The number is appended even when it is 0, giving _000000, unlike in the local-time variant
    // below.
    return ConNumero(DataOraCompatta(t), numero);
}

std::string CDataOra::GetDataOraRTC_as_AAAAMMGGhhmmss2_rnd(int numero) {
    tm t;
    GetDataOraRTC(t);
    std::string s = DataOraCompatta(t);
    return numero != 0 ? ConNumero(s, numero) : s;
}

// ---- conversions and arithmetic ----

void CDataOra::UTC_to_RTC(tm const& utc, tm& rtc) {
    // timegm normalises its argument, so it is given the output copy and the input stays
    // untouched. That copy is then overwritten with the local fields.
    rtc = utc;
    time_t const t = timegm(&rtc);
    localtime_r(&t, &rtc);
}

void CDataOra::RTC_to_UTC(tm const& rtc, tm& utc) {
    utc = rtc;
    // mktime reads the fields as local time and uses tm_isdst to tell summer from standard time,
    // so the caller must have it set, or -1 to let the library decide.
    time_t const t = mktime(&utc);
    gmtime_r(&t, &utc);
}

bool CDataOra::CorreggiTm(tm& t) {
    if (t.tm_year > INT_MAX - 1900) return false;  // its number of year does not fit
    bool ok = true;
    // 1990 is the earliest year kept. Only the year is raised: 4 July 1985 becomes 4 July 1990.
    if (t.tm_year < 90) {
        t.tm_year = 90;
        ok = false;
    }
    // Year and month must be settled before the day, whose upper limit depends on both: 31
    // February 2023 becomes 28 February, and in 2024 it becomes the 29th.
    if (Limita(t.tm_mon, 0, 11)) ok = false;
    if (Limita(t.tm_mday, 1, GiorniDelMese(t.tm_mon, t.tm_year + 1900))) ok = false;
    if (Limita(t.tm_hour, 0, 23)) ok = false;
    if (Limita(t.tm_min, 0, 59)) ok = false;
    if (Limita(t.tm_sec, 0, 59)) ok = false;
    // -1 means that summer time is undecided. mktime settles it and fills in the weekday and day
    // of the year; it runs after the clamping so that it does not roll bad fields over into other
    // dates. This counts as a change even if every field was in range.
    if (t.tm_isdst == -1) {
        mktime(&t);
        ok = false;
    }
    return ok;
}

double CDataOra::DiffTime(tm a, tm b) {
    // The arguments are copies because mktime rewrites them. Both are read as local times, and the
    // result is positive when a is the later one.
    return difftime(mktime(&a), mktime(&b));
}

int CDataOra::GetWeekNumber(tm const& t) {
    tm c = t;
    // Fills in tm_wday and tm_yday from the date, so the caller need not have set them.
    mktime(&c);
    int const d = c.tm_wday == 0 ? 6 : c.tm_wday - 1;  // Monday is 0
    // Weeks start on Monday and days before the first Monday are week 0. 1 January 2024, a Monday,
    // gives (0 + 7 - 0) / 7 = 1; 1 January 2023, a Sunday, gives (0 + 7 - 6) / 7 = 0.
    int const settimana = (c.tm_yday + 7 - d) / 7;
    return settimana < 0 ? 0 : settimana;
}

u32 CDataOra::tmUTC_Date_to_u32(tm const& t) {
    // 5 March 2024 gives 20240305, so comparing two such numbers compares the dates.
    return static_cast<u32>((t.tm_year + 1900) * 10000 + (t.tm_mon + 1) * 100 + t.tm_mday);
}

bool CDataOra::Era_ieri(tm const& oggi, tm const& altro) {
    // Within a month the previous day differs only in tm_mday; the first of a month needs the
    // steps below.
    if (oggi.tm_mday != 1)
        return altro.tm_year == oggi.tm_year && altro.tm_mon == oggi.tm_mon &&
               altro.tm_mday == oggi.tm_mday - 1;
    if (oggi.tm_mon < 0 || oggi.tm_mon > 11) return false;
    // 1 January steps back to December of the year before. For 1 March 2024 the previous month is
    // 1 and its last day 29. Taking the length from today's year is enough, because February lies
    // in the same year as March and December has 31 days in any year.
    int const annoPrec = oggi.tm_mon == 0 ? oggi.tm_year - 1 : oggi.tm_year;
    int const mesePrec = oggi.tm_mon == 0 ? 11 : oggi.tm_mon - 1;
    // February's length follows today's year.
    int const ultimo = GiorniDelMese(mesePrec, oggi.tm_year + 1900);
    return altro.tm_year == annoPrec && altro.tm_mon == mesePrec && altro.tm_mday == ultimo;
}

// ---- fixed text formats ----

void CDataOra::tmUTC_to_StringaAAAAMMGGhhmm(tm const& t, std::string& out) {
    out = DataOraCampi(t, '/', false);
}

void CDataOra::tmUTC_to_StringaAAAAMMGGhhmmss(tm const& t, std::string& out) {
    out = DataOraCampi(t, '/', true);
}

void CDataOra::tmUTC_to_StringaSQLite(tm const& t, std::string& out) {
    out = DataOraCampi(t, '-', true);
}

void CDataOra::tmUTC_to_StringaAAAAMMGG(tm const& t, std::string& out) {
    std::ostringstream os = Flusso();
    // Gives 2024-03-05; the variant below has no separators and gives 20240305.
    DataPiena(os, t, "-");
    out = os.str();
}

void CDataOra::tmUTC_to_StringaAAAAMMGG2(tm const& t, std::string& out) {
    std::ostringstream os = Flusso();
    DataPiena(os, t, "");
    out = os.str();
}

void CDataOra::tmUTC_to_StringaAAAAMMGGhhmmss2(tm const& t, std::string& out) {
    std::ostringstream os = Flusso();
    DataPiena(os, t, "");
    // The result, such as 20240305_140709, is the 15-character layout that
    // StringaUTCAAAAMMGGhhmmss2_to_tm reads back.
    os << '_';
    Pieno(os, t.tm_hour, 2);
    Pieno(os, t.tm_min, 2);
    Pieno(os, t.tm_sec, 2);
    out = os.str();
}

void CDataOra::tm_to_StringaMvq(tm const& t, std::string& out) {
    std::ostringstream os = Flusso();
    Pieno(os, t.tm_mday, 2);
    os << '-';
    Pieno(os, t.tm_mon + 1, 2);
    os << '-';
    // Only the last two digits of the year are kept, so the text reads 05-03-24 14:07:09 and the
    // century cannot be recovered from it.
    Pieno(os, (t.tm_year + 1900) % 100, 2);
    os << ' ';
    Pieno(os, t.tm_hour, 2);
    os << ':';
    Pieno(os, t.tm_min, 2);
    os << ':';
    Pieno(os, t.tm_sec, 2);
    out = os.str();
}

void CDataOra::tm_to_StringaMvq(tm const& t, std::wstring& out) {
    std::string s;
    tm_to_StringaMvq(t, s);
    // Widening character by character is enough because the text holds only ASCII digits and
    // punctuation.
    out.assign(s.begin(), s.end());
}

std::string CDataOra::TmUTCToStringa(tm const& t) {
    std::ostringstream os = Flusso();
    // Nothing is zero-filled: 5-3-2024 14:7:9. StringaUTCToTm reads this order back.
    os << t.tm_mday << '-' << t.tm_mon + 1 << '-' << t.tm_year + 1900 << ' ' << t.tm_hour << ':' << t.tm_min
       << ':' << t.tm_sec;
    return os.str();
}

// ---- parsers ----

tm CDataOra::StringaUTCToTm(std::string const& s) {
    tm t{};
    std::istringstream is(s);
    // The classic locale keeps digit grouping set by the host from affecting the numbers.
    is.imbue(std::locale::classic());
    is >> t.tm_mday;
    // Skips one separator, whatever it is. With 5-3-2024 this also keeps the dash from being read
    // as the sign of the month. Once a read fails, the stream stays failed and the remaining
    // fields keep their 0.
    is.get();
    is >> t.tm_mon;
    is.get();
    is >> t.tm_year;
    is.get();
    is >> t.tm_hour;
    is.get();
    is >> t.tm_min;
    is.get();
    is >> t.tm_sec;
    // An overflowing number is stored as the int limit, so values that the subtractions below
    // would push past INT_MIN are replaced by an empty time.
    if (t.tm_mon == INT_MIN || t.tm_year < INT_MIN + 1900) t = tm{};
    t.tm_mon -= 1;
    t.tm_year -= 1900;
    // An empty text arrives here with month -1 and year -1900 and comes out as 1 January 1990,
    // 00:00:00. The caller gets no sign that a correction was made.
    CorreggiTm(t);
    return t;
}

bool CDataOra::StringaGGMMAAAAhhmmss_to_tm(std::string const& s, tm& out) {
    // Day first, as in 05/03/2024 14:07:09.
    return LeggiAPosizioni(s, out, SPosizioni{19, 0, 3, 6, 11, 14, 17});
}

bool CDataOra::StringaAAAAMMGGhhmmss_to_tm(std::string const& s, tm& out) {
    // Year first, as in 2024/03/05 14:07:09; the same offsets fit the dashed form from
    // tmUTC_to_StringaSQLite.
    return LeggiAPosizioni(s, out, SPosizioni{19, 8, 5, 0, 11, 14, 17});
}

bool CDataOra::StringaUTCAAAAMMGGhhmmss2_to_tm(std::string const& s, tm& out) {
    return LeggiAPosizioni(s, out, SPosizioni{15, 6, 4, 0, 9, 11, 13});
}

bool CDataOra::StringaRTCMMGGAAAAhhmmss_to_tm(std::string const& s, tm& out) {
    std::memset(&out, 0, sizeof out);
    // Unlike the positional parsers, this one accepts single-digit fields and text after the
    // seconds, and does not pass through CorreggiTm. After a failure the output may be partly
    // filled.
    return strptime(s.c_str(), "%m/%d/%Y %H:%M:%S", &out) != nullptr;
}

// ---- display texts ----

std::string CDataOra::Print_tm_time(tm const& t) {
    std::string const x = Strf("%X", t);
    // Cuts the seconds off the locale's time text: 14:07:09 becomes 14:07, and 14.07.09 becomes
    // 14.07 through the dot fallback. A text with neither separator is returned whole.
    std::size_t p = x.rfind(':');
    if (p == std::string::npos) p = x.rfind('.');
    return p == std::string::npos ? x : x.substr(0, p);
}

std::string CDataOra::Print_tm_time_with_sec(tm const& t) {
    return Strf("%X", t);
}

std::string CDataOra::Print_tm_date(tm const& t) {
    std::string const f = Strf("%x", t);
    std::size_t const blank = f.find(' ');
    // Drops the first word, if there is a blank; a plain 03/05/24 passes through this function
    // unchanged.
    std::string const f1 = blank == std::string::npos ? f : f.substr(blank + 1);
    std::size_t const ultimoBlank = f1.rfind(' ');
    std::string const w = ultimoBlank == std::string::npos ? f1 : f1.substr(ultimoBlank + 1);
    // Finds the last C, E or T as single letters, not the word. For "05 Mar 14:07:09 CET 2024"
    // that is the T at index 18, so the first 6 characters and the last word give "05 Mar 2024".
    // Requiring at least 12 keeps the unsigned subtraction from wrapping.
    std::size_t const r = f1.find_last_of("CET");
    if (r != std::string::npos && r >= 12) return f1.substr(0, r - 12) + " " + w;
    return f1;
}

std::string CDataOra::Print_tm_date_short(tm const& t) {
    return Strf("%Y, %b %d", t);
}

std::string CDataOra::Print_tm_date_yyyy(tm const& t) {
    return Strf("%Y", t);
}

std::string CDataOra::Print_tm_date_mmdd(tm const& t) {
    return Strf("%b %d", t);
}

std::string CDataOra::Print_tm_date_smart(tm const& t) {
    return DataSmart(t, false);
}

std::string CDataOra::Print_tm_date_smart_and_time(tm const& t) {
    return DataSmart(t, true);
}

std::string CDataOra::PrintUTCAsRTC_date_smart(tm const& utc) {
    // Conversion has to come first because today and yesterday are local days: 23:30 UTC already
    // belongs to the next day in a zone one hour ahead.
    return Print_tm_date_smart(InLocale(utc));
}
std::string CDataOra::PrintUTCAsRTC_date_smart_and_time(tm const& utc) {
    return Print_tm_date_smart_and_time(InLocale(utc));
}
std::string CDataOra::PrintUTCAsRTC_date(tm const& utc) {
    return Print_tm_date(InLocale(utc));
}
std::string CDataOra::PrintUTCAsRTC_date_short(tm const& utc) {
    return Print_tm_date_short(InLocale(utc));
}
std::string CDataOra::PrintUTCAsRTC_date_short_and_time(tm const& utc) {
    return DataCortaEOra(InLocale(utc));
}
std::string CDataOra::PrintUTCAsRTC_date_short_and_time_with_sec(tm const& utc) {
    return DataCortaEOraSec(InLocale(utc));
}
std::string CDataOra::PrintUTCAsRTC_date_yyyy(tm const& utc) {
    return Print_tm_date_yyyy(InLocale(utc));
}
std::string CDataOra::PrintUTCAsRTC_date_mmdd(tm const& utc) {
    return Print_tm_date_mmdd(InLocale(utc));
}
std::string CDataOra::PrintUTCAsRTC_time(tm const& utc) {
    return Print_tm_time(InLocale(utc));
}

std::string CDataOra::PrintRTC_date_smart(tm const& rtc) {
    // Correcting first keeps out-of-range fields away from strftime; a tm_mon of 12, for instance,
    // is shown as December.
    return Print_tm_date_smart(Corretto(rtc));
}
std::string CDataOra::PrintRTC_date_smart_and_time(tm const& rtc) {
    return Print_tm_date_smart_and_time(Corretto(rtc));
}
std::string CDataOra::PrintRTC_date(tm const& rtc) {
    return Print_tm_date(Corretto(rtc));
}
std::string CDataOra::PrintRTC_date_short(tm const& rtc) {
    return Print_tm_date_short(Corretto(rtc));
}
std::string CDataOra::PrintRTC_date_short_and_time(tm const& rtc) {
    return DataCortaEOra(Corretto(rtc));
}
std::string CDataOra::PrintRTC_date_short_and_time_with_sec(tm const& rtc) {
    return DataCortaEOraSec(Corretto(rtc));
}
std::string CDataOra::PrintRTC_date_yyyy(tm const& rtc) {
    return Print_tm_date_yyyy(Corretto(rtc));
}
std::string CDataOra::PrintRTC_date_mmdd(tm const& rtc) {
    return Print_tm_date_mmdd(Corretto(rtc));
}
std::string CDataOra::PrintRTC_time(tm const& rtc) {
    return Print_tm_time(Corretto(rtc));
}

// ---- seconds since the epoch ----

std::string CDataOra::PrintUTCAsUTC_time(double secondi) {
    return Print_tm_time_with_sec(GmDaSecondi(secondi));
}

std::string CDataOra::PrintUTCAsUTC_date_short_and_time_with_msec(double secondi) {
    tm const g = GmDaSecondi(secondi);
    std::string ms;
    // The fraction is scaled to milliseconds and zero-filled to three digits: 12.25 gives 250, and
    // 12.05 gives 050.
    CFormatta::Formatta(ms, "%03.0lf", (secondi - std::floor(secondi)) * 1000.0);
    return DataCortaEOraSec(g) + "." + ms;
}

// ---- durations ----

void CDataOra::Print_odometro_hhmm(std::string& out, unsigned int secondi) {
    out.clear();
    // Zero is shown as dashes, while 1 to 59 seconds give 00:00 because leftover seconds are
    // dropped.
    if (secondi == 0) {
        out = "---";
        return;
    }
    std::string ore, minuti;
    // Hours do not wrap at 24: 90061 seconds give 25:01.
    CFormatta::Formatta(ore, "%02d:", static_cast<int>(secondi / 3600));
    CFormatta::Formatta(minuti, "%02d", static_cast<int>((secondi % 3600) / 60));
    out = ore + minuti;
}

void CDataOra::Print_odometro_gghhmm(std::string& out, unsigned int secondi) {
    out.clear();
    if (secondi == 0) {
        out = "---";
        return;
    }
    std::string giorni, ore, minuti;
    // Days are padded with blanks to a width of 9. The same 90061 seconds give 1 day and 01:01, as
    // the hours are now taken from the remainder of the day.
    CFormatta::Formatta(giorni, "% 9d ", static_cast<int>(secondi / 86400));
    CFormatta::Formatta(ore, "%02d:", static_cast<int>((secondi % 86400) / 3600));
    CFormatta::Formatta(minuti, "%02d", static_cast<int>((secondi % 3600) / 60));
    out = giorni + ore + minuti;
}

// ---- week ----

int CDataOra::PrintRTC_WeekNr(tm const& t, std::string& settimana, std::string& primoGiorno,
                              std::string& ultimoGiorno) {
    tm c = t;
    // %W and the day arithmetic below depend on tm_wday and tm_yday, which mktime fills in.
    mktime(&c);
    char cifre[8] = {};
    std::size_t const lung = strftime(cifre, sizeof cifre, "%W", &c);

    tm primo = c;
    // tm_wday counts from Sunday, so this steps back to Sunday and the next block forward to
    // Saturday. The day may leave the month and mktime carries it over: Wednesday 1 May 2024 gives
    // day -2, which is 28 April, and 4 May as the last day.
    primo.tm_mday -= c.tm_wday;
    mktime(&primo);
    tm ultimo = c;
    ultimo.tm_mday += 6 - c.tm_wday;
    mktime(&ultimo);

    // Without a usable number the day texts are emptied and 0 is returned. Week 0 is also a valid
    // result, so only the dashes tell the two apart.
    if (lung != 1 && lung != 2) {
        primoGiorno.clear();
        ultimoGiorno.clear();
        settimana = strWeek + " --";
        return 0;
    }
    int const numero = std::atoi(cifre);

    tm adesso;
    GetDataOraRTC(adesso);
    // The year is shown on both days as soon as either lies outside the current year, as in a week
    // that spans New Year.
    char const* fmt =
        (adesso.tm_year == primo.tm_year && adesso.tm_year == ultimo.tm_year) ? "%b %d" : "%Y %b %d";
    primoGiorno = Strf(fmt, primo, 24);
    ultimoGiorno = Strf(fmt, ultimo, 24);
    // Uses the digits as printed, so the text says 09 where the returned number is 9.
    settimana = strWeek + " " + cifre;
    return numero;
}

// ---- labels ----

void CDataOra::SetScritta_Today(std::string const& s) {
    strTODAY = s;
}
void CDataOra::SetScritta_Yesterday(std::string const& s) {
    strYESTERDAY = s;
}
void CDataOra::SetScritta_PastWeek(std::string const& s) {
    strPASTWEEK = s;
}
void CDataOra::SetScritta_Earlier(std::string const& s) {
    strEARLIER = s;
}
