// Linear conversions between pairs of base units.
#pragma once

#include <map>

#include "qel_types.h"

class CTsConvUnitaBase {
  public:
    // y = x * scala + offset; reciproco (0 or 1) asks the polynomial path for 1 / y.
    struct CONV_UNITA_BASE_DB {
        float scala;
        float offset;
        int reciproco;

        CONV_UNITA_BASE_DB() : scala(0), offset(0), reciproco(0) {}
        CONV_UNITA_BASE_DB(float s, float o, int r) : scala(s), offset(o), reciproco(r != 0 ? 1 : 0) {}
    };

    CTsConvUnitaBase();

    // 1 and rec at the stored conversion from -> to; 0 and rec untouched when absent.
    int Get(u8 from, u8 to, CONV_UNITA_BASE_DB*& rec);

  private:
    void RiempiLista();

    static s64 Chiave(u8 from, u8 to) { return static_cast<s64>(from) | (static_cast<s64>(to) << 16); }

    std::map<s64, CONV_UNITA_BASE_DB> m_lista;
};
