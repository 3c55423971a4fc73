// Construction of the tagged-file parser and the parse driver.
#include "ParserQeL_2Gv4.h"

#include <unistd.h>

#include <limits>
#include <new>

#include "GestInfoWIP.h"
#include "ParsedChannel.h"
#include "log.h"
#include "memory-mapped-array.h"

namespace {

const u32 kLivelloNonAperto = 0xFFFFFFFFu;

// Lap kinds by which the logger closed its last lap.
bool ChiudeIlFile(u8 tipo) {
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

CParserQeL_2Gv4::CParserQeL_2Gv4(IGestInfoWIP& sink, const std::string& path,
                                 const SAbilitazioneStatistiche& stat,
                                 const std::vector<SVqCanaleDaConsiderare*>* channels, int fd)
    : CParser(path),
      m_inizio(nullptr),
      m_dim(0),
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
    for (CGPSSamples*& g : m_tracceGps) g = nullptr;
    try {
        if (fd >= 0) {
            m_file.reset(new MemoryMappedArray(fd, path, 1, MemoryMappedArray::eModeReadRandom));
            fd = -1;  // the array owns it
        } else {
            m_file.reset(new MemoryMappedArray(path, 1, MemoryMappedArray::eModeReadRandom, false));
        }
    } catch (...) {
        m_file.reset();
    }
    if (fd >= 0) close(fd);
    if (stat.m_quando)
        m_quando.reset(new SStatQuandoOn());
    else
        m_quando.reset(new SStatQuandoOff());
    if (m_file) {
        const u64 dim = m_file->GetDim();
        m_inizio = m_file->GetBaseAddress();
        m_dim = dim <= std::numeric_limits<u32>::max() ? static_cast<u32>(dim) : 0;
    }
    if (channels) {
        for (const SVqCanaleDaConsiderare* c : *channels)
            if (c) m_canaliDaConsiderare.emplace_back(new SVqCanaleDaConsiderare(c->nome));
    }
}

CParserQeL_2Gv4::~CParserQeL_2Gv4() {
    // Empty unless the set-up ran outside ParsaFile.
    SvuotaCanali();
    SvuotaAcquisDesc();
    SvuotaGruppi();
    SvuotaCan();
    if (m_statLap != this) delete m_statLap;
    m_statLap = this;
    m_quando.reset();
    m_canaliDaConsiderare.clear();
    SvuotaEventualiTagDiDebug();
}

void CParserQeL_2Gv4::ImpostaTagDiDebug(const std::map<std::string, std::string>& tags) {
    SvuotaEventualiTagDiDebug();
    for (const auto& kv : tags)
        if (!kv.second.empty()) m_tagDiDebug.emplace(kv.first, STagDiDebug(kv.second));
}

void CParserQeL_2Gv4::SvuotaEventualiTagDiDebug() {
    m_tagDiDebug.clear();
}

namespace {

u32 Step(u64 offset, u32 dim) {
    return static_cast<u32>(static_cast<double>(offset) * 100.0 / static_cast<double>(dim) + 0.5);
}

}  // namespace

u32 CParserQeL_2Gv4::StepDiCalcolato(u64 offset) const {
    const u32 s = Step(offset, m_dim);
    if (offset >= m_dim) return s;
    // Step is non-decreasing in the offset: bisect for the first offset of
    // this step and the first of a higher one (Step(2 * dim) is 200).
    u64 da = 0, a = offset;
    while (da < a) {
        const u64 m = da + (a - da) / 2;
        if (Step(m, m_dim) >= s)
            a = m;
        else
            da = m + 1;
    }
    m_stepDa = da;
    da = offset + 1;
    a = 2 * static_cast<u64>(m_dim);
    while (da < a) {
        const u64 m = da + (a - da) / 2;
        if (Step(m, m_dim) > s)
            a = m;
        else
            da = m + 1;
    }
    m_stepA = da;
    m_stepValore = s;
    return s;
}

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
    if (m_file && !m_inizio) {
        // Released after an earlier parse: the same file is read again.
        u8* base = nullptr;
        if (m_file->ReinitWithMode(MemoryMappedArray::eModeReadRandom, base)) {
            const u64 dim = m_file->GetDim();
            m_inizio = m_file->GetBaseAddress();
            m_dim = dim <= std::numeric_limits<u32>::max() ? static_cast<u32>(dim) : 0;
        }
    }
    if (m_dim == 0) return 0;
    if (!m_inizio) {
        qel::LogText(LOG_ERR, "ERROR: Can't alloc memory");
        return 0;
    }
    if (m_abilStatLap && m_statLap == this) m_statLap = new SStatLap();
    qel::LogFormat(LOG_NOTICE, "NOTE:  OK parsing file %s", m_path.c_str());

    bool cancellato = false;
    const u32 livello = m_wip.InizioLivello(cancellato, 100, 1);
    m_livello = livello;
    if (cancellato) {
        qel::LogText(LOG_ALERT, "ALERT: Ext break");
        scanner.reset();
        m_wip.FineLivello(livello, false);
        m_livello = kLivelloNonAperto;
        return 0;
    }
    m_ultimaSessione = 0;
    m_contaGiri = 0;

    int risultato = 0;
    bool scansioneFallita = false;  // writes neither the report nor the dumps
    try {
        AggiornaTabellaCanali(true);
        const bool scansioneCompleta = scanner->FindAllTagPtrAnyNameConHelper(m_inizio, m_dim, this);
        AggiornaTabellaCanali(false);
        if (!scansioneCompleta) {
            qel::LogText(LOG_ERR, "ERROR: Bad something");
            scansioneFallita = true;
        } else if (m_numTag == 0) {
            qel::LogText(LOG_ERR, "ERROR: No tags found");
        } else {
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
            if (primo == std::numeric_limits<u64>::max()) primo = 0;

            // Final lap, unless the logger closed the file with a lap of its own.
            if (m_ultimoTempo != 0) {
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
            risultato = 1;
        }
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

// Everything read from the image is copied out by the end of a parse: the
// image and the tags pointing into it go.
void CParserQeL_2Gv4::RilasciaImmagine() {
    m_tagIdentMain.clear();
    m_tagIdentNet.clear();
    m_tagDataOra.clear();
    m_tagEcu.clear();
    if (m_file) m_file->CloseAndFlush();
    m_inizio = nullptr;
}
