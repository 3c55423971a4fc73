#include "TsSensori.h"

#include "_tables_sensori.h"

CTsSensori::CTsSensori() {
    RiempiLista();
}

void CTsSensori::RiempiLista() {
    for (unsigned i = 0; i < kNumSensori; ++i) {
        const SRigaSensore& r = kSensori[i];
        m_lista.emplace(r.codice, SENSORE_DB(r.codice, r.unita, r.tipo, r.coeff[0], r.coeff[1], r.coeff[2],
                                             r.coeff[3], r.coeff[4]));
    }
}

int CTsSensori::Get(int code, SENSORE_DB*& rec) {
    const auto it = m_lista.find(code);
    if (it == m_lista.end()) {
        // The default record is handed out writable: cleared on every miss, a miss always
        // yields the all-zero record.
        m_default = SENSORE_DB();
        rec = &m_default;
        return 0;
    }
    rec = &it->second;
    return 1;
}
