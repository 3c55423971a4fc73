// Decoder of compressed session files (one zlib stream of the whole plain file).
#pragma once

#include <string>

#include "qel_types.h"

class ILz77 {
  public:
    ILz77() = delete;

    // 0 decoded (also a truncated or empty input), -1 open/read/write failure
    // or output longer than kMaxOutput (written up to kMaxOutput), -3 invalid
    // data, -4 out of memory, other negative: the inflate set-up result. What
    // was decoded stays in the output.
    static int DecodeFile(const std::string& input, const std::string& output);

    // The same decoding into an output the caller opened for writing. The
    // descriptor is written from its current offset and left open.
    static int DecodeFileToFd(const std::string& input, int outFd);

    // Largest output the decoder writes.
    static constexpr u64 kMaxOutput = 0xFFFFFFFFull;
};
