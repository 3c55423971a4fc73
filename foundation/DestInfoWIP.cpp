/*
 * Stores what a running job reports and lets a watcher poll it or ask for a stop. The reporting
 * methods wait for m_lock; while a stop request is pending they store no new report, and those
 * with a result answer false, which is how the request reaches the job. The readers of logs,
 * messages, warning and outcome try the lock once and give up if it is taken, so polling does not
 * wait behind the job. The attached sinks are listed under a mutex of their own, and the last one
 * decides whether work is in progress; without sinks the stored progress decides.
 */
#include "DestInfoWIP.h"

#include <unistd.h>

#include <algorithm>

#include "GestInfoWIP.h"
#include "pthread-lock.h"

using qel::CLock;
using qel::CTryLock;

namespace {

tm AdessoUTC() {
    tm t{};
    time_t adesso = time(nullptr);
    gmtime_r(&adesso, &t);
    return t;
}

}  // namespace

// ---- stored log line ----

SLogWIP::SLogWIP() : m_tempo(AdessoUTC()), m_livello(0), m_primo(false) {}

SLogWIP::SLogWIP(int livello, bool primo, std::string const& testo)
    : m_tempo(AdessoUTC()), m_livello(livello), m_primo(primo), m_testo(testo) {}

SLogWIP::SLogWIP(SLogWIP const& o)
    : m_tempo(o.m_tempo), m_livello(o.m_livello), m_primo(o.m_primo), m_testo(o.m_testo) {}

SLogWIP::SLogWIP(SLogWIP&& o)
    : m_tempo(o.m_tempo), m_livello(o.m_livello), m_primo(o.m_primo), m_testo(std::move(o.m_testo)) {}

// ---- destination ----

IDestInfoWIP* IDestInfoWIP::CreateMe(std::string const& nome) {
    return new CDestInfoWIP(nome);
}

CDestInfoWIP::CDestInfoWIP(std::string const& nome)
    : m_nome(nome),
      m_livelloWarning(0),
      m_progresso(-1.0f),
      m_completato(false),
      m_completatoOk(false),
      m_userVuoleInterrompere(false) {
    pthread_mutex_init(&m_lock, nullptr);
    pthread_mutex_init(&m_lockGest, nullptr);
}

CDestInfoWIP::~CDestInfoWIP() {
    // Detach from every sink that still lists this destination; each DelDest
    // carries a pending user abort into that sink.
    std::list<CGestInfoWIP*> sinks;
    {
        // Copying the list lets m_lockGest go before DelDest runs, so a sink that calls back into
        // DelGest does not block on a mutex this thread holds.
        CLock l(m_lockGest);
        sinks = m_gest;
    }
    for (CGestInfoWIP* g : sinks) g->DelDest(this);
    {
        CLock l(m_lock);
        m_logPrimi.clear();
        m_logUltimi.clear();
    }
    pthread_mutex_destroy(&m_lock);
    pthread_mutex_destroy(&m_lockGest);
}

void CDestInfoWIP::AddGest(CGestInfoWIP* gest) {
    if (gest == nullptr) return;
    CLock l(m_lockGest);
    // Removing first keeps a sink from being listed twice and moves a re-added one to the end,
    // where StaOperando looks.
    m_gest.remove(gest);
    m_gest.push_back(gest);
}

void CDestInfoWIP::DelGest() {
    CLock l(m_lockGest);
    m_gest.clear();
}

void CDestInfoWIP::DelGest(CGestInfoWIP const* gest) {
    CLock l(m_lockGest);
    m_gest.remove_if([gest](CGestInfoWIP* g) { return g == gest; });
}

bool CDestInfoWIP::InizializzaWIP() {
    // A pending stop request refuses the start and stays pending. A start that succeeds keeps the
    // messages, warning and log lines already stored.
    if (m_userVuoleInterrompere) return false;
    CLock l(m_lock);
    m_completato = false;
    m_completatoOk = false;
    m_progresso = -1.0f;
    return true;
}

bool CDestInfoWIP::ProgressioneWIP(float percentuale) {
    CLock l(m_lock);
    // A stop request turns the run into a failed completion with progress back at -1, and false
    // tells the caller.
    if (m_userVuoleInterrompere) {
        m_completato = true;
        m_completatoOk = false;
        m_progresso = -1.0f;
        return false;
    }
    m_progresso = percentuale;
    m_completato = false;
    m_completatoOk = false;
    return true;
}

bool CDestInfoWIP::CompletatoWIP(bool ok) {
    if (m_userVuoleInterrompere) return false;
    CLock l(m_lock);
    m_completato = true;
    m_completatoOk = ok;
    // Progress becomes 100 even when ok is false; only m_completatoOk tells success from failure.
    m_progresso = 100.0f;
    return true;
}

void CDestInfoWIP::MsgWIP(std::string const& testo) {
    if (m_userVuoleInterrompere) return;
    CLock l(m_lock);
    m_messaggi.push_back(testo);
}

void CDestInfoWIP::WarningWIP(int livello, std::string const& testo) {
    if (m_userVuoleInterrompere) return;
    CLock l(m_lock);
    m_warning = testo;
    m_livelloWarning = livello;
}

void CDestInfoWIP::LogWIP(int livello, std::string const& testo) {
    if (m_userVuoleInterrompere) return;
    CLock l(m_lock);
    // The first lines stay for good; the latest ones after them roll.
    if (m_logPrimi.size() < MAX_LOG_PRIMI) {
        m_logPrimi.emplace_back(livello, true, testo);
        return;
    }
    m_logUltimi.emplace_back(livello, false, testo);
    if (m_logUltimi.size() > MAX_LOG_ULTIMI) m_logUltimi.pop_front();
}

