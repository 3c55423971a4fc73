// The parser factory and the expansion of compressed session files.
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Parser.h"
#include "ParserOptions.h"
#include "ParserMvq.h"
#include "ParserQeL_2Gv4.h"
#include "lz77.h"
#include "strconv.h"

namespace {

// The plain file's name: the path without its extension, then ".jvq". Only a
// '.' in the last path segment starts an extension.
std::string NomeEspanso(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    const size_t dot = path.find_last_of('.');
    const bool haEstensione = dot != std::string::npos && (slash == std::string::npos || dot > slash);
    return (haEstensione ? path.substr(0, dot) : path) + ".jvq";
}

struct SEspanso {
    std::string path;         // the plain file left
    bool temporaneo = false;  // true: its own unique name, to go with the parser
    dev_t dev = 0;
    ino_t ino = 0;
};

// Renames without replacing anything; false when the name is taken or the
// rename cannot be done.
bool RinominaSenzaSostituire(const std::string& from, const std::string& to) {
#ifdef RENAME_NOREPLACE
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return false;
#endif
    if (link(from.c_str(), to.c_str()) != 0) return false;
    unlink(from.c_str());
    return true;
}

// Decodes a compressed file into a new file of its own, created exclusively
// beside the input; an existing file is never replaced or changed. The new
// file takes the plain name when that name is free.
bool Espandi(const std::string& path, SEspanso& out) {
    const std::string target = NomeEspanso(path);
    std::string tmpl = target + ".XXXXXX";
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back('\0');
    const int fd = mkostemp(buf.data(), O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return false;
    const std::string creato(buf.data());
    struct stat st;
    bool ok = fstat(fd, &st) == 0;
    if (ok) ok = ILz77::DecodeFileToFd(IStrConv::convert_stringa_to_utf8(path), fd) == 0;
    if (ok) {
        // The plain file stays for good: give it the mode a newly created
        // file of the user's would have, not the private one of mkostemp.
        const mode_t mask = umask(0);
        umask(mask);
        fchmod(fd, 0666 & ~mask);
    }
    if (close(fd) != 0) ok = false;
    if (!ok) {
        unlink(creato.c_str());
        return false;
    }
    out.dev = st.st_dev;
    out.ino = st.st_ino;
    if (RinominaSenzaSostituire(creato, target)) {
        out.path = target;
        out.temporaneo = false;
    } else {
        out.path = creato;
        out.temporaneo = true;
    }
    return true;
}

void RimuoviSeStesso(const SEspanso& e) {
    struct stat st;
    if (lstat(e.path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_dev == e.dev && st.st_ino == e.ino)
        unlink(e.path.c_str());
}

const char kPrefissoDebug[] = "qel-dbg-info";

}  // namespace

void LeggiOpzioniParser(const std::vector<std::string>* options, std::map<std::string, std::string>& tagDebug,
                        SAbilitazioneStatistiche& stat) {
    if (!options) return;
    for (const std::string& o : *options) {
        if (o.compare(0, 12, kPrefissoDebug) != 0) continue;
        if (o.find('+') != 13) continue;
        const size_t semi = o.find(';');
        if (semi == std::string::npos || semi < 14 || semi > 18) continue;
        if (semi + 1 >= o.size()) continue;  // empty suffix: the dump would name the data file
        const std::string tag = o.substr(14, semi - 14);
        if (!tagDebug.count(tag)) tagDebug[tag] = o.substr(semi + 1);
    }
    for (const std::string& o : *options) {
        if (o == "stat-misure=1") stat.m_misure = true;
        if (o == "stat-lap=1") stat.m_lap = true;
        if (o == "stat-gps=1") stat.m_gps = true;
        if (o == "gps-samples=1") stat.m_gpsSamples = true;
        if (o == "stats-when-samples=1") stat.m_quando = true;
    }
}

std::string IVqParser::ConvertJvzToJvq(const std::string& path) {
    SEspanso e;
    if (!Espandi(path, e)) return std::string();
    return e.path;
}

IVqParser* IVqParser::CreateParser(IGestInfoWIP& sink, const std::string& path, eVqFormatiInput code,
                                   const std::vector<std::string>* options, bool filterChannels) {
    const int c = static_cast<int>(code);
    if (c > 12) return nullptr;
    if (c == kVqFormatoMvq) return new CParserMvq(sink, path);
    if (c != kVqFormatoJvq && c != kVqFormatoJvz) return nullptr;

    std::string dataPath = path;
    SEspanso espanso;
    const bool compresso = c == kVqFormatoJvz;
    if (compresso) {
        if (!Espandi(path, espanso)) return nullptr;
        dataPath = espanso.path;
    }

    try {
        std::map<std::string, std::string> tagDebug;
        SAbilitazioneStatistiche stat;
        LeggiOpzioniParser(options, tagDebug, stat);
        std::unique_ptr<CParserQeL_2Gv4> p(new CParserQeL_2Gv4(sink, dataPath, stat, nullptr));
        if (compresso) {
            // From here on the parser removes a decoded file of its own name.
            if (espanso.temporaneo) p->AddFileDaRimuovere(espanso.path, espanso.dev, espanso.ino);
            espanso.temporaneo = false;
            p->AddFileProdotto(dataPath);
        }
        p->ImpostaTagDiDebug(tagDebug);
        p->SetFilterChannels(filterChannels);
        return p.release();
    } catch (...) {
        if (compresso && espanso.temporaneo) RimuoviSeStesso(espanso);
        throw;
    }
}
