/*
 * Fills a map from the static unit texts at construction; lookups return a string by value, so
 * callers own their copy.
 */
#include "TsStringheUnita.h"

#include "_tables_sensori.h"

CTsStringheUnita::CTsStringheUnita() {
    RiempiLista();
}

void CTsStringheUnita::RiempiLista() {
    for (unsigned i = 0; i < kNumStringheUnita; ++i)
        m_lista.emplace(kStringheUnita[i].codice, kStringheUnita[i].testo);
}

std::string CTsStringheUnita::GetStringaUnita(u8 code) const {
    const auto it = m_lista.find(code);
    return it == m_lista.end() ? std::string() : it->second;
}
