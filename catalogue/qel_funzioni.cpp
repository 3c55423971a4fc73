/*
 * Answers the catalogue's basic questions: how large a sample is, which channel carries a wanted
 * function, and how a value converts between units. Channel functions work on a caller-owned list
 * whose used counter marks the live slots. Matching walks those slots in order and, for packet
 * channels, also asks the sub-field lookup whether the packet carries the wanted function. Unit
 * lookups find a row by identifier, then an entry in it by unit name, and the conversions apply
 * that entry's scale and offset. The only state kept between calls is the counter limiting format
 * diagnostics.
 */
#include "qel_funzioni.h"

#include <cstring>

#include "_tables_funzioni_pvt.h"
#include "log.h"
#include "qel_converter_sottocampi.h"

namespace {

struct SFormatoInfo {
    const char* nome;
    u32 size;  // 0: no size
};

// Formats -1 to 35, indexed by format + 1.
const SFormatoInfo kFormati[] = {
    {"kSMPL_FMT_VOID", 0},
    {"kSMPL_FMT_S32", 4},
    {"kSMPL_FMT_S16", 2},
    {"kSMPL_FMT_S8", 1},
    {"kSMPL_FMT_U32", 4},
    {"kSMPL_FMT_U16", 2},
    {"kSMPL_FMT_U8", 1},
    {"kSMPL_FMT_FLOAT", 4},
    {"kSMPL_FMT_LAP_2G", 28},
    {"kSMPL_FMT_GPS_QEL", 56},
    {"kSMPL_FMT_GPS_UBX", 52},
    {"kSMPL_FMT_DATA_ORA", 56},
    {"kSMPL_FMT_GEAR", 2},
    {"kSMPL_FMT_TGIRO", 4},
    {"kSMPL_FMT_BITFIELD_8", 1},
    {"kSMPL_FMT_BITFIELD_16_killed", 0},
    {"kSMPL_FMT_STR_CODE_2_6", 8},
    {"kSMPL_FMT_STR_CODE_2_30", 32},
    {"kSMPL_FMT_LAP_1G", 8},
    {"kSMPL_FMT_GPS_SV_INFO", 64},
    {"kSMPL_FMT_TRAMA_CAN", 8},
    {"kSMPL_FMT_F16", 2},
    {"kSMPL_FMT_QEL_LATLON", 4},
    {"kSMPL_FMT_LAP_2G_v2", 32},
    {"kSMPL_FMT_TRUNN", 0},
    {"kSMPL_FMT_TDIFF", 4},
    {"kSMPL_FMT_SM32", 4},
    {"KSMPL_FMT_TOTAL_ODOMETER", 12},
    {"kSMPL_FMT_RESETTABLE_ODOMETER", 12},
    {"kSMPL_FMT_MYLAPS_LAPTIME", 8},
    {"kSMPL_FMT_MYLAPS_GAP", 8},
    {"kSMPL_FMT_MYLAPS_PERSONAL", 8},
    {"kSMPL_FMT_LAP_2G_v3", 20},
    {"kSMPL_FMT_ROLL_TIME", 12},
    {"kSMPL_FMT_BEST_TIME", 60},
    {nullptr, 0},
    {"kSMPL_FMT_GPS_QEL_v2", 100},
};
constexpr s32 kNumFormati = static_cast<s32>(sizeof(kFormati) / sizeof(kFormati[0]));
// The index is computed, not searched, so a missing row would shift the formats after it. A new
// format needs its row at position format + 1 and a new count here.
static_assert(kNumFormati == 37, "formats -1 to 35");

// Format 20 reads row 21, kSMPL_FMT_F16 with 2 bytes. Values below -1 or above 35 give null, which
// includes the sub-field marker 36.
const SFormatoInfo* InfoFormato(s32 fmt) {
    if (fmt < -1 || fmt + 1 >= kNumFormati) return nullptr;
    return &kFormati[fmt + 1];
}

constexpr int kMaxMessaggi = 100;
// Counts the diagnostics already written by qelFunGetSamplSize, shared by callers of any list. It
// is not reset here, so the limit holds for the whole run.
int g_messaggi_formato = 0;

// Slots in use that lie inside the array.
u64 SlotValidi(const tag_qel_funzioni* list) {
    if (list == nullptr || list->channels == nullptr) return 0;
    return list->used < list->capacity ? list->used : list->capacity;
}

// For such identifiers the object and position fields hold the packet's detail and specialisation,
// so callers test this before reading them.
bool IsPacchetto(_t_qel_funpos f) {
    return f.grandezza() == FID_PHI_PACKAGE;
}

// Bounded name copy: a full field without a terminator is a valid name.
void CopiaNome(const char* src, size_t max, char* out) {
    size_t n = strnlen(src, max);
    std::memcpy(out, src, n);
    out[n] = '\0';
}

// Entry of a row's list whose name equals text, or null.
const s_converter_data* CercaUdm(const s_uib_grandezza_fisica* row, const char* text) {
    for (s32 i = 0; i < row->num_udm; ++i) {
        if (qelFunUdmNomeUguale(&row->udm[i], text)) return &row->udm[i];
    }
    return nullptr;
}

// The entry an alias names, or the entry itself.
const s_converter_data* SeguiAlias(const s_uib_grandezza_fisica* row, const s_converter_data* cd) {
    // Follows a single step only, so an alias must name the final entry directly. Note that alias
    // 0 means entry 0, while -1 means the entry itself.
    if (cd->alias >= 0 && cd->alias < row->num_udm) return &row->udm[cd->alias];
    return cd;
}

// Lets the string functions take an optional unit text, as they must not be given a null pointer.
const char* OrVuoto(const char* s) {
    return s != nullptr ? s : "";
}

// Entry matched for the 8-bit or 16-bit form, by the entry's kind of name.
const s_converter_data* CercaUdmDueForme(const s_uib_grandezza_fisica* row, const char* unit8,
                                         const char* unit16) {
    for (s32 i = 0; i < row->num_udm; ++i) {
        const s_converter_data* cd = &row->udm[i];
        // A negative wide_len marks an 8-bit name, compared with unit8. The other entries are
        // compared with unit16, over no more than the 8 bytes of the name field.
        if (cd->wide_len < 0) {
            if (qelFunUdmNomeUguale(cd, unit8)) return cd;
        } else if (strncmp(cd->name, OrVuoto(unit16), sizeof cd->name) == 0) {
            return cd;
        }
    }
    return nullptr;
}

// Entry whose decimals are read: the matched one (alias followed), else the
// row's first entry itself, else the neutral entry.
const s_converter_data* UdmPerDecimali(_t_qel_funpos fid, const char* unit8, const char* unit16) {
    const s_uib_grandezza_fisica* row = qelFunGetUIVs(fid);
    if (row == nullptr || row->num_udm <= 0) return NULL_udm_associate;
    const s_converter_data* cd = CercaUdmDueForme(row, unit8, unit16);
    if (cd != nullptr) return SeguiAlias(row, cd);
    // The fallback entry's alias is not followed here, unlike in qelFunCheckStringaUdmDefault, so
    // the two can settle on different entries.
    return &row->udm[0];
}

}  // namespace

