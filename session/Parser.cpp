/*
 * Holds what the parsers collect from one data file (channels, GPS traces by name, sessions with
 * their laps and splits) and owns those objects until destruction. Descriptive data goes into a
 * current session, made on the first write, and getters fall back to an empty string, null or a
 * parser-level date while there is none. The first lap requested moves that session into the
 * numbered map, where further sessions join it. Once loaded, traces can be pruned, laps chained
 * end to end, and the times of traces, parsed channels, laps and splits shifted together.
 */
#include "Parser.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <limits>
#include <new>

#include "GPSSamples-libxml2.h"
#include "GPSSamples.h"
#include "strconv.h"
#include "sw_arch.h"

namespace {

// The name getters return references, so their fallback has to be an object that outlives the
// call; a local string would leave the caller with a dangling reference.
const std::string& Vuota() {
    return SStringaEmpty::StringaEmpty();
}

}  // namespace

CParser::CParser(const std::string& path)
    : m_path(path), m_filterChannels(true), m_lastLap(nullptr), m_sessioneCorrente(nullptr) {
    std::memset(&m_dataOra, 0, sizeof(m_dataOra));
}

// The two strings are joined as they are, so folder must already end with its separator: "/data/"
// and "a.bin" give "/data/a.bin".
CParser::CParser(const std::string& folder, const std::string& name) : CParser(folder + name) {}

CParser::CParser(const std::string& path, const std::vector<SVqCanaleDaConsiderare*>*) : CParser(path) {}

