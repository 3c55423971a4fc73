// The resampled input series of one formula evaluation: position s of the
// list is input slot s of the byte code.
#pragma once

#include <vector>

#include "qel_types.h"

struct MVQRELOCBUF {
    float* pBuffer;   // first value of the series
    float* pCursore;  // value of the output sample being evaluated
};

class CPtrArrayMvqRelocbuf {
  public:
    CPtrArrayMvqRelocbuf() = default;
    // Deletes the records, not the buffers.
    ~CPtrArrayMvqRelocbuf() { DeleteAll(); }
    CPtrArrayMvqRelocbuf(const CPtrArrayMvqRelocbuf&) = delete;
    CPtrArrayMvqRelocbuf& operator=(const CPtrArrayMvqRelocbuf&) = delete;

    int AddNewElem(float* buffer, float* cursor);
    int AddElem(MVQRELOCBUF* record, u16* index);
    // Null when i is not below the count (the index is always checked).
    MVQRELOCBUF* GetElem(u16 i, long check) const;
    size_t GetCount() const { return m_v.size(); }
    void DeleteAll();
    // Deletes every record's buffer (an array of floats), then the records.
    void DeleteAllAndChan();
    // The target gets new records sharing this list's buffers.
    int CopyTo(CPtrArrayMvqRelocbuf& target) const;
    void CopyFrom(const CPtrArrayMvqRelocbuf& source) { source.CopyTo(*this); }

  private:
    std::vector<MVQRELOCBUF*> m_v;
};
