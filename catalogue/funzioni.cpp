/*
 * Answers questions about channel identifiers (fid) by searching constant tables: names, camera
 * functions, sub-field channels, units, decimals and unit conversions. A fid is looked up whole or
 * split into its bit fields, and the rows found are turned into strings, lists and maps for the
 * caller. Unit queries mostly go through the row qelFunGetUIVs finds, whose entries may be aliases
 * of one another. Object state matters in two places: the channel list given at construction, and
 * the two camera cursors, which a getFirst call must set before getNext can move them.
 */
#include "funzioni.h"

#include <cstring>
#include <new>

#include "_tables_funzioni_pvt.h"
#include "qel_converter_sottocampi.h"
#include "qel_funzioni.h"
#include "qel_funzioni_camera.h"
#include "strconv.h"

namespace {

// Longest scan of an end-marked sub-field table.
constexpr u32 kMAX_RIGHE_SOTTOCAMPI = 257;

// A value without a row gives an empty text rather than an error, so callers can append the result
// unchecked.
std::string NomeLungo(const t_SNomeCampoFunz* table, u32 rows, u32 value) {
    const t_SNomeCampoFunz* riga = qelFunGetNomeCampo(table, rows, value);
    return riga != nullptr ? std::string(riga->nome) : std::string();
}

// Texts of a unit handed to the unit lookups: the text itself, and its form
// for 16-bit names (a 0xFF or 0x00 byte before each character).
struct SFormeUdm {
    std::string f8;
    std::string f16;

    // Both forms belong to this object, so it must outlive the calls that receive their c_str()
    // pointers. As an example, the bytes B0 43 become FF B0 00 43 in f16.
    explicit SFormeUdm(const std::string& udm) : f8(udm) {
        for (char c : udm) {
            // The cast matters where plain char is signed: there a byte such as 0xB0 is negative
            // and would never compare as 0x80 or above.
            f16 += static_cast<unsigned char>(c) >= 0x80 ? '\xFF' : '\0';
            f16 += c;
        }
    }
};

// The entry an alias entry stands for; the entry itself when canonical.
const s_converter_data* SeguiAlias(const s_uib_grandezza_fisica* row, const s_converter_data* cd) {
    // Follows a single step, so the target is returned even if it has an alias index of its own.
    // An index that is negative or beyond num_udm leaves the entry as it is.
    if (cd->alias >= 0 && cd->alias < row->num_udm) return &row->udm[cd->alias];
    return cd;
}

// Copies a text into a fixed descriptor field; a full field has no terminator.
void CopiaCampo(char* dst, size_t size, const char* src) {
    // Clearing the whole field first leaves zeros after a short text, and an all-zero field when
    // src is null.
    std::memset(dst, 0, size);
    if (src != nullptr) std::memcpy(dst, src, strnlen(src, size));
}

// Appends one descriptor per sub-field row before the end row, stopping early
// at the first row whose quantity is fino_a_grandezza.
void AccodaSottocampi(std::list<s_qel_canale>& chs, const s_sottocampo* table, u32 fino_a_grandezza) {
    // The row cap bounds the scan if a table has no end row. The list is appended to, never
    // cleared, so several tables can be gathered in one list.
    for (u32 i = 0; i < kMAX_RIGHE_SOTTOCAMPI && !qelConvIsFineSottocampi(&table[i]); ++i) {
        const s_sottocampo& r = table[i];
        if (r.fid.grandezza() == fino_a_grandezza) break;
        // Value-initialised, so the descriptor fields not set below don't carry leftover memory
        // into the list.
        s_qel_canale ch{};
        ch.fp_code = r.fid;
        ch.fmt = static_cast<e_smpl_fmt>(r.fmt);
        CopiaCampo(ch.short_name, sizeof(ch.short_name), r.nome_short);
        CopiaCampo(ch.name, sizeof(ch.name), r.nome);
        chs.push_back(ch);
    }
}

// Adds the named rows of a sub-field table; keys already present are kept.
void AggiungiCanaliDaSottocampi(std::map<unsigned, IFunzioni::NomiDefaultCanale>& canali,
                                const s_sottocampo* table) {
    for (u32 i = 0; i < kMAX_RIGHE_SOTTOCAMPI && !qelConvIsFineSottocampi(&table[i]); ++i) {
        const s_sottocampo& r = table[i];
        // A row without a long name is left out, while one that lacks just the short name is kept
        // with an empty short text.
        if (r.nome == nullptr || r.nome[0] == '\0') continue;
        canali.emplace(static_cast<u32>(r.fid),
                       IFunzioni::NomiDefaultCanale(r.nome_short != nullptr ? r.nome_short : "", r.nome));
    }
}

struct SCanaleFisso {
    u32 fid;
    const char* nome_short;
    const char* nome;
};

void AggiungiCanaliFissi(std::map<unsigned, IFunzioni::NomiDefaultCanale>& canali, const SCanaleFisso* lista,
                         size_t n) {
    // As with the sub-field tables, emplace leaves a key alone if it is already in the map, so the
    // first source to name a channel wins.
    for (size_t i = 0; i < n; ++i)
        canali.emplace(lista[i].fid, IFunzioni::NomiDefaultCanale(lista[i].nome_short, lista[i].nome));
}

const SCanaleFisso canali_lap_time[] = {
    {0x992, "LapT", "Lap Time"},           {0x1712, "RunT", "Rolling Time"},
    {0x2192, "RlST", "Rolling Sess Time"}, {0x1392, "PreT", "Predictive Time"},
    {0x1B92, "PT+-", "+- Test Best Time"}, {0x1312, "best", "Best Time"},
};

// Differs from canali_lap_time in the "PT+-" row alone, which has another fid and another long
// name here.
const SCanaleFisso canali_lap_time_ostrel[] = {
    {0x992, "LapT", "Lap Time"},           {0x1712, "RunT", "Rolling Time"},
    {0x2192, "RlST", "Rolling Sess Time"}, {0x1392, "PreT", "Predictive Time"},
    {0x2412, "PT+-", "+- Best Time"},      {0x1312, "best", "Best Time"},
};

const SCanaleFisso canali_lap_num[] = {
    {0x98B, "nLap", "Lap Number"},
};

// Appends the rows of a camera table before its end row.
void AccodaRigheVistaro(std::vector<const t_SFunzioneVistaro*>& v, const t_SFunzioneVistaro* table,
                        u32 rows) {
    // Stores pointers to the table rows themselves, not copies, and adds them after whatever the
    // vector already holds.
    for (u32 i = 0; i < rows && !qelFunIsFineTabellaVistaro(table[i]); ++i) v.push_back(&table[i]);
}

// Visible rows of the extended camera table.
bool IsVisibileEstesa(const t_SFunzioneVistaro& r) {
    const u32 gruppo = (r.parametro >> 8) & 0xFFu;
    const u32 indice = r.parametro & 0xFFu;
    if (gruppo != 0xB0u && gruppo != 0xE0u) return false;
    return indice < 7 || (indice >= 12 && indice <= 16) || indice >= 20;
}

// Value of the first of rows rows whose identifier text is id; 0 when none.
u32 CercaIdCampo(const t_SNomeCampoFunz* table, u32 rows, const std::string& id) {
    for (u32 i = 0; i < rows; ++i)
        if (id == table[i].id) return table[i].valore;
    // A miss looks the same as a match on a row whose valore is 0, so callers can't tell the two
    // apart from the result.
    return 0;
}

// Uses each row's valore as the index to write to, so the vector must be sized beforehand. Rows
// with a value beyond its end are skipped, and slots that no row names keep their content.
void ScriviIdCampi(std::vector<std::string>& v, const t_SNomeCampoFunz* table, u32 rows) {
    for (u32 i = 0; i < rows; ++i)
        if (table[i].valore < v.size()) v[table[i].valore] = table[i].id;
}

}  // namespace

