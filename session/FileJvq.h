// The record kept for each open file: its parser, its merged view and the
// caches of its derived and raw GPS channels.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "GPSSamples.h"
#include "Parser.h"
#include "SuperParser.h"
#include "qel_types.h"

struct SFileJvq {
    SFileJvq();
    virtual ~SFileJvq();
    SFileJvq(const SFileJvq&) = default;
    SFileJvq& operator=(const SFileJvq&) = default;

    // Searches over the derived sample times (us).
    u64 TrovaValoreGPSBefore_us(u64 t) const;
    u64 TrovaValoreGPSBeforeOrExactlyIn_us(u64 t) const;
    u64 TrovaValoreGPSAfterOrExactlyIn_us(u64 t) const;
    u64 TrovaValoreGPSAfter_us(u64 t) const;
    // The same over the raw records' logger times (ms).
    u64 TrovaCampioneGPSBefore(u32 t) const;
    u64 TrovaCampioneGPSBeforeOrExactlyIn(u32 t) const;
    u64 TrovaCampioneGPSAfterOrExactlyIn(u32 t) const;
    u64 TrovaCampioneGPSAfter(u32 t) const;

    // Derived samples with from <= time < to.
    u64 GetNumValoriGPSFromTo(u64 from, u64 to) const;
    virtual int GetValoriGPSFromTo_dd_non_alloc(const SValoriGpsChanFloat& channel, u64 from, u64 to,
                                                double* times, double* values, int n) const;
    // Raw records with from / 1000 <= logger time < to / 1000.
    u64 GetNumCampioniGPSFromTo(u64 from, u64 to) const;
    virtual int GetCampioniGPSFromTo_dd_non_alloc(int channel, u64 from, u64 to, double* times,
                                                  double* values, int n) const;

    // Raw channel table.
    static const int kNumCanaliRaw = 9;
    static const char* NomeCanaleRaw(int channel);
    static const char* UnitaCanaleRaw(int channel);
    static double ValoreCanaleRaw(const _t_QEL_GPS_SOL_Msg& r, int channel);

    std::string path;
    CParser* parser;            // owned through the record; destroyed only by close_file_i
    CSuperParser* superParser;  // likewise
    u64 periodoGps;             // us
    std::vector<SValoriGpsChanFloat> gpsFloat;
    std::vector<SValoriGpsChanDouble> gpsDouble;
    std::vector<u64> gpsTempi;
    int gpsCanali = -1;  // derived channels of the cache once computed; the handle's data never change
    std::vector<const _t_QEL_GPS_SOL_Msg*> gpsRaw;  // records owned by the trace
    pid_t processo = 0;  // the process that opened the file: only it closes the file at exit
};
