/*
 * Finds, checks and builds tags, whose footer repeats the name and holds a 16-bit sum of the
 * payload. The buffer scanners share TagValido, which tests one position and leaves the sum for
 * last, while ScansionaFile applies the same tests through a moving window. A position without a
 * tag advances the scan by one byte or by what the handler asks. A found tag is skipped whole, so
 * tags nested in its payload are not reported. One CSomme object serves a whole pass and relies on
 * ascending positions to stay cheap.
 */
#include "AtomTagDecoderBin.h"

#include <algorithm>

#include <cstring>
#include <new>
#include <vector>

#include "FinestraFile.h"

namespace {

const u32 kHeader = 12;
const u32 kFooter = 8;
const u32 kMinTag = kHeader + kFooter;
const u32 kStop = 0xFFFFFFFFu;

// Assembles the value low byte first, whatever the machine's byte order or the alignment of p;
// bytes 2C 01 00 00 give 300.
u32 LeggiU32(const u8* p) {
    return static_cast<u32>(p[0]) | static_cast<u32>(p[1]) << 8 | static_cast<u32>(p[2]) << 16 |
           static_cast<u32>(p[3]) << 24;
}

u16 LeggiU16(const u8* p) {
    return static_cast<u16>(p[0] | p[1] << 8);
}

void ScriviU32(u8* p, u32 v) {
    p[0] = static_cast<u8>(v);
    p[1] = static_cast<u8>(v >> 8);
    p[2] = static_cast<u8>(v >> 16);
    p[3] = static_cast<u8>(v >> 24);
}

// The 32-bit sum may wrap without harm to the 16-bit checksum, because 65536 divides 2^32. A null
// pointer counts as 0, which lets a failed window read pass through until its flag is checked.
u32 Somma(const u8* p, u32 n) {
    u32 s = 0;
    if (!p) return 0;
    for (u32 i = 0; i < n; ++i) s += p[i];
    return s;
}

// Reads up to h[11], so 12 bytes must be accessible. Bytes 2 to 5 hold the name, 6 to 9 the length
// and 10 the version.
bool MarcatoriHeader(const u8* h) {
    return h[0] == '<' && h[1] == 'h' && h[11] == '>';
}

bool MarcatoriFooter(const u8* f) {
    return f[0] == '<' && f[7] == '>';
}

// The bytes match the name's characters up to its terminator; a null name
// matches anything.
bool NomeCorrisponde(const u8* b, const char* name) {
    if (!name) return true;
    for (int i = 0; i < 4; ++i) {
        // A shorter name is a prefix: "AC" accepts the bytes of "ACD", which NomeEsatto refuses.
        if (name[i] == '\0') return true;
        if (b[i] != static_cast<u8>(name[i])) return false;
    }
    return true;
}

// All four bytes equal the name padded with zero bytes.
bool NomeEsatto(const u8* b, const char* name, size_t len) {
    if (len > 4) return false;
    for (size_t i = 0; i < 4; ++i) {
        const u8 c = i < len ? static_cast<u8>(name[i]) : 0;
        if (b[i] != c) return false;
    }
    return true;
}

bool NomeEsatto(const u8* b, const char* name) {
    if (!name) return true;
    // Counting stops at 5, enough to reject a name that is too long without reading more of it.
    size_t len = 0;
    while (len < 5 && name[len] != '\0') ++len;
    return NomeEsatto(b, name, len);
}

bool NomeInLista(const u8* b, const std::list<std::string>& names) {
    for (const std::string& n : names)
        if (NomeEsatto(b, n.data(), n.size())) return true;
    return false;
}

// The footer name repeats the header name up to and including its first
// zero byte.
bool NomiCoincidono(const u8* h, const u8* f) {
    for (int i = 0; i < 4; ++i) {
        if (f[i] != h[i]) return false;
        // Bytes after the first zero are not compared and may differ between header and footer.
        if (h[i] == 0) return true;
    }
    return true;
}

std::string NomeDa(const u8* b) {
    size_t n = 0;
    while (n < 4 && b[n] != 0) ++n;
    return std::string(reinterpret_cast<const char*>(b), n);
}

// Bytes of a buffer for the sums.
struct SBytesBuffer {
    const u8* buf;
    const u8* Byte(u64 da, u32) const { return buf + da; }
};

// Bytes of a file read through a window: the held ones in place, the others
// read a block at a time.
struct SBytesFinestra {
    CFinestraFile& file;
    bool* fallita;
    const u8* Byte(u64 da, u32 n) const {
        const u8* p = file.Leggi(da, n);
        if (p) return p;
        *fallita = true;
        return nullptr;
    }
};

// Payload sums modulo 65536. A table of the running sum every kPasso bytes
// is built as far as the candidates reach, so that each byte is added once
// for the table and a check adds at most 2 * kPasso bytes more: a scan
// meeting many long candidates stays linear in the buffer. The candidates
// come in ascending order, so the table starts at the first one's payload,
// starts again past its end, and forgets the entries behind them.
template <typename Bytes>
class CSomme {
  public:
    explicit CSomme(const Bytes& bytes) : m_bytes(bytes) {}

