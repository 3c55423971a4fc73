/*
 * Cuts, joins and rewrites path text by position, with no state kept between calls.
 * GetPosLastSlash finds where the last component starts, and the folder, name and extension
 * functions cut around that point. Runs of separators are collapsed by
 * TrovaLastSlashContiguiFinali, so "a//b" has the folder "a". A missing folder or extension comes
 * back as an empty string.
 */
#include "pathfile.h"

#include <strings.h>

#include "i-string-transform.h"

namespace {

// The searches use this set and the walks over runs use IsSep, so both must accept the same
// characters.
const char kSeps[] = "/\\";

bool IsSep(char c) {
    return c == '/' || c == '\\';
}

}  // namespace

void TrovaLastSlashContiguiFinali(const std::string& text, std::string::size_type& pos) {
    // Clamping lets a caller pass npos to mean the end of the text.
    if (pos > text.size()) pos = text.size();
    while (pos > 0 && IsSep(text[pos - 1])) --pos;
}

void TrovaLastSlashContiguiIniziali(const std::string& text, std::string::size_type& pos) {
    if (pos >= text.size() || !IsSep(text[pos])) {
        pos = std::string::npos;
        return;
    }
    while (pos + 1 < text.size() && IsSep(text[pos + 1])) ++pos;
}

std::string::size_type IPathFile::GetPosLastSlash(const std::string& path) {
    return path.find_last_of(kSeps);
}

std::string::size_type IPathFile::GetPosFirstSlash(const std::string& path) {
    return path.find_first_of(kSeps);
}

// pos is the index of a separator, which is left out; npos or a separator at the very end gives an
// empty string.
std::string IPathFile::GetFinaleStringa(const std::string& text, std::string::size_type pos) {
    if (pos == std::string::npos || pos + 1 >= text.size()) return std::string();
    return text.substr(pos + 1);
}

std::string IPathFile::GetInizialeStringa(const std::string& text, std::string::size_type count) {
    // A count of 0 means no limit, so the whole text comes back rather than an empty string.
    if (count == 0 || count >= text.size()) return text;
    return text.substr(0, count);
}

std::string IPathFile::GetExtensione(const std::string& path) {
    const std::string::size_type dot = path.rfind('.');
    if (dot == std::string::npos) return std::string();
    const std::string::size_type slash = GetPosLastSlash(path);
    // A dot before the last separator belongs to a folder: "a.b/c" has no extension.
    if (slash != std::string::npos && dot < slash) return std::string();
    if (dot + 1 == path.size()) return std::string();
    return path.substr(dot + 1);
}

