// Constant function tables of the on-board camera: the camera's parameter
// code, unit, scale and names of every channel function it knows.
#pragma once

#include "qel_funzioni_struct.h"

// One row of a camera function table.
struct t_SFunzioneVistaro {
    _t_qel_funpos fid;       // the function the row describes
    const char* udm;         // unit text of the camera value
    float scale;             // handed out when greater than 0
    u32 parametro;           // camera parameter code, kVISTARO_NO_PARAM when none
    float fattore;           // second factor, not read by the catalogue
    const char* nome_short;  // short name
    const char* nome;        // long name
    const char* id;          // identifier text
    s32 formato;             // sample format (e_smpl_fmt)
};

// Parameter code of a function the camera has no parameter for.
constexpr u32 kVISTARO_NO_PARAM = 0xFFFFFFFFu;

// The six tables, each closed by an end row (function identifier 0xD2628).
extern const t_SFunzioneVistaro funz_Vistaro_base[];
extern const t_SFunzioneVistaro funz_Vistaro_estese[];
extern const t_SFunzioneVistaro funz_Vistaro_lap[];
extern const t_SFunzioneVistaro funz_Vistaro_sysTime[];
extern const t_SFunzioneVistaro funz_Vistaro_gps[];
extern const t_SFunzioneVistaro funz_AddTo_Vistaro_base[];

// Row counts, end row included.
u32 getFunzVisSize();
u32 getFunzVisEstSize();
u32 getFunzVisLapSize();
u32 getFunzVisSysTimeSize();
u32 getFunzVisGpsSize();
u32 getAddToVisEstSize();
// Rows of the camera's base-measure sub-field table, end row included.
u32 getSottocampiMisVistarSize();

// True for the end row of a camera table.
constexpr bool qelFunIsFineTabellaVistaro(const t_SFunzioneVistaro& row) {
    return qelFunIsFineTabella(row.fid);
}

// One camera table and its row count, in the order tables are searched.
struct t_STabellaVistaro {
    const t_SFunzioneVistaro* righe;
    u32 (*num_righe)();
};
constexpr u32 kNUM_TABELLE_VISTARO = 6;
extern const t_STabellaVistaro tabelle_Vistaro[kNUM_TABELLE_VISTARO];

// Extended-measure index of a logger GPS function seen through the ECU GPS
// position; 0xFFFFFFFF for any other identifier.
u32 get_ext_mis_funz_idx(_t_qel_funpos fid);
// Lap parameter index (0 lap time, 2 lap number) at the ECU GPS position;
// 0xFFFFFFFF otherwise.
u32 get_lap_funz_idx(_t_qel_funpos fid);
