/*
 * Drives a progress sink and checks what reaches the destinations attached to it. A run opens
 * level 0 with InizioLivello, may nest further levels, reports steps with EseguitoStepLivello and
 * ends when FineLivello closes level 0. The sink turns the weighted steps into one percentage and
 * passes it on together with formatted texts, while a destination can refuse and so stop the sink
 * for good. GetWorkingState gives 1 when idle, 2 while working, 3 when done and 4 when stopped.
 * The captured log lines sit in a global shared by the tests, and the process-wide kill flag is
 * raised only in a child process.
 */
#include "GestInfoWIP.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <typeinfo>
#include <vector>

#include "DestInfoWIP.h"
#include "KillFlag.h"
#include "log.h"
#include "sw_arch.h"

namespace {

// The index that InizioLivello returns when it opens no level.
constexpr unsigned int NON_APERTO = IGestInfoWIP::LIVELLO_NON_APERTO;

struct SRigaLog {
    int prio;
    std::string testo;
};
// Global because the log hook is a plain function, which cannot carry a pointer to the object that
// collects the lines.
std::vector<SRigaLog> g_log;
void Cattura(int prio, const char* testo) {
    g_log.push_back({prio, testo});
}

// Collects the log lines written while it lives.
class CLogCatturato {
  public:
    CLogCatturato() {
        g_log.clear();
        qel::SetLogHook(Cattura);
    }
    ~CLogCatturato() { qel::SetLogHook(nullptr); }
    // Counts exact matches of both priority and text, so a change in the wording of a log line
    // breaks the tests that use it.
    size_t Conta(int prio, const std::string& testo) const {
        size_t n = 0;
        for (const SRigaLog& r : g_log)
            if (r.prio == prio && r.testo == testo) ++n;
        return n;
    }
    size_t Totale() const { return g_log.size(); }
};

float Progresso(CDestInfoWIP& d) {
    bool completato = false, ok = false;
    // Starts from a value that is not used as a progress, so an output left unwritten cannot pass
    // for a real one. The check is an EXPECT because the fatal ASSERT form cannot be used in a
    // function that returns a value.
    float p = -2.0f;
    EXPECT_TRUE(d.HasCompletato(completato, ok, p));
    return p;
}

// A destination that is not the library's own.
class CDestEstranea : public IDestInfoWIP {
  public:
    void SetUserVuoleInterrompere() override {}
    void ResetUserVuoleInterrompere() override {}
    bool StaOperando() override { return false; }
    bool HasCompletato(bool&, bool&, float&) override { return false; }
    bool GetWarning(std::string&, int&) override { return false; }
    void GetLogLevels(std::set<int>&) override {}
    bool GetLogsEQ(int, std::list<SLogWIP>&, tm const*, int) override { return false; }
    bool GetLogsGE(int, std::list<SLogWIP>&, tm const*, int) override { return false; }
    bool GetLogsLE(int, std::list<SLogWIP>&, tm const*, int) override { return false; }
    bool GetLogsAll(std::list<SLogWIP>&, tm const*, int) override { return false; }
    bool AddMessagesAsUnique(std::string&, bool) override { return false; }
    std::string const& GetNomeDest() const override { return m_nome; }

  private:
    std::string m_nome = "estranea";
};

}  // namespace

