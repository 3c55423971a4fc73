/*
 * Gives access to ranges of a file through a sliding window, while the file may still be being
 * decoded. CSorgenteFlusso decodes forward on demand and fetches older bytes back from its
 * descriptor. CFinestraFile asks a source with Ha before reading from it. Tieni moves the main
 * window, and Leggi serves small reads elsewhere from a second buffer, leaving the window in
 * place.
 */
#include "FinestraFile.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "memory-mapped-array.h"

bool CSorgenteArray::Leggi(u64 da, u64 n, u8* out) {
    return m_file.ReadElements(da, n, out);
}

namespace {

const size_t kPezzo = 1 << 18;

bool LeggiTutto(int fd, u8* p, u64 n, u64 da) {
    while (n > 0) {
        const size_t want = n > (1u << 30) ? (1u << 30) : static_cast<size_t>(n);
        // Short reads are continued and interrupted ones retried, while end of file is a failure.
        // pread leaves the descriptor's position unchanged.
        const ssize_t r = pread(fd, p, want, static_cast<off_t>(da));
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return false;
        p += r;
        da += static_cast<u64>(r);
        n -= static_cast<u64>(r);
    }
    return true;
}

}  // namespace

bool CSorgenteFlusso::Avanza() {
    if (m_flusso.Finito()) return false;
    // Each piece overwrites the one before, which from then on has to be read from the file.
    if (m_ultimi.size() < kPezzo) m_ultimi.resize(kPezzo);
    const size_t n = m_flusso.Decodifica(m_ultimi.data(), kPezzo);
    m_ultimiN = n;
    m_decodificati += n;
    return n > 0;
}

bool CSorgenteFlusso::Ha(u64 n) {
    // Asking can decode, and so replace the last piece.
    while (m_decodificati < n)
        if (!Avanza()) return false;
    return true;
}

bool CSorgenteFlusso::Leggi(u64 da, u64 n, u8* out) {
    // From the file, from the last piece decoded, then from the decoder.
    const u64 ultimiDa = m_decodificati - m_ultimiN;
    if (da < ultimiDa) {
        const u64 k = std::min(n, ultimiDa - da);
        if (!LeggiTutto(m_fd, out, k, da)) return false;
        da += k;
        out += k;
        n -= k;
    }
    if (n > 0 && da < m_decodificati) {
        const u64 k = std::min(n, m_decodificati - da);
        std::memcpy(out, m_ultimi.data() + (da - ultimiDa), static_cast<size_t>(k));
        da += k;
        out += k;
        n -= k;
    }
    if (n == 0) return true;
    // The decoder cannot skip ahead, so a range starting beyond the decoded end is refused.
    if (da != m_decodificati) return false;
    while (n > 0) {
        const size_t want = n > (1u << 30) ? (1u << 30) : static_cast<size_t>(n);
        const size_t got = m_flusso.Decodifica(out, want);
        m_decodificati += got;
        // These bytes went straight to out, so m_ultimi no longer holds the end of the decoded
        // data.
        m_ultimiN = 0;
        if (got != want) return false;
        out += got;
        n -= got;
    }
    return true;
}

int CSorgenteFlusso::Finisci() {
    // Esito is asked only after the rest of the stream has been decoded.
    while (Avanza()) {
    }
    return m_flusso.Esito();
}

CFinestraFile::CFinestraFile(ISorgenteFile& file, u32 passo) : m_file(file), m_passo(passo ? passo : 1) {}

// Calls must move forward, with da not below m_origine. The result is also true when the file ends
// before a, so the caller has to look at Fine.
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
    // With a window of 0 to 1000 and passo 1000, Tieni(600, 1200) keeps 400 bytes and reads 1000
    // to 1600.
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
    // Set before reading, so a failed read leaves a window of just the kept bytes.
    m_tenuti = tenuti;
    const u64 leggiDa = da + tenuti;
    if (fine > leggiDa && !m_file.Leggi(leggiDa, fine - leggiDa, m_buf.data() + tenuti)) return false;
    m_tenuti = fine - da;
    return true;
}

// The pointer lasts only until its buffer is next moved or refilled.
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
    // Emptied first, so that a failed read cannot leave the old range over changed bytes.
    m_lettiN = 0;
    if (!m_file.Leggi(da, quanti, m_letti.data())) return nullptr;
    m_lettiDa = da;
    m_lettiN = quanti;
    return m_letti.data();
}