// ---------------------------------------------------------------------------
// Creation
// ---------------------------------------------------------------------------

IFunzioni* IFunzioni::CreateMe() {
    // Failure is reported as nullptr in both ways it can arise: nothrow covers the allocation of
    // the object, and the catch covers an exception thrown while it is being constructed. The
    // caller owns the returned object.
    try {
        return new (std::nothrow) CFunzioni();
    } catch (...) {
        return nullptr;
    }
}

IFunzioni* IFunzioni::CreateMe(s_qel_canale* channels, s_qel_canale_appdx* appendices, unsigned long count) {
    try {
        return new (std::nothrow) CFunzioni(channels, appendices, count);
    } catch (...) {
        return nullptr;
    }
}

CFunzioni::CFunzioni() : m_lista() {}

CFunzioni::CFunzioni(s_qel_canale* channels, s_qel_canale_appdx* appendices, unsigned long count)
    : m_lista() {
    // The value-initialised m_lista is handed over together with the caller's arrays, and count is
    // passed for both of the size arguments.
    qelFunInit(&m_lista, channels, appendices, count, count);
}

// ---------------------------------------------------------------------------
// Names
// ---------------------------------------------------------------------------

std::string IFunzioni::getNomeFunzioneEsteso(_t_qel_funpos fid, bool tutti) {
    // Builds the name field by field in a fixed order. A field with value 0 is normally left out,
    // and tutti asks for its text as well; numbers outside a table's range add nothing.
    std::string s;
    const u32 g = fid.grandezza();
    if (g < kNUM_GRANDEZZA_FISICA) s += NomeLungo(grandezza_fisica_FunzQel, kNUM_GRANDEZZA_FISICA, g) + " ";
    // For this quantity the detail and specialisation take the place of the measured object, and
    // the specialisation is named from the position table.
    if (g == FID_PHI_PACKAGE) {
        if (fid.dettaglio() < kNUM_DETTAGLI)
            s += NomeLungo(dettagli_FunzQel, kNUM_DETTAGLI, fid.dettaglio()) + " ";
        const u32 spec = fid.specializzazione();
        if ((spec >= 1 && spec < kNUM_POSIZIONE) || (spec == 0 && tutti))
            s += NomeLungo(posizione_FunzQel, kNUM_POSIZIONE, spec) + " ";
    } else {
        const u32 o = fid.oggetto();
        if ((o >= 1 && o < kNUM_OGGETTO_MISURATO) || (o == 0 && tutti))
            s += NomeLungo(oggetto_misurato_FunzQel, kNUM_OGGETTO_MISURATO, o) + " ";
    }
    if (fid.inout() != 0 || tutti) s += NomeLungo(inout_FunzQel, kNUM_INOUT, fid.inout()) + " ";
    // A numbered fid shows its index instead of the side fields. Otherwise the three side names
    // are joined without blanks between them, and one blank follows the group.
    if (fid.numerato()) {
        s += std::to_string(fid.indice()) + " ";
    } else {
        if (fid.leftright() != 0 || tutti) s += NomeLungo(leftright_FunzQel, kNUM_LEFTRIGHT, fid.leftright());
        if (fid.frontrear() != 0 || tutti) s += NomeLungo(frontrear_FunzQel, kNUM_FRONTREAR, fid.frontrear());
        if (fid.updown() != 0 || tutti) s += NomeLungo(updown_FunzQel, kNUM_UPDOWN, fid.updown());
        s += " ";
    }
    // Each part brings its own trailing blank, so the surplus at the end is cut here; blanks
    // inside the name stay.
    const size_t ultimo = s.find_last_not_of(' ');
    if (ultimo != std::string::npos) s.erase(ultimo + 1);
    return s;
}

