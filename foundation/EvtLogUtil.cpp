/*
 * Prunes the log folder and then composes the path of the next log; the file itself is not created
 * here, so the folder can hold daTenere older logs plus the new one.
 */
#include "EvtLogUtil.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <list>

#include "exe_path_name.h"
#include "filesystem.h"

void CEvtLogUtils::InizializzaNomeFile(std::string const& nome, char*& out, int daTenere) {
    std::string const cartella = IExePathName::GetReference().GetAppDirSlash() + "logs/";
    IFileSystem::BuildFullPathE(cartella, true);

    // The names carry their timestamp, so in byte order the oldest come first.
    std::list<std::string> files;
    IFileSystem::getAllFilesIn(cartella, files, "*.log");
    files.sort();
    long const elencati = static_cast<long>(files.size());
    // With 12 files and daTenere 10, the first 2 in sorted order are deleted.
    if (elencati > daTenere) {
        long daCancellare = elencati - daTenere;
        for (auto it = files.begin(); it != files.end() && daCancellare > 0; ++it, --daCancellare)
            IFileSystem::RemoveFile(cartella + *it);
    }

    time_t const adesso = time(nullptr);
    tm t{};
    localtime_r(&adesso, &t);
    char stamp[64];
    std::snprintf(stamp, sizeof stamp, "zu_%04d%02d%02d_%02d%02d%02d_", t.tm_year + 1900, t.tm_mon + 1,
                  t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec);
    std::string const percorso = cartella + stamp + nome + ".log";

    // The extra zero-filled byte ends the string, since memcpy copies only the characters.
    out = new char[percorso.size() + 1]();
    std::memcpy(out, percorso.data(), percorso.size());
}
