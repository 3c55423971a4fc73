// Helpers of the tagged-file tests: scratch folders, captured log lines,
// and parses of fixture sessions.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "GestInfoWIP.h"
#include "ParserQeL_2Gv4.h"
#include "scratch_dir.h"
#include "session_writer.h"

// Collects the log lines written while it lives.
class LogCapture {
  public:
    LogCapture();
    ~LogCapture();
    const std::vector<std::pair<int, std::string>>& lines() const;
    // Lines equal to the text.
    int Count(const std::string& text) const;
};

// A parser over a session written to a scratch file, parsed once.
struct Parsed {
    std::unique_ptr<ScratchDir> dir;
    std::unique_ptr<CParserQeL_2Gv4> parser;
    int result = -1;
    CParserQeL_2Gv4* operator->() const { return parser.get(); }
};
Parsed Parse(const fixture::Session& s, const SAbilitazioneStatistiche& stat = SAbilitazioneStatistiche());

// GPS tags every stepMs from firstMs to lastMs (inclusive): the way a file
// raises the parser's running time while no sample record is read.
void GpsRun(fixture::Session& s, uint32_t firstMs, uint32_t lastMs, uint32_t stepMs,
            const std::string& name = "GPS");

// The lap with that number in that session, or null.
const SVqLap* FindLap(CParser& p, int session, int lap);

// A sink that records the progress reports and can refuse them.
class FakeSink : public IGestInfoWIP {
  public:
    bool AddDestDi(IGestInfoWIP&) override { return true; }
    unsigned int InizioLivello(bool& cancellato, unsigned int nrStep, unsigned int peso) override {
        steps = nrStep;
        weight = peso;
        if (cancelAtStart) cancellato = true;
        return kLevel;
    }
    unsigned int InizioLivello(bool&, std::vector<unsigned int> const&) override { return kLevel; }
    void FineLivello(unsigned int livello, bool ok) override {
        EXPECT_EQ(livello, kLevel);
        ends.push_back(ok);
    }
    bool EseguitoStepLivello(unsigned int livello, unsigned int stepFatti) override {
        EXPECT_EQ(livello, kLevel);
        reports.push_back(stepFatti);
        return !(refuseAt && reports.size() >= refuseAt);
    }
    void FormattedMsg(char const*, ...) override {}
    void FormattedWarning(int, char const*, ...) override {}
    void FormattedLog(int, char const*, ...) override {}
    bool SetPeso(unsigned int, unsigned int, unsigned int) override { return true; }
    s32 GetWorkingState() const override { return 2; }
    std::string const& GetNomeGest() const override { return m_nome; }

    static constexpr unsigned int kLevel = 7;
    bool cancelAtStart = false;
    size_t refuseAt = 0;
    unsigned int steps = 0, weight = 0;
    std::vector<unsigned int> reports;
    std::vector<bool> ends;

  private:
    std::string m_nome = "fake";
};