s_qel_canale* CFunzioni::getMatchCh(_t_qel_funpos fid) {
    // Without a channel list there is nothing to search, which is also the answer for an object
    // whose list holds no used entries.
    if (m_lista.channels == nullptr || m_lista.used == 0) return nullptr;
    return qelFunGetMatchCh(&m_lista, fid);
}

std::string CFunzioni::getNomeFunzioneShort(_t_qel_funpos fid) {
    s_nome_fid buf;
    qelFunGetNomeFunzioneShort(&m_lista, fid, &buf);
    // The length is bounded by the field size because a name that fills the buffer may have no
    // terminator.
    return std::string(buf.nome, strnlen(buf.nome, sizeof(buf.nome)));
}

// Tries the sources from most to least specific: the camera table, an exact fid in funz_Qel, the
// unit row for the fid, and finally a name composed from the fields. The tutti flag has an effect
// in that last case alone.
std::string CFunzioni::getNomeFunzione(_t_qel_funpos fid, bool tutti) {
    if (const t_SFunzioneVistaro* cam = qelFunGetParamVistaro(static_cast<s32>(static_cast<u32>(fid))))
        return cam->nome;
    const u32 n = getFunzQel();
    for (u32 i = 0; i < n && !qelFunIsFineTabella(funz_Qel[i].fid); ++i)
        if (static_cast<u32>(funz_Qel[i].fid) == static_cast<u32>(fid)) return funz_Qel[i].nome;
    if (const s_uib_grandezza_fisica* row = qelFunGetUIVs(fid)) return row->nome;
    return getNomeFunzioneEsteso(fid, tutti);
}

_t_qel_funpos CFunzioni::getFidDaID(const std::string& id) {
    // Camera identifiers take precedence, so an id present in both places resolves to the camera
    // row's fid.
    if (const t_SFunzioneVistaro* cam = getFunVecchiaVistarDaID(id)) return cam->fid;
    return qelFunGetFidDaID(id.c_str());
}

const t_SFunzioneVistaro* CFunzioni::getFunVecchiaVistarDaID(const std::string& id) {
    return qelFunGetFunVecchiaVistarDaID(id.c_str());
}

const t_SFunzioneVistaro* CFunzioni::getParamVistaro(_t_qel_funpos fid) {
    return qelFunGetParamVistaro(static_cast<s32>(static_cast<u32>(fid)));
}

// On false the three outputs are untouched. On true parametro is always set, but scale and udm
// change only if the row has a positive scale or a non-empty unit, so the caller should fill them
// with its defaults before the call.
bool CFunzioni::FunGetParamVistaro(int fid, int& parametro, float& scale, std::string& udm) {
    const t_SFunzioneVistaro* cam = qelFunGetParamVistaro(fid);
    if (cam == nullptr) return false;
    parametro = static_cast<int>(cam->parametro);
    if (cam->scale > 0.0f) scale = cam->scale;
    if (cam->udm != nullptr && cam->udm[0] != '\0') udm = cam->udm;
    return true;
}

// ---------------------------------------------------------------------------
// Camera table cursors and row lists
// ---------------------------------------------------------------------------

const t_SFunzioneVistaro* CFunzioni::getFirstFunzVisVistaro() {
    // Restarts the walk. The cursor belongs to the object, so two walks over this table through
    // the same object would disturb each other.
    m_cursore_base = 0;
    return qelFunIsFineTabellaVistaro(funz_Vistaro_base[0]) ? nullptr : &funz_Vistaro_base[0];
}

const t_SFunzioneVistaro* CFunzioni::getNextFunzVisVistaro() {
    // Without an earlier getFirstFunzVisVistaro there is no position to advance from.
    if (m_cursore_base == kCURSORE_NON_IMPOSTATO) return nullptr;
    const u32 ultima = getFunzVisSize() - 1;
    // The cursor does not move past the end row, so once that row is reached, further calls keep
    // returning nullptr instead of reading beyond the table.
    if (m_cursore_base < ultima && !qelFunIsFineTabellaVistaro(funz_Vistaro_base[m_cursore_base]))
        ++m_cursore_base;
    const t_SFunzioneVistaro& r = funz_Vistaro_base[m_cursore_base];
    return qelFunIsFineTabellaVistaro(r) ? nullptr : &r;
}

