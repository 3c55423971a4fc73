// The exported C interface: the table of open files, opening and closing,
// and the queries on identity, laps, channels and GPS channels.
#include "Telvano.h"

#include <unistd.h>

#include <algorithm>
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

// Swallows an exception that a destructor lets out, so cleanup paths can go on to free the next
// object. Deleting null does nothing, so callers need no check.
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

// Destroys the parser and the merged view of a record, in that order.
void Libera(SFileJvq& f) {
    // Each pointer is nulled once its object is gone, so a second call on the same record does
    // nothing.
    Distruggi(f.parser);
    f.parser = nullptr;
    Distruggi(f.superParser);
    f.superParser = nullptr;
}

// The open files by handle. Files still open when the process ends are
// closed then, each only in the process that opened it: a forked child that
// exits leaves its parent's files alone.
struct STabellaFile {
    // A std::map node stays where it is when others are added or erased, so a pointer from Trova
    // holds until that very handle is erased.
    std::map<int, SFileJvq> mappa;
    ~STabellaFile() {
        // open_file stores the process id in each record. A forked child inherits the parent's
        // records with the parent's id and skips them, while files it opened itself carry its own
        // id and are freed.
        const pid_t io = getpid();
        for (auto& kv : mappa) {
            if (kv.second.processo == io) {
                Libera(kv.second);
            } else {
                // Another process's file, left as it is; kept reachable.
                static std::vector<SFileJvq>* const lasciati = new (std::nothrow) std::vector<SFileJvq>();
                // The vector is never deleted, so the record copied into it outlives the clear
                // below.
                try {
                    if (lasciati) lasciati->push_back(kv.second);
                } catch (...) {
                }
            }
        }
        mappa.clear();
    }
};

STabellaFile g_tabella;
// The last handle given out. It only grows, so handles start at 1 and the number of a closed file
// or failed open does not come back. That leaves 0 and the negative values free for error results.
int g_idx = 0;

#ifdef TELVANO_TEST_HOOKS
FabbricaParserTest g_fabbricaTest = nullptr;
int g_guastoTest = kGuastoNessuno;
#endif

// Whether the test hook makes this step of open_file fail (once).
bool GuastoPerTest(int passo) {
#ifdef TELVANO_TEST_HOOKS
    if (g_guastoTest != passo) return false;
    g_guastoTest = kGuastoNessuno;
    return true;
#else
    (void)passo;
    return false;
#endif
}

// Uses find rather than operator[], which would insert an empty record for an unknown handle.
SFileJvq* Trova(int handle) {
    auto it = g_tabella.mappa.find(handle);
    return it == g_tabella.mappa.end() ? nullptr : &it->second;
}

// The length test must come first, because the unsigned subtraction would wrap for a string
// shorter than the suffix. For "a.jvq" and ".jvq", 5 - 4 = 1 and the comparison starts at position
// 1.
bool FinisceCon(const std::string& s, const char* suffix) {
    const std::string x(suffix);
    return s.size() >= x.size() && s.compare(s.size() - x.size(), x.size(), x) == 0;
}

// Compares a lower-cased copy, so "RUN.JVQ" gives kVqFormatoJvq. An unknown extension is not
// refused here: it goes on to the parser factory as kVqFormatoSconosciuto.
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

// The lap with the first running number not smaller than k (laps counted
// over all sessions in order, null entries included but never selected).
const SVqLap* TrovaGiro(std::map<int, SVqSession*>& sessioni, int k) {
    // Numbers run on from one session to the next: with 3 laps in the first session and 2 in the
    // second, k = 3 gives the first lap of the second.
    s64 numero = 0;
    for (auto& sv : sessioni) {
        if (!sv.second) continue;
        for (auto& lv : sv.second->giri) {
            const s64 n = numero++;
            // The test is >= and not ==, so the number of a null entry leads to the next real lap:
            // with entry 1 null, k = 1 returns lap 2. A negative k returns the first real lap.
            if (lv.second && n >= k) return lv.second;
        }
    }
    return nullptr;
}

