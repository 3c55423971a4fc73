// Sample records between the tags ("(S", "(M", "(G", "(A"), and their form
// cut into CAN frames ("(C", "(c").
#include <cstring>

#include "AcquisDesc.h"
#include "CampioniJvq.h"
#include "CanFrames.h"
#include "CanaleJvq.h"
#include "GestInfoWIP.h"
#include "ParserQeL_2Gv4.h"

namespace {

// The record methods return how many bytes to move on. This value instead ends the whole scan,
// because the progress step asked to stop or a channel ran out of memory, and each caller hands it
// up unchanged.
const u32 kStop = 0xFFFFFFFFu;
// A refused record counts as one byte, so the scan resumes at the byte just after its '(' and not
// after its supposed end.
const u32 kRifiutato = 1;
const u64 kFinestra = 60000000;  // us: the clock window around the last time
const u32 kAnticipo = 4096;      // bytes prefetched ahead of the record being read

// Record counters; a channel that is its own statistics object counts
// nothing (its counters are final and empty), so the call is skipped.
template <void (SStatMisura::*Incr)()>
inline void ContaRecord(CCanaleJvq* c) {
    SStatMisura* s = c->GetStat();
    if (s != static_cast<SStatMisura*>(c)) (s->*Incr)();
}

}  // namespace

// Gives the channel for entry i of a list, or null. Without a valid table the list looks it up in
// the channel map. With one, the channel must still have the sample size held in the entry,
// because the record's values are spaced by that size.
CCanaleJvq* CParserQeL_2Gv4::CanaleDellaVoce(const SElencoCanali& list, u32 i) {
    if (!m_tabellaValida) return list.GetCanale(i, m_mappaCanali);
    if (i >= list.GetNumCanali()) return nullptr;
    const SVoceCanale& v = list.GetVoce(i);
    if (!v.trovato) return nullptr;
    CCanaleJvq* c = CanaleDelRecord(v.numero);
    if (!c || c->GetDimCampione() != v.dim) return nullptr;
    return c;
}

void CParserQeL_2Gv4::RegistraErrore(std::vector<u64>& list, const u8* at) {
    RegistraErroreInLista(list, Offset(at));
}

// Tells whether t, in microseconds, is more than 60 s from the last accepted time. With a last
// time of 100,000,000 the accepted range is 40,000,000 to 160,000,000, ends included. While the
// last time is 0 there is no reference and any time passes; the lower bound is tested only above
// 60 s, so the unsigned subtraction can't wrap.
bool CParserQeL_2Gv4::ErroreDiClock(u64 t) const {
    const u64 l = m_ultimoTempo;
    return (l != 0 && t > l + kFinestra) || (l > kFinestra && t < l - kFinestra);
}

// Reports progress for records that lie in the file itself. A record rebuilt from CAN frames has
// another base and passes straight through, since its frame has already been reported. When the
// step asks to stop, the level is closed as failed and the caller must return kStop.
bool CParserQeL_2Gv4::PassoAvanzamento(const u8* record, const u8* base) {
    if (base != m_inizio) return true;
    if (m_wip.EseguitoStepLivello(m_livello, StepDi(record))) return true;
    m_wip.FineLivello(m_livello, false);
    return false;
}