const t_SFunzioneVistaro* CFunzioni::getFirstFunzVisVistaroEstese() {
    // This walk has its own cursor and can run alongside the one over the base table.
    m_cursore_estese = 0;
    const u32 ultima = getFunzVisEstSize() - 1;
    // Hidden rows at the start are passed over, so the first row returned is already a visible
    // one. The end row is tested before visibility because it must stop the scan whatever its
    // parametro holds.
    while (m_cursore_estese < ultima && !qelFunIsFineTabellaVistaro(funz_Vistaro_estese[m_cursore_estese]) &&
           !IsVisibileEstesa(funz_Vistaro_estese[m_cursore_estese]))
        ++m_cursore_estese;
    const t_SFunzioneVistaro& r = funz_Vistaro_estese[m_cursore_estese];
    return qelFunIsFineTabellaVistaro(r) ? nullptr : &r;
}

const t_SFunzioneVistaro* CFunzioni::getNextFunzVisVistaroEstese() {
    if (m_cursore_estese == kCURSORE_NON_IMPOSTATO) return nullptr;
    const u32 ultima = getFunzVisEstSize() - 1;
    // One unconditional step leaves the row returned last time; without it the loop below would
    // stop at once on that same visible row and the walk would not advance.
    if (m_cursore_estese < ultima && !qelFunIsFineTabellaVistaro(funz_Vistaro_estese[m_cursore_estese]))
        ++m_cursore_estese;
    while (m_cursore_estese < ultima && !qelFunIsFineTabellaVistaro(funz_Vistaro_estese[m_cursore_estese]) &&
           !IsVisibileEstesa(funz_Vistaro_estese[m_cursore_estese]))
        ++m_cursore_estese;
    const t_SFunzioneVistaro& r = funz_Vistaro_estese[m_cursore_estese];
    return qelFunIsFineTabellaVistaro(r) ? nullptr : &r;
}

// Like the other list getters below, this appends pointers into a constant table. It uses no
// cursor, so it can be called in the middle of a getFirst/getNext walk.
void CFunzioni::getAllFunzVistaroBasePerSw(std::vector<const t_SFunzioneVistaro*>& v) {
    AccodaRigheVistaro(v, funz_Vistaro_base, getFunzVisSize());
}

void CFunzioni::getAllFunzVistaroLapPerSw(std::vector<const t_SFunzioneVistaro*>& v) {
    AccodaRigheVistaro(v, funz_Vistaro_lap, getFunzVisLapSize());
}

void CFunzioni::getAllFunzVistaroSysTimePerSw(std::vector<const t_SFunzioneVistaro*>& v) {
    AccodaRigheVistaro(v, funz_Vistaro_sysTime, getFunzVisSysTimeSize());
}

void CFunzioni::getAllFunzVistaroGpsPerSw(std::vector<const t_SFunzioneVistaro*>& v) {
    AccodaRigheVistaro(v, funz_Vistaro_gps, getFunzVisGpsSize());
}

void CFunzioni::getAllFunzAddToVistaroBasePerSw(std::vector<const t_SFunzioneVistaro*>& v) {
    AccodaRigheVistaro(v, funz_AddTo_Vistaro_base, getAddToVisEstSize());
}

u32 CFunzioni::getExtMisFunzIdx(_t_qel_funpos fid) {
    return get_ext_mis_funz_idx(fid);
}

u32 CFunzioni::getLapFunzIdx(_t_qel_funpos fid) {
    return get_lap_funz_idx(fid);
}

// ---------------------------------------------------------------------------
// Sub-field channels and default-name maps
// ---------------------------------------------------------------------------

void CFunzioni::getSottoCampiGpsQelChs(std::list<s_qel_canale>& chs) {
    AccodaSottocampi(chs, sottocampi_gps_qel, kFID_PHI_FINE_TABELLA);
}

void CFunzioni::getSottoCampiLapTimeQelChs(std::list<s_qel_canale>& chs) {
    // Unlike its neighbours, this one stops at the first FID_PHI_CODE row, so that row and the
    // rows after it in the table are not turned into channels.
    AccodaSottocampi(chs, sottocampi_lap_time_3G, FID_PHI_CODE);
}

void CFunzioni::getSottoCampiRollingLapTimeQelChs(std::list<s_qel_canale>& chs) {
    AccodaSottocampi(chs, sottocampi_rolling_time, kFID_PHI_FINE_TABELLA);
}

void CFunzioni::getSottoCampiBestLapTimeQelChs(std::list<s_qel_canale>& chs) {
    AccodaSottocampi(chs, sottocampi_best_time, kFID_PHI_FINE_TABELLA);
}

// The getCanali methods add to the map without clearing it, so calls can be chained on one map.
// When two of them offer the same fid, the names from the earlier call remain.
void CFunzioni::getCanaliGPS(std::map<unsigned, NomiDefaultCanale>& canali) {
    AggiungiCanaliDaSottocampi(canali, sottocampi_gps_qel);
}

void CFunzioni::getCanaliLapTime(std::map<unsigned, NomiDefaultCanale>& canali) {
    AggiungiCanaliFissi(canali, canali_lap_time, sizeof(canali_lap_time) / sizeof(canali_lap_time[0]));
}

void CFunzioni::getCanaliLapNum(std::map<unsigned, NomiDefaultCanale>& canali) {
    AggiungiCanaliFissi(canali, canali_lap_num, sizeof(canali_lap_num) / sizeof(canali_lap_num[0]));
}

void CFunzioni::getCanaliLapTimeOstrel(std::map<unsigned, NomiDefaultCanale>& canali) {
    AggiungiCanaliFissi(canali, canali_lap_time_ostrel,
                        sizeof(canali_lap_time_ostrel) / sizeof(canali_lap_time_ostrel[0]));
}

