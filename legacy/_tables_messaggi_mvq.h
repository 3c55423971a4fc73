// Error codes of the run file model with their keys and texts.
#pragma once

struct SMessaggioMvq {
    int code;
    const char* key;
    const char* text;
};

extern const SMessaggioMvq kMessaggiMvq[];
extern const unsigned kNumMessaggiMvq;