// Reads consecutive records from pos and returns the bytes covered, at least 1, or kStop. The
// buffer must point into the file, because offsets are taken from m_inizio. The size limits where
// a record may start, not where it ends: the record methods get the whole file length, so the last
// record may run past the stretch.
u32 CParserQeL_2Gv4::MatchesWithNonTag(const u8* buffer, u32 size, u32 pos) {
    if (!buffer || pos >= size) return 1;
    const u8* const inizio = buffer + pos;
    const u8* const fine = buffer + size;  // no record starts from here on
    // Whether a second byte follows p in the file; the buffer holds it when p < fine.
    auto secondo = [this](const u8* q) { return static_cast<u64>(q - m_inizio) + 1 < m_dim; };
    const u8* p = inizio;
    while (p < fine) {
        // The records are read in file order: ask for the bytes a little
        // ahead (a hint only, it reads nothing).
        if (static_cast<u64>(fine - p) > kAnticipo) __builtin_prefetch(p + kAnticipo);
        // Zero means that no record kind matched here, which is different from a refused record
        // (1).
        u32 r = 0;
        if (*p == '(' && secondo(p)) {
            switch (p[1]) {
                case 'S':
                    r = InterpretaS(reinterpret_cast<const SInizioCampioneTipoS*>(p), m_inizio, m_dim, p);
                    break;
                case 'M':
                    r = InterpretaM(reinterpret_cast<const SInizioCampioneTipoM*>(p), m_inizio, m_dim, p);
                    break;
                case 'A':
                    r = InterpretaA(reinterpret_cast<const SInizioCampioneTipoA*>(p), m_inizio, m_dim, p);
                    break;
                case 'G':
                    r = InterpretaG(reinterpret_cast<const SInizioCampioneTipoG*>(p), m_inizio, m_dim, p);
                    break;
                case 'C':
                    r = Interpreta_C(p);
                    break;
                case 'c':
                    r = Interpreta2_c(p);
                    break;
                default:
                    break;
            }
        }
        if (r == kStop) return kStop;
        if (r != 0) {
            p += r;
            continue;
        }
        // No record starts here: the start of a tag header ends the stretch;
        // any other byte is an error when it is the first one looked at.
        if (*p == '<' && secondo(p) && p[1] == 'h') break;
        // A stray byte at the very start is logged and skipped as one byte. After at least one
        // step, the same byte just ends the stretch, unlogged and not counted, so the next call
        // can start on it.
        if (p == inizio) RegistraErrore(m_errInFile, p);
        break;
    }
    const u64 n = static_cast<u64>(p - inizio);
    // Zero covered bytes become 1, so a caller that adds the result to its position can't loop on
    // the same place.
    return n == 0 ? 1u : static_cast<u32>(n);
}

// Turns the result of adding values into go on (true) or stop (false). A time refused by the
// channel is noted in its statistics and the scan continues; exhausted memory closes the level as
// failed.
bool CParserQeL_2Gv4::EsitoAggiunta(CCanaleJvq* c, int esito, const u8* at) {
    if (esito == CCanaleJvq::kTempoRifiutato) c->GetStat()->AddErrClk(Offset(at));
    if (esito == CCanaleJvq::kMemoriaEsaurita) {
        m_wip.FineLivello(m_livello, false);
        return false;
    }
    return true;
}

u32 CParserQeL_2Gv4::InterpretaS(const SInizioCampioneTipoS* record, const u8* base, u32 size, const u8* at) {
    return InterpretaCanale(record, base, size, at, false);
}

u32 CParserQeL_2Gv4::InterpretaM(const SInizioCampioneTipoM* record, const u8* base, u32 size, const u8* at) {
    return InterpretaCanale(record, base, size, at, true);
}