// ---------------------------------------------------------------------------
// Sample formats
// ---------------------------------------------------------------------------

u32 qelFunGetSamplSizeNoLog(s32 fmt) {
    const SFormatoInfo* info = InfoFormato(fmt);
    return info != nullptr ? info->size : 0;
}

u32 qelFunGetSamplSize(e_smpl_fmt fmt) {
    // VOID legitimately has no size, so it leaves before the diagnostic and uses up none of the
    // message limit.
    if (fmt == kSMPL_FMT_VOID) return 0;
    u32 size = qelFunGetSamplSizeNoLog(fmt);
    // Zero covers both a value outside the table and a listed format without a size, such as 14 or
    // 23. After 100 messages the function still returns 0 but stays silent.
    if (size == 0 && g_messaggi_formato < kMaxMessaggi) {
        ++g_messaggi_formato;
        qel::LogFormat(LOG_ERR, "ERROR: Unhandled sample format %d (count: %d)", static_cast<int>(fmt),
                       g_messaggi_formato);
    }
    return size;
}

const char* qelFunGetNomeSamplFmt(e_smpl_fmt fmt) {
    const SFormatoInfo* info = InfoFormato(fmt);
    return info != nullptr ? info->nome : nullptr;
}

// ---------------------------------------------------------------------------
// Channel list
// ---------------------------------------------------------------------------