// The overall percentage: each level adds its done share within the span that
// the step in progress of the level above stands for.
TEST(GestInfoWIP, PercentageOverNestedLevels) {
    // One level of a case: the weight of each of its steps, and how many of them are reported as
    // done.
    struct SLiv {
        std::vector<unsigned int> pesi;
        unsigned int fatti;
    };
    struct SCaso {
        const char* nome;
        std::vector<SLiv> livelli;  // opened in order; each reports its steps done
        float atteso;               // reported by the last level
    };
    // For weights 1,3 the finished step gives 1/4 = 25, and the step in progress spans the other
    // 75, of which the sub-level has done half: 25 + 37.5 = 62.5. With three levels, level 0 gives
    // 50 and leaves a span of 50; level 1 has done 2 of 4, adding 25, and its step in progress
    // spans 25; level 2 adds 3/4 of that, for 93.75.
    const std::vector<SCaso> casi = {
        // 25 from level 0, plus 12.5 within the 25 its step in progress stands for
        {"4x1 with 1 done, 10x1 with 5 done",
         {{{1, 1, 1, 1}, 1}, {std::vector<unsigned int>(10, 1), 5}},
         37.5f},
        // level 0 complete leaves a span of 0 for level 1
        {"level 0 complete", {{{1, 1, 1, 1}, 4}, {std::vector<unsigned int>(10, 1), 5}}, 100.0f},
        {"weights 3,1 with 1 done", {{{3, 1}, 1}}, 75.0f},
        {"weights 1,3 with 1 done, sub-level half done", {{{1, 3}, 1}, {{1, 1}, 1}}, 25.0f + 0.5f * 75.0f},
        {"three levels", {{{2, 2}, 1}, {{1, 1, 2}, 2}, {{1, 1, 1, 1}, 3}}, 50.0f + 25.0f + 0.75f * 25.0f},
        {"nothing done", {{{5, 5}, 0}}, 0.0f},
        {"steps beyond the count complete the level", {{{1, 1}, 7}}, 100.0f},
    };
    for (const SCaso& c : casi) {
        SCOPED_TRACE(c.nome);
        CDestInfoWIP dest("d");
        CGestInfoWIP sink("s", &dest);
        unsigned int ultimo = NON_APERTO;
        for (const SLiv& l : c.livelli) {
            // Preset to true, so the check below shows that a successful opening writes false.
            bool canc = true;
            ultimo = sink.InizioLivello(canc, l.pesi);
            ASSERT_FALSE(canc);
            // The steps are reported before the next level is opened, because the span of a
            // sub-level depends on which step of its parent is in progress.
            ASSERT_TRUE(sink.EseguitoStepLivello(ultimo, l.fatti));
        }
        EXPECT_FLOAT_EQ(Progresso(dest), c.atteso);
    }
}

TEST(GestInfoWIP, LevelIndicesNestAndCloseFromTheGivenLevel) {
    CDestInfoWIP dest("d");
    CGestInfoWIP sink("s", &dest);
    EXPECT_EQ(sink.GetWorkingState(), 1);
    bool canc = true;
    EXPECT_EQ(sink.InizioLivello(canc, 4, 1), 0u);
    EXPECT_FALSE(canc);
    EXPECT_EQ(sink.GetWorkingState(), 2);
    EXPECT_EQ(sink.InizioLivello(canc, 2, 1), 1u);
    EXPECT_EQ(sink.InizioLivello(canc, 2, 1), 2u);

    // Closing level 1 closes 1 and 2 and keeps level 0 open.
    sink.FineLivello(1, true);
    // The state stays at 2 because level 0 is still open.
    EXPECT_EQ(sink.GetWorkingState(), 2);
    {
        CLogCatturato log;
        // A report for a closed level is logged, but returns true: false is kept for telling the
        // caller to stop.
        EXPECT_TRUE(sink.EseguitoStepLivello(1, 1));  // no longer open
        EXPECT_EQ(log.Conta(LOG_ERR, "ERROR: Bad param in s"), 1u);
    }
    EXPECT_TRUE(sink.EseguitoStepLivello(0, 2));
    // 2 of 4 steps give 50; the closed sub-levels no longer add anything.
    EXPECT_FLOAT_EQ(Progresso(dest), 50.0f);
    // An index is the depth of the level, so 1 is free again once the old level 1 is closed.
    EXPECT_EQ(sink.InizioLivello(canc, 3, 1), 1u);  // a new sub-level takes the next index

    // Closing level 0 closes all and completes the run with the outcome.
    sink.FineLivello(0, true);
    EXPECT_EQ(sink.GetWorkingState(), 3);
    bool completato = false, ok = false;
    float p = 0;
    ASSERT_TRUE(dest.HasCompletato(completato, ok, p));
    EXPECT_TRUE(completato);
    EXPECT_TRUE(ok);
    // Closing level 0 brings the progress to 100 although only 2 of its 4 steps were reported.
    EXPECT_FLOAT_EQ(p, 100.0f);

    // A later run starts again: the destination is initialised anew.
    EXPECT_EQ(sink.InizioLivello(canc, 1, 1), 0u);
    EXPECT_EQ(sink.GetWorkingState(), 2);
    ASSERT_TRUE(dest.HasCompletato(completato, ok, p));
    EXPECT_FALSE(completato);
    EXPECT_FLOAT_EQ(p, -1.0f);
    // A failed run still counts as completed; only the outcome flag differs.
    sink.FineLivello(0, false);
    ASSERT_TRUE(dest.HasCompletato(completato, ok, p));
    EXPECT_TRUE(completato);
    EXPECT_FALSE(ok);
}

