/*
 * Copies the conversion table into a map at construction and finds entries by ordered unit pair,
 * so each direction needs its own row.
 */
#include "TsConvUnitaBase.h"

#include "_tables_sensori.h"

CTsConvUnitaBase::CTsConvUnitaBase() {
    RiempiLista();
}

void CTsConvUnitaBase::RiempiLista() {
    for (unsigned i = 0; i < kNumConvUnitaBase; ++i) {
        const SRigaConvUnitaBase& r = kConvUnitaBase[i];
        // A repeated pair keeps its first row.
        m_lista.emplace(Chiave(r.da, r.a), CONV_UNITA_BASE_DB(r.scala, r.offset, r.reciproco));
    }
}

int CTsConvUnitaBase::Get(u8 from, u8 to, CONV_UNITA_BASE_DB*& rec) {
    const auto it = m_lista.find(Chiave(from, to));
    if (it == m_lista.end()) return 0;
    rec = &it->second;
    return 1;
}
