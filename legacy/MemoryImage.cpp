/*
 * Converts a logger's raw memory image into a file held in m_out: a fixed header, channel records,
 * lap records, then each channel's samples together. The configuration yields the sampling
 * sequence, which tells the channel of each sample word. DecodeBlock then runs twice over the same
 * words. The first pass counts samples, builds the laps and lists the damaged segments; from these
 * the header step sizes m_out and assigns each channel its region, and the second pass fills the
 * regions. The steps share their state through members, so their order in SalvaDati_Tarnik
 * matters.
 */
#include "MemoryImage.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "FreqUtils.h"
#include "_tables_messaggi_vers500.h"

namespace {

const uint32_t kAssente = 0xFFFFFFFFu;
const size_t kBlocco = 0x10000;
const size_t kMaxBlocchiDati = 512;
const size_t kParoleFine = 256;  // consecutive erased words that end the data
const size_t kFinestraFine = 4096;
const uint16_t kCancellata = 0xFFFF;
const size_t kMaxErroriGiro = 32000;

// Parts of the configuration block, in the order of the structure table.
enum { kCmdConf, kSequenza, kPcConf, kTestiEstesi, kAbilitaEstesi, kAbilitaEstesi2 };

const size_t kIdentAt = 0x8000;
const size_t kFirmwareAt = 0xC0;
const int kCanaliBase = 24;
const int kCanaliEstesi = 64;
const size_t kPcConfLen = 60;

// Codes 24 to 31 and 250 upward carry no samples, so the 0xFF filler of the sequence is dropped
// here.
bool Porta(uint8_t code) {
    return code < 24 || (code >= 32 && code < 250);
}

void Put16(std::vector<uint8_t>& b, size_t at, uint16_t v) {
    b[at] = static_cast<uint8_t>(v);
    b[at + 1] = static_cast<uint8_t>(v >> 8);
}

void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

uint32_t Saturato(double v) {
    // The negated test also catches not a number. Both limits are needed because casting an
    // out-of-range double to an integer is undefined.
    if (!(v > 0)) return 0;
    if (v >= 4294967295.0) return 0xFFFFFFFFu;
    return static_cast<uint32_t>(v);
}

}  // namespace

// Each row holds a key, then the offsets and lengths of the parts in enum order. The first row
// must stay the default, since LeggiFileDat falls back to it when no key matches.
const CMvqvers500::SStruttura CMvqvers500::INDIRIZZI_STRUTTURE_MEM[] = {
    {3, {0, 200, 0x1800, kAssente, kAssente, kAssente}, {212, 5000, 1440, 0, 0, 0}},
    {5, {0, 200, 0x1800, kAssente, kAssente, kAssente}, {212, 5000, 1440, 0, 0, 0}},
    {7, {0, 200, 0x1800, 0x8A0, 0x1E10, 0x1F10}, {212, 2000, 1440, 3840, 192, 192}},
    {9, {0, 200, 0x1800, kAssente, kAssente, kAssente}, {212, 5000, 1440, 0, 0, 0}},
    {10, {0, 200, 0x1800, kAssente, kAssente, kAssente}, {212, 5000, 1440, 0, 0, 0}},
};

CMvqvers500::CMvqvers500(const std::string& appDir) : m_appDir(appDir) {}

CMvqvers500::~CMvqvers500() {
    CloseAllPoint();
}

void CMvqvers500::CloseAllPoint() {
    // Swapping with an empty vector releases the memory, which clear() would not promise. m_out is
    // left alone, as it holds the result.
    std::vector<uint8_t>().swap(m_img);
    std::vector<uint8_t>().swap(m_seq);
}

void CMvqvers500::GetMessageTarnik(int code, std::string& text, std::string& key, std::string& table) const {
    // An unknown code gets the last entry of the table, so that entry has to remain the generic
    // one.
    const SMessaggioVers500* m = &kMessaggiVers500[kNumMessaggiVers500 - 1];
    for (unsigned i = 0; i < kNumMessaggiVers500; ++i)
        if (kMessaggiVers500[i].code == code) {
            m = &kMessaggiVers500[i];
            break;
        }
    text = m->text;
    key = m->key;
    table = "MSG_TABLE";
}

