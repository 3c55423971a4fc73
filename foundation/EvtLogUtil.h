// File names of new event logs in a "logs/" folder beside the executable.
#pragma once

#include <string>

class CEvtLogUtils {
  public:
    CEvtLogUtils() = default;
    virtual ~CEvtLogUtils() = default;

    // Makes sure the log folder exists, deletes its oldest ".log" files beyond
    // `daTenere`, and hands back in `out` (a new zero-filled array the caller
    // releases with delete[]) the full path of a new log file named
    // "zu_YYYYMMDD_HHMMSS_<nome>.log" after the local time.
    static void InizializzaNomeFile(std::string const& nome, char*& out, int daTenere);
};
