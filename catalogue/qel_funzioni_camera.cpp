/*
 * Turns function identifiers into compact names and finds table rows by identifier or identifier
 * text. Camera lookups share one scan that takes the test as a parameter. The name builder asks
 * for a camera row first and otherwise joins field names in a bounded buffer.
 */
#include "qel_funzioni_camera.h"

#include <cstdio>
#include <cstring>

#include "_tables_funzioni_pvt.h"

namespace {

const char* NomeLungo(const t_SNomeCampoFunz* table, u32 rows, u32 value) {
    const t_SNomeCampoFunz* riga = qelFunGetNomeCampo(table, rows, value);
    return riga != nullptr ? riga->nome : "";
}

// Appends text, never past the 31 characters the buffer holds.
void Accoda(s_nome_fid* buf, const char* text) {
    const size_t n = std::strlen(buf->nome);
    // Also keeps the unsigned subtraction below from wrapping. With 28 characters present, a
    // 6-character text is cut to 3.
    if (n >= s_nome_fid::kLEN - 1) return;
    size_t k = std::strlen(text);
    if (k > s_nome_fid::kLEN - 1 - n) k = s_nome_fid::kLEN - 1 - n;
    std::memcpy(buf->nome + n, text, k);
    buf->nome[n + k] = '\0';
}

// Scans one camera table up to its end row or its row count.
template <typename Uguale>
const t_SFunzioneVistaro* CercaInTabelle(Uguale uguale) {
    // Table order sets priority, so an identifier present in two tables resolves to the earlier
    // one.
    for (const t_STabellaVistaro& t : tabelle_Vistaro) {
        const u32 n = t.num_righe();
        for (u32 i = 0; i < n && !qelFunIsFineTabellaVistaro(t.righe[i]); ++i)
            if (uguale(t.righe[i])) return &t.righe[i];
    }
    return nullptr;
}

}  // namespace

const t_SFunzioneVistaro* qelFunGetParamVistaro(s32 fid) {
    // Compares as unsigned words, so every bit counts and no field acts as a wildcard.
    const u32 cercato = static_cast<u32>(fid);
    return CercaInTabelle(
        [cercato](const t_SFunzioneVistaro& r) { return static_cast<u32>(r.fid) == cercato; });
}

const t_SFunzioneVistaro* qelFunGetFunVecchiaVistarDaID(const char* id) {
    if (id == nullptr) return nullptr;
    return CercaInTabelle([id](const t_SFunzioneVistaro& r) { return std::strcmp(r.id, id) == 0; });
}

_t_qel_funpos qelFunGetFidDaID(const char* id) {
    if (id == nullptr) return _t_qel_funpos(0);
    const u32 n = getFunzQel();
    for (u32 i = 0; i < n && !qelFunIsFineTabella(funz_Qel[i].fid); ++i)
        if (std::strcmp(funz_Qel[i].id, id) == 0) return funz_Qel[i].fid;
    return _t_qel_funpos(0);
}

void qelFunGetNomeFunzioneShort(const tag_qel_funzioni* /*list*/, _t_qel_funpos fid, s_nome_fid* buf) {
    if (buf == nullptr) return;
    // Accoda finds the end with strlen, so the buffer must start out terminated.
    std::memset(buf->nome, 0, sizeof(buf->nome));
    const t_SFunzioneVistaro* cam = qelFunGetParamVistaro(static_cast<s32>(static_cast<u32>(fid)));
    if (cam != nullptr) {
        Accoda(buf, cam->nome_short);
        return;
    }
    Accoda(buf, NomeLungo(grandezza_fisica_FunzQel, kNUM_GRANDEZZA_FISICA, fid.grandezza()));
    if (fid.grandezza() == FID_PHI_PACKAGE) {
        Accoda(buf, NomeLungo(dettagli_FunzQel, kNUM_DETTAGLI, fid.dettaglio()));
        Accoda(buf, NomeLungo(posizione_FunzQel, kNUM_POSIZIONE, fid.specializzazione()));
    } else {
        // The position is not part of the name, so non-packet identifiers differing only there
        // read alike.
        Accoda(buf, NomeLungo(oggetto_misurato_FunzQel, kNUM_OGGETTO_MISURATO, fid.oggetto()));
    }
    Accoda(buf, NomeLungo(inout_FunzQel, kNUM_INOUT, fid.inout()));
    // Numbered identifiers store their index in the side bits, which must not be read as side
    // names.
    if (!fid.numerato()) {
        Accoda(buf, NomeLungo(leftright_FunzQel, kNUM_LEFTRIGHT, fid.leftright()));
        Accoda(buf, NomeLungo(frontrear_FunzQel, kNUM_FRONTREAR, fid.frontrear()));
        Accoda(buf, NomeLungo(updown_FunzQel, kNUM_UPDOWN, fid.updown()));
    } else {
        // The index is at most 63, so two digits and the terminator fit.
        char numero[4];
        std::snprintf(numero, sizeof(numero), "%u", fid.indice());
        Accoda(buf, numero);
    }
}
