// Channel set-up from the configuration tag: the channel objects, their
// parsed channels and converters, the acquisition descriptors and groups,
// and the emptying of the channel, descriptor, group and CAN tables.
#include <cstring>
#include <memory>
#include <new>

#include "AcquisDesc.h"
#include "CanFrames.h"
#include "CanaleJvq.h"
#include "ConverterMvq.h"
#include "ParsedChannel.h"
#include "ParserQeL_2Gv4.h"
#include "funzioni.h"
#include "log.h"
#include "qel_funzioni.h"
#include "strconv.h"
#include "user-units-of-measure-manager.h"

namespace {

const size_t kDimDescrittore = sizeof(s_qel_canale);  // 112
const u32 kBitMemorizzato = 1u << 1;
const u32 kBitScalinato = 1u << 9;
const u32 kBitIntero = 1u << 10;

// Copies the descriptor out of the tag, since the payload bytes need not be aligned for the
// structure.
s_qel_canale LeggiDescrittore(const u8* p) {
    s_qel_canale d;
    std::memcpy(static_cast<void*>(&d), p, sizeof d);
    return d;
}

std::string NomeDi(const s_qel_canale& d) {
    // The name may fill its whole field with no closing zero, so the search for the end is bounded
    // by the field size.
    return std::string(d.name, strnlen(d.name, sizeof d.name));
}

// The first name "<name> dup <n>" not counted yet; it is counted.
std::string NomeDuplicato(const std::string& nome, std::map<std::string, int>& conta) {
    // If "X" is used twice and a channel is already called "X dup 1", the first free name is "X
    // dup 2". Entering the result in conta keeps the next call from giving it again.
    for (u64 n = 1;; ++n) {
        std::string candidato = nome + " dup " + std::to_string(n);
        if (conta.find(candidato) == conta.end()) {
            conta[candidato] = 1;
            return candidato;
        }
    }
}

void LogNoMem() {
    qel::LogText(LOG_ERR, "ERROR: Can't alloc memory");
}

}  // namespace

bool CParserQeL_2Gv4::VaGestitoConRawConverter(const s_qel_canale& desc) {
    return desc.fmt == kSMPL_FMT_BITFIELD_8;
}

// An empty filter lets every name through; otherwise the name must equal an entry exactly, and
// null entries are skipped.
bool CParserQeL_2Gv4::IsCanaleDaConsiderare(const std::string& nome) const {
    if (m_canaliDaConsiderare.empty()) return true;
    for (const auto& c : m_canaliDaConsiderare)
        if (c && c->nome == nome) return true;
    return false;
}

// Creates the channel class for a package descriptor. The flag separates the two meanings of null:
// with classeNominata true the allocation failed, with false no class here handles the code, as
// for a GPS or lap time code with another specialisation.
CCanaleJvq* CParserQeL_2Gv4::NuovoCanalePacchetto(const s_qel_canale& d, bool& classeNominata) {
    const _t_qel_funpos fid = d.fp_code;
    classeNominata = true;
    switch (fid.dettaglio()) {
        case FID_DETTAGLI_GPS:
            if (fid.specializzazione() == FID_SPEC_GPS_QELNAVSOL)
                return new (std::nothrow) CCanaleJvq_GPS(DammiGPS(NomeDi(d), BaseDegliOffset()));
            break;
        case FID_DETTAGLI_LAPTIME:
            if (fid.specializzazione() == FID_SPEC_LAPTIME_QEL2Gv3)
                return new (std::nothrow) CCanaleJvq_Lap_v3(this);
            if (fid.specializzazione() == FID_SPEC_LAPTIME_QEL2Gv2)
                return new (std::nothrow) CCanaleJvq_Lap_v2(this);
            break;
        case FID_DETTAGLI_TOTAL_ODOMETER:
            return new (std::nothrow) CCanaleJvq_TotalOdometer();
        case FID_DETTAGLI_RESETTABLE_ODOMETER:
            return new (std::nothrow) CCanaleJvq_ResettableOdometer();
        case FID_DETTAGLI_BEST_TIME:
            return new (std::nothrow) CCanaleJvq_BestTime();
        case FID_DETTAGLI_ROLL_TIME:
            return new (std::nothrow) CCanaleJvq_RollingTime();
        default:
            break;
    }
    classeNominata = false;
    return nullptr;
}

