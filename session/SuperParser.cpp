/*
 * Joins several parsed files into one by laying their data end to end on a single time line.
 * UnisciParser works in passes: it registers the parsers, measures them and assigns offsets and
 * lengths, shifts their data there, then groups the channels by name and renumbers the sessions.
 * Later reads go to the shifted parsers in that same order, some stopping at the first one with an
 * answer and others gathering from all, while the setters write to all of them. Channels and
 * sessions stay the parsers' own objects; the merged channels and the per-parser entries are
 * created here.
 */
#include "SuperParser.h"

#include <cstring>
#include <limits>

#include "sw_arch.h"

CSuperParser::CSuperParser() {
    // GetPDataOra can hand out this field before SetDataOra has filled it.
    std::memset(&m_dataOra, 0, sizeof(m_dataOra));
}

CSuperParser::~CSuperParser() {
    // m_sessioni is left alone because its pointers belong to the parsers.
    for (CSuperChannel*& c : m_canali) {
        delete c;
        c = nullptr;
    }
    m_canali.clear();
    for (auto& kv : m_parsers) delete kv.second;
    m_parsers.clear();
}

void CSuperParser::ImpostaParser(const std::map<double, IVqParser*>& parsers) {
    for (const auto& kv : parsers) {
        CParser* p = dynamic_cast<CParser*>(kv.second);
        // The cast gives null both for a null entry and for a parser not derived from CParser;
        // either is skipped. For a key already registered, the earlier parser stays.
        if (!p || m_parsers.count(kv.first)) continue;
        SParserPerSuperParser* e = new SParserPerSuperParser();
        e->parser = p;
        m_parsers[kv.first] = e;
    }
}

// Returns false when no usable parser was registered. Call it once per object: m_canali is not
// emptied first, so a second run would add the same pieces again.
bool CSuperParser::UnisciParser(const std::map<double, IVqParser*>& parsers) {
    ImpostaParser(parsers);
    if (m_parsers.empty()) return false;

    u64 offset = 0;
    for (auto& kv : m_parsers) {
        SParserPerSuperParser* e = kv.second;
        // If both times keep these starting values, tMax - tMin wraps to 1 and the piece still
        // gets a length of one step.
        u64 tMin = std::numeric_limits<u64>::max(), tMax = 0, period = 0;
        s16 week = 0;
        u32 tow = 0;
        e->parser->GetTempiMinMax(tMin, tMax, week, tow, period);
        e->tMin = tMin;
        e->offset = offset;
        const u64 step = period < 1000000 ? 1000000 : period;
        // Rounds up to whole steps, at least 1 s each, and is strictly longer than the span, so
        // the last sample falls before the next piece begins. A span of 12300000 us with period
        // 100000 gives step 1000000 and 12 + 1 = 13 steps, so the next offset is 13000000 later.
        e->durata = step * ((tMax - tMin) / step + 1);
        e->week = week;
        e->tow = tow;
        offset = e->offset + e->durata;
    }

    const SParserPerSuperParser* prev = nullptr;
    u32 start = 0;
    for (auto& kv : m_parsers) {
        SParserPerSuperParser* e = kv.second;
        // Moves the data from its own first time to the assigned offset and stretches the last lap
        // to the end of the piece, so laps leave no gap before the next parser.
        e->parser->ImpostaNuovoInizio(e->tMin, e->offset, e->offset + e->durata);
        // start is a running value: each result feeds the next call, together with the last GPS
        // time of the parser before. That time was saved in the first pass, before any data moved.
        // The first parser has no predecessor and is left out.
        if (prev) start = e->parser->ImpostaNuovoStartDopoGPS(start, prev->week, prev->tow);
        prev = e;
    }
    const u64 inizio = m_parsers.begin()->second->offset;
    const u64 fine = offset;

    for (auto& kv : m_parsers) {
        SParserPerSuperParser* e = kv.second;
        for (IVqChannel* c : e->parser->GetCanali()) {
            CParsedChannel* pc = dynamic_cast<CParsedChannel*>(c);
            if (!pc) continue;
            CSuperChannel* sc = nullptr;
            // Names must match exactly. The first parser with a name creates the merged channel,
            // so m_canali keeps the order of first appearance, and a name found in only some
            // parsers still spans the whole time line.
            for (CSuperChannel* s : m_canali)
                if (s->GetName() == pc->GetName()) {
                    sc = s;
                    break;
                }
            if (!sc) {
                sc = new CSuperChannel(pc->GetName(), inizio, fine);
                m_canali.push_back(sc);
            }
            sc->AddChannel(pc, e->offset, e->durata);
        }
    }

    // Session numbers of different parsers may clash, so they are replaced by a running count:
    // sessions 1, 2 of one parser and 1 of the next become 1, 2, 3. Only the pointers are taken
    // over, so changes through this map reach the parsers' sessions.
    int numero = 1;
    for (auto& kv : m_parsers)
        for (auto& sv : kv.second->parser->GetSessioniAndGiri()) m_sessioni[numero++] = sv.second;
    return true;
}