TEST(GestInfoWIP, BadParametersAreLoggedAndDoNotStopTheWork) {
    CDestInfoWIP dest("d");
    CGestInfoWIP sink("prog", &dest);
    CLogCatturato log;
    bool canc = true;
    // No steps means no level, but this is not a cancellation: canc is set to false while the
    // index is NON_APERTO. Callers therefore have to look at both.
    EXPECT_EQ(sink.InizioLivello(canc, 0, 5), NON_APERTO);
    EXPECT_FALSE(canc);
    canc = true;
    EXPECT_EQ(sink.InizioLivello(canc, std::vector<unsigned int>{}), NON_APERTO);
    EXPECT_FALSE(canc);
    EXPECT_EQ(log.Conta(LOG_ERR, "ERROR: Bad param in prog"), 2u);
    EXPECT_EQ(sink.GetWorkingState(), 1);  // nothing opened

    ASSERT_EQ(sink.InizioLivello(canc, 2, 1), 0u);
    // Reports with a bad index return true, so a mistake in the calling code does not end its
    // work.
    EXPECT_TRUE(sink.EseguitoStepLivello(NON_APERTO, 1));
    EXPECT_TRUE(sink.EseguitoStepLivello(5, 1));
    EXPECT_FALSE(sink.SetPeso(NON_APERTO, 0, 1));
    EXPECT_FALSE(sink.SetPeso(3, 0, 1));
    sink.FineLivello(NON_APERTO, true);
    sink.FineLivello(9, true);
    // The six bad calls give six lines: three INFO, matching the three calls with NON_APERTO, and
    // three ERR on top of the two from the failed openings.
    EXPECT_EQ(log.Conta(LOG_INFO, "INFO:  Asked to kill in prog"), 3u);
    EXPECT_EQ(log.Conta(LOG_ERR, "ERROR: Bad param in prog"), 5u);
    EXPECT_EQ(sink.GetWorkingState(), 2);  // still working: nothing was closed
}

TEST(GestInfoWIP, ZeroTotalWeightIsLoggedAndAddsNothing) {
    CDestInfoWIP dest("d");
    CGestInfoWIP sink("z", &dest);
    bool canc = false;
    // Three steps of weight 0 make a valid level whose total weight is 0, so a share of it cannot
    // be computed.
    ASSERT_EQ(sink.InizioLivello(canc, 3, 0), 0u);
    CLogCatturato log;
    EXPECT_TRUE(sink.EseguitoStepLivello(0, 1));
    EXPECT_EQ(log.Conta(LOG_ERR, "ERROR: divisore nullo in z"), 1u);
    // The division is skipped, so the destination receives 0 and not an undefined number.
    EXPECT_FLOAT_EQ(Progresso(dest), 0.0f);
}

