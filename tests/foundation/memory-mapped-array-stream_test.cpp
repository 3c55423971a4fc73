// Memory-mapped array, bounded modes: appends written out in chunks, reads and
// rewrites served from the file on demand, and the same safety as the whole-file
// modes (identity on reopen, no link followed, nothing lost to a failed write).
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "memory-mapped-array.h"
#include "scratch_test.h"

namespace {

using MMA = MemoryMappedArray;

#pragma pack(push, 1)
// Packing drops the four bytes of tail padding that the u64 alignment would add, so a record is
// exactly the 12-byte element size given to the arrays below.
struct Rec {
    u64 t;
    float v;
};
#pragma pack(pop)
static_assert(sizeof(Rec) == 12, "packed record");

// More records than one chunk of the append buffer holds, several times over.
constexpr u64 kMany = 100000;

class MmaStreamTest : public ScratchTest {
  protected:
    // The content follows from the index alone, so any slice of the file can be rebuilt and
    // compared: record 2 is t = 2007, v = 0.5. The floats stay exact at the counts used here.
    static Rec Nth(u64 i) { return Rec{i * 1000 + 7, static_cast<float>(i) * 0.25f}; }
    static std::string Records(u64 first, u64 n) {
        std::string out;
        for (u64 i = first; i < first + n; ++i) {
            const Rec r = Nth(i);
            out.append(reinterpret_cast<const char*>(&r), sizeof r);
        }
        return out;
    }
    // The zero check comes before the copy, because a slot taken from a reused buffer could still
    // hold an older record. The ASSERTs leave only this helper on failure; the calling test goes
    // on.
    static void Append(MMA& a, u64 n) {
        for (u64 i = 0; i < n; ++i) {
            u8* e = nullptr;
            a.PushBackNewElement(e);
            ASSERT_NE(e, nullptr);
            for (int k = 0; k < 12; ++k) ASSERT_EQ(e[k], 0) << "element " << i << " not zeroed";
            const Rec r = Nth(i);
            std::memcpy(e, &r, sizeof r);
        }
    }
    // The failure text is 11 characters long, so it can never equal a run of 12-byte records, nor
    // the empty string expected for a read of no elements.
    static std::string ReadBack(MMA& a, u64 first, u64 n) {
        std::string out(static_cast<size_t>(n * 12), '\0');
        if (!a.ReadElements(first, n, reinterpret_cast<u8*>(&out[0]))) return "read failed";
        return out;
    }
    // A missing file gives -1, which fails a lower bound instead of passing for an empty file.
    static off_t Size(const std::string& path) {
        struct stat st;
        return stat(path.c_str(), &st) == 0 ? st.st_size : -1;
    }
};

TEST_F(MmaStreamTest, AppendGoesOutInChunksAndReadsComeFromTheFile) {
    MMA a(P("s"), 12, MMA::eModeAppendStream, false, true);
    a.SetScratch(true);
    EXPECT_TRUE(a.IsValid());
    Append(a, kMany);
    EXPECT_EQ(a.GetTotalSize(), kMany);
    // Only a bounded tail is held: most of the records are in the file already.
    const off_t before = Size(P("s"));
    // All records take 1,200,000 bytes. More than 600,000 must be on disk before the close, yet
    // not everything, so the flush below still has a tail to write.
    EXPECT_GT(before, static_cast<off_t>(kMany * 12 / 2));
    EXPECT_LT(before, static_cast<off_t>(kMany * 12));
    EXPECT_TRUE(a.CloseAndFlush());
    EXPECT_EQ(Read(P("s")), Records(0, kMany));

    u8* base = nullptr;
    EXPECT_TRUE(a.ReinitWithMode(MMA::eModeStreamRead, base));
    // Streaming maps nothing, so there is no base address and no mapped length. The element count
    // still comes from the file.
    EXPECT_EQ(base, nullptr);
    EXPECT_EQ(a.GetDim(), 0u);
    EXPECT_TRUE(a.IsValid());
    EXPECT_EQ(a.GetTotalSize(), kMany);
    EXPECT_EQ(ReadBack(a, 0, 3), Records(0, 3));
    // Starts in the middle of the file, at byte 54321 * 12 = 651852, so an offset mistake would
    // show up as other records.
    EXPECT_EQ(ReadBack(a, 54321, 70), Records(54321, 70));
    EXPECT_EQ(ReadBack(a, kMany - 1, 1), Records(kMany - 1, 1));
    // Reading nothing at the index just past the last record is allowed; a refusal would come back
    // as the failure text.
    EXPECT_EQ(ReadBack(a, kMany, 0), "");
    u8 spare[24];
    EXPECT_FALSE(a.ReadElements(kMany - 1, 2, spare)) << "past the end";
    // The sum of index and count wraps round to 1, so a plain test of first + n against the total
    // would let this through.
    EXPECT_FALSE(a.ReadElements(~0ull, 2, spare)) << "index overflow";
    // Element 0 does exist, so it is the mode that refuses here and not the range.
    EXPECT_FALSE(a.WriteElements(0, 1, spare)) << "read-only mode";
}

TEST_F(MmaStreamTest, AppendOverALongerFileLeavesNoOldTail) {
    // The old content is longer than the 120 bytes appended below, so any of it that survived
    // would trail the new records.
    Write(P("s"), std::string(5000, 'z'));
    MMA a(P("s"), 12, MMA::eModeAppendStream, false);
    Append(a, 10);
    EXPECT_TRUE(a.CloseAndFlush());
    EXPECT_EQ(Read(P("s")), Records(0, 10));
}

TEST_F(MmaStreamTest, RewritesReachTheFileAndStayInPlace) {
    MMA a(P("s"), 12, MMA::eModeAppendStream, false);
    Append(a, kMany);
    ASSERT_TRUE(a.CloseAndFlush());
    u8* base = nullptr;
    ASSERT_TRUE(a.ReinitWithMode(MMA::eModeStreamReadWrite, base));
    const Rec r{42, -1.5f};
    ASSERT_TRUE(a.WriteElements(60000, 1, reinterpret_cast<const u8*>(&r)));
    // One past the last element: a rewrite replaces existing records and cannot make the file
    // grow.
    EXPECT_FALSE(a.WriteElements(kMany, 1, reinterpret_cast<const u8*>(&r)));
    // Read back before the flush, so a rewrite must be visible to reads in the same mode.
    EXPECT_EQ(ReadBack(a, 60000, 1), std::string(reinterpret_cast<const char*>(&r), 12));
    EXPECT_TRUE(a.CloseAndFlush());
    std::string expect = Records(0, kMany);
    std::memcpy(&expect[60000 * 12], &r, 12);
    // Comparing the whole file also shows that the records around byte 720000 kept their content.
    EXPECT_EQ(Read(P("s")), expect);
}

TEST_F(MmaStreamTest, FailedWritesKeepEveryElementInMemory) {
    struct Case {
        const char* what;
        bool link;  // a link cannot be opened for writing; /dev/full takes no write
    };
    // The two cases fail at different steps: the link is refused when the file is opened, while
    // the device opens and then fails each write.
    for (const Case& c : std::vector<Case>{{"link", true}, {"full device", false}}) {
        std::string path = "/dev/full";
        if (c.link) {
            Write(P("target"), "x");
            path = P("link");
            ASSERT_EQ(symlink(P("target").c_str(), path.c_str()), 0);
        } else if (!Exists(path)) {
            continue;
        }
        MMA a(path, 12, MMA::eModeAppendStream, false);
        a.SetScratch(true);
        Append(a, kMany);  // past several chunks: the chunk writes fail as well
        EXPECT_EQ(a.GetTotalSize(), kMany) << c.what;
        // False tells the caller that the file lacks the records. They must stay in memory, since
        // the reads below have no other source.
        EXPECT_FALSE(a.CloseAndFlush()) << c.what;

        u8* base = nullptr;
        // Changing mode succeeds although the flush failed, because the reads are served from the
        // records still held.
        EXPECT_TRUE(a.ReinitWithMode(MMA::eModeStreamRead, base)) << c.what;
        EXPECT_EQ(a.GetTotalSize(), kMany) << c.what;
        EXPECT_EQ(ReadBack(a, 0, kMany), Records(0, kMany)) << c.what;

        // Rewrites are kept as well, and the write-back fails again.
        EXPECT_TRUE(a.ReinitWithMode(MMA::eModeStreamReadWrite, base)) << c.what;
        const Rec r{1, 2.f};
        EXPECT_TRUE(a.WriteElements(5, 1, reinterpret_cast<const u8*>(&r))) << c.what;
        // The result reports the failed write-back, but the mode changes all the same and the
        // elements can be reached by address.
        EXPECT_FALSE(a.ReinitWithMode(MMA::eModeReadRandom, base)) << c.what;
        // Must stop here on a mismatch, as the comparisons below read through the base address.
        ASSERT_EQ(a.GetDim(), kMany * 12) << c.what;
        EXPECT_EQ(std::memcmp(a.GetBaseAddress() + 5 * 12, &r, 12), 0) << c.what;
        EXPECT_EQ(std::memcmp(a.GetBaseAddress() + 6 * 12, Records(6, 1).data(), 12), 0) << c.what;
        if (c.link) {
            EXPECT_EQ(Read(P("target")), "x");
        }
    }
}

TEST_F(MmaStreamTest, AReplacedFileIsNeitherReadNorWrittenNorRemoved) {
    struct Case {
        const char* what;
        bool link;
    };
    for (const Case& c : std::vector<Case>{{"other file", false}, {"link", true}}) {
        const std::string s = P(std::string("s-") + c.what);
        const std::string victim = P(std::string("victim-") + c.what);
        // 24 bytes make two whole records, so the size alone gives no reason to refuse this file.
        Write(victim, std::string(24, 'v'));
        {
            MMA a(s, 12, MMA::eModeAppendStream, true, true);
            Append(a, 2);
            ASSERT_TRUE(a.CloseAndFlush());
            // Moving the file away instead of deleting it keeps its inode in use, so the
            // replacement cannot be given the same number and pass for the original.
            ASSERT_EQ(std::rename(s.c_str(), (s + ".old").c_str()), 0);
            if (c.link)
                ASSERT_EQ(symlink(victim.c_str(), s.c_str()), 0);
            else
                Write(s, std::string(24, 'o'));
            u8* base = nullptr;
            // The second mode is tried from the refused state the first one left, so a failed load
            // must not make the next one succeed.
            for (MMA::eModes m : {MMA::eModeStreamRead, MMA::eModeStreamReadWrite}) {
                EXPECT_FALSE(a.ReinitWithMode(m, base)) << c.what << " mode " << m;
                EXPECT_FALSE(a.IsValid()) << c.what;
                EXPECT_EQ(a.GetTotalSize(), 0u) << c.what;
                u8 out[12];
                EXPECT_FALSE(a.ReadElements(0, 1, out)) << c.what;
                EXPECT_FALSE(a.WriteElements(0, 1, out)) << c.what;
            }
        }
        EXPECT_EQ(Read(victim), std::string(24, 'v')) << c.what;
        // The array was told to delete its file and is gone by now, yet what stands at its path is
        // not the file it made.
        EXPECT_TRUE(Exists(s)) << c.what;
        if (!c.link) {
            EXPECT_EQ(Read(s), std::string(24, 'o'));
        }
    }
}

TEST_F(MmaStreamTest, IncompleteTailCountsNothing) {
    // 39 bytes are three records and three bytes over. The count is 0 and not 3: a file that does
    // not divide evenly is refused as a whole.
    Write(P("s"), Records(0, 3) + "abc");
    MMA a(P("s"), 12, MMA::eModeStreamRead, false);
    EXPECT_EQ(a.GetTotalSize(), 0u);
    EXPECT_FALSE(a.IsValid());
    u8 out[12];
    EXPECT_FALSE(a.ReadElements(0, 1, out));
}

}  // namespace

