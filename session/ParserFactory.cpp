// The parser factory and the expansion of compressed session files.
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Parser.h"
#include "ParserOptions.h"
#include "ParserMvq.h"
#include "GestInfoWIP.h"
#include "ParserQeL_2Gv4.h"
#include "UnitProfile.h"
#include "filesystem.h"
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
    std::string path;       // the data path the parser gets
    int fd = -1;            // a private copy without a name: the parser reads this descriptor
    bool prodotto = false;  // the decoded file stays beside the input, at path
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

// Decodes the compressed file into an open file; false when it cannot.
typedef std::function<bool(int fd)> Decodifica;

Decodifica SoloDecodifica(const std::string& path) {
    return [path](int fd) { return ILz77::DecodeFileToFd(IStrConv::convert_stringa_to_utf8(path), fd) == 0; };
}

// Unlinks a name only while it leads to the open file.
void RimuoviSeStesso(const std::string& nome, int fd) {
    struct stat a, b;
    if (fstat(fd, &a) == 0 && lstat(nome.c_str(), &b) == 0 && S_ISREG(b.st_mode) && a.st_dev == b.st_dev &&
        a.st_ino == b.st_ino)
        unlink(nome.c_str());
}

// Decodes a compressed file into a new file of its own, made beside the
// input with the rights of any new file (the umask applies); an existing
// file is never replaced or changed. The new file takes the plain
// name when that name is free. Otherwise, and when the input's folder
// cannot be written, the caller gets a private copy (privata) that has no
// name and goes when nothing reads it any more, made in the temporary folder
// when it cannot be made beside the input; without privata the caller keeps
// the file under its unique name.
bool Espandi(const std::string& path, SEspanso& out, bool privata, const Decodifica& decodifica) {
    const std::string target = NomeEspanso(path);
#ifdef O_TMPFILE
    // For a parser: decoded without a name and named only when complete, so
    // that a process killed while decoding leaves nothing.
    if (privata) {
        const size_t slash = target.find_last_of('/');
        const std::string cartella =
            slash == std::string::npos ? std::string(".") : target.substr(0, slash + 1);
        const int t = open(cartella.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
        if (t >= 0) {
            if (!decodifica(t)) {
                close(t);
                return false;
            }
            const std::string proc = "/proc/self/fd/" + std::to_string(t);
            if (linkat(AT_FDCWD, proc.c_str(), AT_FDCWD, target.c_str(), AT_SYMLINK_FOLLOW) == 0) {
                if (close(t) != 0) {
                    unlink(target.c_str());
                    return false;
                }
                out.path = target;
                out.prodotto = true;
                return true;
            }
            if (errno == EEXIST) {
                out.path = path;
                out.fd = t;
                return true;
            }
            close(t);  // it cannot be named so: the named way below
        }
    }
#endif
    std::string creato;
    int fd = IFileSystem::CreaFileNuovo(target + ".XXXXXX", 0666, &creato);
    if (fd < 0) {
        if (!privata) return false;
        const std::string tmp = IFileSystem::CartellaTemporanea();
        fd = IFileSystem::CreaFileSenzaNome(tmp, tmp + "/telvano-XXXXXX", 0600);
        if (fd < 0) return false;
        if (!decodifica(fd)) {
            close(fd);
            return false;
        }
        out.path = path;
        out.fd = fd;
        return true;
    }
    if (!decodifica(fd)) {
        RimuoviSeStesso(creato, fd);
        close(fd);
        return false;
    }
    if (RinominaSenzaSostituire(creato, target)) {
        if (close(fd) != 0) {
            unlink(target.c_str());
            return false;
        }
        out.path = target;
        out.prodotto = true;
        return true;
    }
    if (!privata) {
        if (close(fd) != 0) {
            unlink(creato.c_str());
            return false;
        }
        out.path = creato;
        return true;
    }
    RimuoviSeStesso(creato, fd);
    out.path = path;
    out.fd = fd;
    return true;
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
    if (!Espandi(path, e, false, SoloDecodifica(path))) return std::string();
    return e.path;
}

IVqParser* IVqParser::CreateParser(IGestInfoWIP& sink, const std::string& path, eVqFormatiInput code,
                                   const std::vector<std::string>* options, bool filterChannels) {
    const int c = static_cast<int>(code);
    if (c > 12) return nullptr;
    if (c == kVqFormatoMvq) return new CParserMvq(sink, path);
    if (c != kVqFormatoJvq && c != kVqFormatoJvz) return nullptr;

    std::map<std::string, std::string> tagDebug;
    SAbilitazioneStatistiche stat;
    LeggiOpzioniParser(options, tagDebug, stat);

    std::string dataPath = path;
    SEspanso espanso;
    const bool compresso = c == kVqFormatoJvz;
    // Without progress reports, report or dumps, the file is parsed while it
    // is decoded (the parse's lines wait for ParsaFile). Not while the unit
    // profile is still to be made: making it leaves traces (its folder, its
    // file, a line) that a stream found corrupt must not leave.
    const bool unaPassata = compresso && &sink == &IGestInfoWIP::GetReferenceOfDummyGWIP() &&
                            tagDebug.empty() && !stat.m_misure && !stat.m_lap && !stat.m_gps &&
                            !stat.m_gpsSamples && !stat.m_quando && IUnitProfile::Creato();
    if (unaPassata) {
        std::unique_ptr<CParserQeL_2Gv4> p(
            new CParserQeL_2Gv4(sink, path, stat, CParserQeL_2Gv4::kSenzaFile));
        CParserQeL_2Gv4* parser = p.get();
        const std::string utf8 = IStrConv::convert_stringa_to_utf8(path);
        if (!Espandi(path, espanso, true,
                     [parser, &utf8](int fd) { return parser->ParsaDecodificando(utf8, fd) == 0; }))
            return nullptr;
        const int fd = espanso.fd;
        espanso.fd = -1;
        p->AssegnaFile(espanso.path, fd);
        if (espanso.prodotto) p->AddFileProdotto(espanso.path);
        p->ImpostaTagDiDebug(tagDebug);
        p->SetFilterChannels(filterChannels);
        return p.release();
    }
    if (compresso) {
        if (!Espandi(path, espanso, true, SoloDecodifica(path))) return nullptr;
        dataPath = espanso.path;
    }

    try {
        const int fd = espanso.fd;
        espanso.fd = -1;  // the parser owns it once it is being built
        std::unique_ptr<CParserQeL_2Gv4> p(new CParserQeL_2Gv4(sink, dataPath, stat, nullptr, fd));
        if (espanso.prodotto) p->AddFileProdotto(dataPath);
        p->ImpostaTagDiDebug(tagDebug);
        p->SetFilterChannels(filterChannels);
        return p.release();
    } catch (...) {
        if (espanso.fd >= 0) close(espanso.fd);
        throw;
    }
}
