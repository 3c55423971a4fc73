/*
 * Exercises an array of fixed-size elements as it passes through its modes: elements are appended
 * in memory, written to the file when that mode is left, and then walked or read by address after
 * a reload. ReinitWithMode is the central step: it writes back what the old mode changed, loads
 * for the new one, and returns false if either goes wrong. Elements that could not be written stay
 * in memory and serve the next mode. A file that is no longer the one the array made is refused
 * and left on disk.
 */
#include "memory-mapped-array.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "scratch_test.h"

namespace {

using MMA = MemoryMappedArray;

// A 12-byte record as the parsed channels store them.
#pragma pack(push, 1)
struct Rec {
    // Packed, t takes bytes 0 to 7 and v bytes 8 to 11. Elements follow each other every 12 bytes,
    // so t is not always aligned to 8.
    u64 t;
    float v;
};
#pragma pack(pop)
static_assert(sizeof(Rec) == 12, "packed record");

class MmaTest : public ScratchTest {
  protected:
    // Gives the bytes Append leaves for the same arguments, so both must keep one formula:
    // Records(2, 500) holds t = 500, v = 0 and t = 1500, v = 0.5. A different t0 tells one set of
    // records from another.
    static std::string Records(u64 n, u64 t0 = 0) {
        std::string out;
        for (u64 i = 0; i < n; ++i) {
            const Rec r = {t0 + i * 1000, static_cast<float>(i) * 0.5f};
            out.append(reinterpret_cast<const char*>(&r), sizeof r);
        }
        return out;
    }
    // The slot is filled before the next one is asked for, since a later append may move the
    // storage and leave older pointers dangling.
    static void Append(MMA& a, u64 n, u64 t0 = 0) {
        for (u64 i = 0; i < n; ++i) {
            u8* e = nullptr;
            a.PushBackNewElement(e);
            ASSERT_NE(e, nullptr);
            const Rec r = {t0 + i * 1000, static_cast<float>(i) * 0.5f};
            std::memcpy(e, &r, sizeof r);
        }
    }
    // The array keeps the position and e only receives it, so this collects what is left from the
    // current element on. A second full walk needs a reload first. It copies 12 bytes a step and
    // fits only arrays of that element size.
    static std::string Walk(MMA& a) {
        std::string out;
        u8* e = nullptr;
        while (a.GetPtrToNextElement(e), e != nullptr) out.append(reinterpret_cast<const char*>(e), 12);
        return out;
    }
};

TEST_F(MmaTest, AppendCreatesTheFileAtOnceAndWritesAtRelease) {
    {
        MMA a(P("s.tmp"), 12, MMA::eModeAppend, false);
        EXPECT_TRUE(Exists(P("s.tmp")));
        EXPECT_EQ(Read(P("s.tmp")), "");
        EXPECT_TRUE(a.IsValid());
        Append(a, 5);
        EXPECT_EQ(a.GetTotalSize(), 5u);
        EXPECT_EQ(Read(P("s.tmp")), "");  // nothing written yet
        // True means the records are in the file; the array then stays in closed mode, with its
        // destructor still to come.
        EXPECT_TRUE(a.CloseAndFlush());
        EXPECT_EQ(a.GetMode(), MMA::eModeClosed);
    }
    EXPECT_EQ(Read(P("s.tmp")), Records(5));
    struct stat st;
    ASSERT_EQ(stat(P("s.tmp").c_str(), &st), 0);
    // The mask leaves the permission bits: read and write for the owner, nothing for group or
    // others.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(MmaTest, PushBackReportsWhenTheBaseMoves) {
    MMA a(P("s.tmp"), 12, MMA::eModeAppend, true);
    u8* e = nullptr;
    EXPECT_TRUE(a.PushBackNewElement(e));  // from no storage to the first buffer
    u8* base = e;
    int moves = 0;
    for (u64 k = 1; k < 2000; ++k) {
        const bool moved = a.PushBackNewElement(e);
        // e points at element k, so going back k elements gives the start: for k = 3 that is 36
        // bytes.
        u8* const now = e - k * 12;  // base address after this append
        // The result must be right in both directions. A missed move leaves the caller with stale
        // pointers, and a false report is wrong too.
        EXPECT_EQ(moved, now != base) << k;
        if (moved) ++moves;
        base = now;
    }
    // Without one move the loop would have compared nothing but false with false.
    EXPECT_GT(moves, 0);
    EXPECT_EQ(a.GetTotalSize(), 2000u);

    // Not in another mode.
    u8* dummy = nullptr;
    ASSERT_TRUE(a.ReinitWithMode(MMA::eModeReadSequential, dummy));
    // Starts as some non-null address, so the null below can only come from the call.
    e = reinterpret_cast<u8*>(&dummy);
    EXPECT_FALSE(a.PushBackNewElement(e));
    EXPECT_EQ(e, nullptr);
}

TEST_F(MmaTest, IncompleteTailIsNotWalkedAndTotalSizeDropsIt) {
    // Two whole elements and one byte over: the walk gives the elements at 0 and 12 and then ends.
    Write(P("odd"), std::string(25, 'x'));
    MMA a(P("odd"), 12, MMA::eModeReadSequential, false);
    u8* e = nullptr;
    a.GetPtrToNextElement(e);
    EXPECT_NE(e, nullptr);
    a.GetPtrToNextElement(e);
    EXPECT_NE(e, nullptr);
    EXPECT_FALSE(a.GetPtrToNextElement(e));
    EXPECT_EQ(e, nullptr);

    // A new array, because here the count is asked for first. It finds the length uneven, answers
    // 0 and drops the content, so the walk after it has nothing to give.
    MMA b(P("odd"), 12, MMA::eModeReadSequential, false);
    EXPECT_EQ(b.GetTotalSize(), 0u);
    b.GetPtrToNextElement(e);
    EXPECT_EQ(e, nullptr);
    EXPECT_FALSE(b.IsValid());
    EXPECT_EQ(Read(P("odd")), std::string(25, 'x'));
}

TEST_F(MmaTest, BaseAddressAndDimOnlyInRandomReadMode) {
    const MMA::eModes modes[] = {MMA::eModeClosed, MMA::eModeAppend, MMA::eModeReadWrite,
                                 MMA::eModeReadSequential, MMA::eModeReadRandom};
    for (MMA::eModes m : modes) {
        // Written anew for each mode, since append mode empties the file and would leave nothing
        // for the modes after it.
        Write(P("ten"), "0123456789");
        MMA a(P("ten"), 1, m, false);
        if (m == MMA::eModeReadRandom) {
            ASSERT_NE(a.GetBaseAddress(), nullptr);
            // The length is in bytes, which equals the element count only because elements are one
            // byte here.
            EXPECT_EQ(a.GetDim(), 10u);
            EXPECT_EQ(std::memcmp(a.GetBaseAddress(), "0123456789", 10), 0);
            u8* e = nullptr;
            a.GetPtrToNextElement(e);
            EXPECT_EQ(e, nullptr);  // not walked in this mode
        } else {
            EXPECT_EQ(a.GetBaseAddress(), nullptr) << m;
            EXPECT_EQ(a.GetDim(), 0u) << m;
        }
    }
}

TEST_F(MmaTest, ReloadForReadingGivesTheAppendedElementsInOrder) {
    MMA a(P("s.tmp"), 12, MMA::eModeAppend, true);
    Append(a, 37, 500);
    // A non-null start value shows that the call really sets the pointer.
    u8* base = reinterpret_cast<u8*>(&a);
    EXPECT_TRUE(a.ReinitWithMode(MMA::eModeReadSequential, base));
    ASSERT_NE(base, nullptr);
    EXPECT_EQ(a.GetTotalSize(), 37u);
    EXPECT_EQ(Walk(a), Records(37, 500));
    EXPECT_TRUE(a.IsValid());

    // Each reload starts the walk anew.
    EXPECT_TRUE(a.ReinitWithMode(MMA::eModeReadSequential, base));
    EXPECT_EQ(Walk(a), Records(37, 500));

    // Mode 2 starts empty; mode 1 leaves the out pointer alone.
    EXPECT_TRUE(a.ReinitWithMode(MMA::eModeAppend, base));
    EXPECT_EQ(base, nullptr);
    EXPECT_TRUE(a.IsValid());
    u8* untouched = reinterpret_cast<u8*>(&a);
    EXPECT_TRUE(a.ReinitWithMode(MMA::eModeClosed, untouched));
    EXPECT_EQ(untouched, reinterpret_cast<u8*>(&a));
    // Going back to append mode emptied the file, and closing had no new elements to put there.
    EXPECT_EQ(Read(P("s.tmp")), "");
}

TEST_F(MmaTest, ChangesReachTheFileInReadWriteModeOnly) {
    Write(P("s.tmp"), Records(4));
    {
        MMA a(P("s.tmp"), 12, MMA::eModeReadSequential, false);
        u8* e = nullptr;
        a.GetPtrToNextElement(e);
        ASSERT_NE(e, nullptr);
        // Changes the loaded copy only: in this mode writing to an element is possible, but it
        // does not reach the file, and the flush still succeeds.
        e[0] ^= 0xFF;
        EXPECT_TRUE(a.CloseAndFlush());
    }
    EXPECT_EQ(Read(P("s.tmp")), Records(4));
    {
        MMA a(P("s.tmp"), 12, MMA::eModeReadWrite, false);
        EXPECT_EQ(a.GetTotalSize(), 4u);
        u8* e = nullptr;
        while (a.GetPtrToNextElement(e), e != nullptr) {
            Rec r;
            // Copied out and back because the elements are packed: the second starts at byte 12,
            // which is no proper address for a u64.
            std::memcpy(&r, e, sizeof r);
            r.t += 7;
            std::memcpy(e, &r, sizeof r);
        }
        EXPECT_TRUE(a.CloseAndFlush());
    }
    std::string expected;
    for (u64 i = 0; i < 4; ++i) {
        const Rec r = {i * 1000 + 7, static_cast<float>(i) * 0.5f};
        expected.append(reinterpret_cast<const char*>(&r), sizeof r);
    }
    EXPECT_EQ(Read(P("s.tmp")), expected);
}

TEST_F(MmaTest, DeleteOnCloseRemovesTheFileAlsoAfterReadOnlyMode) {
    {
        MMA a(P("s.tmp"), 12, MMA::eModeAppend, true);
        Append(a, 3);
        u8* base = nullptr;
        EXPECT_TRUE(a.ReinitWithMode(MMA::eModeReadSequential, base));
        // Changing mode does not delete; the file goes when the array does, even though the last
        // mode only read it.
        EXPECT_TRUE(Exists(P("s.tmp")));
    }
    EXPECT_FALSE(Exists(P("s.tmp")));
}

TEST_F(MmaTest, ClosedModeAnswersNothingAndWritesNothing) {
    Write(P("s.tmp"), Records(2));
    {
        MMA a(P("s.tmp"), 12, MMA::eModeClosed, false);
        // Points at something non-null, so the checks show that a refused call clears the pointer.
        u8* e = reinterpret_cast<u8*>(&a);
        EXPECT_FALSE(a.PushBackNewElement(e));
        EXPECT_EQ(e, nullptr);
        e = reinterpret_cast<u8*>(&a);
        a.GetPtrToNextElement(e);
        EXPECT_EQ(e, nullptr);
        EXPECT_EQ(a.GetBaseAddress(), nullptr);
        EXPECT_EQ(a.GetDim(), 0u);
        EXPECT_EQ(a.GetTotalSize(), 0u);
        EXPECT_FALSE(a.IsValid());
        // With nothing loaded or appended there is nothing to fail, so closing an already closed
        // array succeeds.
        EXPECT_TRUE(a.CloseAndFlush());
        EXPECT_EQ(a.GetFileName(), P("s.tmp"));
    }
    EXPECT_EQ(Read(P("s.tmp")), Records(2));
}

TEST_F(MmaTest, AppendOverALongerFileLeavesNoOldTail) {
    // 120 bytes of old records against 36 new ones, with t values starting at 99 so that the two
    // sets cannot be mixed up.
    Write(P("s.tmp"), Records(10, 99));
    {
        MMA a(P("s.tmp"), 12, MMA::eModeAppend, false);
        Append(a, 3);
        EXPECT_TRUE(a.CloseAndFlush());
    }
    EXPECT_EQ(Read(P("s.tmp")), Records(3));
}

TEST_F(MmaTest, ReadWriteOpensNeverFollowALink) {
    Write(P("target"), "original");
    ASSERT_EQ(symlink(P("target").c_str(), P("link").c_str()), 0);
    {
        MMA a(P("link"), 1, MMA::eModeAppend, true);
        u8* e = nullptr;
        a.PushBackNewElement(e);
        // The element was accepted in memory, but the link is never opened for writing, so the
        // flush has to report the loss.
        EXPECT_FALSE(a.CloseAndFlush());
    }
    {
        MMA a(P("link"), 1, MMA::eModeReadWrite, true);
        EXPECT_FALSE(a.IsValid());
        EXPECT_EQ(a.GetTotalSize(), 0u);
        EXPECT_TRUE(a.CloseAndFlush());  // nothing was loaded, nothing to write
    }
    EXPECT_EQ(Read(P("target")), "original");
    // Deletion was asked for twice above, but an array that never opened the file has no claim to
    // remove it.
    EXPECT_TRUE(Exists(P("link")));  // never ours: not deleted either

    // Read-only opens follow links as usual.
    MMA r(P("link"), 1, MMA::eModeReadRandom, false);
    ASSERT_EQ(r.GetDim(), 8u);
    EXPECT_EQ(std::memcmp(r.GetBaseAddress(), "original", 8), 0);
}

TEST_F(MmaTest, FailedWriteBackKeepsTheElementsInMemory) {
    // The link cannot be opened for writing: the records must not be lost.
    Write(P("target"), "x");
    ASSERT_EQ(symlink(P("target").c_str(), P("link").c_str()), 0);
    MMA a(P("link"), 12, MMA::eModeAppend, false);
    // An append array counts as valid even when its file could not be opened; the trouble is
    // reported at the flush.
    EXPECT_TRUE(a.IsValid());
    Append(a, 6);
    EXPECT_FALSE(a.CloseAndFlush());

    u8* base = nullptr;
    // Succeeds because the elements are still in memory and no load from the file is needed.
    EXPECT_TRUE(a.ReinitWithMode(MMA::eModeReadSequential, base));
    EXPECT_NE(base, nullptr);
    EXPECT_EQ(a.GetTotalSize(), 6u);
    EXPECT_EQ(Walk(a), Records(6));

    // Changes made in mode 3 are kept as well.
    EXPECT_TRUE(a.ReinitWithMode(MMA::eModeReadWrite, base));
    ASSERT_NE(base, nullptr);
    base[0] = 0x55;
    EXPECT_FALSE(a.ReinitWithMode(MMA::eModeReadRandom, base));  // the write-back failed again
    // Six records of 12 bytes, still held after two failed write-backs.
    ASSERT_EQ(a.GetDim(), 72u);
    EXPECT_EQ(a.GetBaseAddress()[0], 0x55);
    EXPECT_EQ(Read(P("target")), "x");
}

TEST_F(MmaTest, WriteErrorsAreReported) {
    // Every write to this device fails.
    if (!Exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    // Deletion is off, so the array leaves the device itself in place.
    MMA a("/dev/full", 12, MMA::eModeAppend, false);
    Append(a, 2);
    EXPECT_FALSE(a.CloseAndFlush());
    u8* base = nullptr;
    EXPECT_TRUE(a.ReinitWithMode(MMA::eModeReadSequential, base));
    EXPECT_EQ(Walk(a), Records(2));
}

TEST_F(MmaTest, ExclusiveCreateRefusesAnExistingFile) {
    Write(P("taken"), "someone else's");
    {
        // The last argument asks for a file that must not exist yet, so this open fails and the
        // elements below live in memory only.
        MMA a(P("taken"), 12, MMA::eModeAppend, true, true);
        Append(a, 2);
        EXPECT_FALSE(a.CloseAndFlush());
        u8* base = nullptr;
        EXPECT_TRUE(a.ReinitWithMode(MMA::eModeReadSequential, base));
        EXPECT_EQ(a.GetTotalSize(), 2u);
    }
    // Neither overwritten by the flush nor deleted with the array, though deletion was asked for.
    EXPECT_EQ(Read(P("taken")), "someone else's");

    {
        MMA b(P("fresh"), 12, MMA::eModeAppend, true, true);
        EXPECT_TRUE(Exists(P("fresh")));
        Append(b, 4);
        u8* base = nullptr;
        EXPECT_TRUE(b.ReinitWithMode(MMA::eModeReadSequential, base));
        EXPECT_EQ(Walk(b), Records(4));
        EXPECT_TRUE(b.ReinitWithMode(MMA::eModeAppend, base));  // reopens its own file
        Append(b, 1, 42);
        EXPECT_TRUE(b.CloseAndFlush());
        // Only the record of the second round: reopening for append emptied the file of the first
        // four.
        EXPECT_EQ(Read(P("fresh")), Records(1, 42));
    }
    EXPECT_FALSE(Exists(P("fresh")));
}

TEST_F(MmaTest, LoadFailuresAreReported) {
    MMA a(P("s.tmp"), 12, MMA::eModeAppend, false);
    Append(a, 2);
    EXPECT_TRUE(a.CloseAndFlush());
    // The flush succeeded, so the array no longer depends on its memory copy, and removing the
    // file takes away the only source for a reload.
    ASSERT_EQ(unlink(P("s.tmp").c_str()), 0);
    u8* base = reinterpret_cast<u8*>(&a);
    EXPECT_FALSE(a.ReinitWithMode(MMA::eModeReadSequential, base));
    EXPECT_EQ(base, nullptr);
    EXPECT_FALSE(a.IsValid());
    EXPECT_EQ(a.GetTotalSize(), 0u);
    // A reload never creates the file again.
    EXPECT_FALSE(a.ReinitWithMode(MMA::eModeReadWrite, base));
    EXPECT_FALSE(Exists(P("s.tmp")));

    MMA missing(P("none"), 1, MMA::eModeReadRandom, false);
    EXPECT_EQ(missing.GetDim(), 0u);
    EXPECT_EQ(missing.GetBaseAddress(), nullptr);
    EXPECT_FALSE(Exists(P("none")));
}

TEST_F(MmaTest, RandomReadRefusesFilesOf4GiB) {
    const int fd = open(P("big").c_str(), O_CREAT | O_WRONLY, 0600);
    ASSERT_GE(fd, 0);
    // The length is 2^32, one more than 32 bits can hold: cut to that width it would read 0 and
    // look like an empty file.
    ASSERT_EQ(ftruncate(fd, 0x100000000LL), 0);  // sparse
    close(fd);
    MMA a(P("big"), 1, MMA::eModeReadRandom, false);
    EXPECT_EQ(a.GetDim(), 0u);
    EXPECT_EQ(a.GetBaseAddress(), nullptr);
    EXPECT_FALSE(a.IsValid());
}

TEST_F(MmaTest, ReloadsUseTheAbsolutePathAfterAFolderChange) {
    ASSERT_EQ(chdir(dir_.c_str()), 0);
    ASSERT_EQ(mkdir(P("elsewhere").c_str(), 0700), 0);
    {
        MMA a("rel.tmp", 12, MMA::eModeAppend, true);
        Append(a, 3);
        // The array has not written its records yet, so the flush as well as the reload must find
        // the first folder from here on.
        ASSERT_EQ(chdir(P("elsewhere").c_str()), 0);
        // A file of the same relative name in the new folder: resolving the name again would
        // overwrite it, read it or delete it.
        Write(P("elsewhere/rel.tmp"), "decoy");
        u8* base = nullptr;
        EXPECT_TRUE(a.ReinitWithMode(MMA::eModeReadSequential, base));
        EXPECT_EQ(Walk(a), Records(3));
        // The caller gets back the name as it was given, not the absolute path used for the opens.
        EXPECT_EQ(a.GetFileName(), "rel.tmp");
    }
    EXPECT_FALSE(Exists(P("rel.tmp")));
    EXPECT_EQ(Read(P("elsewhere/rel.tmp")), "decoy");
}

TEST_F(MmaTest, AFileReplacedBetweenLoadsIsNeitherReadNorRemoved) {
    // Nine whole records of the right size, so only the identity of the file can give the exchange
    // away.
    Write(P("other"), Records(9, 777));
    {
        MMA a(P("s.tmp"), 12, MMA::eModeAppend, true);
        Append(a, 2);
        EXPECT_TRUE(a.CloseAndFlush());
        // The rename puts the other file at the path in one step, so the path never goes missing
        // and a check for existence would notice nothing.
        ASSERT_EQ(rename(P("other").c_str(), P("s.tmp").c_str()), 0);
        u8* base = nullptr;
        EXPECT_FALSE(a.ReinitWithMode(MMA::eModeReadSequential, base));
        EXPECT_EQ(a.GetTotalSize(), 0u);
        EXPECT_FALSE(a.ReinitWithMode(MMA::eModeReadRandom, base));
        EXPECT_EQ(a.GetDim(), 0u);
    }
    // Still there after the array is gone, although it was created to delete its file.
    EXPECT_EQ(Read(P("s.tmp")), Records(9, 777));
}

TEST_F(MmaTest, AFileReplacedByALinkBetweenLoadsIsNeitherFollowedNorRemoved) {
    Write(P("victim"), "precious");
    {
        MMA a(P("s.tmp"), 1, MMA::eModeAppend, true);
        u8* e = nullptr;
        a.PushBackNewElement(e);
        *e = 'z';
        EXPECT_TRUE(a.CloseAndFlush());
        ASSERT_EQ(unlink(P("s.tmp").c_str()), 0);
        ASSERT_EQ(symlink(P("victim").c_str(), P("s.tmp").c_str()), 0);
        u8* base = nullptr;
        // A fresh read-only array does follow links, but this one already made a file at the path
        // and accepts only that one.
        EXPECT_FALSE(a.ReinitWithMode(MMA::eModeReadRandom, base));
        EXPECT_EQ(a.GetDim(), 0u);
        EXPECT_FALSE(a.ReinitWithMode(MMA::eModeReadWrite, base));
        EXPECT_FALSE(a.ReinitWithMode(MMA::eModeReadSequential, base));
        // Appending again cannot reach the link either: the record stays in memory.
        EXPECT_FALSE(a.ReinitWithMode(MMA::eModeAppend, base));
        a.PushBackNewElement(e);
        *e = 'y';
        // False reports the failed write-back; the mode still changes and shows the one element
        // kept in memory.
        EXPECT_FALSE(a.ReinitWithMode(MMA::eModeReadRandom, base));
        ASSERT_EQ(a.GetDim(), 1u);
        EXPECT_EQ(a.GetBaseAddress()[0], 'y');
    }
    EXPECT_EQ(Read(P("victim")), "precious");
    struct stat st;
    // lstat looks at the link itself, where stat would follow it and describe the victim.
    ASSERT_EQ(lstat(P("s.tmp").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
}

}  // namespace

// An array on a descriptor handed over: every mode works through it, none
// opens a file by name, and the descriptor goes with the array.
TEST_F(MmaTest, ArrayOnAHandedOverDescriptor) {
    Write(P("named"), "by name");
    // O_RDWR because the one descriptor has to serve both the writing and the reading modes below.
    const int fd = open(P("file").c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    // The file lives on for as long as the descriptor is open, so the records below can only be
    // reached through it.
    ASSERT_EQ(unlink(P("file").c_str()), 0);  // nothing leads to it any more
    {
        MMA a(fd, P("named"), 12, MMA::eModeAppend);
        EXPECT_EQ(a.GetOwnFd(), fd);
        EXPECT_EQ(a.GetFileName(), P("named"));
        Append(a, 4);
        u8* base = nullptr;
        EXPECT_TRUE(a.ReinitWithMode(MMA::eModeReadSequential, base));
        EXPECT_EQ(a.GetTotalSize(), 4u);
        EXPECT_EQ(Walk(a), Records(4));
        EXPECT_TRUE(a.ReinitWithMode(MMA::eModeReadRandom, base));
        EXPECT_EQ(a.GetDim(), 48u);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(a.GetBaseAddress()), 48), Records(4));
        EXPECT_TRUE(a.ReinitWithMode(MMA::eModeStreamRead, base));
        std::string two(24, '\0');
        // Elements 2 and 3, which are bytes 24 to 47 of the 48 in the file.
        EXPECT_TRUE(a.ReadElements(2, 2, reinterpret_cast<u8*>(&two[0])));
        EXPECT_EQ(two, Records(4).substr(24));
        EXPECT_TRUE(a.CloseAndFlush());
    }
    // Asked before the next file is read, since opening one could take the same descriptor number
    // and hide a missing close.
    EXPECT_EQ(fcntl(fd, F_GETFD), -1) << "closed with the array";
    EXPECT_EQ(Read(P("named")), "by name") << "the name given is never opened";
    EXPECT_FALSE(Exists(P("file")));
}