// Runs a query on the record of a handle: -1 for an unknown handle and for
// an exception.
template <typename F>
int SulFile(int handle, F query) {
    // Exceptions stop here because the callers are behind a C interface and could not handle one.
    try {
        SFileJvq* f = Trova(handle);
        return f ? query(*f) : -1;
    } catch (...) {
        return -1;
    }
}

// The same for a query that needs the merged view: -2 without it.
template <typename F>
int SullaVista(int handle, F query) {
    return SulFile(handle, [&](SFileJvq& f) { return f.superParser ? query(f, *f.superParser) : -2; });
}

// The lap of a lap query: 1 when found, else the query's result, 0 (no
// session) or -1 (no such lap).
int CercaGiro(CSuperParser& sp, int lap, const SVqLap*& g) {
    // No sessions at all is tested first, to keep its result 0 apart from the -1 of a lap number
    // past the end.
    auto& sessioni = sp.GetSessioniAndGiri();
    if (sessioni.empty()) return 0;
    g = TrovaGiro(sessioni, lap);
    return g ? 1 : -1;
}

// The same for a lap query: 0 without sessions, -1 for no such lap.
template <typename F>
int SulGiro(int handle, int lap, F query) {
    // Together with the layers below, -1 can mean an unknown handle, an exception or no such lap,
    // and -2 no merged view. The query runs only with a real lap.
    return SullaVista(handle, [&](SFileJvq& f, CSuperParser& sp) {
        const SVqLap* g = nullptr;
        const int r = CercaGiro(sp, lap, g);
        return r == 1 ? query(f, sp, *g) : r;
    });
}

// End of a lap's range [inizio, Fine), us.
u64 Fine(const SVqLap& g) {
    // Built from tempoGiro, not from the lap's own fine field, so the range agrees with the
    // duration get_lap_info reports. A lap starting at 5,000,000 with a time of 90,000,000 ends at
    // 95,000,000.
    return g.inizio + g.tempoGiro;
}

// How many of `disponibili` samples a capacity n takes (none when n <= 0).
u64 Quanti(int n, u64 disponibili) {
    // The sign is tested before the cast: -1 turned into a u64 would be huge, and min would then
    // let all the samples through.
    return n <= 0 ? 0 : std::min(static_cast<u64>(n), disponibili);
}

// A channel index is the position in the merged list, counted from 0. An index past the end gives
// null.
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
        // Channels without values take no index, which keeps the numbering in step with the count
        // from get_GPS_channels_count. With sizes 100, 0 and 100, channel 1 is the third entry.
        if (c.valori.empty()) continue;
        if (i++ == channel) return &c;
    }
    return nullptr;
}

// A text of the merged view: null for an unknown handle or no merged view.
const char* TestoVista(int handle, const std::string& (CSuperParser::*testo)() const) {
    // The result points into the string the getter refers to, not into a copy, so the caller must
    // not free it or use it after the file is closed.
    try {
        SFileJvq* f = Trova(handle);
        if (!f || !f->superParser) return nullptr;
        return (f->superParser->*testo)().c_str();
    } catch (...) {
        return nullptr;
    }
}

// A text of a merged channel: null also when no channel has the index.
const char* TestoCanale(int handle, int channel, const std::string& (CSuperChannel::*testo)() const) {
    try {
        SFileJvq* f = Trova(handle);
        if (!f || !f->superParser) return nullptr;
        CSuperChannel* c = TrovaCanale(f->superParser, channel);
        return c ? (c->*testo)().c_str() : nullptr;
    } catch (...) {
        return nullptr;
    }
}

// A text of a derived GPS channel: null for an unknown handle, an empty
// cache or an index that names no channel.
const char* TestoCanaleGps(int handle, int channel, std::string SValoriGpsChanFloat::*testo) {
    // Reads the cache that get_GPS_channels_count fills, so names and units are null until that
    // call has succeeded.
    try {
        SFileJvq* f = Trova(handle);
        if (!f || f->gpsFloat.empty()) return nullptr;
        const SValoriGpsChanFloat* c = TrovaCanaleGps(*f, channel);
        return c ? (c->*testo).c_str() : nullptr;
    } catch (...) {
        return nullptr;
    }
}