void CFunzioni::getCanaliLapNumOstrel(std::map<unsigned, NomiDefaultCanale>& canali) {
    // Uses the same list as getCanaliLapNum; the two variants differ for lap times but not for the
    // lap number.
    AggiungiCanaliFissi(canali, canali_lap_num, sizeof(canali_lap_num) / sizeof(canali_lap_num[0]));
}

void CFunzioni::getCanaliTotalOdometer(std::map<unsigned, NomiDefaultCanale>& canali) {
    AggiungiCanaliDaSottocampi(canali, sottocampi_total_odometer_qel);
}

void CFunzioni::getCanaliResettableOdometer(std::map<unsigned, NomiDefaultCanale>& canali) {
    AggiungiCanaliDaSottocampi(canali, sottocampi_resettable_odometer_qel);
}

void CFunzioni::getCanaliDisplayQel(std::map<unsigned, NomiDefaultCanale>& canali) {
    AggiungiCanaliDaSottocampi(canali, sottocampi_display_qel);
}

void CFunzioni::getCanaliMathIgnitionQel(std::map<unsigned, NomiDefaultCanale>& canali) {
    AggiungiCanaliDaSottocampi(canali, sottocampi_ignition_qel);
}

// ---------------------------------------------------------------------------
// Name-table accessors and field value lists
// ---------------------------------------------------------------------------

std::string CFunzioni::getStrPhi(GRANDEZZA_FISICA_FUNZQEL g) {
    // Must come before the cast: a negative value would turn into a large unsigned one.
    if (g < 0) return std::string();
    return NomeLungo(grandezza_fisica_FunzQel, kNUM_GRANDEZZA_FISICA, static_cast<u32>(g));
}

std::string CFunzioni::getStrObj(OGGETTO_MISURATO_FUNZQEL o) {
    if (o < 0) return std::string();
    return NomeLungo(oggetto_misurato_FunzQel, kNUM_OGGETTO_MISURATO, static_cast<u32>(o));
}

std::string CFunzioni::getStrPos(POSIZIONE_FUNZQEL p) {
    if (p < 0) return std::string();
    return NomeLungo(posizione_FunzQel, kNUM_POSIZIONE, static_cast<u32>(p));
}

std::string CFunzioni::getXmlStrPhi(GRANDEZZA_FISICA_FUNZQEL g) {
    // Here g indexes the table directly instead of being searched for, so the upper bound has to
    // be checked as well as the sign.
    if (g < 0 || static_cast<u32>(g) >= kNUM_GRANDEZZA_FISICA) return std::string();
    return grandezza_fisica_FunzQel[g].id;
}

std::string CFunzioni::getXmlStrObj(OGGETTO_MISURATO_FUNZQEL o) {
    if (o < 0 || static_cast<u32>(o) >= kNUM_OGGETTO_MISURATO) return std::string();
    return oggetto_misurato_FunzQel[o].id;
}

void CFunzioni::RiempiMapGrandezzaFisica(std::map<GRANDEZZA_FISICA_FUNZQEL, std::string>& m) {
    // Keys come from each row's valore, not from its place in the table, and entries already in
    // the map are kept.
    for (u32 i = 0; i < kNUM_GRANDEZZA_FISICA; ++i)
        m.emplace(static_cast<GRANDEZZA_FISICA_FUNZQEL>(grandezza_fisica_FunzQel[i].valore),
                  grandezza_fisica_FunzQel[i].nome);
}

// An unknown id gives the enumerator with value 0, as in the other getIdx methods, because
// CercaIdCampo returns 0 on a miss.
GRANDEZZA_FISICA_FUNZQEL CFunzioni::getIdxPhi(const std::string& id) {
    return static_cast<GRANDEZZA_FISICA_FUNZQEL>(
        CercaIdCampo(grandezza_fisica_FunzQel, kNUM_GRANDEZZA_FISICA, id));
}

OGGETTO_MISURATO_FUNZQEL CFunzioni::getIdxObj(const std::string& id) {
    return static_cast<OGGETTO_MISURATO_FUNZQEL>(
        CercaIdCampo(oggetto_misurato_FunzQel, kNUM_OGGETTO_MISURATO, id));
}

POSIZIONE_FUNZQEL CFunzioni::getIdxPos(const std::string& id) {
    return static_cast<POSIZIONE_FUNZQEL>(CercaIdCampo(posizione_FunzQel, kNUM_POSIZIONE, id));
}

u32 CFunzioni::getIdxFrontRear(const std::string& id) {
    return CercaIdCampo(frontrear_FunzQel, kNUM_FRONTREAR, id);
}

