/*
 * Turns the steps reported by a long job into one overall percentage and passes it, with texts and
 * the final outcome, to the attached destinations. Opening the first level starts a run, each
 * further level splits up the current step of the one above, and closing level 0 ends the run. A
 * destination that refuses the start or a progress value cancels the job, as does the process-wide
 * kill flag, and the job learns of it at its next open or step report. m_lock guards the
 * destination list and is held while progress and texts are delivered, so a destination must not
 * call back into a method that takes it.
 */
#include "GestInfoWIP.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <new>
#include <typeinfo>

#include "DestInfoWIP.h"
#include "KillFlag.h"
#include "log.h"
#include "pthread-lock.h"
#include "sw_arch.h"

using qel::CLock;

namespace {

bool KillFlagAlzato() {
    return SKillFlag::GlobalKillFlag().IsRaised();
}

void LogBadParam(std::string const& nome) {
    qel::LogFormat(LOG_ERR, "ERROR: Bad param in %s", nome.c_str());
}

// True when `livello` names one of the `aperti` open levels; otherwise logs
// why it does not.
bool LivelloUsabile(unsigned int livello, std::size_t aperti, std::string const& nome) {
    // The marker also lies beyond the open levels, so it has to be tested before the range check,
    // or it would be logged as a bad parameter.
    if (livello == IGestInfoWIP::LIVELLO_NON_APERTO) {
        qel::LogFormat(LOG_INFO, "INFO:  Asked to kill in %s", nome.c_str());
        return false;
    }
    if (livello >= aperti) {
        LogBadParam(nome);
        return false;
    }
    return true;
}

}  // namespace

// ---- statics of the interface ----

IGestInfoWIP* IGestInfoWIP::CreateMe(std::string const& nome, IDestInfoWIP* dest) {
    // The caller owns the returned sink in both cases, unlike the shared one from
    // GetReferenceOfDummyGWIP, which must not be deleted.
    if (dest == nullptr) return new CNullGestInfoWIP();
    return new CGestInfoWIP(nome, dest);
}

IGestInfoWIP* IGestInfoWIP::CreateMe(std::string const& nome, std::list<IDestInfoWIP*> const& dests) {
    // A list holding nothing but null pointers is not empty, so it still builds a full sink, with
    // no destination attached.
    if (dests.empty()) return new CNullGestInfoWIP();
    return new CGestInfoWIP(nome, dests);
}

IGestInfoWIP& IGestInfoWIP::GetReferenceOfDummyGWIP() {
    static CNullGestInfoWIP the_dummy;
    return the_dummy;
}

void IGestInfoWIP::SetKillFlag() {
    SKillFlag::GlobalKillFlag().Raise();
}

std::string const& CNullGestInfoWIP::GetNomeGest() const {
    return SStringaEmpty::StringaEmpty();
}

// ---- full sink ----

CGestInfoWIP::CGestInfoWIP(std::string const& nome, IDestInfoWIP* dest)
    : m_nome(nome), m_stato(STATO_IDLE), m_abort(false), m_finito(false), m_risultatoFinito(false) {
    pthread_mutex_init(&m_lock, nullptr);
    if (dest != nullptr) AttaccaIniziale(dest);
}

CGestInfoWIP::CGestInfoWIP(std::string const& nome, std::list<IDestInfoWIP*> const& dests)
    : m_nome(nome), m_stato(STATO_IDLE), m_abort(false), m_finito(false), m_risultatoFinito(false) {
    pthread_mutex_init(&m_lock, nullptr);
    for (IDestInfoWIP* d : dests) AttaccaIniziale(d);
}

// Destinations are not owned: they are told to forget this sink and are left alive. The inner
// block ends first so that the lock is released before the mutex is destroyed.
CGestInfoWIP::~CGestInfoWIP() {
    {
        CLock l(m_lock);
        for (CDestInfoWIP* d : m_dests) d->DelGest(this);
        m_dests.clear();
    }
    pthread_mutex_destroy(&m_lock);
}

// Checks the type beforehand just to log a bad entry, since AddDest refuses it silently. A
// destination listed twice is attached once, and the second attempt goes unlogged.
void CGestInfoWIP::AttaccaIniziale(IDestInfoWIP* dest) {
    if (dest == nullptr || dynamic_cast<CDestInfoWIP*>(dest) == nullptr) {
        LogBadParam(m_nome);
        return;
    }
    AddDest(dest);
}

bool CGestInfoWIP::HasDest(IDestInfoWIP const* dest) {
    CLock l(m_lock);
    for (CDestInfoWIP* d : m_dests)
        if (static_cast<IDestInfoWIP const*>(d) == dest) return true;
    return false;
}

