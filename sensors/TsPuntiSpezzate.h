// Broken-line calibration tables of 16 points, keyed 101 to 104.
#pragma once

#include <map>

#include "qel_types.h"

class CTsPuntiSpezzate {
  public:
    // 16 points (input, output) in ascending input order; input 65535 ends the line early.
    class CTabella {
      public:
        CTabella() { Sbianca(); }
        CTabella(const CTabella& other) = default;
        CTabella& operator=(const CTabella& other) = default;

        void Sbianca();

        int m_punti[16][2];
    };

    CTsPuntiSpezzate();

    // 1 and a copy of the line when the key is present; 0 and 32 zeros otherwise.
    int GetTabella(u8 key, int (&out)[16][2]) const;

  private:
    void RiempiLista();

    std::map<u8, CTabella> m_lista;
};
