// Construction of the tagged-file parser and the parse driver.
#include "ParserQeL_2Gv4.h"

#include <unistd.h>

#include <algorithm>
#include <limits>
#include <new>

#include "AcquisDesc.h"
#include "CanaleJvq.h"
#include "FinestraFile.h"
#include "GPSSamples.h"
#include "GestInfoWIP.h"
#include "ParsedChannel.h"
#include "log.h"
#include "memory-mapped-array.h"

namespace {

// Value of m_livello while no progress level is open; ParsaFile replaces it with the level that
// the sink returns and puts it back on its way out.
const u32 kLivelloNonAperto = 0xFFFFFFFFu;
// Bytes past a stretch that the record headers and CAN frames may read.
const u64 kLetturaOltreMinima = 64;

// Lap kinds by which the logger closed its last lap.
bool ChiudeIlFile(u8 tipo) {
    // The lap that ParsaFile adds at the end carries kind 10, so it too belongs to this set.
    switch (tipo) {
        case 3:
        case 10:
        case 11:
        case 12:
        case 13:
        case 16:
            return true;
        default:
            return false;
    }
}

}  // namespace

SAbilitazioneStatistiche::SAbilitazioneStatistiche()
    : m_misure(false), m_lap(false), m_gps(false), m_gpsSamples(false), m_quando(false) {}

// Delegating first gives every member its value before the file is touched. Failing to open the
// file or the window does not throw: m_inizio stays null, and ParsaFile tries once more to open
// the window if there is an array.
CParserQeL_2Gv4::CParserQeL_2Gv4(IGestInfoWIP& sink, const std::string& path,
                                 const SAbilitazioneStatistiche& stat,
                                 const std::vector<SVqCanaleDaConsiderare*>* channels, int fd)
    : CParserQeL_2Gv4(sink, path, stat, kSenzaFile) {
    ApriFile(path, fd);
    try {
        ApriFinestra();
    } catch (...) {
        m_finestra.reset();
        m_inizio = nullptr;
    }
    if (channels) {
        // Only the names are copied, into objects owned here, so the caller keeps its list; null
        // entries are skipped.
        for (const SVqCanaleDaConsiderare* c : *channels)
            if (c) m_canaliDaConsiderare.emplace_back(new SVqCanaleDaConsiderare(c->nome));
    }
}

// m_statLap starts as the parser itself, whose AddLap overrides record nothing; ParsaFile swaps in
// an owned recorder when lap statistics are on. The empty range m_stepDa = m_stepA = 0 makes the
// first StepDi compute its step.
CParserQeL_2Gv4::CParserQeL_2Gv4(IGestInfoWIP& sink, const std::string& path,
                                 const SAbilitazioneStatistiche& stat, ESenzaFile)
    : CParser(path),
      m_passoFinestra(kPassoFinestra),
      m_inizio(nullptr),
      m_origine(0),
      m_dim(0),
      m_dimFile(0),
      m_ultimaSessione(0),
      m_contaGiri(0),
      m_numTag(0),
      m_ultimoTempo(0),
      m_abilStatMisure(stat.m_misure),
      m_abilStatLap(stat.m_lap),
      m_abilStatGps(stat.m_gps),
      m_abilGpsSamples(stat.m_gpsSamples),
      m_statLap(this),
      m_wip(sink),
      m_livello(kLivelloNonAperto),
      m_logSplitRipetuti(0),
      m_contaNonPrevisto(0),
      m_stepDa(0),
      m_stepA(0),
      m_stepValore(0),
      m_tabellaValida(false) {
    DimenticaTracceGps();
    if (stat.m_quando)
        m_quando.reset(new SStatQuandoOn());
    else
        m_quando.reset(new SStatQuandoOff());
}

