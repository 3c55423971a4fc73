/*
 * Converts text between narrow and wide strings one character at a time and makes small edits to
 * narrow text. No state is kept: the wide conversions go through Widen or Narrow, and the channel
 * name methods differ only in the pair of characters they hand to ReplaceChar. No UTF-8 sequence
 * is decoded, so a two-byte character becomes two wide ones.
 */
#include "strconv.h"

#include <strings.h>

namespace {

std::wstring Widen(const std::string& s) {
    std::wstring out;
    out.reserve(s.size());
    // The signed cast gives the same result where plain char is unsigned: byte 0xE9 becomes -23,
    // and the low 8 bits kept by Narrow give 0xE9 back.
    for (char c : s) out.push_back(static_cast<wchar_t>(static_cast<signed char>(c)));
    return out;
}

std::string Narrow(const std::wstring& s) {
    std::string out;
    out.reserve(s.size());
    for (wchar_t c : s) out.push_back(static_cast<char>(static_cast<unsigned char>(c)));
    return out;
}

void ReplaceChar(const std::string& src, std::string& dst, char from, char to) {
    // dst may be src itself, since the edit runs on dst after the copy.
    dst = src;
    for (char& c : dst)
        if (c == from) c = to;
}

}  // namespace

std::string IStrConv::convert_stringa_to_utf8(const std::string& s) {
    return s;
}
std::string IStrConv::convert_utf8_to_stringa(const std::string& s) {
    return s;
}
std::string IStrConv::conv_utf8_to_multibyte(const std::string& s) {
    return s;
}
std::string IStrConv::conv_multibyte_to_utf8(const std::string& s) {
    return s;
}

std::wstring IStrConv::convert_stringa_to_unicode(const std::string& s) {
    return Widen(s);
}
std::wstring IStrConv::conv_utf8_to_unicode(const std::string& s) {
    return Widen(s);
}
std::wstring IStrConv::conv_multibyte_to_unicode(const std::string& s) {
    return Widen(s);
}

std::string IStrConv::convert_unicode_to_stringa(const std::wstring& s) {
    return Narrow(s);
}
std::string IStrConv::conv_unicode_to_utf8(const std::wstring& s) {
    return Narrow(s);
}
std::string IStrConv::conv_unicode_to_multibyte(const std::wstring& s) {
    return Narrow(s);
}

bool IStrConv::StringaGreaterICmp(std::string a, std::string b) {
    return strcasecmp(a.c_str(), b.c_str()) > 0;
}
bool IStrConv::StringaSmallerICmp(std::string a, std::string b) {
    return strcasecmp(a.c_str(), b.c_str()) < 0;
}

std::string& IStrConv::replaceString(std::string& text, const std::string& find, const std::string& repl) {
    // An empty find matches at every position, so the loop would not end.
    if (find.empty()) return text;
    std::string::size_type start = 0;
    std::string::size_type p;
    while ((p = text.find(find, start)) != std::string::npos) {
        text.replace(p, find.size(), repl);
        // Replacing "a" by "aa" in "ba" resumes at index 3 and stops with "baa".
        start = p + repl.size();
    }
    return text;
}

void IStrConv::SostituisciCarattere(const std::string& src, std::string& dst, const char& from,
                                    const char& to) {
    ReplaceChar(src, dst, from, to);
}

void IStrConv::OttieniNomeCanaleDaVisualizzare(const std::string& name, std::string& dst) {
    ReplaceChar(name, dst, '_', ' ');
}

void IStrConv::ImpostaNomeCanalePerLavoro(const std::string& name, std::string& dst) {
    ReplaceChar(name, dst, ' ', '_');
}
