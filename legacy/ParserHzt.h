// GPS track file beside a legacy run file: an ECEF reference position, then
// 144-byte records of a logger time, an east/north/up offset from the
// reference and a velocity.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

#include "FileCompagnoGPS.h"
#include "Parser.h"
#include "qel_gps_conv_utils.h"
#include "qel_types.h"

// Header record: its tag, the number of records announced and the
// reference position.
struct ProvaInfoSt {
    static constexpr std::size_t kBytes = 64;
    u32 tag = 0;
    u32 numRecord = 0;
    double refX = 0.0, refY = 0.0, refZ = 0.0;  // ECEF, m
};

// Solution record, the fields read.
struct PolyFitNavSolSample {
    static constexpr std::size_t kBytes = 144;
    u32 tag = 0;
    u32 mclk = 0;  // logger time, ms
    _SGPSTime time;
    double east = 0.0, north = 0.0, up = 0.0;  // m from the reference
    double vel[3] = {0.0, 0.0, 0.0};
};

class IHztFileParser {
  public:
    IHztFileParser() = delete;

    struct SPuntoConSpeed {
        _t_s_ll_d ll;
        _t_s_enu_d enu;
        u32 mclk;
        double speed;
        SPuntoConSpeed() : mclk(0), speed(0.0) {}
    };

    // Appends one point per record whose position differs from the point
    // kept before it; reference receives the header's reference position.
    // 0 with "Error reading file" when the file is not read.
    static int ReadHztFile(const std::string& path, _t_s_ll_d& reference, std::vector<SPuntoConSpeed>& out,
                           std::string& error);
    // One solution per record holding only its logger time; out is cleared
    // first.
    static int ReadHztFile(const std::string& path, std::vector<_t_QEL_GPS_SOL_Msg>& out, std::string& error);

    // True when the three tags were found; the records read are appended.
    static bool read_hzt_file(const std::string& path, ProvaInfoSt& header,
                              std::vector<PolyFitNavSolSample>& out);
    static bool read_checksum_struct(FILE* f, u32 tag);
    static bool read_prova_info_struct(FILE* f, ProvaInfoSt& header);
    // True when as many records were stored as the header announces.
    static bool poly_fit_nav_sol_read_file_gps(FILE* f, const ProvaInfoSt& header,
                                               std::vector<PolyFitNavSolSample>& out);
};

class CParserHzt : public CParser {
  public:
    explicit CParserHzt(const std::string& path);
    ~CParserHzt() override;

    // 1 when the file was read and gave at least three points.
    int ParsaFile() override;
    const std::vector<IHztFileParser::SPuntoConSpeed>& GetPunti() const { return m_punti; }
    eVqFormatiInput GetInputFileFormat() override { return kVqFormatoHzt; }

    // Reads the track file at path and, when it gives its points, appends to
    // target the channel "GPS Speed - HZT" numbered numero with each point's
    // speed at its time. True when the channel was appended.
    static bool AggiungiCanaleVelocita(const std::string& path, CParser& target, s32 numero);

  private:
    std::vector<IHztFileParser::SPuntoConSpeed> m_punti;
};