// Takes over fd when it is not negative. It becomes -1 only once the array is built, so if the
// constructor throws, the descriptor is closed at the end. No exception of the array leaves here:
// a failure shows as a null m_file.
void CParserQeL_2Gv4::ApriFile(const std::string& path, int fd) {
    try {
        if (fd >= 0) {
            m_file.reset(new MemoryMappedArray(fd, path, 1, MemoryMappedArray::eModeStreamRead));
            fd = -1;  // the array owns it
        } else {
            m_file.reset(new MemoryMappedArray(path, 1, MemoryMappedArray::eModeStreamRead, false));
        }
    } catch (...) {
        m_file.reset();
    }
    if (fd >= 0) close(fd);
}

CParserQeL_2Gv4::~CParserQeL_2Gv4() {
    // Empty unless the set-up ran outside ParsaFile.
    SvuotaCanali();
    SvuotaAcquisDesc();
    SvuotaGruppi();
    SvuotaCan();
    // Deleted only when it is a separate recorder: by default the pointer is this very object.
    if (m_statLap != this) delete m_statLap;
    m_statLap = this;
    m_quando.reset();
    m_canaliDaConsiderare.clear();
    SvuotaEventualiTagDiDebug();
}

void CParserQeL_2Gv4::ImpostaTagDiDebug(const std::map<std::string, std::string>& tags) {
    SvuotaEventualiTagDiDebug();
    // Replaces the earlier set along with its captured bytes. A tag with an empty suffix is left
    // out, since its dump would have the path of the data file itself.
    for (const auto& kv : tags)
        if (!kv.second.empty()) m_tagDiDebug.emplace(kv.first, STagDiDebug(kv.second));
}

// Runs ParsaFile on a window fed by the decoder, then decodes whatever the parse did not reach, so
// that fd receives the rest even when the parse stops early. The parse's result, its log lines and
// m_notaRinviata wait for the next ParsaFile. If the window cannot be filled or something throws,
// m_anticipata stays false and that ParsaFile reads the decoded file in the normal way.
int CParserQeL_2Gv4::ParsaDecodificando(const std::string& compressed, int fd) {
    ILz77::CFlusso flusso(compressed);
    if (flusso.Finito()) return flusso.Esito();
    flusso.ImpostaUscita(fd);
    CSorgenteFlusso sorgente(flusso, fd);
    m_anticipata = false;
    m_notaRinviata = false;
    try {
        qel::CRigheTrattenute righe;
        m_sorgente = &sorgente;
        m_finestra.reset(new CFinestraFile(sorgente, m_passoFinestra));
        if (m_finestra->Tieni(0, kLetturaOltreMinima)) {
            m_inizio = m_finestra->Dati();
            m_origine = 0;
            m_dim = static_cast<u32>(m_finestra->Fine());
            m_dimFile = 0;  // not known until the end: no progress steps
            m_flusso = true;
            m_esitoAnticipato = ParsaFile();
            // Set only after ParsaFile has returned: set earlier, that call would hand back a
            // stored result instead of parsing.
            m_anticipata = true;
        }
        m_righeRinviate.swap(righe.Righe());
    } catch (...) {
        m_esitoAnticipato = 0;
        m_anticipata = false;
    }
    m_flusso = false;
    // The window and m_sorgente refer to the local decoder source, so they must go before this
    // method returns.
    RilasciaImmagine();
    m_dimFile = 0;
    try {
        return sorgente.Finisci();
    } catch (...) {
        m_anticipata = false;
        return ILz77::kSenzaMemoria;
    }
}

void CParserQeL_2Gv4::AssegnaFile(const std::string& path, int fd) {
    m_path = path;
    ApriFile(path, fd);  // the next parse opens its window
}

void CParserQeL_2Gv4::ImpostaPassoFinestra(u32 bytes) {
    m_passoFinestra = bytes ? bytes : kPassoFinestra;
    // A window's step is fixed when it is built, so an open one is rebuilt, starting again from
    // offset 0.
    if (m_finestra) ApriFinestra();
}

