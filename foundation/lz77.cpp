/*
 * Inflates one zlib stream from a file, writing the decoded bytes to a descriptor and handing them
 * to the caller as well. Both DecodeFile forms go through DecodeInto, which pulls pieces from a
 * CFlusso until it ends and then takes its result. A CFlusso runs until Chiudi marks it finished,
 * frees its resources and fixes the result. ImpostaUscita must come before the first Decodifica,
 * which otherwise ends the stream with -1.
 */
#include "lz77.h"

#include <fcntl.h>
#include <unistd.h>
#include <zlib.h>

#include <cerrno>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <new>

#include "filesystem.h"

namespace {

// Input and output buffers: large enough that the system calls cost little
// next to the inflating.
constexpr size_t kChunk = 1 << 18;

// Writes all bytes, retrying short writes; false on error.
bool WriteAll(int fd, const unsigned char* p, size_t n) {
    while (n > 0) {
        const ssize_t w = write(fd, p, n);
        if (w < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (w == 0) return false;
        p += w;
        n -= static_cast<size_t>(w);
    }
    return true;
}

int DecodeInto(const std::string& input, int outFd, bool openOutput, const std::string& output) {
    int result = 0;
    {
        ILz77::CFlusso flusso(input);
        // Checked before the output is opened, because O_TRUNC would empty an existing output even
        // when the input cannot be read.
        if (flusso.Finito()) return flusso.Esito();
        if (openOutput) outFd = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        if (outFd < 0) return -1;
        flusso.ImpostaUscita(outFd);
        std::unique_ptr<u8[]> buf(new (std::nothrow) u8[kChunk]);
        if (buf) {
            while (flusso.Decodifica(buf.get(), kChunk) > 0) {
            }
            result = flusso.Esito();
        } else {
            result = Z_MEM_ERROR;
        }
    }
    // A failing close can report a late write error, so it turns success into -1, but it does not
    // replace an earlier error.
    if (openOutput && close(outFd) != 0 && result == 0) result = -1;
    return result;
}

}  // namespace

ILz77::CFlusso::CFlusso(const std::string& input) {
    const int init = inflateInit(&m_z);
    if (init != Z_OK) {
        Chiudi(init);
        return;
    }
    // Set once inflateInit has succeeded, so that Chiudi calls inflateEnd on an initialised state
    // alone.
    m_inflate = true;
    m_in = IFileSystem::ApriStreamDaLeggere(input);
    if (m_in == nullptr) {
        Chiudi(-1);
        return;
    }
    m_inBuf.reset(new (std::nothrow) u8[kChunk]);
    if (!m_inBuf) Chiudi(Z_MEM_ERROR);
}

ILz77::CFlusso::~CFlusso() {
    Chiudi(m_esito);
}

// May be called repeatedly: the first result stays, and each resource is cleared once released.
// The destructor relies on this.
void ILz77::CFlusso::Chiudi(int esito) {
    if (!m_finito) m_esito = esito;
    m_finito = true;
    if (m_inflate) inflateEnd(&m_z);
    m_inflate = false;
    if (m_in) fclose(m_in);
    m_in = nullptr;
    m_inBuf.reset();
}

size_t ILz77::CFlusso::Decodifica(u8* out, size_t n) {
    size_t dati = 0;
    if (m_outFd < 0) Chiudi(-1);
    while (dati < n && !m_finito) {
        if (m_serveInput) {
            m_z.avail_in = static_cast<uInt>(fread(m_inBuf.get(), 1, kChunk, m_in));
            if (ferror(m_in)) {
                Chiudi(-1);
                break;
            }
            m_flush = feof(m_in) ? Z_FINISH : Z_NO_FLUSH;
            if (m_z.avail_in == 0) {
                // The input ended before the stream did. An empty or cut-off input still counts as
                // decoded, since Z_BUF_ERROR merely says that inflate could make no progress.
                Chiudi(m_ret == Z_OK || m_ret == Z_STREAM_END || m_ret == Z_BUF_ERROR ? 0 : Z_DATA_ERROR);
                break;
            }
            m_z.next_in = m_inBuf.get();
            m_serveInput = false;
        }
        // avail_out is a 32-bit uInt, so a larger request is served in steps of at most 1 GiB.
        const size_t spazio = std::min<size_t>(n - dati, 1u << 30);
        m_z.avail_out = static_cast<uInt>(spazio);
        m_z.next_out = out + dati;
        m_ret = inflate(&m_z, m_flush);
        size_t have = spazio - m_z.avail_out;
        // The output never grows past 4 GiB - 1: written up to that, then it stops.
        if (m_totale + have > kMaxOutput) {
            have = static_cast<size_t>(kMaxOutput - m_totale);
            WriteAll(m_outFd, out + dati, have);
            dati += have;
            Chiudi(-1);
            break;
        }
        if (m_ret == Z_NEED_DICT || m_ret == Z_DATA_ERROR || m_ret == Z_MEM_ERROR) {
            // Bytes decoded ahead of the error are still written and returned. A stream that needs
            // a preset dictionary is reported as invalid data.
            WriteAll(m_outFd, out + dati, have);
            dati += have;
            Chiudi(m_ret == Z_MEM_ERROR ? Z_MEM_ERROR : Z_DATA_ERROR);
            break;
        }
        if (!WriteAll(m_outFd, out + dati, have)) {
            Chiudi(-1);
            break;
        }
        m_totale += have;
        dati += have;
        if (m_ret == Z_STREAM_END) {
            // Bytes that follow the end of the stream are ignored.
            Chiudi(0);
        } else if (m_z.avail_out != 0) {
            // Room left in the output means inflate stopped for want of input. With a full output
            // it may still hold data, so the next turn continues without reading.
            m_serveInput = true;  // this input is used up
        }
    }
    return dati;
}

int ILz77::DecodeFile(const std::string& input, const std::string& output) {
    return DecodeInto(input, -1, true, output);
}

int ILz77::DecodeFileToFd(const std::string& input, int outFd) {
    if (outFd < 0) return -1;
    return DecodeInto(input, outFd, false, std::string());
}
