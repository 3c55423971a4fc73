/*
 * Exercises a work-in-progress destination, which stores log lines, messages, the latest warning
 * and the progress state. The tests write through LogWIP, MsgWIP, WarningWIP, InizializzaWIP,
 * ProgressioneWIP and CompletatoWIP, then check what the reading calls give back. Later tests
 * attach the destination to a CGestInfoWIP and destroy the two in different orders, because each
 * side refers to the other and whichever goes first has to be forgotten by the one that stays.
 * Each test builds its own objects, so the tests share no state and can run in any order.
 */
#include "DestInfoWIP.h"

#include <gtest/gtest.h>

#include <ctime>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "GestInfoWIP.h"

namespace {

// Stores lines "1" .. "n", all of the given level.
void Riempi(CDestInfoWIP& d, int n, int livello = 0) {
    // The text of a line is its position in the storing order, so an expected result can be
    // written as a range of numbers.
    for (int i = 1; i <= n; ++i) d.LogWIP(livello, std::to_string(i));
}

// Keeps the order of the list, so comparing the result also checks that the newest line comes
// first.
std::vector<std::string> Testi(const std::list<SLogWIP>& logs) {
    std::vector<std::string> v;
    for (const SLogWIP& l : logs) v.push_back(l.m_testo);
    return v;
}

// "from" down to "to", as texts.
std::vector<std::string> Discesa(int da, int a) {
    // Discesa(3, 1) gives "3", "2", "1"; the result is empty when da is below a.
    std::vector<std::string> v;
    for (int i = da; i >= a; --i) v.push_back(std::to_string(i));
    return v;
}

}  // namespace

TEST(DestInfoWIP, LogStoreKeepsTheFirstAndTheLatestThousand) {
    CDestInfoWIP d("d");
    Riempi(d, 1000);
    std::list<SLogWIP> logs;
    ASSERT_TRUE(d.GetLogsAll(logs, nullptr, 0));
    ASSERT_EQ(logs.size(), 1000u);
    // The front is line "1000", the newest. It still belongs to the first store, which takes
    // exactly 1000 lines.
    EXPECT_TRUE(logs.front().m_primo);

    d.LogWIP(0, "1001");
    // The list still holds 1000 entries from the previous read, so a size of 1 also shows that the
    // call replaces its content.
    ASSERT_TRUE(d.GetLogsAll(logs, nullptr, 1));
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_EQ(logs.front().m_testo, "1001");
    EXPECT_FALSE(logs.front().m_primo);

    for (int i = 1002; i <= 2500; ++i) d.LogWIP(0, std::to_string(i));
    ASSERT_TRUE(d.GetLogsAll(logs, nullptr, 0));
    std::vector<std::string> atteso = Discesa(2500, 1501);
    const std::vector<std::string> primi = Discesa(1000, 1);
    // Results run from newest to oldest, so the first store comes after the latest lines.
    atteso.insert(atteso.end(), primi.begin(), primi.end());
    EXPECT_EQ(Testi(logs), atteso);
    size_t nPrimi = 0;
    for (const SLogWIP& l : logs) nPrimi += l.m_primo ? 1 : 0;
    EXPECT_EQ(nPrimi, 1000u);

    // A limit counts over both stores.
    ASSERT_TRUE(d.GetLogsAll(logs, nullptr, 3));
    EXPECT_EQ(Testi(logs), Discesa(2500, 2498));
    // 1000 lines come from the latest store (2500 to 1501) and the remaining two, "1000" and
    // "999", from the first store.
    ASSERT_TRUE(d.GetLogsAll(logs, nullptr, 1002));
    ASSERT_EQ(logs.size(), 1002u);
    EXPECT_EQ(logs.back().m_testo, "999");
}

TEST(DestInfoWIP, LevelFiltersAndLevelSet) {
    CDestInfoWIP d("d");
    const std::vector<int> livelli = {1, 2, 3, 2, 1, 4};
    // Line "l0" has level 1, "l1" 2, "l2" 3, "l3" 2, "l4" 1 and "l5" 4; the expected lists below
    // follow from this.
    for (size_t i = 0; i < livelli.size(); ++i) d.LogWIP(livelli[i], "l" + std::to_string(i));

    struct SCaso {
        const char* nome;
        // The three filters share this signature, so a pointer to member lets one loop run them
        // all.
        bool (CDestInfoWIP::*op)(int, std::list<SLogWIP>&, tm const*, int);
        int livello;
        std::vector<std::string> atteso;
    };
    const std::vector<SCaso> casi = {
        {"GE 2", &CDestInfoWIP::GetLogsGE, 2, {"l5", "l3", "l2", "l1"}},
        {"LE 2", &CDestInfoWIP::GetLogsLE, 2, {"l4", "l3", "l1", "l0"}},
        {"EQ 1", &CDestInfoWIP::GetLogsEQ, 1, {"l4", "l0"}},
        {"EQ 5", &CDestInfoWIP::GetLogsEQ, 5, {}},
    };
    for (const SCaso& c : casi) {
        SCOPED_TRACE(c.nome);
        // The stale entry must disappear, even for level 5, where nothing matches and the call
        // still returns true with an empty list.
        std::list<SLogWIP> out{SLogWIP(9, true, "stale")};
        EXPECT_TRUE((d.*c.op)(c.livello, out, nullptr, 0));
        EXPECT_EQ(Testi(out), c.atteso);
    }
    // 99 is not a stored level, so it shows that the set is replaced and not added to.
    std::set<int> set{99};
    d.GetLogLevels(set);
    EXPECT_EQ(set, (std::set<int>{1, 2, 3, 4}));
}