uint32_t CMvqvers500::Tarnik_Dword2Version(uint32_t w) {
    // Reorders the bytes so that versions compare as plain numbers: 0x00030100 becomes 0x010300.
    // The lowest byte of w is dropped.
    return ((w >> 8) & 0xFF) << 16 | ((w >> 16) & 0xFF) << 8 | ((w >> 24) & 0xFF);
}

int CMvqvers500::GetTipoLoggerTs2(uint32_t t) {
    switch (t) {
        case 37:
        case 38:
        case 42:
        case 49:
        case 50:
            return 7;
        case 22:
        case 23:
        case 44:
            return 9;
        case 24:
        case 25:
        case 41:
        case 43:
        case 46:
        case 10001:
        case 10002:
            return 10;
        default:
            return 3;
    }
}

uint32_t CMvqvers500::Conf32(size_t at) const {
    uint32_t v = 0;
    // Goes from the highest address down, so the byte at the lowest address ends up least
    // significant.
    for (int i = 3; i >= 0; --i) v = v << 8 | Conf(at + i);
    return v;
}

int CMvqvers500::SalvaDati_Tarnik(const std::vector<uint8_t>& image, int memoryKind, int* error) {
    *error = 0;
    CloseAllPoint();
    m_out.clear();
    // Channels: the enabled base channels and, for memory kind 7, the
    // enabled extension channels.
    const auto at = [&](size_t i) -> uint8_t { return i < image.size() ? image[i] : 0; };
    int canali = 0;
    for (int i = 0; i < kCanaliBase; ++i) canali += at(i) != 0;
    if (memoryKind == 7)
        for (int i = 0; i < kCanaliEstesi; ++i) canali += at(0x1E10 + i) != 0;
    // With no channel enabled the call ends with error 1001 before the image is copied.
    if (canali == 0) {
        *error = 1001;
        return 0;
    }
    try {
        m_img.assign(image.begin(), image.begin() + std::min(image.size(), kMaxImmagine));
        LeggiFileDat(memoryKind);
        RecuperaInitFileDAT(memoryKind);
        IniziaVariabili();
        DecodeBlock(false);
        CheckUltimoGiro();
        CalcoliFinali();
        TrovaMigliorGiro();
        BufferConfToDescmis();
        PreparaFileHeaderTarnik(memoryKind);
        // Only the position, segment number and checksum restart. The counts, laps and bad
        // segments of the first pass must survive, since the second pass and the header depend on
        // them.
        IniziaVariabiliPassata2();
        DecodeBlock(true);
    } catch (const std::bad_alloc&) {
        // Any step above may run out of memory, so partial laps and output are discarded before
        // error 1002 is reported.
        CloseAllPoint();
        m_giri.clear();
        m_bad.clear();
        std::vector<uint8_t>().swap(m_out);
        *error = 1002;
        return 0;
    }
    CloseAllPoint();
    return 1;
}

void CMvqvers500::LeggiFileDat(int memoryKind) {
    m_set = GetTipoLoggerTs2(Conf32(kIdentAt + 4));
    const SStruttura* s = &INDIRIZZI_STRUTTURE_MEM[0];
    for (const auto& r : INDIRIZZI_STRUTTURE_MEM)
        if (static_cast<int>(r.key) == m_set) s = &r;
    // Extension channels need both memory kind 7 from the caller and a structure row that has an
    // enable table for them.
    m_estese = memoryKind == 7 && s->at[kAbilitaEstesi] != kAssente;
    // The sequence as stored; entries past the table read as skipped codes.
    m_seq.assign(5000, 0xFF);
    for (uint32_t i = 0; i < s->len[kSequenza] && i < m_seq.size(); ++i)
        m_seq[i] = Conf(s->at[kSequenza] + i);
    m_testiEstesiAt = s->at[kTestiEstesi];
    m_abilitaEstesiAt = s->at[kAbilitaEstesi];
}