    u16 Di(u64 da, u64 n) {
        // Up to 128 bytes are added directly. A longer range is certain to contain a whole 64-byte
        // step, so a is below b from here on.
        if (n <= 2 * kPasso) return Diretta(da, static_cast<u32>(n));
        const u64 a = (da + kPasso - 1) / kPasso;  // first whole step
        const u64 b = (da + n) / kPasso;           // past the last whole step
        if (!Estendi(a, b)) return Diretta(da, n);
        // For da 100 and n 200, a is 2 and b is 4: 28 bytes up to 128, the table's difference for
        // 128 to 256, then 44 bytes up to 300.
        const u32 testa = SommaDi(da, static_cast<u32>(a * kPasso - da));
        const u32 coda = SommaDi(b * kPasso, static_cast<u32>(da + n - b * kPasso));
        // Both table values are modulo 65536, and so is their difference after the cast, even when
        // the running sum wrapped between them.
        return static_cast<u16>(testa + static_cast<u16>(m_tab[b - m_primo] - m_tab[a - m_primo]) + coda);
    }

  private:
    static const u64 kPasso = 64;

    u32 SommaDi(u64 da, u32 n) const {
        if (n == 0) return 0;
        return Somma(m_bytes.Byte(da, n), n);
    }

    u16 Diretta(u64 da, u64 n) const {
        u32 s = 0;
        while (n > 0) {
            const u32 k = n > 4096 ? 4096u : static_cast<u32>(n);
            s += SommaDi(da, k);
            da += k;
            n -= k;
        }
        return static_cast<u16>(s);
    }

    // The table from entry a to entry k (entry i: the sum of the bytes from
    // m_primo * kPasso up to i * kPasso).
    bool Estendi(u64 a, u64 k) {
        try {
            // Entry a must be in the table. When it lies before the start or past the end, the
            // table restarts at a instead of summing the bytes in between.
            if (m_tab.empty() || a < m_primo || a >= m_primo + m_tab.size()) {
                m_tab.assign(1, 0);
                m_primo = a;
            } else if (a - m_primo > 4096 && a - m_primo > m_tab.size() / 2) {
                // Dropping entries only when they outnumber the rest keeps the cost of moving the
                // remainder low. The new first entry need not be 0, because only differences are
                // used.
                m_tab.erase(m_tab.begin(), m_tab.begin() + static_cast<std::ptrdiff_t>(a - m_primo));
                m_primo = a;
            }
            while (m_primo + m_tab.size() <= k) {
                const u64 i = m_primo + m_tab.size() - 1;
                m_tab.push_back(static_cast<u16>(m_tab.back() + SommaDi(i * kPasso, kPasso)));
            }
        } catch (...) {
            // If the table cannot grow it is emptied, and Di adds the whole range directly
            // instead.
            m_tab.clear();
            return false;
        }
        return true;
    }

