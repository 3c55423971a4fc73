// Helpers of the tagged-file tests: scratch folders, captured log lines,
// and parses of fixture sessions.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ParserQeL_2Gv4.h"
#include "session_writer.h"

// A fresh folder under /tmp, removed with everything in it at the end.
class ScratchDir {
  public:
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::string& path() const { return m_path; }
    std::string file(const std::string& name) const { return m_path + "/" + name; }

  private:
    std::string m_path;
};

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
