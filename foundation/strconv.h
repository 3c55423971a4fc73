// Conversions between 8-bit, UTF-8 and wide text, and small text edits.
#pragma once

#include <string>

#include "sw_arch.h"

class IStrConv {
  public:
    IStrConv() = delete;

    // 8-bit text holds UTF-8: these are unchanged copies.
    static std::string convert_stringa_to_utf8(const std::string& s);
    static std::string convert_utf8_to_stringa(const std::string& s);
    static std::string conv_utf8_to_multibyte(const std::string& s);
    static std::string conv_multibyte_to_utf8(const std::string& s);

    // Widening: one wide character per byte, the byte taken as a signed char.
    static std::wstring convert_stringa_to_unicode(const std::string& s);
    static std::wstring conv_utf8_to_unicode(const std::string& s);
    static std::wstring conv_multibyte_to_unicode(const std::string& s);

    // Narrowing: the low 8 bits of each wide character.
    static std::string convert_unicode_to_stringa(const std::wstring& s);
    static std::string conv_unicode_to_utf8(const std::wstring& s);
    static std::string conv_unicode_to_multibyte(const std::wstring& s);

    // Case-insensitive ordering (strcasecmp).
    static bool StringaGreaterICmp(std::string a, std::string b);
    static bool StringaSmallerICmp(std::string a, std::string b);

    // Replaces every occurrence of find; inserted text is never searched again.
    static std::string& replaceString(std::string& text, const std::string& find, const std::string& repl);

    // dst = src with every from replaced by to.
    static void SostituisciCarattere(const std::string& src, std::string& dst, const char& from,
                                     const char& to);

    // Channel name display form ('_' -> ' ') and working form (' ' -> '_').
    static void OttieniNomeCanaleDaVisualizzare(const std::string& name, std::string& dst);
    static void ImpostaNomeCanalePerLavoro(const std::string& name, std::string& dst);
};
