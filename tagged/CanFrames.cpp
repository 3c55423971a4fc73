/*
 * Gathers the frames of one record in a map ordered by number and lays them out again as one '('
 * ... ')' record in m_ricostruito. Frames are kept as pointers, so the bytes passed to
 * AggiungiFrame must outlive the rebuild. The rebuilding methods take whatever the map holds, so
 * IsCompleto has to be asked first. Each of them overwrites the previous result.
 */
#include "CanFrames.h"

#include <cstring>

SCan::SCan() : m_highestFrame(-1), m_ultimoSenzaCompletare(false) {}

SCan::EsitoFrame SCan::AggiungiFrame(u16 numero, const u8* data, u32 len) {
    EsitoFrame esito = kMemorizzato;
    // A repeated frame 0 therefore restarts the assembly instead of counting as a duplicate. A
    // frame 0 that merely arrives after frame 1 is stored normally, unless a last frame was
    // already noted as incomplete.
    if (numero == 0 && (m_frames.count(0) != 0 || m_ultimoSenzaCompletare)) {
        Reset();
        esito = kRiavviato;
    } else if (m_frames.count(numero) != 0) {
        return kDoppio;
    }
    m_frames[numero] = SCanMsg{data, len};
    if (numero > m_highestFrame) m_highestFrame = numero;
    return esito;
}

bool SCan::IsCompleto() const {
    // Map keys are unique, so a gap leaves the size too small: frames 0, 1, 3 give 3 - 1 = 2
    // against 3. With no frames, -1 equals -1 and the answer is true.
    return m_highestFrame == static_cast<s32>(m_frames.size()) - 1;
}

void SCan::Reset() {
    m_frames.clear();
    m_ricostruito.clear();
    m_highestFrame = -1;
    m_ultimoSenzaCompletare = false;
}

void SCan::AppendiDati(u32 skip) {
    bool primo = true;
    for (const auto& f : m_frames) {
        const u32 da = primo ? (skip < f.second.len ? skip : f.second.len) : 0;
        m_ricostruito.insert(m_ricostruito.end(), f.second.data + da, f.second.data + f.second.len);
        primo = false;
    }
}

void SCan::CostruisciConIndice(u8 kind, u16 index) {
    m_ricostruito.clear();
    if (m_frames.empty()) return;
    const SCanMsg& primo = m_frames.begin()->second;
    const u32 t = primo.len < 4 ? primo.len : 4;
    m_ricostruito.push_back('(');
    m_ricostruito.push_back(kind);
    m_ricostruito.insert(m_ricostruito.end(), primo.data, primo.data + t);
    // The index is not in the frame data, so it goes in after the time, low byte first: 0x0123
    // becomes 23 01.
    m_ricostruito.push_back(static_cast<u8>(index & 0xFF));
    m_ricostruito.push_back(static_cast<u8>(index >> 8));
    AppendiDati(t);
    m_ricostruito.push_back(')');
}

bool SCan::NumeroGruppo(u16& numero) const {
    if (m_frames.empty()) return false;
    const SCanMsg& primo = m_frames.begin()->second;
    if (primo.len < 6) return false;
    std::memcpy(&numero, primo.data + 4, sizeof numero);
    return true;
}

void SCan::CostruisciG() {
    m_ricostruito.clear();
    m_ricostruito.push_back('(');
    m_ricostruito.push_back('G');
    // Nothing is skipped or inserted, because time and group number already lead the first frame's
    // data.
    AppendiDati(0);
    m_ricostruito.push_back(')');
}

void SCan::CostruisciM(u16 index, u32 size) {
    m_ricostruito.clear();
    if (m_frames.empty() || size == 0) return;
    const SCanMsg& primo = m_frames.begin()->second;
    const u32 t = primo.len < 4 ? primo.len : 4;
    // The data after the time: the first value, then the rest.
    std::vector<u8> dati;
    for (auto it = m_frames.begin(); it != m_frames.end(); ++it) {
        const u32 da = it == m_frames.begin() ? t : 0;
        dati.insert(dati.end(), it->second.data + da, it->second.data + it->second.len);
    }
    const size_t primoValore = dati.size() < size ? dati.size() : size;
    const size_t resto = dati.size() - primoValore;
    // With 10 data bytes and size 2, 8 remain after the first value, giving 8 / 2 + 1 = 5.
    const u16 count = static_cast<u16>(resto / size + 1);
    m_ricostruito.push_back('(');
    m_ricostruito.push_back('M');
    m_ricostruito.insert(m_ricostruito.end(), primo.data, primo.data + t);
    m_ricostruito.push_back(static_cast<u8>(index & 0xFF));
    m_ricostruito.push_back(static_cast<u8>(index >> 8));
    m_ricostruito.push_back(static_cast<u8>(count & 0xFF));
    m_ricostruito.push_back(static_cast<u8>(count >> 8));
    // Values carried as v0 v1 v2 are written v1 v2 v0.
    m_ricostruito.insert(m_ricostruito.end(), dati.begin() + primoValore, dati.end());
    m_ricostruito.insert(m_ricostruito.end(), dati.begin(), dati.begin() + primoValore);
    m_ricostruito.push_back(')');
}
