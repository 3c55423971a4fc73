// Progress and cancellation sink: a long operation opens levels of weighted
// steps, reports the steps done, and stops as soon as a report returns false.
#pragma once

#include "qel_types.h"

#include <pthread.h>

#include <atomic>
#include <cstdarg>
#include <cstddef>

#include <list>
#include <string>
#include <vector>

#include "Livello.h"

class IDestInfoWIP;
class CDestInfoWIP;

class IGestInfoWIP {
  public:
    // Level index handed out when no level was opened; every other operation
    // takes it as the sign that the work was asked to stop.
    static constexpr unsigned int LIVELLO_NON_APERTO = 0xFFFFFFFFu;

    virtual ~IGestInfoWIP() = default;

    // Attaches to this sink every destination of another full sink.
    virtual bool AddDestDi(IGestInfoWIP& other) = 0;
    // Opens a level of `nrStep` steps of weight `peso`; `cancellato` tells
    // whether the work was cancelled.
    virtual unsigned int InizioLivello(bool& cancellato, unsigned int nrStep, unsigned int peso) = 0;
    // Opens a level with one step per weight.
    virtual unsigned int InizioLivello(bool& cancellato, std::vector<unsigned int> const& pesi) = 0;
    // Closes a level and every deeper one; `ok` is the outcome.
    virtual void FineLivello(unsigned int livello, bool ok) = 0;
    // Reports the steps done on a level; false means stop.
    virtual bool EseguitoStepLivello(unsigned int livello, unsigned int stepFatti) = 0;
    __attribute__((format(printf, 2, 3))) virtual void FormattedMsg(char const* fmt, ...) = 0;
    __attribute__((format(printf, 3, 4))) virtual void FormattedWarning(int livello, char const* fmt,
                                                                        ...) = 0;
    __attribute__((format(printf, 3, 4))) virtual void FormattedLog(int livello, char const* fmt, ...) = 0;
    // Replaces the weight of one step of a level.
    virtual bool SetPeso(unsigned int livello, unsigned int step, unsigned int peso) = 0;
    // 1 idle, 2 working, 3 done, 4 failed.
    virtual s32 GetWorkingState() const = 0;
    virtual std::string const& GetNomeGest() const = 0;

    // A full sink with that destination, or a do-nothing sink for null.
    static IGestInfoWIP* CreateMe(std::string const& nome, IDestInfoWIP* dest);
    // A full sink with those destinations, or a do-nothing sink for an empty list.
    static IGestInfoWIP* CreateMe(std::string const& nome, std::list<IDestInfoWIP*> const& dests);
    // The process-wide do-nothing sink.
    static IGestInfoWIP& GetReferenceOfDummyGWIP();
    // Raises the process-wide kill flag; nothing lowers it again.
    static void SetKillFlag();
};

// The full sink: keeps the levels, computes the overall percentage and feeds
// the attached destinations.
class CGestInfoWIP : public IGestInfoWIP {
  public:
    CGestInfoWIP(std::string const& nome, IDestInfoWIP* dest);
    CGestInfoWIP(std::string const& nome, std::list<IDestInfoWIP*> const& dests);
    ~CGestInfoWIP() override;

    CGestInfoWIP(CGestInfoWIP const&) = delete;
    CGestInfoWIP& operator=(CGestInfoWIP const&) = delete;

    bool HasDest(IDestInfoWIP const* dest);
    bool AddDest(IDestInfoWIP* dest);
    bool AddDest(std::list<IDestInfoWIP*> const& dests);
    bool DelDest(IDestInfoWIP const* dest);
    bool DelDest(std::list<IDestInfoWIP*> const& dests);

    bool AddDestDi(IGestInfoWIP& other) override;
    unsigned int InizioLivello(bool& cancellato, unsigned int nrStep, unsigned int peso) override;
    unsigned int InizioLivello(bool& cancellato, std::vector<unsigned int> const& pesi) override;
    void FineLivello(unsigned int livello, bool ok) override;
    bool EseguitoStepLivello(unsigned int livello, unsigned int stepFatti) override;
    __attribute__((format(printf, 2, 3))) void FormattedMsg(char const* fmt, ...) override;
    __attribute__((format(printf, 3, 4))) void FormattedWarning(int livello, char const* fmt, ...) override;
    __attribute__((format(printf, 3, 4))) void FormattedLog(int livello, char const* fmt, ...) override;
    bool SetPeso(unsigned int livello, unsigned int step, unsigned int peso) override;
    s32 GetWorkingState() const override;
    std::string const& GetNomeGest() const override;

  private:
    enum : s32 { STATO_IDLE = 1, STATO_WORKING = 2, STATO_DONE = 3, STATO_FAILED = 4 };
    enum eTipoTesto { TESTO_MSG, TESTO_WARNING, TESTO_LOG };

    void AttaccaIniziale(IDestInfoWIP* dest);
    bool IsCancellato();
    unsigned int AggiungiLivello(bool& cancellato, SLivello&& nuovo);
    void Consegna(eTipoTesto tipo, int livello, std::size_t dimIniziale, char const* fmt, va_list ap);

    std::string m_nome;
    // Read by watcher threads without the lock.
    std::atomic<s32> m_stato;
    std::vector<SLivello> m_livelli;
    std::list<CDestInfoWIP*> m_dests;
    bool m_abort;
    pthread_mutex_t m_lock;
    bool m_finito;
    bool m_risultatoFinito;
};

// The do-nothing sink: every level is level 0 and every step report lets the
// work go on.
class CNullGestInfoWIP : public IGestInfoWIP {
  public:
    bool AddDestDi(IGestInfoWIP&) override { return false; }
    unsigned int InizioLivello(bool&, unsigned int, unsigned int) override { return 0; }
    unsigned int InizioLivello(bool&, std::vector<unsigned int> const&) override { return 0; }
    void FineLivello(unsigned int, bool) override {}
    bool EseguitoStepLivello(unsigned int, unsigned int) override { return true; }
    void FormattedMsg(char const*, ...) override {}
    void FormattedWarning(int, char const*, ...) override {}
    void FormattedLog(int, char const*, ...) override {}
    bool SetPeso(unsigned int, unsigned int, unsigned int) override { return false; }
    s32 GetWorkingState() const override { return 1; }
    std::string const& GetNomeGest() const override;
};