// Creates or updates the channels described by the tags. A failed channel is logged and left out
// while the others go on, and the result is then false. CreaConverterDoppi has to run afterwards,
// because no converter is set here.
bool CParserQeL_2Gv4::GeneraMappeSCanale(const std::list<STag>& chsTags) {
    // Descriptors of this tag by number, the later of a number winning; a
    // payload shorter than a descriptor is dropped.
    std::map<u16, const u8*> descrittori;
    for (const STag& t : chsTags) {
        if (!t.payload || t.payloadLen < kDimDescrittore) continue;
        u16 numero;
        std::memcpy(&numero, t.payload, sizeof numero);
        // The map keeps pointers into the tags, so their payloads must stay in place until this
        // method ends.
        descrittori[numero] = t.payload;
    }
    std::map<std::string, int> conta;
    // Names are counted before any descriptor is left out, so a disabled or filtered channel still
    // makes its name a duplicate.
    for (const auto& kv : descrittori) ++conta[NomeDi(LeggiDescrittore(kv.second))];

    std::unique_ptr<IFunzioni> funzioni(IFunzioni::CreateMe());
    if (!funzioni) return true;

    bool ok = true;
    for (const auto& kv : descrittori) {
        const u16 numero = kv.first;
        const u8* payload = kv.second;
        const s_qel_canale d = LeggiDescrittore(payload);
        // This test comes before the lookup, so an existing channel with the same number stays as
        // it is.
        if (d.sample_size == 0 || d.enabled == 0) continue;

        CCanaleJvq* riuso = nullptr;
        const auto esistente = m_mappaCanali.find(numero);
        if (esistente != m_mappaCanali.end()) {
            CCanaleJvq* vecchio = esistente->second;
            // A descriptor repeated byte for byte keeps the existing channel untouched.
            if (vecchio && std::memcmp(&vecchio->GetDescrittore(), payload, kDimDescrittore) == 0) continue;
            // Once out of the map, the old channel belongs to this pass of the loop: each way on
            // must delete it or put it back. It is reused when the base unit of its function code
            // is unchanged, and deleted otherwise.
            m_mappaCanali.erase(esistente);
            if (vecchio && funzioni->getUnitaBase(d.fp_code) ==
                               funzioni->getUnitaBase(vecchio->GetDescrittore().fp_code))
                riuso = vecchio;
            else
                delete vecchio;
        }

        const std::string nomeDescr = NomeDi(d);
        if (!IsCanaleDaConsiderare(nomeDescr)) {
            delete riuso;
            continue;
        }

        if (d.fp_code.grandezza() == FID_PHI_PACKAGE) {
            bool nominata = false;
            CCanaleJvq* c = NuovoCanalePacchetto(d, nominata);
            if (nominata) {
                // The new object has a class of its own, so the old one can't stand in for it.
                delete riuso;
                if (!c) {
                    LogNoMem();
                    ok = false;
                    continue;
                }
            } else {
                // A package without a class still gets a channel, so its records can be recognised
                // and measured by their sample size instead of being refused.
                c = riuso ? riuso : new (std::nothrow) CCanaleJvq_IgnoredPacket();
                if (!c) {
                    LogNoMem();
                    ok = false;
                    continue;
                }
            }
            c->SetContatoreMessaggi(&m_contaNonPrevisto);
            c->SetProprietario(true);
            c->SetDescrittore(payload);
            m_mappaCanali[numero] = c;
            // Package channels end here: they get no parsed channel, statistics or units from this
            // method.
            continue;
        }

        CCanaleJvq* c = riuso ? riuso : new (std::nothrow) CCanaleJvq();
        if (!c) {
            LogNoMem();
            ok = false;
            continue;
        }
        c->SetContatoreMessaggi(&m_contaNonPrevisto);
        c->SetProprietario(true);
        c->SetDescrittore(payload);
        std::string nome = nomeDescr;
        // The count of the original name is never lowered, so all channels that share it are
        // renamed, the first included: two called "X" become "X dup 1" and "X dup 2".
        if (conta[nomeDescr] > 1) {
            nome = NomeDuplicato(nomeDescr, conta);
            qel::LogFormat(LOG_WARNING,
                           "WARN:  Duplicate found! Channel \"%s\" hase been renamed into \"%s\"",
                           IStrConv::convert_utf8_to_stringa(nomeDescr).c_str(),
                           IStrConv::convert_utf8_to_stringa(nome).c_str());
        }

        // A reused channel may bring its parsed channel along, which is then updated below instead
        // of created.
        CParsedChannel* pc = c->GetParsedChannel();
        if (!pc) {
            pc = new (std::nothrow) CParsedChannel(nome, m_path, numero, m_filterChannels);
            if (!pc) {
                LogNoMem();
                delete c;
                ok = false;
                continue;
            }
            c->SetParsedChannel(pc);
        }
        if (!pc->IsMemValid()) {
            // The channel isn't in the map yet, so nothing else would free it.
            delete c;
            qel::LogText(LOG_ERR, "ERROR: Can't alloc memory in channel");
            ok = false;
            continue;
        }
        const bool bitField = d.fmt == kSMPL_FMT_BITFIELD_8;
        pc->SetName(nome);
        // Flags of 0x602 set all three bits tested here (1, 9 and 10). A bit field counts as
        // scalinato even when its flag bit is clear.
        pc->SetScalinato((d.flags & kBitScalinato) != 0 || bitField);
        pc->SetMemorizzato((d.flags & kBitMemorizzato) != 0);
        if (bitField) pc->SetIfBitField(true);
        if (VaGestitoConRawConverter(d)) pc->SetIfRawValues(true);
        if (d.flags & kBitIntero) pc->SetIfIntero(true);
        pc->SetFID(d.fp_code);
        pc->SetSampleFmt(d.fmt);
        pc->SetFlags(d.flags);
        pc->SetLoggerCode(d.device_code);
        pc->SetLoggerSerialNumber(d.device_serial);
        pc->SetIdInDevice(d.id_in_device);
        pc->SetTypeInDevice(d.type);

        if (m_abilStatMisure && c->HaStatPropria()) {
            SStatMisura* s = new (std::nothrow) SStatMisura();
            if (!s) {
                LogNoMem();
                delete c;
                ok = false;
                continue;
            }
            c->SetStat(s);
        }
        if (d.fp_code.grandezza() == FID_PHI_SPEED) pc->SetIfSpeedChannel(true);
        if (d.fp_code.grandezza() == FID_PHI_ACCELERATION && d.fp_code.oggetto() == FID_OBJ_Y)
            pc->SetIfAccLatChannel(true);
        pc->SetIntervallo(d.interval_us);
        // Entering the channel last keeps half-prepared ones out of the map after a failure.
        m_mappaCanali[numero] = c;
    }
    return ok;
}

