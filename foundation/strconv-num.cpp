/*
 * Converts numbers to text and back through string streams fixed to the classic locale, so the
 * program's global locale cannot add digit grouping or change the decimal point. Writers start
 * from FlussoClassico, and the parsers share Read.
 */
#include "strconv-num.h"

#include <iomanip>
#include <locale>
#include <sstream>

namespace {

std::ostringstream NewOut() {
    return IStrConvNum::FlussoClassico();
}

}  // namespace

std::ostringstream IStrConvNum::FlussoClassico() {
    std::ostringstream os;
    os.imbue(std::locale::classic());
    return os;
}

namespace {

template <typename T>
T Read(const std::string& s, bool hex = false) {
    // Parsing stops at the first character that does not fit, so "42abc" gives 42. A value out of
    // range gives the nearest limit of the type.
    std::istringstream is(s);
    is.imbue(std::locale::classic());
    if (hex) is >> std::hex;
    // Empty text ends the extraction before it assigns anything, so this zero is the result.
    T v = 0;
    is >> v;
    return v;
}

template <typename T>
std::string Write(T v) {
    std::ostringstream os = NewOut();
    os << v;
    return os.str();
}

std::string FloatText(double v, int precision, bool fixed) {
    std::ostringstream os = NewOut();
    if (fixed) os << std::fixed;
    // A negative precision keeps the stream's default of 6. Precision counts decimals when fixed,
    // otherwise significant digits: 1234.5678 with 2 gives "1234.57" or "1.2e+03".
    if (precision >= 0) os << std::setprecision(precision);
    os << v;
    return os.str();
}

std::string Fixed(double v, int decimals) {
    return FloatText(v, decimals, true);
}

}  // namespace

std::string IStrConvNum::convert_S32toA(s32 v) {
    return Write(v);
}
std::string IStrConvNum::convert_U64toA(u64 v) {
    return Write(v);
}
std::string IStrConvNum::convert_U32toA(u32 v) {
    return Write(v);
}

std::string IStrConvNum::convert_U32toA(u32 v, int width) {
    std::ostringstream os = NewOut();
    // width is a minimum: with 3, 7 becomes "007" and 1234 stays whole. It applies only to the
    // next output, so it must come before v.
    os << std::setw(width) << std::setfill('0') << std::right << v;
    return os.str();
}

std::string IStrConvNum::convert_U32toHexA(u32 v, int width) {
    std::ostringstream os = NewOut();
    os << std::hex << std::nouppercase << std::setw(width) << std::setfill('0') << std::right << v;
    return os.str();
}

std::string IStrConvNum::convert_SizetoA(u64 v) {
    return Write(v);
}
std::string IStrConvNum::convert_DtoA(double v) {
    return Write(v);
}
std::string IStrConvNum::convert_DtoA(double v, int precision, bool fixed) {
    return FloatText(v, precision, fixed);
}
std::string IStrConvNum::convert_FtoA(float v) {
    // Always six decimals, unlike the double version: 1.5 gives "1.500000" here and "1.5" there.
    return FloatText(v, -1, true);
}
std::string IStrConvNum::convert_FtoA(float v, int precision, bool fixed) {
    return FloatText(v, precision, fixed);
}
std::string IStrConvNum::convert_BtoA(bool v) {
    return v ? "1" : "0";
}

s32 IStrConvNum::convert_AtoS32(const std::string& s) {
    return Read<s32>(s);
}
u32 IStrConvNum::convert_AtoU32(const std::string& s) {
    return Read<u32>(s);
}
u32 IStrConvNum::convert_HexAtoU32(const std::string& s) {
    return Read<u32>(s, true);
}
u64 IStrConvNum::convert_AtoU64(const std::string& s) {
    return Read<u64>(s);
}
u64 IStrConvNum::convert_AtoSize(const std::string& s) {
    return Read<u64>(s);
}
double IStrConvNum::convert_AtoD(const std::string& s) {
    return Read<double>(s);
}
float IStrConvNum::convert_AtoF(const std::string& s) {
    return Read<float>(s);
}
bool IStrConvNum::convert_AtoB(const std::string& s) {
    // Any text but exactly "0" is true, even an empty one.
    return s != "0";
}

std::string IStrConvNum::convert_DimToA(u64 n) {
    // A nonzero shift means at least one whole unit, tested from the largest down: 1536 >> 10 is
    // 1, giving "1.50 kB". The unit is chosen before rounding, so 1048575 gives "1024.00 kB".
    if ((n >> 30) != 0) return Fixed(n / 1073741824.0, 2) + " GB";
    if ((n >> 20) != 0) return Fixed(n / 1048576.0, 2) + " MB";
    if ((n >> 10) != 0) return Fixed(n / 1024.0, 2) + " kB";
    return Fixed(static_cast<double>(n), 0) + (n < 2 ? " byte" : " bytes");
}