// A text of the raw GPS channel table: null for an unknown handle, an empty
// cache or an index outside the table.
const char* TestoCanaleRaw(int handle, int channel, const char* (*testo)(int)) {
    // The raw cache comes from get_GPS_raw_channels_count. Until it holds samples, even a valid
    // index gives null.
    SFileJvq* f = Trova(handle);
    return f && !f->gpsRaw.empty() ? testo(channel) : nullptr;
}

// Largest number of points of the derived grid of a trace: from 0 to its
// latest good solution, every period.
u64 PuntiGriglia(const IVqGpsTrace& g, u64 period) {
    // Scans for the maximum, so the order of the samples does not matter. The period must not be
    // zero.
    std::vector<const _t_QEL_GPS_SOL_Msg*> buoni;
    g.GetGoodSamples(buoni);
    u64 ultimo = 0;
    for (const _t_QEL_GPS_SOL_Msg* r : buoni)
        if (r->timestamp_usec() > ultimo) ultimo = r->timestamp_usec();
    // An upper bound: a latest time of 1,000,000 us and a period of 10,000 give 100 + 2 = 102, one
    // more than the 101 points from 0 to the end inclusive. Without good samples it is 2.
    return ultimo / period + 2;
}

}  // namespace

#ifdef TELVANO_TEST_HOOKS
// Stays in force for later opens until replaced, unlike the failure set below, which is used up
// when it strikes.
void TelvanoSetFabbricaParserPerTest(FabbricaParserTest f) {
    g_fabbricaTest = f;
}

void TelvanoSetGuastoPerTest(int guasto) {
    g_guastoTest = guasto;
}
#endif

extern "C" {

// A fixed text and not the compiler's date macro, so a rebuild does not change what hosts read.
const char* get_library_date(void) {
    return "Jan 24 2020";
}

const char* get_library_time(void) {
    return "16:36:19";
}

// Returns the handle, or 0 when parsing fails. The negative results tell the stage: -2 for a null
// path, no handle left or no parser, -3 for a parser that is not a CParser, -4 for no merged view,
// -5 for a record not stored. The record holds raw pointers, so each exit after creation must free
// what exists by then.
int open_file(const char* path) {
    if (!path) return -2;
    int handle = 0;
    SFileJvq rec;
    IVqParser* parser = nullptr;
    try {
        const std::string p(path);
        // Opening the same path again returns the existing handle. Nothing counts the opens, so
        // one close ends it for both users. Paths are compared as text, so two spellings of one
        // file get two handles.
        for (const auto& kv : g_tabella.mappa)
            if (kv.second.path == p) return kv.first;
        // Checked before the increment, since going past INT_MAX would overflow a signed int.
        if (g_idx == INT_MAX) return -2;
        handle = ++g_idx;
        rec.path = p;
        rec.processo = getpid();
        parser = CreaParser(p, FormatoDaPath(p));
    } catch (...) {
        Distruggi(parser);
        return -2;
    }
    if (!parser) return -2;

    CParser* cp = nullptr;
    // parser and cp now name the same object, so the failure paths below delete it through parser
    // alone.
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
        if (GuastoPerTest(4)) throw std::bad_alloc();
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
        if (GuastoPerTest(5)) throw std::bad_alloc();
        // Stored before parsing. The table entry and rec hold the same two pointers, so each
        // object must be deleted through just one of them.
        g_tabella.mappa[handle] = rec;
        inserito = g_tabella.mappa.count(handle) != 0;
    } catch (...) {
        inserito = false;
    }
    if (!inserito) {
        // operator[] may have added an empty record before the assignment threw. Erasing a handle
        // that is absent does nothing, so both cases end without an entry.
        g_tabella.mappa.erase(handle);
        Distruggi(parser);
        Distruggi(rec.superParser);
        return -5;
    }

    bool ok = false;
    try {
        // Merging comes after parsing because it works on what the parser has read. The single
        // parser gets the key 0.0.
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
        // The handle leaves the table before its objects are deleted, so no lookup can reach freed
        // memory.
        g_tabella.mappa.erase(handle);
        Distruggi(parser);
        Distruggi(rec.superParser);
        return 0;
    }
    return handle;
}

