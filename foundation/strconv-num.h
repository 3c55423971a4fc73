// Numbers to and from text through string streams in the "C" formatting.
#pragma once

#include <sstream>
#include <string>

#include "qel_types.h"

class IStrConvNum {
  public:
    IStrConvNum() = delete;

    // A string stream in the classic formatting, whatever locale the host
    // set with std::locale::global: for every fixed-format text.
    static std::ostringstream FlussoClassico();
    static std::string convert_S32toA(s32 v);
    static std::string convert_U64toA(u64 v);
    static std::string convert_U32toA(u32 v);
    static std::string convert_U32toA(u32 v, int width);     // '0'-filled to width
    static std::string convert_U32toHexA(u32 v, int width);  // lower-case, '0'-filled
    static std::string convert_SizetoA(u64 v);
    static std::string convert_DtoA(double v);
    static std::string convert_DtoA(double v, int precision, bool fixed);
    static std::string convert_FtoA(float v);
    static std::string convert_FtoA(float v, int precision, bool fixed);
    static std::string convert_BtoA(bool v);

    // Reads give 0 when the text does not start with a number.
    static s32 convert_AtoS32(const std::string& s);
    static u32 convert_AtoU32(const std::string& s);
    static u32 convert_HexAtoU32(const std::string& s);
    static u64 convert_AtoU64(const std::string& s);
    static u64 convert_AtoSize(const std::string& s);
    static double convert_AtoD(const std::string& s);
    static float convert_AtoF(const std::string& s);
    static bool convert_AtoB(const std::string& s);  // false only for "0"

    // Human-readable byte count: "1.50 kB", "1023 bytes", ...
    static std::string convert_DimToA(u64 n);
};

// Same operations; the output is ASCII and so already UTF-8.
class IUTF8ConvNum : public IStrConvNum {
  public:
    IUTF8ConvNum() = delete;
};