void CMvqvers500::RecuperaInitFileDAT(int memoryKind) {
    m_fwVersion = Tarnik_Dword2Version(Conf32(kFirmwareAt));
    // Firmware below 0x10300 has its data start at 0x6000; later versions start one whole block
    // in.
    m_inizioDati = m_fwVersion < 0x10300 ? 0x6000 : kBlocco;
    size_t len;
    if (memoryKind == 5 || memoryKind == 9 || memoryKind == 10)
        len = 500;
    else if (memoryKind == 7)
        len = 1000;
    else {
        // Other kinds use 4000 entries, unless a base channel code appears among the last 1000;
        // then all 5000 count.
        len = 4000;
        for (size_t i = 4000; i < 5000; ++i)
            if (m_seq[i] < 24) len = 5000;
    }
    // Only the entries that carry samples are kept, in order.
    std::vector<uint8_t> porta;
    m_sps = 0;
    for (size_t i = 0; i < len; ++i) {
        const uint8_t c = m_seq[i];
        if (!Porta(c)) continue;
        porta.push_back(c);
        // m_sps is the number of samples per second, used to turn sample counts into time. Codes
        // from 32 up count towards it only for memory kind 7.
        if (c < 24 || memoryKind == 7) ++m_sps;
    }
    m_seq.swap(porta);
}

void CMvqvers500::IniziaVariabili() {
    m_pos = 0;
    m_segmento = 1;
    m_sum = 0;
    std::memset(m_count, 0, sizeof m_count);
    m_totale = 0;
    m_campioniGiro = 0;
    m_tempoTotale = 0;
    m_errori = 0;
    m_erroriGiro = 0;
    m_ultimoLap = false;
    m_giri.clear();
    m_bad.clear();
    m_corrente = SGiro();
}

void CMvqvers500::IniziaVariabiliPassata2() {
    m_pos = 0;
    m_segmento = 1;
    m_sum = 0;
}

bool CMvqvers500::CheckFineDati(std::vector<uint16_t>& words, size_t at) const {
    // The run of erased words from at: long enough, it ends the data; else its
    // words are erased to zero and decode as samples.
    size_t n = 0;
    // Positions past the end count as erased, so a tail of fewer than 256 erased words still ends
    // the data.
    while (n < kParoleFine && n < kFinestraFine && (at + n >= words.size() || words[at + n] == kCancellata))
        ++n;
    if (n >= kParoleFine) return true;
    // Clearing the whole short run in place keeps the decoder from testing its remaining words
    // again.
    for (size_t i = at; i < at + n && i < words.size(); ++i) words[i] = 0;
    return false;
}

uint32_t CMvqvers500::CalcolaTempoGirosuCampioni(uint32_t campioni) const {
    if (m_sps == 0 || campioni < 2) return 0;
    // The result is in milliseconds: 101 samples at 100 per second give 1000 * 99.5 / 100 = 995.
    return Saturato(1000.0 * (campioni - 1.5) / m_sps);
}

void CMvqvers500::VerificaSetTempoGiro(uint32_t tempo, uint16_t numero, uint8_t tipo, uint16_t flag,
                                       uint16_t run) {
    // Starts from m_corrente because it already holds the split times collected since the previous
    // lap.
    SGiro g = m_corrente;
    g.tempo = tempo;
    g.numero = numero;
    g.tipo = tipo;
    g.flag = flag;
    g.run = run;
    g.campioni = m_campioniGiro;
    if (m_sps > 0) {
        const uint32_t t = CalcolaTempoGirosuCampioni(m_campioniGiro);
        const uint32_t diff = t > tempo ? t - tempo : tempo - t;
        // A recorded time more than 500 ms away from the one the samples imply is replaced by it,
        // and bit 0x8000 of the flag marks the change. At 100 samples per second, 6001 samples
        // imply 59995 ms, so a recorded 61000 is replaced.
        if (diff > 500) {
            g.tempo = t;
            g.flag |= 0x8000;
        }
    }
    // A lap starts at the summed time of the laps before it, limited to 32 bits. Once kMaxGiri
    // laps are stored, each new one overwrites the last.
    g.tInit = static_cast<uint32_t>(std::min<uint64_t>(m_tempoTotale, 0xFFFFFFFFu));
    m_tempoTotale += g.tempo;
    if (m_giri.size() < kMaxGiri)
        m_giri.push_back(g);
    else
        m_giri.back() = g;
    m_campioniGiro = 0;
    m_erroriGiro = 0;
    m_corrente = SGiro();
}

void CMvqvers500::CheckUltimoGiro() {
    // Data ending in a 0xD2 record needs no closing. Otherwise what follows the last lap becomes a
    // lap of type 10, numbered one higher and in the same run; without earlier laps both are 1.
    if (m_ultimoLap) return;
    const uint16_t numero = static_cast<uint16_t>(m_giri.empty() ? 1 : m_giri.back().numero + 1);
    VerificaSetTempoGiro(CalcolaTempoGirosuCampioni(m_campioniGiro), numero, 10, 0,
                         m_giri.empty() ? 1 : m_giri.back().run);
}