// Copies each code tag into the channel whose number opens the payload. The length must match the
// structure exactly, unlike channel descriptors, which may be longer. Unknown numbers are ignored,
// and a later tag for the same channel overwrites the earlier one.
void CParserQeL_2Gv4::AssociaCodiceAiCanali(const std::list<STag>& cdeTags) {
    for (const STag& t : cdeTags) {
        if (!t.payload || t.payloadLen != sizeof(s_qel_codice)) continue;
        u16 numero;
        std::memcpy(&numero, t.payload, sizeof numero);
        if (CCanaleJvq* c = TrovaCanale(numero))
            std::memcpy(&c->GetCodice(), t.payload, sizeof(s_qel_codice));
    }
}

// Works as AssociaCodiceAiCanali does, so the channels must be in the map before either is called.
void CParserQeL_2Gv4::AssociaFT1AiCanali(const std::list<STag>& ft1Tags) {
    for (const STag& t : ft1Tags) {
        if (!t.payload || t.payloadLen != sizeof(s_qel_ft1)) continue;
        u16 numero;
        std::memcpy(&numero, t.payload, sizeof numero);
        if (CCanaleJvq* c = TrovaCanale(numero)) std::memcpy(&c->GetFt1(), t.payload, sizeof(s_qel_ft1));
    }
}

// Gives a converter to each channel that asks for one through ConverteDaSe. It needs the finished
// channel map, because the function catalogue is created from all descriptors together.
void CParserQeL_2Gv4::CreaConverterDoppi() {
    if (m_mappaCanali.empty()) return;
    IUserUnitOfMeasureManager& udm = IUserUnitOfMeasureManager::GetReference();
    // The catalogue takes one array, so the descriptors are copied side by side first.
    std::vector<s_qel_canale> descrittori;
    descrittori.reserve(m_mappaCanali.size());
    for (const auto& kv : m_mappaCanali) descrittori.push_back(kv.second->GetDescrittore());
    std::unique_ptr<IFunzioni> funzioni(IFunzioni::CreateMe(descrittori.data(), nullptr, descrittori.size()));
    if (!funzioni) return;

    for (const auto& kv : m_mappaCanali) {
        CCanaleJvq* c = kv.second;
        if (!c->ConverteDaSe()) continue;
        const s_qel_canale& d = c->GetDescrittore();
        std::string unita = funzioni->getUnitaBase(d.fp_code);
        // Bit fields take the raw converter and skip the choice of unit and decimals.
        if (VaGestitoConRawConverter(d)) {
            CConverterMvq* conv = new (std::nothrow) CConverterMvq(&d, true);
            if (conv) c->SetConverter(conv, conv->GetPortata());
            continue;
        }
        if (CParsedChannel* pc = c->GetParsedChannel()) {
            // The unit chosen by the user replaces the base unit, both as the channel's label and
            // as the converter's target, so the two agree. A channel with no parsed channel keeps
            // the base unit.
            unita = udm.GetUnitaSceltaInterna(static_cast<u32>(d.fp_code), std::string());
            const int decimali = udm.GetNumDecimaliDefault(static_cast<u32>(d.fp_code), unita);
            pc->SetStrUnits(unita);
            pc->SetNumDec(decimali);
        }
        IConverter* conv = funzioni->CreateConverter(&d, d.fp_code, unita, true, 5, kFORMATO_CONV_SPAZI, 15);
        // A converter that can't be called without its checks is discarded, and the channel then
        // gets null with size 0.
        if (conv && !conv->CanCallNoVerif()) {
            delete conv;
            conv = nullptr;
        }
        // With the value at the start, a catalogue converter reads the
        // format's bytes and no more.
        c->SetConverter(conv, conv ? qelFunGetSamplSizeNoLog(d.fmt) : 0);
    }
}

