/*
 * Indexes the displayed-unit table by code at construction; lookups then only read the map.
 */
#include "TsUnitaVisualizzate.h"

#include "_tables_sensori.h"

CTsUnitaVisualizzate::CTsUnitaVisualizzate() {
    RiempiLista();
}

void CTsUnitaVisualizzate::RiempiLista() {
    for (unsigned i = 0; i < kNumUnitaVisualizzate; ++i)
        m_lista.emplace(kUnitaVisualizzate[i].codice, kUnitaVisualizzate[i].base);
}

int CTsUnitaVisualizzate::Get(int code, u8& base) const {
    const auto it = m_lista.find(code);
    if (it == m_lista.end()) {
        // Cleared so that a caller ignoring the result still reads a defined value.
        base = 0;
        return 0;
    }
    base = it->second;
    return 1;
}
