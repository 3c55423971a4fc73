// Array of fixed-size elements backed by a file. Modes 2 to 5: a load reads
// the whole file, a release writes the whole array back. Modes 6 to 8 hold
// only a bounded buffer: appends go out in chunks, reads come from the file.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "qel_types.h"

class MemoryMappedArray {
  public:
    enum eModes {
        eModeClosed = 1,          // nothing held
        eModeAppend = 2,          // starts empty, elements appended, written back
        eModeReadWrite = 3,       // whole file read, walked and changed, written back
        eModeReadSequential = 4,  // whole file read and walked
        eModeReadRandom = 5,      // whole file read (below 4 GiB), base address and size
        eModeAppendStream = 6,    // like 2, written out in chunks as it grows
        eModeStreamRead = 7,      // file opened, elements read on demand
        eModeStreamReadWrite = 8  // file opened, elements read and rewritten on demand
    };

    // exclusiveCreate (mode 2 only): the file must not exist yet (O_CREAT|O_EXCL).
    MemoryMappedArray(const std::string& fileName, u32 elementSize, eModes mode, bool deleteOnClose,
                      bool exclusiveCreate = false);
    // An array on a file the caller opened (read-write for the writing
    // modes): the array owns the descriptor, never opens a file by name and
    // removes nothing. name is only reported by GetFileName.
    MemoryMappedArray(int fd, const std::string& name, u32 elementSize, eModes mode);
    virtual ~MemoryMappedArray();

    MemoryMappedArray(const MemoryMappedArray&) = delete;
    MemoryMappedArray& operator=(const MemoryMappedArray&) = delete;

    // Modes 2 and 6: appends one zeroed element; true when the base address
    // moved. In mode 6 the element stays in place until the next append.
    bool PushBackNewElement(u8*& element);
    // Mode 6, while the buffer has room: the next element, not zeroed (the
    // caller fills all of it); null when PushBackNewElement is needed.
    u8* AppendInBuffer() {
        if (m_mode != eModeAppendStream || m_elementSize == 0 || m_buffer.size() - m_used < m_elementSize)
            return nullptr;
        u8* e = m_buffer.data() + m_used;
        m_used += m_elementSize;
        return e;
    }
    // Mode 6: appends n elements, all of them or none; false when they
    // cannot be kept.
    bool AppendElements(const u8* in, u64 n);
    // Modes 3 and 4: the next whole element, or null. Always returns false.
    bool GetPtrToNextElement(u8*& element);
    // Mode 5 only; null / 0 otherwise.
    u8* GetBaseAddress() const;
    u64 GetDim() const;

    // Both false when a load, write, fsync or close failed. After a failed
    // write-back the elements stay in memory and later loads are served from it.
    bool CloseAndFlush();
    bool ReinitWithMode(eModes mode, u8*& base);

    // Modes 7 and 8: copies n elements from element index first on.
    bool ReadElements(u64 first, u64 n, u8* out);
    // Mode 8: replaces n elements from element index first on. When the file
    // cannot be written the whole contents move to memory (true unless that
    // fails too) and the release writes them back.
    bool WriteElements(u64 first, u64 n, const u8* in);
    // A scratch file is not needed after the process: releases skip fsync.
    void SetScratch(bool scratch) { m_scratch = scratch; }

    u64 GetTotalSize();
    bool IsValid() const;
    eModes GetMode() const { return m_mode; }
    const std::string& GetFileName() const { return m_fileName; }
    // The descriptor handed to the constructor, -1 for an array on a name.
    int GetOwnFd() const { return m_ownFd; }

  private:
    bool MapFileIntoMemory();
    bool MapFileIntoMemoryWrite();
    bool MapFileIntoMemoryRead();
    bool UnmapFileFromMemory();

    int OpenFile(bool writable);
    bool ReadWholeFile();
    void DropStorage();
    void SetBase();
    u64 HeldBytes() const;
    bool IsStreamRead() const { return m_mode == eModeStreamRead || m_mode == eModeStreamReadWrite; }
    const std::vector<u8>* StreamData() const;
    u64 StreamBytes() const;
    bool FlushChunk();
    bool MakeRoom(u64 more);
    bool PullIntoMemory();
    bool WriteBackWhole();

    u8* m_base = nullptr;
    u32 m_elementSize;
    u64 m_cursor = 0;
    u64 m_loadedSize = 0;
    std::string m_fileName;
    int m_fd = -1;
    std::vector<u8> m_buffer;
    bool m_deleteOnClose;
    eModes m_mode;

    std::string m_absPath;            // the file name made absolute at construction
    bool m_exclusiveCreate;           // first open of mode 2 with O_EXCL
    bool m_identityKnown = false;     // the file was opened once: its identity below
    bool m_identityWritable = false;  // ... and that first open was read-write
    dev_t m_dev = 0;
    ino_t m_ino = 0;
    bool m_truncateOnRelease = false;  // the release sets the file's length
    bool m_kept = false;               // a write-back failed: m_keptData holds the elements
    std::vector<u8> m_keptData;

    int m_ownFd = -1;      // the file handed over; every open is a duplicate of it
    pid_t m_creatore = 0;  // the process that made the array: only it removes the file

    u8* m_map = nullptr;  // mode 5: the file's bytes, in place of m_buffer
    u64 m_mapSize = 0;

    bool m_scratch = false;
    // Modes 6 to 8.
    u64 m_used = 0;           // mode 6: bytes of m_buffer in use
    u64 m_written = 0;        // mode 6: bytes already in the file, before m_buffer
    bool m_inMemory = false;  // m_buffer holds the whole contents
    bool m_streamOk = false;  // modes 7 and 8: opened (or served from kept data)
    u64 m_streamSize = 0;     // modes 7 and 8: file size at the open
};
