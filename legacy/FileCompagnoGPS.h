// What the two GPS companion files of a legacy run file share: their names
// beside the run file, the block records announcing each part, and the
// reading of fixed-size tagged records.
#pragma once

#include <cstddef>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "qel_types.h"

// GPS time of a solution; not read from the files.
struct _SGPSTime {
    u16 week;
    u32 iTOW;  // ms

    _SGPSTime() { Clear(); }
    void Clear() {
        week = 0;
        iTOW = 0;
    }
};

// Block record announcing the record that follows; only its tag is read.
struct CSKGPS100 {
    static constexpr std::size_t kBytes = 16;
    u32 tag = 0;
};

class IFileCompagnoGPS {
  public:
    IFileCompagnoGPS() = delete;

    // The paths to try for the companion with extension ext ("kzw", "hzt"):
    // the run file path with its last three characters replaced by ext, then
    // by ext in upper case when those three characters are upper-case
    // letters. None for a path shorter than three characters.
    static std::vector<std::string> PercorsiDaProvare(const std::string& runPath, const std::string& ext);
    // The first of those paths that is a regular file; empty when none is.
    static std::string Trova(const std::string& runPath, const std::string& ext);

    // A tag of four characters as the files store it: one little-endian u32.
    static constexpr u32 Tag(const char (&s)[5]) {
        return static_cast<u32>(static_cast<u8>(s[0])) | static_cast<u32>(static_cast<u8>(s[1])) << 8 |
               static_cast<u32>(static_cast<u8>(s[2])) << 16 | static_cast<u32>(static_cast<u8>(s[3])) << 24;
    }

    struct Chiudi {
        void operator()(FILE* f) const { std::fclose(f); }
    };
    typedef std::unique_ptr<FILE, Chiudi> Stream;
    // The file as a binary stream, opened only when it is a regular file
    // (without blocking on anything else); null otherwise.
    static Stream Apri(const std::string& path);

    // Reads n bytes into buf; true when all of them came and the first four
    // hold the tag.
    static bool LeggiConTag(FILE* f, u8* buf, std::size_t n, u32 tag);
    // Reads a block record; true when it carries the tag.
    static bool LeggiBlocco(FILE* f, u32 tag);

    // Reads records of n bytes opened by the tag and hands each to add, at
    // most count of them: the count bounds the loop only, and the reading
    // stops at the end of the file or at a record with another tag. Returns
    // the number handed over.
    template <class Add>
    static u64 LeggiRecords(FILE* f, u32 count, std::size_t n, u32 tag, Add add) {
        std::vector<u8> buf(n);
        u64 letti = 0;
        while (letti < count && LeggiConTag(f, buf.data(), n, tag)) {
            add(buf.data());
            ++letti;
        }
        return letti;
    }
};
