// Raw converter of bit-field channels: the stored integer of the channel's
// sample format, unscaled, as a float.
#pragma once

#include <memory>
#include <string>

#include "converter.h"
#include "qel_funzioni_struct.h"
#include "qel_types.h"

// One raw reader; values are little-endian at any address.
class IGetVal {
  public:
    virtual ~IGetVal() {}
    // Writes the value to out; always true.
    virtual bool GetVal(void const* p, float* out) = 0;
    virtual float GetVal(void const* p) = 0;
    // Bytes read from p.
    virtual u32 GetDim() const = 0;
};

template <typename T>
class CGetValRaw : public IGetVal {
  public:
    bool GetVal(void const* p, float* out) override {
        *out = GetVal(p);
        return true;
    }
    float GetVal(void const* p) override;
    u32 GetDim() const override { return sizeof(T); }
};

typedef CGetValRaw<s32> CGetValS32;
typedef CGetValRaw<s16> CGetValS16;
typedef CGetValRaw<s8> CGetValS8;
typedef CGetValRaw<u32> CGetValU32;
typedef CGetValRaw<u16> CGetValU16;
typedef CGetValRaw<u8> CGetValU8;
typedef CGetValRaw<float> CGetValFloat;

class CConverterMvq : public IConverter {
  public:
    // The value lies at the start of the sample when valueAtStart holds, else
    // at the descriptor's value offset. A format without a reader, or a value
    // that does not fit in the descriptor's sample size, leaves no reader.
    CConverterMvq(s_qel_canale const* desc, bool valueAtStart);
    ~CConverterMvq() override;

    CConverterMvq(const CConverterMvq&) = delete;
    CConverterMvq& operator=(const CConverterMvq&) = delete;

    bool GetVal(void const* sample, float* out) override;
    bool GetString(void const* sample, std::string& out) override;
    bool CanCallNoVerif() override;
    float GetValNoVerif(void const* sample) override;
    void SetNumDec(int) override {}

    // Furthest byte read from the start of a sample; 0 without a reader.
    u32 GetPortata() const;

    // The reader of a sample format, null when it has none; owned by the caller.
    static IGetVal* CreaLettore(s32 fmt);

  private:
    u32 m_offset;
    IGetVal* m_lettore;
};