// Unlike the readers, this retries every 10 ms until it gets the lock, so a request is not dropped
// because the destination is busy.
void CDestInfoWIP::ImpostaRichiesta(bool valore) {
    while (pthread_mutex_trylock(&m_lock) != 0) usleep(10000);
    m_userVuoleInterrompere = valore;
    pthread_mutex_unlock(&m_lock);
}

void CDestInfoWIP::SetUserVuoleInterrompere() {
    ImpostaRichiesta(true);
}

void CDestInfoWIP::ResetUserVuoleInterrompere() {
    ImpostaRichiesta(false);
}

bool CDestInfoWIP::StaOperando() {
    {
        CLock l(m_lockGest);
        if (!m_gest.empty()) {
            s32 const stato = m_gest.back()->GetWorkingState();
            return stato == 1 || stato == 2;
        }
    }
    // Progress -1 means not started. A report of 0 already counts as working, while the 100 set by
    // CompletatoWIP does not, because m_completato is then true.
    if (m_completato || !(m_progresso > -1.0f)) return false;
    return true;
}

bool CDestInfoWIP::HasCompletato(bool& completato, bool& ok, float& progresso) {
    CTryLock l(m_lock);
    if (!l.Preso()) return false;
    completato = m_completato;
    ok = m_completatoOk;
    progresso = m_progresso;
    return true;
}

bool CDestInfoWIP::GetWarning(std::string& testo, int& livello) {
    testo.clear();
    CTryLock l(m_lock);
    if (!l.Preso()) return false;
    testo = m_warning;
    livello = m_livelloWarning;
    return true;
}

void CDestInfoWIP::GetLogLevels(std::set<int>& livelli) {
    livelli.clear();
    CTryLock l(m_lock);
    if (!l.Preso()) return;
    for (SLogWIP const& log : m_logUltimi) livelli.insert(log.m_livello);
    for (SLogWIP const& log : m_logPrimi) livelli.insert(log.m_livello);
}

bool CDestInfoWIP::GetLogsEQ(int livello, std::list<SLogWIP>& out, tm const* soglia, int maxNr) {
    return GetLogs(out, soglia, maxNr, CValidatoreCanaleEQ(livello));
}

bool CDestInfoWIP::GetLogsGE(int livello, std::list<SLogWIP>& out, tm const* soglia, int maxNr) {
    return GetLogs(out, soglia, maxNr, CValidatoreCanaleGE(livello));
}

bool CDestInfoWIP::GetLogsLE(int livello, std::list<SLogWIP>& out, tm const* soglia, int maxNr) {
    return GetLogs(out, soglia, maxNr, CValidatoreCanaleLE(livello));
}

bool CDestInfoWIP::GetLogsAll(std::list<SLogWIP>& out, tm const* soglia, int maxNr) {
    return GetLogs(out, soglia, maxNr, CValidatoreCanaleAll());
}

bool CDestInfoWIP::GetLogs(std::list<SLogWIP>& out, tm const* soglia, int maxNr,
                           CValidatoreCanale const& filtro) {
    out.clear();
    CTryLock l(m_lock);
    if (!l.Preso()) return false;

    // Both scans share this counter, so maxNr limits the total: with 5, and 3 found among the
    // latest lines, at most 2 come from the first ones.
    int presi = 0;
    bool fine = false;
    // Scans one store newest first; a line not later than the threshold ends
    // the scan of that store.
    auto scansiona = [&](auto inizio, auto termine) {
        for (auto it = inizio; it != termine && !fine; ++it) {
            if (!filtro.IsOK(*it)) continue;
            if (soglia != nullptr) {
                // mktime may rewrite the struct it is given, so it works on copies and leaves the
                // threshold and the stored line unchanged.
                tm a = *soglia;
                tm b = it->m_tempo;
                time_t const ta = mktime(&a);
                time_t const tb = mktime(&b);
                // An equal second counts as not later: threshold 12:00:05 keeps a line of 12:00:07
                // and stops at one of 12:00:05. The return leaves only the lambda, so the other
                // store is still scanned.
                if (difftime(ta, tb) >= 0.0) return;
            }
            out.push_back(*it);
            ++presi;
            if (maxNr > 0 && presi >= maxNr) fine = true;
        }
    };
    // Lines enter m_logUltimi only once m_logPrimi is full, so scanning it first gives
    // newest-first order.
    scansiona(m_logUltimi.rbegin(), m_logUltimi.rend());
    if (!fine) scansiona(m_logPrimi.rbegin(), m_logPrimi.rend());
    return true;
}

bool CDestInfoWIP::GetMessages(std::list<std::string>& out, bool svuota) {
    CTryLock l(m_lock);
    if (!l.Preso()) return false;
    for (std::string const& m : m_messaggi)
        if (std::find(out.begin(), out.end(), m) == out.end()) out.push_back(m);
    // Reached only with the lock held and the messages copied, so a busy destination loses none.
    if (svuota) m_messaggi.clear();
    return true;
}

// Duplicates are dropped within this batch only; testo itself is not searched. Stored A, B, A adds
// A and B once each.
bool CDestInfoWIP::AddMessagesAsUnique(std::string& testo, bool svuota) {
    std::list<std::string> raccolti;
    bool const r = GetMessages(raccolti, svuota);
    if (r)
        for (std::string const& m : raccolti) testo += "\n- " + m;
    return r;
}
