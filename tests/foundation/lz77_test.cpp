/*
 * Checks the decoder that expands zlib streams from a file into a named file or into a descriptor
 * the caller has opened. The tests build their input with zlib itself, damage or cut it where
 * needed, and compare both the return code and the bytes written. The code is 0 for success, -1
 * for open, write or size-limit failures and -3 for invalid data. A failure can still leave
 * decoded bytes behind, so the output is checked in those cases too.
 */
#include "lz77.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "scratch_test.h"

namespace {

class Lz77Test : public ScratchTest {
  protected:
    // Plain data that compresses only partly, so the stream is long.
    static std::string Plain(size_t n) {
        std::string s(n, '\0');
        u32 x = 12345;
        for (size_t i = 0; i < n; ++i) {
            // A fixed start value and wrapping 32-bit arithmetic give the same bytes on every run.
            // Every third byte comes from the high bits; the others follow a seven-letter cycle
            // that compresses well.
            x = x * 1103515245u + 12345u;
            s[i] = (i % 3 == 0) ? static_cast<char>(x >> 24) : static_cast<char>('a' + i % 7);
        }
        return s;
    }
    static std::string Compress(const std::string& plain) {
        // compressBound gives the worst-case size; compress2 then sets size to the real length,
        // and the string is shortened to it.
        uLongf size = compressBound(plain.size());
        std::string out(size, '\0');
        EXPECT_EQ(compress2(reinterpret_cast<Bytef*>(&out[0]), &size,
                            reinterpret_cast<const Bytef*>(plain.data()), plain.size(), 6),
                  Z_OK);
        out.resize(size);
        return out;
    }
};

TEST_F(Lz77Test, DecodesAWholeStream) {
    const std::string plain = Plain(100000);
    Write(P("in.jvz"), Compress(plain));
    EXPECT_EQ(ILz77::DecodeFile(P("in.jvz"), P("out.jvq")), 0);
    EXPECT_EQ(Read(P("out.jvq")), plain);

    // Bytes after the end of the stream are ignored.
    Write(P("trail.jvz"), Compress(plain) + "garbage after the stream");
    EXPECT_EQ(ILz77::DecodeFile(P("trail.jvz"), P("trail.jvq")), 0);
    EXPECT_EQ(Read(P("trail.jvq")), plain);

    // An existing output is replaced.
    Write(P("old.jvq"), std::string(200000, 'o'));
    EXPECT_EQ(ILz77::DecodeFile(P("in.jvz"), P("old.jvq")), 0);
    EXPECT_EQ(Read(P("old.jvq")), plain);
}

TEST_F(Lz77Test, TruncatedStreamGivesAPrefix) {
    const std::string plain = Plain(100000);
    const std::string z = Compress(plain);
    Write(P("cut.jvz"), z.substr(0, z.size() / 2));
    // Running out of input is not an error here, so 0 alone does not prove that the whole stream
    // was present.
    EXPECT_EQ(ILz77::DecodeFile(P("cut.jvz"), P("cut.jvq")), 0);
    const std::string out = Read(P("cut.jvq"));
    EXPECT_GT(out.size(), 0u);
    EXPECT_LT(out.size(), plain.size());
    EXPECT_EQ(out, plain.substr(0, out.size()));
}

TEST_F(Lz77Test, InvalidDataGivesMinus3AndKeepsTheDecodedPart) {
    const std::string plain = Plain(100000);
    std::string z = Compress(plain);

    std::string bad_header = z;
    // The two header bytes, read as one big-endian number, must be a multiple of 31. Flipping the
    // lowest bit changes that number by one, which breaks the rule.
    bad_header[1] = static_cast<char>(bad_header[1] ^ 0x01);  // header check fails
    Write(P("hdr.jvz"), bad_header);
    EXPECT_EQ(ILz77::DecodeFile(P("hdr.jvz"), P("hdr.jvq")), -3);
    // The output file exists although not one byte could be decoded.
    EXPECT_TRUE(Exists(P("hdr.jvq")));
    EXPECT_EQ(Read(P("hdr.jvq")), "");

    // A corrupted Adler-32 trailer: every byte is decoded, then the check fails.
    std::string bad_trailer = z;
    bad_trailer[bad_trailer.size() - 1] = static_cast<char>(bad_trailer.back() ^ 0x5A);
    Write(P("adler.jvz"), bad_trailer);
    EXPECT_EQ(ILz77::DecodeFile(P("adler.jvz"), P("adler.jvq")), -3);
    EXPECT_EQ(Read(P("adler.jvq")), plain);
}

TEST_F(Lz77Test, PresetDictionaryIsInvalidData) {
    z_stream s{};
    ASSERT_EQ(deflateInit(&s, 6), Z_OK);
    const std::string dict = "dictionary words";
    // Has to come before the first deflate call. The stream header then says that a dictionary is
    // required, and decoding cannot go on without it.
    ASSERT_EQ(deflateSetDictionary(&s, reinterpret_cast<const Bytef*>(dict.data()), dict.size()), Z_OK);
    const std::string plain = "dictionary words again and again";
    std::string out(256, '\0');
    s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(plain.data()));
    s.avail_in = plain.size();
    s.next_out = reinterpret_cast<Bytef*>(&out[0]);
    s.avail_out = out.size();
    // The input is short and 256 bytes leave ample room, so one finishing call completes the
    // stream.
    ASSERT_EQ(deflate(&s, Z_FINISH), Z_STREAM_END);
    out.resize(out.size() - s.avail_out);
    deflateEnd(&s);