// Everything is reset first, so that each failing return leaves m_dimFile at 0 and m_inizio null,
// which ParsaFile answers with 0. The old window goes before the source it refers to is replaced.
bool CParserQeL_2Gv4::ApriFinestra() {
    m_finestra.reset();
    m_inizio = nullptr;
    m_origine = 0;
    m_dim = 0;
    m_dimFile = 0;
    if (!m_file || !m_file->IsValid()) return false;
    const u64 dim = m_file->GetTotalSize();
    // Sizes are kept in 32 bits: a file of 4294967295 bytes is accepted, one byte more is refused.
    if (dim > std::numeric_limits<u32>::max()) return false;
    m_sorgenteArray.reset(new CSorgenteArray(*m_file, dim));
    m_sorgente = m_sorgenteArray.get();
    m_finestra.reset(new CFinestraFile(*m_sorgente, m_passoFinestra));
    if (!m_finestra->Tieni(0, kLetturaOltreMinima)) {
        m_finestra.reset();
        return false;
    }
    m_dimFile = static_cast<u32>(dim);
    m_dim = m_dimFile;
    m_inizio = m_finestra->Dati();
    return true;
}

// Must run before any callback uses m_inizio, m_origine or m_dim, because a refill moves the
// bytes. With a file of 3000000 bytes and a window starting at 1048576, m_dim becomes 1951424.
void CParserQeL_2Gv4::SeguiFinestra() {
    const u8* dati = m_finestra->Dati();
    const u64 origine = m_finestra->Origine();
    // Up to the end of the file, or, while a growing file's end is not
    // known, of the bytes held (which reach past every record a stretch may
    // start).
    u64 dim = 0;
    const u64 fine = m_sorgente->DimNota(dim) ? dim : m_finestra->Fine();
    m_dim = static_cast<u32>(fine - origine);
    // Both are compared, since a refill may reuse the same buffer for a later part of the file.
    // m_dim is already updated, as the end can move while the start does not.
    if (dati == m_inizio && origine == m_origine) return;
    m_inizio = dati;
    m_origine = origine;
    // The traces count offsets from a base address, which shifts with the window: with the window
    // at address 0x5000 and origin 0x1000 the base is 0x4000, and a byte at 0x5010 still has
    // offset 0x1010.
    const u8* base = BaseDegliOffset();
    for (auto& kv : GetGpsTraces())
        if (kv.second) kv.second->SetDataBase(base);
}

// An upper bound, not the length of a real record: multiple-sample records are sized for 0xFFFF
// samples of each channel. It depends on the channel, group and descriptor maps, so it must be
// computed again when they change.
u64 CParserQeL_2Gv4::LunghezzaMassimaRecord() const {
    u64 l = kLetturaOltreMinima;
    for (const auto& kv : m_mappaCanali)
        if (kv.second) l = std::max(l, SInizioCampioneTipoM::Lunghezza(0xFFFF, kv.second->GetDimCampione()));
    for (const auto& kv : m_mappaGruppi)
        if (kv.second) l = std::max(l, SInizioCampioneTipo8::Lunghezza(kv.second->m_dimTotale));
    for (const auto& kv : m_mappaAcquisDesc)
        if (kv.second) l = std::max(l, SInizioCampioneTipo8::Lunghezza(kv.second->m_dimTotale));
    return l;
}

// Needed for tags read after the scan, when the window has moved on. The copies sit in a list of
// vectors, so adding another does not move the earlier bytes. The payload keeps its distance from
// the header, and the view is valid until RilasciaImmagine clears m_copieTag.
STag CParserQeL_2Gv4::CopiaTag(const STag& tag) {
    m_copieTag.emplace_back(tag.header, tag.header + tag.totalLen);
    STag copia = tag;
    copia.header = m_copieTag.back().data();
    copia.payload = copia.header + (tag.payload - tag.header);
    return copia;
}

