// Display names of device codes, the codes of current loggers, and the short
// model identifiers used in firmware names.
#pragma once

#include <string>

#include "WrapperInfoident2G.h"
#include "qel_types.h"

class INomiDevices {
  public:
    virtual ~INomiDevices();

    // Display name of a device code; with processori set, codes 1 to 3 name
    // the first to third processor. An unknown code logs an error and gives
    // an empty text.
    static std::string GetNomeStrumento(u32 codice, bool processori);
    // The same for the record's logger code, processor names on.
    static std::string GetNomeStrumento(const FW_INFOIDENT_2G& ident);
    // True when the record's logger code belongs to a current logger.
    static bool IsStrumentoValid(const FW_INFOIDENT_2G& ident);
};

class INomiDevicesPerFirmup {
  public:
    virtual ~INomiDevicesPerFirmup();

    // Device code of a firmware model identifier (exact, case-sensitive); 0
    // for any other text.
    static u32 GetCodiceLoggerDaModelloFw(const std::string& modello);
    // Firmware model identifier of a device code; empty for other codes.
    static std::string GetModelloFwDaCodiceLogger(u32 codice);
};