// Single-value (S) and multi-value (M) records: the number names a channel;
// an M record's values are the channel's interval apart.
u32 CParserQeL_2Gv4::InterpretaCanale(const SInizioCampione* record, const u8* base, u32 size, const u8* at,
                                      bool multiplo) {
    // Errors are logged at the position "at", not at r: for a rebuilt record r points into a
    // temporary buffer, while "at" is the frame in the file.
    std::vector<u64>& errori = multiplo ? m_errM : m_errS;
    // Both pointers view the same bytes; just the one that matches multiplo is used below.
    const SInizioCampioneTipoS* s = static_cast<const SInizioCampioneTipoS*>(record);
    const SInizioCampioneTipoM* m = static_cast<const SInizioCampioneTipoM*>(record);
    const u8* r = record->Byte();
    if (!PassoAvanzamento(r, base)) return kStop;
    const u64 resto = size - static_cast<u64>(r - base);
    // The header must fit before the number, count or time is read from it.
    if (resto < (multiplo ? SInizioCampioneTipoM::kHeader : SInizioCampioneTipoS::kHeader)) {
        RegistraErrore(errori, at);
        return kRifiutato;
    }
    CCanaleJvq* c = CanaleDelRecord(record->GetNumero());
    if (!c) {
        RegistraErrore(errori, at);
        return kRifiutato;
    }
    const u64 dim = c->GetDimCampione();
    const u32 count = multiplo ? m->GetCount() : 1;
    const u64 lun =
        multiplo ? SInizioCampioneTipoM::Lunghezza(count, dim) : SInizioCampioneTipoS::Lunghezza(dim);
    // The length test comes first, so the closing check runs only when the whole record lies
    // within the data.
    if (resto < lun || !(multiplo ? m->ChiudeBene(dim) : s->ChiudeBene(dim))) {
        RegistraErrore(errori, at);
        return kRifiutato;
    }
    const u32 tMs = record->GetTempo();
    // Milliseconds become microseconds in 64 bits; in 32 bits the product would wrap from
    // 4,294,968 ms on, a little over 71 minutes.
    const u64 t = static_cast<u64>(tMs) * 1000u;
    // The record is well formed, so its full length is skipped rather than searched again. Its
    // values are dropped and the last time stays as it was, so one wild time can't shift the
    // window.
    if (ErroreDiClock(t)) {
        c->GetStat()->AddErrClk(Offset(at));
        return static_cast<u32>(lun);
    }
    if (!multiplo) {
        ContaRecord<&SStatMisura::IncrNumS>(c);
        if (t > m_ultimoTempo) m_ultimoTempo = t;
        m_quando->FoundSampleS(tMs, c->GetNomeDescrittore());
        if (!EsitoAggiunta(c, c->ConvertiAndAddValore(t, s->GetPtrValori()), at)) return kStop;
        return static_cast<u32>(lun);
    }
    ContaRecord<&SStatMisura::IncrNumM>(c);
    if (!EsitoAggiunta(c, c->ConvertiAndAddValori(t, count, m->GetPtrValori()), at)) return kStop;
    // The last time moves to the record's final value: 5 values from 2,000,000 at an interval of
    // 10,000 end at 2,040,000. An empty record must be left out, because count - 1 would wrap to
    // 4,294,967,295.
    if (count > 0) {
        const u64 ultimo = t + static_cast<u64>(count - 1) * c->GetDescrittore().interval_us;
        if (ultimo > m_ultimoTempo) m_ultimoTempo = ultimo;
    }
    m_quando->FoundSampleM(tMs, c->GetNomeDescrittore());
    return static_cast<u32>(lun);
}

u32 CParserQeL_2Gv4::InterpretaG(const SInizioCampioneTipoG* record, const u8* base, u32 size, const u8* at) {
    return InterpretaElenco(record, base, size, at, true);
}

u32 CParserQeL_2Gv4::InterpretaA(const SInizioCampioneTipoA* record, const u8* base, u32 size, const u8* at) {
    return InterpretaElenco(record, base, size, at, false);
}

// Group (G) and descriptor (A) records: the number names a list of channels
// whose values follow one another. A group's values share the record's time;
// a descriptor's are its step apart.
u32 CParserQeL_2Gv4::InterpretaElenco(const SInizioCampioneTipo8* record, const u8* base, u32 size,
                                      const u8* at, bool gruppo) {
    std::vector<u64>& errori = gruppo ? m_errG : m_errA;
    const u8* r = record->Byte();
    if (!PassoAvanzamento(r, base)) return kStop;
    const u64 resto = size - static_cast<u64>(r - base);
    if (resto < SInizioCampioneTipo8::kHeader) {
        RegistraErrore(errori, at);
        return kRifiutato;
    }
    const u16 numero = record->GetNumero();
    SAcquisDesc* desc = gruppo ? nullptr : TrovaAcquisDesc(numero);
    // An unknown number leaves l null for both kinds, and the return below then also protects the
    // later use of desc.
    const SElencoCanali* l = gruppo ? static_cast<const SElencoCanali*>(TrovaGruppo(numero)) : desc;
    if (!l) {
        RegistraErrore(errori, at);
        return kRifiutato;
    }
    // The expected length comes from the list built at set-up, as the record carries no count of
    // its own.
    const u64 lun = SInizioCampioneTipo8::Lunghezza(l->m_dimTotale);
    if (resto < lun || !record->ChiudeBene(l->m_dimTotale)) {
        RegistraErrore(errori, at);
        return kRifiutato;
    }
    const u32 tMs = record->GetTempo();
    const u64 t = static_cast<u64>(tMs) * 1000u;
    if (ErroreDiClock(t)) {
        RegistraErrore(errori, at);
        return static_cast<u32>(lun);
    }
    if (t > m_ultimoTempo) m_ultimoTempo = t;
    u64 passo = 0;
    if (gruppo)
        m_quando->FoundSampleG(tMs, numero);
    else
        passo = static_cast<u64>(desc->getDTsec() * 1000000.0f);
    u64 offset = 0;
    for (u32 i = 0; i < l->GetNumCanali(); ++i) {
        const SVoceCanale& v = l->GetVoce(i);
        CCanaleJvq* c = CanaleDellaVoce(*l, i);
        if (!c) {
            // Missing at set-up: no bytes in the record; gone since: its bytes are skipped.
            RegistraErrore(errori, at);
            offset += v.dim;
            continue;
        }
        // The index counts absent channels too, so they leave a gap in time: with a step of
        // 500,000 the third entry is at t + 1,000,000 even if the second has no channel.
        const u64 ti = t + i * passo;
        if (gruppo) {
            ContaRecord<&SStatMisura::IncrNumG>(c);
        } else {
            if (ti > m_ultimoTempo) m_ultimoTempo = ti;
            m_quando->FoundSampleA(static_cast<u32>(ti / 1000u), numero);
            ContaRecord<&SStatMisura::IncrNumA>(c);
        }
        // A stop in mid-record leaves the values already added to earlier channels in place.
        if (!EsitoAggiunta(c, c->ConvertiAndAddValore(ti, record->GetPtrValore(offset)), at)) return kStop;
        offset += v.dim;
    }
    return static_cast<u32>(lun);
}

