// Statistics report and debug tag dumps, written beside the data file at the
// end of a parse when switches or debug tags were given.
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstring>
#include <iomanip>
#include <list>
#include <sstream>
#include <string>
#include <vector>

#include "AcquisDesc.h"
#include "CanFrames.h"
#include "CanaleJvq.h"
#include "ParserQeL_2Gv4.h"
#include "data_ora.h"
#include "log.h"
#include "nomi-devices.h"
#include "strconv-num.h"

namespace {

// Padded with blanks to at least n characters.
std::string Pad(const std::string& s, size_t n) {
    return s.size() >= n ? s : s + std::string(n - s.size(), ' ');
}

// Right-aligned in width columns, blank-filled (an error list may have left
// '0' as the fill character).
template <typename T>
std::ostream& Col(std::ostream& out, int width, T v) {
    // The width holds for one output only and must be set with each value, while the fill
    // character stays on the stream until changed.
    return out << std::setfill(' ') << std::setw(width) << v;
}

const char* NomeFormato(s32 f) {
    // The number comes straight from the file, so a value without a name, such as 34, must end in
    // the default text and not fail. The results are literals and stay valid after the call.
    switch (f) {
        case -1:
            return "kSMPL_FMT_VOID";
        case 0:
            return "kSMPL_FMT_S32";
        case 1:
            return "kSMPL_FMT_S16";
        case 2:
            return "kSMPL_FMT_S8";
        case 3:
            return "kSMPL_FMT_U32";
        case 4:
            return "kSMPL_FMT_U16";
        case 5:
            return "kSMPL_FMT_U8";
        case 6:
            return "kSMPL_FMT_FLOAT";
        case 7:
            return "kSMPL_FMT_LAP_2G";
        case 8:
            return "kSMPL_FMT_GPS_QEL";
        case 9:
            return "kSMPL_FMT_GPS_UBX";
        case 10:
            return "kSMPL_FMT_DATA_ORA";
        case 11:
            return "kSMPL_FMT_GEAR";
        case 12:
            return "kSMPL_FMT_TGIRO";
        case 13:
            return "kSMPL_FMT_BITFIELD_8";
        case 14:
            return "kSMPL_FMT_BITFIELD_16_killed";
        case 15:
            return "kSMPL_FMT_STR_CODE_2_6";
        case 16:
            return "kSMPL_FMT_STR_CODE_2_30";
        case 17:
            return "kSMPL_FMT_LAP_1G";
        case 18:
            return "kSMPL_FMT_GPS_SV_INFO";
        case 19:
            return "kSMPL_FMT_TRAMA_CAN";
        case 20:
            return "kSMPL_FMT_F16";
        case 21:
            return "kSMPL_FMT_QEL_LATLON";
        case 22:
            return "kSMPL_FMT_LAP_2G_v2";
        case 23:
            return "kSMPL_FMT_TRUNN";
        case 24:
            return "kSMPL_FMT_TDIFF";
        case 25:
            return "kSMPL_FMT_SM32";
        case 26:
            return "KSMPL_FMT_TOTAL_ODOMETER";
        case 27:
            return "kSMPL_FMT_RESETTABLE_ODOMETER";
        case 28:
            return "kSMPL_FMT_MYLAPS_LAPTIME";
        case 29:
            return "kSMPL_FMT_MYLAPS_GAP";
        case 30:
            return "kSMPL_FMT_MYLAPS_PERSONAL";
        case 31:
            return "kSMPL_FMT_LAP_2G_v3";
        case 32:
            return "kSMPL_FMT_ROLL_TIME";
        case 33:
            return "kSMPL_FMT_BEST_TIME";
        case 35:
            return "kSMPL_FMT_GPS_QEL_v2";
        default:
            return "UNKNOWN FORMAT !!!!!!!!!!!!!! ";
    }
}

const char* NomeTipo(s32 t) {
    // The argument is signed because one of the known types is negative. Unlisted numbers get the
    // default text.
    switch (t) {
        case 0:
            return "kTIPO_CH_INVALID";
        case 1:
            return "kTIPO_CH_ANALOGICO";
        case 2:
            return "kTIPO_CH_DIGITALE";
        case 3:
            return "kTIPO_CH_ECU";
        case 4:
            return "kTIPO_CH_MATH";
        case 5:
            return "kTIPO_CH_GPS";
        case 6:
            return "kTIPO_CH_LAPTIME";
        case 7:
            return "kTIPO_CH_ROLLTIME";
        case 8:
            return "kTIPO_CH_GEAR";
        case 9:
            return "kTIPO_CH_CAN1";
        case 10:
            return "kTIPO_CH_CAN2";
        case 11:
            return "kTIPO_CH_CAN_CUST";
        case 12:
            return "kTIPO_CH_KLINE";
        case 13:
            return "kTIPO_CH_RS232";
        case 14:
            return "kTIPO_CH_DIG_BISTATO";
        case 101:
            return "kTIPO_CH_CAN1_OUTPUT";
        case 102:
            return "kTIPO_CH_CAN2_OUTPUT";
        case -536:
            return "kTIPO_CH_TS3_GENERIC";
        default:
            return "UNKNOWN TYPE !!!!!!! ";
    }
}

// Descriptor fields read as stored, whatever value the file holds.
s32 CampoS32(const s_qel_canale& d, size_t offset) {
    // Copies four raw bytes, so a stored number that matches no enumerator is still printed as it
    // is. The offset must be that of a field at least four bytes wide.
    s32 v;
    std::memcpy(&v, reinterpret_cast<const u8*>(&d) + offset, sizeof(v));
    return v;
}
s32 Tipo(const s_qel_canale& d) {
    return CampoS32(d, offsetof(s_qel_canale, type));
}
s32 Formato(const s_qel_canale& d) {
    return CampoS32(d, offsetof(s_qel_canale, fmt));
}
s32 FormatoRaw(const s_qel_canale& d) {
    return CampoS32(d, offsetof(s_qel_canale, raw));
}

// The name field up to its first zero byte, at most 32 characters.
std::string NomeDi(const s_qel_canale& d) {
    // The search is bounded by the field, so a name that fills all its characters without a
    // closing zero does not run on into the next field.
    const void* zero = std::memchr(d.name, 0, sizeof(d.name));
    const size_t n = zero ? static_cast<const char*>(zero) - d.name : sizeof(d.name);
    return std::string(d.name, n);
}

// Serves as a test for an all-zero version, whose line StampaIdent then leaves out.
u32 ComeU32(const tag_FW_VERSIONE_2G& v) {
    u32 r;
    std::memcpy(&r, &v, sizeof(r));
    return r;
}

// major "." minor (2 digits) "." build (2 digits)
std::string Versione(const tag_FW_VERSIONE_2G& v) {
    std::ostringstream s = IStrConvNum::FlussoClassico();
    // The width has to be set again for the build, while the '0' fill carries over. Major 3, minor
    // 1 and build 4 give "3.01.04".
    s << static_cast<unsigned>(v.major) << "." << std::setfill('0') << std::setw(2)
      << static_cast<unsigned>(v.minor) << "." << std::setw(2) << static_cast<unsigned>(v.build);
    return s.str();
}

void StampaInfoFormato(const std::string& label, s32 fmt, std::ostream& out) {
    out << label << " ";
    // Brings label and blanks to six columns: "fmt" and its blank take four, and the loop adds
    // two. A longer label is not cut.
    for (size_t n = label.size() + 1; n < 6; ++n) out << " ";
    // The longest known format name has 29 characters, so 30 columns keep at least one blank after
    // it. A longer new name would need a wider column.
    out << Pad(NomeFormato(fmt), 30);
}

void StampaInfoTipoCanale(s32 type, std::ostream& out) {
    // The longest known type names have 20 characters, which leaves one blank before the next
    // label.
    out << Pad(NomeTipo(type), 21);
}

void StampaInfoCanale(u16 index, const s_qel_canale& d, std::ostream& out) {
    // The index is the number under which the caller lists the channel: its own key for S
    // channels, or that of the descriptor or group in StampaElenco. Fixed widths keep the lines in
    // columns, but a wider number is written in full and shifts the rest.
    out << "idx ";
    Col(out, 3, index) << " / "
                       << "id ";
    Col(out, 3, d.id) << " / "
                      << "device_code ";
    Col(out, 5, d.device_code) << " / ";
    StampaInfoTipoCanale(Tipo(d), out);
    out << "id_in_device ";
    Col(out, 5, d.id_in_device) << " / "
                                << "device_serial ";
    Col(out, 10, d.device_serial) << " / "
                                  << "fp_code ";
    Col(out, 10, static_cast<u32>(d.fp_code)) << " / " << Pad(NomeDi(d), 30) << " / ";
    StampaInfoFormato("fmt", Formato(d), out);
    StampaInfoFormato("raw", FormatoRaw(d), out);
    out << "\n";
}

void StampaIdent(const FW_INFOIDENT_2G& r, const std::string& label, std::ostream& out) {
    const std::string nome = r.logger_code != 0 ? INomiDevices::GetNomeStrumento(r.logger_code, true) : "";
    // Two cases end here: a device code of 0 counts as an empty record and prints nothing, while a
    // nonzero code without a known name prints the warning under its label.
    if (nome.empty()) {
        if (r.logger_code != 0)
            out << "\n"
                << label << "\n"
                << "Bad ident or unrecognized device\n";
        return;
    }
    out << "\n";
    if (!label.empty()) out << label << "\n\n";
    out << nome;
    // An id of 0 and all-zero versions count as not given and are left out, so a record may print
    // no more than the device name.
    if (r.logger_id != 0) out << " -> ID " << r.logger_id;
    out << "\n";
    if (ComeU32(r.vers_firmware) != 0) out << "firmware " << Versione(r.vers_firmware) << "\n";
    if (ComeU32(r.vers_booter) != 0) out << "recovery " << Versione(r.vers_booter) << "\n";
    if (ComeU32(r.hw_revisione) != 0) out << "hardware " << Versione(r.hw_revisione) << "\n";
}

void StampaIdents(const MappaIdents& idents, const std::string& label, std::ostream& out) {
    bool primo = true;
    for (const auto& kv : idents) {
        for (const FW_INFOIDENT_2G& r : kv.second) {
            // The label goes to the first record of the whole map, not to the first of each list.
            // Later records get an empty label, which StampaIdent leaves out together with its
            // blank line.
            StampaIdent(r, primo ? label : std::string(), out);
            primo = false;
        }
    }
}

void StampaDataOra(const CParser& p, std::ostream& out) {
    const struct tm* t = p.GetPDataOra();
    if (!t) return;
    out << "\n"
        << "Date and Time: " << CDataOra::PrintRTC_date_short_and_time_with_sec(*t) << "\n";
}

const std::string& ORicevuto(const std::string& s) {
    // Static because a reference to it is returned. In the other case the result refers to the
    // argument itself, so it must not outlive the string passed in.
    static const std::string kNonRicevuto = "not received";
    return s.empty() ? kNonRicevuto : s;
}

void StampaECU(const CParser& p, std::ostream& out) {
    out << "\n"
        << "ECU information\n";
    std::list<SEcuInfo> ecu;
    // The heading above is printed even when this list comes back empty.
    p.GetEcuInfo(ecu);
    unsigned n = 1;
    for (const SEcuInfo& e : ecu) {
        out << "ECU " << n++ << "\n";
        // The value set by EstraiEcuInfo chooses the layout: 0 prints just the two short fields,
        // while any other value prints all seven. Empty fields show as "not received", so the
        // number of lines per layout is fixed.
        if (e.forma == 0) {
            out << "manufacturer " << ORicevuto(e.manufacturer) << "\n";
            out << "model        " << ORicevuto(e.model) << "\n";
        } else {
            out << "bus number           " << ORicevuto(e.busNumber) << "\n";
            out << "bus type             " << ORicevuto(e.busType) << "\n";
            out << "driver version       " << ORicevuto(e.driverVersion) << "\n";
            out << "manufacturer label   " << ORicevuto(e.manufacturer) << "\n";
            out << "manufacturer id      " << ORicevuto(e.manufacturerId) << "\n";
            out << "model label          " << ORicevuto(e.model) << "\n";
            out << "model id             " << ORicevuto(e.modelId) << "\n";
        }
    }
}

void StampaUser(const CParser& p, std::ostream& out) {
    out << "\n"
        << "User information\n";
    out << "Racer:        " << p.GetRacerName() << "\n";
    out << "Vehicle:      " << p.GetVehicleName() << "\n";
    out << "Championship: " << p.GetChampionshipName() << "\n";
    out << "Venue type:   " << p.GetVenueType() << "\n";
    out << "Race Mode:    " << p.GetRaceMode() << "\n";
}

void StampaTrack(const CParser& p, std::ostream& out) {
    out << "\n"
        << "Track information\n";
    out << "Track name: " << p.GetTrackName() << "\n";
    out << "Track type: " << p.GetTrackType() << "\n";
    const _s_trk_info* t = p.GetTrack();
    // Without track data the section still has the name and type printed above; just the id, the
    // guid and the points are left out.
    if (!t) return;
    out << "id   " << t->id << "\n";
    out << "guid " << t->guid << "\n";
    for (const _t_s_ll_i& punto : t->punti)
        if (punto.isUsed()) out << "lat: " << punto.get_lat() << " lon: " << punto.get_lon() << "\n";
}

float Frequenza(u32 intervalloUs) {
    // 100000 us gives 10 Hz. An interval of 0 gives 0 and so avoids a division by zero.
    return intervalloUs != 0 ? 1e6f / static_cast<float>(intervalloUs) : 0.0f;
}

void StampaStatMisura(const CCanaleJvq* c, std::ostream& out, const SStatMisura& stat) {
    out << "\n";
    // The line has three forms: no channel object, a channel without parsed data, and the full
    // one. All three end with the statistics, so stat is printed even when the channel is unknown.
    if (!c) {
        out << Pad("Bad ptr", 30);
        stat.StampaStatMisura(out);
        return;
    }
    const s_qel_canale& d = c->GetDescrittore();
    const std::string nome = NomeDi(d);
    out << Pad(nome, 30);
    const CParsedChannel* pc = c->GetParsedChannel();
    if (!pc) {
        out << Pad("Not parsed here", 30);
        stat.StampaStatMisura(out);
        return;
    }
    // The parsed channel's name is shown just when it differs from the one in the descriptor;
    // otherwise blanks take its place.
    if (pc->GetName() != nome)
        out << "-> " << Pad(pc->GetName(), 30);
    else
        out << std::string(30, ' ');
    Col(out, 4, Frequenza(d.interval_us)) << " Hz ";
    // Prints bit 1 of the flags: flags 6 (binary 110) gives memo=1, flags 4 (binary 100) gives
    // memo=0.
    out << " memo=" << ((d.flags >> 1) & 1u) << " ";
    out << " id=";
    Col(out, 4, d.id) << " ";
    out << " device_code=";
    Col(out, 8, d.device_code) << " ";
    out << " id_in_device=";
    Col(out, 3, d.id_in_device) << " ";
    out << " device_serial=";
    Col(out, 8, d.device_serial) << " ";
    stat.StampaStatMisura(out);
}

// One line per listed channel that has a channel object.
void StampaElenco(u16 numero, const SElencoCanali& e, const MappaCanaliJvq& canali, std::ostream& out) {
    // Without a payload there is no channel list to read. Entries whose channel is not found in
    // the map are skipped without a message.
    if (!e.m_payload) return;
    for (u32 i = 0; i < e.GetNumCanali(); ++i) {
        const CCanaleJvq* c = e.GetCanale(i, canali);
        if (c) StampaInfoCanale(numero, c->GetDescrittore(), out);
    }
}

// Opens an output file, replacing earlier content, never through a symbolic
// link; -1 when it cannot be opened.
int ApriUscita(const std::string& path) {
    // O_NOFOLLOW makes the open fail when the last part of the path is a symbolic link; links
    // among the directories before it are still followed. The mode 0666 is reduced by the process
    // umask.
    return open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666);
}