// Tries the getter on the parsers in turn and returns the first text that is not empty. The result
// is a reference, so the caller must not keep it beyond the life of the parsers.
const std::string& CSuperParser::PrimoTesto(const std::string& (CParser::*get)() const) const {
    for (const auto& kv : m_parsers) {
        const std::string& s = (kv.second->parser->*get)();
        if (!s.empty()) return s;
    }
    return SStringaEmpty::StringaEmpty();
}

const std::string& CSuperParser::GetVehicleName() const {
    return PrimoTesto(&CParser::GetVehicleName);
}
const std::string& CSuperParser::GetTrackName() const {
    return PrimoTesto(&CParser::GetTrackName);
}
const std::string& CSuperParser::GetRacerName() const {
    return PrimoTesto(&CParser::GetRacerName);
}
const std::string& CSuperParser::GetChampionshipName() const {
    return PrimoTesto(&CParser::GetChampionshipName);
}
const std::string& CSuperParser::GetVenueType() const {
    return PrimoTesto(&CParser::GetVenueType);
}
const std::string& CSuperParser::GetRaceMode() const {
    return PrimoTesto(&CParser::GetRaceMode);
}
const std::string& CSuperParser::GetPerformanceDetails() const {
    return PrimoTesto(&CParser::GetPerformanceDetails);
}
const std::string& CSuperParser::GetTrackType() const {
    return PrimoTesto(&CParser::GetTrackType);
}

// This and the following setters write to all parsers because PrimoTesto passes over empty texts:
// if only the first were cleared, the text of a later one would show through.
void CSuperParser::SetVehicleName(const std::string& s) {
    for (auto& kv : m_parsers) kv.second->parser->SetVehicleName(s);
}
void CSuperParser::SetTrackName(const std::string& s) {
    for (auto& kv : m_parsers) kv.second->parser->SetTrackName(s);
}
void CSuperParser::SetRacerName(const std::string& s) {
    for (auto& kv : m_parsers) kv.second->parser->SetRacerName(s);
}
void CSuperParser::SetChampionshipName(const std::string& s) {
    for (auto& kv : m_parsers) kv.second->parser->SetChampionshipName(s);
}
void CSuperParser::SetVenueType(const std::string& s) {
    for (auto& kv : m_parsers) kv.second->parser->SetVenueType(s);
}
void CSuperParser::SetRaceMode(const std::string& s) {
    for (auto& kv : m_parsers) kv.second->parser->SetRaceMode(s);
}
void CSuperParser::SetPerformanceDetails(const std::string& s) {
    for (auto& kv : m_parsers) kv.second->parser->SetPerformanceDetails(s);
}
void CSuperParser::SetTrackType(const std::string& s) {
    for (auto& kv : m_parsers) kv.second->parser->SetTrackType(s);
}

std::map<int, SVqSession*>& CSuperParser::GetSessioniAndGiri() {
    // Recomputed on each call, so laps edited since the last call are reflected.
    for (auto& kv : m_sessioni)
        if (kv.second) kv.second->CalcolaStatisticheGiri();
    return m_sessioni;
}

const struct tm* CSuperParser::GetPDataOra() const {
    return Primo() ? Primo()->GetPDataOra() : &m_dataOra;
}

void CSuperParser::SetDataOra(const struct tm& t) {
    for (auto& kv : m_parsers) kv.second->parser->SetDataOra(t);
    // Kept here as well, so the date is still available from GetPDataOra when there is no parser.
    m_dataOra = t;
}

IVqGpsTrace* CSuperParser::GetBestGpsTrace(std::string& name) {
    // The parsers are not compared with one another: the first that offers a trace wins.
    for (auto& kv : m_parsers) {
        CGPSSamples* g = kv.second->parser->GetBestGpsTrace(name);
        if (g) return g;
    }
    return nullptr;
}

