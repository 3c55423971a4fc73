// Base-unit code -> unit text of the legacy unit system.
#pragma once

#include <map>
#include <string>

#include "qel_types.h"

class CTsStringheUnita {
  public:
    CTsStringheUnita();

    // The code's text; the empty text when the code is absent.
    std::string GetStringaUnita(u8 code) const;

  private:
    void RiempiLista();

    std::map<u8, std::string> m_lista;
};
