#include "lz77.h"

#include <fcntl.h>
#include <unistd.h>
#include <zlib.h>

#include <cerrno>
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

// Inflates the open input into the open output; both stay open.
int Inflate(z_stream& strm, FILE* in, int outFd) {
    std::unique_ptr<unsigned char[]> buffers(new (std::nothrow) unsigned char[2 * kChunk]);
    if (!buffers) return Z_MEM_ERROR;
    unsigned char* inBuf = buffers.get();
    unsigned char* outBuf = inBuf + kChunk;
    u64 total = 0;
    int ret = Z_OK;
    do {
        strm.avail_in = static_cast<uInt>(fread(inBuf, 1, kChunk, in));
        if (ferror(in)) return -1;
        const int flush = feof(in) ? Z_FINISH : Z_NO_FLUSH;
        if (strm.avail_in == 0) break;
        strm.next_in = inBuf;
        do {
            strm.avail_out = kChunk;
            strm.next_out = outBuf;
            ret = inflate(&strm, flush);
            const size_t have = kChunk - strm.avail_out;
            // The output never grows past 4 GiB - 1: write up to that, then stop.
            if (total + have > ILz77::kMaxOutput) {
                WriteAll(outFd, outBuf, static_cast<size_t>(ILz77::kMaxOutput - total));
                return -1;
            }
            if (ret == Z_NEED_DICT || ret == Z_DATA_ERROR || ret == Z_MEM_ERROR) {
                WriteAll(outFd, outBuf, have);
                return ret == Z_MEM_ERROR ? Z_MEM_ERROR : Z_DATA_ERROR;
            }
            if (!WriteAll(outFd, outBuf, have)) return -1;
            total += have;
        } while (strm.avail_out == 0 && ret != Z_STREAM_END);
    } while (ret != Z_STREAM_END);
    return (ret == Z_OK || ret == Z_STREAM_END || ret == Z_BUF_ERROR) ? 0 : Z_DATA_ERROR;
}

int DecodeInto(const std::string& input, int outFd, bool openOutput, const std::string& output) {
    z_stream strm{};
    const int init = inflateInit(&strm);
    if (init != Z_OK) return init;
    FILE* in = IFileSystem::ApriStreamDaLeggere(input);
    if (in == nullptr) {
        inflateEnd(&strm);
        return -1;
    }
    if (openOutput) {
        outFd = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        if (outFd < 0) {
            fclose(in);
            inflateEnd(&strm);
            return -1;
        }
    }
    int result = Inflate(strm, in, outFd);
    inflateEnd(&strm);
    fclose(in);
    if (openOutput && close(outFd) != 0 && result == 0) result = -1;
    return result;
}

}  // namespace

int ILz77::DecodeFile(const std::string& input, const std::string& output) {
    return DecodeInto(input, -1, true, output);
}

int ILz77::DecodeFileToFd(const std::string& input, int outFd) {
    if (outFd < 0) return -1;
    return DecodeInto(input, outFd, false, std::string());
}
