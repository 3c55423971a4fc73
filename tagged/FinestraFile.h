// A file read through a bounded buffer that only moves forward: a range of
// the file is held in memory on request, and a few bytes further on can be
// read without holding them.
#pragma once

#include <vector>

#include "qel_types.h"

class MemoryMappedArray;

class CFinestraFile {
  public:
    // Over an array opened for stream reading, of dim bytes. passo is the
    // least number of bytes a refill reads ahead.
    CFinestraFile(MemoryMappedArray& file, u64 dim, u32 passo);

    CFinestraFile(const CFinestraFile&) = delete;
    CFinestraFile& operator=(const CFinestraFile&) = delete;

    u64 Dim() const { return m_dim; }
    u64 Passo() const { return m_passo; }
    // File offset of the first byte held, and past the last one.
    u64 Origine() const { return m_origine; }
    u64 Fine() const { return m_origine + m_tenuti; }
    // The bytes held; moves with every refill.
    const u8* Dati() const { return m_buf.data(); }
    const u8* Ptr(u64 offset) const { return m_buf.data() + (offset - m_origine); }

    // Holds [da, a) (a <= Dim(), Origine() <= da), and up to passo bytes
    // from da when the file has them; what lies before da is dropped. False
    // when the file cannot be read or the memory is missing.
    bool Tieni(u64 da, u64 a);
    // n bytes (at most kMaxLettura) from offset da on, held or not: valid
    // until the next call of Tieni or Leggi; null when they cannot be read.
    const u8* Leggi(u64 da, u32 n);
    static const u32 kMaxLettura = 65536;

  private:
    MemoryMappedArray& m_file;
    u64 m_dim;
    u64 m_passo;
    std::vector<u8> m_buf;
    u64 m_origine = 0;
    u64 m_tenuti = 0;
    // Bytes read past the held ones.
    std::vector<u8> m_letti;
    u64 m_lettiDa = 0;
    u64 m_lettiN = 0;
};