void ScriviTutto(int fd, const u8* p, size_t n) {
    while (n > 0) {
        // write may take fewer bytes than asked, so the loop goes on from where it stopped. An
        // interrupted call is repeated; on any other error the rest is given up without a message
        // and the file stays short.
        const ssize_t w = write(fd, p, n);
        if (w < 0) {
            if (errno == EINTR) continue;
            return;
        }
        p += w;
        n -= static_cast<size_t>(w);
    }
}

std::string Assoluto(const std::string& p) {
    // Joins text and resolves nothing: "a/./b" and "a/b" stay different here. For files that
    // exist, StessoFile catches such pairs.
    if (!p.empty() && p[0] == '/') return p;
    std::vector<char> buf(4096);
    while (!getcwd(buf.data(), buf.size())) {
        // ERANGE means that the buffer is too small; it doubles from 4096 bytes. Once it has
        // passed 1 MiB, or on any other error, the path is returned unchanged.
        if (errno != ERANGE || buf.size() > (1u << 20)) return p;
        buf.resize(buf.size() * 2);
    }
    std::string cwd(buf.data());
    // In the root directory the slash is already there, so "/" and "x" give "/x" and not "//x".
    if (cwd.empty() || cwd.back() != '/') cwd += '/';
    return cwd + p;
}