TEST(GestInfoWIP, SetPesoChangesTheTotalAndTheNextReport) {
    // Tests the level on its own first, where the total and the done weight can be read directly.
    SLivello l(std::vector<unsigned int>{3, 1});
    l.SetStepFatti(1);
    EXPECT_FLOAT_EQ(l.GetPesoAllStep(), 4.0f);
    EXPECT_FLOAT_EQ(l.GetPesoStepFatti(), 3.0f);
    EXPECT_TRUE(l.SetPeso(1, 3));
    // The total is brought up to date at once: 3 + 3 = 6.
    EXPECT_FLOAT_EQ(l.GetPesoAllStep(), 6.0f);
    EXPECT_FLOAT_EQ(l.GetPesoStepFatti(), 3.0f);  // recomputed only at the next report
    // The level has steps 0 and 1 only. Setting a weight outside that range returns false and
    // reading one returns 0.
    EXPECT_FALSE(l.SetPeso(2, 1));
    EXPECT_EQ(l.GetPeso(1), 3u);
    EXPECT_EQ(l.GetPeso(2), 0u);
    l.SetStepFatti(0);
    EXPECT_FLOAT_EQ(l.GetPesoStepFatti(), 0.0f);
    l.SetCompleted();
    // Completing the level sets the step count to 2 and takes the done weight from the new
    // weights, 3 + 3.
    EXPECT_EQ(l.GetStepFatti(), 2u);
    EXPECT_FLOAT_EQ(l.GetPesoStepFatti(), 6.0f);

    CDestInfoWIP dest("d");
    CGestInfoWIP sink("s", &dest);
    bool canc = false;
    ASSERT_EQ(sink.InizioLivello(canc, std::vector<unsigned int>{3, 1}), 0u);
    ASSERT_TRUE(sink.EseguitoStepLivello(0, 1));
    EXPECT_FLOAT_EQ(Progresso(dest), 75.0f);
    // Raising the weight of a step still to be done lowers the share already done: the same single
    // step gives 3/4 = 75 before and 3/6 = 50 after, so progress can go backwards.
    EXPECT_TRUE(sink.SetPeso(0, 1, 3));
    EXPECT_FALSE(sink.SetPeso(0, 2, 3));
    ASSERT_TRUE(sink.EseguitoStepLivello(0, 1));
    EXPECT_FLOAT_EQ(Progresso(dest), 50.0f);
}

TEST(GestInfoWIP, DestinationRefusingProgressFailsTheSinkForGood) {
    CDestInfoWIP dest("d");
    CGestInfoWIP sink("s", &dest);
    bool canc = true;
    ASSERT_EQ(sink.InizioLivello(canc, 4, 1), 0u);
    ASSERT_FALSE(canc);
    // The request is not pushed to the sink; it takes effect at the next report, when the
    // destination refuses the progress.
    dest.SetUserVuoleInterrompere();
    EXPECT_FALSE(sink.EseguitoStepLivello(0, 1));
    EXPECT_EQ(sink.GetWorkingState(), 4);
    bool completato = false, ok = true;
    float p = 0;
    ASSERT_TRUE(dest.HasCompletato(completato, ok, p));
    EXPECT_TRUE(completato);
    EXPECT_FALSE(ok);
    // The refused report itself left the destination completed, failed and at -1; FineLivello was
    // never called.
    EXPECT_FLOAT_EQ(p, -1.0f);

    // The abort flag stays set, also once the request is lifted.
    dest.ResetUserVuoleInterrompere();
    EXPECT_FALSE(sink.EseguitoStepLivello(0, 2));
    canc = false;
    // Once stopped, the sink opens no further level and sets canc. A new sink is needed to work
    // again.
    EXPECT_EQ(sink.InizioLivello(canc, 2, 1), NON_APERTO);
    EXPECT_TRUE(canc);
}

TEST(GestInfoWIP, DestinationRefusingToStartCancelsTheFirstLevel) {
    CDestInfoWIP uno("1");
    CDestInfoWIP due("2");
    CGestInfoWIP sink("s", std::list<IDestInfoWIP*>{&uno, &due});
    uno.SetUserVuoleInterrompere();
    bool canc = false;
    // The level is still opened and its index returned.
    EXPECT_EQ(sink.InizioLivello(canc, 2, 1), 0u);
    EXPECT_TRUE(canc);
    EXPECT_EQ(sink.GetWorkingState(), 4);
    // The other destination was still initialised.
    bool completato = true, ok = true;
    float p = 0;
    ASSERT_TRUE(due.HasCompletato(completato, ok, p));
    EXPECT_FALSE(completato);
    EXPECT_FLOAT_EQ(p, -1.0f);
    EXPECT_FALSE(sink.EseguitoStepLivello(0, 1));
}

