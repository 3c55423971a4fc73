/*
 * Finds and reads the files that stand beside a run file. Candidate names are built from the run
 * path and the first regular file wins. Its stream is read forward in fixed-size records, each
 * checked by the tag in its first four bytes.
 */
#include "FileCompagnoGPS.h"

#include <cstring>

#include "filesystem.h"
#include "i-string-transform.h"

namespace {

bool Maiuscola(char c) {
    return c >= 'A' && c <= 'Z';
}

}  // namespace

std::vector<std::string> IFileCompagnoGPS::PercorsiDaProvare(const std::string& runPath,
                                                             const std::string& ext) {
    std::vector<std::string> out;
    if (runPath.size() < 3) return out;
    const std::string base = runPath.substr(0, runPath.size() - 3);
    out.push_back(base + ext);
    const char* fine = runPath.c_str() + base.size();
    // "a.DRK" with "kzw" gives "a.kzw", then "a.KZW"; "a.Drk" gives only the first.
    if (Maiuscola(fine[0]) && Maiuscola(fine[1]) && Maiuscola(fine[2])) {
        std::string alta = ext;
        CTrasform::ToUpper(alta);
        if (alta != ext) out.push_back(base + alta);
    }
    return out;
}

std::string IFileCompagnoGPS::Trova(const std::string& runPath, const std::string& ext) {
    for (const std::string& p : PercorsiDaProvare(runPath, ext))
        if (IFileSystem::FileEsiste(p)) return p;
    return std::string();
}

IFileCompagnoGPS::Stream IFileCompagnoGPS::Apri(const std::string& path) {
    return Stream(IFileSystem::ApriStreamDaLeggere(path));
}

bool IFileCompagnoGPS::LeggiConTag(FILE* f, u8* buf, std::size_t n, u32 tag) {
    // A record with the wrong tag is still consumed, and buf holds its bytes.
    if (n < 4 || std::fread(buf, 1, n, f) != n) return false;
    u32 t;
    std::memcpy(&t, buf, 4);
    return t == tag;
}

bool IFileCompagnoGPS::LeggiBlocco(FILE* f, u32 tag) {
    u8 buf[CSKGPS100::kBytes];
    return LeggiConTag(f, buf, sizeof buf, tag);
}
