// What the math channel engine reads of a run and asks of it: the measure
// and lap records, resampled inputs, the target's samples and the moving
// average. The in-memory run file implements it.
#pragma once

#include "qel_types.h"

class IMvqMathRun {
  public:
    virtual ~IMvqMathRun() = default;

    virtual s16 GetNumMisure() const = 0;
    virtual s16 GetNumGiri() const = 0;

    // Measure i: its 20-byte name field (record offset 0) and 256-byte
    // formula field (offset 164), neither necessarily terminated; its sample
    // count (u32 at offset 96); its sampling period (ms) and frequency (Hz).
    virtual const char* GetCampoNome(int i) const = 0;
    virtual const char* GetCampoFormula(int i) const = 0;
    virtual u32 GetNumCampioni(int i) const = 0;
    virtual s16 GetPeriodoMs(int i) const = 0;
    virtual u16 GetFrequenzaHz(int i) const = 0;

    // Lap start and length (ms).
    virtual u32 GetInizioGiro(int lap) const = 0;
    virtual u32 GetDurataGiro(int lap) const = 0;

    // The values of measure i and how many the run holds; null when none.
    virtual float* GetValori(int i, u32& held) = 0;

    // out[0 .. n-1] = measure i resampled to `period` ms from its sample
    // `start`, 0 where the measure has no data.
    virtual void RicampionaCanale(int i, unsigned start, short period, float* out, unsigned n) = 0;
    // Address of measure i's sample `offset` ms after the start of `lap`;
    // null when the measure or the lap does not exist.
    virtual float* GetPCampioneMGT(int i, int lap, unsigned offset) = 0;
    // Centred moving average over 2 x half + 1 samples, in place.
    virtual void MediaMobile(float* data, unsigned n, unsigned half) = 0;
};