// Fills lists in which the position of a text is the value of the field, so gaps stay in place as
// empty strings. Callers should pass empty vectors: resize keeps existing texts, and the last two
// lists are appended to.
void CFunzioni::GetValoriCampiFID(std::vector<std::string>& grandezze, std::vector<std::string>& oggetti,
                                  std::vector<std::string>& posizioni, std::vector<std::string>& dettagli,
                                  std::vector<std::string>& spec_gps, std::vector<std::string>& spec_laptime,
                                  std::vector<std::string>& spec_mylaps, std::vector<std::string>& etichette,
                                  std::vector<std::string>& inout, std::vector<std::string>& leftright,
                                  std::vector<std::string>& frontrear, std::vector<std::string>& updown,
                                  std::vector<std::string>& indici) {
    // These sizes decide which values can appear: with 3 slots, spec_gps takes the values 0 to 2,
    // and ScriviIdCampi drops a row with a higher one. They have to be set before the writes
    // below.
    grandezze.resize(40);
    oggetti.resize(76);
    posizioni.resize(26);
    dettagli.resize(12);
    spec_gps.resize(3);
    spec_laptime.resize(4);
    spec_mylaps.resize(6);
    inout.resize(4);
    leftright.resize(4);
    frontrear.resize(4);
    updown.resize(4);
    ScriviIdCampi(grandezze, grandezza_fisica_FunzQel, kNUM_GRANDEZZA_FISICA);
    ScriviIdCampi(oggetti, oggetto_misurato_FunzQel, kNUM_OGGETTO_MISURATO);
    ScriviIdCampi(posizioni, posizione_FunzQel, kNUM_POSIZIONE);
    ScriviIdCampi(dettagli, dettagli_FunzQel, kNUM_DETTAGLI);
    ScriviIdCampi(spec_gps, specializzazione_gps_FunzQel, kNUM_SPECIALIZZAZIONE_GPS);
    ScriviIdCampi(spec_laptime, specializzazione_laptime_FunzQel, kNUM_SPECIALIZZAZIONE_LAPTIME);
    ScriviIdCampi(spec_mylaps, specializzazione_mylaps_FunzQel, kNUM_SPECIALIZZAZIONE_MYLAPS);
    ScriviIdCampi(inout, inout_FunzQel, kNUM_INOUT);
    ScriviIdCampi(leftright, leftright_FunzQel, kNUM_LEFTRIGHT);
    ScriviIdCampi(frontrear, frontrear_FunzQel, kNUM_FRONTREAR);
    ScriviIdCampi(updown, updown_FunzQel, kNUM_UPDOWN);
    // Adds the texts "0" to "63", so that position and index agree when the vector starts empty.
    for (int i = 0; i < 64; ++i) indici.push_back(std::to_string(i));
    etichette.push_back("Position");
    etichette.push_back("Number");
}

// ---------------------------------------------------------------------------
// Units, decimals and conversions
// ---------------------------------------------------------------------------

std::string CFunzioni::GetUDMUnicodeFromTableFw(const s_converter_data* cd) {
    // Accepting null lets callers pass a lookup result straight in and get an empty text when
    // nothing was found.
    if (cd == nullptr) return std::string();
    const char* nome = cd->name;
    if (cd->wide_len > 0) {
        // Big-endian 16-bit characters: the low byte is the second of each pair.
        std::string s;
        // wide_len counts bytes, not characters, and is capped at the field size. The loop test i
        // + 1 < n then ignores an odd last byte. With wide_len 6, the bytes 00 6D 00 2F 00 73 give
        // "m/s".
        const u32 n = static_cast<u32>(cd->wide_len) < sizeof(cd->name) ? static_cast<u32>(cd->wide_len)
                                                                        : static_cast<u32>(sizeof(cd->name));
        for (u32 i = 0; i + 1 < n; i += 2)
            if (nome[i + 1] != '\0') s += nome[i + 1];
        return s;
    }
    return std::string(nome, strnlen(nome, sizeof(cd->name)));
}

_t_qel_funpos CFunzioni::getFidEquivalente(_t_qel_funpos fid) {
    const s_uib_grandezza_fisica* row = qelFunGetUIVs(fid);
    // The fid of the table row may differ from the one asked for; 0 means that no row was found.
    return row != nullptr ? row->fid : _t_qel_funpos(0);
}

std::string CFunzioni::getUnitaBase(_t_qel_funpos fid) {
    const s_uib_grandezza_fisica* row = qelFunGetUIVs(fid);
    // The base unit is the first entry of the row, so the order of entries in the unit table
    // matters.
    if (row == nullptr || row->num_udm <= 0 || row->udm == nullptr) return std::string();
    return GetUDMUnicodeFromTableFw(&row->udm[0]);
}

std::string CFunzioni::CheckStringaUdmCompatibile(_t_qel_funpos fid, const std::string& udm) {
    const SFormeUdm forme(udm);
    return GetUDMUnicodeFromTableFw(qelFunCheckStringaUdmDefault(fid, forme.f8.c_str(), forme.f16.c_str()));
}

// Both limits are inclusive. A number outside them is replaced by the default, not by the nearest
// limit: with limits 0 and 3 and a default of 1, asking for 5 gives 1.
int CFunzioni::CheckNumDecimaliCompatibile(_t_qel_funpos fid, const std::string& udm, int ndec) {
    if (ndec >= getNumDecimaliMin(fid, udm) && ndec <= getNumDecimaliMax(fid, udm)) return ndec;
    return getNumDecimaliDefault(fid, udm);
}

int CFunzioni::getNumDecimaliDefault(_t_qel_funpos fid, const std::string& udm) {
    const SFormeUdm forme(udm);
    return qelFunGetNumDecimaliDefault(fid, forme.f8.c_str(), forme.f16.c_str());
}

int CFunzioni::getNumDecimaliMax(_t_qel_funpos fid, const std::string& udm) {
    const SFormeUdm forme(udm);
    return qelFunGetNumDecimaliMax(fid, forme.f8.c_str(), forme.f16.c_str());
}

