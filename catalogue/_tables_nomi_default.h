// Default channel names and display order of (quantity, object, position) triples.
#pragma once

#include <string>

#include "qel_types.h"

struct SGFOMNomeOrder {
    u32 grandezza;
    u32 oggetto;
    u32 posizione;
    std::string nome;
    u32 ordine;
};

// 140 rows and the end row (quantity 40, object 76, order 0xFFFFFFFF). A triple
// may stand in more than one row: row order decides the lookups.
constexpr u32 kNUM_GF_OM_POS_NOME = 141;
extern const SGFOMNomeOrder gf_om_pos_nome[kNUM_GF_OM_POS_NOME];

// Order of a function without a row.
constexpr u32 kFID_ORDER_NESSUNO = 0xFFFFFFFFu;