// Blocks appended whole, small ones buffered and large ones written as they
// are, keep their order; when the file takes no write they stay in memory.
TEST_F(MmaStreamTest, AppendElementsKeepsEveryBlockInOrder) {
    // The sizes lie just below, at and just above powers of two, and small blocks follow large
    // ones. A large block written directly must not overtake small ones still in the buffer.
    const std::vector<u64> sizes = {1, 5, 4096, 65535, 65536, 3, 262144, 262145, 7, 100000, 1};
    std::string all;
    // The bytes so far divided by 12 give the next index, so numbering runs on from block to block
    // and a swapped block would show.
    for (u64 n : sizes) all += Records(all.size() / 12, n);
    for (const char* path : {"file", "/dev/full"}) {
        const bool full = path[0] == '/';
        if (full && !Exists(path)) continue;
        const std::string p = full ? std::string(path) : P(path);
        MMA a(p, 12, MMA::eModeAppendStream, false);
        a.SetScratch(true);
        u64 at = 0;
        for (u64 n : sizes) {
            ASSERT_TRUE(a.AppendElements(reinterpret_cast<const u8*>(all.data()) + at * 12, n))
                << path << " " << n;
            at += n;
        }
        // An empty block is accepted even with a null pointer and leaves the count as it was.
        EXPECT_TRUE(a.AppendElements(nullptr, 0));
        EXPECT_EQ(a.GetTotalSize(), at) << path;
        EXPECT_EQ(a.CloseAndFlush(), !full) << path;
        u8* base = nullptr;
        ASSERT_TRUE(a.ReinitWithMode(MMA::eModeStreamRead, base)) << path;
        EXPECT_EQ(ReadBack(a, 0, at), all) << path;
        if (!full) {
            EXPECT_EQ(Read(p), all);
        }
        // The data and count are valid; the refusal comes from the array being in a read mode by
        // now.
        EXPECT_FALSE(a.AppendElements(reinterpret_cast<const u8*>(all.data()), 1)) << "not appending";
    }
}