// The scan's callbacks: the parser's own, after it has followed the window.
class CParserQeL_2Gv4::CScansione : public IHelperFinestra {
  public:
    explicit CScansione(CParserQeL_2Gv4& p) : m_p(p), m_oltre(p.LunghezzaMassimaRecord()) {}
    u64 LetturaOltre() const override { return m_oltre; }
    bool FoundTag(const STag& tag) override {
        m_p.SeguiFinestra();
        const bool r = m_p.FoundTag(tag);
        // A "CNF" tag changes the channel set-up, and with it the longest record. The value is
        // cached because computing it walks three maps.
        if (tag.name == "CNF") m_oltre = m_p.LunghezzaMassimaRecord();
        return r;
    }
    u32 MatchesWithNonTag(const u8* buffer, u32 size, u32 pos) override {
        m_p.SeguiFinestra();
        return m_p.MatchesWithNonTag(buffer, size, pos);
    }

  private:
    CParserQeL_2Gv4& m_p;
    u64 m_oltre;
};

void CParserQeL_2Gv4::SvuotaEventualiTagDiDebug() {
    m_tagDiDebug.clear();
}

namespace {

// Percentage rounded to the nearest whole: offset 494 of 1000 gives 49 and 495 gives 50. dim must
// not be 0; StepDi checks that beforehand.
u32 Step(u64 offset, u32 dim) {
    return static_cast<u32>(static_cast<double>(offset) * 100.0 / static_cast<double>(dim) + 0.5);
}

}  // namespace

// Besides the step, finds the run of offsets that share it and stores it for StepDi. With 1000
// bytes, offset 500 has step 50 and the run is [495, 505), so the next offsets in it need no
// division. Offsets at or past the end are answered without replacing the stored run. Although
// const, it writes mutable members, so one parser must not be used for this from two threads at
// once.
u32 CParserQeL_2Gv4::StepDiCalcolato(u64 offset) const {
    const u32 s = Step(offset, m_dimFile);
    if (offset >= m_dimFile) return s;
    // Step is non-decreasing in the offset: bisect for the first offset of
    // this step and the first of a higher one (Step(2 * dim) is 200).
    u64 da = 0, a = offset;
    while (da < a) {
        const u64 m = da + (a - da) / 2;
        if (Step(m, m_dimFile) >= s)
            a = m;
        else
            da = m + 1;
    }
    m_stepDa = da;
    da = offset + 1;
    a = 2 * static_cast<u64>(m_dimFile);
    while (da < a) {
        const u64 m = da + (a - da) / 2;
        if (Step(m, m_dimFile) > s)
            a = m;
        else
            da = m + 1;
    }
    m_stepA = da;
    m_stepValore = s;
    return s;
}

// The table holds plain copies of the map's pointers, so it must be rebuilt or dropped whenever
// channels are added or deleted. Channels 3 and 7 give eight entries, null except at 3 and 7. An
// empty map gives an empty but valid table, where every look-up answers null.
void CParserQeL_2Gv4::AggiornaTabellaCanali(bool inUso) {
    m_tabellaCanali.clear();
    m_tabellaValida = false;
    if (!inUso) return;
    try {
        if (!m_mappaCanali.empty())
            m_tabellaCanali.assign(static_cast<size_t>(m_mappaCanali.rbegin()->first) + 1, nullptr);
    } catch (...) {
        m_tabellaCanali.clear();
        return;  // the map is searched instead
    }
    for (const auto& kv : m_mappaCanali) m_tabellaCanali[kv.first] = kv.second;
    m_tabellaValida = true;
}

