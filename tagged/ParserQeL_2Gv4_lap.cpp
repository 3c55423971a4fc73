// Lap and split records: checked against the running time, numbered by the
// parser, and turned into the laps and splits of the parser base.
#include <cstring>
#include <new>

#include "ParserQeL_2Gv4.h"
#include "log.h"

namespace {

const u64 kFinestra = 60000000ull;  // us a record may lie from the last time
const u32 kMaxLogSplitRipetuti = 100;

template <typename R>
s64 Ms(const R& v) {
    // Milliseconds to microseconds, widened to 64 bits before the product: 3000000 ms becomes
    // 3000000000 us, which no longer fits a signed 32-bit value.
    return static_cast<s64>(v) * 1000;
}

// A duration in us from a signed value: never negative.
u64 Durata(s64 us) {
    return us > 0 ? static_cast<u64>(us) : 0;
}

// A start that far before the end is taken from 0: the duration is cut to
// the end.
void Indietro(u64 fine, u64& durata, u64& inizio) {
    // With an end at 5 s and a duration of 8 s, the duration becomes 5 s and the start 0. Without
    // the cut the unsigned subtraction below would wrap to a huge start.
    if (durata > fine) durata = fine;
    inizio = fine - durata;
}

}  // namespace

void CParserQeL_2Gv4::FoundTagLapV2(const u8* payload, u32 length) {
    if (!payload) return;
    if (length != sizeof(QEL_LAP_TIME_STRT)) {
        m_statLap->m_errLunghezza.push_back(Offset(payload));
        return;
    }
    QEL_LAP_TIME_STRT r;
    std::memcpy(&r, payload, sizeof(r));
    GestioneLap2G(payload, r.timeStamp, r);
    // Runs even when GestioneLap2G has turned the record down for its time or as a repeat.
    m_quando->FoundTagLap(r.timeStamp, r.sessione, r.numGiro, r.indiceSplit);
}

void CParserQeL_2Gv4::FoundTagLapV3(const u8* payload, u32 length) {
    if (!payload) return;
    if (length != sizeof(QEL_LAP_TIME_BASE_STRT)) {
        m_statLap->m_errLunghezza.push_back(Offset(payload));
        return;
    }
    QEL_LAP_TIME_BASE_STRT r;
    std::memcpy(&r, payload, sizeof(r));
    GestioneLap2G(payload, r.timeStamp, r);
    m_quando->FoundTagLap(r.timeStamp, r.sessione, r.numGiro, r.indiceSplit);
}

void CParserQeL_2Gv4::FoundTagLap28(const u8* payload) {
    // The caller has already checked for exactly 28 bytes. Fields beyond them read as zero, and
    // the time stamp is passed as 0, so a lap ends at the last known time and a split record is
    // dropped.
    QEL_LAP_TIME_STRT r;
    std::memset(&r, 0, sizeof(r));
    std::memcpy(&r, payload, 28);
    GestioneLap2G(payload, 0, r);
}

template <typename R>
void CParserQeL_2Gv4::GestioneLap2G(const u8* payload, u32 ts, R& rec) {
    const u64 offset = Offset(payload);
    const u64 t = static_cast<u64>(ts) * 1000u;
    const u64 L = m_ultimoTempo;
    if (ts != 0) {
        // With L at 100 s, stamps from 40 s to 160 s are accepted. While L is 0 there is no
        // reference and no stamp is too late; the early test needs L above the window, or L -
        // kFinestra would wrap.
        const bool tardi = L != 0 && t > L + kFinestra;
        const bool presto = L > kFinestra && t < L - kFinestra;
        if (tardi || presto) {
            m_statLap->m_errTempo.push_back(offset);
            return;
        }
    }

    if (rec.indiceSplit != 0) {
        // A split without time stamp cannot be placed.
        if (ts == 0) return;
        // A split carries the number of laps completed before it, so it belongs to the next one:
        // numGiro 3 goes to lap 4. The closing lap record later reaches the same lap through
        // ++m_contaGiri.
        SVqLap* lap = AssicuraPresenzaGiro(rec.sessione, rec.numGiro + 1);
        if (lap) GestioneSplit(payload, ts, rec, *lap);
        return;
    }

    const bool sempreNuovo = (rec.numGiro == 1 && rec.tipo2 == 1) || rec.tipo2 == 6 || rec.tipo2 == 7;
    // A repeat has neither a newer session nor a higher lap number than those already seen. It is
    // kept in the statistics but creates no lap. Records matching sempreNuovo skip this test.
    if (rec.sessione <= m_ultimaSessione && rec.numGiro <= m_contaGiri && !sempreNuovo) {
        // Rounds microseconds to the nearest millisecond: 1234567 us gives 1235.
        const u32 ms = ts ? ts : static_cast<u32>(L / 1000.0 + 0.5);
        m_statLap->AddLap(offset, ms, &rec, true);
        ++m_statLap->m_giriRipetuti;
        return;
    }

    ++m_contaGiri;
    SVqLap* lap = AssicuraPresenzaGiro(rec.sessione, m_contaGiri);
    if (!lap) {
        ++m_statLap->m_errAlloc;
        return;
    }
    // A record without a time stamp ends its lap at the last time seen. The start is then counted
    // back: an end at 95 s and a lap time of 90000 ms give a start at 5 s.
    const u64 fine = ts ? t : L;
    u64 tempoGiro = Durata(Ms(rec.tempoGiro));
    u64 inizio = 0;
    Indietro(fine, tempoGiro, inizio);
    lap->fine = fine;
    lap->tempoGiro = tempoGiro;
    lap->inizio = inizio;
    lap->marker = fine;
    lap->sessione = rec.sessione;
    lap->indiceSplit = rec.indiceSplit;
    lap->numGiro = rec.numGiro;
    lap->tipo1 = rec.tipo1;
    lap->tipo2 = rec.tipo2;
    // The first split of the next lap starts at the end of this one, so this pointer must follow
    // the newest lap.
    m_lastLap = lap;
    m_ultimaSessione = rec.sessione;
    m_statLap->AddLap(offset, ts ? ts : static_cast<u32>(L / 1000), &rec, false);

    // Splits came first: the closing segment runs from the last split to
    // the end of the lap.
    if (!lap->splits.empty()) GestioneSplit(payload, ts, rec, *lap);
}