bool CGestInfoWIP::AddDest(IDestInfoWIP* dest) {
    if (dest == nullptr) return false;
    CDestInfoWIP* d = dynamic_cast<CDestInfoWIP*>(dest);
    if (d == nullptr) return false;
    {
        CLock l(m_lock);
        if (std::find(m_dests.begin(), m_dests.end(), d) != m_dests.end()) return false;
        m_dests.push_back(d);
    }
    // Called after the lock is released, so AddGest can use this sink without locking m_lock
    // twice.
    d->AddGest(this);
    return true;
}

bool CGestInfoWIP::AddDest(std::list<IDestInfoWIP*> const& dests) {
    bool tutti = true;
    // A refused entry does not end the loop, so the rest is still attached; an empty list gives
    // true.
    for (IDestInfoWIP* d : dests)
        if (!AddDest(d)) tutti = false;
    return tutti;
}

bool CGestInfoWIP::DelDest(IDestInfoWIP const* dest) {
    if (dest == nullptr) return false;
    CLock l(m_lock);
    for (auto it = m_dests.begin(); it != m_dests.end(); ++it) {
        if (static_cast<IDestInfoWIP const*>(*it) != dest) continue;
        CDestInfoWIP* d = *it;
        // A stop asked for through this destination has to outlive its removal, so it is kept in
        // m_abort, which no method clears.
        if (d->GetUserVuoleInterrompere()) m_abort = true;
        m_dests.erase(it);
        // The destination forgets this sink too, so that it never calls back
        // into it once the sink is gone.
        d->DelGest(this);
        return true;
    }
    return false;
}

bool CGestInfoWIP::DelDest(std::list<IDestInfoWIP*> const& dests) {
    bool tutti = true;
    for (IDestInfoWIP* d : dests)
        if (d != nullptr && !DelDest(d)) tutti = false;
    return tutti;
}

bool CGestInfoWIP::AddDestDi(IGestInfoWIP& other) {
    CGestInfoWIP& altro = dynamic_cast<CGestInfoWIP&>(other);  // std::bad_cast otherwise
    std::list<CDestInfoWIP*> suoi;
    {
        // Working on a copy means that the two sink locks are not held together, and that AddDest
        // can take m_lock even when `other` is this same sink.
        CLock l(altro.m_lock);
        suoi = altro.m_dests;
    }
    bool tutti = true;
    for (CDestInfoWIP* d : suoi)
        if (!AddDest(d)) tutti = false;
    if (m_finito) {
        // A destination taken over after the end still learns the outcome.
        CLock l(altro.m_lock);
        for (CDestInfoWIP* d : altro.m_dests) d->CompletatoWIP(m_risultatoFinito);
    }
    return tutti;
}

bool CGestInfoWIP::IsCancellato() {
    CLock l(m_lock);
    return KillFlagAlzato() || m_abort;
}

unsigned int CGestInfoWIP::InizioLivello(bool& cancellato, unsigned int nrStep, unsigned int peso) {
    cancellato = false;
    if (IsCancellato()) {
        cancellato = true;
        return LIVELLO_NON_APERTO;
    }
    // Zero steps return the marker with `cancellato` left false, so a caller has to test
    // `cancellato`, not the index, to tell a stop from bad input.
    if (nrStep == 0) {
        LogBadParam(m_nome);
        return LIVELLO_NON_APERTO;
    }
    return AggiungiLivello(cancellato, SLivello(nrStep, peso));
}

unsigned int CGestInfoWIP::InizioLivello(bool& cancellato, std::vector<unsigned int> const& pesi) {
    cancellato = false;
    if (IsCancellato()) {
        cancellato = true;
        return LIVELLO_NON_APERTO;
    }
    if (pesi.empty()) {
        LogBadParam(m_nome);
        return LIVELLO_NON_APERTO;
    }
    return AggiungiLivello(cancellato, SLivello(pesi));
}

// Returns the index of the pushed level: 0 for the first, 2 for one opened inside two others. Just
// the first level starts the destinations, and the loop goes on to the others after one refuses.
// The level stays open after a refusal and its index remains valid, with `cancellato` set.
unsigned int CGestInfoWIP::AggiungiLivello(bool& cancellato, SLivello&& nuovo) {
    m_livelli.push_back(std::move(nuovo));
    if (m_livelli.size() == 1) {
        // First level of a run.
        m_stato = STATO_WORKING;
        if (!KillFlagAlzato()) {
            CLock l(m_lock);
            for (CDestInfoWIP* d : m_dests) {
                if (d->InizializzaWIP()) continue;
                cancellato = true;
                m_abort = true;
                m_stato = STATO_FAILED;
                m_finito = true;
                m_risultatoFinito = false;
            }
        }
    }
    return static_cast<unsigned int>(m_livelli.size() - 1);
}

