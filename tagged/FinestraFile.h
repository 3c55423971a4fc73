// A file read through a bounded buffer that only moves forward: a range of
// the file is held in memory on request, and a few bytes further on can be
// read without holding them. The file may still be growing while it is read
// (a stream being decoded): its size is known once its end has been met.
#pragma once

#include <vector>

#include "lz77.h"
#include "qel_types.h"

class MemoryMappedArray;

// Where the bytes come from.
class ISorgenteFile {
  public:
    virtual ~ISorgenteFile() {}
    // Whether the file has at least n bytes (a growing file is read on
    // until it has them or ends).
    virtual bool Ha(u64 n) = 0;
    // Copies [da, da + n), which Ha has found; false when it cannot be read.
    virtual bool Leggi(u64 da, u64 n, u8* out) = 0;
    // The size, once Ha has answered false or the file cannot grow.
    virtual bool DimNota(u64& dim) const = 0;
};

// A file of a known size, read through an array opened for stream reading.
class CSorgenteArray : public ISorgenteFile {
  public:
    CSorgenteArray(MemoryMappedArray& file, u64 dim) : m_file(file), m_dim(dim) {}
    bool Ha(u64 n) override { return n <= m_dim; }
    bool Leggi(u64 da, u64 n, u8* out) override;
    bool DimNota(u64& dim) const override {
        dim = m_dim;
        return true;
    }

  private:
    MemoryMappedArray& m_file;
    u64 m_dim;
};

// A file being decoded from a compressed one into fd: a byte comes from the
// decoder the first time it is asked for (the decoder also writes it to the
// file), and from the file when it is asked for again.
class CSorgenteFlusso : public ISorgenteFile {
  public:
    CSorgenteFlusso(ILz77::CFlusso& flusso, int fd) : m_flusso(flusso), m_fd(fd) {}
    bool Ha(u64 n) override;
    bool Leggi(u64 da, u64 n, u8* out) override;
    bool DimNota(u64& dim) const override {
        dim = m_decodificati;
        return m_flusso.Finito();
    }
    // Decodes what is left; the decoder's result.
    int Finisci();

  private:
    // Decodes the next piece into m_ultimi.
    bool Avanza();

    ILz77::CFlusso& m_flusso;
    int m_fd;
    u64 m_decodificati = 0;
    // The last m_ultimiN bytes decoded, when they have not been handed out.
    std::vector<u8> m_ultimi;
    u64 m_ultimiN = 0;
};

class CFinestraFile {
  public:
    // passo is the least number of bytes a refill reads ahead.
    CFinestraFile(ISorgenteFile& file, u32 passo);

    CFinestraFile(const CFinestraFile&) = delete;
    CFinestraFile& operator=(const CFinestraFile&) = delete;

    // Whether the file has at least n bytes.
    bool Ha(u64 n) { return m_file.Ha(n); }
    // Whether the bytes held reach the end of the file.
    bool AllaFine() { return !m_file.Ha(Fine() + 1); }
    u64 Passo() const { return m_passo; }
    // File offset of the first byte held, and past the last one.
    u64 Origine() const { return m_origine; }
    u64 Fine() const { return m_origine + m_tenuti; }
    // The bytes held; moves with every refill.
    const u8* Dati() const { return m_buf.data(); }
    const u8* Ptr(u64 offset) const { return m_buf.data() + (offset - m_origine); }

    // Holds [da, a) (Origine() <= da), and up to passo bytes from da, as
    // far as the file goes; what lies before da is dropped. False when the
    // file cannot be read.
    bool Tieni(u64 da, u64 a);
    // n bytes (at most kMaxLettura, within the file) from offset da on,
    // held or not: valid until the next call of Tieni or Leggi; null when
    // they cannot be read.
    const u8* Leggi(u64 da, u32 n);
    static const u32 kMaxLettura = 65536;

  private:
    ISorgenteFile& m_file;
    u64 m_passo;
    std::vector<u8> m_buf;
    u64 m_origine = 0;
    u64 m_tenuti = 0;
    // Bytes read past the held ones.
    std::vector<u8> m_letti;
    u64 m_lettiDa = 0;
    u64 m_lettiN = 0;
};
