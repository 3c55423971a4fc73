// Sample converter object: one channel value read out of a raw sample record
// as a float in the display unit or as a short display text.
#pragma once

#include <string>

#include "qel_converter.h"

class IConverter {
  public:
    IConverter() {}
    virtual ~IConverter() {}
    virtual bool GetVal(void const* record, float* value) = 0;
    virtual bool GetString(void const* record, std::string& text) = 0;
    virtual bool CanCallNoVerif() = 0;
    virtual float GetValNoVerif(void const* record) = 0;
    virtual void SetNumDec(int n) = 0;
    // GetValNoVerif of count records, the i-th at records + i * stride.
    virtual void GetValoriNoVerif(void const* records, u32 count, u64 stride, float* out) {
        const u8* p = static_cast<const u8*>(records);
        for (u32 i = 0; i < count; ++i) out[i] = GetValNoVerif(p + i * stride);
    }
};

class CConverter : public IConverter {
  public:
    // unit lies in the constant unit tables; the descriptor is read only here.
    CConverter(s_qel_canale const* channel, _t_qel_funpos fid, s_converter_data const* unit,
               bool valueAtStart, unsigned numDec, eFormatoConv formato, unsigned width);
    ~CConverter() override {}

    bool GetVal(void const* record, float* value) override;
    bool GetString(void const* record, std::string& text) override;
    bool CanCallNoVerif() override;
    float GetValNoVerif(void const* record) override;
    void SetNumDec(int n) override;
    void GetValoriNoVerif(void const* records, u32 count, u64 stride, float* out) override;

    c_qel_converter* GetPtrToSConverter() { return &m_conv; }

  private:
    c_qel_converter m_conv;
};

// A 32-byte text value, zero-filled.
struct c_str_val {
    char str[kQEL_CONV_STR_LEN] = {};
};