    Bytes m_bytes;
    u64 m_primo = 0;  // the step of m_tab[0]
    std::vector<u16> m_tab;
};

typedef CSomme<SBytesBuffer> CSommeBuffer;

enum class Prova { QualsiasiNome, UnNome, Lista };

// nome is used only with UnNome and nomi only with Lista; the list is borrowed and must outlive
// the search.
struct SCriterio {
    Prova prova;
    const char* nome;
    const std::list<std::string>* nomi;
};

// Whether a valid tag starts at p; the caller guarantees p + 12 <= size.
// Sums are 64-bit so that no length wraps.
bool TagValido(const u8* buf, u32 size, u64 p, const SCriterio& c, CSommeBuffer& somme, u32& n) {
    const u8* h = buf + p;
    if (!MarcatoriHeader(h)) return false;
    if (c.prova == Prova::UnNome && !NomeCorrisponde(h + 2, c.nome)) return false;
    if (c.prova == Prova::Lista && !NomeInLista(h + 2, *c.nomi)) return false;
    n = LeggiU32(h + 6);
    const u64 fine = p + kHeader + n;
    if (fine + kFooter > size) return false;
    const u8* f = buf + fine;
    if (!MarcatoriFooter(f)) return false;
    // The footer is held to the same criterion as the header. With QualsiasiNome there is no given
    // name, so it must repeat the header's.
    switch (c.prova) {
        case Prova::QualsiasiNome:
            if (!NomiCoincidono(h + 2, f + 1)) return false;
            break;
        case Prova::UnNome:
            if (!NomeCorrisponde(f + 1, c.nome)) return false;
            break;
        case Prova::Lista:
            if (!NomeInLista(f + 1, *c.nomi)) return false;
            break;
    }
    // The payload sum comes last because it is the costly test; n has been bounded by then, so the
    // range lies in the buffer.
    return LeggiU16(f + 5) == somme.Di(p + kHeader, n);
}

void Riempi(const u8* buf, u64 p, u32 n, STag& tag) {
    const u8* h = buf + p;
    tag.name = NomeDa(h + 2);
    tag.header = h;
    tag.payload = h + kHeader;
    tag.payloadLen = n;
    tag.totalLen = n + kMinTag;
    tag.version = h[10];
}

// Plain scan: offset just past the first matching tag at or after start, 0
// when there is none (the tag is then left as it was).
u32 Cerca(const u8* buf, u32 size, u32 start, const SCriterio& c, CSommeBuffer& somme, STag& tag) {
    // The guard also keeps size - kMinTag in the loop from wrapping below zero.
    if (!buf || size <= kMinTag) return 0;
    for (u64 p = start; p < size - kMinTag; ++p) {
        u32 n = 0;
        if (TagValido(buf, size, p, c, somme, n)) {
            Riempi(buf, p, n, tag);
            // At least 20, so 0 is free to mean that nothing was found.
            return static_cast<u32>(p + n + kMinTag);
        }
    }
    return 0;
}

u32 Cerca(const u8* buf, u32 size, u32 start, const SCriterio& c, STag& tag) {
    CSommeBuffer somme(SBytesBuffer{buf});
    return Cerca(buf, size, start, c, somme, tag);
}

template <typename Contenitore>
void CercaTutti(const u8* buf, u32 size, const SCriterio& c, Contenitore& tags) {
    // Tags are appended, and earlier contents of the container stay. Each search resumes just past
    // the tag found before.
    CSommeBuffer somme(SBytesBuffer{buf});
    STag tag;
    u32 p = 0;
    while ((p = Cerca(buf, size, p, c, somme, tag)) != 0) tags.push_back(tag);
}

// Callback scan from start: offset just past the next tag, 0 at the end of
// the buffer, kStop when a callback stopped the scan.
u32 CercaConHelper(const u8* buffer, u32 size, u32 start, IExternalHelper* handler, CSommeBuffer& somme) {
    if (!handler || !buffer || size <= kMinTag) return 0;
    const SCriterio c{Prova::QualsiasiNome, nullptr, nullptr};
    // 64 bits, so that a large skip from the handler ends the loop instead of wrapping around.
    u64 p = start;
    while (p < size - kMinTag) {
        u32 n = 0;
        if (!TagValido(buffer, size, p, c, somme, n)) {
            const u32 s = handler->MatchesWithNonTag(buffer, size, static_cast<u32>(p));
            if (s == kStop) return kStop;
            // A reply of 0 still moves one byte, or the scan would stay here for ever.
            p += s ? s : 1;
            continue;
        }
        STag tag;
        Riempi(buffer, p, n, tag);
        if (!handler->FoundTag(tag)) return kStop;
        return static_cast<u32>(p + n + kMinTag);
    }
    // The last 20 bytes cannot start a tag, but they may hold sample records.
    while (p < size) {
        const u32 s = handler->MatchesWithNonTag(buffer, size, static_cast<u32>(p));
        if (s == kStop) return kStop;
        p += s ? s : 1;
    }
    return 0;
}

// Whether a valid tag of any name starts at p of a file read through a
// window that holds [p, p + 12); the footer may lie past the held bytes.
bool TagValidoFinestra(CFinestraFile& file, u64 p, CSomme<SBytesFinestra>& somme, bool& fallita, u32& n) {
    const u8* h = file.Ptr(p);
    if (!MarcatoriHeader(h)) return false;
    n = LeggiU32(h + 6);
    const u64 fine = p + kHeader + n;
    if (fine + kFooter > file.Fine() && !file.Ha(fine + kFooter)) return false;
    // The footer is used in place when held, otherwise read separately; a failed read raises
    // fallita, which tells an unreadable file from a mere mismatch.
    const u8* f = fine + kFooter <= file.Fine() ? file.Ptr(fine) : file.Leggi(fine, kFooter);
    if (!f) {
        fallita = true;
        return false;
    }
    if (!MarcatoriFooter(f) || !NomiCoincidono(h + 2, f + 1)) return false;
    // Copied out before the sum, whose own reads go through the same window and could replace the
    // bytes behind f.
    const u16 atteso = LeggiU16(f + 5);
    // fallita is tested after the sum, since a failed block adds 0 and the total could still
    // match.
    return atteso == somme.Di(p + kHeader, n) && !fallita;
}

}  // namespace