void qelFunInit(tag_qel_funzioni* list, s_qel_canale* channels, s_qel_canale_appdx* appendices, u64 capacity,
                u64 used) {
    if (list == nullptr) return;
    list->channels = channels;
    list->appendices = appendices;
    list->capacity = capacity;
    list->used = used;
}

u64 qelFunGetNumChUsed(const tag_qel_funzioni* list) {
    return list != nullptr ? list->used : 0;
}

// Hands out the slot just past the used ones, cleared and with its index as id. Null means no
// array or a full list.
s_qel_canale* qelFunGetFreeCh(tag_qel_funzioni* list) {
    if (list == nullptr || list->channels == nullptr || list->used >= list->capacity) return nullptr;
    s_qel_canale* ch = &list->channels[list->used];
    *ch = s_qel_canale{};
    // The id field is 16 bits wide and keeps only the low half of the slot number.
    ch->id = static_cast<u16>(list->used);
    ++list->used;
    return ch;
}

// Only lowers the counter. The descriptor's contents stay in the array until qelFunGetFreeCh
// clears the slot for its next use.
bool qelFunFreeLastCh(tag_qel_funzioni* list) {
    if (list == nullptr || list->channels == nullptr || list->used == 0) return false;
    --list->used;
    return true;
}

// Empties both counters but keeps the arrays and capacity, so the list can be filled again without
// another qelFunInit.
void qelFunResetCh(tag_qel_funzioni* list) {
    if (list == nullptr || list->channels == nullptr) return;
    list->used = 0;
    list->appendices_used = 0;
}

// Advances its own counter, independent of the channels; a caller wanting appendix n to belong to
// channel n must take them in step.
s_qel_canale_appdx* qelFunGetFreeChAppdx(tag_qel_funzioni* list) {
    if (list == nullptr || list->appendices == nullptr || list->appendices_used >= list->capacity)
        return nullptr;
    s_qel_canale_appdx* a = &list->appendices[list->appendices_used];
    *a = s_qel_canale_appdx{};
    ++list->appendices_used;
    return a;
}

bool qelFunFreeLastChAppdx(tag_qel_funzioni* list) {
    if (list == nullptr || list->appendices == nullptr || list->appendices_used == 0) return false;
    --list->appendices_used;
    return true;
}

s_qel_canale* qelFunGetCanale(const tag_qel_funzioni* list, u64 slot) {
    if (list == nullptr || list->channels == nullptr) return nullptr;
    // Both bounds are needed, because used may have been set above capacity by qelFunInit.
    if (slot >= list->capacity || slot >= list->used) return nullptr;
    return &list->channels[slot];
}

s_qel_canale_appdx* qelFunGetChAppdx(const tag_qel_funzioni* list, u64 slot) {
    if (list == nullptr || list->appendices == nullptr) return nullptr;
    if (slot >= list->capacity || slot >= list->appendices_used) return nullptr;
    return &list->appendices[slot];
}

void qelFunGetNomeCanale(const s_qel_canale* ch, char out[33]) {
    if (out == nullptr) return;
    if (ch == nullptr) {
        out[0] = '\0';
        return;
    }
    // The 32-byte name field may be completely full, which is why out needs 33 bytes.
    CopiaNome(ch->name, sizeof ch->name, out);
}

void qelFunGetNomeShortCanale(const s_qel_canale* ch, char out[9]) {
    if (out == nullptr) return;
    if (ch == nullptr) {
        out[0] = '\0';
        return;
    }
    CopiaNome(ch->short_name, sizeof ch->short_name, out);
}

// ---------------------------------------------------------------------------
// Matching
// ---------------------------------------------------------------------------

