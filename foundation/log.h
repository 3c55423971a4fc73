// Diagnostics to the system log. Every line goes through LogText, which hands
// the text to syslog as the argument of a constant "%s" format: texts may hold
// names taken from files.
#pragma once

#include <syslog.h>

#include <string>
#include <utility>
#include <vector>

namespace qel {

// Sends one finished text at the given priority.
void LogText(int priority, const char* text);

// Formats with a format written in the code, then sends the result through
// LogText. Never pass outside text as fmt.
void LogFormat(int priority, const char* fmt, ...) __attribute__((format(printf, 2, 3)));

// Test hook: when set, every line is also handed to it.
using LogHook = void (*)(int priority, const char* text);
void SetLogHook(LogHook hook);

// While one lives, the lines the thread logs are kept in it instead of
// being sent; Righe gives them, in order, to be sent later or dropped.
class CRigheTrattenute {
  public:
    CRigheTrattenute();
    ~CRigheTrattenute();
    CRigheTrattenute(const CRigheTrattenute&) = delete;
    CRigheTrattenute& operator=(const CRigheTrattenute&) = delete;
    std::vector<std::pair<int, std::string>>& Righe() { return m_righe; }

  private:
    CRigheTrattenute* m_prima;
    std::vector<std::pair<int, std::string>> m_righe;
};

}  // namespace qel