CParser::~CParser() {
    for (auto& kv : m_gps) delete kv.second;
    m_gps.clear();
    for (IVqChannel* c : m_canali) delete c;
    m_canali.clear();
    // The current session may also be in m_sessioni, put there by AssicuraPresenzaGiro. The flag
    // records whether the loop has deleted it, so that it is deleted exactly once: without the
    // flag it would be freed twice, or leaked when no lap was ever requested.
    bool corrente = false;
    for (auto& kv : m_sessioni) {
        if (kv.second == m_sessioneCorrente) corrente = true;
        delete kv.second;
    }
    m_sessioni.clear();
    if (!corrente) delete m_sessioneCorrente;
    m_sessioneCorrente = nullptr;
    m_lastLap = nullptr;
    for (const SFileDaRimuovere& f : m_daRimuovere) {
        struct stat st;
        // A file goes only if this process registered it, so a forked child destroying its copy
        // leaves the parent's file in place. The path must also still name the same regular file
        // by device and inode: one replaced since is kept, and lstat looks at a symbolic link
        // itself, not at its target.
        if (f.processo == getpid() && lstat(f.path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
            st.st_dev == f.dev && st.st_ino == f.ino)
            unlink(f.path.c_str());
    }
}

void CParser::AddFileDaRimuovere(const std::string& path, dev_t dev, ino_t ino) {
    m_daRimuovere.push_back(SFileDaRimuovere{path, dev, ino, getpid()});
}

// CalcolaStatisticheGiri runs on every session at each call, because laps may have changed since
// the last one. The result is the live map, not a copy.
std::map<int, SVqSession*>& CParser::GetSessioniAndGiri() {
    for (auto& kv : m_sessioni)
        if (kv.second) kv.second->CalcolaStatisticheGiri();
    return m_sessioni;
}

const std::string& CParser::GetVehicleName() const {
    return m_sessioneCorrente ? m_sessioneCorrente->vehicleName : Vuota();
}

const std::string& CParser::GetTrackName() const {
    return m_sessioneCorrente ? m_sessioneCorrente->trackName : Vuota();
}

const std::string& CParser::GetRacerName() const {
    return m_sessioneCorrente ? m_sessioneCorrente->racerName : Vuota();
}

const std::string& CParser::GetChampionshipName() const {
    return m_sessioneCorrente ? m_sessioneCorrente->championshipName : Vuota();
}

const std::string& CParser::GetVenueType() const {
    return m_sessioneCorrente ? m_sessioneCorrente->venueType : Vuota();
}

const std::string& CParser::GetRaceMode() const {
    return m_sessioneCorrente ? m_sessioneCorrente->raceMode : Vuota();
}

const std::string& CParser::GetPerformanceDetails() const {
    return m_sessioneCorrente ? m_sessioneCorrente->performanceDetails : Vuota();
}

const std::string& CParser::GetTrackType() const {
    return m_sessioneCorrente ? m_sessioneCorrente->trackType : Vuota();
}

// The pointer leads into the current session or into the parser itself, so it must not be used
// after the parser is gone.
const struct tm* CParser::GetPDataOra() const {
    return m_sessioneCorrente ? &m_sessioneCorrente->dataOra : &m_dataOra;
}

CGPSSamples* CParser::GetBestGpsTrace() {
    std::string name;
    return GetBestGpsTrace(name);
}

// The most accurate trace: the smallest positive mean position accuracy
// (which grows as accuracy gets worse); the first by name among equals.
CGPSSamples* CParser::GetBestGpsTrace(std::string& name) {
    CGPSSamples* scelta = nullptr;
    double best = 0.0;
    for (auto& kv : m_gps) {
        if (!kv.second) continue;
        double acc = kv.second->GetAccuracy();
        // The negated test also skips a NaN. If one became best, acc < best would be false for
        // each later trace and the NaN would win.
        if (!(acc > 0.0)) continue;
        if (!scelta || acc < best) {
            scelta = kv.second;
            best = acc;
            // Written only when a trace is chosen, so the caller's name stays unchanged when the
            // result is null.
            name = kv.first;
        }
    }
    return scelta;
}

// Uses find, since operator[] would add a null entry for an unknown name. The trace stays owned by
// the parser.
CGPSSamples* CParser::GetGpsTrace(const std::string& name) {
    auto it = m_gps.find(name);
    return it == m_gps.end() ? nullptr : it->second;
}

// "GPS" is offered even when there are no traces. The set is added to, not cleared.
void CParser::GetGpsTraceTags(std::set<std::string>& tags) {
    tags.insert("GPS");
    for (auto& kv : m_gps) tags.insert(kv.first);
}

void CParser::GetFileProdotti(std::list<std::string>& files) {
    files.insert(files.end(), m_fileProdotti.begin(), m_fileProdotti.end());
}

std::map<std::string, float>* CParser::GetGenericNameValParamsFloat() {
    return m_sessioneCorrente ? &m_sessioneCorrente->paramsFloat : nullptr;
}

std::map<std::string, std::string>* CParser::GetGenericNameValParamsText() {
    return m_sessioneCorrente ? &m_sessioneCorrente->paramsText : nullptr;
}

std::map<std::string, s32>* CParser::GetGenericNameValParamsS32() {
    return m_sessioneCorrente ? &m_sessioneCorrente->paramsS32 : nullptr;
}

// The new session is not in m_sessioni yet; it is reachable only through m_sessioneCorrente until
// the first lap request files it under a number.
SVqSession* CParser::AssicuraSessioneCorrente() {
    if (!m_sessioneCorrente) m_sessioneCorrente = new SVqSession();
    return m_sessioneCorrente;
}

void CParser::SetVehicleName(const std::string& s) {
    AssicuraSessioneCorrente()->vehicleName = s;
}

void CParser::SetTrackName(const std::string& s) {
    AssicuraSessioneCorrente()->trackName = s;
}

void CParser::SetRacerName(const std::string& s) {
    AssicuraSessioneCorrente()->racerName = s;
}

void CParser::SetChampionshipName(const std::string& s) {
    AssicuraSessioneCorrente()->championshipName = s;
}

void CParser::SetVenueType(const std::string& s) {
    AssicuraSessioneCorrente()->venueType = s;
}

void CParser::SetRaceMode(const std::string& s) {
    AssicuraSessioneCorrente()->raceMode = s;
}

void CParser::SetPerformanceDetails(const std::string& s) {
    AssicuraSessioneCorrente()->performanceDetails = s;
}

void CParser::SetTrackType(const std::string& s) {
    AssicuraSessioneCorrente()->trackType = s;
}

const _s_trk_info* CParser::GetTrack() const {
    return m_sessioneCorrente ? &m_sessioneCorrente->track : nullptr;
}

// Copies sizeof(_s_trk_info) bytes, so record must point to at least that many. The name and
// position are then taken from the copy. A null record changes nothing and creates no session.
void CParser::SetTrack(const _s_trk_info* record) {
    if (!record) return;
    SVqSession* s = AssicuraSessioneCorrente();
    std::memcpy(static_cast<void*>(&s->track), record, sizeof(_s_trk_info));
    SetTrackName(s->track.GetNome());
    m_trackPos = s->track.punti[0];
}

// A repeated name overwrites the earlier value. Each value type has its own map, so one name can
// hold a float, a text and an integer at once.
void CParser::AttachGenericNameValParams(const std::string& name, float v) {
    AssicuraSessioneCorrente()->paramsFloat[name] = v;
}

void CParser::AttachGenericNameValParams(const std::string& name, const std::string& v) {
    AssicuraSessioneCorrente()->paramsText[name] = v;
}

void CParser::AttachGenericNameValParams(const std::string& name, s32 v) {
    AssicuraSessioneCorrente()->paramsS32[name] = v;
}

void CParser::AttachGenericNameValParams(const std::wstring& name, float v) {
    AttachGenericNameValParams(IStrConv::convert_unicode_to_stringa(name), v);
}

void CParser::AttachGenericNameValParams(const std::wstring& name, const std::string& v) {
    AttachGenericNameValParams(IStrConv::convert_unicode_to_stringa(name), v);
}

void CParser::AttachGenericNameValParams(const std::wstring& name, s32 v) {
    AttachGenericNameValParams(IStrConv::convert_unicode_to_stringa(name), v);
}

void CParser::AddFileProdotto(const std::string& path) {
    m_fileProdotti.push_back(path);
}

// With nothing to measure, tMin stays at the largest u64 and tMax at 0, so tMin > tMax tells the
// caller that no time was found. The period is the longest interval among the channels that have
// samples.
void CParser::GetTempiMinMax(u64& tMin, u64& tMax, s16& week, u32& tow, u64& period) {
    tMin = std::numeric_limits<u64>::max();
    tMax = 0;
    period = 0;
    for (IVqChannel* c : m_canali) {
        if (!c || c->GetNumValori() == 0) continue;
        if (c->GetTempoMinimo() < tMin) tMin = c->GetTempoMinimo();
        if (c->GetTempoMassimo() > tMax) tMax = c->GetTempoMassimo();
        if (c->GetIntervallo() > period) period = c->GetIntervallo();
    }
    // The latest last GPS time of the traces that hold records.
    week = 0;
    tow = 0;
    for (auto& kv : m_gps) {
        CGPSSamples* g = kv.second;
        if (!g) continue;
        if (g->GetTempoMinimo() < tMin) tMin = g->GetTempoMinimo();
        if (g->GetTempoMassimo() > tMax) tMax = g->GetTempoMassimo();
        if (!g->IsTracciaValida()) continue;
        s16 w = 0;
        u32 t = 0;
        g->GetUltimoTempoGPS(w, t);
        // The week decides first and tow only breaks a tie: week 2 with tow 5 is later than week 1
        // with tow 900.
        if (w > week || (w == week && t > tow)) {
            week = w;
            tow = t;
        }
    }
    for (auto& kv : GetSessioniAndGiri()) {
        if (!kv.second) continue;
        for (auto& lv : kv.second->giri) {
            const SVqLap* lap = lv.second;
            if (!lap) continue;
            // The start is derived from the marker and the lap time, not read from lap->inizio,
            // which AggiustaGiri fills in only after calling this method. A marker at 95000000
            // with a lap time of 90000000 gives 5000000.
            u64 inizio = lap->marker - lap->tempoGiro;
            if (inizio < tMin) tMin = inizio;
            if (lap->fine > tMax) tMax = lap->fine;
        }
    }
}

SVqLap* CParser::AssicuraPresenzaGiro(int s, int l) {
    SVqSession* sess = nullptr;
    // The first lap adopts the session the setters have been filling, so its names and parameters
    // stay with it. After SetVehicleName, a request for session 1 files that same object under 1,
    // while a later request for session 2 creates a fresh one and leaves m_sessioneCorrente on the
    // first.
    if (m_sessioni.empty() && m_sessioneCorrente) {
        sess = m_sessioneCorrente;
        sess->numero = s;
        m_sessioni[s] = sess;
    } else {
        auto it = m_sessioni.find(s);
        if (it != m_sessioni.end() && it->second) {
            sess = it->second;
        } else {
            sess = new (std::nothrow) SVqSession();
            if (!sess) return nullptr;
            sess->numero = s;
            m_sessioni[s] = sess;
        }
    }
    if (!m_sessioneCorrente) m_sessioneCorrente = sess;
    // The reference adds a null entry for a new lap and is then filled. If the allocation fails,
    // the null entry remains and null is returned, which is why loops over giri test each pointer.
    SVqLap*& lap = sess->giri[l];
    if (!lap) lap = new (std::nothrow) SVqLap();
    return lap;
}

// dataBase is used only when the trace is created; for an existing name it is ignored. The map is
// touched only after the allocation succeeds, so a failure adds no entry.
CGPSSamples* CParser::DammiGPS(const std::string& name, const u8* dataBase) {
    auto it = m_gps.find(name);
    if (it != m_gps.end() && it->second) return it->second;
    CGPSSamples* g = new (std::nothrow) CGPSSamplesLibXml2(dataBase);
    if (!g) return nullptr;
    m_gps[name] = g;
    return g;
}

// Looks only at the first list: if that one is empty the result is null, even when later lists
// have entries.
const FW_INFOIDENT_2G* CParser::GetInfoIdent() const {
    if (m_identsMain.empty()) return nullptr;
    const auto& lista = m_identsMain.begin()->second;
    return lista.empty() ? nullptr : &lista.front();
}

void CParser::GetEcuInfo(std::list<SEcuInfo>& out) const {
    out.insert(out.end(), m_ecu.begin(), m_ecu.end());
}

void CParser::SetDataOra(const struct tm& t) {
    m_dataOra = t;
    AssicuraSessioneCorrente()->dataOra = t;
}

// The date is read into a scratch copy, so m_dataOra keeps its value when no trace qualifies or
// GetDataOra fails.
void CParser::SetDataOraDaGPS() {
    CGPSSamples* g = GetBestGpsTrace();
    struct tm t;
    std::memset(&t, 0, sizeof(t));
    if (g && g->GetDataOra(t)) m_dataOra = t;
}

// Pointers obtained earlier from DammiGPS or GetGpsTrace dangle if their trace is dropped here.
// erase supplies the next iterator, as the erased one can no longer be advanced.
void CParser::AggiustaGPSs() {
    for (auto it = m_gps.begin(); it != m_gps.end();) {
        if (!it->second || !it->second->IsTracciaValida()) {
            delete it->second;
            it = m_gps.erase(it);
        } else {
            ++it;
        }
    }
}

void CParser::AggiustaGiri() {
    u64 tMin = 0, tMax = 0, period = 0;
    s16 week = 0;
    u32 tow = 0;
    GetTempiMinMax(tMin, tMax, week, tow, period);
    bool primo = true;
    u64 fine = 0;
    for (auto& kv : m_sessioni) {
        if (!kv.second) continue;
        for (auto& lv : kv.second->giri) {
            SVqLap* lap = lv.second;
            if (!lap) continue;
            // Laps are chained without gaps, across sessions too: with tMin 1000 and laps ending
            // at 5000 and 9000, the starts become 1000 and 5000.
            lap->inizio = primo ? tMin : fine;
            primo = false;
            fine = lap->fine;
        }
    }
}

void CParser::ImpostaNuovoInizio(u64 oldStart, u64 newStart, u64 lastLapEnd) {
    for (auto& kv : m_gps)
        if (kv.second) kv.second->ImpostaNuovoInizio(oldStart, newStart);
    for (IVqChannel* c : m_canali) {
        CParsedChannel* pc = dynamic_cast<CParsedChannel*>(c);
        if (pc) pc->ImpostaNuovoInizio(oldStart, newStart);
    }
    // Unsigned arithmetic lets one addition move times either way: from 5000 to 2000, d is 2^64 -
    // 3000, and 7000 + d wraps to 4000.
    const u64 d = newStart - oldStart;
    SVqLap* ultimo = nullptr;
    for (auto& kv : m_sessioni) {
        if (!kv.second) continue;
        for (auto& lv : kv.second->giri) {
            SVqLap* lap = lv.second;
            if (!lap) continue;
            lap->inizio += d;
            lap->fine += d;
            lap->marker += d;
            for (auto& sv : lap->splits) {
                SVqSplit* sp = sv.second;
                if (!sp) continue;
                sp->inizio += d;
                sp->fine += d;
                sp->marker += d;
            }
            ultimo = lap;
        }
    }
    // lastLapEnd is already on the new time base, so it is set after the loop; set earlier, it
    // would be shifted by d as well.
    if (ultimo) ultimo->fine = lastLapEnd;
    for (auto& v : m_indici) v.tempo += d;
}

// Only the GPS traces take the new start; channels, laps and m_indici keep their times, unlike in
// ImpostaNuovoInizio.
u32 CParser::ImpostaNuovoStartDopoGPS(u32 start, s16 week, u32 tow) {
    for (auto& kv : m_gps)
        if (kv.second) kv.second->ImpostaNuovoStartDopoGPS(start, week, tow);
    return 0;
}
