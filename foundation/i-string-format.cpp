/*
 * Formats printf-style arguments into strings and turns signed degrees into latitude and longitude
 * texts. The narrow formatter makes one pass into a fixed buffer; the wide one retries with larger
 * buffers. Degree texts go through the narrow formatter with a format chosen by sign.
 */
#include "i-string-format.h"

#include <cstdarg>
#include <cstdio>
#include <cwchar>
#include <memory>
#include <new>

namespace {

// Last wide attempt: 1048576 characters.
constexpr size_t kWideMaxAttempt = 1048576;

void FormatWide(std::wstring& out, const wchar_t* format, va_list args) {
    wchar_t first[1024] = {};
    va_list a;
    // Formatting uses up a va_list, so each attempt needs its own copy.
    va_copy(a, args);
    int r = vswprintf(first, 1024, format, a);
    va_end(a);
    if (r > 0) {
        out.assign(first, static_cast<size_t>(r));
        return;
    }
    if (r == 0) return;
    // vswprintf fails when the output does not fit: retry with larger buffers.
    for (size_t size = 2048; size <= kWideMaxAttempt; size *= 2) {
        std::unique_ptr<wchar_t[]> buf(new (std::nothrow) wchar_t[size]());
        if (!buf) return;
        va_copy(a, args);
        r = vswprintf(buf.get(), size, format, a);
        va_end(a);
        if (r > 0) {
            out.assign(buf.get(), static_cast<size_t>(r));
            return;
        }
        if (r == 0) return;
    }
}

void FormatDegrees(std::string& out, double degrees, const char* negative, const char* positive) {
    // The sign becomes the letter: a longitude of -7.25 gives "7.2500000° W".
    if (degrees < 0)
        CFormatta::Formatta(out, negative, -degrees);
    else
        CFormatta::Formatta(out, positive, degrees);
    // The current locale may write the decimal mark as a comma.
    for (char& c : out)
        if (c == ',') c = '.';
}

}  // namespace

void CFormatta::Formatta(std::string& out, const char* format, ...) {
    if (format == nullptr) return;
    char buf[1024] = {};
    va_list args;
    va_start(args, format);
    int r = vsnprintf(buf, sizeof buf, format, args);
    va_end(args);
    // A negative result is a formatting error: no retry.
    if (r > 0) out.assign(buf);
}

void CFormatta::Formatta(std::wstring& out, const wchar_t* format, ...) {
    if (format == nullptr) return;
    va_list args;
    va_start(args, format);
    FormatWide(out, format, args);
    va_end(args);
}

void CFormattaLatitude::Formatta(std::string& out, double degrees) {
    FormatDegrees(out, degrees, "%.7lf\xC2\xB0 S", "%.7lf\xC2\xB0 N");
}

void CFormattaLongitude::Formatta(std::string& out, double degrees) {
    FormatDegrees(out, degrees, "%.7lf\xC2\xB0 W", "%.7lf\xC2\xB0 E");
}
