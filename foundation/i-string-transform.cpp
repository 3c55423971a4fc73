/*
 * Changes letter case, trims the ends and removes white space in 8-bit and wide text. The helpers
 * in the unnamed namespace hold the work once for both character types, and the string and trim
 * methods of CTrasform hand over to them. The void methods change their argument, while the Return
 * methods, the trims and StripWhiteSpaces give back a new value. Two settings steer the results:
 * the C locale set by setlocale for the C functions, and the global std::locale for the calls that
 * take a locale.
 */
#include "i-string-transform.h"

#include <cctype>
#include <cwctype>
#include <locale>

namespace {

// The C functions on a byte taken as unsigned.
char CUpper(char c) {
    // std::toupper accepts EOF or a value that fits unsigned char. Where char is signed, byte 0xE9
    // would arrive as -23 without the cast; with it, 233 arrives.
    return static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
}
char CLower(char c) {
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

// The C functions on a wide value; values outside 0-255 stay unchanged.
wchar_t CUpper(wchar_t c) {
    // A value such as 0x0416 must not reach std::toupper, whose argument has to fit unsigned char.
    // The test against 0 matters where wchar_t is signed.
    return (c >= 0 && c <= 255) ? static_cast<wchar_t>(std::toupper(static_cast<int>(c))) : c;
}
wchar_t CLower(wchar_t c) {
    return (c >= 0 && c <= 255) ? static_cast<wchar_t>(std::tolower(static_cast<int>(c))) : c;
}

// The element type of S picks the char or the wchar_t overload. Each element maps to one element,
// so the length stays the same and a multi-byte character is handled byte by byte.
template <typename S>
void UpperAll(S& s) {
    for (auto& c : s) c = CUpper(c);
}
template <typename S>
void LowerAll(S& s) {
    for (auto& c : s) c = CLower(c);
}

template <typename S>
S TrimLeading(const S& s, const S& set) {
    // For "xxab" and the set "x", p is 2 and "ab" is returned. An empty s also gives npos and
    // comes back empty.
    typename S::size_type p = s.find_first_not_of(set);
    if (p == S::npos) return s;
    return s.substr(p);
}

template <typename S>
S TrimTrailing(const S& s, const S& set) {
    // For "abxx" and the set "x", p is 1, so the first two characters are kept.
    typename S::size_type p = s.find_last_not_of(set);
    if (p == S::npos) return S();
    return s.substr(0, p + 1);
}

template <typename S>
S TrimNuls(const S& s) {
    // NULs inside the text stay: a, NUL, b, NUL, NUL becomes a, NUL, b. The empty test must come
    // first, since back() is undefined on an empty string.
    S out = s;
    while (!out.empty() && out.back() == 0) out.pop_back();
    return out;
}

}  // namespace

void CTrasform::ToUpper(std::string& s) {
    UpperAll(s);
}
void CTrasform::ToUpper(std::wstring& s) {
    UpperAll(s);
}
void CTrasform::ToLower(std::string& s) {
    LowerAll(s);
}
void CTrasform::ToLower(std::wstring& s) {
    LowerAll(s);
}
void CTrasform::ToUpperLocale(std::string& s) {
    UpperAll(s);
}
void CTrasform::ToUpperLocale(std::wstring& s) {
    UpperAll(s);
}
void CTrasform::ToLowerLocale(std::string& s) {
    LowerAll(s);
}
void CTrasform::ToLowerLocale(std::wstring& s) {
    LowerAll(s);
}

void CTrasform::ToUpper(char& c) {
    c = CUpper(c);
}
void CTrasform::ToUpper(wchar_t& c) {
    c = CUpper(c);
}
void CTrasform::ToLower(char& c) {
    c = CLower(c);
}
void CTrasform::ToLower(wchar_t& c) {
    c = CLower(c);
}
void CTrasform::ToUpperLocale(char& c) {
    // std::locale() copies the current global locale, whose ctype facet does the mapping.
    c = std::toupper(c, std::locale());
}
void CTrasform::ToUpperLocale(wchar_t& c) {
    c = std::toupper(c, std::locale());
}
void CTrasform::ToLowerLocale(char& c) {
    c = std::tolower(c, std::locale());
}
void CTrasform::ToLowerLocale(wchar_t& c) {
    c = std::tolower(c, std::locale());
}

char CTrasform::ReturnUpper(const char& c) {
    return CUpper(c);
}
wchar_t CTrasform::ReturnUpper(const wchar_t& c) {
    return CUpper(c);
}
char CTrasform::ReturnLower(const char& c) {
    return CLower(c);
}
wchar_t CTrasform::ReturnLower(const wchar_t& c) {
    return CLower(c);
}
char CTrasform::ReturnUpperLocale(const char& c) {
    return std::toupper(c, std::locale());
}
wchar_t CTrasform::ReturnUpperLocale(const wchar_t& c) {
    return std::toupper(c, std::locale());
}
char CTrasform::ReturnLowerLocale(const char& c) {
    return std::tolower(c, std::locale());
}
wchar_t CTrasform::ReturnLowerLocale(const wchar_t& c) {
    return std::tolower(c, std::locale());
}

std::string CTrasform::TrimLeadingChars(const std::string& s, const std::string& set) {
    return TrimLeading(s, set);
}
std::wstring CTrasform::TrimLeadingChars(const std::wstring& s, const std::wstring& set) {
    return TrimLeading(s, set);
}
std::string CTrasform::TrimTrailingChars(const std::string& s, const std::string& set) {
    return TrimTrailing(s, set);
}
std::wstring CTrasform::TrimTrailingChars(const std::wstring& s, const std::wstring& set) {
    return TrimTrailing(s, set);
}
std::string CTrasform::TrimLeadingSpaces(const std::string& s) {
    return TrimLeading(s, std::string(" \t"));
}
std::wstring CTrasform::TrimLeadingSpaces(const std::wstring& s) {
    return TrimLeading(s, std::wstring(L" \t"));
}
std::string CTrasform::TrimTrailingSpaces(const std::string& s) {
    return TrimTrailing(s, std::string(" \t"));
}
std::wstring CTrasform::TrimTrailingSpaces(const std::wstring& s) {
    return TrimTrailing(s, std::wstring(L" \t"));
}
std::string CTrasform::TrimSpaces(const std::string& s) {
    // A text of blanks comes out empty because the trailing trim empties it; the leading trim
    // alone would keep it.
    return TrimLeadingSpaces(TrimTrailingSpaces(s));
}
std::wstring CTrasform::TrimSpaces(const std::wstring& s) {
    return TrimLeadingSpaces(TrimTrailingSpaces(s));
}
std::string CTrasform::TrimTrailingTerminators(const std::string& s) {
    return TrimNuls(s);
}
std::wstring CTrasform::TrimTrailingTerminators(const std::wstring& s) {
    return TrimNuls(s);
}

std::string CTrasform::StripWhiteSpaces(const std::string& s) {
    // Taken once, so one locale classifies the whole string even if the global one changes
    // meanwhile.
    const std::locale loc;
    std::string out;
    for (char c : s)
        if (!std::isspace(c, loc)) out.push_back(c);
    return out;
}

// Unlike the 8-bit overload, this one follows the C locale, through iswspace, and not the global
// std::locale.
std::wstring CTrasform::StripWhiteSpaces(const std::wstring& s) {
    std::wstring out;
    for (wchar_t c : s)
        if (!std::iswspace(static_cast<wint_t>(c))) out.push_back(c);
    return out;
}