bool qelConvCheckMatchFid(_t_qel_funpos pattern, _t_qel_funpos candidate, bool full) {
    if (pattern == 0u) return false;
    auto campo = [](u32 p, u32 c) { return p == 0 || p == c; };
    if (!campo(pattern.grandezza(), candidate.grandezza())) return false;
    if (!campo(pattern.oggetto(), candidate.oggetto())) return false;
    if (!campo(pattern.posizione(), candidate.posizione())) return false;
    // Without full, in/out, numbering and the side fields are ignored, so front and rear variants
    // of a function count as equal.
    if (!full) return true;
    // One-way test: a numbered pattern needs a numbered candidate, but an unnumbered pattern also
    // accepts a numbered one.
    if (pattern.numerato() && !candidate.numerato()) return false;
    if (!campo(pattern.inout(), candidate.inout())) return false;
    if (!campo(pattern.leftright(), candidate.leftright())) return false;
    if (!campo(pattern.frontrear(), candidate.frontrear())) return false;
    if (!campo(pattern.updown(), candidate.updown())) return false;
    return true;
}

namespace {

// A packet channel matches if one of its sub-fields does; failing that, its own identifier is
// still compared, which is how a search for the packet itself succeeds.
bool MatchCanale(const s_qel_canale* ch, _t_qel_funpos wanted) {
    const _t_qel_funpos f = ch->fp_code;
    if (IsPacchetto(f) && qelConvMatchSottocampo(f.oggetto(), f.posizione(), wanted)) return true;
    return qelConvCheckMatchFid(wanted, f, false);
}

}  // namespace

// Returns the lowest matching slot under the loose comparison of MatchCanale, so channel order
// decides between several candidates.
s_qel_canale* qelFunGetMatchCh(const tag_qel_funzioni* list, _t_qel_funpos wanted) {
    const u64 n = SlotValidi(list);
    for (u64 i = 0; i < n; ++i) {
        if (MatchCanale(&list->channels[i], wanted)) return &list->channels[i];
    }
    return nullptr;
}

bool qelFunGetMatchChList(const tag_qel_funzioni* list, _t_qel_funpos wanted, s_qel_canale** out,
                          u32* count) {
    if (list == nullptr || list->channels == nullptr || out == nullptr || count == nullptr || *count == 0) {
        return false;
    }
    const u64 n = SlotValidi(list);
    u32 found = 0;
    for (u64 i = 0; i < n; ++i) {
        if (!MatchCanale(&list->channels[i], wanted)) continue;
        out[found++] = &list->channels[i];
        // A full buffer ends the search with success; *count already equals the number found.
        // Further matches are not reported.
        if (found == *count) return true;
    }
    // When nothing matches, *count keeps the caller's capacity and must not be read as a result
    // count.
    if (found == 0) return false;
    *count = found;
    return true;
}

// Strict counterpart of qelFunGetMatchCh that also reports what matched: the channel's own
// identifier, or the sub-field's when the function sits inside a packet. *matched is written only
// on success.
s_qel_canale* qelFunGetMatchChFullRetMatched(const tag_qel_funzioni* list, _t_qel_funpos wanted,
                                             _t_qel_funpos* matched) {
    const u64 n = SlotValidi(list);
    for (u64 i = 0; i < n; ++i) {
        s_qel_canale* ch = &list->channels[i];
        const _t_qel_funpos f = ch->fp_code;
        if (IsPacchetto(f)) {
            if (IsPacchetto(wanted)) {
                // Detail and specialisation must be equal here, because 0 is a real packet
                // variant, for example FID_SPEC_GPS_QELNAVSOL, and not a wildcard.
                if (f.oggetto() == wanted.oggetto() && f.posizione() == wanted.posizione()) {
                    if (matched != nullptr) *matched = f;
                    return ch;
                }
                // Skips the general comparison below, which would treat a zero specialisation as
                // matching any variant.
                continue;
            }
            _t_qel_funpos riga;
            if (qelConvMatchSottocampoRetMatched(f.oggetto(), f.posizione(), wanted, &riga)) {
                if (matched != nullptr) *matched = riga;
                return ch;
            }
        }
        if (qelConvCheckMatchFid(wanted, f, true)) {
            if (matched != nullptr) *matched = f;
            return ch;
        }
    }
    return nullptr;
}

