// Raw GPS stream file beside a legacy run file: a header with the record
// count, then 64-byte records of a logger time and a navigation solution.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

#include "FileCompagnoGPS.h"
#include "Parser.h"
#include "qel_gps_conv_utils.h"
#include "qel_types.h"

class CGPSSamples;
class IGestInfoWIP;

// Header record: its tag and the number of solution records announced.
struct RawFileHeaderSt {
    static constexpr std::size_t kBytes = 32;
    u32 tag = 0;
    u32 numRecord = 0;
};

// Solution record: tag, logger time and the navigation solution.
struct NavSolStForRAWFile {
    static constexpr std::size_t kBytes = 64;
    u32 tag = 0;
    u32 mclk = 0;  // ms
    _t_UBX_NAV_SOL_Msg NAV_Msg;
};

// A solution in metres and metres per second.
struct GPSNavSolSample {
    u32 mclk = 0;  // logger time, ms
    _SGPSTime time;
    u32 fTOW = 0;
    u8 gpsFix = 0;
    u8 flags = 0;
    double ecefX = 0.0, ecefY = 0.0, ecefZ = 0.0;
    double pAcc = 0.0;
    double ecefVX = 0.0, ecefVY = 0.0, ecefVZ = 0.0;
    double sAcc = 0.0;
    double pDOP = 0.0;
    u8 numSV = 0;
    float ratio = 0.0f;
};

class IKzwFileParser {
  public:
    IKzwFileParser() = delete;

    struct SPuntoConSpeed {
        _t_s_ll_d ll;
        u32 mclk = 0;        // ms
        double speed = 0.0;  // m/s
    };

    // 1 when the three tags were found, else 0. out is cleared first and
    // receives the solutions read.
    static int ReadKzwFile(const std::string& path, std::vector<_t_QEL_GPS_SOL_Msg>& out, std::string& error);
    // Appends one point per solution whose position differs from the point
    // kept before it; 0 with "Error reading file" when the file is not read.
    static int ReadKzwFile(const std::string& path, std::vector<SPuntoConSpeed>& out, std::string& error);

    static bool read_kzw_file(const std::string& path, RawFileHeaderSt& header,
                              std::vector<GPSNavSolSample>& out);
    static bool read_checksum_struct(FILE* f, u32 tag);
    static bool read_header_struct(FILE* f, RawFileHeaderSt& header);
    // True when as many records were stored as the header announces.
    static bool nav_sol_read_file_raw(FILE* f, const RawFileHeaderSt& header,
                                      std::vector<_t_QEL_GPS_SOL_Msg>& out);
    static bool nav_sol_read_file_raw(FILE* f, const RawFileHeaderSt& header,
                                      std::vector<GPSNavSolSample>& out);
    static void load_nav_sol_data(_t_QEL_GPS_SOL_Msg& out, const NavSolStForRAWFile& r);
    static void load_nav_sol_data(GPSNavSolSample& out, const NavSolStForRAWFile& r);
};

class CParserKzw : public CParser {
  public:
    explicit CParserKzw(const std::string& path);
    ~CParserKzw() override;

    // Reads the file into the trace "GPS" of target; 0, with nothing added,
    // when the file is not read or holds fewer than three solutions.
    int ParsaFile(IGestInfoWIP& sink, CParser* target);
    // The same into this parser's own trace.
    int ParsaFile() override;
    eVqFormatiInput GetInputFileFormat() override { return kVqFormatoKzw; }

  private:
    CGPSSamples* m_gps;  // the trace filled; owned by the target
};
