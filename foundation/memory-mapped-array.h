// Array of fixed-size elements held in memory and backed by a file: a load
// reads the whole file, a release writes the whole array back.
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
        eModeReadRandom = 5       // whole file read (below 4 GiB), base address and size
    };

    // exclusiveCreate (mode 2 only): the file must not exist yet (O_CREAT|O_EXCL).
    MemoryMappedArray(const std::string& fileName, u32 elementSize, eModes mode, bool deleteOnClose,
                      bool exclusiveCreate = false);
    virtual ~MemoryMappedArray();

    MemoryMappedArray(const MemoryMappedArray&) = delete;
    MemoryMappedArray& operator=(const MemoryMappedArray&) = delete;

    // Mode 2: appends one zeroed element; true when the base address moved.
    bool PushBackNewElement(u8*& element);
    // Modes 3 and 4: the next whole element, or null. Always returns false.
    bool GetPtrToNextElement(u8*& element);
    // Mode 5 only; null / 0 otherwise.
    u8* GetBaseAddress() const;
    u64 GetDim() const;

    // Both false when a load, write, fsync or close failed. After a failed
    // write-back the elements stay in memory and later loads are served from it.
    bool CloseAndFlush();
    bool ReinitWithMode(eModes mode, u8*& base);

    u64 GetTotalSize();
    bool IsValid() const;
    eModes GetMode() const { return m_mode; }
    const std::string& GetFileName() const { return m_fileName; }

  private:
    bool MapFileIntoMemory();
    bool MapFileIntoMemoryWrite();
    bool MapFileIntoMemoryRead();
    bool UnmapFileFromMemory();

    int OpenFile(bool writable);
    bool ReadWholeFile();
    void DropStorage();
    void SetBase();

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
};
