// Helpers of the decoding tests: little-endian packet building, channel
// descriptors and log capture.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "log.h"
#include "qel_funzioni_struct.h"

namespace dectest {

// A byte buffer written little-endian at given offsets.
class Packet {
  public:
    explicit Packet(size_t size, u8 fill = 0) : bytes_(size, fill) {}
    Packet& u8at(size_t off, u8 v) {
        bytes_.at(off) = v;
        return *this;
    }
    Packet& u16at(size_t off, u16 v) { return put(off, v, 2); }
    Packet& u32at(size_t off, u32 v) { return put(off, v, 4); }
    Packet& s32at(size_t off, s32 v) { return put(off, static_cast<u32>(v), 4); }
    Packet& f32at(size_t off, float f) {
        u32 v;
        std::memcpy(&v, &f, 4);
        return put(off, v, 4);
    }
    Packet& u64at(size_t off, u64 v) { return put(off, v, 8); }
    Packet& text(size_t off, const char* s) {
        for (size_t i = 0; s[i] != '\0'; ++i) bytes_.at(off + i) = static_cast<u8>(s[i]);
        return *this;
    }
    const u8* data() const { return bytes_.data(); }
    size_t size() const { return bytes_.size(); }

  private:
    Packet& put(size_t off, u64 v, size_t n) {
        for (size_t i = 0; i < n; ++i) bytes_.at(off + i) = static_cast<u8>(v >> (8 * i));
        return *this;
    }
    std::vector<u8> bytes_;
};

// A zeroed descriptor with a function, a format and a sample size.
inline s_qel_canale Canale(u32 fid, s32 fmt, u32 sample_size, const char* name = "ch") {
    s_qel_canale c{};
    c.fp_code = fid;
    c.fmt = static_cast<e_smpl_fmt>(fmt);
    c.sample_size = sample_size;
    std::strncpy(c.name, name, sizeof c.name);
    c.enabled = 1;
    return c;
}

// Collects log lines while alive.
class LogCapture {
  public:
    LogCapture() {
        lines().clear();
        qel::SetLogHook(&Hook);
    }
    ~LogCapture() { qel::SetLogHook(nullptr); }
    const std::vector<std::string>& Lines() const { return lines(); }

  private:
    static std::vector<std::string>& lines() {
        static std::vector<std::string> l;
        return l;
    }
    static void Hook(int, const char* text) { lines().push_back(text); }
};

}  // namespace dectest