int CParserQeL_2Gv4::ParsaFile() {
    if (m_anticipata) {
        // The parse ran while the file was decoded: its lines go out now.
        m_anticipata = false;
        // Goes out before the held lines, the order of a normal parse; m_path now has its final
        // value.
        if (m_notaRinviata) qel::LogFormat(LOG_NOTICE, "NOTE:  OK parsing file %s", m_path.c_str());
        for (const auto& r : m_righeRinviate) qel::LogText(r.first, r.second.c_str());
        m_righeRinviate.clear();
        return m_esitoAnticipato;
    }
    m_livello = kLivelloNonAperto;
    m_errS.clear();
    m_errM.clear();
    m_errA.clear();
    m_errG.clear();
    m_errC.clear();
    m_logSplitRipetuti = 0;
    m_contaNonPrevisto = 0;

    std::unique_ptr<IAtomTagDecoderBin> scanner(IAtomTagDecoderBin::CreateMe());
    if (!scanner) {
        qel::LogText(LOG_ERR, "ERROR: Can't alloc memory");
        return 0;
    }
    if (m_flusso) {
        // Asks the decoder for one byte: an empty decoded file ends here, as m_dimFile is 0 for
        // every stream and cannot tell.
        if (!m_finestra->Ha(1)) return 0;
    } else if (m_file && !m_inizio) {
        // Released after an earlier parse: the same file is read again.
        u8* base = nullptr;
        try {
            if (m_file->ReinitWithMode(MemoryMappedArray::eModeStreamRead, base)) ApriFinestra();
        } catch (...) {
            m_finestra.reset();
            m_inizio = nullptr;
        }
    }
    if (!m_flusso && m_dimFile == 0) return 0;
    // Reached, for instance, when the array could not be reinitialised: m_dimFile then still holds
    // the size from the earlier parse.
    if (!m_inizio) {
        qel::LogText(LOG_ERR, "ERROR: Can't alloc memory");
        return 0;
    }
    // Created by the first parse that needs it and kept for later ones; the destructor deletes it.
    if (m_abilStatLap && m_statLap == this) m_statLap = new SStatLap();
    if (m_flusso)
        m_notaRinviata = true;  // the file's name is known once it is whole
    else
        qel::LogFormat(LOG_NOTICE, "NOTE:  OK parsing file %s", m_path.c_str());

    bool cancellato = false;
    const u32 livello = m_wip.InizioLivello(cancellato, 100, 1);
    m_livello = livello;
    if (cancellato) {
        qel::LogText(LOG_ALERT, "ALERT: Ext break");
        scanner.reset();
        // The level was opened even though the sink cancelled, so it is closed here as failed.
        m_wip.FineLivello(livello, false);
        m_livello = kLivelloNonAperto;
        return 0;
    }
    m_ultimaSessione = 0;
    m_contaGiri = 0;
    DimenticaTracceGps();

    int risultato = 0;
    bool scansioneFallita = false;  // writes neither the report nor the dumps
    try {
        AggiornaTabellaCanali(true);
        CScansione callback(*this);
        const bool scansioneCompleta = ScansionaFile(*m_finestra, callback) == EsitoScansione::Completa;
        // Dropped as soon as the scan ends, before SvuotaCanali can leave its pointers dangling;
        // the catch block does the same first.
        AggiornaTabellaCanali(false);
        if (!scansioneCompleta) {
            qel::LogText(LOG_ERR, "ERROR: Bad something");
            scansioneFallita = true;
        } else if (m_numTag == 0) {
            qel::LogText(LOG_ERR, "ERROR: No tags found");
        } else {
            // These read the tag lists filled during the scan, which is why the lists must survive
            // until RilasciaImmagine.
            EstraiDataOra(m_tagDataOra);
            EstraiIdents(m_tagIdentMain, m_identsMain);
            EstraiIdents(m_tagIdentNet, m_identsNet);
            EstraiEcuInfo();

            PassaCanaliAlParserBase();

            // Earliest sample time; a channel's store is loaded before its
            // first time is read.
            u64 primo = std::numeric_limits<u64>::max();
            for (IVqChannel* c : m_canali) {
                CParsedChannel* pc = dynamic_cast<CParsedChannel*>(c);
                if (!pc) continue;
                pc->ChiusoAggiuntaValori();
                if (pc->GetNumValori() > 0 && pc->GetTempoMinimo() < primo) primo = pc->GetTempoMinimo();
            }
            // No channel has samples: a final lap without a previous one then starts at 0.
            if (primo == std::numeric_limits<u64>::max()) primo = 0;

            // Final lap, unless the logger closed the file with a lap of its own.
            if (m_ultimoTempo != 0) {
                // The highest session number gets the final lap. Laps whose end is 0 do not count
                // towards the last number, while a closing kind found in any session sets chiuso.
                int chiusura = 0;
                bool chiuso = false;
                std::map<int, int> ultimoGiro;  // highest lap number with an end, by session
                for (const auto& sv : m_sessioni) {
                    if (!sv.second) continue;
                    if (sv.first > chiusura) chiusura = sv.first;
                    int massimo = 0;
                    for (const auto& lv : sv.second->giri) {
                        const SVqLap* g = lv.second;
                        if (!g || g->fine == 0) continue;
                        if (lv.first > massimo) massimo = lv.first;
                        if (ChiudeIlFile(g->tipo2)) chiuso = true;
                    }
                    ultimoGiro[sv.first] = massimo;
                }
                const auto it = ultimoGiro.find(chiusura);
                const int ultimo = it == ultimoGiro.end() ? 0 : it->second;
                // A lap is added if the last session has no ended lap, or if no closing kind was
                // met. For example, with laps up to 4 ended, the last one at 80000000 us, and a
                // last time of 95000000 us, lap 5 runs for 15000000 us.
                if (ultimo == 0 || !chiuso) {
                    const u64 inizio = m_lastLap ? m_lastLap->fine : primo;
                    // A last time before that start makes no lap.
                    if (m_ultimoTempo >= inizio) {
                        SVqLap* giro = AssicuraPresenzaGiro(chiusura, ultimo + 1);
                        if (giro) {
                            giro->inizio = inizio;
                            giro->tempoGiro = m_ultimoTempo - inizio;
                            giro->fine = inizio + giro->tempoGiro;
                            giro->marker = m_ultimoTempo;
                            giro->tipo1 = 7;
                            giro->tipo2 = 10;
                        }
                    }
                }
            }
            AggiustaGiri();
            AggiustaGPSs();
            DimenticaTracceGps();  // some were deleted
            risultato = 1;
        }
        // A complete scan that found no tags still gets its report and dumps, although the result
        // is 0.
        if (!scansioneFallita) {
            StampaStatisticheSePrevisto(m_path);
            SalvaTagDiDebugSePresenti();
        }
        SvuotaCanali();
        SvuotaAcquisDesc();
        SvuotaGruppi();
        SvuotaCan();
    } catch (...) {
        AggiornaTabellaCanali(false);
        qel::LogText(LOG_ERR, "ERROR: Exception caught!");
        // A second exception during the clean-up is swallowed, so that the window is still
        // released and the progress level closed below.
        try {
            SvuotaCanali();
            SvuotaAcquisDesc();
            SvuotaGruppi();
            SvuotaCan();
        } catch (...) {
        }
        risultato = 0;
    }

    scanner.reset();
    RilasciaImmagine();
    m_wip.FineLivello(livello, risultato == 1);
    m_livello = kLivelloNonAperto;
    return risultato;
}

// The traces met by this parse, found again by name when their tags come.
void CParserQeL_2Gv4::DimenticaTracceGps() {
    // Only the pointers are cleared, as the parser base owns the traces.
    for (CGPSSamples*& g : m_tracceGps) g = nullptr;
}

// Everything read from the file is copied out by the end of a parse: the
// window and the kept tags go.
void CParserQeL_2Gv4::RilasciaImmagine() {
    // The lists go before m_copieTag, whose bytes they point into, and the window before the
    // source it reads from. m_file is closed but kept, and m_inizio becomes null, which is how the
    // next ParsaFile knows it must reopen the same file.
    m_tagIdentMain.clear();
    m_tagIdentNet.clear();
    m_tagDataOra.clear();
    m_tagEcu.clear();
    m_copieTag.clear();
    m_finestra.reset();
    m_sorgente = nullptr;
    m_sorgenteArray.reset();
    if (m_file) m_file->CloseAndFlush();
    m_inizio = nullptr;
    m_origine = 0;
}
