/*
 * Lets tests open a path and receive a parser whose content they wrote themselves. A test
 * registers a path with a filler or a failure mode, and the factory hook then looks the path up in
 * a shared registry, counts the request and builds the matching parser or throws. The hook is a
 * static function without an object, so the registry is global and lives from the construction of
 * a FakeFactory to its destruction. The remaining helpers fill a parser with channels, laps and
 * GPS records that have predictable times.
 */
#include "support.h"

#include <dirent.h>
#include <ftw.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "Telvano.h"
#include "TestParserHook.h"

// The path is registered before it is opened, because the factory returns null for paths it does
// not know. A failed open is recorded without ending the test, and the handle is returned even
// then.
int OpenFileTest::Open(const std::string& name, TestParser::Filler fill) {
    const std::string p = m_dir.file(name);
    m_factory.Register(p, std::move(fill));
    const int h = open_file(p.c_str());
    EXPECT_GT(h, 0);
    return h;
}

int TestParser::s_parsed = 0;

CParsedChannel* TestParser::AddChannel(const std::string& name, const std::string& units, u64 intervalUs,
                                       const std::vector<std::pair<u64, float>>& samples) {
    // The channel's number is the list size before it is added, so channels are numbered 0, 1, 2
    // in order of creation.
    CParsedChannel* c = new CParsedChannel(name, GetNomeFileDaImportare(), static_cast<s32>(m_canali.size()),
                                           GetFilterChannels());
    c->SetStrUnits(units);
    c->SetIntervallo(intervalUs);
    for (const auto& s : samples) c->AddValore(s.first, s.second);
    // Closes the channel once the last sample is in; samples have to be added before this call.
    c->ChiusoAggiuntaValori();
    m_canali.push_back(c);
    return c;
}

// Finds or creates the lap, so a second call for the same numbers overwrites its times. The marker
// is set equal to the end, and nothing checks that start plus lapTime matches it.
SVqLap* TestParser::AddLap(int session, int lap, u64 start, u64 lapTime, u64 end) {
    SVqLap* l = AssicuraPresenzaGiro(session, lap);
    l->inizio = start;
    l->tempoGiro = lapTime;
    l->fine = end;
    l->marker = end;
    return l;
}

// Leaves the lap number in the map with a null pointer. The lap is created first so that both the
// session and its entry exist before they are reached through the maps.
void TestParser::AddNullLap(int session, int lap) {
    AssicuraPresenzaGiro(session, lap);
    // A reference to the map's own pointer: with a plain copy, the map would keep the address of
    // the deleted lap.
    SVqLap*& l = m_sessioni[session]->giri[lap];
    delete l;
    l = nullptr;
}

namespace {

enum class Kind { Filler, NotCParser, Throw };
struct Entry {
    Kind kind = Kind::Filler;
    TestParser::Filler filler;
    // The defaults 0 and -1 equal what Created and LastCode return for an unknown path, so a
    // registered path that was never opened looks the same.
    int created = 0;
    int code = -1;
};
std::map<std::string, Entry>& Registry() {
    static std::map<std::string, Entry> r;
    return r;
}

// A parser that is not built on CParser.
class ForeignParser : public IVqParser {
  public:
    // Reports 1 without reading anything; the getters below return empty members or null.
    int ParsaFile() override { return 1; }
    void SetMd5(const std::string&) override {}
    const std::string& GetMd5() const override { return m_s; }
    std::list<IVqChannel*>& GetCanali() override { return m_c; }
    std::map<int, SVqSession*>& GetSessioniAndGiri() override { return m_m; }
    const std::string& GetVehicleName() const override { return m_s; }
    const std::string& GetTrackName() const override { return m_s; }
    const std::string& GetRacerName() const override { return m_s; }
    const std::string& GetChampionshipName() const override { return m_s; }
    const std::string& GetVenueType() const override { return m_s; }
    const MappaIdents& GetIdentsMain() const override { return m_i; }
    const MappaIdents& GetIdentsNet() const override { return m_i; }
    const struct tm* GetPDataOra() const override { return &m_t; }
    const std::string& GetNomeFileDaImportare() const override { return m_s; }
    CGPSSamples* GetBestGpsTrace() override { return nullptr; }
    CGPSSamples* GetGpsTrace(const std::string&) override { return nullptr; }
    void GetGpsTraceTags(std::set<std::string>&) override {}
    void GetFileProdotti(std::list<std::string>&) override {}
    std::vector<tag_SOdometro2G>& GetOdometri() override { return m_o; }
    // Returns the same vector as GetOdometri, so a change made through one shows in the other.
    std::vector<tag_SOdometro2G>& GetOdometriExtra() override { return m_o; }
    std::map<std::string, float>* GetGenericNameValParamsFloat() override { return nullptr; }
    eVqFormatiInput GetInputFileFormat() override { return kVqFormatoJvq; }

