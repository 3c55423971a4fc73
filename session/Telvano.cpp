// The exported C interface: the table of open files, opening and closing,
// and the queries on identity, laps, channels and GPS channels.
#include "Telvano.h"

#include <climits>
#include <map>
#include <new>
#include <string>
#include <vector>

#include "FileJvq.h"
#include "GestInfoWIP.h"
#include "GPSSamples.h"
#include "Parser.h"
#include "SuperParser.h"
#include "i-string-transform.h"

#ifdef TELVANO_TEST_HOOKS
#include "TestParserHook.h"
#endif

namespace {

// Longest derived GPS grid served: 48 hours at the 10 ms period.
const u64 kMaxPuntiGps = 48ull * 3600ull * 100ull;

// The open files by handle. Files still open when the process ends are
// closed then, so that no temporary sample store is left behind.
struct STabellaFile {
    std::map<int, SFileJvq> mappa;
    ~STabellaFile() {
        for (auto& kv : mappa) {
            try {
                delete kv.second.parser;
            } catch (...) {
            }
            kv.second.parser = nullptr;
            try {
                delete kv.second.superParser;
            } catch (...) {
            }
            kv.second.superParser = nullptr;
        }
        mappa.clear();
    }
};

STabellaFile g_tabella;
int g_idx = 0;

#ifdef TELVANO_TEST_HOOKS
FabbricaParserTest g_fabbricaTest = nullptr;
#endif

SFileJvq* Trova(int handle) {
    auto it = g_tabella.mappa.find(handle);
    return it == g_tabella.mappa.end() ? nullptr : &it->second;
}

bool FinisceCon(const std::string& s, const char* suffix) {
    const std::string x(suffix);
    return s.size() >= x.size() && s.compare(s.size() - x.size(), x.size(), x) == 0;
}

eVqFormatiInput FormatoDaPath(const std::string& path) {
    std::string l = path;
    CTrasform::ToLower(l);
    if (FinisceCon(l, ".jvq")) return kVqFormatoJvq;
    if (FinisceCon(l, ".jvz")) return kVqFormatoJvz;
    if (FinisceCon(l, ".mvq")) return kVqFormatoMvq;
    return kVqFormatoSconosciuto;
}

IVqParser* CreaParser(const std::string& path, eVqFormatiInput code) {
#ifdef TELVANO_TEST_HOOKS
    if (g_fabbricaTest) return g_fabbricaTest(path, code);
#endif
    return IVqParser::CreateParser(IGestInfoWIP::GetReferenceOfDummyGWIP(), path, code, nullptr, false);
}

void Distruggi(IVqParser* p) {
    try {
        delete p;
    } catch (...) {
    }
}

void Distruggi(CSuperParser* s) {
    try {
        delete s;
    } catch (...) {
    }
}

// The lap with the first running number not smaller than k (laps counted
// over all sessions in order, null entries included but never selected).
const SVqLap* TrovaGiro(std::map<int, SVqSession*>& sessioni, int k) {
    s64 numero = 0;
    for (auto& sv : sessioni) {
        if (!sv.second) continue;
        for (auto& lv : sv.second->giri) {
            const s64 n = numero++;
            if (lv.second && n >= k) return lv.second;
        }
    }
    return nullptr;
}

CSuperChannel* TrovaCanale(CSuperParser* sp, int channel) {
    if (channel < 0) return nullptr;
    int i = 0;
    for (CSuperChannel* c : sp->GetCanaliParsati())
        if (i++ == channel) return c;
    return nullptr;
}

const SValoriGpsChanFloat* TrovaCanaleGps(const SFileJvq& f, int channel) {
    if (channel < 0) return nullptr;
    int i = 0;
    for (const SValoriGpsChanFloat& c : f.gpsFloat) {
        if (c.valori.empty()) continue;
        if (i++ == channel) return &c;
    }
    return nullptr;
}

// Largest number of points of the derived grid of a trace: from 0 to its
// latest good solution, every period.
u64 PuntiGriglia(const IVqGpsTrace& g, u64 period) {
    std::vector<const _t_QEL_GPS_SOL_Msg*> buoni;
    g.GetGoodSamples(buoni);
    u64 ultimo = 0;
    for (const _t_QEL_GPS_SOL_Msg* r : buoni)
        if (r->timestamp_usec() > ultimo) ultimo = r->timestamp_usec();
    return ultimo / period + 2;
}

}  // namespace

