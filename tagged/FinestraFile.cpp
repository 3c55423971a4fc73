#include "FinestraFile.h"

#include <algorithm>
#include <cstring>

#include "memory-mapped-array.h"

bool CSorgenteArray::Leggi(u64 da, u64 n, u8* out) {
    return m_file.ReadElements(da, n, out);
}

CFinestraFile::CFinestraFile(ISorgenteFile& file, u32 passo) : m_file(file), m_passo(passo ? passo : 1) {}

bool CFinestraFile::Tieni(u64 da, u64 a) {
    if (a <= Fine() && da >= m_origine) return true;
    // As far as passo from da, or to the end of the file.
    u64 fine = std::max(a, da + m_passo);
    if (!m_file.Ha(fine)) {
        u64 dim = 0;
        if (!m_file.DimNota(dim) || dim < da) return false;
        fine = dim;
    }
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
    if (fine > leggiDa && !m_file.Leggi(leggiDa, fine - leggiDa, m_buf.data() + tenuti)) return false;
    m_tenuti = fine - da;
    return true;
}

const u8* CFinestraFile::Leggi(u64 da, u32 n) {
    if (n > kMaxLettura || !m_file.Ha(da + n)) return nullptr;
    if (da >= m_origine && da + n <= Fine()) return Ptr(da);
    if (da >= m_lettiDa && da + n <= m_lettiDa + m_lettiN) return m_letti.data() + (da - m_lettiDa);
    if (m_letti.empty()) m_letti.resize(kMaxLettura);
    u64 quanti = kMaxLettura;
    if (!m_file.Ha(da + quanti)) {
        u64 dim = 0;
        if (!m_file.DimNota(dim)) return nullptr;
        quanti = dim - da;
    }
    m_lettiN = 0;
    if (!m_file.Leggi(da, quanti, m_letti.data())) return nullptr;
    m_lettiDa = da;
    m_lettiN = quanti;
    return m_letti.data();
}
