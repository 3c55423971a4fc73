// Lookups of the C layer over the function tables: the compact name of a
// function identifier, the camera row of an identifier or identifier text,
// and the identifier of a function's identifier text.
#pragma once

#include "_tables_camera.h"
#include "qel_funzioni_struct.h"

// A 32-byte text buffer for a compact function name, zero-filled.
struct s_nome_fid {
    static constexpr u32 kLEN = 32;
    char nome[kLEN];

    s_nome_fid() : nome{} {}
};

// Fills buf with the compact name of fid: the camera row's short name, else
// the long names of its fields run together, cut to 31 characters. The channel
// list is not used. A null buffer: nothing happens.
void qelFunGetNomeFunzioneShort(const tag_qel_funzioni* list, _t_qel_funpos fid, s_nome_fid* buf);

// First camera row whose identifier equals fid in all 32 bits, tables searched
// base, extended, lap, system time, GPS, further base; null when none.
const t_SFunzioneVistaro* qelFunGetParamVistaro(s32 fid);

// First camera row, in the same table order, whose identifier text equals id; null when none.
const t_SFunzioneVistaro* qelFunGetFunVecchiaVistarDaID(const char* id);

// Identifier of the first row of the functions with names of their own whose
// identifier text equals id; 0 for a null text or when none.
_t_qel_funpos qelFunGetFidDaID(const char* id);
