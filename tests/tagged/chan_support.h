// Helpers of the channel and sample-record tests: files opened through the C
// interface, channel descriptors, and a parser that lets a test look at its
// tables while the scan is still running.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "AcquisDesc.h"
#include "CanFrames.h"
#include "CanaleJvq.h"
#include "ParserQeL_2Gv4.h"
#include "session_writer.h"
#include "tagged_support.h"

namespace chan {

// Function identifiers used by the tests (quantity, object, position).
const uint32_t kRpm = 15;               // "rpm", raw values
const uint32_t kBattery = 21 | 3 << 7;  // "V" = mV * 0.001
const uint32_t kSpeed = 16;             // "km/h"
const uint32_t kLatAcc = 3 | 35 << 7;   // lateral acceleration
const uint32_t kTemp = 17;              // "C"
inline uint32_t Packet(uint32_t detail, uint32_t spec) {
    return fixture::Fid(26, detail, spec);
}

// A channel of the given number, name, format and sample size.
fixture::ChannelDef Def(uint16_t number, const std::string& name, int32_t format = fixture::kFmtU16,
                        uint32_t size = 2, uint32_t fid = kRpm, uint32_t intervalUs = 10000);

// One sample as read back: microseconds on the file's time line, value.
typedef std::vector<std::pair<long long, double>> Samples;

// A session saved under a scratch folder and opened with open_file.
class Opened {
  public:
    // A name ending in ".jvz" saves the compressed form.
    explicit Opened(const fixture::Session& s, const std::string& name = "run.jvq");
    ~Opened();
    Opened(const Opened&) = delete;
    Opened& operator=(const Opened&) = delete;

    int handle() const { return m_h; }
    std::vector<std::string> Names() const;
    // Index of the channel with that name, -1 when there is none.
    int Index(const std::string& name) const;
    std::string Units(const std::string& name) const;
    Samples Of(const std::string& name) const;

  private:
    ScratchDir m_dir;
    int m_h;
};

// The tagged parser of a scratch file; onTag runs after every tag of that
// name has been handled, while the channel, descriptor, group and CAN tables
// are still filled.
class Spy : public CParserQeL_2Gv4 {
  public:
    explicit Spy(const std::string& path, const std::vector<SVqCanaleDaConsiderare*>* keep = nullptr,
                 const SAbilitazioneStatistiche& stat = SAbilitazioneStatistiche());
    bool FoundTag(const STag& tag) override;
    u32 MatchesWithNonTag(const u8* buffer, u32 size, u32 pos) override;

    std::string watched = "EVT";
    std::function<void(Spy&)> onTag;
    // Runs after every stretch between tags has been read.
    std::function<void(Spy&)> onRecords;

    const MappaCanaliJvq& Canali() const { return m_mappaCanali; }
    const std::map<u32, SCan*>& Can() const { return m_mappaCan; }
    // The assembly of a kind and index, null when there is none.
    const SCan* CanDi(u16 kind, u16 index) const;
};

// Appends the tag a Spy watches by default ("EVT", which the parser ignores;
// not empty, so that it is found at the very end of a file too).
void Watch(fixture::Session& s);

// A session parsed by a Spy.
struct SpyRun {
    ScratchDir dir;
    std::unique_ptr<Spy> parser;
    int result = -1;
    SpyRun(const fixture::Session& s, std::function<void(Spy&)> onTag,
           const std::vector<SVqCanaleDaConsiderare*>* keep = nullptr);
};

// The parsed channel of the parser base with that name, or null.
CParsedChannel* Channel(CParser& p, const std::string& name);
// Samples of a parsed channel, in microseconds as stored.
Samples Read(CParsedChannel* c);

}  // namespace chan
