/*
 * Reads a GPS track file into points, and can turn it into a speed channel of another parser.
 * read_hzt_file walks the stream and yields raw records; one ReadHztFile converts their offsets to
 * latitude and longitude and drops repeated positions, and CParserHzt keeps those points in
 * m_punti. AggiungiCanaleVelocita parses with a temporary CParserHzt, then copies its speeds into
 * the target. The read steps share one stream position, so their order is fixed.
 */
#include "ParserHzt.h"

#include <cmath>
#include <cstring>
#include <memory>

#include "ParsedChannel.h"

namespace {

const u32 kTagProv = IFileCompagnoGPS::Tag("PROV");
const u32 kTagPsol = IFileCompagnoGPS::Tag("PSOL");
const char kErroreLettura[] = "Error reading file";
const char kNomeCanale[] = "GPS Speed - HZT";
const char kUnitaCanale[] = "km/h";

double F64At(const u8* b, std::size_t at) {
    double v;
    std::memcpy(&v, b + at, sizeof v);
    return v;
}

}  // namespace

int IHztFileParser::ReadHztFile(const std::string& path, _t_s_ll_d& reference,
                                std::vector<SPuntoConSpeed>& out, std::string& error) {
    ProvaInfoSt header;
    std::vector<PolyFitNavSolSample> records;
    if (!read_hzt_file(path, header, records)) {
        error = kErroreLettura;
        return 0;
    }
    double h;
    gpsConvECEFtoLLH_d(&reference.lat, &reference.lon, &h, header.refX, header.refY, header.refZ);
    _t_s_ll_d prima;
    for (const PolyFitNavSolSample& r : records) {
        SPuntoConSpeed p;
        p.enu = _t_s_enu_d(r.east, r.north, r.up);
        const double enu[3] = {r.east, r.north, r.up};
        double d[3];
        // The offset is rotated into ECEF axes at the reference latitude and longitude, so
        // reference must be converted before the loop. Adding the header's position then gives an
        // absolute point; h is not kept.
        gpsConvENUToECEF(enu, d, reference.lat, reference.lon);
        gpsConvECEFtoLLH_d(&p.ll.lat, &p.ll.lon, &h, header.refX + d[0], header.refY + d[1],
                           header.refZ + d[2]);
        // Only the last kept point is compared: after a kept A, the positions A, B, A add B and A.
        // Both coordinates must be equal exactly, and a skipped record's time and speed are
        // dropped with it.
        if (p.ll.lat == prima.lat && p.ll.lon == prima.lon) continue;
        p.mclk = r.mclk;
        p.speed = std::sqrt(r.vel[0] * r.vel[0] + r.vel[1] * r.vel[1] + r.vel[2] * r.vel[2]);
        out.push_back(p);
        prima = p.ll;
    }
    return 1;
}

int IHztFileParser::ReadHztFile(const std::string& path, std::vector<_t_QEL_GPS_SOL_Msg>& out,
                                std::string& error) {
    out.clear();
    ProvaInfoSt header;
    std::vector<PolyFitNavSolSample> records;
    if (!read_hzt_file(path, header, records)) {
        error = kErroreLettura;
        return 0;
    }
    for (const PolyFitNavSolSample& r : records) {
        _t_QEL_GPS_SOL_Msg s;
        s.mclk = r.mclk;
        out.push_back(s);
    }
    return 1;
}

bool IHztFileParser::read_hzt_file(const std::string& path, ProvaInfoSt& header,
                                   std::vector<PolyFitNavSolSample>& out) {
    IFileCompagnoGPS::Stream f = IFileCompagnoGPS::Apri(path);
    if (!f || !read_checksum_struct(f.get(), kTagProv) || !read_prova_info_struct(f.get(), header) ||
        !read_checksum_struct(f.get(), kTagPsol))
        return false;
    // The count check is not passed on: fewer records than announced still give true, with those
    // read in out.
    poly_fit_nav_sol_read_file_gps(f.get(), header, out);
    return true;
}

bool IHztFileParser::read_checksum_struct(FILE* f, u32 tag) {
    return IFileCompagnoGPS::LeggiBlocco(f, tag);
}

bool IHztFileParser::read_prova_info_struct(FILE* f, ProvaInfoSt& header) {
    u8 b[ProvaInfoSt::kBytes];
    if (!IFileCompagnoGPS::LeggiConTag(f, b, sizeof b, kTagProv)) return false;
    std::memcpy(&header.tag, b, 4);
    // Fields are picked by offset because the record is not laid out like the struct: the count
    // fills bytes 10 to 13, the three coordinates bytes 14 to 37.
    std::memcpy(&header.numRecord, b + 10, 4);
    header.refX = F64At(b, 14);
    header.refY = F64At(b, 22);
    header.refZ = F64At(b, 30);
    return true;
}

bool IHztFileParser::poly_fit_nav_sol_read_file_gps(FILE* f, const ProvaInfoSt& header,
                                                    std::vector<PolyFitNavSolSample>& out) {
    const u64 n = IFileCompagnoGPS::LeggiRecords(f, header.numRecord, PolyFitNavSolSample::kBytes, kTagPsol,
                                                 [&out](const u8* b) {
                                                     PolyFitNavSolSample r;
                                                     std::memcpy(&r.tag, b, 4);
                                                     std::memcpy(&r.mclk, b + 4, 4);
                                                     r.east = F64At(b, 16);
                                                     r.north = F64At(b, 24);
                                                     r.up = F64At(b, 32);
                                                     for (int k = 0; k < 3; ++k)
                                                         r.vel[k] = F64At(b, 48 + 8 * k);
                                                     out.push_back(r);
                                                 });
    return n == header.numRecord;
}

CParserHzt::CParserHzt(const std::string& path) : CParser(path) {}

CParserHzt::~CParserHzt() {
    m_punti.clear();
}

int CParserHzt::ParsaFile() {
    m_punti.clear();
    _t_s_ll_d reference;
    std::string errore;
    // ReadHztFile appends, hence the clear above. Points are counted after repeated positions are
    // dropped, so a long recording made standing still can give 0.
    if (IHztFileParser::ReadHztFile(m_path, reference, m_punti, errore) == 0) return 0;
    return m_punti.size() >= 3 ? 1 : 0;
}

bool CParserHzt::AggiungiCanaleVelocita(const std::string& path, CParser& target, s32 numero) {
    CParserHzt hzt(path);
    if (hzt.ParsaFile() != 1) return false;
    std::unique_ptr<CParsedChannel> c(
        new CParsedChannel(kNomeCanale, target.GetNomeFileDaImportare(), numero, target.GetFilterChannels()));
    c->SetStrUnits(std::string(kUnitaCanale));
    // The pointer is stored while c still owns the channel, so a throwing push_back frees it.
    // release then keeps it from being deleted at return.
    target.GetCanali().push_back(c.get());
    CParsedChannel* canale = c.release();
    // Milliseconds become microseconds, widened first because 5000000 times 1000 does not fit 32
    // bits.
    for (const IHztFileParser::SPuntoConSpeed& p : hzt.GetPunti())
        canale->AddValore(static_cast<u64>(p.mclk) * 1000u, static_cast<float>(p.speed));
    canale->ChiusoAggiuntaValori();
    return true;
}