int CFunzioni::getNumDecimaliMin(_t_qel_funpos fid, const std::string& udm) {
    const SFormeUdm forme(udm);
    return qelFunGetNumDecimaliMin(fid, forme.f8.c_str(), forme.f16.c_str());
}

float CFunzioni::getValoreAutoCal(_t_qel_funpos fid) {
    return qelFunGetValoreAutoCal(fid);
}

void CFunzioni::getFunzUIVs_Possibili(_t_qel_funpos fid, std::list<std::string>& udms) {
    // Cleared before the lookup, so an unknown fid leaves an empty list and not the units of an
    // earlier call.
    udms.clear();
    const s_uib_grandezza_fisica* row = qelFunGetUIVs(fid);
    if (row == nullptr) return;
    // An alias of -1 marks a canonical entry; alternative spellings of a unit are left out of this
    // list.
    for (s32 i = 0; i < row->num_udm; ++i)
        if (row->udm[i].alias == -1) udms.push_back(GetUDMUnicodeFromTableFw(&row->udm[i]));
}

// Maps each unit text to its canonical text. Canonical units map to themselves, and aliases are
// added, pointing at their target, unless solo_canonici is set. If two entries share a text, the
// later one overwrites the earlier.
void CFunzioni::getFunzUIVs(_t_qel_funpos fid, std::map<std::string, std::string>& udms, bool solo_canonici) {
    udms.clear();
    const s_uib_grandezza_fisica* row = qelFunGetUIVs(fid);
    if (row == nullptr) return;
    for (s32 i = 0; i < row->num_udm; ++i) {
        const s_converter_data* cd = &row->udm[i];
        if (cd->alias == -1) {
            const std::string nome = GetUDMUnicodeFromTableFw(cd);
            udms[nome] = nome;
        } else if (!solo_canonici) {
            udms[GetUDMUnicodeFromTableFw(cd)] = GetUDMUnicodeFromTableFw(SeguiAlias(row, cd));
        }
    }
}

// Groups the selected rows by quantity. An empty fids set selects each row up to the end row;
// otherwise one matching fid is enough.
void CFunzioni::getFunzioni(std::map<GRANDEZZA_FISICA_FUNZQEL, std::list<SFunzionePerGF>>& funzioni,
                            const std::set<unsigned>& fids) {
    funzioni.clear();
    for (u32 r = 0; r < kNUM_UIB_GRANDEZZA_FISICA_UIV; ++r) {
        const s_uib_grandezza_fisica& row = uib_grandezza_fisica_uiv[r];
        if (qelFunIsFineTabella(row.fid)) break;
        bool presa = fids.empty();
        for (auto it = fids.begin(); !presa && it != fids.end(); ++it) {
            const _t_qel_funpos f(*it);
            // The quantity must be equal. A 0 for object or position in the requested fid acts as
            // a wildcard, but only on rows of low enough livello: below 2 for the object, below 3
            // for the position. A row of livello 2 therefore needs its exact object yet still
            // accepts position 0.
            presa = f.grandezza() == row.fid.grandezza() &&
                    (f.oggetto() == row.fid.oggetto() || (f.oggetto() == 0 && row.livello < 2)) &&
                    (f.posizione() == row.fid.posizione() || (f.posizione() == 0 && row.livello < 3));
        }
        if (!presa) continue;
        // Looked up after the selection test because operator[] creates the key; doing it earlier
        // would leave empty groups for rejected rows.
        std::list<SFunzionePerGF>& lista =
            funzioni[static_cast<GRANDEZZA_FISICA_FUNZQEL>(row.fid.grandezza())];
        if (row.num_varianti > 0 && row.varianti != nullptr) {
            for (s32 v = 0; v < row.num_varianti; ++v) {
                const s_variante_pos& var = row.varianti[v];
                // Replaces the five position bits, 15 to 19, and keeps the rest. For example fid
                // 0x8123 with posizione 3 becomes 0x123 once cleared, then 0x18123.
                const u32 id = (static_cast<u32>(row.fid) & ~(0x1Fu << 15)) | ((var.posizione & 0x1Fu) << 15);
                lista.emplace_back(_t_qel_funpos(id), var.nome);
            }
        } else {
            lista.emplace_back(row.fid, row.nome);
        }
    }
}

void CFunzioni::getFunzDettagli(_t_qel_funpos fid, std::map<unsigned, std::string>& lati,
                                std::map<unsigned, std::string>& inout, int& valore1, int& valore2) {
    lati.clear();
    inout.clear();
    // The value -1 stays in both outputs when the fid has no row or no variant for its position,
    // and the two maps are then empty.
    valore1 = -1;
    valore2 = -1;
    const s_uib_grandezza_fisica* row = qelFunGetUIVs(fid);
    if (row == nullptr || row->varianti == nullptr) return;
    const s_variante_pos* var = nullptr;
    // The first variant with the same position wins, and the loop condition ends the search there.
    for (s32 v = 0; v < row->num_varianti && var == nullptr; ++v)
        if (row->varianti[v].posizione == fid.posizione()) var = &row->varianti[v];
    if (var == nullptr) return;
    // A variant may have no list of sides or of in/out values; the null test skips the loop and
    // leaves that map empty.
    for (s32 i = 0; var->lati != nullptr && i < var->num_lati; ++i)
        lati.emplace(var->lati[i].valore, var->lati[i].nome);
    for (s32 i = 0; var->inout != nullptr && i < var->num_inout; ++i)
        inout.emplace(var->inout[i].valore, var->inout[i].nome);
    valore1 = var->valore1;
    valore2 = var->valore2;
}