#ifdef TELVANO_TEST_HOOKS
void TelvanoSetFabbricaParserPerTest(FabbricaParserTest f) {
    g_fabbricaTest = f;
}
#endif

extern "C" {

const char* get_library_date(void) {
    return "Jan 24 2020";
}

const char* get_library_time(void) {
    return "16:36:19";
}

int open_file(const char* path) {
    if (!path) return -2;
    int handle = 0;
    SFileJvq rec;
    IVqParser* parser = nullptr;
    try {
        const std::string p(path);
        for (const auto& kv : g_tabella.mappa)
            if (kv.second.path == p) return kv.first;
        if (g_idx == INT_MAX) return -2;
        handle = ++g_idx;
        rec.path = p;
        parser = CreaParser(p, FormatoDaPath(p));
    } catch (...) {
        Distruggi(parser);
        return -2;
    }
    if (!parser) return -2;

    CParser* cp = nullptr;
    try {
        cp = dynamic_cast<CParser*>(parser);
    } catch (...) {
        cp = nullptr;
    }
    if (!cp) {
        Distruggi(parser);
        return -3;
    }
    rec.parser = cp;

    try {
        rec.superParser = new CSuperParser();
    } catch (...) {
        rec.superParser = nullptr;
    }
    if (!rec.superParser) {
        Distruggi(parser);
        return -4;
    }

    bool inserito = false;
    try {
        g_tabella.mappa[handle] = rec;
        inserito = g_tabella.mappa.count(handle) != 0;
    } catch (...) {
        inserito = false;
    }
    if (!inserito) {
        g_tabella.mappa.erase(handle);
        Distruggi(parser);
        Distruggi(rec.superParser);
        return -5;
    }

    bool ok = false;
    try {
        if (cp->ParsaFile() == 1) {
            std::map<double, IVqParser*> parsers;
            parsers[0.0] = cp;
            rec.superParser->UnisciParser(parsers);
            ok = true;
        }
    } catch (...) {
        ok = false;
    }
    if (!ok) {
        g_tabella.mappa.erase(handle);
        Distruggi(parser);
        Distruggi(rec.superParser);
        return 0;
    }
    return handle;
}

int close_file_i(int handle) {
    SFileJvq* f = Trova(handle);
    if (!f) return -1;
    if (f->parser) {
        Distruggi(f->parser);
        f->parser = nullptr;
    }
    if (f->superParser) {
        Distruggi(f->superParser);
        f->superParser = nullptr;
    }
    g_tabella.mappa.erase(handle);
    return handle;
}

int close_file_n(const char* path) {
    if (!path) return -2;
    try {
        const std::string p(path);
        for (const auto& kv : g_tabella.mappa)
            if (kv.second.path == p) return close_file_i(kv.first);
    } catch (...) {
    }
    return -2;
}

// ---------------------------------------------------------------------------
// Identity, laps and channels

#define TELVANO_TESTO(funzione, getter)                \
    const char* funzione(int handle) {                 \
        try {                                          \
            SFileJvq* f = Trova(handle);               \
            if (!f || !f->superParser) return nullptr; \
            return f->superParser->getter().c_str();   \
        } catch (...) {                                \
            return nullptr;                            \
        }                                              \
    }

TELVANO_TESTO(get_vehicle_name, GetVehicleName)
TELVANO_TESTO(get_track_name, GetTrackName)
TELVANO_TESTO(get_racer_name, GetRacerName)
TELVANO_TESTO(get_championship_name, GetChampionshipName)
TELVANO_TESTO(get_venue_type_name, GetVenueType)

#undef TELVANO_TESTO

const struct tm* get_date_and_time(int handle) {
    try {
        SFileJvq* f = Trova(handle);
        if (!f || !f->superParser) return nullptr;
        return f->superParser->GetPDataOra();
    } catch (...) {
        return nullptr;
    }
}

int get_laps_count(int handle) {
    try {
        SFileJvq* f = Trova(handle);
        if (!f) return -1;
        if (!f->superParser) return -2;
        u64 n = 0;
        for (auto& sv : f->superParser->GetSessioniAndGiri())
            if (sv.second) n += sv.second->giri.size();
        return n > static_cast<u64>(INT_MAX) ? INT_MAX : static_cast<int>(n);
    } catch (...) {
        return -1;
    }
}

int get_lap_info(int handle, int lap, double* start, double* duration) {
    try {
        SFileJvq* f = Trova(handle);
        if (!f) return -1;
        if (!f->superParser) return -2;
        auto& sessioni = f->superParser->GetSessioniAndGiri();
        if (sessioni.empty()) return 0;
        const SVqLap* g = TrovaGiro(sessioni, lap);
        if (!g) return 0;
        *start = static_cast<double>(g->inizio) * 1e-6;
        *duration = static_cast<double>(g->tempoGiro) * 1e-6;
        return 1;
    } catch (...) {
        return -1;
    }
}

int get_channels_count(int handle) {
    try {
        SFileJvq* f = Trova(handle);
        if (!f) return -1;
        if (!f->superParser) return -2;
        const size_t n = f->superParser->GetCanaliParsati().size();
        return n > static_cast<size_t>(INT_MAX) ? INT_MAX : static_cast<int>(n);
    } catch (...) {
        return -1;
    }
}

const char* get_channel_name(int handle, int channel) {
    try {
        SFileJvq* f = Trova(handle);
        if (!f || !f->superParser) return nullptr;
        CSuperChannel* c = TrovaCanale(f->superParser, channel);
        return c ? c->GetName().c_str() : nullptr;
    } catch (...) {
        return nullptr;
    }
}

const char* get_channel_units(int handle, int channel) {
    try {
        SFileJvq* f = Trova(handle);
        if (!f || !f->superParser) return nullptr;
        CSuperChannel* c = TrovaCanale(f->superParser, channel);
        return c ? c->GetStrUnits().c_str() : nullptr;
    } catch (...) {
        return nullptr;
    }
}

int get_channel_samples_count(int handle, int channel) {
    try {
        SFileJvq* f = Trova(handle);
        if (!f) return -1;
        if (!f->superParser) return -2;
        CSuperChannel* c = TrovaCanale(f->superParser, channel);
        if (!c) return -3;
        return static_cast<int>(c->GetNumValori());
    } catch (...) {
        return -1;
    }
}

int get_channel_samples(int handle, int channel, double* times, double* values, int n) {
    try {
        SFileJvq* f = Trova(handle);
        if (!f) return -1;
        if (!f->superParser) return -2;
        CSuperChannel* c = TrovaCanale(f->superParser, channel);
        if (!c) return -3;
        return c->GetValori_dd_non_alloc(times, values, n);
    } catch (...) {
        return -1;
    }
}

int get_lap_channel_samples_count(int handle, int lap, int channel) {
    try {
        SFileJvq* f = Trova(handle);
        if (!f) return -1;
        if (!f->superParser) return -2;
        auto& sessioni = f->superParser->GetSessioniAndGiri();
        if (sessioni.empty()) return 0;
        const SVqLap* g = TrovaGiro(sessioni, lap);
        if (!g) return -1;
        CSuperChannel* c = TrovaCanale(f->superParser, channel);
        if (!c) return -2;
        return static_cast<int>(c->GetNumValoriFromTo(g->inizio, g->inizio + g->tempoGiro));
    } catch (...) {
        return -1;
    }
}

int get_lap_channel_samples(int handle, int lap, int channel, double* times, double* values, int n) {
    try {
        SFileJvq* f = Trova(handle);
        if (!f) return -1;
        if (!f->superParser) return -2;
        auto& sessioni = f->superParser->GetSessioniAndGiri();
        if (sessioni.empty()) return 0;
        const SVqLap* g = TrovaGiro(sessioni, lap);
        if (!g) return -1;
        CSuperChannel* c = TrovaCanale(f->superParser, channel);
        if (!c) return -2;
        return c->GetValoriFromTo_dd_non_alloc(g->inizio, g->inizio + g->tempoGiro, times, values, n);
    } catch (...) {
        return -1;
    }
}

// ---------------------------------------------------------------------------
// Derived GPS channels

int get_GPS_channels_count(int handle) {
    try {
        SFileJvq* f = Trova(handle);
        if (!f) return -1;
        if (!f->superParser) return -2;
        std::string nome;
        IVqGpsTrace* g = f->superParser->GetBestGpsTrace(nome);
        if (!g) return -3;
        const u64 punti = PuntiGriglia(*g, f->periodoGps);
        if (punti > kMaxPuntiGps || punti > static_cast<u64>(INT_MAX)) return -3;
        bool ok = false;
        try {
            ok = g->GetValoriDinamicaEvery(f->periodoGps, 0, 1, f->gpsFloat, f->gpsDouble, f->gpsTempi);
        } catch (...) {
            ok = false;
        }
        if (!ok) {
            std::vector<SValoriGpsChanFloat>().swap(f->gpsFloat);
            std::vector<SValoriGpsChanDouble>().swap(f->gpsDouble);
            std::vector<u64>().swap(f->gpsTempi);
            return -3;
        }
        int n = 0;
        for (const SValoriGpsChanFloat& c : f->gpsFloat)
            if (!c.valori.empty()) ++n;
        return n;
    } catch (...) {
        return -1;
    }
}

const char* get_GPS_channel_name(int handle, int channel) {
    try {
        SFileJvq* f = Trova(handle);
        if (!f || f->gpsFloat.empty()) return nullptr;
        const SValoriGpsChanFloat* c = TrovaCanaleGps(*f, channel);
        return c ? c->nome.c_str() : nullptr;
    } catch (...) {
        return nullptr;
    }
}

const char* get_GPS_channel_units(int handle, int channel) {
    try {
        SFileJvq* f = Trova(handle);
        if (!f || f->gpsFloat.empty()) return nullptr;
        const SValoriGpsChanFloat* c = TrovaCanaleGps(*f, channel);
        return c ? c->udm.c_str() : nullptr;
    } catch (...) {
        return nullptr;
    }
}

int get_GPS_channel_samples_count(int handle, int channel) {
    try {
        SFileJvq* f = Trova(handle);
        if (!f) return -1;
        if (f->gpsFloat.empty()) return -2;
        const SValoriGpsChanFloat* c = TrovaCanaleGps(*f, channel);
        if (!c) return -3;
        return static_cast<int>(c->valori.size());
    } catch (...) {
        return -1;
    }
}

int get_GPS_channel_samples(int handle, int channel, double* times, double* values, int n) {
    try {
        SFileJvq* f = Trova(handle);
        if (!f) return -1;
        if (f->gpsFloat.empty()) return -2;
        const SValoriGpsChanFloat* c = TrovaCanaleGps(*f, channel);
        if (!c) return -4;
        if (n <= 0) return 0;
        u64 m = static_cast<u64>(n);
        if (c->valori.size() < m) m = c->valori.size();
        if (f->gpsTempi.size() < m) m = f->gpsTempi.size();
        for (u64 i = 0; i < m; ++i) {
            times[i] = static_cast<double>(f->gpsTempi[i]) * 1e-6;
            values[i] = static_cast<double>(c->valori[i]);
        }
        return static_cast<int>(m);
    } catch (...) {
        return -1;
    }
}

int get_lap_GPS_channel_samples_count(int handle, int lap, int channel) {
    try {
        SFileJvq* f = Trova(handle);
        if (!f) return -1;
        if (!f->superParser) return -2;
        if (f->gpsFloat.empty()) return -3;
        auto& sessioni = f->superParser->GetSessioniAndGiri();
        if (sessioni.empty()) return 0;
        const SVqLap* g = TrovaGiro(sessioni, lap);
        if (!g) return -1;
        if (!TrovaCanaleGps(*f, channel)) return -4;
        return static_cast<int>(f->GetNumValoriGPSFromTo(g->inizio, g->inizio + g->tempoGiro));
    } catch (...) {
        return -1;
    }
}

int get_lap_GPS_channel_samples(int handle, int lap, int channel, double* times, double* values, int n) {
    try {
        SFileJvq* f = Trova(handle);
        if (!f) return -1;
        if (!f->superParser) return -2;
        auto& sessioni = f->superParser->GetSessioniAndGiri();
        if (sessioni.empty()) return 0;
        const SVqLap* g = TrovaGiro(sessioni, lap);
        if (!g) return -1;
        const SValoriGpsChanFloat* c = TrovaCanaleGps(*f, channel);
        if (!c) return -4;
        return f->GetValoriGPSFromTo_dd_non_alloc(*c, g->inizio, g->inizio + g->tempoGiro, times, values, n);
    } catch (...) {
        return -1;
    }
}

// ---------------------------------------------------------------------------
// Raw GPS channels

int get_GPS_raw_channels_count(int handle) {
    try {
        SFileJvq* f = Trova(handle);
        if (!f) return -1;
        if (!f->superParser) return -2;
        std::string nome;
        IVqGpsTrace* g = f->superParser->GetBestGpsTrace(nome);
        if (!g) return -3;
        f->gpsRaw.clear();
        g->GetGoodSamples(f->gpsRaw);
        return SFileJvq::kNumCanaliRaw;
    } catch (...) {
        return -1;
    }
}

const char* get_GPS_raw_channel_name(int handle, int channel) {
    SFileJvq* f = Trova(handle);
    if (!f || f->gpsRaw.empty()) return nullptr;
    return SFileJvq::NomeCanaleRaw(channel);
}

const char* get_GPS_raw_channel_units(int handle, int channel) {
    SFileJvq* f = Trova(handle);
    if (!f || f->gpsRaw.empty()) return nullptr;
    return SFileJvq::UnitaCanaleRaw(channel);
}

int get_GPS_raw_channel_samples_count(int handle, int channel) {
    SFileJvq* f = Trova(handle);
    if (!f) return -1;
    if (f->gpsRaw.empty()) return -2;
    if (channel < 0 || channel >= SFileJvq::kNumCanaliRaw) return -3;
    return static_cast<int>(f->gpsRaw.size());
}

int get_GPS_raw_channel_samples(int handle, int channel, double* times, double* values, int n) {
    SFileJvq* f = Trova(handle);
    if (!f) return -1;
    if (f->gpsRaw.empty()) return -2;
    u64 m = n <= 0 ? 0 : static_cast<u64>(n);
    if (f->gpsRaw.size() < m) m = f->gpsRaw.size();
    if (channel < 0 || channel >= SFileJvq::kNumCanaliRaw) return -4;
    for (u64 i = 0; i < m; ++i) {
        times[i] = static_cast<double>(f->gpsRaw[i]->mclk) * 0.001;
        values[i] = SFileJvq::ValoreCanaleRaw(*f->gpsRaw[i], channel);
    }
    return static_cast<int>(m);
}

int get_lap_GPS_raw_channel_samples_count(int handle, int lap, int channel) {
    (void)channel;
    try {
        SFileJvq* f = Trova(handle);
        if (!f) return -1;
        if (!f->superParser) return -2;
        if (f->gpsRaw.empty()) return -3;
        auto& sessioni = f->superParser->GetSessioniAndGiri();
        if (sessioni.empty()) return 0;
        const SVqLap* g = TrovaGiro(sessioni, lap);
        if (!g) return -1;
        return static_cast<int>(f->GetNumCampioniGPSFromTo(g->inizio, g->inizio + g->tempoGiro));
    } catch (...) {
        return -1;
    }
}

int get_lap_GPS_raw_channel_samples(int handle, int lap, int channel, double* times, double* values, int n) {
    try {
        SFileJvq* f = Trova(handle);
        if (!f) return -1;
        if (!f->superParser) return -2;
        auto& sessioni = f->superParser->GetSessioniAndGiri();
        if (sessioni.empty()) return 0;
        const SVqLap* g = TrovaGiro(sessioni, lap);
        if (!g) return -1;
        return f->GetCampioniGPSFromTo_dd_non_alloc(channel, g->inizio, g->inizio + g->tempoGiro, times,
                                                    values, n);
    } catch (...) {
        return -1;
    }
}

}  // extern "C"