EsitoScansione ScansionaFile(CFinestraFile& file, IHelperFinestra& handler) {
    if (!file.Ha(kMinTag + 1)) return EsitoScansione::Completa;
    bool fallita = false;
    CSomme<SBytesFinestra> somme(SBytesFinestra{file, &fallita});
    bool allaFine = file.AllaFine();
    u64 p = 0;
    while (p < file.Fine() || (!allaFine && file.Ha(p + 1))) {
        // At least 20 bytes beyond p, so that away from the file's end the 12 header bytes
        // TagValidoFinestra reads directly are held.
        const u64 oltre = std::max<u64>(handler.LetturaOltre(), kMinTag);
        // The stretch handed over ends oltre bytes before the held ones do,
        // or at the end of the file.
        if (!allaFine && p + oltre >= file.Fine()) {
            if (!file.Tieni(p, p + oltre + file.Passo())) return EsitoScansione::ErroreLettura;
            allaFine = file.AllaFine();
        }
        // With Fine() at 1000 and oltre at 100, the handler is given bytes up to 900 and may read
        // on to 1000.
        const u64 limite = allaFine ? file.Fine() : file.Fine() - oltre;
        if (p + kMinTag < file.Fine() || (!allaFine && file.Ha(p + kMinTag + 1))) {
            u32 n = 0;
            const bool valido = TagValidoFinestra(file, p, somme, fallita, n);
            // Tested before valido: an unreadable stretch must not be taken for a position without
            // a tag.
            if (fallita) return EsitoScansione::ErroreLettura;
            if (valido) {
                const u64 fine = p + n + kMinTag;
                // The whole tag must be held in one piece before the pointers in STag are made, as
                // FoundTag reads them from the window.
                if (!file.Tieni(p, fine) || file.Fine() < fine) return EsitoScansione::ErroreLettura;
                allaFine = file.AllaFine();
                STag tag;
                // Computed after Tieni, since Dati() and Origine() may differ once the window has
                // moved.
                Riempi(file.Dati(), p - file.Origine(), n, tag);
                if (!handler.FoundTag(tag)) return EsitoScansione::Fermata;
                p = fine;
                continue;
            }
        }
        const u32 s = handler.MatchesWithNonTag(file.Dati(), static_cast<u32>(limite - file.Origine()),
                                                static_cast<u32>(p - file.Origine()));
        if (s == kStop) return EsitoScansione::Fermata;
        p += s ? s : 1;
    }
    return EsitoScansione::Completa;
}

// ---------------------------------------------------------------------------
// Header and footer views

bool CPtrHeader::IsCoerentAnyName() const {
    return m_p && MarcatoriHeader(m_p);
}

bool CPtrHeader::IsCoerent(const char* name) const {
    return IsCoerentAnyName() && NomeCorrisponde(m_p + 2, name);
}

bool CPtrHeader::IsCoerent(const std::list<std::string>& names) const {
    return IsCoerentAnyName() && NomeInLista(m_p + 2, names);
}

bool CPtrHeader::IsCoerent(u32 name) const {
    // The number holds the first character in its low byte: "ACD" is 0x00444341.
    return IsCoerentAnyName() && LeggiU32(m_p + 2) == name;
}

void CPtrHeader::GetTagName(std::string& out) const {
    out = m_p ? NomeDa(m_p + 2) : std::string();
}

const u8* CPtrHeader::GetPtrTagName() const {
    return m_p ? m_p + 2 : nullptr;
}

u32 CPtrHeader::GetPayloadLen() const {
    return m_p ? LeggiU32(m_p + 6) : 0;
}

