/*
 * Loads the broken-line tables into a map at construction and hands out copies, so callers cannot
 * alter the stored points.
 */
#include "TsPuntiSpezzate.h"

#include <cstring>

#include "_tables_sensori.h"

void CTsPuntiSpezzate::CTabella::Sbianca() {
    std::memset(m_punti, 0, sizeof(m_punti));
}

CTsPuntiSpezzate::CTsPuntiSpezzate() {
    RiempiLista();
}

void CTsPuntiSpezzate::RiempiLista() {
    CTabella t;
    for (unsigned i = 0; i < kNumSpezzate; ++i) {
        t.Sbianca();
        std::memcpy(t.m_punti, kSpezzate[i].punti, sizeof(t.m_punti));
        m_lista.emplace(kSpezzate[i].chiave, t);
    }
}

int CTsPuntiSpezzate::GetTabella(u8 key, int (&out)[16][2]) const {
    const auto it = m_lista.find(key);
    if (it == m_lista.end()) {
        // Being a reference to an array, out has its full size here, not a pointer's.
        std::memset(out, 0, sizeof(out));
        return 0;
    }
    std::memcpy(out, it->second.m_punti, sizeof(out));
    return 1;
}