TEST(DestInfoWIP, ThresholdTimeReturnsOnlyLaterLines) {
    CDestInfoWIP d("d");
    d.LogWIP(0, "vecchia");
    std::list<SLogWIP> logs;
    ASSERT_TRUE(d.GetLogsAll(logs, nullptr, 0));
    const tm tempoVecchia = logs.front().m_tempo;

    // The newest line's own second: nothing of that second or earlier.
    tm soglia = tempoVecchia;
    // The comparison is strict: a line stored in the same second as the threshold is left out.
    ASSERT_TRUE(d.GetLogsAll(logs, &soglia, 0));
    EXPECT_TRUE(logs.empty());

    // Wait for the next second, then store a later line.
    const time_t inizio = time(nullptr);
    while (time(nullptr) == inizio) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // Stored times have a resolution of one second, so without the wait this line could share the
    // threshold's second and be filtered out.
    d.LogWIP(0, "nuova");
    ASSERT_TRUE(d.GetLogsAll(logs, &soglia, 0));
    EXPECT_EQ(Testi(logs), (std::vector<std::string>{"nuova"}));
    EXPECT_EQ(soglia.tm_sec, tempoVecchia.tm_sec);  // the caller's time is not changed

    // An hour earlier: every line.
    soglia.tm_hour -= 1;
    // In the first hour of the day tm_hour is now -1, so the lookup has to cope with a field
    // outside its normal range.
    ASSERT_TRUE(d.GetLogsAll(logs, &soglia, 0));
    EXPECT_EQ(Testi(logs), (std::vector<std::string>{"nuova", "vecchia"}));
}

TEST(DestInfoWIP, StoredLineCarriesTheCurrentUtcTime) {
    const time_t prima = time(nullptr);
    SLogWIP l(4, true, "t");
    const time_t dopo = time(nullptr);
    tm copia = l.m_tempo;
    // timegm reads the fields as UTC, where mktime would apply the local zone. It may also
    // normalise its argument, hence the copy.
    const time_t t = timegm(&copia);
    // The clock can tick between the calls, so the stored time is checked against readings taken
    // before and after it.
    EXPECT_GE(t, prima);
    EXPECT_LE(t, dopo);
    EXPECT_EQ(l.m_livello, 4);
    EXPECT_TRUE(l.m_primo);
    SLogWIP vuota;
    EXPECT_EQ(vuota.m_livello, 0);
    EXPECT_FALSE(vuota.m_primo);
    EXPECT_TRUE(vuota.m_testo.empty());
    SLogWIP copiata(l);
    EXPECT_EQ(copiata.m_testo, "t");
    // Both sides go through mktime, so the local zone it applies shifts them alike and only their
    // equality matters.
    EXPECT_EQ(std::mktime(&copiata.m_tempo), std::mktime(&copia));
}

TEST(DestInfoWIP, MessagesAreCollectedOnce) {
    CDestInfoWIP d("d");
    d.MsgWIP("a");
    d.MsgWIP("b");
    d.MsgWIP("a");
    std::string testo;
    // Passing false leaves the messages stored, as the next reads still find them.
    EXPECT_TRUE(d.AddMessagesAsUnique(testo, false));
    EXPECT_EQ(testo, "\n- a\n- b");

    // Unlike the log queries, GetMessages keeps what the caller's list holds: "b" is already
    // there, so only "a" is appended.
    std::list<std::string> lista{"b"};
    EXPECT_TRUE(d.GetMessages(lista, false));
    EXPECT_EQ(lista, (std::list<std::string>{"b", "a"}));

    testo = "x";
    EXPECT_TRUE(d.AddMessagesAsUnique(testo, true));
    EXPECT_EQ(testo, "x\n- a\n- b");
    // The text already contains both lines, so a second call must not append them again.
    EXPECT_TRUE(d.AddMessagesAsUnique(testo, true));
    EXPECT_EQ(testo, "x\n- a\n- b");
}

