// Views of the sample records found between the tags of a tagged session
// file, read in place (little-endian, any alignment):
//   S  '(' 'S' u32 t, u16 channel, value,             ')'
//   M  '(' 'M' u32 t, u16 channel, u16 count, values, ')'
//   G  '(' 'G' u32 t, u16 group, values,              ')'
//   A  '(' 'A' u32 t, u16 descriptor, values,         ')'
// A view may only be asked for what the caller has checked lies inside its
// buffer.
#pragma once

#include <cstring>

#include "qel_types.h"

struct SInizioCampione {
    const u8* Byte() const { return reinterpret_cast<const u8*>(this); }
    u32 GetTempo() const { return Leggi<u32>(2); }  // ms
    // Channel, group or descriptor number.
    u16 GetNumero() const { return Leggi<u16>(6); }

  protected:
    template <typename T>
    T Leggi(u32 offset) const {
        T v;
        std::memcpy(&v, Byte() + offset, sizeof v);
        return v;
    }
};

// S, G and A share one layout: 8 header bytes, the values, ')'.
struct SInizioCampioneTipo8 : SInizioCampione {
    static const u32 kHeader = 8;
    // Record length for values of `size` bytes.
    static u64 Lunghezza(u64 size) { return kHeader + size + 1; }
    bool ChiudeBene(u64 size) const { return Byte()[kHeader + size] == ')'; }
    const u8* GetPtrValori() const { return Byte() + kHeader; }
    const u8* GetPtrValore(u64 offset) const { return Byte() + kHeader + offset; }
};

struct SInizioCampioneTipoS : SInizioCampioneTipo8 {};
struct SInizioCampioneTipoG : SInizioCampioneTipo8 {};
struct SInizioCampioneTipoA : SInizioCampioneTipo8 {};

struct SInizioCampioneTipoM : SInizioCampione {
    static const u32 kHeader = 10;
    u16 GetCount() const { return Leggi<u16>(8); }
    static u64 Lunghezza(u64 count, u64 size) { return kHeader + count * size + 1; }
    bool ChiudeBene(u64 size) const { return Byte()[kHeader + GetCount() * size] == ')'; }
    const u8* GetPtrValori() const { return Byte() + kHeader; }
};
