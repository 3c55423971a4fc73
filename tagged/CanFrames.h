// Reassembly of sample records cut into CAN frames ("(C" and "(c" records):
// the frames of one record, keyed by record kind and index, and the rebuilding
// of the whole record once its last frame is in.
#pragma once

#include <map>
#include <vector>

#include "qel_types.h"

// One stored frame: its data inside the file image.
struct SCanMsg {
    const u8* data;
    u32 len;
};

// The four header bytes of a frame record.
struct SCanHeader {
    u8 f0, f1, f2, f3;

    u16 NumeroFrame() const { return static_cast<u16>(f0 | ((f1 & 3u) << 8)); }
    bool IsUltimo() const { return (f1 & 4u) != 0; }
    // Channel number (S, M) or descriptor number (A) of the record.
    u16 Indice() const { return static_cast<u16>(((f2 & 15u) << 5) | (f1 >> 3)); }
    // 0 S, 1 M, 2 G, 3 A; other values are invalid.
    u16 Tipo() const { return static_cast<u16>(f2 >> 4); }
};

struct SCan {
    enum { kTipoS = 0, kTipoM = 1, kTipoG = 2, kTipoA = 3 };
    // What AggiungiFrame did with a frame.
    enum EsitoFrame {
        kMemorizzato,  // stored
        kDoppio,       // its number was stored already: dropped
        kRiavviato     // a new frame 0 replaced the frames of an earlier, unfinished record
    };

    SCan();

    static bool IsCanIdValid(u16 kind) { return kind <= kTipoA; }
    // Key of the reassembly table.
    static u32 Chiave(u16 kind, u16 index) { return static_cast<u32>(kind) * 65535u + index; }

    // Stores one frame. A frame 0 for an assembly that already holds a frame
    // 0, or that has had its last frame without completing, starts over.
    EsitoFrame AggiungiFrame(u16 numero, const u8* data, u32 len);
    // True when frames 0 to the highest one are all stored.
    bool IsCompleto() const;
    // Notes a last frame that arrived with frames missing.
    void SegnaUltimoIncompleto() { m_ultimoSenzaCompletare = true; }
    // Frames and rebuilt bytes cleared, no highest frame.
    void Reset();

    // Rebuilt records, into m_ricostruito (frames in ascending number).
    // S and A: '(' kind, the time, the index, the other data bytes, ')'.
    void CostruisciConIndice(u8 kind, u16 index);
    // G: the group number at data bytes 4-5 of the first frame; false when
    // the first frame is shorter.
    bool NumeroGruppo(u16& numero) const;
    void CostruisciG();
    // M: the first value carried becomes the record's last one. size > 0.
    void CostruisciM(u16 index, u32 size);

    s32 m_highestFrame;  // -1 while no frame is stored
    std::map<u16, SCanMsg> m_frames;
    std::vector<u8> m_ricostruito;
    bool m_ultimoSenzaCompletare;

    std::vector<u64> m_err_dim_trama;
    std::vector<u64> m_err_lun_residua;
    std::vector<u64> m_err_parentesi;
    std::vector<u64> m_err_frame_n_gia_presente;
    std::vector<u64> m_err_highest_frame;
    std::vector<u64> m_err_riscostruisci_ich;
    std::vector<u64> m_err_riscostruisci_ptr;
    std::vector<u64> m_err_interpreta;

  private:
    // The data bytes of every frame in order, from byte `skip` of the first.
    void AppendiDati(u32 skip);
};
