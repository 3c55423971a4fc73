// Acquisition descriptors ("ACD") and channel groups ("GRP") of a tagged
// session file: the channels whose values one sample record carries, in
// record order.
#pragma once

#include <vector>

#include "CanaleJvq.h"
#include "qel_types.h"

// One listed channel: its number, whether a channel object had that number
// when the list was built, and that channel's sample size then.
struct SVoceCanale {
    u16 numero;
    bool trovato;
    u32 dim;
};

// The members shared by descriptors and groups.
struct SElencoCanali {
    SElencoCanali();
    virtual ~SElencoCanali();

    // Frees the entries; payload null, total size 0.
    void Clear();

    // The number at offset 0 of the payload.
    u16 GetNumero() const;
    u32 GetNumCanali() const { return static_cast<u32>(m_voci.size()); }
    const SVoceCanale& GetVoce(u32 i) const { return m_voci[i]; }
    // The channel object of entry i for this record: null when the entry was
    // not found at build, when no channel has that number any more, or when
    // its sample size is no longer the one stored.
    CCanaleJvq* GetCanale(u32 i, const MappaCanaliJvq& canali) const;

    const u8* m_payload;  // inside the file image, not owned
    std::vector<SVoceCanale> m_voci;
    u64 m_dimTotale;  // sum of the stored sizes of the entries found

  protected:
    // header: bytes before the channel numbers; offsetConta: offset of the
    // u16 channel count.
    bool InitDa(const void* payload, u32 length, const MappaCanaliJvq& canali, u32 header, u32 offsetConta);
};

struct SAcquisDesc : public SElencoCanali {
    bool InitFromTag(const void* payload, u32 length, const MappaCanaliJvq& canali);
    // u16 time code of the step between successive values.
    u16 GetCodiceTempo() const;
    // Step in seconds: 1 for code 100, 0.001 for 103, 1e-6 for 106, else 0.
    float getDTsec() const;
};

struct SGruppo : public SElencoCanali {
    bool InitFromTag(const void* payload, u32 length, const MappaCanaliJvq& canali);
    // Every member empty, nothing freed.
    void Init();
};
