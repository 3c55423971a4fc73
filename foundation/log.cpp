/*
 * Routes each log line to the calling thread's innermost CRigheTrattenute or, without one, to
 * syslog and then the hook.
 */
#include "log.h"

#include <cstdarg>
#include <cstdio>

namespace qel {

namespace {
LogHook g_hook = nullptr;
thread_local CRigheTrattenute* g_trattenute = nullptr;
}  // namespace

// Holders form a stack per thread, linked through m_prima, so they must be destroyed in reverse
// order on the thread that made them.
CRigheTrattenute::CRigheTrattenute() : m_prima(g_trattenute) {
    g_trattenute = this;
}

CRigheTrattenute::~CRigheTrattenute() {
    g_trattenute = m_prima;
}

void LogText(int priority, const char* text) {
    if (text == nullptr) text = "";
    if (g_trattenute != nullptr) {
        // If storing the line throws, control falls through to syslog instead.
        try {
            g_trattenute->Righe().emplace_back(priority, text);
            return;
        } catch (...) {
        }
    }
    syslog(priority, "%s", text);
    if (g_hook != nullptr) g_hook(priority, text);
}

void LogFormat(int priority, const char* fmt, ...) {
    char buf[2048];
    va_list ap;
    va_start(ap, fmt);
    int n = vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    if (n < 0) buf[0] = '\0';
    LogText(priority, buf);
}

void SetLogHook(LogHook hook) {
    g_hook = hook;
}

}  // namespace qel
