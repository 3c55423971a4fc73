// Helpers of the session tests: scratch folders, parsers filled by the test
// and handed to open_file, and GPS records.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "GPSSamples.h"
#include "ParsedChannel.h"
#include "Parser.h"
#include "qel_gps_conv_utils.h"
#include "qel_types.h"
#include "scratch_dir.h"

// A parser whose ParsaFile runs the test's filler.
class TestParser : public CParser {
  public:
    using Filler = std::function<int(TestParser&)>;

    TestParser(const std::string& path, Filler f) : CParser(path), m_filler(std::move(f)) {}
    int ParsaFile() override { return m_filler ? m_filler(*this) : 1; }
    eVqFormatiInput GetInputFileFormat() override { return kVqFormatoJvq; }

    // A parsed channel of this parser, appended sample by sample and closed.
    CParsedChannel* AddChannel(const std::string& name, const std::string& units, u64 intervalUs,
                               const std::vector<std::pair<u64, float>>& samples);
    // A lap with the given times (us); its start is start as given.
    SVqLap* AddLap(int session, int lap, u64 start, u64 lapTime, u64 end);
    void AddRawChannel(IVqChannel* c) { m_canali.push_back(c); }
    void AddNullLap(int session, int lap);

    static int s_parsed;  // ParsaFile calls counted by fillers that want it
  private:
    Filler m_filler;
};

// open_file asks this factory while it is installed: a path registered with
// a filler yields a TestParser with it; any other path yields no parser.
class FakeFactory {
  public:
    FakeFactory();
    ~FakeFactory();
    void Register(const std::string& path, TestParser::Filler f);
    // The next open of this path gets a parser that is not a CParser.
    void RegisterNotCParser(const std::string& path);
    // The next open of this path makes the factory throw.
    void RegisterThrow(const std::string& path);
    int Created(const std::string& path) const;
    // The format code open_file chose for the last open of this path.
    int LastCode(const std::string& path) const;

  private:
    static IVqParser* Make(const std::string& path, eVqFormatiInput code);
};

// A test that opens files through the factory above, in its own scratch folder.
class OpenFileTest : public ::testing::Test {
  protected:
    // Opens a file whose parser is filled by fill; fails the test otherwise.
    int Open(const std::string& name, TestParser::Filler fill);

    FakeFactory m_factory;
    ScratchDir m_dir;
};

// A logged GPS solution with the given logger time (ms), good (fix 3) unless
// fix says otherwise.
_t_QEL_GPS_SOL_Msg GpsRecord(u32 mclk, u8 fix = 3, u32 pAccCm = 100);
// Adds records every stepMs from firstMs to lastMs (inclusive) to trace name.
CGPSSamples* AddGpsTrace(TestParser& p, const std::string& name, u32 firstMs, u32 lastMs, u32 stepMs,
                         u32 pAccCm = 100);
