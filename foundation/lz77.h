// Decoder of compressed session files (one zlib stream of the whole plain file).
#pragma once

#include <zlib.h>

#include <cstdio>
#include <memory>
#include <string>

#include "qel_types.h"

class ILz77 {
  public:
    ILz77() = delete;

    // 0 decoded (also a truncated or empty input), -1 open/read/write failure
    // or output longer than kMaxOutput (written up to kMaxOutput), -3 invalid
    // data, -4 out of memory, other negative: the inflate set-up result. What
    // was decoded stays in the output.
    static int DecodeFile(const std::string& input, const std::string& output);

    // The same decoding into an output the caller opened for writing. The
    // descriptor is written from its current offset and left open.
    static int DecodeFileToFd(const std::string& input, int outFd);

    // The result when the memory runs out.
    static constexpr int kSenzaMemoria = -4;

    // Largest output the decoder writes.
    static constexpr u64 kMaxOutput = 0xFFFFFFFFull;

    // The same decoding, a piece at a time as the caller asks for the
    // bytes: each decoded byte is written to the output and handed to the
    // caller. Ended at once (with DecodeFile's result) when the inflate state
    // cannot be set up or the input cannot be opened.
    class CFlusso {
      public:
        explicit CFlusso(const std::string& input);
        // The descriptor the decoded bytes are written to (left open).
        void ImpostaUscita(int outFd) { m_outFd = outFd; }
        ~CFlusso();
        CFlusso(const CFlusso&) = delete;
        CFlusso& operator=(const CFlusso&) = delete;

        // Up to n more decoded bytes into out; fewer only once it has ended.
        size_t Decodifica(u8* out, size_t n);
        bool Finito() const { return m_finito; }
        // DecodeFileToFd's result, once ended.
        int Esito() const { return m_esito; }

      private:
        void Chiudi(int esito);

        z_stream m_z{};
        bool m_inflate = false;
        FILE* m_in = nullptr;
        std::unique_ptr<u8[]> m_inBuf;
        int m_outFd = -1;
        bool m_serveInput = true;
        int m_flush = Z_NO_FLUSH;
        int m_ret = Z_OK;
        u64 m_totale = 0;
        bool m_finito = false;
        int m_esito = 0;
    };
};