TEST(GestInfoWIP, AttachingAndDetachingDestinations) {
    CDestInfoWIP a("a");
    CDestInfoWIP b("b");
    CDestEstranea estranea;
    {
        CLogCatturato log;
        // The null and the foreign destination are each logged and skipped; the two valid ones
        // around them are still attached.
        CGestInfoWIP sink("lista", std::list<IDestInfoWIP*>{&a, nullptr, &estranea, &b});
        EXPECT_EQ(log.Conta(LOG_ERR, "ERROR: Bad param in lista"), 2u);
        EXPECT_TRUE(sink.HasDest(&a));
        EXPECT_TRUE(sink.HasDest(&b));
        EXPECT_FALSE(sink.HasDest(&estranea));
    }
    {
        CLogCatturato log;
        CGestInfoWIP sink("uno", &estranea);
        EXPECT_EQ(log.Conta(LOG_ERR, "ERROR: Bad param in uno"), 1u);
        EXPECT_FALSE(sink.HasDest(&estranea));
    }

    CGestInfoWIP sink("s", static_cast<IDestInfoWIP*>(nullptr));
    // The cast gives the null a pointer type, so that the overload for a single destination is
    // chosen.
    EXPECT_FALSE(sink.AddDest(static_cast<IDestInfoWIP*>(nullptr)));
    EXPECT_FALSE(sink.AddDest(&estranea));
    EXPECT_TRUE(sink.AddDest(&a));
    EXPECT_FALSE(sink.AddDest(&a));  // listed once
    // False means that at least one entry was refused, here a, which is already listed. The rest
    // of the list is still handled, so b is attached.
    EXPECT_FALSE(sink.AddDest(std::list<IDestInfoWIP*>{&a, &b}));
    EXPECT_TRUE(sink.HasDest(&b));
    EXPECT_TRUE(sink.DelDest(&a));
    EXPECT_FALSE(sink.HasDest(&a));
    EXPECT_FALSE(sink.DelDest(&a));
    EXPECT_FALSE(sink.DelDest(static_cast<IDestInfoWIP const*>(nullptr)));
    EXPECT_TRUE(sink.AddDest(&a));
    // A null entry inside the list does not turn the result to false, unlike the single null
    // passed above.
    EXPECT_TRUE(sink.DelDest(std::list<IDestInfoWIP*>{&a, nullptr, &b}));
    EXPECT_FALSE(sink.HasDest(&a));
    EXPECT_FALSE(sink.HasDest(&b));

    // A detached destination no longer receives progress.
    bool canc = false;
    ASSERT_EQ(sink.InizioLivello(canc, 2, 1), 0u);
    ASSERT_TRUE(sink.EseguitoStepLivello(0, 1));
    // It was detached before the run began and so keeps the -1 of a destination that never
    // received progress.
    EXPECT_FLOAT_EQ(Progresso(a), -1.0f);
}

TEST(GestInfoWIP, DetachingADestinationWithAPendingAbortStopsTheSink) {
    CDestInfoWIP a("a");
    CDestInfoWIP b("b");
    CGestInfoWIP sink("s", std::list<IDestInfoWIP*>{&a, &b});
    bool canc = false;
    ASSERT_EQ(sink.InizioLivello(canc, 4, 1), 0u);
    ASSERT_TRUE(sink.EseguitoStepLivello(0, 1));
    b.SetUserVuoleInterrompere();
    // Detaching succeeds and hands the pending request to the sink, so removing a destination does
    // not lose its wish to stop.
    EXPECT_TRUE(sink.DelDest(&b));
    EXPECT_FALSE(sink.EseguitoStepLivello(0, 2));
    // 25 comes from the earlier report of 1 step out of 4.
    EXPECT_FLOAT_EQ(Progresso(a), 25.0f);  // the refused report reached nobody
}