std::string IPathFile::GetNameExt(const std::string& path) {
    const std::string::size_type slash = GetPosLastSlash(path);
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Only the last dot counts: "x/a.tar.gz" gives "a.tar". A name that starts with its only dot, such
// as ".cfg", gives an empty name and the extension "cfg".
std::string IPathFile::GetName(const std::string& path) {
    const std::string::size_type slash = GetPosLastSlash(path);
    const std::string::size_type start = slash == std::string::npos ? 0 : slash + 1;
    const std::string::size_type dot = path.rfind('.');
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
        return path.substr(start, dot - start);
    return path.substr(start);
}

std::string IPathFile::GetPath(const std::string& path, bool withSlash) {
    std::string::size_type r = GetPosLastSlash(path);
    if (r == std::string::npos) return std::string();
    // Moves to the first separator of the run, so "a//b" gives "a", or "a/" with the slash.
    TrovaLastSlashContiguiFinali(path, r);
    if (!withSlash || r + 1 == path.size()) return path.substr(0, r);
    return path.substr(0, r + 1);
}

// Strips the separators on both sides of the joint and puts exactly one sep there: "a//" and "/b"
// give "a/b". A first part made only of separators becomes one sep, so the result stays rooted.
std::string IPathFile::AddPath(const std::string& first, const std::string& second, char sep) {
    std::string::size_type b = second.find_first_not_of(kSeps);
    const std::string tail = b == std::string::npos ? std::string() : second.substr(b);
    if (first.empty()) return tail;
    std::string::size_type e = first.find_last_not_of(kSeps);
    std::string head = e == std::string::npos ? std::string() : first.substr(0, e + 1);
    head.push_back(sep);
    return head + tail;
}

std::string IPathFile::RemoveFinalSlash(const std::string& path) {
    // Removes one separator only: "a//" becomes "a/".
    if (!path.empty() && IsSep(path.back())) return path.substr(0, path.size() - 1);
    return path;
}

std::string IPathFile::CheckSetFinalSlash(const std::string& path, const std::string& sep) {
    // An empty path stays empty; adding sep would turn it into the root.
    if (path.empty()) return path;
    return RemoveFinalSlash(path) + sep;
}

void IPathFile::EstraiFileSystemStrings(const std::string& path, std::string* folder, std::string* name,
                                        std::string* ext) {
    // Each output may be null when the caller does not need it.
    if (folder != nullptr) *folder = GetPath(path, true);
    if (name != nullptr) *name = GetName(path);
    if (ext != nullptr) *ext = GetExtensione(path);
}

void IPathFile::GetPaths(std::string path, std::list<std::string>& out, bool includeLast) {
    out.clear();
    if (includeLast) {
        std::string last = GetNameExt(path);
        if (!last.empty()) out.push_back(last);
    }
    // From here path has no final separator, which the loop relies on to push whole components.
    // "/a/b/c.txt" with includeLast gives "c.txt", "b", "a"; the leading separator leaves an empty
    // path and ends the loop.
    path = GetPath(path, false);
    while (!path.empty()) {
        std::string::size_type p = GetPosLastSlash(path);
        if (p == std::string::npos) {
            out.push_back(path);
            break;
        }
        out.push_back(path.substr(p + 1));
        // Dropping the whole run keeps doubled separators from producing empty components.
        TrovaLastSlashContiguiFinali(path, p);
        path.resize(p);
    }
}

std::string IPathFile::GetSubPathName(std::string path, bool withSlash, int levels) {
    if (levels <= 0) return path;
    std::string::size_type pos = path.size();
    for (int i = 0; i < levels; ++i) {
        // Steps over the last character first, so a separator at the end is not counted as a
        // level: one level up from "a/b/" and from "a/b" both give "a".
        if (pos > 0) --pos;
        while (pos > 0) {
            --pos;
            if (IsSep(path[pos])) break;
        }
    }
    return path.substr(0, withSlash ? pos + 1 : pos);
}

// A path that starts with a separator has an empty first folder: "/a/b" gives "", or "/" with the
// slash.
std::string IPathFile::EstraiFirstFolder(const std::string& path, bool withSlash) {
    const std::string::size_type p = GetPosFirstSlash(path);
    if (p == std::string::npos) return std::string();
    return path.substr(0, withSlash ? p + 1 : p);
}

// Ignores case and finds root anywhere in path, not only at the start. The offset comes from the
// lowered copies but cuts the original text, so lowering must not change the length.
std::string IPathFile::EstraiRelativePathXXX(const std::string& path, const std::string& root) {
    std::string lp = path, lr = root;
    CTrasform::ToLower(lp);
    CTrasform::ToLower(lr);
    const std::string::size_type p = lp.find(lr);
    if (p == std::string::npos) return std::string();
    return path.substr(p + lr.size());
}

std::string IPathFile::EstraiRootPathXXX(const std::string& path, const std::string& marker, bool first) {
    std::string lp = path, lm = marker;
    CTrasform::ToLower(lp);
    CTrasform::ToLower(lm);
    std::string::size_type p = lp.find(lm);
    if (p == std::string::npos) return std::string();
    // Continues to the last match, stepping past each whole marker so that matches never overlap.
    // The marker itself is not part of the result.
    if (!first) {
        // An empty marker still moves on, so the search ends.
        const std::string::size_type step = lm.empty() ? 1 : lm.size();
        std::string::size_type q;
        while (p + step <= lp.size() && (q = lp.find(lm, p + step)) != std::string::npos) p = q;
    }
    return path.substr(0, p);
}

// For rel "../x/y.txt" and base "/a/b/c.txt", a file, one ".." plus one level for the file name
// cut the base to "/a", giving "/a/x/y.txt". With the prefix "/a" that part is left out as well,
// giving "/x/y.txt".
std::string IPathFile::GetPathSpecificante(const std::string& rel, const std::string& base, bool baseIsFolder,
                                           const std::string* prefix) {
    const std::string::size_type n = rel.size();
    std::string::size_type pos = 0;
    while (pos < n && rel[pos] == '/') ++pos;
    bool met = false;
    int levels = 0;
    // The length test keeps the read after the first dot inside the text.
    while (n - pos > 3 && rel[pos] == '.') {
        met = true;
        ++pos;
        if (rel[pos] == '.') {
            ++levels;
            while (pos < n && rel[pos] == '.') ++pos;
        }
        if (pos >= n || rel[pos] != '/') break;
        while (pos < n && rel[pos] == '/') ++pos;
    }
    // Without leading dots rel is returned untouched, including any leading slashes.
    if (!met) return rel;

    // end is the index of the last base character kept. It is signed because cutting at a slash in
    // position 0 makes it -1, which also stops the loop.
    long long end = static_cast<long long>(base.size()) - 1;
    // One more cut removes the file name, or just the final slash of a folder: "/a/b/" becomes
    // "/a/b".
    if (!baseIsFolder || (!base.empty() && base.back() == '/')) ++levels;
    for (int i = 0; i < levels && end >= 0; ++i) {
        const std::string::size_type slash = base.rfind('/', static_cast<std::string::size_type>(end));
        if (slash == std::string::npos) break;
        end = static_cast<long long>(slash) - 1;
    }
    long long start = 0;
    if (prefix != nullptr && base.compare(0, prefix->size(), *prefix) == 0)
        start = static_cast<long long>(prefix->size());
    std::string out;
    // The base may have been cut to inside the prefix; nothing of it is then left to copy.
    if (end >= start)
        out = base.substr(static_cast<std::string::size_type>(start),
                          static_cast<std::string::size_type>(end - start + 1));
    out.push_back('/');
    out += rel.substr(pos);
    return out;
}

std::string IPathFile::BackSlashToSlash(const std::string& path) {
    std::string out = path;
    for (char& c : out)
        if (c == '\\') c = '/';
    return out;
}

std::string IPathFile::SlashToBackSlash(const std::string& path) {
    std::string out = path;
    for (char& c : out)
        if (c == '/') c = '\\';
    return out;
}

// ext comes without its dot. "x.txt" with "md" gives "x.md", "x." only gains the text, and in
// "a.b/c" the folder's dot is kept, giving "a.b/c.md".
std::string IPathFile::SetEstensione(const std::string& path, const std::string& ext) {
    std::string out = path;
    const std::string::size_type dot = out.rfind('.');
    if (dot == std::string::npos) {
        out.push_back('.');
    } else if (dot + 1 != out.size()) {
        const std::string::size_type slash = GetPosLastSlash(out);
        if (slash == std::string::npos || dot > slash)
            out.resize(dot + 1);
        else
            out.push_back('.');
    }
    return out + ext;
}

// The comparison ignores case, and an empty ext matches a path without an extension.
bool IPathFile::IsEstensione(const std::string& path, const std::string& ext) {
    return strcasecmp(GetExtensione(path).c_str(), ext.c_str()) == 0;
}

std::string IPathFile::CheckSetEstensione(const std::string& path, const std::string& ext) {
    if (IsEstensione(path, ext)) return path;
    // Appends instead of replacing, unlike SetEstensione: "a.txt" with "md" gives "a.txt.md".
    return path + "." + ext;
}
