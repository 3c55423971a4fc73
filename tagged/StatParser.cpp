/*
 * Turns parse events into report text as they arrive and hands that text to the caller's stream
 * when asked. SStatLap formats each lap record into a line through Aggiungi and later prints the
 * lines with error counts and shares, which also draw on lists and counters that are public for
 * others to fill. SStatQuandoOn appends one line per event to m_testo, with Evento computing time
 * distances from the last times it keeps, so events must be reported in the order they are met.
 */
#include "StatParser.h"

#include <iomanip>

#include "strconv-num.h"

namespace {

// Puts decimal base and space fill back after the number, since callers go on writing padded
// decimal fields to the same stream.
void Esadecimale(std::ostream& out, u64 v) {
    out << " 0x" << std::hex << std::setw(10) << std::setfill('0') << v << std::dec << std::setfill(' ')
        << ",";
}

// totale must not be zero; StampaStatLap returns early in that case.
void Percentuale(std::ostream& out, u64 n, u64 totale) {
    const float pct = 100.0f * static_cast<float>(n) / static_cast<float>(totale);
    out << " [" << pct << " pct]";
}

}  // namespace

// 83456 ms is shown as 1:23:456, from 83456 / 60000, 23456 / 1000 and 83456 % 1000. The text is
// built in a local stream so that the '0' fill needed for seconds and milliseconds does not stay
// on the caller's stream.
void StampaS32(std::ostream& out, const std::string& name, int value) {
    std::ostringstream s = IStrConvNum::FlussoClassico();
    s << " " << name << " " << std::setw(10) << value << " (" << value / 60000 << ":" << std::setw(2)
      << std::setfill('0') << (value % 60000) / 1000 << ":" << std::setw(3) << value % 1000 << ")";
    out << s.str();
}

// ---------------------------------------------------------------------------
// Lap statistics

SStatLap::SStatLap() : m_giriRipetuti(0), m_splitRipetuti(0), m_errAlloc(0) {}

SStatLap::~SStatLap() {}

// A null record leaves no trace at all, not even its time in m_tempi.
void SStatLap::AddLap(u64 offset, u32 timeMs, QEL_LAP_TIME_STRT* r, bool error) {
    if (!r) return;
    Aggiungi(offset, timeMs, r->sessione, r->numGiro, r->indiceSplit, r->tipo1, r->tipo2, r->tempoGiro,
             r->tempoSplit, error);
}

void SStatLap::AddLap(u64 offset, u32 timeMs, QEL_LAP_TIME_BASE_STRT* r, bool error) {
    if (!r) return;
    Aggiungi(offset, timeMs, r->sessione, r->numGiro, r->indiceSplit, r->tipo1, r->tipo2, r->tempoGiro,
             r->tempoSplit, error);
}

// Both record layouts end here with the same fields, so their lines look alike and can be compared
// with each other.
void SStatLap::Aggiungi(u64 offset, u32 timeMs, u32 sessione, u32 giro, u32 split, u32 tipo1, u32 tipo2,
                        s32 tempoGiro, s32 tempoSplit, bool error) {
    std::ostringstream s = IStrConvNum::FlussoClassico();
    Esadecimale(s, offset);
    s << " mclk " << std::setw(10) << timeMs << " [ ";
    for (u32 v : {sessione, giro, split, tipo1, tipo2}) s << std::setw(3) << v;
    s << "]";
    StampaS32(s, "lapTime", tempoGiro);
    StampaS32(s, "splitTime", tempoSplit);
    if (error) s << " *** ERROR ";
    s << "\n";
    m_tempi.push_back(timeMs);
    // A line identical to the one just before it is stored once, while m_tempi still gets its
    // time, so the two vectors can differ in length and must not be indexed together. The offset
    // is part of the text, so the same lap found at another offset is kept.
    if (m_righe.empty() || m_righe.back() != s.str()) m_righe.push_back(s.str());
}