// Collects, for each group of interchangeable units that contains udm, the factors leading from
// udm to the group's other units. The keys are the target unit texts.
void CFunzioni::getAllPossibleParamConv(const std::string& udm,
                                        std::map<std::string, s_converter_data>& conv) {
    conv.clear();
    const std::string cercata = IStrConv::convert_stringa_to_utf8(udm);
    for (u32 g = 0; g < kNUM_UNITA_CONVERTIBILI; ++g) {
        const s_unita_convertibili& gruppo = unita_convertibili[g];
        // An empty group ends the scan of the whole table, whereas a group without the wanted unit
        // is merely skipped.
        if (gruppo.num_udm <= 0 || gruppo.udm == nullptr) break;
        const s_converter_data* sorgente = nullptr;
        for (s32 i = 0; i < gruppo.num_udm && sorgente == nullptr; ++i)
            if (GetUDMUnicodeFromTableFw(&gruppo.udm[i]) == cercata) sorgente = &gruppo.udm[i];
        if (sorgente == nullptr) continue;
        for (s32 i = 0; i < gruppo.num_udm; ++i) {
            const s_converter_data& e = gruppo.udm[i];
            const std::string nome = GetUDMUnicodeFromTableFw(&e);
            // Leaves out aliases, the source unit itself and targets an earlier group has already
            // supplied, so the first group to offer a unit decides its factors.
            if (e.alias != -1 || nome == cercata || conv.count(nome) != 0) continue;
            s_converter_data c = e;
            // Both entries are relative to a common base x, as x * scale + offset; removing x
            // gives these two factors. From a source with scale 1.8 and offset 32 to a target with
            // scale 1 and offset 0, scale is about 0.5556 and offset about -17.78, so 212 becomes
            // 100. The source scale must not be 0.
            c.offset = e.offset - sorgente->offset * e.scale / sorgente->scale;
            c.scale = e.scale / sorgente->scale;
            conv.emplace(nome, c);
        }
    }
}

void CFunzioni::getAllPossibleUnits(std::vector<std::pair<GRANDEZZA_FISICA_FUNZQEL, std::string>>& udms) {
    udms.clear();
    for (u32 r = 0; r < kNUM_UIB_GRANDEZZA_FISICA_UIV; ++r) {
        const s_uib_grandezza_fisica& row = uib_grandezza_fisica_uiv[r];
        if (row.fid.grandezza() == kFID_PHI_FINE_TABELLA) break;
        const auto g = static_cast<GRANDEZZA_FISICA_FUNZQEL>(row.fid.grandezza());
        // Takes aliases as well as canonical entries and removes no duplicates, so a unit text can
        // occur more than once for a quantity.
        for (s32 i = 0; i < row.num_udm; ++i) {
            const char* nome = row.udm[i].name;
            udms.emplace_back(g, IStrConv::convert_utf8_to_stringa(std::string(nome, strnlen(nome, 8))));
        }
    }
}

const s_converter_data* CFunzioni::getAllParamConv(_t_qel_funpos fid, const std::string& udm) {
    return qelFunGetConvData(fid, udm.c_str());
}

s_converter_data CFunzioni::getParamConv(_t_qel_funpos fid, const std::string& da, const std::string& a) {
    s_converter_data risultato;
    // Equal units, an unknown fid and a unit name missing from the row all return the
    // default-constructed result, so the caller can't tell these cases apart.
    if (da == a) return risultato;
    const s_uib_grandezza_fisica* row = qelFunGetUIVs(fid);
    if (row == nullptr) return risultato;
    const s_converter_data* sorgente = nullptr;
    const s_converter_data* destinazione = nullptr;
    // Finds both units in one pass and stops as soon as it has them. Since da and a differ, one
    // entry can't match both, and the else loses nothing.
    for (s32 i = 0; i < row->num_udm && (sorgente == nullptr || destinazione == nullptr); ++i) {
        const s_converter_data* cd = &row->udm[i];
        const std::string nome = GetUDMUnicodeFromTableFw(cd);
        if (sorgente == nullptr && nome == da)
            sorgente = SeguiAlias(row, cd);
        else if (destinazione == nullptr && nome == a)
            destinazione = SeguiAlias(row, cd);
    }
    if (sorgente == nullptr || destinazione == nullptr) return risultato;
    // Same derivation as in getAllPossibleParamConv: with zero offsets, going from scale 1 to
    // scale 3.6 gives a factor of 3.6, and the way back about 0.2778.
    risultato.offset = destinazione->offset - sorgente->offset * destinazione->scale / sorgente->scale;
    risultato.scale = destinazione->scale / sorgente->scale;
    return risultato;
}

// ---------------------------------------------------------------------------
// Converter factory
// ---------------------------------------------------------------------------

IConverter* CFunzioni::CreateConverter(const s_qel_canale* ch, _t_qel_funpos fid, const std::string& udm,
                                       bool valore_ad_inizio, unsigned num_dec, eFormatoConv formato,
                                       unsigned width) {
    const s_converter_data* cd = qelFunGetConvData(fid, udm.c_str());
    // The caller owns the converter and must delete it. Unlike CreateMe, this uses plain new, so a
    // failed allocation throws instead of returning nullptr.
    return new CConverter(ch, fid, cd, valore_ad_inizio, num_dec, formato, width);
}