// Returns the handle itself on success. Texts and other pointers obtained through this handle must
// not be used afterwards.
int close_file_i(int handle) {
    SFileJvq* f = Trova(handle);
    if (!f) return -1;
    // The contents are freed before the erase, because f points into the record that the erase
    // destroys.
    Libera(*f);
    g_tabella.mappa.erase(handle);
    return handle;
}

int close_file_n(const char* path) {
    if (!path) return -2;
    try {
        const std::string p(path);
        // Returns at once from inside the loop: close_file_i erases the entry kv refers to, so the
        // iteration cannot go on. The path must be the text given to open_file.
        for (const auto& kv : g_tabella.mappa)
            if (kv.second.path == p) return close_file_i(kv.first);
    } catch (...) {
    }
    return -2;
}

// ---------------------------------------------------------------------------
// Identity, laps and channels

const char* get_vehicle_name(int handle) {
    return TestoVista(handle, &CSuperParser::GetVehicleName);
}

const char* get_track_name(int handle) {
    return TestoVista(handle, &CSuperParser::GetTrackName);
}

const char* get_racer_name(int handle) {
    return TestoVista(handle, &CSuperParser::GetRacerName);
}

const char* get_championship_name(int handle) {
    return TestoVista(handle, &CSuperParser::GetChampionshipName);
}

const char* get_venue_type_name(int handle) {
    return TestoVista(handle, &CSuperParser::GetVenueType);
}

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
    return SullaVista(handle, [](SFileJvq&, CSuperParser& sp) {
        u64 n = 0;
        // Null laps are counted too, which matches the numbering in TrovaGiro, while null sessions
        // are skipped in both.
        for (auto& sv : sp.GetSessioniAndGiri())
            if (sv.second) n += sv.second->giri.size();
        // Capped, because a larger count could turn negative in the cast and read as an error.
        return n > static_cast<u64>(INT_MAX) ? INT_MAX : static_cast<int>(n);
    });
}

// Gives seconds: 1,500,000 us becomes 1.5.
int get_lap_info(int handle, int lap, double* start, double* duration) {
    return SullaVista(handle, [&](SFileJvq&, CSuperParser& sp) {
        const SVqLap* g = nullptr;
        // No session and no such lap both become 0 here, and the outputs are left untouched.
        if (CercaGiro(sp, lap, g) != 1) return 0;
        *start = static_cast<double>(g->inizio) * 1e-6;
        *duration = static_cast<double>(g->tempoGiro) * 1e-6;
        return 1;
    });
}

int get_channels_count(int handle) {
    return SullaVista(handle, [](SFileJvq&, CSuperParser& sp) {
        const size_t n = sp.GetCanaliParsati().size();
        return n > static_cast<size_t>(INT_MAX) ? INT_MAX : static_cast<int>(n);
    });
}

const char* get_channel_name(int handle, int channel) {
    return TestoCanale(handle, channel, &CSuperChannel::GetName);
}

const char* get_channel_units(int handle, int channel) {
    return TestoCanale(handle, channel, &CSuperChannel::GetStrUnits);
}

int get_channel_samples_count(int handle, int channel) {
    return SullaVista(handle, [&](SFileJvq&, CSuperParser& sp) {
        CSuperChannel* c = TrovaCanale(&sp, channel);
        return c ? static_cast<int>(c->GetNumValori()) : -3;
    });
}

// times and values belong to the caller, and each needs room for n entries.
int get_channel_samples(int handle, int channel, double* times, double* values, int n) {
    return SullaVista(handle, [&](SFileJvq&, CSuperParser& sp) {
        CSuperChannel* c = TrovaCanale(&sp, channel);
        return c ? c->GetValori_dd_non_alloc(times, values, n) : -3;
    });
}

int get_lap_channel_samples_count(int handle, int lap, int channel) {
    // For these two lap queries -2 means no merged view or no such channel. The whole-session
    // queries use -3 for the channel.
    return SulGiro(handle, lap, [&](SFileJvq&, CSuperParser& sp, const SVqLap& g) {
        CSuperChannel* c = TrovaCanale(&sp, channel);
        return c ? static_cast<int>(c->GetNumValoriFromTo(g.inizio, Fine(g))) : -2;
    });
}

