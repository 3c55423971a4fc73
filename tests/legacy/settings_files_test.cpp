/*
 * Runs the settings readers on small files and checks the result code and the record they fill.
 * The main table goes through Read, which writes one file to a scratch folder, calls the reader of
 * the chosen kind and flattens the record with Describe, so that a whole record is compared as one
 * string. The later tests call the number conversion, the pressure and points checks, the message
 * texts and the maximum boost table directly. The locale test changes process-wide state and puts
 * it back before it checks anything.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <clocale>
#include <locale>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "FileImpostazioni.h"
#include "scratch_dir.h"

namespace {

// Chooses both the file name written to the scratch folder and the reader called on it, so
// FileName and Read have to agree on each value.
enum class Kind { FIA, FMI, TCR };

// The last name is the fallback of the two comparisons: a new Kind would get Exporter.txt until it
// has a comparison of its own.
const char* FileName(Kind k) {
    return k == Kind::FIA ? "FIA.txt" : k == Kind::FMI ? "FMI-limiter.txt" : "Exporter.txt";
}

// Spells a carriage return as a backslash and an r, so one left at the end of a value is visible
// in the expected strings and in failure output. Other characters pass through unchanged.
std::string Shown(const std::string& s) {
    std::string out;
    for (char c : s) out += c == '\r' ? std::string("\\r") : std::string(1, c);
    return out;
}

// Uses the stream's default format of six significant digits without trailing zeros: 9000 gives
// 9000 and 12.5 gives 12.5.
std::string Number(float v) {
    std::ostringstream os;
    os.imbue(std::locale::classic());
    os << v;
    return os.str();
}

// Puts a bar between names, so Engine and Speed give [Engine|Speed]. Order and duplicates stay
// visible, and an empty list gives [].
std::string Names(const std::vector<std::string>& v) {
    std::string out = "[";
    for (size_t i = 0; i < v.size(); ++i) out += (i ? "|" : "") + Shown(v[i]);
    return out + "]";
}

// The fields that differ from the defaults, in field order.
std::string Describe(const SParametriFlagFIA& p) {
    std::string out;
    // Holds pointers into p, so no text is copied. The order of the rows is the order in the
    // result, and the expected strings depend on it.
    const std::pair<const char*, const std::string*> texts[] = {
        {"maxpboost", &p.m_strFileMaxPboost},  {"baro", &p.m_strPressioneBarometrica},
        {"counter_low", &p.m_strCounterLow},   {"trigger_low", &p.m_strTriggerLow},
        {"trigger_high", &p.m_strTriggerHigh}, {"decay", &p.m_strDecayApplied},
        {"mul", &p.m_strPboostMulToMbar},
    };
    // An empty text is left out, so a key that was set and then emptied looks the same as one that
    // was not in the file.
    for (const auto& t : texts)
        if (!t.second->empty()) out += std::string(t.first) + "=" + Shown(*t.second) + ";";
    if (p.m_bOutput) out += "output;";
    if (p.m_iMetodoScaling != 0) out += "scaling=" + std::to_string(p.m_iMetodoScaling) + ";";
    if (p.m_bFiltraggio) out += "filtering;";
    // Channels come out in the map's own order, not the file's: a file with RPM before Pboost is
    // expected as Pboost first, then RPM.
    for (const auto& r : p.m_mapNomiCanali) out += r.first + "=" + Names(r.second) + ";";
    return out;
}

// Prints the texts that are not empty, then limiter, points and threshold as numbers. With both
// forms a row can tell a kept text from its conversion: pts=a goes with 0 points. An untouched
// record gives 9000/4/2000.
std::string Describe(const SParametriFlagFMI& p) {
    std::string out;
    if (!p.m_strLimiter.empty()) out += "limiter=" + Shown(p.m_strLimiter) + ";";
    if (!p.m_strPunti.empty()) out += "pts=" + Shown(p.m_strPunti) + ";";
    if (!p.m_strThreshold.empty()) out += "thr=" + Shown(p.m_strThreshold) + ";";
    return out + Number(p.m_fLimiter) + "/" + std::to_string(p.m_uPunti) + "/" + Number(p.m_fThreshold);
}

// The period is printed even at its default, so an untouched record gives period=20 and not an
// empty string.
std::string Describe(const SParametriFlagTCR& p) {
    return (p.m_vNomiCanali.empty() ? "" : "ch=" + Names(p.m_vNomiCanali) + ";") +
           "period=" + std::to_string(p.m_uPeriodoMs);
}

// The reader's result and record for the file text (nullptr: no file) read
// from a scratch application folder.
std::pair<int, std::string> Read(Kind kind, const char* text, const std::string& who) {
    // Each call has a folder of its own. The rows with a null text count on the file not being
    // there from an earlier row.
    ScratchDir dir;
    if (text) WriteFile(dir.file(FileName(kind)), text);
    const std::string path = PercorsoCartellaApp(dir.path(), FileName(kind));
    switch (kind) {
        case Kind::FIA: {
            SParametriFlagFIA p;
            const int r = LeggiFileSettaggiFIA(path, who, p);
            return {r, Describe(p)};
        }
        case Kind::FMI: {
            SParametriFlagFMI p;
            // std::stoul throws on text without a leading number, so an FMI row must have digits
            // in who.
            const int r = LeggiFileSettaggiFMI(path, static_cast<unsigned>(std::stoul(who)), p);
            return {r, Describe(p)};
        }
        case Kind::TCR:
        // Sharing the branch with TCR gives every path through the switch a return value.
        default: {
            SParametriFlagTCR p;
            const int r = LeggiFileSettaggiTCR(path, who, p);
            return {r, Describe(p)};
        }
    }
}

// One row of the reader table: a file text and a selector go in, a result code and the text from
// Describe come out. The rows expect 0 or -2. A file that has sections but none for who gives -2;
// a missing file gives -2 for FMI but 0 for FIA.
struct SCase {
    const char* name;
    Kind kind;
    const char* text;  // nullptr: no file
    const char* who;   // racer, or logger number
    int result;
    // Compared in full, so a field that changes by accident fails the row too. An empty string
    // stands for an FIA record at its defaults.
    const char* record;
};

// The frq rows expect 1000 / frq as the period: 30 gives 33, 3 gives 333, and 2000 gives 1
// although the quotient is 0.5. Refused values such as 0, 2001 or -5 keep the period of an earlier
// line, so frq=10 followed by them stays at 100. The points rows separate an empty or blank value,
// which keeps the default 4, from text that cannot be converted, which stores 0.
const SCase kCases[] = {
    // Selection by racer.
    {"no braces: every racer", Kind::FIA, "RPM=Engine\nPboost=Boost\n", "Anyone", 0,
     "Pboost=[Boost];RPM=[Engine];"},
    {"Smith's section", Kind::FIA, "{\nracer=Smith\nrpm=EngSpd\n}\n{\nracer=Jones\nrpm=Rpm\n}\n", "Smith", 0,
     "RPM=[EngSpd];"},
    {"Jones's section", Kind::FIA, "{\nracer=Smith\nrpm=EngSpd\n}\n{\nracer=Jones\nrpm=Rpm\n}\n", "Jones", 0,
     "RPM=[Rpm];"},
    {"racer compared with case", Kind::FIA, "{\nracer=Smith\nrpm=EngSpd\n}\n{\nracer=Jones\nrpm=Rpm\n}\n",
     "smith", -2, ""},
    {"racer compared with spaces", Kind::FIA, "{\nracer= Smith\nrpm=EngSpd\n}\n", "Smith", -2, ""},
    {"lines outside sections ignored", Kind::FIA, "rpm=Out\n{\nracer=Smith\nrpm=In\n}\nrpm=After\n", "Smith",
     0, "RPM=[In];"},
    {"first of two equal keys", Kind::FIA, "{\nracer=A\nrpm=One\n}\n{\nracer=A\nrpm=Two\n}\n", "A", 0,
     "RPM=[One];"},
    {"empty section is a section", Kind::FIA, "rpm=Out\n{\n}\n", "A", -2, ""},
    {"stray close brace skipped", Kind::FIA, "}\n{\nracer=A\nrpm=X\n}\n", "A", 0, "RPM=[X];"},
    {"unclosed brace: no sections", Kind::FIA, "{\nracer=A\nrpm=X\n", "B", 0, "RPM=[X];"},
    {"unclosed brace after a section", Kind::FIA, "{\nracer=A\nrpm=X\n}\n{\nracer=B\nrpm=Y\n", "B", -2, ""},
    {"no file: defaults", Kind::FIA, nullptr, "A", 0, ""},
    {"empty file: defaults", Kind::FIA, "", "A", 0, ""},
    // FIA keys.
    {"keys without case, values with case", Kind::FIA, "RPM=Engine\nrpm=Engine\n", "A", 0,
     "RPM=[Engine|Engine];"},
    {"every key", Kind::FIA,
     "BarometricPressure=1.013\npboost=P1\nPboost2nd=P2\nthrottle=Th\nMaxPboost=Max.txt\nOutput=1\n"
     "PCT_scaling=2\nfiltering=QEL_FIR_50\ncounter_low=6\ntrigger_low=31\ntrigger_high=101\n"
     "decay_applied=4\npboost_mul_to_mbar=1000\n",
     "A", 0,
     "maxpboost=Max.txt;baro=1.013;counter_low=6;trigger_low=31;trigger_high=101;decay=4;mul=1000;output;"
     "scaling=2;filtering;Pboost=[P1];Pboost2nd=[P2];Throttle=[Th];"},
    {"later text replaces, empty value too", Kind::FIA,
     "counter_low=6\ncounter_low=\nmaxpboost=a\nmaxpboost=b\n", "A", 0, "maxpboost=b;"},
    {"value kept as written", Kind::FIA, "rpm= Engine speed \nbarometricpressure=x y\n", "A", 0,
     "baro=x y;RPM=[ Engine speed ];"},
    {"whole-line keys need the whole line", Kind::FIA,
     "output=1 \npct_scaling=3\npct_scaling=1\nfiltering=x\n", "A", 0, "scaling=1;"},
    {"keys only at the start", Kind::FIA, " rpm=X\nracer=A\nx rpm=Y\n", "A", 0, ""},
    {"one CR dropped, a second kept", Kind::FIA, "rpm=Engine\r\r\n", "A", 0, "RPM=[Engine\\r];"},
    // "FMI-limiter.txt".
    {"logger 1234: second section", Kind::FMI,
     "{\nid=12\nlimiter=8000\n}\n{\nid=1234\nlimiter=12.5\npts_number=6\nthreshold=1500\n}\n", "1234", 0,
     "limiter=12.5;pts=6;thr=1500;12.5/6/1500"},
    {"logger 12: first section", Kind::FMI,
     "{\nid=12\nlimiter=8000\n}\n{\nid=1234\nlimiter=12.5\npts_number=6\nthreshold=1500\n}\n", "12", 0,
     "limiter=8000;8000/4/2000"},
    {"logger 99: none", Kind::FMI, "{\nid=12\nlimiter=8000\n}\n{\nid=1234\nlimiter=1\n}\n", "99", -2,
     "9000/4/2000"},
    {"three characters not compared", Kind::FMI, "{\nXY:77\nLIMITER=7000\n}\n", "77", 0,
     "limiter=7000;7000/4/2000"},
    {"key compared as text", Kind::FMI, "{\nid=077\nlimiter=7000\n}\n", "77", -2, "9000/4/2000"},
    {"short first line matches nothing", Kind::FMI, "{\nid\nlimiter=7000\n}\n{\n}\n", "0", -2, "9000/4/2000"},
    {"first match wins", Kind::FMI, "{\nid=5\nlimiter=1\n}\n{\nid=5\nlimiter=2\n}\n", "5", 0,
     "limiter=1;1/4/2000"},
    {"no sections", Kind::FMI, "id=5\nlimiter=1\n", "5", -2, "9000/4/2000"},
    {"no file", Kind::FMI, nullptr, "5", -2, "9000/4/2000"},
    {"points: a letter gives 0", Kind::FMI, "{\nid=5\npts_number=a\n}\n", "5", 0, "pts=a;9000/0/2000"},
    {"points: empty value keeps 4", Kind::FMI, "{\nid=5\npts_number=\n}\n", "5", 0, "9000/4/2000"},
    {"points: blank value keeps 4", Kind::FMI, "{\nid=5\npts_number=  \n}\n", "5", 0, "pts=  ;9000/4/2000"},
    {"points: negative wraps", Kind::FMI, "{\nid=5\npts_number=-1\n}\n", "5", 0,
     "pts=-1;9000/4294967295/2000"},
    {"points: out of range gives 0", Kind::FMI, "{\nid=5\npts_number=99999999999\n}\n", "5", 0,
     "pts=99999999999;9000/0/2000"},
    {"numbers from the start of the text", Kind::FMI, "{\nid=5\nlimiter= 9500rpm\nthreshold=1,5\n}\n", "5", 0,
     "limiter= 9500rpm;thr=1,5;9500/4/1"},
    {"inf and nan are no numbers", Kind::FMI, "{\nid=5\nlimiter=inf\nthreshold=nan\n}\n", "5", 0,
     "limiter=inf;thr=nan;0/4/0"},
    // "Exporter.txt".
    {"channels of a file without sections", Kind::TCR, "ch=Engine\nCH=Speed\nch=Engine\n", "A", 0,
     "ch=[Engine|Speed|Engine];period=20"},
    {"channels of the racer", Kind::TCR, "{\nracer=A\nch=Engine\n}\n{\nracer=B\nch=Speed\n}\n", "B", 0,
     "ch=[Speed];period=20"},
    {"no section for the racer", Kind::TCR, "{\nracer=A\nch=Engine\n}\n", "C", -2, "period=20"},
    {"frq 50", Kind::TCR, "frq=50\n", "A", 0, "period=20"},
    {"frq 30", Kind::TCR, "frq=30\n", "A", 0, "period=33"},
    {"frq 3", Kind::TCR, "FRQ=3\n", "A", 0, "period=333"},
    {"frq 2000", Kind::TCR, "frq=2000\n", "A", 0, "period=1"},
    {"frq 0, no number, blank", Kind::TCR, "frq=10\nfrq=0\nfrq=x\nfrq= \nfrq=\n", "A", 0, "period=100"},
    {"frq above 2000 or negative", Kind::TCR, "frq=10\nfrq=2001\nfrq=-5\nfrq=99999999999\n", "A", 0,
     "period=100"},
    {"frq anywhere, the last wins, even for a missing racer", Kind::TCR,
     "frq=10\n{\nracer=A\nfrq=25\nch=X\n}\n", "B", -2, "period=40"},
    {"frq integer part", Kind::TCR, "frq=50.9\n", "A", 0, "period=20"},
};

// Each row runs once as written and, unless it has no file or already contains a carriage return,
// a second time with CR LF line ends against the same expectation. A new row therefore has to hold
// for both forms.
TEST(SettingsFiles, ReadersGiveResultAndRecord) {
    for (const SCase& c : kCases) {
        // Result and record are joined in a pair, so a mismatch in either shows both in the
        // failure message.
        const std::pair<int, std::string> want(c.result, c.record);
        EXPECT_EQ(Read(c.kind, c.text, c.who), want) << c.name;
        // The same file saved with CR LF line ends reads the same.
        if (c.text && std::string(c.text).find('\r') == std::string::npos) {
            // The string made by WithCrLf lives until the end of the full expression, so the
            // pointer from c_str() is valid for the whole call to Read.
            EXPECT_EQ(Read(c.kind, WithCrLf(c.text).c_str(), c.who), want) << c.name << " (CR LF)";
        }
    }
}

// The table shows that output=1 followed by a blank is not accepted. A carriage return left on the
// line would have the same effect, and output would be absent from this record.
TEST(SettingsFiles, CrLfOutputLineMatches) {
    // A CR LF file's whole-line keys and brace lines work as in its LF twin.
    EXPECT_EQ(Read(Kind::FIA, "{\r\nracer=A\r\noutput=1\r\nrpm=R\r\n}\r\n", "A"),
              std::make_pair(0, std::string("output;RPM=[R];")));
}

TEST(SettingsFiles, UnreadableFilesReadAsMissing) {
    ScratchDir dir;
    const std::string fifo = dir.file("FIA.txt");
    // Opening a fifo for reading normally blocks until some process opens it for writing. No
    // process does so here, so a reader that opened it that way would hang the test instead of
    // failing it.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // A folder under the file's name can be found by its path but has no lines to read.
    ASSERT_EQ(mkdir(dir.file("Exporter.txt").c_str(), 0700), 0);
    SParametriFlagFIA fia;
    // Set before the call to show that the reader leaves the caller's record as it was, and does
    // not reset it to defaults, when nothing can be read.
    fia.m_strCounterLow = "kept";
    EXPECT_EQ(LeggiFileSettaggiFIA(fifo, "A", fia), 0);  // does not wait for a writer
    EXPECT_EQ(Describe(fia), "counter_low=kept;");
    SParametriFlagTCR tcr;
    EXPECT_EQ(LeggiFileSettaggiTCR(dir.file("Exporter.txt"), "A", tcr), 0);
    EXPECT_EQ(Describe(tcr), "period=20");
    // The line reader is also asked directly: it returns no lines for the fifo and does not block
    // either.
    EXPECT_TRUE(LeggiRigheImpostazioni(fifo).empty());
}

// The folder comes without a trailing slash, and the joined path has exactly one between folder
// and name.
TEST(SettingsFiles, PathsJoinWithASlash) {
    EXPECT_EQ(PercorsoCartellaApp("/opt/host", "FIA.txt"), "/opt/host/FIA.txt");
}

// Two kinds of failure return false and differ in what they leave behind. Empty or blank text
// keeps the old value, here 7, while text that gives no finite number in range stores 0.
TEST(SettingsFiles, NumberConversion) {
    struct SNum {
        const char* text;
        bool read;
        float value;  // from 7
    };
    // Conversion skips leading blanks and stops at the first character that cannot continue the
    // number: "  -2e3x" gives -2000, and "1,5" gives 1 because the comma ends it.
    const SNum cases[] = {
        {"1.5", true, 1.5f}, {"  -2e3x", true, -2000.0f}, {"", false, 7.0f},     {" \t", false, 7.0f},
        {"x1", false, 0.0f}, {"inf", false, 0.0f},        {"-nan", false, 0.0f}, {"1e999", false, 0.0f},
        {"1,5", true, 1.0f}, {".5", true, 0.5f},
    };
    for (const SNum& c : cases) {
        float v = 7.0f;
        EXPECT_EQ(LeggiNumeroImpostazione(c.text, v), c.read) << c.text;
        EXPECT_EQ(v, c.value) << c.text;
    }
    s32 i = 7;
    EXPECT_TRUE(LeggiNumeroImpostazione("-12.9", i));
    // The fraction is cut off towards zero; rounding would give -13.
    EXPECT_EQ(i, -12);
    u32 u = 7;
    EXPECT_TRUE(LeggiNumeroImpostazione("-1", u));
    // A negative text wraps to the unsigned range and still counts as read: -1 becomes 2^32 - 1.
    // The points check must therefore refuse huge values itself.
    EXPECT_EQ(u, 4294967295u);
    EXPECT_FALSE(LeggiNumeroImpostazione("4294967296", u));
    // The variable held 4294967295 from the call before, so the 0 was written by the failed
    // conversion.
    EXPECT_EQ(u, 0u);
}

// The settings text is in bar and the result in mbar, a factor of 1000: 1.013 gives 1013.
TEST(SettingsFiles, BarometricPressureInMbar) {
    struct SBaro {
        const char* text;
        bool ok;
        float mbar;
    };
    // Zero is accepted, a negative or non-finite value is not. 1e38 fits in a float, but 1000
    // times that does not, so it is refused as well.
    const SBaro cases[] = {
        {"1.013", true, 1013.0f}, {"0", true, 0.0f},  {" 0.98 bar", true, 980.0f}, {"", false, 0},
        {"  ", false, 0},         {"abc", false, 0},  {"-0.1", false, 0},          {"inf", false, 0},
        {"nan", false, 0},        {"1e38", false, 0},
    };
    for (const SBaro& c : cases) {
        SParametriFlagFIA p;
        p.m_strPressioneBarometrica = c.text;
        // No accepted row gives -1, so finding it afterwards proves that a refused text leaves the
        // output alone.
        float mbar = -1.0f;
        EXPECT_EQ(p.PressioneBarometricaMbar(mbar), c.ok) << c.text;
        EXPECT_FLOAT_EQ(mbar, c.ok ? c.mbar : -1.0f) << c.text;
    }
}

TEST(SettingsFiles, PointsAcceptedFrom3To1000) {
    // Both limits are inclusive, and each is tested with its neighbour outside. 0 is what
    // unreadable text becomes and 4294967295 is what "-1" becomes, so both conversions end up
    // refused here.
    const std::pair<u32, bool> cases[] = {{0, false},   {2, false},    {3, true},
                                          {1000, true}, {1001, false}, {4294967295u, false}};
    for (const auto& c : cases) {
        SParametriFlagFMI p;
        p.m_uPunti = c.first;
        EXPECT_EQ(p.PuntiAccettabili(), c.second) << c.first;
    }
}

TEST(SettingsFiles, FixItTextsNameTheRealKeys) {
    EXPECT_EQ(TestoNessunaSezioneFIA("J. Smith"),
              "No matching vehicle, please edit file FIA.txt and add a section with correct values "
              "\n{\nracer=J. Smith\n}\n");
    EXPECT_EQ(TestoPuntiErratiFMI(4294967295u, 1234),
              "Bad 'pts_number' value (4294967295) for logger id 1234, please edit file FMI-limiter.txt and "
              "correct the values of its section \n{\nid=1234\npts_number=4\n}\n");
    // The fix-it sections read back as the logger's section with valid points.
    ScratchDir dir;
    // This repeats the section from the message checked above, so a change to that text has to be
    // made here too.
    WriteFile(dir.file("FMI-limiter.txt"), "{\nid=1234\npts_number=4\n}\n");
    SParametriFlagFMI p;
    // Starts from a refused value. With the default of 4 the check below would pass even if
    // pts_number were not read.
    p.m_uPunti = 0;
    EXPECT_EQ(LeggiFileSettaggiFMI(dir.file("FMI-limiter.txt"), 1234, p), 0);
    EXPECT_TRUE(p.PuntiAccettabili());
    EXPECT_EQ(std::string(TESTO_PRESSIONE_NON_INTERPRETABILE),
              "Can't interpret Barometric Pressure value, please edit file FIA.txt and add a line with "
              "'BarometricPressure=CorrectValue'");
}

// One boost table and what reading it must give. The two vectors list the pairs that are kept, in
// file order, with the file's bar already turned into mbar.
struct STable {
    const char* name;
    const char* text;  // nullptr: no file
    EsitoTabellaMaxPboost result;
    std::vector<float> rpm, mbar;
};

void ExpectTable(const std::string& dir, const std::string& name, const STable& c) {
    // Both vectors start with a stale element, so a reader that appended to them, or left them
    // alone when the file is missing, would fail the comparisons below.
    std::vector<float> rpm{1}, mbar{1};
    std::string path;
    EXPECT_EQ(LeggiTabellaMaxPboost(dir, name, rpm, mbar, path), c.result) << c.name;
    // The path is expected whatever the result, including for a missing file or a refused name.
    EXPECT_EQ(path, dir + "/" + name) << c.name;
    EXPECT_EQ(rpm, c.rpm) << c.name;
    EXPECT_EQ(mbar, c.mbar) << c.name;
}

TEST(SettingsFiles, MaximumBoostTable) {
    using E = EsitoTabellaMaxPboost;
    // A line counts only if both numbers are finite and above zero, so 0=2, 4000=0 and 6000=nan
    // drop out. 8000=1.6=7 is kept as 1600 because the number ends at the second equals sign.
    // Fewer than two kept pairs give Insufficiente, yet the single pair is still returned.
    const STable cases[] = {
        {"two pairs", "3000=1.5\n9000=2.5\n", E::Letta, {3000, 9000}, {1500, 2500}},
        {"unusable lines skipped",
         "# rpm=bar\n3000=1.5\n0=2\n4000=0\n-1=2\nabc=2\n5000=x\ninf=2\n6000=nan\n"
         "7000\n\n8000=1.6=7\n9000=2.5 bar\n",
         E::Letta,
         {3000, 8000, 9000},
         {1500, 1600, 2500}},
        {"one usable pair", "3000=1.5\n9000=0\n", E::Insufficiente, {3000}, {1500}},
        {"empty file gives one empty line", "", E::Insufficiente, {}, {}},
        {"missing", nullptr, E::Mancante, {}, {}},
    };
    for (const STable& c : cases) {
        for (bool crlf : {false, true}) {
            ScratchDir dir;
            if (c.text) WriteFile(dir.file("Max.txt"), crlf ? WithCrLf(c.text) : std::string(c.text));
            ExpectTable(dir.path(), "Max.txt", c);
        }
    }
}

TEST(SettingsFiles, MaximumBoostNameStaysInTheFolder) {
    // Valid tables are placed above the application folder, in its subfolder and under a name with
    // two dots. The files exist, so Mancante for those names can only come from the name being
    // refused.
    ScratchDir outer;
    const std::string app = outer.file("app");
    ASSERT_EQ(mkdir(app.c_str(), 0700), 0);
    ASSERT_EQ(mkdir((app + "/sub").c_str(), 0700), 0);
    const std::string table = "3000=1.5\n9000=2.5\n";
    WriteFile(outer.file("Max.txt"), table);
    WriteFile(app + "/sub/Max.txt", table);
    // This file lies directly in the folder and is refused all the same: two dots in a row
    // anywhere in the name are enough.
    WriteFile(app + "/a..b.txt", table);
    const STable refused = {"refused", nullptr, EsitoTabellaMaxPboost::Mancante, {}, {}};
    for (const char* name : {"../Max.txt", "sub/Max.txt", "/etc/passwd", "a..b.txt", ".."})
        ExpectTable(app, name, refused);
    // The name is used as written: a folder is no table either.
    ExpectTable(app, "sub", refused);
}

TEST(SettingsFiles, MaximumBoostNameFromTheSettings) {
    ScratchDir dir;
    // The name has a blank inside and a carriage return after it. The blank must survive and the
    // carriage return must go, or the table below would not be found.
    WriteFile(dir.file("FIA.txt"), "MaxPboost=Curve A.txt\r\n");
    WriteFile(dir.file("Curve A.txt"), "3000=1.5\r\n9000=2.5\r\n");
    SParametriFlagFIA p;
    ASSERT_EQ(LeggiFileSettaggiFIA(PercorsoCartellaApp(dir.path(), "FIA.txt"), "A", p), 0);
    std::vector<float> rpm, mbar;
    std::string path;
    EXPECT_EQ(LeggiTabellaMaxPboost(dir.path(), p.m_strFileMaxPboost, rpm, mbar, path),
              EsitoTabellaMaxPboost::Letta);
    EXPECT_EQ(path, dir.file("Curve A.txt"));
}

// A host's decimal-comma locale does not change the numbers read.
TEST(SettingsFiles, NumbersIgnoreADecimalCommaLocale) {
    std::locale host;
    try {
        // Constructing a locale by name throws if the system does not have it, and the test is
        // then skipped instead of failing.
        host = std::locale("de_DE.UTF-8");
    } catch (const std::runtime_error&) {
        GTEST_SKIP() << "de_DE.UTF-8 is not installed";
    }
    const std::locale before = std::locale::global(host);
    // C functions such as strtof follow the C locale and streams follow the C++ one, so both are
    // switched to cover either way of reading numbers.
    std::setlocale(LC_ALL, "de_DE.UTF-8");
    // Results are only collected from here on. They are checked after the locales are restored, so
    // the comparisons and their messages do not run under the German one.
    const std::pair<int, std::string> fmi =
        Read(Kind::FMI, "{\nid=5\nlimiter=12.5\npts_number=1.000\nthreshold=1,5\n}\n", "5");
    const std::pair<int, std::string> tcr = Read(Kind::TCR, "frq=1.000\n", "A");
    SParametriFlagFIA p;
    p.m_strPressioneBarometrica = "1,013";
    float mbar = 0;
    const bool baro = p.PressioneBarometricaMbar(mbar);
    ScratchDir dir;
    WriteFile(dir.file("Max.txt"), "3.000=1,5\n9000.5=2.5\n");
    std::vector<float> rpm, max;
    std::string path;
    const EsitoTabellaMaxPboost table = LeggiTabellaMaxPboost(dir.path(), "Max.txt", rpm, max, path);
    std::locale::global(before);
    std::setlocale(LC_ALL, "C");
    // With German rules 1.000 could be read as one thousand and 1,5 as one and a half. Both must
    // give 1 here.
    EXPECT_EQ(fmi, std::make_pair(0, std::string("limiter=12.5;pts=1.000;thr=1,5;12.5/1/1")));
    // frq=1.000 is 1, so the period is 1000; read as one thousand it would have been 1.
    EXPECT_EQ(tcr, std::make_pair(0, std::string("period=1000")));
    EXPECT_TRUE(baro);
    EXPECT_EQ(mbar, 1000.0f);
    EXPECT_EQ(table, EsitoTabellaMaxPboost::Letta);
    EXPECT_EQ(rpm, (std::vector<float>{3.0f, 9000.5f}));
    // 1,5 ends at the comma and gives 1 bar, or 1000 mbar, while 2.5 keeps its fraction.
    EXPECT_EQ(max, (std::vector<float>{1000.0f, 2500.0f}));
}

}  // namespace
