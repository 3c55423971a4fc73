// Path text helpers: no file system access. '/' and '\' are both separators.
#pragma once

#include <list>
#include <string>

class IPathFile {
  public:
    IPathFile() = delete;

    static std::string::size_type GetPosLastSlash(const std::string& path);
    static std::string::size_type GetPosFirstSlash(const std::string& path);
    static std::string GetFinaleStringa(const std::string& text, std::string::size_type pos);
    static std::string GetInizialeStringa(const std::string& text, std::string::size_type count);

    static std::string GetExtensione(const std::string& path);  // without the dot
    static std::string GetNameExt(const std::string& path);
    static std::string GetName(const std::string& path);  // without extension
    static std::string GetPath(const std::string& path, bool withSlash);
    static std::string AddPath(const std::string& first, const std::string& second, char sep);
    static std::string RemoveFinalSlash(const std::string& path);
    static std::string CheckSetFinalSlash(const std::string& path, const std::string& sep);
    static void EstraiFileSystemStrings(const std::string& path, std::string* folder, std::string* name,
                                        std::string* ext);
    // Components from the innermost outward.
    static void GetPaths(std::string path, std::list<std::string>& out, bool includeLast);
    static std::string GetSubPathName(std::string path, bool withSlash, int levels);
    static std::string EstraiFirstFolder(const std::string& path, bool withSlash);
    static std::string EstraiRelativePathXXX(const std::string& path, const std::string& root);
    static std::string EstraiRootPathXXX(const std::string& path, const std::string& marker, bool first);
    // Resolves leading "." and ".." segments of rel against base ('/' only).
    static std::string GetPathSpecificante(const std::string& rel, const std::string& base, bool baseIsFolder,
                                           const std::string* prefix = nullptr);
    static std::string BackSlashToSlash(const std::string& path);
    static std::string SlashToBackSlash(const std::string& path);
    static std::string SetEstensione(const std::string& path, const std::string& ext);
    static bool IsEstensione(const std::string& path, const std::string& ext);
    static std::string CheckSetEstensione(const std::string& path, const std::string& ext);
};

// Moves pos back to the first separator of the run ending just before it.
void TrovaLastSlashContiguiFinali(const std::string& text, std::string::size_type& pos);
// Moves pos forward to the last separator of the run starting at it, or npos.
void TrovaLastSlashContiguiIniziali(const std::string& text, std::string::size_type& pos);
