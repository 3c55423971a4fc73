/*
 * Reads a raw GPS stream file, and either fills a parser's GPS trace with its solutions or gives
 * points with a speed. Both record types take one path: LeggiKzw checks tags and header, the
 * nav_sol_read_file_raw overload for the type calls LeggiSoluzioni, and that fills each record
 * through the matching load_nav_sol_data. CParserKzw uses the unconverted solutions, while the
 * points come from GPSNavSolSample. The steps share one stream, so their order must stay.
 */
#include "ParserKzw.h"

#include <cmath>
#include <cstring>

#include "GPSSamples.h"
#include "GestInfoWIP.h"

namespace {

const u32 kTagHead = IFileCompagnoGPS::Tag("HEAD");
const u32 kTagNsol = IFileCompagnoGPS::Tag("NSOL");
const char kErroreLettura[] = "Error reading file";

// Centimetres to metres, with the single-precision factor.
double DaCm(s32 v) {
    // 0.01f widened to double lies slightly below 0.01: 637813700 cm gives about 6378136.857 m,
    // where the double 0.01 would give 6378137. Changing the factor moves such a coordinate by
    // some 14 cm.
    return static_cast<double>(v) * static_cast<double>(0.01f);
}

// Steps common to both record types: the block, the header, the block, then
// the records.
template <class Rec>
bool LeggiKzw(const std::string& path, RawFileHeaderSt& header, std::vector<Rec>& out) {
    IFileCompagnoGPS::Stream f = IFileCompagnoGPS::Apri(path);
    if (!f || !IKzwFileParser::read_checksum_struct(f.get(), kTagHead) ||
        !IKzwFileParser::read_header_struct(f.get(), header) ||
        !IKzwFileParser::read_checksum_struct(f.get(), kTagNsol))
        return false;
    // The overload follows from Rec. Its result is not used, so a file with fewer records than
    // announced still gives true.
    IKzwFileParser::nav_sol_read_file_raw(f.get(), header, out);
    return true;
}

template <class Rec>
bool LeggiSoluzioni(FILE* f, const RawFileHeaderSt& header, std::vector<Rec>& out) {
    const u64 n = IFileCompagnoGPS::LeggiRecords(f, header.numRecord, NavSolStForRAWFile::kBytes, kTagNsol,
                                                 [&out](const u8* b) {
                                                     NavSolStForRAWFile r;
                                                     std::memcpy(&r.tag, b, 4);
                                                     std::memcpy(&r.mclk, b + 4, 4);
                                                     // The message must fit the 56 bytes left after the
                                                     // tag and the time, or this copy would run past the
                                                     // record.
                                                     std::memcpy(&r.NAV_Msg, b + 8, sizeof r.NAV_Msg);
                                                     out.emplace_back();
                                                     // The element is added first and filled in place;
                                                     // its type selects the overload.
                                                     IKzwFileParser::load_nav_sol_data(out.back(), r);
                                                 });
    return n == header.numRecord;
}

}  // namespace

int IKzwFileParser::ReadKzwFile(const std::string& path, std::vector<_t_QEL_GPS_SOL_Msg>& out,
                                std::string& error) {
    out.clear();
    RawFileHeaderSt header;
    // Records are read only once the tags and header have passed, so out stays empty on failure. A
    // 1 does not promise any solution, which is why ParsaFile also tests the size.
    if (LeggiKzw(path, header, out)) return 1;
    error = kErroreLettura;
    return 0;
}

int IKzwFileParser::ReadKzwFile(const std::string& path, std::vector<SPuntoConSpeed>& out,
                                std::string& error) {
    RawFileHeaderSt header;
    std::vector<GPSNavSolSample> campioni;
    // Here out is not cleared; the records go to a local vector first, so a failed read adds
    // nothing to it.
    if (!read_kzw_file(path, header, campioni)) {
        error = kErroreLettura;
        return 0;
    }
    _t_s_ll_d prima;
    for (const GPSNavSolSample& c : campioni) {
        SPuntoConSpeed p;
        double h;
        gpsConvECEFtoLLH_d(&p.ll.lat, &p.ll.lon, &h, c.ecefX, c.ecefY, c.ecefZ);
        if (p.ll.lat == prima.lat && p.ll.lon == prima.lon) continue;
        p.mclk = c.mclk;
        // The length of the whole ECEF velocity vector, vertical motion included: 3, 4 and 0 give
        // 5.
        p.speed = std::sqrt(c.ecefVX * c.ecefVX + c.ecefVY * c.ecefVY + c.ecefVZ * c.ecefVZ);
        out.push_back(p);
        prima = p.ll;
    }
    return 1;
}

