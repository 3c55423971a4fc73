// Displayed-unit code -> the base-unit code it shows.
#pragma once

#include <map>

#include "qel_types.h"

class CTsUnitaVisualizzate {
  public:
    CTsUnitaVisualizzate();

    // 1 and the base code when the displayed code is present; 0 and base = 0 otherwise.
    int Get(int code, u8& base) const;

  private:
    void RiempiLista();

    std::map<int, u8> m_lista;
};