  private:
    std::string m_s;
    std::list<IVqChannel*> m_c;
    std::map<int, SVqSession*> m_m;
    MappaIdents m_i;
    struct tm m_t {};
    std::vector<tag_SOdometro2G> m_o;
};

}  // namespace

// Starts from an empty registry and then installs the hook. Use one instance at a time: a second
// would wipe the first one's paths, and destroying either removes the hook for both.
FakeFactory::FakeFactory() {
    Registry().clear();
    TelvanoSetFabbricaParserPerTest(&FakeFactory::Make);
}

FakeFactory::~FakeFactory() {
    TelvanoSetFabbricaParserPerTest(nullptr);
    Registry().clear();
}

// Registering a path again changes what it produces but keeps its creation count and last code.
void FakeFactory::Register(const std::string& path, TestParser::Filler f) {
    Entry& e = Registry()[path];
    e.kind = Kind::Filler;
    e.filler = std::move(f);
}

void FakeFactory::RegisterNotCParser(const std::string& path) {
    Registry()[path].kind = Kind::NotCParser;
}

void FakeFactory::RegisterThrow(const std::string& path) {
    Registry()[path].kind = Kind::Throw;
}

int FakeFactory::Created(const std::string& path) const {
    // Uses find, because operator[] would add the path as a filler entry and Make would then build
    // a parser for it.
    auto it = Registry().find(path);
    return it == Registry().end() ? 0 : it->second.created;
}

int FakeFactory::LastCode(const std::string& path) const {
    auto it = Registry().find(path);
    return it == Registry().end() ? -1 : it->second.code;
}

IVqParser* FakeFactory::Make(const std::string& path, eVqFormatiInput code) {
    auto it = Registry().find(path);
    if (it == Registry().end()) return nullptr;
    // Counted before the outcome is chosen, so a request that ends in an exception is included.
    ++it->second.created;
    it->second.code = code;
    switch (it->second.kind) {
        case Kind::NotCParser:
            return new ForeignParser();
        case Kind::Throw:
            throw std::runtime_error("factory failure");
        default:
            // The filler is passed without being moved out of the entry, so opening the same path
            // again still finds it.
            return new TestParser(path, it->second.filler);
    }
}

// mclk drives both clocks: the time of week is a fixed base plus mclk, so mclk 9500 gives
// 345609500. Records built with rising mclk therefore stay consistent in GPS time as well.
_t_QEL_GPS_SOL_Msg GpsRecord(u32 mclk, u8 fix, u32 pAccCm) {
    _t_QEL_GPS_SOL_Msg r;
    r.mclk = mclk;
    r.sol.gpsFix = fix;
    r.sol.week = 2086;
    r.sol.iTOW = 345600000u + mclk;
    r.sol.ecefX = 448000000;  // a point on the Earth's surface, cm
    r.sol.ecefY = 85000000;
    r.sol.ecefZ = 448000000;
    r.sol.pAcc = pAccCm;
    r.sol.numSV = 9;
    return r;
}

// lastMs is included when a step lands on it: 0 to 250 by 100 gives 0, 100 and 200. stepMs must be
// above zero or the loop does not advance. A name already in use extends the existing trace.
CGPSSamples* AddGpsTrace(TestParser& p, const std::string& name, u32 firstMs, u32 lastMs, u32 stepMs,
                         u32 pAccCm) {
    CGPSSamples* g = p.DammiGPS(name, nullptr);
    for (u32 t = firstMs; t <= lastMs; t += stepMs) g->AddSampleQelByHandle(GpsRecord(t, 3, pAccCm));
    return g;
}