TEST(GestInfoWIP, FormattedTextsReachEveryDestinationWhole) {
    CDestInfoWIP a("a");
    CDestInfoWIP b("b");
    CGestInfoWIP sink("s", std::list<IDestInfoWIP*>{&a, &b});
    // First buffers of 2048 (messages) and 1024 bytes (warnings, log lines):
    // lengths on both sides of the regrowth boundary.
    const std::vector<size_t> lunghezze = {0, 1, 1021, 1022, 2045, 2046, 2047, 4094, 9000};
    for (size_t n : lunghezze) {
        SCOPED_TRACE(n);
        // Each text also needs room for its terminating zero, and 9000 is several times the size
        // of either first buffer.
        const std::string testo(n, 'x');
        sink.FormattedMsg("%s", testo.c_str());
        sink.FormattedWarning(3, "%s", testo.c_str());
        sink.FormattedLog(7, "%s", testo.c_str());
        for (CDestInfoWIP* d : {&a, &b}) {
            std::list<std::string> msg;
            // Passing true removes the messages once they are read, so each round finds exactly
            // one. Emptying a does not affect b, which keeps its own copy.
            ASSERT_TRUE(d->GetMessages(msg, true));
            ASSERT_EQ(msg.size(), 1u);
            EXPECT_EQ(msg.front(), testo);
            std::string w;
            int liv = 0;
            ASSERT_TRUE(d->GetWarning(w, liv));
            EXPECT_EQ(w, testo);
            EXPECT_EQ(liv, 3);
            std::list<SLogWIP> logs;
            // Log lines pile up from round to round, so the limit of 1 picks the one just written.
            ASSERT_TRUE(d->GetLogsAll(logs, nullptr, 1));
            ASSERT_EQ(logs.size(), 1u);
            EXPECT_EQ(logs.front().m_testo, testo);
            EXPECT_EQ(logs.front().m_livello, 7);
        }
    }
    // Arguments are formatted; a text is never sent to the system log.
    CLogCatturato log;
    sink.FormattedMsg("%d-%s-%.1f", 12, "ab", 2.5);
    std::list<std::string> msg;
    ASSERT_TRUE(a.GetMessages(msg, false));
    // The loop has emptied the message store, so this is the only message left.
    ASSERT_EQ(msg.size(), 1u);
    EXPECT_EQ(msg.front(), "12-ab-2.5");
    EXPECT_EQ(log.Totale(), 0u);
}

TEST(GestInfoWIP, FactoriesAndTheDoNothingSink) {
    CDestInfoWIP dest("d");
    struct SCaso {
        const char* nome;
        // Owning the sink makes the struct movable but not copyable, which is why the cases are
        // added with push_back: an initialiser list would have to copy them.
        std::unique_ptr<IGestInfoWIP> sink;
        bool pieno;
    };
    std::vector<SCaso> casi;
    casi.push_back(
        {"null destination", std::unique_ptr<IGestInfoWIP>(IGestInfoWIP::CreateMe("n", nullptr)), false});
    casi.push_back({"empty list",
                    std::unique_ptr<IGestInfoWIP>(IGestInfoWIP::CreateMe("n", std::list<IDestInfoWIP*>{})),
                    false});
    casi.push_back({"destination", std::unique_ptr<IGestInfoWIP>(IGestInfoWIP::CreateMe("n", &dest)), true});
    for (SCaso& c : casi) {
        SCOPED_TRACE(c.nome);
        ASSERT_TRUE(c.sink);
        EXPECT_EQ(dynamic_cast<CGestInfoWIP*>(c.sink.get()) != nullptr, c.pieno);
        // Without a destination the factory returns the do-nothing sink instead of null, so
        // callers can use the result without a check.
        EXPECT_EQ(dynamic_cast<CNullGestInfoWIP*>(c.sink.get()) != nullptr, !c.pieno);
        EXPECT_EQ(c.sink->GetWorkingState(), 1);
        // The do-nothing sink does not keep the name it was created with.
        EXPECT_EQ(c.sink->GetNomeGest(), c.pieno ? "n" : "");
    }
    {
        CDestInfoWIP x("x");
        std::unique_ptr<IGestInfoWIP> s(IGestInfoWIP::CreateMe("lista", std::list<IDestInfoWIP*>{&x}));
        CGestInfoWIP* pieno = dynamic_cast<CGestInfoWIP*>(s.get());
        ASSERT_NE(pieno, nullptr);
        EXPECT_TRUE(pieno->HasDest(&x));
    }

    IGestInfoWIP& dummy = IGestInfoWIP::GetReferenceOfDummyGWIP();
    EXPECT_EQ(&dummy, &IGestInfoWIP::GetReferenceOfDummyGWIP());
    EXPECT_NE(dynamic_cast<CNullGestInfoWIP*>(&dummy), nullptr);
    // Both values are tried because the do-nothing sink leaves canc untouched. A caller has to
    // initialise it, or it reads an unset flag.
    for (bool preimpostato : {false, true}) {
        bool canc = preimpostato;
        // Index 0 looks like a normal opening, so code written for a working sink carries on.
        EXPECT_EQ(dummy.InizioLivello(canc, 0, 0), 0u);  // no bad parameter either
        EXPECT_EQ(canc, preimpostato);
        EXPECT_EQ(dummy.InizioLivello(canc, std::vector<unsigned int>{}), 0u);
        EXPECT_EQ(canc, preimpostato);
    }
    // Reports are accepted even for NON_APERTO, so this sink never asks the caller to stop.
    EXPECT_TRUE(dummy.EseguitoStepLivello(NON_APERTO, 3));
    EXPECT_TRUE(dummy.EseguitoStepLivello(0, 3));
    EXPECT_FALSE(dummy.SetPeso(0, 0, 1));
    CGestInfoWIP altro("a", &dest);
    EXPECT_FALSE(dummy.AddDestDi(altro));
    dummy.FineLivello(0, true);
    dummy.FormattedMsg("%s", "x");
    EXPECT_EQ(dummy.GetWorkingState(), 1);
    // The addresses are compared because the name is returned by reference and has to refer to the
    // shared empty string, not to a temporary.
    EXPECT_EQ(&dummy.GetNomeGest(), &SStringaEmpty::StringaEmpty());
}