// The same file on disk (a hard link too).
bool StessoFile(const struct stat& a, const std::string& altro) {
    struct stat b;
    // Device and inode together identify a file, whatever its name. An empty path or one that
    // cannot be examined counts as different.
    return !altro.empty() && stat(altro.c_str(), &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace

void CParserQeL_2Gv4::StampaStatisticheSePrevisto(const std::string& path) {
    // Any one of the four switches is enough to write the common part; the sections further down
    // each test their own switch. With none set, no file is created.
    if (!m_abilStatMisure && !m_abilStatLap && !m_abilStatGps && !m_abilGpsSamples) return;

    // The whole text is built in memory and the file is opened at the very end, so an earlier
    // report is not emptied before the new one is complete.
    std::ostringstream out = IStrConvNum::FlussoClassico();

    // Common part.
    StampaDataOra(*this, out);
    StampaIdents(m_identsMain, "MAIN ident", out);
    StampaIdents(m_identsNet, "NET ident", out);
    if (!m_mappaCanali.empty()) {
        out << "\n"
            << "S Channels\n";
        for (const auto& kv : m_mappaCanali)
            if (kv.second) StampaInfoCanale(kv.first, kv.second->GetDescrittore(), out);
    }
    if (!m_mappaAcquisDesc.empty()) {
        out << "\n"
            << "AcquisDescs\n";
        for (const auto& kv : m_mappaAcquisDesc)
            if (kv.second) StampaElenco(kv.first, *kv.second, m_mappaCanali, out);
    }
    if (!m_mappaGruppi.empty()) {
        out << "\n"
            << "Groups\n";
        for (const auto& kv : m_mappaGruppi)
            if (kv.second) StampaElenco(kv.first, *kv.second, m_mappaCanali, out);
    }
    if (!m_mappaCan.empty()) {
        out << "\n"
            << "CAN Msgs\n";
        static const char* const kTipi[] = {"S idx ", "M idx ", "G idx ", "A idx "};
        for (const auto& kv : m_mappaCan) {
            // The key holds kind and index together as kind * 65535 + index: 131075 is 2 * 65535 +
            // 5 and prints "G idx 5". Code that builds these keys must use the same factor.
            const u32 tipo = kv.first / 65535u;
            out << (tipo < 4 ? kTipi[tipo] : "? idx ") << std::dec << kv.first % 65535u << "\n";
            const SCan* c = kv.second;
            // The heading line is already written, so a null entry still shows up in the list,
            // without error lines.
            if (!c) continue;
            SStatMisura::StampaErr("   Err m_err_dim_trama           ", c->m_err_dim_trama, out);
            SStatMisura::StampaErr("   Err m_err_lun_residua         ", c->m_err_lun_residua, out);
            SStatMisura::StampaErr("   Err m_err_parentesi           ", c->m_err_parentesi, out);
            SStatMisura::StampaErr("   Err m_err_frame_n_gia_presente", c->m_err_frame_n_gia_presente, out);
            SStatMisura::StampaErr("   Err m_err_highest_frame       ", c->m_err_highest_frame, out);
            SStatMisura::StampaErr("   Err m_err_riscostruisci_ich   ", c->m_err_riscostruisci_ich, out);
            SStatMisura::StampaErr("   Err m_err_riscostruisci_ptr   ", c->m_err_riscostruisci_ptr, out);
            SStatMisura::StampaErr("   Err m_err_interpreta          ", c->m_err_interpreta, out);
        }
    }
    StampaECU(*this, out);
    StampaUser(*this, out);
    StampaTrack(*this, out);

    if (m_abilStatMisure) {
        float totale = 0.0f;
        for (const auto& kv : m_mappaCanali) {
            const CCanaleJvq* c = kv.second;
            // Stands in for a channel that has no statistics, so that every entry of the map gets
            // a line.
            SStatMisura vuota;
            StampaStatMisura(c, out, c && c->GetStat() ? *c->GetStat() : vuota);
            // Channels without an interval add nothing to the total, whose fraction is cut when
            // printed: 150.9 shows as 150.
            if (c && c->GetDescrittore().interval_us != 0)
                totale += Frequenza(c->GetDescrittore().interval_us);
        }
        out << "\n\n"
            << "Tot Hz: " << static_cast<u32>(totale);
        if (!m_errS.empty() || !m_errM.empty() || !m_errA.empty() || !m_errG.empty() || !m_errC.empty()) {
            out << "\n\n";
            SStatMisura::StampaErr("N generic err S", m_errS, out);
            SStatMisura::StampaErr("N generic err M", m_errM, out);
            SStatMisura::StampaErr("N generic err A", m_errA, out);
            SStatMisura::StampaErr("N generic err G", m_errG, out);
            SStatMisura::StampaErr("N generic err C", m_errC, out);
            SStatMisura::StampaErr("N in file err", m_errInFile, out);
        }
        if (m_quando) m_quando->StampaStatistiche(out);
        for (IVqChannel* ch : m_canali) {
            // Channels of another class give a null pointer here and are passed over, since the
            // quality data belongs to CParsedChannel.
            const CParsedChannel* pc = dynamic_cast<const CParsedChannel*>(ch);
            if (pc) pc->PrintAcquisitionQualityData(out);
        }
    }
    if (m_abilStatLap) {
        out << "\n\n";
        m_statLap->StampaStatLap("Laps in data stream", out);
    }
    if (m_abilStatGps) {
        for (const auto& kv : m_gps)
            if (kv.second) kv.second->StampaStatGPSinDati(out);
    }
    if (m_abilGpsSamples) {
        // The samples are printed against the lap times gathered in m_statLap, so this has to run
        // after all lap records have been handled.
        for (const auto& kv : m_gps)
            if (kv.second) kv.second->StampaCampGPS(out, m_statLap->m_tempi, m_trackPos);
    }

    // The name holds only the data path, device table texts and numbers.
    std::string nome = path + ".";
    // Both the map and its first list are checked, because a list may be empty and front() on it
    // would be undefined.
    if (!m_identsMain.empty() && !m_identsMain.begin()->second.empty()) {
        std::string n, serial, fw, hw;
        ReadIdentData(m_identsMain.begin()->second.front(), n, serial, fw, hw);
        // Empty parts are left out together with their dot. For "run.dat", device X, serial 1234
        // and firmware 1.02.03 the name is "run.dat.X.1234.FW.1.02.03.log"; without an ident it is
        // "run.dat.log".
        for (const std::string* s : {&n, &serial, &fw, &hw})
            if (!s->empty()) nome += *s + ".";
    }
    nome += "log";

    const std::string testo = out.str();
    const int fd = ApriUscita(nome);
    // When the file cannot be opened the report is dropped without a message.
    if (fd < 0) return;
    ScriviTutto(fd, reinterpret_cast<const u8*>(testo.data()), testo.size());
    close(fd);
}

void CParserQeL_2Gv4::SalvaTagDiDebugSePresenti() {
    // Files a dump must never replace: the data file and the channels'
    // temporary sample stores.
    std::vector<std::string> riservati;
    riservati.push_back(m_path);
    // Parsed channels are gathered from the channel list and from the map below, as either may
    // hold one that the other lacks. A path found twice costs no more than a second comparison.
    for (IVqChannel* ch : m_canali) {
        const CParsedChannel* pc = dynamic_cast<const CParsedChannel*>(ch);
        if (pc && !pc->GetStorePath().empty()) riservati.push_back(pc->GetStorePath());
    }
    for (const auto& kv : m_mappaCanali) {
        const CParsedChannel* pc = kv.second ? kv.second->GetParsedChannel() : nullptr;
        if (pc && !pc->GetStorePath().empty()) riservati.push_back(pc->GetStorePath());
    }

    for (const auto& kv : m_tagDiDebug) {
        const STagDiDebug& t = kv.second;
        // An empty suffix is a malformed option: it would name the data file.
        if (t.buffer.empty() || t.suffisso.empty()) continue;
        // Each requested tag has its own file, named by the data path and the suffix, holding the
        // bytes that FoundTag collected. This must therefore run after the scan.
        const std::string nome = m_path + t.suffisso;

        bool riservato = false;
        const std::string assoluto = Assoluto(nome);
        struct stat st;
        // lstat does not follow a link at the target name, so st describes the link itself;
        // ApriUscita then refuses to open it.
        const bool esiste = lstat(nome.c_str(), &st) == 0;
        for (const std::string& r : riservati) {
            // Three tests, from cheap to costly: the same text, the same absolute path, the same
            // file on disk. The last one finds hard links and other spellings but needs an
            // existing target. All of them must come before the open, which would empty the file.
            if (nome == r || assoluto == Assoluto(r) || (esiste && StessoFile(st, r))) {
                riservato = true;
                break;
            }
        }
        // A reserved name is handled like a failed open: it is logged and the loop goes on with
        // the next tag.
        const int fd = riservato ? -1 : ApriUscita(nome);
        if (fd < 0) {
            qel::LogFormat(LOG_ERR, "ERROR: Can't open output stream for tag %s into file %s",
                           kv.first.c_str(), nome.c_str());
            continue;
        }
        ScriviTutto(fd, t.buffer.data(), t.buffer.size());
        close(fd);
    }
}
