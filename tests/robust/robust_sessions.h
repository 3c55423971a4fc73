// Small sessions made with the fixture writer, each showing a few kinds of
// tags and records: the bases of the robustness table and the fuzz seeds.
#pragma once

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
