// Small sessions made with the fixture writer, each showing a few kinds of
// tags and records: the bases of the robustness table and the fuzz seeds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "session_writer.h"

fixture::ChannelDef MakeChannel(uint16_t number, const std::string& name, int32_t format, uint32_t size,
                                uint32_t intervalUs);
fixture::LapRecord MakeLap(uint8_t session, uint16_t lap, int32_t ms, uint32_t stamp, uint8_t type = 1);

// Identity, texts, date, S and M records, laps and GPS.
fixture::Session BasicSession();
// Groups, acquisition descriptors, CAN frames of every kind.
fixture::Session GroupsAndCanSession();
// Track record, name/value pairs, network devices, ECU data, several GPS
// traces, splits and garbage between tags.
fixture::Session ExtrasSession();
// Sample formats: binary16, bit fields, signed and unsigned widths.
fixture::Session FormatsSession();

// Record timing as loggers write it.
enum class Timing {
    Jitter,         // M record starts and S record times 0 to 2 ms late
    Gaps,           // records missing for seconds at a time
    OutOfOrder,     // now and then a record earlier than the one before
    RepeatedTimes,  // S records at a time already used
};
// `records` M records of 33 values 3 ms apart, one every 100 ms, on one
// channel, and, with `withS`, S records on a second channel every 50 ms.
fixture::Session IrregularSession(Timing timing, uint32_t records, bool withS = true);

// A small session, then `headers` tag headers, one every `spacing` bytes
// (at least 12), whose lengths all reach one far footer with a sum none of
// them has: a scan checks every one of them up to that footer.
fixture::Bytes CraftedHeaders(size_t headers, size_t spacing);
