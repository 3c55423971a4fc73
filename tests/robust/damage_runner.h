// Opens one damaged session file the way a host does (open, every query,
// close) in a child process of its own, with a time and a memory limit, in a
// fresh current folder and temporary folder ($TMPDIR); reports whatever the
// interface does not allow and any file left behind in those folders, beside
// the file or in the application folder.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "session_writer.h"

struct DamageCase {
    std::string name;
    fixture::Bytes bytes;
    bool compressed = false;    // written as a .jvz (bytes are the .jvz's)
    std::string fileName = "";  // the file's name; empty: session.jvq or .jvz
    std::vector<std::pair<std::string, fixture::Bytes>> beside = {};  // files written next to it
    std::vector<std::string> fifos = {};                              // FIFOs made next to it
    // More work in the child after the close, given the file's path and the
    // case's application folder; answers the problems it found.
    std::function<std::vector<std::string>(const std::string& path, const std::string& appDir)> inChild =
        nullptr;
    // A host program copied into the application folder beside appFiles and
    // run on the file instead of the open in the child; it exits with 0 when
    // the file opened, 1 when not.
    std::string host = "";
    std::vector<std::pair<std::string, fixture::Bytes>> appFiles = {};
    // Names that may appear in the application folder and beside the file.
    std::vector<std::string> appOutputs = {};
    std::vector<std::string> dataOutputs = {};
};

struct CaseOutcome {
    int openResult = 0;                              // open_file's result in the child
    int channels = -1, laps = -1, gpsChannels = -1;  // counts seen when it opened
    std::vector<std::string> problems;               // empty when the case passed
    std::vector<std::string> outputs;                // the allowed outputs that appeared
};

struct RunLimits {
    int timeoutSeconds = 10;
    long long memoryLimitMb = 4096;
};

CaseOutcome RunDamageCase(const DamageCase& c, const RunLimits& limits = RunLimits());

// Runs every case; returns "name: problem" lines for the cases that failed.
std::vector<std::string> RunDamageTable(const std::vector<DamageCase>& cases,
                                        const RunLimits& limits = RunLimits());

// Top-level tags found by the framing rules of the file format: header offset
// and payload length.
struct TagAt {
    size_t offset;
    uint32_t length;
    std::string name;
};
std::vector<TagAt> ScanTags(const fixture::Bytes& b);

// Recomputes the payload sum of the tag at that offset (after a payload edit).
void FixChecksum(fixture::Bytes& b, const TagAt& tag);