template <typename R>
void CParserQeL_2Gv4::GestioneSplit(const u8* payload, u32 ts, R& rec, SVqLap& lap) {
    const u64 offset = Offset(payload);
    const u64 L = m_ultimoTempo;
    const u64 t = static_cast<u64>(ts) * 1000u;
    const u32 ms = ts ? ts : static_cast<u32>(L / 1000.0 + 0.5);

    if (lap.splits.count(rec.indiceSplit)) {
        ++m_statLap->m_splitRipetuti;
        if (m_logSplitRipetuti < kMaxLogSplitRipetuti) {
            ++m_logSplitRipetuti;
            qel::LogText(LOG_ERR, "ERROR: Repeating split");
        }
        m_statLap->AddLap(offset, ms, &rec, true);
        return;
    }

    // The split passes to lap.splits further down; between here and there the function must not
    // return, or the object would leak.
    SVqSplit* split = new (std::nothrow) SVqSplit();
    if (!split) {
        ++m_statLap->m_errAlloc;
        return;
    }
    u64 durata = 0;
    int indice = rec.indiceSplit;
    u64 inizio = 0;
    // For the first split, tempoSplit is its whole duration. It starts where the last lap ended
    // or, with no lap yet, is counted back from its own time stamp.
    if (lap.splits.empty()) {
        durata = Durata(Ms(rec.tempoSplit));
        if (m_lastLap)
            inizio = m_lastLap->fine;
        else
            Indietro(t, durata, inizio);
    } else {
        const SVqSplit* ultimo = lap.splits.rbegin()->second;
        const SVqSplit* primo = lap.splits.begin()->second;
        inizio = ultimo ? ultimo->fine : 0;
        if (rec.indiceSplit == 0) {
            // The closing segment is what remains of the lap: a lap time of 90000 ms and a split
            // time of 62000 ms leave 28 s. It gets the key after the highest one, since its own
            // index is 0.
            durata = Durata(Ms(rec.tempoGiro) - Ms(rec.tempoSplit));
            indice = lap.splits.rbegin()->first + 1;
        } else {
            const u64 fine = ultimo ? ultimo->fine : 0;
            const u64 da = primo ? primo->inizio : 0;
            const s64 fatto = fine >= da ? static_cast<s64>(fine - da) : 0;
            // Later split times count from the start of the lap, so the part already covered is
            // taken off. With splits covering 30 s, a tempoSplit of 62000 ms leaves 32 s.
            durata = Durata(Ms(rec.tempoSplit) - fatto);
        }
    }
    // Segments are chained: each later one begins at the end of the one before, whatever its time
    // stamp says. The stamp is kept in marker.
    split->inizio = inizio;
    split->tempoGiro = durata;
    split->fine = inizio + durata;
    split->marker = ts ? t : L;
    split->indiceSplit = static_cast<u8>(indice);
    split->numGiro = rec.numGiro;
    lap.splits[indice] = split;

    m_ultimaSessione = rec.sessione;
    // Here the running count is set to the record's own number, so the next lap record, which adds
    // one, lands on the lap these splits were filed under.
    m_contaGiri = rec.numGiro;
    m_statLap->AddLap(offset, ms, &rec, false);
}