TEST(GestInfoWIP, AddDestDiTakesOverDestinationsAndTellsThemTheOutcome) {
    CDestInfoWIP mia("mia");
    CDestInfoWIP sua1("sua1");
    CDestInfoWIP sua2("sua2");
    CDestInfoWIP tardiva("tardiva");
    CGestInfoWIP questo("questo", &mia);
    CGestInfoWIP altro("altro", std::list<IDestInfoWIP*>{&sua1, &sua2});

    // Not finished yet: destinations are attached, nothing is completed.
    EXPECT_TRUE(questo.AddDestDi(altro));
    EXPECT_TRUE(questo.HasDest(&sua1));
    EXPECT_TRUE(questo.HasDest(&sua2));
    bool completato = true, ok = true;
    float p = 0;
    ASSERT_TRUE(sua1.HasCompletato(completato, ok, p));
    EXPECT_FALSE(completato);
    // False because neither destination could be added a second time.
    EXPECT_FALSE(questo.AddDestDi(altro));  // already attached

    // After a failed run the outcome reaches the other sink's destinations.
    CGestInfoWIP terzo("terzo", &tardiva);
    bool canc = false;
    ASSERT_EQ(questo.InizioLivello(canc, 1, 1), 0u);
    questo.FineLivello(0, false);
    // The run is already over, so attaching also passes on its outcome at once; otherwise tardiva
    // would wait for a completion that never comes.
    EXPECT_TRUE(questo.AddDestDi(terzo));
    ASSERT_TRUE(tardiva.HasCompletato(completato, ok, p));
    EXPECT_TRUE(completato);
    EXPECT_FALSE(ok);
    // A run that was closed as failed still shows 100, whereas a refused report leaves -1.
    EXPECT_FLOAT_EQ(p, 100.0f);

    // The parameter is an interface reference that must be a CGestInfoWIP underneath. The
    // do-nothing sink is not, and a failed cast of a reference throws.
    EXPECT_THROW(questo.AddDestDi(IGestInfoWIP::GetReferenceOfDummyGWIP()), std::bad_cast);
}