int get_lap_channel_samples(int handle, int lap, int channel, double* times, double* values, int n) {
    return SulGiro(handle, lap, [&](SFileJvq&, CSuperParser& sp, const SVqLap& g) {
        CSuperChannel* c = TrovaCanale(&sp, channel);
        return c ? c->GetValoriFromTo_dd_non_alloc(g.inizio, Fine(g), times, values, n) : -2;
    });
}

// ---------------------------------------------------------------------------
// Derived GPS channels

int get_GPS_channels_count(int handle) {
    // Fills the vectors the other derived GPS queries read, so it has to be called before them.
    return SullaVista(handle, [](SFileJvq& f, CSuperParser& sp) {
        // A later computation would give the same cache again.
        if (f.gpsCanali >= 0) return f.gpsCanali;
        std::string nome;
        IVqGpsTrace* g = sp.GetBestGpsTrace(nome);
        if (!g) return -3;
        const u64 punti = PuntiGriglia(*g, f.periodoGps);
        // Checked before the grid is built, so one far-off timestamp cannot demand enormous
        // vectors. The limit is 48 * 3600 * 100 = 17,280,000 points, and INT_MAX applies because
        // counts are returned as int.
        if (punti > kMaxPuntiGps || punti > static_cast<u64>(INT_MAX)) return -3;
        bool ok = false;
        // Caught here and not left to SulFile, so that the cleanup below still runs. Half-filled
        // vectors would look like a finished cache to the queries that test gpsFloat for
        // emptiness.
        try {
            ok = g->GetValoriDinamicaEvery(f.periodoGps, 0, 1, f.gpsFloat, f.gpsDouble, f.gpsTempi);
        } catch (...) {
            ok = false;
        }
        if (!ok) {
            // Swapping with a temporary gives the memory back, where clear would usually keep the
            // capacity.
            std::vector<SValoriGpsChanFloat>().swap(f.gpsFloat);
            std::vector<SValoriGpsChanDouble>().swap(f.gpsDouble);
            std::vector<u64>().swap(f.gpsTempi);
            return -3;
        }
        int n = 0;
        for (const SValoriGpsChanFloat& c : f.gpsFloat)
            if (!c.valori.empty()) ++n;
        f.gpsCanali = n;
        return n;
    });
}

const char* get_GPS_channel_name(int handle, int channel) {
    return TestoCanaleGps(handle, channel, &SValoriGpsChanFloat::nome);
}

const char* get_GPS_channel_units(int handle, int channel) {
    return TestoCanaleGps(handle, channel, &SValoriGpsChanFloat::udm);
}

int get_GPS_channel_samples_count(int handle, int channel) {
    return SulFile(handle, [&](SFileJvq& f) {
        if (f.gpsFloat.empty()) return -2;
        const SValoriGpsChanFloat* c = TrovaCanaleGps(f, channel);
        return c ? static_cast<int>(c->valori.size()) : -3;
    });
}

int get_GPS_channel_samples(int handle, int channel, double* times, double* values, int n) {
    return SulFile(handle, [&](SFileJvq& f) {
        if (f.gpsFloat.empty()) return -2;
        const SValoriGpsChanFloat* c = TrovaCanaleGps(f, channel);
        if (!c) return -4;
        // Takes the smallest of the three lengths: 500 values, 480 times and n = 1000 give 480.
        // With n <= 0 nothing is written and the result is 0.
        const u64 m = Quanti(n, std::min<u64>(c->valori.size(), f.gpsTempi.size()));
        for (u64 i = 0; i < m; ++i) {
            times[i] = static_cast<double>(f.gpsTempi[i]) * 1e-6;
            values[i] = static_cast<double>(c->valori[i]);
        }
        return static_cast<int>(m);
    });
}