// ---------------------------------------------------------------------------
// CAN frames

SCan* CParserQeL_2Gv4::TrovaAndAssicuraCan(u16 kind, u16 index) {
    if (!SCan::IsCanIdValid(kind)) return nullptr;
    const u32 chiave = SCan::Chiave(kind, index);
    auto it = m_mappaCan.find(chiave);
    if (it != m_mappaCan.end()) return it->second;
    SCan* can = new (std::nothrow) SCan();
    if (!can) return nullptr;
    try {
        m_mappaCan[chiave] = can;
    } catch (...) {
        // The map didn't take the pointer, so it would leak if it weren't freed here.
        delete can;
        return nullptr;
    }
    return can;
}

// The four rebuild methods turn collected frames into a tagged record in m_ricostruito, after
// checking that the number is known. False means nothing was rebuilt.
bool CParserQeL_2Gv4::RicostruisciS(u16 index, SCan* can) {
    if (!can || !TrovaCanale(index)) return false;
    can->CostruisciConIndice('S', index);
    return true;
}

bool CParserQeL_2Gv4::RicostruisciA(u16 index, SCan* can) {
    if (!can || !TrovaAcquisDesc(index)) return false;
    can->CostruisciConIndice('A', index);
    return true;
}

bool CParserQeL_2Gv4::RicostruisciG(SCan* can) {
    u16 gruppo = 0;
    // A group's number is taken from the collected frames, not from the frame index as with the
    // other kinds.
    if (!can || !can->NumeroGruppo(gruppo) || !TrovaGruppo(gruppo)) return false;
    can->CostruisciG();
    return true;
}

bool CParserQeL_2Gv4::RicostruisciM(u16 index, SCan* can) {
    CCanaleJvq* c = can ? TrovaCanale(index) : nullptr;
    // A multi-value record is built from the sample size, so a channel with size 0 is refused.
    if (!c || c->GetDimCampione() == 0) return false;
    can->CostruisciM(index, c->GetDimCampione());
    return true;
}

u32 CParserQeL_2Gv4::Interpreta_C(const u8* record) {
    return InterpretaFrame(record, false);
}

u32 CParserQeL_2Gv4::Interpreta2_c(const u8* record) {
    return InterpretaFrame(record, true);
}