s_qel_canale* qelFunGetMatchChFull(const tag_qel_funzioni* list, _t_qel_funpos wanted) {
    return qelFunGetMatchChFullRetMatched(list, wanted, nullptr);
}

// Looks a channel up by its origin alone: index in the device, device serial and type together.
// The function identifier plays no part.
s_qel_canale* qelFunGetMatchChGuid(const tag_qel_funzioni* list, u32 id_in_device, u32 device_serial,
                                   e_tipo_ch_qel type) {
    const u64 n = SlotValidi(list);
    for (u64 i = 0; i < n; ++i) {
        s_qel_canale* ch = &list->channels[i];
        if (ch->id_in_device == id_in_device && ch->device_serial == device_serial && ch->type == type)
            return ch;
    }
    return nullptr;
}

s_qel_canale* qelFunSearchMatchCh(const tag_qel_funzioni* list, _t_qel_funpos wanted, s32 id_in_device,
                                  u32 device_serial, e_tipo_ch_qel type, _t_qel_funpos* matched) {
    _t_qel_funpos locale;
    // Redirecting an omitted output to a local lets the code below write it without a check.
    if (matched == nullptr) matched = &locale;
    // With a device index and a type, the origin picks the channel and the identifier only
    // confirms it. A mismatch gives null; there is no fallback to the search by identifier.
    if (id_in_device >= 0 && type != 0) {
        s_qel_canale* ch = qelFunGetMatchChGuid(list, static_cast<u32>(id_in_device), device_serial, type);
        if (ch == nullptr || !qelConvCheckMatchFid(wanted, ch->fp_code, true)) return nullptr;
        *matched = ch->fp_code;
        return ch;
    }
    return qelFunGetMatchChFullRetMatched(list, wanted, matched);
}

s_qel_canale* qelFunGetMatchChFull_PhCoords(const tag_qel_funzioni* list, _t_qel_funpos wanted,
                                            s32 id_in_device, u32 device_serial, e_tipo_ch_qel type) {
    // A negative index means no device coordinates, so serial and type are ignored too.
    if (id_in_device < 0) return qelFunGetMatchChFull(list, wanted);
    const u64 n = SlotValidi(list);
    const u32 idx = static_cast<u32>(id_in_device);
    for (u64 i = 0; i < n; ++i) {
        s_qel_canale* ch = &list->channels[i];
        const _t_qel_funpos f = ch->fp_code;
        if (ch->id_in_device != idx || ch->device_serial != device_serial) continue;
        // The type is not compared for a packet that contains the wanted function; origin and
        // content are enough.
        if (IsPacchetto(f) && qelConvMatchSottocampo(f.oggetto(), f.posizione(), wanted)) return ch;
        // Requires the whole identifier word to be equal, so zero fields are not wildcards here.
        if (f == wanted && ch->type == type) return ch;
    }
    return nullptr;
}

// ---------------------------------------------------------------------------
// Unit conversion data
// ---------------------------------------------------------------------------

float converti_uib_to_uiv(const s_converter_data* cd, float base) {
    if (cd == nullptr) return base;
    return cd->scale * base + cd->offset;
}

// Exact reverse order of converti_uib_to_uiv: (20 - 10) / 2 gives 5 again. The entry's scale must
// not be 0.
float converti_uiv_to_uib(const s_converter_data* cd, float value) {
    if (cd == nullptr) return value;
    return (value - cd->offset) / cd->scale;
}

bool qelFunUdmNomeUguale(const s_converter_data* cd, const char* text) {
    if (cd == nullptr) return false;
    text = OrVuoto(text);
    const size_t n = strnlen(cd->name, sizeof cd->name);
    // Comparing lengths first keeps a prefix from matching, and the bounded length allows a name
    // that fills all 8 bytes without a terminator.
    return strlen(text) == n && std::memcmp(cd->name, text, n) == 0;
}

