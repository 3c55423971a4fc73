/*
 * Drives CUtilETprediction through real files in scratch folders. InScratch decides whether "user"
 * exists and has to come before the object, whose constructor may write "Default.etp" below it.
 * Synthetic runs from Corsa go in as pointers, and the predictions are compared with times worked
 * out here from the run itself. CalcolaETprediction is expected to return 0 with or without a
 * prediction, so the tests seed the outputs and look for a change. The last tests call the
 * averaging and the mark search directly on small arrays, without files.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <list>
#include <locale>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "UtilETprediction.h"
#include "mvq_test_support.h"
#include "pause_counter.h"
#include "etp_test_support.h"
#include "scratch_dir.h"

namespace {

using etp_test::Nomi;
using etp_test::Righe;
using Dati = CUtilETprediction::DATIPERCALCOLOET;
// The mark search answers with this index when point 0 is already beyond the start mark, as there
// is no earlier point to name.
constexpr u32 kPrimaDiZero = CUtilETprediction::INDICE_PRIMA_DI_ZERO;
const std::string kCartella = "user/et_prediction/";
const std::string kDefault = "user/et_prediction/Default.etp";

using mvq_test::InScratch;

// One row of a curve file: row number, distance in ft, speed in mph and gain.
struct Riga {
    long n;
    double d, v, g;
};

Riga Leggi(const std::string& riga) {
    std::istringstream is(riga);
    // A new stream takes the global locale, which DecimalCommaHost sets to German; the classic one
    // keeps '.' as the decimal point.
    is.imbue(std::locale::classic());
    // Zeroed first, so the fields after a failed read stay 0.
    Riga r{};
    is >> r.n >> r.d >> r.v >> r.g;
    return r;
}

// A run sampled every 50 ms.
struct Corsa {
    // Distances in ft and speeds in mph, matched by index. Both need the same length, because Per
    // passes on only the size of d.
    std::vector<float> d, v;
    // The result points into d and v, so the run has to outlive it and must not be resized
    // meanwhile. With an 'out', there must be room for one speed per sample.
    Dati Per(u32 D, float* out = nullptr) {
        Dati r;
        r.pDistanze = d.data();
        r.pVelocita = v.data();
        r.nCampioni = static_cast<u32>(d.size());
        r.nDistanzaFinale = D;
        // In ms; it has to agree with the 0.05 s step in Accelerata and the 50.0 in Tempo.
        r.nPeriodo = 50;
        r.pVelocitaPredetta = out;
        return r;
    }
    // The run's own time (ms) from sample 0 to distance x, by linear
    // interpolation; -1 when it never gets there.
    double Tempo(double x) const {
        // Takes the first sample beyond x and the one before it. With distances 0, 40, 80 and x =
        // 60, k is 2 and the time is 50 + 50 * 20 / 40 = 75 ms. The first distance should not
        // exceed x, or the result is extrapolated to before sample 0. The strict comparison keeps
        // the divisor above 0 from the second step on.
        for (size_t k = 1; k < d.size(); ++k)
            if (d[k] > x) return 50.0 * (k - 1) + 50.0 * (x - d[k - 1]) / (d[k] - d[k - 1]);
        return -1;
    }
};

// v = v0 + dv (1 - exp(-t / tau)) mph, from distance d0 ft.
Corsa Accelerata(float d0, unsigned n, float v0 = 20.f, float dv = 120.f, float tau = 4.f) {
    Corsa c;
    double d = d0;
    for (unsigned i = 0; i < n; ++i) {
        const double t = 0.05 * i;
        const double v = v0 + dv * (1 - std::exp(-t / tau));
        // Adds the mean of the old and new speed times the step; 1.4666667 turns mph into ft/s.
        // With the default values the speed goes from 20 to about 21.49 mph, so the first step is
        // about 1.52 ft. Sample 0 is left out because c.v is still empty there and has no back().
        if (i > 0) d += 0.05 * 1.4666667 * 0.5 * (v + c.v.back());
        c.d.push_back(static_cast<float>(d));
        c.v.push_back(static_cast<float>(v));
    }
    return c;
}

// The default curve itself as a run.
Corsa CorsaDefault() {
    Corsa c;
    // Needs "Default.etp" on disk, so an object must have been built in a scratch folder with
    // "user" before this is called. Row number and gain are dropped, and the rows count as samples
    // 50 ms apart.
    for (const std::string& r : Righe(ReadFile(kDefault))) {
        const Riga x = Leggi(r);
        c.d.push_back(static_cast<float>(x.d));
        c.v.push_back(static_cast<float>(x.v));
    }
    return c;
}

std::string Curva(unsigned righe, double passo = 3.0) {
    std::ostringstream os;
    os.imbue(std::locale::classic());
    // Distances start at 50 ft and grow by 'passo'; speeds grow by 0.1 mph. Each row ends in a
    // line feed, so the row count is also the line count that the loading tests depend on.
    // Curva(18) ends at 50 + 3 * 17 = 101 ft.
    for (unsigned i = 0; i < righe; ++i) os << i << '\t' << 50 + passo * i << '\t' << 20 + 0.1 * i << "\t0\n";
    return os.str();
}

TEST(ETpredictionFolder, DefaultFileWrittenOnlyWhereTheUserFolderIs) {
    {
        InScratch s(false);
        // Without "user" the constructor makes nothing, yet file names are still formed, since
        // GetNomeFile only has to build a path.
        CUtilETprediction p;
        EXPECT_EQ(p.GetNomeFile("x"), "user/et_prediction/x.etp");
        EXPECT_TRUE(s.dir().list().empty());
    }
    {
        InScratch s(true);
        CUtilETprediction p;
        EXPECT_EQ(Nomi(kCartella), std::vector<std::string>{"Default.etp"});
        // A second object finds both in place.
        const std::string prima = ReadFile(kDefault);
        CUtilETprediction q;
        EXPECT_EQ(ReadFile(kDefault), prima);
        EXPECT_EQ(Nomi(kCartella), std::vector<std::string>{"Default.etp"});
    }
}

// The folder is made once: objects built later (or without the folder
// work) do not wait, and one built without it writes nothing.
TEST(ETpredictionFolder, FolderWorkOnlyWhenNeeded) {
    {
        InScratch s(true);
        // With false the constructor leaves the folder alone; the static PreparaCartella below
        // then makes the folder and the default file without needing an object.
        CUtilETprediction senza(false);
        EXPECT_EQ(s.dir().list(), std::vector<std::string>{"user"});
        EXPECT_FALSE(Exists("user/et_prediction"));
        CUtilETprediction::PreparaCartella();
        EXPECT_EQ(Nomi(kCartella), std::vector<std::string>{"Default.etp"});
        // A folder-making call pauses: with the folder there, none does.
        const unsigned before = pause_test::Pauses();
        for (int i = 0; i < 20; ++i) CUtilETprediction p;
        EXPECT_EQ(pause_test::Pauses(), before);
    }
    {
        InScratch s(false);
        const unsigned before = pause_test::Pauses();
        // Here there is no "user" to work in, so the constructor must give up without a pause
        // instead of trying to make the folder each time.
        for (int i = 0; i < 20; ++i) CUtilETprediction p;
        EXPECT_EQ(pause_test::Pauses(), before);
        EXPECT_TRUE(s.dir().list().empty());
    }
}

TEST(ETpredictionFolder, DefaultCurveRowsAndProperties) {
    InScratch s(true);
    CUtilETprediction p;
    const std::string testo = ReadFile(kDefault);
    ASSERT_FALSE(testo.empty());
    EXPECT_EQ(testo.back(), '\n');
    const std::vector<std::string> righe = Righe(testo);
    // Fatal on purpose: the fixed rows below index up to 212, which would run past the end of a
    // shorter list.
    ASSERT_EQ(righe.size(), 213u);
    for (const auto& f : etp_test::kRigheFisse) EXPECT_EQ(righe[f.n], f.riga);
    // Starting values that the first step between rows replaces on both sides.
    double passoMin = 1e9, passoMax = 0;
    for (size_t i = 0; i < righe.size(); ++i) {
        const std::string& r = righe[i];
        // Row number, then three values with exactly three decimals.
        std::vector<std::string> campi;
        std::string campo;
        std::istringstream is(r);
        while (std::getline(is, campo, '\t')) campi.push_back(campo);
        // The loop below indexes fields 1 to 3, so a row with fewer must end the test here.
        ASSERT_EQ(campi.size(), 4u) << r;
        EXPECT_EQ(campi[0], std::to_string(i));
        for (size_t k = 1; k < 4; ++k) {
            const size_t punto = campi[k].find('.');
            ASSERT_NE(punto, std::string::npos) << r;
            // Digits after the point: "58.750" has length 6 and its point at 2, so 6 - 2 - 1 = 3.
            EXPECT_EQ(campi[k].size() - punto - 1, 3u) << r;
        }
        const Riga x = Leggi(r);
        // The gain is the speed's share of the curve's range, 25.164 = 48.768 - 23.604, rounded to
        // three decimals. Row 1 gives (24.025 - 23.604) / 25.164 = 0.0167, written as 0.017.
        EXPECT_NEAR(x.g, std::round((x.v - 23.604) / 25.164 * 1000) / 1000, 1e-9) << r;
        if (i > 0) {
            const Riga a = Leggi(righe[i - 1]);
            // Rounding removes the binary noise of the subtraction, so the extremes can be
            // compared below. Row 2 gives 62.293 - 60.536 = 1.757, the smallest step, and row 211
            // gives 658.475 - 654.976 = 3.499, the greatest.
            const double passo = std::round((x.d - a.d) * 1000) / 1000;
            passoMin = std::min(passoMin, passo);
            passoMax = std::max(passoMax, passo);
            EXPECT_GT(x.v, a.v) << r;
            // Equal gains are allowed here although speeds must rise: a speed step of 0.001 is
            // less than one unit of the rounded gain.
            EXPECT_GE(x.g, a.g) << r;
        }
    }
    EXPECT_DOUBLE_EQ(passoMin, 1.757);
    EXPECT_DOUBLE_EQ(passoMax, 3.499);

    // Read back: 213 points (the empty last line adds none), marks 1, 111, 212.
    ASSERT_TRUE(p.CaricaAccelBuona());
    ASSERT_EQ(p.GetNumAccelBuona(), 213u);
    const float ultima = p.GetAccelBuona()[212].distanza;
    // The last point, 661.963 ft, is already beyond 660, so the curve must not be stretched.
    p.VerificaLunghezzaFinaleCurvaBuona(660.f);
    EXPECT_EQ(p.GetAccelBuona()[212].distanza, ultima);
    u32 a0, a1, a2;
    CUtilETprediction::CercaMarche(p.GetAccelBuona(), 213, 60.f, 330.f, 660.f, a0, a1, a2);
    // Row 1 (60.536 ft) is the first beyond 60, so the point before it is 0. The search takes 0
    // for "not found yet" and settles at row 2, which gives 1.
    EXPECT_EQ(a0, 1u);
    EXPECT_EQ(a1, 111u);
    EXPECT_EQ(a2, 212u);
}

TEST(ETpredictionFolder, AnythingAtTheDefaultNameStaysUntouched) {
    for (const auto& c : etp_test::kCasiAlNome) {
        SCOPED_TRACE(c.name);
        InScratch s(true);
        const std::string altro = s.dir().file("altro.txt");
        // The entry is there before the constructor runs, so both the constructor and the explicit
        // WriteDefaultFile meet it. For the dangling link, writing through it would create
        // 'altro', which the check afterwards would notice.
        etp_test::MettiAlNome(c.tipo, altro);
        CUtilETprediction p;
        p.WriteDefaultFile();
        etp_test::VerificaIntatto(c.tipo, altro);
    }
}

TEST(ETpredictionFolder, ListsTheCurveFiles) {
    InScratch s(true);
    CUtilETprediction p;
    // Empty on purpose: the listing goes by name and kind, not by contents. Of the entries made
    // here only this one is listed; the others fail on the ending, its upper case, the leading dot
    // or being a folder.
    WriteFile(kCartella + "a.etp", "");
    WriteFile(kCartella + "b.txt", "");
    WriteFile(kCartella + "c.ETP", "");
    WriteFile(kCartella + ".hidden.etp", "");
    ASSERT_EQ(mkdir((kCartella + "d.etp").c_str(), 0755), 0);
    // The old entry shows that the list is emptied before it is filled.
    std::list<std::string> files{"stale"};
    EXPECT_TRUE(p.GetAvailableFiles(files));
    files.sort();
    EXPECT_EQ(files, (std::list<std::string>{"Default.etp", "a.etp"}));
    std::string nome = "kept";
    // With no reference chosen the call fails and has to leave the caller's string as it was.
    EXPECT_FALSE(p.GetReference(&nome));
    EXPECT_EQ(nome, "kept");
}

TEST(ETpredictionReference, LinesAndPoints) {
    // Two separate conditions are tried. Empty lines count towards the least number of lines but
    // add no points: 20 line feeds alone pass the first condition and still fail, and so does one
    // point, while two points among 18 empty lines load.
    const struct {
        const char* name;
        std::string testo;
        bool ok;
        u32 punti;
    } cases[] = {
        {"19 lines and a final line feed", Curva(19), true, 19},
        {"18 lines and a final line feed", Curva(18), false, 0},
        {"20 lines without numbers", std::string(20, '\n'), false, 0},
        {"one point among 19 empty lines", "0\t60\t20\t0\n" + std::string(19, '\n'), false, 0},
        {"two points among 18 empty lines", "0\t60\t20\t0\n1\t70\t21\t1\n" + std::string(18, '\n'), true, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        InScratch s(true);
        CUtilETprediction p;
        // No reference is chosen: the unnamed file comes before "Default.etp".
        WriteFile(p.GetNomeFile(""), c.testo);
        EXPECT_EQ(p.CaricaAccelBuona(), c.ok);
        if (c.ok) {
            EXPECT_EQ(p.GetNumAccelBuona(), c.punti);
        }
    }
}

TEST(ETpredictionReference, MissingValuesAreZeroAndAnyBlankSeparates) {
    InScratch s(true);
    CUtilETprediction p;
    // Three odd rows and Curva(17) make 20 lines, enough to load. The first row lacks speed and
    // gain, the second mixes blanks, tabs and a carriage return, and the third has an infinity, an
    // exponent with a sign, and a letter after the number, where reading stops.
    WriteFile(p.GetNomeFile(""), "7 61.5\n8   62.25  30.5\t0.25\r\n9\tinf\t+1e1\t-0.5x\n" + Curva(17));
    ASSERT_TRUE(p.CaricaAccelBuona());
    ASSERT_EQ(p.GetNumAccelBuona(), 20u);
    const auto* a = p.GetAccelBuona();
    EXPECT_EQ(a[0].distanza, 61.5f);
    EXPECT_EQ(a[0].velocita, 0.f);
    EXPECT_EQ(a[0].guadagno, 0.f);
    EXPECT_EQ(a[1].distanza, 62.25f);
    EXPECT_EQ(a[1].velocita, 30.5f);
    EXPECT_EQ(a[1].guadagno, 0.25f);
    EXPECT_TRUE(std::isinf(a[2].distanza));
    EXPECT_EQ(a[2].velocita, 10.f);
    EXPECT_EQ(a[2].guadagno, -0.5f);
}

TEST(ETpredictionReference, FallsBackToTheDefaultAndStretchesFor1320) {
    InScratch s(true);
    CUtilETprediction p;
    ASSERT_TRUE(p.CaricaAccelBuona());
    ASSERT_EQ(p.GetNumAccelBuona(), 213u);
    p.VerificaLunghezzaFinaleCurvaBuona(1320.f);
    // One factor scales the whole curve so that its last point lands 1 % beyond the final
    // distance: 1333.2 / 661.963 is about 2.014. Point 0 moves to about 118 ft, which is still
    // before the 660 ft where the timing for 1320 starts.
    const float f = 1320.f * 1.01f / 661.963f;
    EXPECT_FLOAT_EQ(p.GetAccelBuona()[0].distanza, 58.75f * f);
    EXPECT_NEAR(p.GetAccelBuona()[212].distanza, 1333.2f, 1e-3);
}

TEST(ETprediction, TheDefaultCurveAsARunPredictsItsOwnTime) {
    InScratch s(true);
    CUtilETprediction p;
    Corsa c = CorsaDefault();
    ASSERT_EQ(c.d.size(), 213u);
    // Filled with -1, which no speed of this run equals, so a sample left unwritten shows.
    std::vector<float> out(c.d.size(), -1.f);
    unsigned et = 12345;
    EXPECT_EQ(p.CalcolaETprediction(c.Per(660, out.data()), &et), 0);
    // Time between the marks only: about 10571.9 ms at 660 ft less 35.0 ms at 60 ft, so about
    // 10537 ms. The tolerance of 1 % is then about 105 ms.
    const double proprio = c.Tempo(660) - c.Tempo(60);
    EXPECT_NEAR(et, proprio, 0.01 * proprio);
    u32 a0, a1, a2, r0, r1, r2;
    p.GetMarcheAccelBuona(a0, a1, a2);
    p.GetMarcheRun(r0, r1, r2);
    EXPECT_EQ(a0, 1u);
    EXPECT_EQ(a1, 111u);
    EXPECT_EQ(a2, 212u);
    EXPECT_EQ(r0, 1u);
    // Predicted speeds for every sample: copied before the start, close to
    // the run's own after it.
    EXPECT_EQ(out[0], c.v[0]);
    for (size_t i = 1; i < out.size(); ++i) EXPECT_NEAR(out[i], c.v[i], 0.02 * c.v[i]) << i;
}

TEST(ETprediction, EveryFinalDistancePredicts) {
    // The first three are timed from 60 ft, but 1320 is timed from 660 ft, so its expected time
    // covers the second half alone. The 400 samples reach well beyond 1320 ft.
    const struct {
        u32 D;
        double inizio, fine;
    } cases[] = {{330, 60, 330}, {500, 60, 500}, {660, 60, 660}, {1320, 660, 1320}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.D);
        InScratch s(true);
        CUtilETprediction p;
        Corsa r = Accelerata(0.f, 400);
        unsigned et = 0xDEAD;
        p.CalcolaETprediction(r.Per(c.D), &et);
        // The seed value still standing would mean that no prediction was made; the comparison
        // below would then say nothing.
        ASSERT_NE(et, 0xDEADu);
        const double proprio = r.Tempo(c.fine) - r.Tempo(c.inizio);
        // A smoothly accelerating run: close to its own time.
        EXPECT_NEAR(et, proprio, 0.03 * proprio);
        if (c.D == 1320) {
            EXPECT_NEAR(p.GetAccelBuona()[212].distanza, 1333.2f, 1e-3);
        }
    }
}

TEST(ETprediction, NoPredictionWritesNothing) {
    const struct {
        const char* name;
        bool conUser;
        std::string riferimento;  // the unnamed reference, when not empty
        Corsa corsa;
    } cases[] = {
        {"no reference file", false, "", Accelerata(0.f, 400)},
        {"a reference of 18 lines", true, Curva(18), Accelerata(0.f, 400)},
        {"a reference of no points", true, std::string(30, '\n'), Accelerata(0.f, 400)},
        {"an empty run", true, "", Corsa{}},
        {"a run starting beyond the start mark", true, "", Accelerata(70.f, 400)},
        {"a run that never gets to the end mark", true, "", Accelerata(0.f, 90)},
        // Stretched to 1010 ft, the default curve starts beyond 60 ft.
        {"a final distance of 1000 ft", true, "", Accelerata(0.f, 400)},
        {"a run of one sample", true, "", Accelerata(0.f, 1)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        InScratch s(c.conUser);
        CUtilETprediction p;
        if (!c.riferimento.empty()) WriteFile(p.GetNomeFile(""), c.riferimento);
        Corsa r = c.corsa;
        // One element more than the run gives the empty run a real pointer as well, and also shows
        // a write just past the last sample.
        std::vector<float> out(r.d.size() + 1, -7.f);
        unsigned et = 4321;
        // The case is picked by its name, so renaming it in the table would run it at 660 ft,
        // where a prediction is made. The run of 90 samples fails at 660 because it ends near 441
        // ft.
        const u32 D = std::string(c.name) == "a final distance of 1000 ft" ? 1000 : 660;
        EXPECT_EQ(p.CalcolaETprediction(r.Per(D, out.data()), &et), 0);
        EXPECT_EQ(et, 4321u);
        for (float x : out) EXPECT_EQ(x, -7.f);
    }
}

// Damaged references and runs read and write nothing outside their arrays.
TEST(ETprediction, DamagedCurvesStayInsideTheirArrays) {
    // Each text has 25 rows, more than the least number of lines, so short length is not what
    // turns these references away. Equal distances would give a divisor of 0 in an interpolation,
    // and four values of 1e38 already add up to more than a float holds.
    std::string nan, indietro, uguali, negativi, enormi;
    for (int i = 0; i < 25; ++i) {
        const std::string n = std::to_string(i);
        nan += n + "\tnan\tnan\tnan\n";
        indietro += n + "\t" + std::to_string(700 - 25 * i) + "\t" + std::to_string(50 - i) + "\t0\n";
        uguali += n + "\t100\t30\t0\n";
        negativi += n + "\t-" + std::to_string(10 * i) + "\t-5\t-1\n";
        enormi += n + "\t1e38\t1e38\t1e38\n";
    }
    Corsa corsaNan = Accelerata(0.f, 300);
    // The gap lies in the middle, so the samples before and after it are ordinary numbers.
    for (size_t i = 100; i < 110; ++i) corsaNan.v[i] = corsaNan.d[i] = std::nanf("");
    // Passes the 60 ft mark between samples 0 and 1, then stands at 100 ft with speed 0, so the
    // later marks are never reached.
    Corsa ferma{std::vector<float>(300, 100.f), std::vector<float>(300, 0.f)};
    ferma.d[0] = 0.f;
    const struct {
        const char* name;
        std::string riferimento;
        Corsa corsa;
    } cases[] = {
        {"not-a-number reference", nan, Accelerata(0.f, 300)},
        {"descending reference", indietro, Accelerata(0.f, 300)},
        {"equal distances", uguali, Accelerata(0.f, 300)},
        {"negative reference", negativi, Accelerata(0.f, 300)},
        {"huge values", enormi, Accelerata(0.f, 300)},
        {"not-a-number run", "", corsaNan},
        {"a run that stops", "", ferma},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        InScratch s(true);
        CUtilETprediction p;
        if (!c.riferimento.empty()) WriteFile(p.GetNomeFile(""), c.riferimento);
        Corsa r = c.corsa;
        // Exactly as long as the run, so that a memory checker can notice a write one element too
        // far.
        std::vector<float> out(r.d.size());
        unsigned et = 0;
        EXPECT_EQ(p.CalcolaETprediction(r.Per(660, out.data()), &et), 0);
        // The same object is used again with another final distance, so what the first call loaded
        // and marked is in place when the second begins. No value of et is checked, as a damaged
        // curve has no expected time.
        EXPECT_EQ(p.CalcolaETprediction(r.Per(1320, out.data()), &et), 0);
        p.SalvaRunPerETprediction(r.Per(660), "t", "r");
    }
}

TEST(ETpredictionSave, WritesTheRunAsAReference) {
    InScratch s(true);
    CUtilETprediction p;
    const std::string prima = ReadFile(kDefault);
    Corsa r = Accelerata(0.f, 300);
    EXPECT_TRUE(p.SalvaRunPerETprediction(r.Per(660), "Test", "Run 1"));
    EXPECT_EQ(Nomi(kCartella), (std::vector<std::string>{"Default.etp", "Test_Run 1.etp"}));
    EXPECT_EQ(ReadFile(kDefault), prima);
    const std::vector<std::string> righe = Righe(ReadFile(kCartella + "Test_Run 1.etp"));
    ASSERT_EQ(righe.size(), 300u);
    std::vector<Riga> x;
    for (const std::string& l : righe) x.push_back(Leggi(l));
    for (size_t i = 0; i < x.size(); ++i) {
        EXPECT_EQ(x[i].n, static_cast<long>(i));
        EXPECT_NEAR(x[i].d, r.d[i], 1e-4 * r.d[i] + 1e-3);  // six significant digits
    }
    // Gains 0 before the start mark's index, 0 to 1 from there to the end mark's.
    size_t i0 = 0, i2 = 0;
    // Finds the marks again from the written rows, in the way MarkSearch describes: the start is
    // the point before the first beyond 60 ft, the end is the first point beyond 660 ft. This run
    // passes 60 ft after more than 20 samples and goes on far beyond 660, so i0 - 1 and i2 + 1
    // below are valid.
    for (size_t i = 0; i < x.size(); ++i) {
        if (i0 == 0 && x[i].d > 60) i0 = i - 1;
        if (i2 == 0 && x[i].d > 660) i2 = i;
    }
    EXPECT_EQ(x[i0].g, 0.0);
    EXPECT_EQ(x[i2].g, 1.0);
    EXPECT_EQ(x[i0 - 1].g, 0.0);
    EXPECT_EQ(x[i2 + 1].g, 0.0);
    EXPECT_GT(x[i0 + 1].g, 0.0);
}

TEST(ETpredictionSave, NamesAndFailures) {
    // The two names are joined by '_' and given the ending ".etp". Replacing '/' turns "../../x"
    // into ".._.._x", so the file stays in the folder instead of leading out of it.
    const struct {
        const char* name;
        bool conUser;
        std::string first, second;
        Corsa corsa;
        bool ok;
        const char* file;  // the new file in the folder, when any
    } cases[] = {
        {"'/' becomes '_'", true, "../../x", "a/b", Accelerata(0.f, 300), true, ".._.._x_a_b.etp"},
        {"control bytes become '_'", true, "t\n", std::string("r\x01\x7f", 3), Accelerata(0.f, 300), true,
         "t__r__.etp"},
        {"no folder", false, "t", "r", Accelerata(0.f, 300), false, nullptr},
        // Stretched to 666.6 ft the second point is the first beyond 60 ft.
        {"a run of two samples", true, "t", "r", Accelerata(0.f, 2), false, nullptr},
        {"a run that never moves", true, "t", "r", Corsa{{0, 0, 0}, {0, 0, 0}}, false, nullptr},
        {"an empty run", true, "t", "r", Corsa{}, false, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        InScratch s(c.conUser);
        CUtilETprediction p;
        Corsa r = c.corsa;
        EXPECT_EQ(p.SalvaRunPerETprediction(r.Per(660), c.first, c.second), c.ok);
        // Sorted below because Nomi sorts too: ".._.._x_a_b.etp" comes before "Default.etp", and
        // "t__r__.etp" after it.
        std::vector<std::string> attesi;
        if (c.conUser) attesi.push_back("Default.etp");
        if (c.file) attesi.push_back(c.file);
        std::sort(attesi.begin(), attesi.end());
        EXPECT_EQ(Nomi(kCartella), attesi);
        // Looks one level higher, for a file that left the folder or a folder made where none was.
        EXPECT_EQ(s.dir().list(), c.conUser ? std::vector<std::string>{"user"} : std::vector<std::string>{});
    }
}

TEST(ETpredictionSave, ReplacesAFileOnlyWithAWholeOne) {
    InScratch s(true);
    CUtilETprediction p;
    const std::string prima = ReadFile(kDefault);
    const std::string file = kCartella + "t_r.etp";
    WriteFile(file, "old\n");
    // Too short to be saved, so the attempt has to fail before the old file is touched.
    Corsa corta = Accelerata(0.f, 2);
    EXPECT_FALSE(p.SalvaRunPerETprediction(corta.Per(660), "t", "r"));
    EXPECT_EQ(ReadFile(file), "old\n");
    Corsa r = Accelerata(0.f, 300);
    EXPECT_TRUE(p.SalvaRunPerETprediction(r.Per(660), "t", "r"));
    EXPECT_EQ(Righe(ReadFile(file)).size(), 300u);
    // A folder at the name: nothing written, the default curve untouched,
    // nothing left behind.
    ASSERT_EQ(mkdir((kCartella + "u_r.etp").c_str(), 0755), 0);
    EXPECT_FALSE(p.SalvaRunPerETprediction(r.Per(660), "u", "r"));
    EXPECT_EQ(ReadFile(kDefault), prima);
    EXPECT_EQ(Nomi(kCartella), (std::vector<std::string>{"Default.etp", "t_r.etp", "u_r.etp"}));
}

TEST(ETpredictionSave, FirstDistanceBeyondTheStartMarkGivesNoGains) {
    InScratch s(true);
    CUtilETprediction p;
    Corsa r = Accelerata(70.f, 300);
    // The point before the first beyond 60 ft does not exist here, so no row gets a gain. Saving
    // still succeeds, unlike CalcolaETprediction, which makes no prediction from such a run.
    EXPECT_TRUE(p.SalvaRunPerETprediction(r.Per(660), "t", "r"));
    const std::vector<std::string> righe = Righe(ReadFile(kCartella + "t_r.etp"));
    ASSERT_EQ(righe.size(), 300u);
    for (const std::string& l : righe) EXPECT_EQ(Leggi(l).g, 0.0) << l;
}

// The files keep a '.' as decimal point whatever the host chose.
TEST(ETpredictionLocale, DecimalCommaHost) {
    std::locale de;
    try {
        de = std::locale("de_DE.UTF-8");
    } catch (const std::runtime_error&) {
        GTEST_SKIP() << "de_DE.UTF-8 is not installed";
    }
    // Set before the object is built, so the default file is also written under it. A named global
    // locale changes the C library's locale too, so C number functions are covered along with
    // streams. The inner block ends the object before the old locale comes back.
    const std::locale vecchio = std::locale::global(de);
    {
        InScratch s(true);
        CUtilETprediction p;
        EXPECT_EQ(Righe(ReadFile(kDefault))[212], "212\t661.963\t48.768\t1.000");
        ASSERT_TRUE(p.CaricaAccelBuona());
        EXPECT_EQ(p.GetAccelBuona()[1].distanza, 60.536f);
        Corsa r = Accelerata(0.f, 300);
        // The run starts at 0, which would be written without a decimal point and prove nothing;
        // 0.5 makes the first row show one.
        r.d[0] = 0.5f;
        ASSERT_TRUE(p.SalvaRunPerETprediction(r.Per(660), "t", "r"));
        EXPECT_EQ(Righe(ReadFile(kCartella + "t_r.etp"))[0].substr(0, 6), "0\t0.5\t");
        unsigned et = 0;
        Corsa d = CorsaDefault();
        p.CalcolaETprediction(d.Per(660), &et);
        // The proper time is about 10537 ms, so a curve read with its decimals lost or misplaced
        // is unlikely to pass for it.
        EXPECT_GT(et, 10000u);
    }
    std::locale::global(vecchio);
}

TEST(ETpredictionSteps, CentredMeansSeeEarlierReplacements) {
    std::vector<CUtilETprediction::DATIACCEL> p(5);
    const float v[] = {0, 3, 6, 9, 30};
    // Points 0 and 4 have no full window of three and keep their values.
    for (int i = 0; i < 5; ++i) p[i].velocita = v[i];
    CUtilETprediction::MediaCentrata(p.data(), 5, 1);
    // 1: (0+3+6)/3 = 3; 2: (3+6+9)/3 = 6; 3: (6+9+30)/3 = 15.
    EXPECT_EQ(p[0].velocita, 0.f);
    EXPECT_EQ(p[1].velocita, 3.f);
    EXPECT_EQ(p[2].velocita, 6.f);
    EXPECT_EQ(p[3].velocita, 15.f);
    EXPECT_EQ(p[4].velocita, 30.f);
    p[1].velocita = 9;  // the next mean reads the replaced value
    CUtilETprediction::MediaCentrata(p.data(), 5, 1);
    EXPECT_EQ(p[1].velocita, 5.f);  // (0 + 9 + 6) / 3
    // The 5 just stored at point 1 goes into this sum, giving 26 / 3, about 8.67; with the earlier
    // 9 it would be 10. Working in place from the front is thus part of the result.
    EXPECT_EQ(p[2].velocita, (5 + 6 + 15) / 3.f);
    // A half width of 2 needs 2 * 2 + 1 = 5 points, one more than the 4 given.
    CUtilETprediction::MediaCentrata(p.data(), 4, 2);  // too short: unchanged
    EXPECT_EQ(p[1].velocita, 5.f);
}

TEST(ETpredictionSteps, MarkSearch) {
    // i0 is the point before the first one beyond 60, while i1 and i2 are the first beyond 330 and
    // 660. In "plain", 61 stands at 3, so i0 is 2. In the first case 61 stands at 1 and gives 0,
    // which also means "not found", so the next point, 62, sets it again to 1. A mark that is not
    // passed stays 0.
    const struct {
        const char* name;
        std::vector<float> d;
        u32 i0, i1, i2;
    } cases[] = {
        {"start at point 1 is found again", {50, 61, 62, 400, 700}, 1, 3, 4},
        {"start at point 0 is before 0", {61, 62, 400}, kPrimaDiZero, 2, 0},
        {"plain", {0, 30, 59, 61, 331, 659, 661}, 2, 4, 6},
        {"nothing passed", {0, 10, 20}, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<CUtilETprediction::DATIACCEL> p(c.d.size());
        for (size_t i = 0; i < p.size(); ++i) p[i].distanza = c.d[i];
        u32 i0, i1, i2;
        CUtilETprediction::CercaMarche(p.data(), static_cast<u32>(p.size()), 60, 330, 660, i0, i1, i2);
        EXPECT_EQ(i0, c.i0);
        EXPECT_EQ(i1, c.i1);
        EXPECT_EQ(i2, c.i2);
    }
}

}  // namespace