IVqGpsTrace* CSuperParser::GetBestGpsTrace() {
    for (auto& kv : m_parsers) {
        CGPSSamples* g = kv.second->parser->GetBestGpsTrace();
        if (g) return g;
    }
    return nullptr;
}

IVqGpsTrace* CSuperParser::GetGpsTrace(const std::string& name) {
    // Covers the first parser's part only; GetGoodSamples and GetValoriDinamicaEvery go through
    // the traces of all parsers.
    return Primo() ? Primo()->GetGpsTrace(name) : nullptr;
}

void CSuperParser::GetGpsTraceTags(std::set<std::string>& tags) {
    for (auto& kv : m_parsers) kv.second->parser->GetGpsTraceTags(tags);
}

void CSuperParser::GetGoodSamples(const std::string& name,
                                  std::vector<const _t_QEL_GPS_SOL_Msg*>& out) const {
    for (const auto& kv : m_parsers) {
        CGPSSamples* g = kv.second->parser->GetGpsTrace(name);
        if (g) g->GetGoodSamples(out);
    }
}

void CSuperParser::GetValoriDinamicaEvery(const std::string& name, u64 period,
                                          std::vector<SValoriGpsChanFloat>& floats,
                                          std::vector<SValoriGpsChanDouble>& doubles,
                                          std::vector<u64>& times) {
    for (auto& kv : m_parsers) {
        SParserPerSuperParser* e = kv.second;
        CGPSSamples* g = e->parser->GetGpsTrace(name);
        // Each trace is asked only for its own window. The windows adjoin, so the three vectors
        // are filled along the common time line; a parser without that trace is passed over.
        if (g) g->GetValoriDinamicaEvery(period, e->offset, e->offset + e->durata, floats, doubles, times);
    }
}

void CSuperParser::GetEcuInfo(std::list<SEcuInfo>& out) const {
    for (const auto& kv : m_parsers) kv.second->parser->GetEcuInfo(out);
}

const FW_INFOIDENT_2G* CSuperParser::GetInfoIdent() const {
    for (const auto& kv : m_parsers) {
        const FW_INFOIDENT_2G* id = kv.second->parser->GetInfoIdent();
        if (id) return id;
    }
    return nullptr;
}

const MappaIdents& CSuperParser::GetIdentsMain() const {
    // Needs at least one parser, as do the three getters after it: they return references and have
    // no fallback, so call them only after UnisciParser has returned true.
    return Primo()->GetIdentsMain();
}

const MappaIdents& CSuperParser::GetIdentsNet() const {
    return Primo()->GetIdentsNet();
}

std::vector<tag_SOdometro2G>& CSuperParser::GetOdometri() {
    return Primo()->GetOdometri();
}

std::vector<tag_SOdometro2G>& CSuperParser::GetOdometriExtra() {
    return Primo()->GetOdometriExtra();
}

void CSuperParser::GetGeometricCenter(const std::string& name, SRefPosRototraslazione& out) {
    out = SRefPosRototraslazione();
    double sx = 0.0, sy = 0.0, sz = 0.0;
    int n = 0;
    for (auto& kv : m_parsers) {
        CGPSSamples* g = kv.second->parser->GetGpsTrace(name);
        if (!g) continue;
        SRefPosRototraslazione c = g->GetGeometricCenter();
        // Every trace counts the same, however many samples it holds: centres with x = 10 and x =
        // 20 give 15.
        sx += c.x;
        sy += c.y;
        sz += c.z;
        ++n;
    }
    if (n > 0) {
        out.x = sx / n;
        out.y = sy / n;
        out.z = sz / n;
    }
    // Averaging is done in ECEF and converted afterwards, since angles do not average well:
    // longitudes 179 and -179 would give 0, the opposite side of the globe. Without any trace the
    // default x, y, z are converted.
    gpsConvECEFtoLLH_i2(&out.lat, &out.lon, &out.h, out.x, out.y, out.z);
}

// Gives all traces of that name the same centre, so positions from different files stay comparable
// in one local frame.
void CSuperParser::SetRotoTxcCenter(const std::string& name, const SRefPosRototraslazione& c) {
    for (auto& kv : m_parsers) {
        CGPSSamples* g = kv.second->parser->GetGpsTrace(name);
        if (g) g->SetRotoTxCenter(c);
    }
}