// Picks the first row that fits quantity and object, where a row's object 0 or position 0 fits
// anything. Specific rows must therefore precede general ones, or they are never reached.
const s_uib_grandezza_fisica* qelFunGetUIVs(_t_qel_funpos fid) {
    const s_uib_grandezza_fisica* ultimo = nullptr;
    for (u32 i = 0; i < kNUM_UIB_GRANDEZZA_FISICA_UIV; ++i) {
        const s_uib_grandezza_fisica* row = &uib_grandezza_fisica_uiv[i];
        if (qelFunIsFineTabella(row->fid)) break;
        if (row->fid.grandezza() != fid.grandezza()) continue;
        if (row->fid.oggetto() != 0 && row->fid.oggetto() != fid.oggetto()) continue;
        if (row->fid.posizione() == fid.posizione() || row->fid.posizione() == 0) return row;
        // Right quantity and object but another position: kept as a fallback, the last such row
        // winning if no better one follows.
        ultimo = row;
    }
    return ultimo;
}

const s_converter_data* qelFunGetConvData(_t_qel_funpos fid, const char* unit) {
    const s_uib_grandezza_fisica* row = qelFunGetUIVs(fid);
    // A null unit gives the neutral entry, whereas an unknown unit gives the row's first entry
    // below.
    if (row == nullptr || unit == nullptr || row->num_udm <= 0) return NULL_udm_associate;
    const s_converter_data* cd = CercaUdm(row, unit);
    if (cd != nullptr) return SeguiAlias(row, cd);
    return &row->udm[0];
}

const s_converter_data* qelFunGetConvDataUIB(_t_qel_funpos fid) {
    const s_uib_grandezza_fisica* row = qelFunGetUIVs(fid);
    // Returns null instead of the neutral entry, so callers can tell that no unit data exists; the
    // conversion functions accept that null.
    if (row == nullptr || row->num_udm <= 0) return nullptr;
    return &row->udm[0];
}

// Converts in place and returns the same pointer; the reverse function undoes it when given the
// same fid and unit.
float* qelFunGetUivMisConv(_t_qel_funpos fid, const char* unit, float* value) {
    if (value == nullptr) return nullptr;
    *value = converti_uib_to_uiv(qelFunGetConvData(fid, unit), *value);
    return value;
}

float* qelFunGetUivMisConvReverse(_t_qel_funpos fid, const char* unit, float* value) {
    if (value == nullptr) return nullptr;
    *value = converti_uiv_to_uib(qelFunGetConvData(fid, unit), *value);
    return value;
}

const s_converter_data* qelFunCheckStringaUdmDefault(_t_qel_funpos fid, const char* unit8,
                                                     const char* unit16) {
    const s_uib_grandezza_fisica* row = qelFunGetUIVs(fid);
    if (row == nullptr || row->num_udm <= 0) return NULL_udm_associate;
    const s_converter_data* cd = CercaUdmDueForme(row, unit8, unit16);
    if (cd == nullptr) cd = &row->udm[0];
    // The alias is resolved for the fallback entry as well as for a match.
    return SeguiAlias(row, cd);
}

s32 qelFunGetNumDecimaliDefault(_t_qel_funpos fid, const char* unit8, const char* unit16) {
    // Dereferenced unchecked, so UdmPerDecimali has to yield an entry on each path.
    return UdmPerDecimali(fid, unit8, unit16)->ndec_default;
}

s32 qelFunGetNumDecimaliMax(_t_qel_funpos fid, const char* unit8, const char* unit16) {
    return UdmPerDecimali(fid, unit8, unit16)->ndec_max;
}

s32 qelFunGetNumDecimaliMin(_t_qel_funpos fid, const char* unit8, const char* unit16) {
    return UdmPerDecimali(fid, unit8, unit16)->ndec_min;
}

float qelFunGetValoreAutoCal(_t_qel_funpos fid) {
    // Only quantity and object are tested, so vertical acceleration gives -1 whatever its position
    // or side fields.
    if (fid.grandezza() == FID_PHI_ACCELERATION && fid.oggetto() == FID_OBJ_Z) return -1.0f;
    return 0.0f;
}
