#include "FinestraFile.h"

#include <algorithm>
#include <cstring>

#include "memory-mapped-array.h"

CFinestraFile::CFinestraFile(MemoryMappedArray& file, u64 dim, u32 passo)
    : m_file(file), m_dim(dim), m_passo(passo ? passo : 1) {}

bool CFinestraFile::Tieni(u64 da, u64 a) {
    if (a <= Fine() && da >= m_origine) return true;
    const u64 fine = std::min(m_dim, std::max(a, da + m_passo));
    const u64 vecchiaFine = Fine();
    const u64 tenuti = da < vecchiaFine ? vecchiaFine - da : 0;
    if (m_buf.size() < fine - da) {
        // Grows in place of moving the kept bytes twice.
        std::vector<u8> nuovo(static_cast<size_t>(fine - da));
        if (tenuti) std::memcpy(nuovo.data(), Ptr(da), static_cast<size_t>(tenuti));
        m_buf.swap(nuovo);
    } else if (tenuti && da != m_origine) {
        std::memmove(m_buf.data(), Ptr(da), static_cast<size_t>(tenuti));
    }
    m_origine = da;
    m_tenuti = tenuti;
    const u64 leggiDa = da + tenuti;
    if (fine > leggiDa && !m_file.ReadElements(leggiDa, fine - leggiDa, m_buf.data() + tenuti)) return false;
    m_tenuti = fine - da;
    return true;
}

const u8* CFinestraFile::Leggi(u64 da, u32 n) {
    if (n > kMaxLettura || da > m_dim || n > m_dim - da) return nullptr;
    if (da >= m_origine && da + n <= Fine()) return Ptr(da);
    if (da >= m_lettiDa && da + n <= m_lettiDa + m_lettiN) return m_letti.data() + (da - m_lettiDa);
    if (m_letti.empty()) m_letti.resize(kMaxLettura);
    const u64 quanti = std::min<u64>(kMaxLettura, m_dim - da);
    m_lettiN = 0;
    if (!m_file.ReadElements(da, quanti, m_letti.data())) return nullptr;
    m_lettiDa = da;
    m_lettiN = quanti;
    return m_letti.data();
}
