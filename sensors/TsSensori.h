// Legacy sensor code -> sensor record.
#pragma once

#include <map>

#include "qel_types.h"

class CTsSensori {
  public:
    // One legacy sensor: base unit, conversion kind (1 polynomial, 0 or 2 formula,
    // 101 to 104 formula as well) and coefficients x^4, x^3, x^2, x, constant.
    struct SENSORE_DB {
        int codice;
        u8 unita;
        u8 tipo;
        float coeff[5];

        SENSORE_DB() : codice(0), unita(0), tipo(0), coeff{0, 0, 0, 0, 0} {}
        SENSORE_DB(int code, u8 unit, u8 kind, double c4, double c3, double c2, double c1, double c0)
            : codice(code),
              unita(unit),
              tipo(kind),
              coeff{static_cast<float>(c4), static_cast<float>(c3), static_cast<float>(c2),
                    static_cast<float>(c1), static_cast<float>(c0)} {}
    };

    CTsSensori();

    // 1 and rec at the stored record; 0 and rec at the default (all-zero) record when absent.
    int Get(int code, SENSORE_DB*& rec);

  private:
    void RiempiLista();

    std::map<int, SENSORE_DB> m_lista;
    SENSORE_DB m_default;
};