TEST(DestInfoWIP, WarningKeepsOnlyTheLatest) {
    CDestInfoWIP d("d");
    // With no warning stored, the call still returns true and overwrites both outputs with an
    // empty text and level 0.
    std::string w = "stale";
    int liv = -1;
    EXPECT_TRUE(d.GetWarning(w, liv));
    EXPECT_EQ(w, "");
    EXPECT_EQ(liv, 0);
    d.WarningWIP(2, "primo");
    d.WarningWIP(5, "secondo");
    for (int volta = 0; volta < 2; ++volta) {  // reading does not clear it
        EXPECT_TRUE(d.GetWarning(w, liv));
        EXPECT_EQ(w, "secondo");
        EXPECT_EQ(liv, 5);
    }
}

TEST(DestInfoWIP, ProgressAndCompletionStates) {
    CDestInfoWIP d("d");
    bool c = true, ok = true;
    float p = 0;
    // The flags start as true to show that they are really written. A progress of -1 means that
    // none has been reported yet.
    ASSERT_TRUE(d.HasCompletato(c, ok, p));
    EXPECT_FALSE(c);
    EXPECT_FALSE(ok);
    EXPECT_FLOAT_EQ(p, -1.0f);

    EXPECT_TRUE(d.InizializzaWIP());
    EXPECT_TRUE(d.ProgressioneWIP(42.5f));
    ASSERT_TRUE(d.HasCompletato(c, ok, p));
    EXPECT_FALSE(c);
    EXPECT_FLOAT_EQ(p, 42.5f);
    // Completion sets the progress to 100 by itself, although the last report was 42.5.
    EXPECT_TRUE(d.CompletatoWIP(true));
    ASSERT_TRUE(d.HasCompletato(c, ok, p));
    EXPECT_TRUE(c);
    EXPECT_TRUE(ok);
    EXPECT_FLOAT_EQ(p, 100.0f);

    // A pending user abort: start and completion refused without change,
    // progress refused and marked failed; nothing is stored.
    d.SetUserVuoleInterrompere();
    EXPECT_TRUE(d.GetUserVuoleInterrompere());
    EXPECT_FALSE(d.InizializzaWIP());
    ASSERT_TRUE(d.HasCompletato(c, ok, p));
    EXPECT_FLOAT_EQ(p, 100.0f);
    EXPECT_FALSE(d.ProgressioneWIP(10.0f));
    ASSERT_TRUE(d.HasCompletato(c, ok, p));
    EXPECT_TRUE(c);
    EXPECT_FALSE(ok);
    EXPECT_FLOAT_EQ(p, -1.0f);
    EXPECT_FALSE(d.CompletatoWIP(true));
    d.MsgWIP("m");
    d.WarningWIP(1, "w");
    d.LogWIP(1, "l");
    std::list<std::string> msg;
    // Reading still succeeds while the abort is pending; only the writes above were dropped.
    ASSERT_TRUE(d.GetMessages(msg, false));
    EXPECT_TRUE(msg.empty());
    std::string w;
    int liv = 0;
    ASSERT_TRUE(d.GetWarning(w, liv));
    EXPECT_EQ(w, "");
    std::list<SLogWIP> logs;
    ASSERT_TRUE(d.GetLogsAll(logs, nullptr, 0));
    EXPECT_TRUE(logs.empty());

    // Lifting the request allows a later run.
    d.ResetUserVuoleInterrompere();
    EXPECT_FALSE(d.GetUserVuoleInterrompere());
    // A new start clears the failed outcome left by the refused report.
    EXPECT_TRUE(d.InizializzaWIP());
    ASSERT_TRUE(d.HasCompletato(c, ok, p));
    EXPECT_FALSE(c);
    EXPECT_FLOAT_EQ(p, -1.0f);
}

TEST(DestInfoWIP, StaOperandoFollowsTheSinkOrFallsBackToProgress) {
    CDestInfoWIP d("d");
    {
        CGestInfoWIP sink("s", &d);
        EXPECT_TRUE(d.StaOperando());  // idle sink
        bool canc = false;
        ASSERT_EQ(sink.InizioLivello(canc, 2, 1), 0u);
        EXPECT_TRUE(d.StaOperando());
        sink.FineLivello(0, true);
        EXPECT_FALSE(d.StaOperando());  // done
    }
    // The sink went first: the destination no longer points at it.
    d.InizializzaWIP();
    // Clears the completion left by the sink's run, so that the fallback begins from a progress of
    // -1.
    EXPECT_FALSE(d.StaOperando());  // not started
    // Zero already counts as progress, which is why "not started" needs the separate value -1.
    d.ProgressioneWIP(0.0f);
    EXPECT_TRUE(d.StaOperando());
    d.CompletatoWIP(true);
    EXPECT_FALSE(d.StaOperando());
}

