/*
 * Carries samples from their raw bytes to the parsed channel: the converter decodes them, the
 * parsed channel appends them, and its answer becomes one of three results. A channel is also its
 * own fallback converter and statistics object, so m_conv and m_stat point to the object itself
 * until others are set. Comparing them with this is how the code knows whether there is something
 * to delete. The packet subclasses bypass the converter and hand samples on whole, drop them, or
 * log them as unexpected.
 */
#include "CanaleJvq.h"

#include <cstring>

#include "GPSSamples.h"
#include "ParsedChannel.h"
#include "ParserQeL_2Gv4.h"
#include "log.h"

namespace {

const u32 kMaxMessaggi = 100;

// Results other than these two count as success.
int EsitoAggiunta(u32 r) {
    if (r == CParsedChannel::kOutOfOrder) return CCanaleJvq::kTempoRifiutato;
    if (r == CParsedChannel::kNoMemory) return CCanaleJvq::kMemoriaEsaurita;
    return CCanaleJvq::kFatto;
}

}  // namespace

CCanaleJvq::CCanaleJvq()
    : m_desc(),
      m_canale(nullptr),
      m_proprietario(false),
      m_conv(this),
      m_stat(this),
      m_portataConv(0),
      m_contaProprio(0),
      m_contaMessaggi(&m_contaProprio) {
    std::memset(static_cast<void*>(&m_desc), 0, sizeof m_desc);
}

CCanaleJvq::~CCanaleJvq() {
    // The self pointers must not be deleted, as that would destroy this object again. The parsed
    // channel goes only when it was marked as owned.
    if (!ConverteDaSe()) delete m_conv;
    m_conv = this;
    if (!HaStatPropria()) delete m_stat;
    m_stat = this;
    if (m_proprietario && m_canale) delete m_canale;
    m_canale = nullptr;
}

bool CCanaleJvq::GetVal(void const*, float* out) {
    if (out) *out = 0.0f;
    return true;
}

// Succeeds without touching the string, so the caller keeps its old content.
bool CCanaleJvq::GetString(void const*, std::string&) {
    return true;
}

float CCanaleJvq::GetValNoVerif(void const*) {
    return 0.0f;
}

int CCanaleJvq::ConvertiAndAddValore(u64 time, const u8* sample) {
    // Without a parsed channel the sample is dropped undecoded and reported as done.
    if (!m_canale) return kFatto;
    const float v = m_conv->GetValNoVerif(sample);
    return EsitoAggiunta(m_canale->AddValore(time, v));
}

int CCanaleJvq::ConvertiAndAddValori(u64 firstTime, u32 count, const u8* samples) {
    if (!m_canale) return kFatto;
    const u64 intervallo = m_desc.interval_us;
    const u64 dim = m_desc.sample_size;
    bool rifiutato = false;
    // Values decoded a block at a time, then appended in order.
    constexpr u32 kBlocco = 256;
    float valori[kBlocco];
    for (u32 i = 0; i < count;) {
        // A count of 600 runs as blocks of 256, 256 and 88. The second block starts at firstTime +
        // 256 * intervallo.
        const u32 k = count - i < kBlocco ? count - i : kBlocco;
        m_conv->GetValoriNoVerif(samples + i * dim, k, dim, valori);
        const int r =
            EsitoAggiunta(m_canale->AddValoreOgni(firstTime + i * intervallo, intervallo, k, valori));
        // A failed store ends the record at once, while a refused time is only remembered for the
        // final result.
        if (r == kMemoriaEsaurita) return r;
        if (r == kTempoRifiutato) rifiutato = true;
        i += k;
    }
    return rifiutato ? kTempoRifiutato : kFatto;
}

void CCanaleJvq::SetDescrittore(const void* desc) {
    std::memcpy(static_cast<void*>(&m_desc), desc, sizeof m_desc);
    // The name may fill its whole field without a terminator, hence the bounded length.
    m_nome.assign(m_desc.name, strnlen(m_desc.name, sizeof m_desc.name));
    // Must follow the copy, since it compares with the new sample size. A reach of 8 survives a
    // size of 8 but not of 4.
    if (!ConverteDaSe() && m_portataConv > m_desc.sample_size) SetConverter(nullptr, 0);
}

void CCanaleJvq::SetConverter(IConverter* conv, u32 reach) {
    // Setting the converter already in use must not delete it, though its reach is still updated.
    if (!ConverteDaSe() && m_conv != conv) delete m_conv;
    m_conv = conv ? conv : this;
    m_portataConv = conv ? reach : 0;
}

void CCanaleJvq::SetStat(SStatMisura* stat) {
    if (!HaStatPropria() && m_stat != stat) delete m_stat;
    // Null falls back to the object itself, whose counting methods do nothing.
    m_stat = stat ? stat : this;
}

void CCanaleJvq::LogNonPrevisto() {
    if (*m_contaMessaggi >= kMaxMessaggi) return;
    ++*m_contaMessaggi;
    qel::LogText(LOG_ERR, "ERROR: Not supposed to be here!");
}

// ---------------------------------------------------------------------------

int CCanaleJvq_GPS::ConvertiAndAddValore(u64 time, const u8* sample) {
    // The sample goes over whole, with the descriptor's size as its length. The result is kFatto
    // even without a trace.
    if (m_gps) m_gps->AddSampleQelByPtr(time, sample, GetDimCampione());
    return kFatto;
}

int CCanaleJvq_GPS::ConvertiAndAddValori(u64, u32, const u8*) {
    // One line per call, whatever the count, and the values are dropped.
    LogNonPrevisto();
    return kFatto;
}

int CCanaleJvq_Lap_v2::ConvertiAndAddValore(u64, const u8* sample) {
    // The time argument is unused here; only the sample bytes reach the parser.
    if (m_parser) m_parser->FoundTagLapV2(sample, GetDimCampione());
    return kFatto;
}

int CCanaleJvq_Lap_v2::ConvertiAndAddValori(u64, u32, const u8*) {
    LogNonPrevisto();
    return kFatto;
}

int CCanaleJvq_Lap_v3::ConvertiAndAddValore(u64, const u8* sample) {
    if (m_parser) m_parser->FoundTagLapV3(sample, GetDimCampione());
    return kFatto;
}

int CCanaleJvq_Lap_v3::ConvertiAndAddValori(u64, u32, const u8*) {
    LogNonPrevisto();
    return kFatto;
}

int CCanaleJvq_TotalOdometer::ConvertiAndAddValori(u64, u32, const u8*) {
    LogNonPrevisto();
    return kFatto;
}

int CCanaleJvq_ResettableOdometer::ConvertiAndAddValori(u64, u32, const u8*) {
    LogNonPrevisto();
    return kFatto;
}

int CCanaleJvq_BestTime::ConvertiAndAddValori(u64, u32, const u8*) {
    LogNonPrevisto();
    return kFatto;
}

int CCanaleJvq_RollingTime::ConvertiAndAddValori(u64, u32, const u8*) {
    LogNonPrevisto();
    return kFatto;
}

int CCanaleJvq_IgnoredPacket::ConvertiAndAddValore(u64, const u8*) {
    // Unlike the odometer and time packets, even a single sample is logged.
    LogNonPrevisto();
    return kFatto;
}

int CCanaleJvq_IgnoredPacket::ConvertiAndAddValori(u64, u32, const u8*) {
    LogNonPrevisto();
    return kFatto;
}