bool IKzwFileParser::read_kzw_file(const std::string& path, RawFileHeaderSt& header,
                                   std::vector<GPSNavSolSample>& out) {
    return LeggiKzw(path, header, out);
}

bool IKzwFileParser::read_checksum_struct(FILE* f, u32 tag) {
    return IFileCompagnoGPS::LeggiBlocco(f, tag);
}

bool IKzwFileParser::read_header_struct(FILE* f, RawFileHeaderSt& header) {
    u8 b[RawFileHeaderSt::kBytes];
    if (!IFileCompagnoGPS::LeggiConTag(f, b, sizeof b, kTagHead)) return false;
    std::memcpy(&header.tag, b, 4);
    std::memcpy(&header.numRecord, b + 14, 4);
    return true;
}

bool IKzwFileParser::nav_sol_read_file_raw(FILE* f, const RawFileHeaderSt& header,
                                           std::vector<_t_QEL_GPS_SOL_Msg>& out) {
    return LeggiSoluzioni(f, header, out);
}

bool IKzwFileParser::nav_sol_read_file_raw(FILE* f, const RawFileHeaderSt& header,
                                           std::vector<GPSNavSolSample>& out) {
    return LeggiSoluzioni(f, header, out);
}

void IKzwFileParser::load_nav_sol_data(_t_QEL_GPS_SOL_Msg& out, const NavSolStForRAWFile& r) {
    out.mclk = r.mclk;
    out.sol = r.NAV_Msg;
}

void IKzwFileParser::load_nav_sol_data(GPSNavSolSample& out, const NavSolStForRAWFile& r) {
    const _t_UBX_NAV_SOL_Msg& s = r.NAV_Msg;
    out.mclk = r.mclk;
    out.time.week = static_cast<u16>(s.week);
    out.time.iTOW = s.iTOW;
    out.fTOW = static_cast<u32>(s.fTOW);
    out.gpsFix = s.gpsFix;
    out.flags = s.flags;
    out.ecefX = DaCm(s.ecefX);
    out.ecefY = DaCm(s.ecefY);
    out.ecefZ = DaCm(s.ecefZ);
    out.pAcc = static_cast<double>(s.pAcc);
    out.ecefVX = DaCm(s.ecefVX);
    out.ecefVY = DaCm(s.ecefVY);
    out.ecefVZ = DaCm(s.ecefVZ);
    out.sAcc = static_cast<double>(s.sAcc);
    out.pDOP = static_cast<double>(s.pDOP);
    out.numSV = s.numSV;
    // High half over low half of the last word; 0 when the low half is 0.
    const u32 basso = s.reserved2 & 0xFFFFu;
    // A word of 0x00030002 gives 3 / 2 = 1.5.
    out.ratio = basso == 0 ? 0.0f : static_cast<float>(s.reserved2 >> 16) / static_cast<float>(basso);
}

CParserKzw::CParserKzw(const std::string& path) : CParser(path), m_gps(nullptr) {}

CParserKzw::~CParserKzw() {}

int CParserKzw::ParsaFile(IGestInfoWIP&, CParser* target) {
    if (target == nullptr) return 0;
    std::vector<_t_QEL_GPS_SOL_Msg> soluzioni;
    std::string errore;
    // The solutions are read and counted before the trace is asked for, so a file with two of them
    // leaves target without one. Repeated positions count here.
    if (IKzwFileParser::ReadKzwFile(m_path, soluzioni, errore) == 0 || soluzioni.size() < 3) return 0;
    m_gps = target->DammiGPS("GPS", nullptr);
    if (m_gps == nullptr) return 0;
    for (const _t_QEL_GPS_SOL_Msg& s : soluzioni) m_gps->AddSampleQelByHandle(s);
    return 1;
}

int CParserKzw::ParsaFile() {
    // This parser is its own target; the dummy sink only fills a parameter the other overload does
    // not use.
    return ParsaFile(IGestInfoWIP::GetReferenceOfDummyGWIP(), this);
}