TEST(DestInfoWIP, DestroyingAnAttachedDestinationDetachesIt) {
    CDestInfoWIP resta("resta");
    CGestInfoWIP sink("s", &resta);
    auto via = std::make_unique<CDestInfoWIP>("via");
    ASSERT_TRUE(sink.AddDest(via.get()));
    // Only the address is kept, for HasDest to look up once the object is gone; it must not be
    // dereferenced.
    const IDestInfoWIP* indirizzo = via.get();
    via.reset();
    EXPECT_FALSE(sink.HasDest(indirizzo));
    EXPECT_TRUE(sink.HasDest(&resta));
    bool canc = false;
    ASSERT_EQ(sink.InizioLivello(canc, 2, 1), 0u);
    EXPECT_TRUE(sink.EseguitoStepLivello(0, 1));

    // With a user abort pending, its destruction stops the sink.
    auto conAbort = std::make_unique<CDestInfoWIP>("abort");
    // A destination may be attached while a level is open.
    ASSERT_TRUE(sink.AddDest(conAbort.get()));
    conAbort->SetUserVuoleInterrompere();
    conAbort.reset();
    // The remaining destination asks for no stop, so the refusal comes from the abort that the
    // destroyed one handed over.
    EXPECT_FALSE(sink.EseguitoStepLivello(0, 2));
}

TEST(DestInfoWIP, FactoryAndName) {
    // The factory hands over ownership, and the object is deleted through the interface.
    std::unique_ptr<IDestInfoWIP> d(IDestInfoWIP::CreateMe("osservatore"));
    ASSERT_NE(dynamic_cast<CDestInfoWIP*>(d.get()), nullptr);
    EXPECT_EQ(d->GetNomeDest(), "osservatore");
    EXPECT_FALSE(d->StaOperando());
}

// A detached destination forgets the sink, so it may outlive it.
TEST(DestInfoWIP, DetachedDestinationOutlivesItsSink) {
    auto d = std::make_unique<CDestInfoWIP>("d");
    {
        CGestInfoWIP sink("s", d.get());
        bool canc = false;
        ASSERT_EQ(sink.InizioLivello(canc, 2, 1), 0u);
        EXPECT_TRUE(d->StaOperando());
        ASSERT_TRUE(sink.DelDest(d.get()));
        // No longer following the sink: falls back to its own progress.
        EXPECT_FALSE(d->StaOperando());
    }
    d.reset();  // must not call back into the destroyed sink
}

// A destination taken over by a second sink is listed by both; whichever side
// goes first, neither keeps a pointer to the other.
TEST(DestInfoWIP, DestinationListedByTwoSinks) {
    // The typed null selects the constructor for a single destination and leaves the sink with
    // none attached.
    CGestInfoWIP primo("primo", static_cast<IDestInfoWIP*>(nullptr));
    {
        CGestInfoWIP secondo("secondo", static_cast<IDestInfoWIP*>(nullptr));
        auto d = std::make_unique<CDestInfoWIP>("d");
        ASSERT_TRUE(secondo.AddDest(d.get()));
        ASSERT_TRUE(primo.AddDestDi(secondo));
        const IDestInfoWIP* indirizzo = d.get();
        ASSERT_TRUE(primo.HasDest(indirizzo));
        ASSERT_TRUE(secondo.HasDest(indirizzo));
        // The destructor has to remove the destination from both lists, not just from that of the
        // sink it currently follows.
        d.reset();
        EXPECT_FALSE(primo.HasDest(indirizzo));
        EXPECT_FALSE(secondo.HasDest(indirizzo));
        bool canc = false;
        // This level stays open; the second block relies on it when it expects StaOperando to be
        // true.
        ASSERT_EQ(primo.InizioLivello(canc, 2, 1), 0u);
        EXPECT_TRUE(primo.EseguitoStepLivello(0, 1));
    }
    {
        auto d = std::make_unique<CDestInfoWIP>("d");
        {
            CGestInfoWIP secondo("secondo", d.get());
            ASSERT_TRUE(primo.AddDestDi(secondo));
        }
        // The second sink is gone; the destination still detaches from the first.
        const IDestInfoWIP* indirizzo = d.get();
        ASSERT_TRUE(primo.HasDest(indirizzo));
        EXPECT_TRUE(d->StaOperando());  // follows the first sink, still working
        // secondo is already destroyed, so this destructor may only reach primo.
        d.reset();
        EXPECT_FALSE(primo.HasDest(indirizzo));
    }
}