int get_lap_GPS_channel_samples_count(int handle, int lap, int channel) {
    return SullaVista(handle, [&](SFileJvq& f, CSuperParser& sp) {
        // Tested before the lap, so a missing cache gives -3 even when the lap does not exist
        // either.
        if (f.gpsFloat.empty()) return -3;
        const SVqLap* g = nullptr;
        if (const int r = CercaGiro(sp, lap, g); r != 1) return r;
        if (!TrovaCanaleGps(f, channel)) return -4;
        // The count uses the time grid alone, which the channels share, so the channel index only
        // has to be valid.
        return static_cast<int>(f.GetNumValoriGPSFromTo(g->inizio, Fine(*g)));
    });
}

int get_lap_GPS_channel_samples(int handle, int lap, int channel, double* times, double* values, int n) {
    return SulGiro(handle, lap, [&](SFileJvq& f, CSuperParser&, const SVqLap& g) {
        // An empty cache has no separate result here: no channel is found in it, which gives -4.
        const SValoriGpsChanFloat* c = TrovaCanaleGps(f, channel);
        return c ? f.GetValoriGPSFromTo_dd_non_alloc(*c, g.inizio, Fine(g), times, values, n) : -4;
    });
}

// ---------------------------------------------------------------------------
// Raw GPS channels

int get_GPS_raw_channels_count(int handle) {
    return SullaVista(handle, [](SFileJvq& f, CSuperParser& sp) {
        std::string nome;
        IVqGpsTrace* g = sp.GetBestGpsTrace(nome);
        if (!g) return -3;
        // Rebuilt on each call, unlike the derived cache. It holds pointers to the messages, not
        // copies.
        f.gpsRaw.clear();
        g->GetGoodSamples(f.gpsRaw);
        // The number of channels is fixed, so it is returned even when no good sample was found.
        // The raw sample queries then answer -2 or, for a lap count, -3.
        return SFileJvq::kNumCanaliRaw;
    });
}

const char* get_GPS_raw_channel_name(int handle, int channel) {
    return TestoCanaleRaw(handle, channel, &SFileJvq::NomeCanaleRaw);
}

const char* get_GPS_raw_channel_units(int handle, int channel) {
    return TestoCanaleRaw(handle, channel, &SFileJvq::UnitaCanaleRaw);
}

int get_GPS_raw_channel_samples_count(int handle, int channel) {
    return SulFile(handle, [&](SFileJvq& f) {
        if (f.gpsRaw.empty()) return -2;
        if (channel < 0 || channel >= SFileJvq::kNumCanaliRaw) return -3;
        return static_cast<int>(f.gpsRaw.size());
    });
}

int get_GPS_raw_channel_samples(int handle, int channel, double* times, double* values, int n) {
    return SulFile(handle, [&](SFileJvq& f) {
        if (f.gpsRaw.empty()) return -2;
        if (channel < 0 || channel >= SFileJvq::kNumCanaliRaw) return -4;
        const u64 m = Quanti(n, f.gpsRaw.size());
        for (u64 i = 0; i < m; ++i) {
            // mclk is in milliseconds, unlike the microseconds of the derived grid: 12,500 becomes
            // 12.5 s.
            times[i] = static_cast<double>(f.gpsRaw[i]->mclk) * 0.001;
            values[i] = SFileJvq::ValoreCanaleRaw(*f.gpsRaw[i], channel);
        }
        return static_cast<int>(m);
    });
}

// The channel index is not examined.
int get_lap_GPS_raw_channel_samples_count(int handle, int lap, int) {
    // Every raw channel has one value per solution, so the count within a lap is the same for each
    // of them.
    return SullaVista(handle, [&](SFileJvq& f, CSuperParser& sp) {
        if (f.gpsRaw.empty()) return -3;
        const SVqLap* g = nullptr;
        if (const int r = CercaGiro(sp, lap, g); r != 1) return r;
        return static_cast<int>(f.GetNumCampioniGPSFromTo(g->inizio, Fine(*g)));
    });
}

int get_lap_GPS_raw_channel_samples(int handle, int lap, int channel, double* times, double* values, int n) {
    return SulGiro(handle, lap, [&](SFileJvq& f, CSuperParser&, const SVqLap& g) {
        return f.GetCampioniGPSFromTo_dd_non_alloc(channel, g.inizio, Fine(g), times, values, n);
    });
}

}  // extern "C"
