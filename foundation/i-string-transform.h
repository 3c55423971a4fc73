// Case changes, trims and white-space removal for 8-bit and wide text.
#pragma once

#include <string>

class CTrasform {
  public:
    CTrasform() = delete;

    // In place, with the C toupper / tolower (bytes taken as unsigned; wide
    // values outside 0-255 stay unchanged).
    static void ToUpper(std::string& s);
    static void ToUpper(std::wstring& s);
    static void ToLower(std::string& s);
    static void ToLower(std::wstring& s);
    static void ToUpperLocale(std::string& s);
    static void ToUpperLocale(std::wstring& s);
    static void ToLowerLocale(std::string& s);
    static void ToLowerLocale(std::wstring& s);

    static void ToUpper(char& c);
    static void ToUpper(wchar_t& c);
    static void ToLower(char& c);
    static void ToLower(wchar_t& c);
    // With the global locale.
    static void ToUpperLocale(char& c);
    static void ToUpperLocale(wchar_t& c);
    static void ToLowerLocale(char& c);
    static void ToLowerLocale(wchar_t& c);

    static char ReturnUpper(const char& c);
    static wchar_t ReturnUpper(const wchar_t& c);
    static char ReturnLower(const char& c);
    static wchar_t ReturnLower(const wchar_t& c);
    static char ReturnUpperLocale(const char& c);
    static wchar_t ReturnUpperLocale(const wchar_t& c);
    static char ReturnLowerLocale(const char& c);
    static wchar_t ReturnLowerLocale(const wchar_t& c);

    // Leading trim keeps a text made only of set characters; trailing trim empties it.
    static std::string TrimLeadingChars(const std::string& s, const std::string& set);
    static std::wstring TrimLeadingChars(const std::wstring& s, const std::wstring& set);
    static std::string TrimTrailingChars(const std::string& s, const std::string& set);
    static std::wstring TrimTrailingChars(const std::wstring& s, const std::wstring& set);
    static std::string TrimLeadingSpaces(const std::string& s);
    static std::wstring TrimLeadingSpaces(const std::wstring& s);
    static std::string TrimTrailingSpaces(const std::string& s);
    static std::wstring TrimTrailingSpaces(const std::wstring& s);
    static std::string TrimSpaces(const std::string& s);
    static std::wstring TrimSpaces(const std::wstring& s);
    static std::string TrimTrailingTerminators(const std::string& s);
    static std::wstring TrimTrailingTerminators(const std::wstring& s);

    // Every white-space character removed, wherever it stands.
    static std::string StripWhiteSpaces(const std::string& s);
    static std::wstring StripWhiteSpaces(const std::wstring& s);
};