void CMvqvers500::DecodeBlock(bool second) {
    // The data words, at most 512 blocks; past them the memory reads as erased.
    const size_t from = std::min(m_inizioDati, m_img.size());
    size_t n = (m_img.size() - from) / 2;
    n = std::min(n, kMaxBlocchiDati * kBlocco / 2);
    // The second pass stops where the first one ended, so it meets the same words and segments.
    if (second) n = std::min(n, m_finePassata);
    std::vector<uint16_t> w(n);
    for (size_t i = 0; i < n; ++i)
        w[i] = static_cast<uint16_t>(m_img[from + 2 * i] | m_img[from + 2 * i + 1] << 8);
    // Reading past the end yields erased words, so a multi-word record cut off at the tail cannot
    // overrun the buffer.
    const auto W = [&](size_t i) -> uint16_t { return i < w.size() ? w[i] : kCancellata; };
    const auto bad = [&](uint32_t seg) {
        // The list stays sorted and free of duplicates because the second pass searches it with
        // binary_search.
        auto it = std::lower_bound(m_bad.begin(), m_bad.end(), seg);
        if (it != m_bad.end() && *it == seg) return;
        m_bad.insert(it, seg);
    };
    // Closes a segment. Errors are noted in the first pass only, but the number advances in both,
    // so that a segment has the same number when its samples are written.
    const auto segno = [&](bool errato) {
        if (!second && errato) {
            bad(m_segmento);
            ++m_errori;
            m_erroriGiro = std::min<uint32_t>(m_erroriGiro + 1, kMaxErroriGiro);
        }
        ++m_segmento;
    };
    const auto somma = [&](uint16_t x) { m_sum = static_cast<uint8_t>(m_sum + (x & 0xFF) + (x >> 8)); };

    size_t p = 0;
    for (;;) {
        if (second && p >= m_finePassata) break;
        uint16_t x = W(p);
        if (x == kCancellata) {
            if (p >= w.size() || CheckFineDati(w, p)) break;
            // x was read before CheckFineDati cleared the word, so it has to be zeroed too.
            x = 0;
        }
        const uint8_t a = static_cast<uint8_t>(x & 0xFF), b = static_cast<uint8_t>(x >> 8);
        // The high byte selects the record: 0x90, 0xD0, 0xD1 and 0xD2 are control records of 1, 1,
        // 4 and 6 words, and any other value is a sample.
        if (b == 0x90) {
            somma(x);
            m_ultimoLap = false;
            if (a == 0) {
                segno(m_pos != 0);
                m_pos = 0;
            } else if (!second) {
                const uint16_t numero = static_cast<uint16_t>(m_giri.empty() ? 1 : m_giri.back().numero + 1);
                // The marker carries no time, so 0 is passed and the sample count supplies the
                // time once it exceeds 500 ms.
                VerificaSetTempoGiro(0, numero, a, 0, m_giri.empty() ? 1 : m_giri.back().run);
            }
            ++p;
        } else if (b == 0xD0) {
            m_ultimoLap = false;
            // The low byte must equal the sum of the bytes since the last reset, and the sequence
            // must be at its start. After 0x0102 and 0x0304 the sum is 10, so 0xD00A closes the
            // segment without error.
            segno(a != m_sum || m_pos != 0);
            m_sum = 0;
            m_pos = 0;
            ++p;
        } else if (b == 0xD1) {
            m_ultimoLap = false;
            for (size_t k = 0; k < 4; ++k) somma(W(p + k));
            p += 4;
        } else if (b == 0xD2) {
            uint16_t r[6];
            for (size_t k = 0; k < 6; ++k) r[k] = W(p + k);
            // The sixth word stays out of the sum because its low byte is the checksum; its high
            // byte is the run number.
            for (size_t k = 0; k < 5; ++k) somma(r[k]);
            const uint8_t tipo = a;
            if (tipo == 2 || tipo == 3 || tipo == 4 || tipo == 5 || tipo == 7) m_pos = 0;
            segno(static_cast<uint8_t>(r[5] & 0xFF) != m_sum);
            m_sum = 0;
            if (!second) {
                const uint32_t tempo = static_cast<uint32_t>(r[2]) | static_cast<uint32_t>(r[3]) << 16;
                if (tipo == 14 || tipo == 15) {
                    // For types 14 and 15 the top four bits give the split number from 1: 0x3005
                    // selects index 2. Values outside 1 to 10 go to index 0.
                    int idx = (r[1] >> 12) - 1;
                    if (idx < 0 || idx > 9) idx = 0;
                    m_corrente.intermedi[idx] = tempo;
                } else if (m_campioniGiro > 0) {
                    // A lap is stored only if samples arrived since the previous one. The low 12
                    // bits give its number, and types above 13 become 10.
                    VerificaSetTempoGiro(tempo, static_cast<uint16_t>(r[1] & 0x0FFF), tipo < 14 ? tipo : 10,
                                         r[4], static_cast<uint16_t>(r[5] >> 8));
                }
            }
            m_ultimoLap = true;
            p += 6;
        } else {
            somma(x);
            m_ultimoLap = false;
            // Without a sequence a sample has no channel, and the modulo below would divide by
            // zero.
            if (!m_seq.empty()) {
                const uint8_t ch = m_seq[m_pos];
                m_pos = (m_pos + 1) % m_seq.size();
                if (second) {
                    // Channels left out of the file have an empty region, so their samples advance
                    // the sequence but are not written.
                    if (m_regione[ch] < m_fineRegione[ch]) {
                        // A segment's error shows only at its end, so the list from the first pass
                        // is needed to write its samples as 0.
                        const bool zero = std::binary_search(m_bad.begin(), m_bad.end(), m_segmento);
                        Put16(m_out, m_regione[ch], zero ? 0 : x);
                        m_regione[ch] += 2;
                    }
                } else {
                    ++m_count[ch];
                    ++m_totale;
                    ++m_campioniGiro;
                }
            }
            ++p;
        }
    }
    if (!second) m_finePassata = p;
}