CCanaleJvq* CParserQeL_2Gv4::TrovaCanale(u16 number) {
    auto it = m_mappaCanali.find(number);
    return it == m_mappaCanali.end() ? nullptr : it->second;
}

// Builds the descriptors by resolving their channels in m_mappaCanali, so GeneraMappeSCanale must
// come first. Here the first tag of a number wins, while among channel tags the last one does.
void CParserQeL_2Gv4::GeneraMappeSAcquisDesc(const std::list<STag>& acdTags) {
    for (const STag& t : acdTags) {
        std::unique_ptr<SAcquisDesc> d(new (std::nothrow) SAcquisDesc());
        if (!d || !d->InitFromTag(t.payload, t.payloadLen, m_mappaCanali)) continue;
        const u16 numero = d->GetNumero();
        // The duplicate is still held by the unique_ptr, which frees it; the map takes ownership
        // only at release.
        if (m_mappaAcquisDesc.count(numero) != 0) continue;
        m_mappaAcquisDesc[numero] = d.release();
    }
}

// Follows the same rules as the descriptors: channels first, the earliest tag of a number wins,
// unreadable tags are skipped.
void CParserQeL_2Gv4::GeneraMappeSGruppo(const std::list<STag>& grpTags) {
    for (const STag& t : grpTags) {
        std::unique_ptr<SGruppo> g(new (std::nothrow) SGruppo());
        if (!g || !g->InitFromTag(t.payload, t.payloadLen, m_mappaCanali)) continue;
        const u16 numero = g->GetNumero();
        if (m_mappaGruppi.count(numero) != 0) continue;
        m_mappaGruppi[numero] = g.release();
    }
}

SAcquisDesc* CParserQeL_2Gv4::TrovaAcquisDesc(u16 number) {
    auto it = m_mappaAcquisDesc.find(number);
    return it == m_mappaAcquisDesc.end() ? nullptr : it->second;
}

SGruppo* CParserQeL_2Gv4::TrovaGruppo(u16 number) {
    auto it = m_mappaGruppi.find(number);
    return it == m_mappaGruppi.end() ? nullptr : it->second;
}

// Hands the parsed channels to m_canali. Clearing the ownership mark records the handover and
// makes a second call skip them, so none is added twice. The channel objects stay in the map and
// keep their pointers for reading samples.
void CParserQeL_2Gv4::PassaCanaliAlParserBase() {
    for (const auto& kv : m_mappaCanali) {
        CCanaleJvq* c = kv.second;
        if (!c || !c->GetParsedChannel() || !c->IsProprietario()) continue;
        m_canali.push_back(c->GetParsedChannel());
        c->SetProprietario(false);
    }
}

// Deletes the channel objects and empties the map; the list m_canali filled by
// PassaCanaliAlParserBase is not touched.
void CParserQeL_2Gv4::SvuotaCanali() {
    for (auto& kv : m_mappaCanali) delete kv.second;
    m_mappaCanali.clear();
}

void CParserQeL_2Gv4::SvuotaAcquisDesc() {
    for (auto& kv : m_mappaAcquisDesc) delete kv.second;
    m_mappaAcquisDesc.clear();
}

void CParserQeL_2Gv4::SvuotaGruppi() {
    for (auto& kv : m_mappaGruppi) delete kv.second;
    m_mappaGruppi.clear();
}

// Any set of frames still incomplete is lost with its collector.
void CParserQeL_2Gv4::SvuotaCan() {
    for (auto& kv : m_mappaCan) delete kv.second;
    m_mappaCan.clear();
}
