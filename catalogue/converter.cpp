/*
 * Wraps one c_qel_converter as an object: the constructor stores the format settings and has
 * qelConvInit tie them to a channel, and each read then hands that same state to the matching
 * conversion function.
 */
#include "converter.h"

#include <cstring>

CConverter::CConverter(s_qel_canale const* channel, _t_qel_funpos fid, s_converter_data const* unit,
                       bool valueAtStart, unsigned numDec, eFormatoConv formato, unsigned width) {
    m_conv.width = width;
    m_conv.num_dec = numDec;
    m_conv.formato = formato;
    m_conv.auto_dec = 0;
    qelConvInit(&m_conv, channel, fid, unit, valueAtStart);
}

bool CConverter::GetVal(void const* record, float* value) {
    return qelConvGetValFloat(&m_conv, record, value);
}

bool CConverter::GetString(void const* record, std::string& text) {
    text.clear();
    char buf[kQEL_CONV_STR_LEN] = {};
    const bool ok = qelConvGetString(&m_conv, record, buf);
    // The text is taken over even when the conversion fails, and strnlen stops at the buffer size
    // should no terminator be present.
    text.append(buf, strnlen(buf, sizeof buf));
    return ok;
}

bool CConverter::CanCallNoVerif() {
    return qelConvCanCallNoVerif(&m_conv);
}

float CConverter::GetValNoVerif(void const* record) {
    return qelConvGetValFloatNoVerif(&m_conv, record);
}

void CConverter::GetValoriNoVerif(void const* records, u32 count, u64 stride, float* out) {
    qelConvGetValoriFloatNoVerif(&m_conv, records, count, stride, out);
}

void CConverter::SetNumDec(int n) {
    m_conv.num_dec = n < 0 ? 0u : static_cast<u32>(n);
}