void CMvqvers500::CalcoliFinali() {
    m_kind3n = m_kind4n = 0;
    for (auto& g : m_giri) {
        if (g.tipo == 3) ++m_kind3n;
        if (g.tipo == 4) ++m_kind4n;
    }
}

void CMvqvers500::TrovaMigliorGiro() {
    m_migliore = -1;
    // Type 1 laps are tried first; other types count only if there are none. The strict comparison
    // keeps the earliest of equal times, and without laps the index stays -1.
    for (int pass = 0; pass < 2 && m_migliore < 0; ++pass)
        for (size_t i = 0; i < m_giri.size(); ++i) {
            if (pass == 0 && m_giri[i].tipo != 1) continue;
            if (m_migliore < 0 || m_giri[i].tempo < m_giri[m_migliore].tempo)
                m_migliore = static_cast<int>(i);
        }
}

void CMvqvers500::BufferConfToDescmis() {
    m_canali.clear();
    for (int i = 0; i < kCanaliBase; ++i)
        if (Conf(i) != 0 && Conf(48 + i) != 10) m_canali.push_back(i);
    if (m_estese)
        for (int i = 0; i < kCanaliEstesi; ++i)
            if (Conf(m_abilitaEstesiAt + i) != 0) m_canali.push_back(32 + i);
}