void CPtrHeader::SetPayloadLen(u32 len) {
    if (m_p) ScriviU32(m_p + 6, len);
}

u8 CPtrHeader::GetVersion() const {
    return m_p ? m_p[10] : 0;
}

bool CPtrFooter::IsCoerent(const char* name) const {
    return m_p && MarcatoriFooter(m_p) && NomeCorrisponde(m_p + 1, name);
}

bool CPtrFooter::IsCoerent(const std::list<std::string>& names) const {
    return m_p && MarcatoriFooter(m_p) && NomeInLista(m_p + 1, names);
}

bool CPtrFooter::IsCoerent(u32 name) const {
    return m_p && MarcatoriFooter(m_p) && LeggiU32(m_p + 1) == name;
}

bool CPtrFooter::VerifyChecksumOn(const u8* payload, u32 len) const {
    // Only the low 16 bits are stored, so a sum of 65836 matches a stored 300.
    return m_p && LeggiU16(m_p + 5) == static_cast<u16>(CalcolaChecksum(payload, len));
}

u32 CPtrFooter::CalcolaChecksum(const u8* payload, u32 len) {
    return Somma(payload, len);
}

// ---------------------------------------------------------------------------
// Header and footer images

namespace {

void ScriviNome(u8* dst, const char* name) {
    // Zeroing first pads a short name; characters beyond the fourth are dropped.
    std::memset(dst, 0, 4);
    if (!name) return;
    for (int i = 0; i < 4 && name[i] != '\0'; ++i) dst[i] = static_cast<u8>(name[i]);
}

}  // namespace

CHeader::CHeader(const char* name, u8 version, u32 len) {
    // Has to precede ScriviNome, because it clears the name.
    Inizializza(version, len);
    ScriviNome(m_b + 2, name);
}

CHeader::CHeader(u32 name, u8 version, u32 len) {
    Inizializza(version, len);
    ScriviU32(m_b + 2, name);
}

void CHeader::Inizializza(u8 version, u32 len) {
    m_b[0] = '<';
    m_b[1] = 'h';
    std::memset(m_b + 2, 0, 4);
    ScriviU32(m_b + 6, len);
    m_b[10] = version;
    m_b[11] = '>';
}

bool CHeader::IsCoerentAnyName() const {
    return MarcatoriHeader(m_b);
}

bool CHeader::IsCoerent(const char* name) const {
    return IsCoerentAnyName() && NomeEsatto(m_b + 2, name);
}

bool CHeader::IsCoerent(u32 name) const {
    return IsCoerentAnyName() && LeggiU32(m_b + 2) == name;
}

void CHeader::GetTagName(std::string& out) const {
    out = NomeDa(m_b + 2);
}

void CHeader::GetTagName(std::vector<char>& out) const {
    // Gives all four bytes with their zero padding, unlike the string overload, which stops at the
    // first zero.
    out.assign(m_b + 2, m_b + 6);
}

u32 CHeader::GetPayloadLen() const {
    return LeggiU32(m_b + 6);
}

void CHeader::SetPayloadLen(u32 len) {
    ScriviU32(m_b + 6, len);
}

u8 CHeader::GetVersion() const {
    return m_b[10];
}

CFooter::CFooter(const char* name, const u8* payload, u32 len) {
    m_b[0] = '<';
    ScriviNome(m_b + 1, name);
    // The sum covers the payload alone, not the name or the header. A sum of 300 is stored as 2C
    // 01.
    const u16 cs = static_cast<u16>(Somma(payload, len));
    m_b[5] = static_cast<u8>(cs);
    m_b[6] = static_cast<u8>(cs >> 8);
    m_b[7] = '>';
}

CFooter::CFooter(u32 name, const u8* payload, u32 len)
    : CFooter(static_cast<const char*>(nullptr), payload, len) {
    // Writing the name afterwards leaves the sum valid, since it does not cover the name.
    ScriviU32(m_b + 1, name);
}

bool CFooter::IsCoerentAnyName() const {
    return MarcatoriFooter(m_b);
}

bool CFooter::IsCoerent(const char* name) const {
    return IsCoerentAnyName() && NomeEsatto(m_b + 1, name);
}

bool CFooter::IsCoerent(u32 name) const {
    return IsCoerentAnyName() && LeggiU32(m_b + 1) == name;
}

bool CFooter::VerifyChecksumOn(const u8* payload, u32 len) const {
    return LeggiU16(m_b + 5) == static_cast<u16>(Somma(payload, len));
}

