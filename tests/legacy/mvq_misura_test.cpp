// Measure views of the run file model and the model's list of runs.
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstring>
#include <list>
#include <string>
#include <vector>

#include "MvqMisura.h"
#include "MvqRun.h"
#include "log.h"
#include "mvq_test_support.h"
#include "sensors_test_support.h"

namespace {

using fixture::MvqRun;
using mvq_test::FloatMeasure;
using mvq_test::Load;
using mvq_test::Model;

std::vector<std::string> g_log;
void Hook(int, const char* text) {
    g_log.push_back(text);
}

MvqRun Misure() {
    MvqRun r(600);
    FloatMeasure(r, "Water", 999, 2, {1, 2, 3}).Unit("C");
    FloatMeasure(r, "Fuel", 999, 2, {5}).Unit("USgal");
    FloatMeasure(r, "Last", 45, 2, {7, 8});
    r.Lap(300);
    r.Run(1);
    return r;
}

TEST(MvqMisura, FormatsDecimalsAndCopies) {
    sensors_test::InService(false, [](CSensori& s, CDBSensori&) {
        CTipoVeicolo v(0, 0);
        CMvq a("app", v, &s, nullptr, -1), b("app", v, &s, nullptr, -1);
        MvqRun r = Misure();
        // A display description: unit code 2000, 1 decimal.
        std::memcpy(r.measures[2].rec.szUdm,
                    "\x09"
                    "20001\0\0\0\0",
                    10);
        Load(a, r);
        Load(b, r);
        a.m_pDescMisure2[0].b114 = 1;
        a.m_pDescMisure2[0].b113 = 3;
        a.m_pDescMisure2[1].bNoConversione = 1;
        ASSERT_EQ(std::setlocale(LC_ALL, "de_DE.utf8") != nullptr, true);
        CMvqMisure la(a), lb(b);
        std::setlocale(LC_ALL, "C");
        EXPECT_EQ(la.GetMisura(0)->GetStringaFormato(), "%.3f");
        EXPECT_EQ(la.GetMisura(0)->GetNDecimali(), 3u);
        EXPECT_EQ(la.GetMisura(0)->GetStrValMostrato(), "0.000");
        uint32_t dec = 0;
        std::memcpy(&dec, a.m_pDatiMisura[0].res32, 4);
        EXPECT_EQ(dec, 3u);
        EXPECT_EQ(la.GetMisura(1)->GetStringaFormato(), "%.0f");
        EXPECT_EQ(la.GetMisura(1)->GetNDecimali(), 0u);
        EXPECT_EQ(la.GetMisura(2)->GetStringaFormato(), "%.1f");
        EXPECT_EQ(la.GetMisura(2)->GetNDecimali(), 1u);
        EXPECT_EQ(la.GetMisura(2)->GetStringaUnita(), a.GetStringaUdm(2));
        EXPECT_EQ(lb.GetMisura(0)->GetStringaFormato(), s.GetFormatoUIVis("Water", "C", 999));

        // A new view of a's measure 0 reaches a's other view only.
        a.m_pDescMisure2[0].b113 = 1;
        CMvqMisura extra(a, 0, 0);
        EXPECT_EQ(la.GetMisura(0)->GetStringaFormato(), "%.1f");
        EXPECT_EQ(la.GetMisura(0)->GetNDecimali(), 1u);
        EXPECT_EQ(lb.GetMisura(0)->GetStringaFormato(), s.GetFormatoUIVis("Water", "C", 999));
    });
}

TEST(MvqMisura, ListLookupsAndValues) {
    Model m;
    Load(m.mvq, Misure());
    CMvqMisure list(m.mvq);
    EXPECT_EQ(list.GetCount(), 3u);
    EXPECT_EQ(list.GetMisura(3), nullptr);
    EXPECT_EQ(list.GetMisura(-1), nullptr);
    EXPECT_EQ(list.GetMisura("Fuel"), list.GetMisura(1));
    EXPECT_EQ(list.GetMisura("none"), list.GetMisura(2));  // the last one visited
    int i = list.GetFirstIdxMisura();
    std::vector<std::string> names;
    while (i >= 0) names.push_back(list.GetNextMisura(i)->GetNome());
    EXPECT_EQ(names, (std::vector<std::string>{"Water", "Fuel", "Last"}));
    const CMvqMisura& w = *list.GetMisura(0);
    EXPECT_FLOAT_EQ(w.GetValCampione(150), 2.5f);
    EXPECT_FLOAT_EQ(w.GetValExactSample(150), 2.0f);
    EXPECT_FLOAT_EQ(w.GetValExactSample(5000), 3.0f);
    m.mvq.m_pDescMisure2[0].res109[1] = 1;  // stepped values
    EXPECT_FLOAT_EQ(w.GetValCampione(150), 2.0f);
    EXPECT_EQ(list.GetMisura(1)->GetValCampione(0), 0.0f);  // one sample
    EXPECT_EQ(list.GetMisura(1)->GetValExactSample(0), 0.0f);
    EXPECT_EQ(w.GetPPrimoCampione(), m.mvq.m_ppFloat[0]);
    EXPECT_EQ(w.GetNCampioni(), 3u);
    EXPECT_EQ(w.GetStringaUnitaFirmware(), "C");

    // An empty list.
    MvqRun none(600);
    none.Lap(100);
    Model e;
    Load(e.mvq, none);
    CMvqMisure empty(e.mvq);
    EXPECT_EQ(empty.GetMisura("Water"), nullptr);
    EXPECT_EQ(empty.GetMisura(0), nullptr);
}

TEST(MvqMisura, FilterBitsFunctionsAndFormula) {
    Model m;
    Load(m.mvq, Misure());
    CMvqMisure list(m.mvq);
    CMvqMisura& w = *list.GetMisura(0);
    struct Case {
        uint16_t word;
        int n, count;
        uint16_t after;
    };
    const Case cases[] = {
        {0x1F, 0, -1, 0x00}, {0xE5, 3, 5, 0xE3}, {0x0400, -1, 0, 0x041F}, {0x00, 17, 0, 0x11}};
    for (const auto& c : cases) {
        m.mvq.m_pDescMisure[0].wSmooth = c.word;
        EXPECT_EQ(w.GetNFiltro(), c.count) << c.word;
        EXPECT_EQ(w.SetNFiltro(c.n), c.n >= 16 ? c.n - 32 : c.n) << c.word;
        EXPECT_EQ(+m.mvq.m_pDescMisure[0].wSmooth, c.after) << c.word;
    }
    EXPECT_EQ(m.mvq.m_dwModificato, 1u);
    m.mvq.m_pDescMisure2[0].dwFunzione = 19;
    EXPECT_EQ(w.GetFunzione(), 0u);
    EXPECT_EQ(w.SetPosizione(4), 4);
    EXPECT_EQ(+m.mvq.m_descprova2.wFunzioniPresenti, 1);
    EXPECT_EQ(w.GetFunzione(), 19u);
    EXPECT_EQ(w.GetPosizione(), 4u);
    std::memset(m.mvq.m_pDescMisure[0].szFormula, 'x', 256);  // unterminated
    EXPECT_EQ(w.GetFormulaMatematica(), std::string(256, 'x'));
    m.mvq.m_pDescMisure[0].dwPredefinita = 2;
    EXPECT_EQ(w.GetFormulaMatematica(), "");
    std::memset(m.mvq.m_pDescMisure[0].szNome, 'N', 20);
    EXPECT_EQ(w.GetNome(), std::string(20, 'N'));
}

TEST(MvqMisura, ChoiceTables) {
    Model m;
    MvqRun r(600);
    const char* units[] = {"C", "USgal", "gal", "bar", "rpm", "xyz", "C", "C"};
    for (const char* u : units) FloatMeasure(r, "M", 999, 2, {0}).Unit(u);
    r.measures[6].rec.wSensore = 1;
    r.measures[7].rec.szUdm[0] = 9;
    r.Lap(100);
    Load(m.mvq, r);
    CMvqMisure list(m.mvq);
    const std::vector<std::list<std::string>> want = {
        {"F"}, {"l", "UKgal"}, {"l", "UKgal"}, {"PSI", "mbar", "kPa"}, {"deg/s", "rad/s"}, {}, {}, {}};
    for (size_t i = 0; i < want.size(); ++i) {
        std::list<std::string> out = {"old"};
        EXPECT_EQ(list.GetMisura(static_cast<int>(i))->CanModifyUnita(out), !want[i].empty()) << i;
        EXPECT_EQ(out, want[i]) << i;
    }
    struct Dec {
        uint16_t sensor;
        uint8_t b111, b112, b114;
        const char* name;
        bool can;
    };
    const Dec decs[] = {{999, 0, 0, 0, "M", true}, {3005, 0, 0, 0, "M", true}, {1, 0, 0, 0, "M", false},
                        {1, 0, 0, 1, "M", true},   {1, 0, 0, 1, "RPM", false}, {999, 1, 0, 0, "M", false},
                        {999, 0, 1, 0, "M", false}};
    for (const auto& d : decs) {
        m.mvq.m_pDescMisure[0].wSensore = d.sensor;
        m.mvq.m_pDescMisure2[0].bNoConversione = d.b111;
        m.mvq.m_pDescMisure2[0].res112 = d.b112;
        m.mvq.m_pDescMisure2[0].b114 = d.b114;
        std::memset(m.mvq.m_pDescMisure[0].szNome, 0, 20);
        std::strcpy(m.mvq.m_pDescMisure[0].szNome, d.name);
        std::list<int> out;
        EXPECT_EQ(list.GetMisura(0)->CanModifyNDec(out), d.can) << d.sensor << d.name;
        EXPECT_EQ(out, d.can ? (std::list<int>{0, 1, 2, 3}) : std::list<int>{}) << d.sensor;
    }
}

TEST(MvqMisura, BinaryUnitFieldsRewritten) {
    struct Case {
        uint16_t sensor;
        uint8_t b1, b2;
        const char want[10];
    };
    const Case cases[] = {
        {3003, 0x20, 0x31, {9, '0', '4', '0', '5', '2', 0, 0, 0, 0}},
        {3007, 0x20, 0x31, {9, '1', '1', '0', '1', '1', 0, 0, 0, 0}},
        {600, 0x20, 0x53, {9, '0', '8', '0', '0', '5', 0, 0, 0, 0}},  // code 800, decimals 5
        {600, 0x21, 0x23, {9, 0x21, 0x23, 0, 0, 0, 0, 0, 0, 0}},      // code 801, decimals 2
    };
    for (const auto& c : cases) {
        MvqRun r(600);
        FloatMeasure(r, "M", c.sensor, 2, {0});
        r.measures[0].rec.b689 = 1;
        char* u = r.measures[0].rec.szUdm;
        std::memset(u, 0, 10);
        u[0] = 11;
        u[1] = static_cast<char>(c.b1);
        u[2] = static_cast<char>(c.b2);
        u[9] = 7;
        r.Lap(100);
        Model m;
        Load(m.mvq, r);
        CMvqMisure list(m.mvq);
        EXPECT_EQ(std::memcmp(m.mvq.m_pDescMisure[0].szUdm, c.want, 10), 0) << c.sensor << " " << int(c.b1);
    }
}

float Param(const CMvqMisura& m, int k, bool& a, bool& c, std::string& label, std::string& key) {
    bool b = true;
    float v = 0;
    switch (k) {
        case 1:
            v = m.GetParametro_1(a, b, c, label, key);
            break;
        case 2:
            v = m.GetParametro_2(a, b, c, label, key);
            break;
        case 3:
            v = m.GetParametro_3(a, b, c, label, key);
            break;
        case 4:
            v = m.GetParametro_4(a, b, c, label, key);
            break;
        default:
            v = m.GetParametro_5(a, b, c, label, key);
            break;
    }
    EXPECT_FALSE(b);
    return v;
}

TEST(MvqMisura, CalibrationParameters) {
    sensors_test::InService(false, [](CSensori& s, CDBSensori&) {
        struct Row {
            uint16_t sensor;
            float p[5];
            int k;
            const char* label;
            const char* key;
            bool a, c;
            float value;
        };
        const float R = -666.0f;
        const Row rows[] = {
            {0,
             {4, 9000, R, 2, 0},
             1,
             "Number of pulses per engine revolution",
             "MSG_MULTFACT",
             false,
             true,
             2},
            {0, {4, 9000, R, 2, 0}, 3, "Modified value", "MSG_MODIFVAL", false, true, 1},
            {0, {4, 9000, R, 2, 0}, 4, "Old value for RPM pulses", "MSG_OLDRPM", false, true, 4},
            {0, {4, 9000, 0, 2, 0}, 4, "Parameter not used.", "MSG_PARNOTUSED", false, true, 2},
            {0, {4, 9000, 0, 2, 0}, 5, "Parameter not used.", "MSG_PARNOTUSED", false, true, 0},
            {1, {1500, 2, 0, 0, 0}, 1, "Wheel circumference (mm):", "MSGAPP_WCIRC_MM", true, false, 1500},
            {1, {1500, 2, R, 1600, 4}, 1, "Wheel circumference (mm):", "MSGAPP_WCIRC_MM", true, false, 1600},
            {93,
             {1500, 2, R, 1600, 4},
             2,
             "Number of magnets (or teeth) per revolution",
             "MSG_NUMMAGNETS",
             true,
             false,
             4},
            {111,
             {1500, 2, R, 1600, 4},
             5,
             "Old value for magnets number",
             "MSG_OLDWHEELPULSE",
             false,
             false,
             2},
            {77,
             {0, 3, R, 0, 6},
             2,
             "Number of pulses per shaft revolution:",
             "MSG_PULSESHAFT",
             true,
             false,
             6},
            {8, {1, 2, 3, 4, 5}, 5, "Top value", "ID_MSGAPP_TOPVALUE", true, false, 5},
            {73, {1, 2, 3, 4, 5}, 4, "Y (1)", "ID_MSGAPP_Y1", true, false, 4},
            {38,
             {1, 2, 3, 4, 5},
             2,
             "Top value pressure sensor [bar]",
             "ID_MSGAPP_TOPVALUEPRESSURESENSOR",
             true,
             false,
             2},
            {98, {1, 2, 3, 4, 5}, 3, "2nd curve coefficient", "MSG_CURVE2", false, false, 3},
            {999, {1, 2, 3, 4, 5}, 2, "Maximum value", "MSG_MAXIMUM", false, false, 2},
            {999, {1, 2, 3, 4, 5}, 3, "Parameter not used.", "MSG_PARNOTUSED", false, false, 3},
        };
        for (const auto& row : rows) {
            MvqRun r(600);
            FloatMeasure(r, "M", row.sensor, 2, {0});
            std::memcpy(r.measures[0].rec.fParametri, row.p, sizeof row.p);
            r.Lap(100);
            CTipoVeicolo v(0, 0);
            CMvq m("app", v, &s, nullptr, -1);
            Load(m, r);
            CMvqMisure list(m);
            bool a = false, c = false;
            std::string label, key;
            EXPECT_FLOAT_EQ(Param(*list.GetMisura(0), row.k, a, c, label, key), row.value)
                << row.sensor << row.k;
            EXPECT_EQ(label, row.label) << row.sensor << " " << row.k;
            EXPECT_EQ(key, row.key) << row.sensor << " " << row.k;
            EXPECT_EQ(a, row.a) << row.sensor << " " << row.k;
            EXPECT_EQ(c, row.c) << row.sensor << " " << row.k;
        }
        // Code 90: ten 16-bit values.
        MvqRun r(600);
        FloatMeasure(r, "M", 90, 2, {0});
        const uint16_t g[10] = {10, 11, 12, 13, 14, 15, 16, 17, 18, 19};
        std::memcpy(r.measures[0].rec.fParametri, g, sizeof g);
        r.Lap(100);
        CTipoVeicolo v(0, 0);
        CMvq m("app", v, &s, nullptr, -1);
        Load(m, r);
        CMvqMisure list(m);
        bool a, c;
        std::string label, key = "x";
        EXPECT_EQ(Param(*list.GetMisura(0), 3, a, c, label, key), 0.0f);
        EXPECT_EQ(label, "[4] 14 - [5] 15");
        EXPECT_EQ(key, "");
    });
}

TEST(MvqMisura, CalibrationSetters) {
    sensors_test::InService(false, [](CSensori& s, CDBSensori&) {
        auto model = [&s](uint16_t sensor, std::vector<float> p, CTipoVeicolo& v) {
            MvqRun r(600);
            FloatMeasure(r, "M", sensor, 2, {0});
            std::memcpy(r.measures[0].rec.fParametri, p.data(), 20);
            r.Lap(100);
            CMvq* m = new CMvq("app", v, &s, nullptr, -1);
            Load(*m, r);
            m->m_pMisure = new CMvqMisure(*m);
            return m;
        };
        auto P = [](CMvq& m) {
            const float* p = m.m_pDescMisure[0].fParametri;
            return std::vector<float>(p, p + 5);
        };
        CTipoVeicolo v(0, 0);
        const float R = -666.0f;
        {
            CMvq* m = model(0, {4, 9000, 0, 0, 0}, v);
            CMvqMisura& x = *m->GetMisure()->GetMisura(0);
            EXPECT_EQ(x.SetParametro_1(2), 0);
            EXPECT_EQ(P(*m), (std::vector<float>{4, 9000, R, 2, 0}));
            EXPECT_EQ(x.SetParametro_1(4), 0);
            EXPECT_EQ(P(*m)[2], 0.0f);
            EXPECT_EQ(x.SetParametro_1(7), 0);  // outside 0 to 6
            EXPECT_EQ(P(*m)[2], 0.0f);
            delete m;
        }
        {
            CMvq* m = model(1, {1500, 2, 0, 0, 0}, v);
            CMvqMisura& x = *m->GetMisure()->GetMisura(0);
            EXPECT_EQ(x.SetParametro_1(1600), 0);
            EXPECT_EQ(P(*m), (std::vector<float>{1500, 2, R, 1600, 2}));
            EXPECT_EQ(x.SetParametro_1(3), 0);  // at least 10
            EXPECT_EQ(P(*m)[3], 10.0f);
            EXPECT_EQ(x.SetParametro_2(5.7f), 1);
            EXPECT_EQ(P(*m), (std::vector<float>{1500, 2, R, 10, 5}));
            EXPECT_EQ(x.SetParametro_2(std::nanf("")), 1);
            EXPECT_EQ(P(*m)[4], 1.0f);
            EXPECT_EQ(x.SetParametro_2(1e20f), 1);
            EXPECT_EQ(P(*m)[4], 2147483647.0f);
            delete m;
        }
        {
            CMvq* m = model(8, {1, 2, 3, 4, 5}, v);
            CMvqMisura& x = *m->GetMisure()->GetMisura(0);
            m->m_dwModificato = 0;
            EXPECT_EQ(x.SetParametro_3(2), 1);
            EXPECT_EQ(x.SetParametro_5(-1), 1);
            EXPECT_EQ(P(*m), (std::vector<float>{1, 2, 0, 4, 0}));
            EXPECT_EQ(m->m_dwModificato, 1u);
            qel::SetLogHook(&Hook);
            g_log.clear();
            m->m_dwModificato = 0;
            EXPECT_EQ(x.SetParametro_4(9), 0);
            EXPECT_EQ(x.SetParametro_2(9), 0);
            EXPECT_EQ(m->m_dwModificato, 0u);
            m->m_pDescMisure[0].wSensore = 45;
            EXPECT_EQ(x.SetParametro_3(9), 1);
            EXPECT_EQ(m->m_dwModificato, 1u);
            qel::SetLogHook(nullptr);
            EXPECT_EQ(g_log, (std::vector<std::string>{"INFO:  SENSORE ERRATO PER SetParametro4: 8\n",
                                                       "INFO:  SENSORE ERRATO PER SetParametro2: 8\n",
                                                       "INFO:  SENSORE ERRATO PER SetParametro3: 45\n"}));
            EXPECT_EQ(P(*m), (std::vector<float>{1, 2, 0, 4, 0}));
            delete m;
        }
    });
}

// ---------------------------------------------------------------------------
// Runs

MvqRun Corse() {
    MvqRun r(600);
    FloatMeasure(r, "Speed", 1, 2, std::vector<float>(10, 1.0f)).Category(3);
    const uint16_t runs[] = {1, 1, 1, 2, 2, 2, 3};
    for (uint16_t n : runs) r.Lap(1000 + n, 1, n);
    r.Run(1);
    r.Run(2);
    r.Run(9);
    return r;
}

TEST(MvqRuns, LapsOfEachRun) {
    Model m;
    Load(m.mvq, Corse());
    CMvqRuns runs(m.mvq, m.vehicle, CFileMvq::QUARTO_MIGLIO);
    ASSERT_EQ(runs.GetCount(), 3u);
    const CMvqRun& r = *runs.GetRun(1);
    EXPECT_EQ(r.GetPrimoGiro(), 3);
    EXPECT_EQ(r.GetUltimoGiro(), 5);
    EXPECT_EQ(r.GetNGiri(), 3);
    EXPECT_EQ(r.GetInizio(), +m.mvq.m_pDatiGiro[3].dwTinit);
    EXPECT_EQ(r.GetDurata(), 3u * 1002);
    EXPECT_EQ(r.GetDurataRun(), 3u * 1002);
    EXPECT_EQ(r.GetTipoSpazio(), CFileMvq::QUARTO_MIGLIO);
    EXPECT_EQ(runs.GetRun(0)->GetPrimoGiro(), 0);
    EXPECT_EQ(runs.GetRun(0)->GetUltimoGiro(), 2);
    // A number on no lap.
    EXPECT_EQ(runs.GetRun(2)->GetPrimoGiro(), 0);
    EXPECT_EQ(runs.GetRun(2)->GetUltimoGiro(), 0);
    // Run -1: (2^64 - 1) mod 3 = 0.
    EXPECT_EQ(runs.GetRun(-1), runs.GetRun(0));
    EXPECT_EQ(runs.GetRun(4), runs.GetRun(1));
    EXPECT_EQ(r.GetIdxMisuraFromName("Speed"), 0u);
    EXPECT_EQ(r.GetIdxMisuraFromName("speed"), 0xFFFFFFFFu);
    EXPECT_FALSE(r.IsMostrato());
    // The forwarding operations call every run; none computes yet.
    EXPECT_FALSE(runs.CalcolaMisuraVelocitaJuniorDragster(0));
    EXPECT_FALSE(runs.CalcolaMisuraFlagFIA(0, -1, -1, -1, -1, -1));
    EXPECT_FALSE(runs.EsportaAsciiPerTcr());

    // Without run records: an empty list.
    m.mvq.m_descprova2.nRun = 0;
    CMvqRuns none(m.mvq, m.vehicle, CFileMvq::SPAZIO_NORMALE);
    EXPECT_EQ(none.GetCount(), 0u);
    EXPECT_EQ(none.GetRun(-1), nullptr);
    EXPECT_EQ(none.GetRun(0), nullptr);
    EXPECT_TRUE(none.CalcolaMisuraLimiterFMI(0));
}

TEST(MvqRuns, DragsterPartnersAndTexts) {
    MvqRun file = Corse();
    ST_RUNINFO_DRAG& d = reinterpret_cast<ST_RUNINFO_DRAG&>(file.runs[0]);
    d.dw0060 = 1234;
    d.dw0330 = 5000;
    d.dwDecimi[3] = 49999;
    d.dwTempo121 = 0xFFFFFFFFu;
    std::memset(d.szNome, 'x', sizeof d.szNome);  // unterminated
    for (int type : {4, 1}) {
        Model m;
        m.vehicle = CTipoVeicolo(type, 0);
        Load(m.mvq, file);
        CMvqRuns runs(m.mvq, m.vehicle, CFileMvq::SPAZIO_NORMALE);
        const ST_RUNINFO_DRAG& got = *runs.GetRun(0)->GetRunDrag();
        EXPECT_EQ(+got.dwDecimi[2], type == 4 ? 12340u : 0u);
        EXPECT_EQ(+got.dwDecimi[3], 49999u);
        EXPECT_EQ(+got.dwDecimi[11], type == 4 ? 0xFFFFFFF6u : 0u);
        CMvqRun& r = *runs.GetRun(0);
        r.SetTime0060(60, 600);
        const uint8_t* p = reinterpret_cast<const uint8_t*>(r.GetRunINFO());
        uint32_t ms, tenths;
        std::memcpy(&ms, p + 515, 4);
        std::memcpy(&tenths, p + 1301, 4);
        EXPECT_EQ(ms, 60u);
        EXPECT_EQ(tenths, 600u);
        r.SetTimeRpm121Time(7, 70);
        std::memcpy(&ms, p + 1289, 4);
        std::memcpy(&tenths, p + 1337, 4);
        EXPECT_EQ(ms, 7u);
        EXPECT_EQ(tenths, 70u);
        r.ImpostaNomeDefault();
        EXPECT_STREQ(got.szNome, "Run 1");
        r.ImpostaNoteWeatherDefault();
        EXPECT_STREQ(got.szNote, "Insert here your weather information comments.");
        m.mvq.m_descprova.nDistcode = 0;
        r.MostraCanaleVelocita();
        EXPECT_EQ(+m.mvq.m_pDescMisure[0].qwMantieniValori, 1u);
        m.mvq.m_descprova.nDistcode = 5;
        r.MostraCanaleVelocita();  // no reference: nothing
    }
}

}  // namespace