void CMvqvers500::PreparaFileHeaderTarnik(int memoryKind) {
    const size_t nm = m_canali.size(), ng = m_giri.size();
    uint64_t campioni = 0;
    // Only stored channels count towards the file size, while m_totale, used for the duration at
    // offset 104, includes every decoded sample.
    for (int c : m_canali) campioni += m_count[c];
    m_inizioCampioni = kTestataFissa + kDescMisura * nm + kDatiGiro * ng;
    m_out.assign(m_inizioCampioni + 2 * campioni, 0);

    // Test record.
    Put16(m_out, 0, 0x4D56);
    Put16(m_out, 2, 500);
    uint64_t durata = 0;
    for (const auto& g : m_giri) durata += g.tempo;
    Put32(m_out, 84, static_cast<uint32_t>(std::min<uint64_t>(m_out.size(), 0xFFFFFFFFu)));
    Put32(m_out, 88, static_cast<uint32_t>(std::min<uint64_t>(durata, 0xFFFFFFFFu)));
    Put32(m_out, 92, static_cast<uint32_t>(std::min<uint64_t>(4 * campioni, 0xFFFFFFFFu)));
    Put16(m_out, 96, static_cast<uint16_t>(nm));
    Put16(m_out, 98, static_cast<uint16_t>(ng));
    Put16(m_out, 100, static_cast<uint16_t>(nm));
    Put16(m_out, 102, 0);
    Put32(m_out, 104, m_sps ? Saturato(1000.0 * static_cast<double>(m_totale) / m_sps) : 0);
    m_out[120] = static_cast<uint8_t>(memoryKind);
    Put32(m_out, 124, static_cast<uint32_t>(std::min<uint64_t>(2 * campioni, 0xFFFFFFFFu)));
    if (m_migliore >= 0) {
        Put16(m_out, 128, m_giri[m_migliore].numero);
        Put32(m_out, 130, m_giri[m_migliore].tempo);
        Put16(m_out, 134, m_giri[m_migliore].run);
    } else {
        Put32(m_out, 130, 0xFFFFFFFFu);
    }
    Put16(m_out, 136, m_kind3n);
    Put16(m_out, 138, m_kind4n);
    m_out[140] = Conf(72);
    m_out[141] = Conf(73);
    m_out[142] = Conf(74);
    m_out[143] = Conf(146);
    Put32(m_out, 144, Conf32(kFirmwareAt));
    Put32(m_out, 148, Conf32(kIdentAt + 24));
    Put32(m_out, 152, Conf32(kIdentAt + 16));

    // Measure records: name, unit, count, frequency code, gain 1, offset 0,
    // channel code, enable value.
    size_t at = kTestataFissa;
    for (int c : m_canali) {
        size_t testo;
        uint8_t abilita;
        if (c < kCanaliBase) {
            // Text records are 60 bytes apart: channel 2 is read from 0x1800 + 120. Extension
            // codes start at 32, which is subtracted before indexing.
            testo = 0x1800 + kPcConfLen * c;
            abilita = Conf(c);
        } else {
            testo = m_testiEstesiAt == kAssente ? kAssente : m_testiEstesiAt + kPcConfLen * (c - 32);
            abilita = Conf(m_abilitaEstesiAt + c - 32);
        }
        if (testo != kAssente)
            for (size_t k = 0; k < 30; ++k) m_out[at + k] = Conf(testo + k);
        // Bytes 19 and 29 are forced to zero so that name and unit end even when the stored text
        // fills its field.
        m_out[at + 19] = 0;
        m_out[at + 29] = 0;
        m_out[at + 58] = abilita;
        Put16(m_out, at + 90, static_cast<uint16_t>(c));
        uint32_t hz = 0;
        // The sequence spans one second, so the number of times a channel appears in it is its
        // rate in Hz.
        for (uint8_t s : m_seq) hz += s == c;
        short code = 0, interval = 0;
        if (!CFreqUtils::GetCodeFromHertz(static_cast<short>(std::min<uint32_t>(hz, 30000)), code, interval))
            code = 0;
        Put16(m_out, at + 94, static_cast<uint16_t>(code < 0 ? 0 : code));
        Put32(m_out, at + 96, m_count[c]);
        const float uno = 1.0f;
        uint32_t u;
        std::memcpy(&u, &uno, 4);
        Put32(m_out, at + 156, u);
        at += kDescMisura;
    }
    // Lap records.
    for (const auto& g : m_giri) {
        Put32(m_out, at + 0, g.tInit);
        Put32(m_out, at + 4, g.tempo);
        Put16(m_out, at + 16, g.numero);
        Put32(m_out, at + 34, g.campioni);
        m_out[at + 38] = g.tipo;
        Put16(m_out, at + 83, g.run);
        Put16(m_out, at + 112, 1);
        Put16(m_out, at + 120, g.flag);
        for (int k = 0; k < 10; ++k) Put32(m_out, at + 140 + 4 * k, g.intermedi[k]);
        at += kDatiGiro;
    }
    // Regions of the stored channels, in code order.
    size_t r = m_inizioCampioni;
    // Clearing both arrays gives every channel not listed an empty region, which the second pass
    // relies on to skip it.
    std::memset(m_regione, 0, sizeof m_regione);
    std::memset(m_fineRegione, 0, sizeof m_fineRegione);
    for (int c : m_canali) {
        m_regione[c] = r;
        // Samples take two bytes, so after a channel with 100 of them the next region starts 200
        // bytes further on.
        r += 2 * static_cast<size_t>(m_count[c]);
        m_fineRegione[c] = r;
    }
}