void SStatLap::StampaStatLap(const std::string& title, std::ostream& out) const {
    // Stored lines, not AddLap calls, count towards the total. With 8 lines, one bad length and
    // one bad clock it is 10 and the laps show 80 pct. The two repeat counters are not added,
    // though their shares are taken of this total.
    const u64 totale = m_righe.size() + m_errLunghezza.size() + m_errTempo.size() + m_errAlloc;
    if (totale == 0) return;
    std::ostringstream s = IStrConvNum::FlussoClassico();
    s << "\n" << title << "\n";
    s << "N lap                " << m_righe.size();
    Percentuale(s, m_righe.size(), totale);
    s << "\n";
    for (const std::string& r : m_righe) s << r;
    const struct {
        const char* etichetta;
        const std::vector<u64>* lista;
    } liste[] = {{"N err bad length     ", &m_errLunghezza}, {"N err bad mclock     ", &m_errTempo}};
    for (const auto& l : liste) {
        s << l.etichetta << l.lista->size();
        Percentuale(s, l.lista->size(), totale);
        s << "\n";
        if (!l.lista->empty()) {
            for (u64 o : *l.lista) Esadecimale(s, o);
            s << "\n";
        }
    }
    s << "N err repeat lap num " << m_giriRipetuti;
    Percentuale(s, m_giriRipetuti, totale);
    s << "\n";
    s << "N err repeat split num " << m_splitRipetuti;
    Percentuale(s, m_splitRipetuti, totale);
    s << "\n";
    if (m_errAlloc > 0) {
        s << "N bad alloc " << m_errAlloc;
        Percentuale(s, m_errAlloc, totale);
        s << "\n";
    }
    out << s.str();
}

// ---------------------------------------------------------------------------
// Timeline

SStatQuandoOn::SStatQuandoOn() : m_ultimo(0), m_ultimoGps(0), m_ultimoLap(0), m_ultimoCampione(0) {}

// Events at 1000 (GPS), 1200 (lap) and 1500 (GPS) make the third line start with "1500, 300, 500".
// The signed 64-bit arithmetic lets a time that goes backwards show as a negative distance. Both
// distances must be written before the stored times are replaced. The stream is returned so that
// the caller completes the line and ends it.
std::ostream& SStatQuandoOn::Evento(u32 timeMs, u32& ultimoDelTipo) {
    const s64 t = timeMs;
    m_testo << timeMs << ", " << t - static_cast<s64>(m_ultimo) << ", "
            << t - static_cast<s64>(ultimoDelTipo);
    m_ultimo = timeMs;
    ultimoDelTipo = timeMs;
    return m_testo;
}

void SStatQuandoOn::FoundTagGPS(u32 timeMs, const std::string& traceName) {
    Evento(timeMs, m_ultimoGps) << " " << traceName << "\n";
}

void SStatQuandoOn::FoundTagLap(u32 timeMs, u32 session, u32 lap, u32 split) {
    Evento(timeMs, m_ultimoLap) << " Sess " << session << " Lap " << lap << " Split " << split << "\n";
}

// The S, M, G and A events share m_ultimoCampione, so their last column is the distance from the
// previous sample record of whichever of these kinds.
void SStatQuandoOn::FoundSampleS(u32 timeMs, const std::string& channelName) {
    Evento(timeMs, m_ultimoCampione) << ", S -> " << channelName << "\n";
}

void SStatQuandoOn::FoundSampleM(u32 timeMs, const std::string& channelName) {
    Evento(timeMs, m_ultimoCampione) << ", M -> " << channelName << "\n";
}

void SStatQuandoOn::FoundSampleG(u32 timeMs, u32 groupIndex) {
    Evento(timeMs, m_ultimoCampione) << ", G ->" << groupIndex << "\n";
}

void SStatQuandoOn::FoundSampleA(u32 timeMs, u32 descriptorIndex) {
    Evento(timeMs, m_ultimoCampione) << ", A ->" << descriptorIndex << "\n";
}

// The collected text is not cleared, so a second call prints it again together with what came in
// between.
void SStatQuandoOn::StampaStatistiche(std::ostream& out) {
    out << "\n\nQuando:\n"
        << "Mclk, DMclk-All, DMclk-Simil\n"
        << m_testo.str();
}
