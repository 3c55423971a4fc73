// Session records: a session with its laps, the track record, ECU
// identification and the entries of a channel-selection list.
#pragma once

#include <ctime>
#include <map>
#include <string>

#include "qel_gps_conv_utils.h"
#include "qel_types.h"
#include "vq-lap.h"

#pragma pack(push, 1)
// 96-byte track record, a payload of the tagged session file.
struct _s_trk_info {
    _s_trk_info();

    // Track name up to its first NUL, never beyond the 32-byte field.
    std::string GetNome() const;
    // A point with both coordinates 0 is unused.
    bool IsPuntoUsato(int i) const;

    char nome[32];
    s32 id;
    _t_s_ll_i punti[6];
    u8 riservato[4];
    u64 guid;
};
#pragma pack(pop)
static_assert(sizeof(_s_trk_info) == 96, "track record is 96 bytes");

// Engine control unit identification.
struct SEcuInfo {
    SEcuInfo();
    SEcuInfo(const SEcuInfo& o);
    SEcuInfo& operator=(const SEcuInfo& o);

    u32 forma;
    std::string manufacturer;    // "MAN", "MANL"
    std::string model;           // "MOD", "MODL"
    std::string busNumber;       // "DBUN"
    std::string busType;         // "DBUT"
    std::string driverVersion;   // "DVER"
    std::string manufacturerId;  // "MANI"
    std::string modelId;         // "MODI"
};

// One entry of an optional list of channels to keep.
struct SVqCanaleDaConsiderare {
    SVqCanaleDaConsiderare();
    explicit SVqCanaleDaConsiderare(const std::string& n);
    std::string nome;
};

struct SVqSession {
    SVqSession();
    virtual ~SVqSession();  // deletes the laps

    SVqSession(const SVqSession&) = delete;
    SVqSession& operator=(const SVqSession&) = delete;

    // Recomputes lap count, total time and best lap from the lap map.
    void CalcolaStatisticheGiri();

    s32 numero;
    struct tm dataOra;
    u64 tempoTotaleGiri;
    std::string vehicleName;
    std::string racerName;
    std::string trackName;
    std::string venueType;
    std::string championshipName;
    u32 numGiri;
    s32 bestLap;
    u64 bestLapTime;
    std::map<int, SVqLap*> giri;  // owned, by lap number; an entry may be null
    _s_trk_info track;
    std::string raceMode;
    std::string performanceDetails;
    std::string trackType;
    std::map<std::string, float> paramsFloat;
    std::map<std::string, std::string> paramsText;
    std::map<std::string, s32> paramsS32;
};
