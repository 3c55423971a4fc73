// Error codes of the version-500 memory image decoder with their keys and
// texts; the last row answers every code not in the table.
#pragma once

struct SMessaggioVers500 {
    int code;
    const char* key;
    const char* text;
};

extern const SMessaggioVers500 kMessaggiVers500[];
extern const unsigned kNumMessaggiVers500;