void CGestInfoWIP::FineLivello(unsigned int livello, bool ok) {
    if (!LivelloUsabile(livello, m_livelli.size(), m_nome)) return;
    // With 3 levels open, closing level 1 leaves level 0 alone. The run goes on until the vector
    // is empty, and the `ok` of an inner level is not kept.
    m_livelli.resize(livello);
    if (!m_livelli.empty()) return;
    if (KillFlagAlzato()) {
        m_stato = STATO_FAILED;
        return;
    }
    m_stato = STATO_DONE;
    m_finito = true;
    m_risultatoFinito = ok;
    CLock l(m_lock);
    for (CDestInfoWIP* d : m_dests)
        if (!d->CompletatoWIP(ok)) m_stato = STATO_FAILED;
}

bool CGestInfoWIP::EseguitoStepLivello(unsigned int livello, unsigned int stepFatti) {
    if (IsCancellato()) return false;
    // An unusable level is logged but answers true, so a wrong index does not stop the job.
    if (!LivelloUsabile(livello, m_livelli.size(), m_nome)) return true;
    m_livelli[livello].SetStepFatti(stepFatti);

    // Each level adds its completed share within the part of the whole that
    // the step in progress of the level above stands for.
    float percentuale = 0.0f;
    float span = 100.0f;
    // Example: level 0 has 4 steps of weight 1 with 1 done, which gives 25 and a span of 100 * 1/4
    // = 25 for its second step. Level 1 has 2 equal steps with 1 done and adds 1/2 * 25 = 12.5, so
    // 37.5 is reported. Levels deeper than `livello` do not count.
    for (unsigned int i = 0; i <= livello; ++i) {
        SLivello const& l = m_livelli[i];
        float const totale = l.GetPesoAllStep();
        if (totale != 0.0f) percentuale += l.GetPesoStepFatti() / totale * span;
        if (l.GetStepFatti() < l.GetNrStep()) {
            if (totale == 0.0f)
                qel::LogFormat(LOG_ERR, "ERROR: divisore nullo in %s", m_nome.c_str());
            else
                span *= static_cast<float>(l.GetPeso(l.GetStepFatti())) / totale;
        }
        // A completed level has no step in progress, so deeper levels must add nothing; otherwise
        // the total could pass 100.
        if (l.IsCompleted()) span = 0.0f;
    }

    bool risultato = true;
    CLock lk(m_lock);
    for (CDestInfoWIP* d : m_dests) {
        if (d->ProgressioneWIP(percentuale)) continue;
        m_abort = true;
        m_stato = STATO_FAILED;
        m_finito = true;
        m_risultatoFinito = false;
        risultato = false;
    }
    return risultato;
}

bool CGestInfoWIP::SetPeso(unsigned int livello, unsigned int step, unsigned int peso) {
    if (!LivelloUsabile(livello, m_livelli.size(), m_nome)) return false;
    return m_livelli[livello].SetPeso(step, peso);
}

void CGestInfoWIP::Consegna(eTipoTesto tipo, int livello, std::size_t dimIniziale, char const* fmt,
                            va_list ap) {
    if (fmt == nullptr) return;
    std::size_t dim = dimIniziale;
    for (;;) {
        // A failed allocation drops the text instead of throwing into the job.
        std::unique_ptr<char[]> buf(new (std::nothrow) char[dim]);
        if (!buf) return;
        va_list copia;
        // vsnprintf uses up the argument list and a retry needs it again, so each pass formats
        // from a copy.
        va_copy(copia, ap);
        int n = vsnprintf(buf.get(), dim, fmt, copia);
        va_end(copia);
        if (n < 0) return;
        // The delivered text is always at least 2 bytes shorter than its buffer.
        if (static_cast<std::size_t>(n) >= dim - 2) {
            // vsnprintf returns the full length without the terminator. With 2048 bytes a text of
            // 2045 is delivered, while one of 2046 doubles the buffer to 4096 and is formatted
            // again.
            dim *= 2;
            continue;
        }
        if (KillFlagAlzato()) return;
        std::string const testo(buf.get(), static_cast<std::size_t>(n));
        CLock l(m_lock);
        for (CDestInfoWIP* d : m_dests) {
            switch (tipo) {
                case TESTO_MSG:
                    d->MsgWIP(testo);
                    break;
                case TESTO_WARNING:
                    d->WarningWIP(livello, testo);
                    break;
                case TESTO_LOG:
                    d->LogWIP(livello, testo);
                    break;
            }
        }
        return;
    }
}

void CGestInfoWIP::FormattedMsg(char const* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    Consegna(TESTO_MSG, 0, 2048, fmt, ap);
    va_end(ap);
}

void CGestInfoWIP::FormattedWarning(int livello, char const* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    Consegna(TESTO_WARNING, livello, 1024, fmt, ap);
    va_end(ap);
}

void CGestInfoWIP::FormattedLog(int livello, char const* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    Consegna(TESTO_LOG, livello, 1024, fmt, ap);
    va_end(ap);
}

s32 CGestInfoWIP::GetWorkingState() const {
    return m_stato;
}

std::string const& CGestInfoWIP::GetNomeGest() const {
    return m_nome;
}