// Reads one frame, stores its data and, on the last frame of a complete set, rebuilds the record
// and interprets it. The return value is the frame's own length in the file, whatever the rebuilt
// record's size.
u32 CParserQeL_2Gv4::InterpretaFrame(const u8* record, bool lunghezzaScritta) {
    if (!PassoAvanzamento(record, m_inizio)) return kStop;
    const u64 resto = m_dim - static_cast<u64>(record - m_inizio);
    // '(' kind f0 f1 f2 f3 [len] data ')'
    const u32 inizioDati = lunghezzaScritta ? 7 : 6;
    if (resto < inizioDati) {
        RegistraErrore(m_errC, record);
        return kRifiutato;
    }
    SCanHeader h;
    std::memcpy(&h, record + 2, sizeof h);
    SCan* can = TrovaAndAssicuraCan(h.Tipo(), h.Indice());
    if (!can) {
        RegistraErrore(m_errC, record);
        return kRifiutato;
    }
    u64 len = 0;
    if (lunghezzaScritta) {
        len = record[6];
    } else {
        // The data end at the first ')' within 9 bytes, never past the file.
        while (len < 9 && inizioDati + len < resto && record[inizioDati + len] != ')') ++len;
    }
    // Valid data are 1 to 8 bytes; 9 means that no ')' was found in reach. With 3 data bytes a
    // "(C" frame takes 6 + 3 + 1 = 10 bytes and a "(c" frame 11.
    if (len == 0 || len >= 9) {
        RegistraErrore(can->m_err_dim_trama, record);
        return kRifiutato;
    }
    const u64 lun = inizioDati + len + 1;
    if (resto < lun) {
        RegistraErrore(can->m_err_lun_residua, record);
        return kRifiutato;
    }
    // This matters for the written length; in the other form the search above has already stopped
    // on a ')'.
    if (record[inizioDati + len] != ')') {
        RegistraErrore(can->m_err_parentesi, record);
        return kRifiutato;
    }
    // A frame that can't be stored is logged, but it is still consumed whole and may still close
    // the set.
    if (can->AggiungiFrame(h.NumeroFrame(), record + inizioDati, static_cast<u32>(len)) != SCan::kMemorizzato)
        RegistraErrore(can->m_err_frame_n_gia_presente, record);

    if (h.IsUltimo()) {
        if (!can->IsCompleto()) {
            RegistraErrore(can->m_err_highest_frame, record);
            can->SegnaUltimoIncompleto();
            return static_cast<u32>(lun);
        }
        const u16 indice = h.Indice();
        bool fatto = false;
        switch (h.Tipo()) {
            case SCan::kTipoS:
                fatto = RicostruisciS(indice, can);
                break;
            case SCan::kTipoM:
                fatto = RicostruisciM(indice, can);
                break;
            case SCan::kTipoG:
                fatto = RicostruisciG(can);
                break;
            case SCan::kTipoA:
                fatto = RicostruisciA(indice, can);
                break;
            default:
                break;
        }
        if (!fatto) {
            // The same failure goes to two lists: the index in one, the file position in the
            // other.
            RegistraErroreInLista(can->m_err_riscostruisci_ich, indice);
            RegistraErrore(can->m_err_riscostruisci_ptr, record);
        } else {
            const std::vector<u8>& b = can->m_ricostruito;
            const u32 dim = static_cast<u32>(b.size());
            u32 r = kRifiutato;
            switch (h.Tipo()) {
                case SCan::kTipoS:
                    // The rebuilt buffer is passed as its own base, which keeps PassoAvanzamento
                    // from stepping twice, while record keeps errors tied to the file.
                    r = InterpretaS(reinterpret_cast<const SInizioCampioneTipoS*>(b.data()), b.data(), dim,
                                    record);
                    break;
                case SCan::kTipoM:
                    r = InterpretaM(reinterpret_cast<const SInizioCampioneTipoM*>(b.data()), b.data(), dim,
                                    record);
                    break;
                case SCan::kTipoG:
                    r = InterpretaG(reinterpret_cast<const SInizioCampioneTipoG*>(b.data()), b.data(), dim,
                                    record);
                    break;
                default:
                    r = InterpretaA(reinterpret_cast<const SInizioCampioneTipoA*>(b.data()), b.data(), dim,
                                    record);
                    break;
            }
            if (r == kStop) return kStop;
            if (r == kRifiutato) RegistraErrore(can->m_err_interpreta, record);
        }
        // The collector is reset after success and failure alike, but not after an incomplete set,
        // which returned above.
        can->Reset();
    }
    return static_cast<u32>(lun);
}