    Write(P("dict.jvz"), out);
    EXPECT_EQ(ILz77::DecodeFile(P("dict.jvz"), P("dict.jvq")), -3);
}

TEST_F(Lz77Test, OpenFailuresGiveMinus1) {
    EXPECT_EQ(ILz77::DecodeFile(P("missing.jvz"), P("out.jvq")), -1);
    // A missing input must not leave an empty output file behind.
    EXPECT_FALSE(Exists(P("out.jvq")));
    Write(P("in.jvz"), Compress("abc"));
    EXPECT_EQ(ILz77::DecodeFile(P("in.jvz"), P("nofolder/out.jvq")), -1);
}

TEST_F(Lz77Test, EmptyInputGivesAnEmptyOutput) {
    Write(P("empty.jvz"), "");
    EXPECT_EQ(ILz77::DecodeFile(P("empty.jvz"), P("empty.jvq")), 0);
    EXPECT_TRUE(Exists(P("empty.jvq")));
    EXPECT_EQ(Read(P("empty.jvq")), "");
}

TEST_F(Lz77Test, DecodesIntoAnOutputTheCallerOpened) {
    const std::string plain = Plain(50000);
    Write(P("in.jvz"), Compress(plain));
    const int fd = open(P("mine.jvq").c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0600);
    ASSERT_GE(fd, 0);
    // These bytes show that decoding starts at the descriptor's current position and does not
    // rewind or truncate.
    ASSERT_EQ(write(fd, "HDR", 3), 3);
    EXPECT_EQ(ILz77::DecodeFileToFd(P("in.jvz"), fd), 0);
    // Still open and at the end of what was written.
    EXPECT_EQ(write(fd, "END", 3), 3);
    EXPECT_EQ(close(fd), 0);
    EXPECT_EQ(Read(P("mine.jvq")), "HDR" + plain + "END");

    EXPECT_EQ(ILz77::DecodeFileToFd(P("missing.jvz"), 1), -1);
    EXPECT_EQ(ILz77::DecodeFileToFd(P("in.jvz"), -1), -1);

    // A descriptor that cannot be written to.
    const int ro = open(P("in.jvz").c_str(), O_RDONLY);
    ASSERT_GE(ro, 0);
    EXPECT_EQ(ILz77::DecodeFileToFd(P("in.jvz"), ro), -1);
    close(ro);
}

// Raw deflate output of one piece of input from the current state.
std::string Deflate(z_stream& s, const std::vector<Bytef>& in, size_t n, int flush) {
    std::string out;
    std::vector<Bytef> buf(1 << 16);
    s.next_in = const_cast<Bytef*>(in.data());
    s.avail_in = static_cast<uInt>(n);
    do {
        s.next_out = buf.data();
        s.avail_out = static_cast<uInt>(buf.size());
        deflate(&s, flush);
        out.append(reinterpret_cast<char*>(buf.data()), buf.size() - s.avail_out);
    } while (s.avail_out == 0);
    return out;
}

// A zlib stream of n zero bytes, built quickly: after a full flush every
// 1 MiB piece of zeros compresses to the same bytes, so that output is repeated.
std::string CompressedZeros(u64 n) {
    const size_t piece = 1 << 20;
    const std::vector<Bytef> zeros(piece, 0);
    z_stream s{};
    // Negative window bits give raw deflate, with no header or checksum. That lets the pieces be
    // joined freely; the zlib header and trailer are added by hand below.
    EXPECT_EQ(deflateInit2(&s, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY), Z_OK);
    const std::string one = Deflate(s, zeros, piece, Z_FULL_FLUSH);
    // Repeating the first piece is valid only if a later one compresses to the same bytes, so that
    // is checked here.
    EXPECT_EQ(Deflate(s, zeros, piece, Z_FULL_FLUSH), one);
    std::string out = "\x78\xDA";
    for (u64 i = 0; i < n / piece; ++i) out += one;
    // Ends the stream and adds any remainder. For n = 4294967296 there are 4096 whole pieces and
    // no remainder, so this gives only the closing block.
    out += Deflate(s, zeros, static_cast<size_t>(n % piece), Z_FINISH);
    deflateEnd(&s);
    // Adler-32 of n zeros: a = 1, b = n mod 65521; stored big-endian.
    const u32 adler = static_cast<u32>((n % 65521) << 16) | 1u;
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>(adler >> shift));
    return out;
}

TEST_F(Lz77Test, OutputStopsAt4GiBMinus1) {
    // One byte more than the largest output, decoded into a pipe whose bytes are counted.
    Write(P("over.jvz"), CompressedZeros(ILz77::kMaxOutput + 1));
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    u64 counted = 0;
    // The reader has to run alongside the decoder: a pipe holds little, and writing would block
    // once it is full.
    std::thread reader([&] {
        std::vector<char> buf(1 << 16);
        ssize_t r;
        while ((r = read(fds[0], buf.data(), buf.size())) > 0) counted += static_cast<u64>(r);
    });
    const int result = ILz77::DecodeFileToFd(P("over.jvz"), fds[1]);
    // Closing the write end lets read return 0 and the thread finish. The count is used only after
    // the join, so it needs no lock.
    close(fds[1]);
    reader.join();
    close(fds[0]);
    EXPECT_EQ(result, -1);
    // The call fails, yet every byte up to the limit has already been written.
    EXPECT_EQ(counted, 0xFFFFFFFFull);
}

}  // namespace