// Body of the kill-flag test, run in a child process; returns the exit code.
static int CorpoKillFlag() {
    int errori = 0;
    auto verifica = [&errori](bool cond, const char* cosa) {
        if (!cond) {
            std::fprintf(stderr, "failed: %s\n", cosa);
            ++errori;
        }
    };
    CDestInfoWIP dest("d");
    CGestInfoWIP sink("k", &dest);
    // Created before the flag is raised, to show that the flag also reaches sinks that already
    // exist and have no destination.
    CGestInfoWIP nuovo("n", static_cast<IDestInfoWIP*>(nullptr));
    bool canc = false;
    verifica(sink.InizioLivello(canc, 4, 1) == 0u, "level opened before the kill");
    verifica(sink.EseguitoStepLivello(0, 1), "report before the kill");
    IGestInfoWIP::SetKillFlag();
    verifica(SKillFlag::GlobalKillFlag().IsRaised(), "flag raised");
    verifica(sink.InizioLivello(canc, 2, 1) == NON_APERTO && canc, "InizioLivello cancelled");
    verifica(!sink.EseguitoStepLivello(0, 2), "step report refused");
    // Without the flag a report for NON_APERTO returns true; here the flag is what decides.
    verifica(!sink.EseguitoStepLivello(NON_APERTO, 2), "any level index refused");
    sink.FormattedMsg("%s", "lost");
    sink.FormattedLog(1, "%s", "lost");
    std::list<std::string> msg;
    verifica(dest.GetMessages(msg, false) && msg.empty(), "no text delivered");
    sink.FineLivello(0, true);
    // The state is 4 even though the level is closed with a good outcome.
    verifica(sink.GetWorkingState() == 4, "closing sets state 4");
    bool completato = true;
    bool ok = true;
    float p = 0;
    // The destination keeps the 25 from its last accepted report. The exact comparison holds
    // because 1/4 of 100 has an exact float value.
    verifica(dest.HasCompletato(completato, ok, p) && !completato && p == 25.0f, "destination not completed");
    canc = false;
    verifica(nuovo.InizioLivello(canc, 1, 1) == NON_APERTO && canc, "another sink is cancelled too");
    std::fflush(stderr);
    return errori == 0 ? 0 : 1;
}

// The kill flag is process-wide and never lowered: it is raised in a child
// process only.
TEST(GestInfoWIP, KillFlagCancelsEverySink) {
    // The child leaves through _Exit, which runs no static destructors. The empty pattern accepts
    // whatever the child writes to stderr.
    EXPECT_EXIT(std::_Exit(CorpoKillFlag()), ::testing::ExitedWithCode(0), "");
}

// A watcher thread asks the working thread to stop while another reads the
// destination; the work ends without deadlock.
TEST(GestInfoWIP, WatcherThreadStopsTheWork) {
    CDestInfoWIP dest("d");
    CGestInfoWIP sink("s", &dest);
    bool canc = false;
    const unsigned int livello = sink.InizioLivello(canc, 1000000, 1);
    ASSERT_EQ(livello, 0u);
    // Atomic because the main thread sets it while the reader thread polls it.
    std::atomic<bool> fine{false};
    // Reads progress, logs and state while the main thread writes them, so a missing lock or a
    // wrong locking order has a chance to show.
    std::thread lettore([&] {
        while (!fine) {
            bool c, o;
            float p;
            dest.HasCompletato(c, o, p);
            std::list<SLogWIP> logs;
            dest.GetLogsAll(logs, nullptr, 5);
            dest.StaOperando();
        }
    });
    std::thread osservatore([&] {
        // Gives the main thread time to be in the middle of its reports when the request arrives.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        dest.SetUserVuoleInterrompere();
    });
    // Bounds the loop, so a request that never gets through fails the test after 30 seconds
    // instead of hanging it.
    const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    unsigned int step = 0;
    bool fermato = false;
    while (std::chrono::steady_clock::now() < limite) {
        sink.FormattedLog(1, "step %u", step);
        if (!sink.EseguitoStepLivello(livello, ++step)) {
            fermato = true;
            break;
        }
    }
    // Has to come before the joins: the reader loops until it sees this flag, and joining it first
    // would block forever.
    fine = true;
    osservatore.join();
    lettore.join();
    // Checked only after both joins, as leaving the test with a thread still joinable would
    // terminate the program.
    EXPECT_TRUE(fermato);
    EXPECT_EQ(sink.GetWorkingState(), 4);
}
