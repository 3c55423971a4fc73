// The 64-byte device identity record of a logger and its accessor class.
#pragma once

#include <cstddef>
#include <string>

#include "qel_types.h"

// A firmware, boot-loader or hardware version; 0xFF marks a number as absent.
struct tag_FW_VERSIONE_2G {
    u8 major;
    u8 minor;
    u8 build;
    u8 lettera;  // a character, or 0xFF / another non-letter for none
};
static_assert(sizeof(tag_FW_VERSIONE_2G) == 4, "version is 4 bytes");

// The identity record as stored (little-endian): an 8-byte header, then a
// 56-byte body covered by the checksum.
struct FW_INFOIDENT_2G {
    char tag[3];      // "idn", no terminator
    u8 header_vers;   // 1
    u16 len;          // body length, 56
    u16 checksum;     // sum of the body bytes modulo 65536
    u32 logger_code;  // device model code
    u32 logger_id;    // serial number
    tag_FW_VERSIONE_2G vers_booter;
    tag_FW_VERSIONE_2G vers_firmware;
    tag_FW_VERSIONE_2G hw_revisione;
    u8 n_tot_proc;     // number of processors
    u8 flags;          // bit 1 (0x02): the checksum is not tested
    u8 riservato[34];  // zero after initialisation, counted in the checksum
};
static_assert(sizeof(FW_INFOIDENT_2G) == 64, "identity record is 64 bytes");
static_assert(offsetof(FW_INFOIDENT_2G, header_vers) == 3, "layout");
static_assert(offsetof(FW_INFOIDENT_2G, len) == 4, "layout");
static_assert(offsetof(FW_INFOIDENT_2G, checksum) == 6, "layout");
static_assert(offsetof(FW_INFOIDENT_2G, logger_code) == 8, "layout");
static_assert(offsetof(FW_INFOIDENT_2G, logger_id) == 12, "layout");
static_assert(offsetof(FW_INFOIDENT_2G, vers_booter) == 16, "layout");
static_assert(offsetof(FW_INFOIDENT_2G, vers_firmware) == 20, "layout");
static_assert(offsetof(FW_INFOIDENT_2G, hw_revisione) == 24, "layout");
static_assert(offsetof(FW_INFOIDENT_2G, n_tot_proc) == 28, "layout");
static_assert(offsetof(FW_INFOIDENT_2G, flags) == 29, "layout");
static_assert(offsetof(FW_INFOIDENT_2G, riservato) == 30, "layout");

// Accessor over the identity record; the same 64 bytes, no virtual operations.
class INFOIDENT_2G : public FW_INFOIDENT_2G {
  public:
    static constexpr u16 kLEN_HEADER = 8;
    static constexpr u16 kLEN_BODY = 56;
    static constexpr u8 kHEADER_VERS = 1;
    static constexpr u8 kFLAG_NO_CHECKSUM = 0x02;

    INFOIDENT_2G();
    INFOIDENT_2G(const INFOIDENT_2G&) = default;

    INFOIDENT_2G& operator=(const FW_INFOIDENT_2G& src);
    INFOIDENT_2G& operator=(const INFOIDENT_2G& src);

    // All bytes 0, then tag, header version, length and the body checksum.
    void Inizializza();

    const FW_INFOIDENT_2G& GetBase() const { return *this; }

    // Tag, header version and length valid, and the checksum matching unless
    // the record says not to test it.
    bool ControllaSeOK() const;
    // Sum of the 56 body bytes after the header, modulo 65536.
    u16 CalcolaChecksum() const;

    u8 GetHeaderVers() const { return header_vers; }
    void SetHeaderVers(u8 v) { header_vers = v; }
    u16 GetHeaderChecksum() const { return checksum; }
    void SetHeaderChecksum(u16 v) { checksum = v; }
    u32 GetLoggerCode() const { return logger_code; }
    void SetLoggerCode(u32 v) { logger_code = v; }
    u32 GetLoggerID() const { return logger_id; }
    void SetLoggerID(u32 v) { logger_id = v; }
    tag_FW_VERSIONE_2G GetVersBooter() const { return vers_booter; }
    void SetVersBooter(const tag_FW_VERSIONE_2G& v) { vers_booter = v; }
    tag_FW_VERSIONE_2G GetVersFirmware() const { return vers_firmware; }
    void SetVersFirmware(const tag_FW_VERSIONE_2G& v) { vers_firmware = v; }
    tag_FW_VERSIONE_2G GetHwRevisione() const { return hw_revisione; }
    void SetHwRevision(const tag_FW_VERSIONE_2G& v) { hw_revisione = v; }
    u8 GetNTotProc() const { return n_tot_proc; }
    void SetNTotProc(u8 v) { n_tot_proc = v; }

    // Serial number as unsigned decimal text.
    std::string GetStringaIdLogger() const;
    std::string GetStringaVerBooter() const { return VersioneToString(vers_booter); }
    std::string GetStringaVerFirm() const { return VersioneToString(vers_firmware); }
    std::string GetStringaHwRev() const { return VersioneToString(hw_revisione); }

    // "MM.mm.bbL": major and minor with two digits at least ("--" when absent),
    // build with two digits at least (left out when absent), the letter when
    // it is one; empty when all four bytes are 0xFF.
    static std::string VersioneToString(const tag_FW_VERSIONE_2G& v);
    // Reads "MM.mm.bb" (and a ninth letter when the text has 9 characters);
    // any other text leaves the version unchanged.
    static void StringaToVersione(const std::string& s, tag_FW_VERSIONE_2G& v);

    // True when the record's firmware version is later than v (major, minor,
    // build, then letter).
    bool IsVersFirmwareSuccessiva(const tag_FW_VERSIONE_2G& v) const;
};
static_assert(sizeof(INFOIDENT_2G) == 64, "accessor adds no bytes");
