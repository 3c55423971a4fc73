// printf-style formatting into strings, and latitude / longitude texts.
#pragma once

#include <string>

class CFormatta {
  public:
    CFormatta() = delete;
    // Output over 1023 characters is cut; empty output or a formatting error
    // leaves the target unchanged; a null format does nothing.
    static void Formatta(std::string& out, const char* format, ...) __attribute__((format(printf, 2, 3)));
    // Wide form: longer output is produced whole (up to 1048575 characters).
    static void Formatta(std::wstring& out, const wchar_t* format, ...);
};

// "45.5000000° N" / "45.5000000° S", always with a decimal point.
class CFormattaLatitude {
  public:
    CFormattaLatitude() = delete;
    static void Formatta(std::string& out, double degrees);
};

// "7.2500000° E" / "7.2500000° W", always with a decimal point.
class CFormattaLongitude {
  public:
    CFormattaLongitude() = delete;
    static void Formatta(std::string& out, double degrees);
};
