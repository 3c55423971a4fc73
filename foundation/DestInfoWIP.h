// Progress destination: keeps what a progress sink reports (start, percentage,
// outcome, messages, the latest warning, log lines) for a watcher, who may ask
// through it that the work stop.
#pragma once

#include <pthread.h>

#include <atomic>
#include <cstddef>
#include <ctime>
#include <deque>
#include <list>
#include <set>
#include <string>

class CGestInfoWIP;

// One stored log line.
class SLogWIP {
  public:
    SLogWIP();
    SLogWIP(int livello, bool primo, std::string const& testo);
    SLogWIP(SLogWIP const& o);
    SLogWIP(SLogWIP&& o);
    SLogWIP& operator=(SLogWIP const& o) = default;
    virtual ~SLogWIP() = default;

    tm m_tempo;  // UTC, to the second
    int m_livello;
    bool m_primo;  // true among the first lines kept for good
    std::string m_testo;
};

// Level filters of the log search.
class CValidatoreCanale {
  public:
    CValidatoreCanale() : m_livello(0) {}
    explicit CValidatoreCanale(int livello) : m_livello(livello) {}
    virtual ~CValidatoreCanale() = default;
    virtual bool IsOK(SLogWIP const& log) const = 0;

  protected:
    int m_livello;
};

class CValidatoreCanaleEQ : public CValidatoreCanale {
  public:
    explicit CValidatoreCanaleEQ(int livello) : CValidatoreCanale(livello) {}
    bool IsOK(SLogWIP const& log) const override { return log.m_livello == m_livello; }
};

class CValidatoreCanaleGE : public CValidatoreCanale {
  public:
    explicit CValidatoreCanaleGE(int livello) : CValidatoreCanale(livello) {}
    bool IsOK(SLogWIP const& log) const override { return log.m_livello >= m_livello; }
};

class CValidatoreCanaleLE : public CValidatoreCanale {
  public:
    explicit CValidatoreCanaleLE(int livello) : CValidatoreCanale(livello) {}
    bool IsOK(SLogWIP const& log) const override { return log.m_livello <= m_livello; }
};

class CValidatoreCanaleAll : public CValidatoreCanale {
  public:
    CValidatoreCanaleAll() = default;
    bool IsOK(SLogWIP const&) const override { return true; }
};

class IDestInfoWIP {
  public:
    virtual ~IDestInfoWIP() = default;

    virtual void SetUserVuoleInterrompere() = 0;
    virtual void ResetUserVuoleInterrompere() = 0;
    virtual bool StaOperando() = 0;
    // Readers give up at once (false) when the destination is busy.
    virtual bool HasCompletato(bool& completato, bool& ok, float& progresso) = 0;
    virtual bool GetWarning(std::string& testo, int& livello) = 0;
    virtual void GetLogLevels(std::set<int>& livelli) = 0;
    // Log lines newest first, optionally only those later than `soglia` and at
    // most `maxNr` of them (0 or less: no limit).
    virtual bool GetLogsEQ(int livello, std::list<SLogWIP>& out, tm const* soglia, int maxNr) = 0;
    virtual bool GetLogsGE(int livello, std::list<SLogWIP>& out, tm const* soglia, int maxNr) = 0;
    virtual bool GetLogsLE(int livello, std::list<SLogWIP>& out, tm const* soglia, int maxNr) = 0;
    virtual bool GetLogsAll(std::list<SLogWIP>& out, tm const* soglia, int maxNr) = 0;
    // Appends "\n- " and each distinct stored message to `testo`.
    virtual bool AddMessagesAsUnique(std::string& testo, bool svuota) = 0;
    virtual std::string const& GetNomeDest() const = 0;

    static IDestInfoWIP* CreateMe(std::string const& nome);
};

class CDestInfoWIP : public IDestInfoWIP {
  public:
    static constexpr std::size_t MAX_LOG_PRIMI = 1000;
    static constexpr std::size_t MAX_LOG_ULTIMI = 1000;

    explicit CDestInfoWIP(std::string const& nome);
    ~CDestInfoWIP() override;
    CDestInfoWIP(CDestInfoWIP const&) = delete;
    CDestInfoWIP& operator=(CDestInfoWIP const&) = delete;

    // Called by the sinks: remember or forget a sink that feeds this
    // destination (DelGest() forgets them all).
    void AddGest(CGestInfoWIP* gest);
    void DelGest();
    void DelGest(CGestInfoWIP const* gest);
    bool GetUserVuoleInterrompere() const { return m_userVuoleInterrompere; }
    bool InizializzaWIP();
    bool ProgressioneWIP(float percentuale);
    bool CompletatoWIP(bool ok);
    void MsgWIP(std::string const& testo);
    void WarningWIP(int livello, std::string const& testo);
    void LogWIP(int livello, std::string const& testo);

    void SetUserVuoleInterrompere() override;
    void ResetUserVuoleInterrompere() override;
    bool StaOperando() override;
    bool HasCompletato(bool& completato, bool& ok, float& progresso) override;
    bool GetWarning(std::string& testo, int& livello) override;
    void GetLogLevels(std::set<int>& livelli) override;
    bool GetLogsEQ(int livello, std::list<SLogWIP>& out, tm const* soglia, int maxNr) override;
    bool GetLogsGE(int livello, std::list<SLogWIP>& out, tm const* soglia, int maxNr) override;
    bool GetLogsLE(int livello, std::list<SLogWIP>& out, tm const* soglia, int maxNr) override;
    bool GetLogsAll(std::list<SLogWIP>& out, tm const* soglia, int maxNr) override;
    bool AddMessagesAsUnique(std::string& testo, bool svuota) override;
    std::string const& GetNomeDest() const override { return m_nome; }

    // Appends the stored messages not already in `out`; `svuota` empties the store.
    bool GetMessages(std::list<std::string>& out, bool svuota);
    bool GetLogs(std::list<SLogWIP>& out, tm const* soglia, int maxNr, CValidatoreCanale const& filtro);

  private:
    void ImpostaRichiesta(bool valore);

    // The sinks this destination is attached to, latest last; a destination
    // taken over by another sink is listed by both. Guarded by m_lockGest.
    std::list<CGestInfoWIP*> m_gest;
    pthread_mutex_t m_lockGest;
    // Fields read without the lock (progress, completion and the user abort
    // request) are atomics.
    std::string m_nome;
    std::string m_warning;
    int m_livelloWarning;
    std::list<SLogWIP> m_logPrimi;
    std::deque<SLogWIP> m_logUltimi;
    std::atomic<float> m_progresso;
    std::atomic<bool> m_completato;
    bool m_completatoOk;
    std::list<std::string> m_messaggi;
    pthread_mutex_t m_lock;
    std::atomic<bool> m_userVuoleInterrompere;
};