u32 CFooter::CalcolaChecksum(const u8* payload, u32 len) {
    return Somma(payload, len);
}

// ---------------------------------------------------------------------------
// Scanners

IAtomTagDecoderBin* IAtomTagDecoderBin::CreateMe() {
    // The caller owns the object and deletes it; the result is null when memory runs out.
    return new (std::nothrow) CAtomTagDecoder();
}

// Nothing is written to out or version until every test has passed, so a failure leaves both as
// they were. Only offset 0 is tried.
bool CAtomTagDecoder::DecodeTag(const u8* buffer, u32 size, const char* name, u8* out, u32 outLen,
                                u8& version) {
    if (!buffer || size <= kMinTag) return false;
    if (!out && outLen != 0) return false;
    if (!MarcatoriHeader(buffer) || !NomeCorrisponde(buffer + 2, name)) return false;
    if (LeggiU32(buffer + 6) != outLen) return false;
    if (static_cast<u64>(outLen) + kMinTag > size) return false;
    const u8* f = buffer + kHeader + outLen;
    if (!MarcatoriFooter(f) || !NomeCorrisponde(f + 1, name)) return false;
    if (LeggiU16(f + 5) != static_cast<u16>(Somma(buffer + kHeader, outLen))) return false;
    if (outLen) std::memcpy(out, buffer + kHeader, outLen);
    version = buffer[10];
    return true;
}

u32 CAtomTagDecoder::FindTag(const u8* buffer, u32 size, const char* name, std::vector<u8>& payload,
                             u8& version, u32 start) {
    if (!buffer) return 0;
    // Cleared before the search, so a miss leaves the vector empty, while version keeps its value.
    payload.clear();
    STag tag;
    const u32 r = Cerca(buffer, size, start, SCriterio{Prova::UnNome, name, nullptr}, tag);
    if (r != 0) {
        payload.assign(tag.payload, tag.payload + tag.payloadLen);
        version = tag.version;
    }
    return r;
}

u32 CAtomTagDecoder::FindTagPtr(const u8* buffer, u32 size, const std::list<std::string>& names, STag& tag,
                                u32 start) {
    return Cerca(buffer, size, start, SCriterio{Prova::Lista, nullptr, &names}, tag);
}

void CAtomTagDecoder::FindAllTagPtr(const u8* buffer, u32 size, const std::list<std::string>& names,
                                    std::vector<STag>& tags) {
    CercaTutti(buffer, size, SCriterio{Prova::Lista, nullptr, &names}, tags);
}

void CAtomTagDecoder::FindAllTagPtr(const u8* buffer, u32 size, const std::list<std::string>& names,
                                    std::list<STag>& tags) {
    CercaTutti(buffer, size, SCriterio{Prova::Lista, nullptr, &names}, tags);
}

void CAtomTagDecoder::FindAllTagPtrAnyName(const u8* buffer, u32 size, std::vector<STag>& tags) {
    CercaTutti(buffer, size, SCriterio{Prova::QualsiasiNome, nullptr, nullptr}, tags);
}

void CAtomTagDecoder::FindAllTagPtrAnyName(const u8* buffer, u32 size, std::list<STag>& tags) {
    CercaTutti(buffer, size, SCriterio{Prova::QualsiasiNome, nullptr, nullptr}, tags);
}

u32 CAtomTagDecoder::FindTagPtrAnyName(const u8* buffer, u32 size, STag& tag, u32 start) {
    return Cerca(buffer, size, start, SCriterio{Prova::QualsiasiNome, nullptr, nullptr}, tag);
}

u32 CAtomTagDecoder::FindTagPtrAnyNameConHelper(const u8* buffer, u32 size, u32 start,
                                                IExternalHelper* handler) {
    // This table lasts for one call. The full scan below keeps one across all its steps, so long
    // candidates that overlap can share its entries.
    CSommeBuffer somme(SBytesBuffer{buffer});
    return CercaConHelper(buffer, size, start, handler, somme);
}

bool CAtomTagDecoder::FindAllTagPtrAnyNameConHelper(const u8* buffer, u32 size, IExternalHelper* handler) {
    CSommeBuffer somme(SBytesBuffer{buffer});
    u32 p = 0;
    for (;;) {
        p = CercaConHelper(buffer, size, p, handler, somme);
        if (p == kStop) return false;
        // A tag that ends exactly at size leads here too: the next call finds no bytes left and
        // returns 0.
        if (p == 0) return true;
    }
}
