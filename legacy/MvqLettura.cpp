// Reading a legacy run file of any version into the model.
#include "MvqLettura.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "CheckSum.h"
#include "MemoryImage.h"
#include "Mvq.h"
#include "MvqGestMathChan.h"
#include "MvqMisura.h"
#include "MvqRun.h"
#include "Sensori.h"
#include "filesystem.h"
#include "log.h"

namespace {

// Limits the lap lines that Leggi6xx writes to the log, whatever the number of laps in the file.
const unsigned kMaxLogGiri = 100;

// A descriptor opened for one read, closed on every exit.
struct Fd {
    // A reader that hands the descriptor to the model sets this back to -1, and the destructor
    // then leaves it open.
    int fd = -1;
    uint64_t size = 0;
    explicit Fd(const std::string& path) {
        struct stat st;
        fd = IFileSystem::ApriFileDaLeggere(path, ~0ull, &st);
        if (fd >= 0) size = static_cast<uint64_t>(st.st_size);
    }
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
    // A copy would close the same descriptor twice, perhaps after the number had been given to
    // another file.
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    bool ok() const { return fd >= 0; }
};

// Bytes read at an offset, up to n; the rest of the buffer is zeroed.
size_t LeggiA(int fd, uint64_t at, void* p, size_t n) {
    if (n == 0) return 0;
    uint8_t* b = static_cast<uint8_t*>(p);
    size_t got = 0;
    // One pread may return fewer bytes than asked for, so the loop goes on until the count is
    // reached. An interrupted call is repeated; the end of the file or any other error stops it.
    while (got < n) {
        const ssize_t r = ::pread(fd, b + got, n - got, static_cast<off_t>(at + got));
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) break;
        got += static_cast<size_t>(r);
    }
    std::memset(b + got, 0, n - got);
    return got;
}

// Moves the offset on by the full record size even after a short read, so the position of the next
// record depends only on the layout. A record cut off by the end of the file arrives with its
// missing bytes at zero, and the result is false.
template <typename T>
bool Leggi(int fd, uint64_t& at, T& rec) {
    const bool ok = LeggiA(fd, at, &rec, sizeof rec) == sizeof rec;
    at += sizeof rec;
    return ok;
}

// The result is compared with the dwChecksum of the ST_PARTHEADER in front of the records. Where
// one header covers two records, the two sums are added.
uint32_t Somma(const void* p, size_t n) {
    return CCheckSum::DWCksum(p, n);
}

// Takes the pointer by reference and sets it to null, so freeing again does no harm.
template <typename T>
void Libera(T*& p) {
    delete[] p;
    p = nullptr;
}

// The old pointer is overwritten, not freed, so the caller must release it first. The elements
// start at zero bytes, and on failure p is null.
template <typename T>
bool Alloca(T*& p, size_t n) {
    p = new (std::nothrow) T[n];
    if (p == nullptr) return false;
    std::memset(static_cast<void*>(p), 0, n * sizeof(T));
    return true;
}

// The caller owns the new array, which must go back with delete[].
char* Copia(const std::string& s) {
    char* p = new char[s.size() + 1];
    std::memcpy(p, s.c_str(), s.size() + 1);
    return p;
}

// Keeps the physical count between 0 and the total count, so loops over physical measures stay
// inside the measure arrays: 8 physical measures out of 5 in all give 5.
int FisicheDi(const ST_DESCPROVA& h) {
    return std::min<int>(std::max<int>(h.nMisureFisiche, 0), std::max<int>(h.nMisure, 0));
}

// End of the records the counts announce, in 64 bits.
int64_t FineRecord(const ST_DESCPROVA& h, const ST_DESCPROVA2& h2) {
    // The fixed part and the size of each record depend on the version. For version 600 with 2
    // measures, 3 laps, 1 run and no extra records: 2276 + 2176 + 888 + 4132 = 9472 bytes.
    const int64_t n = h.nMisure, l = h.nGiri;
    const uint16_t v = h.wVersione;
    if (v < 400) return 510 + 98 * n + 138 * l;
    if (v < 500) return 510 + 700 * n + 138 * l;
    if (v < 600) return 2048 + 1056 * n + 264 * l;
    return 2276 + 1088 * n + 296 * l + 4132 * int64_t(h2.nRun) + 96 * int64_t(h2.nExtra);
}

// Counts a file may hold: 0, or 5 when they cannot be.
int ControllaConteggi(const ST_DESCPROVA& h, const ST_DESCPROVA2& h2, uint64_t size) {
    // Negative counts must go first: in FineRecord they would lower the total and let an
    // impossible file pass the size test.
    if (h.nMisure < 0 || h.nGiri < 0 || h.nMisureFisiche < 0 || h.nMisureFisiche > h.nMisure) return 5;
    const int64_t fine = FineRecord(h, h2);
    if (fine > static_cast<int64_t>(size)) return 5;
    // Before version 400 the float area directly follows the records, so it has to fit in the file
    // too.
    if (h.wVersione < 400 && fine + int64_t(h.dwDimFloat) > static_cast<int64_t>(size)) return 5;
    // ReadMovaqFileVers500 subtracts this offset from the file size without sign, so an offset
    // beyond the end has to be refused here.
    if (h.wVersione == 500 && h2.dwOffsetImmagine > size) return 5;
    return 0;
}

// Areas the repaired sizes ask for: 0, or 1 when above the cap.
int ControllaAree(const ST_DESCPROVA& h) {
    return h.dwDimRaw > MVQ_MAX_AREA || h.dwDimFloat > MVQ_MAX_AREA ? 1 : 0;
}

}  // namespace

// ---------------------------------------------------------------------------
// Messages

void CMvq::GetMessageMvq(int code, std::string& text, std::string& key, std::string& table) {
    // Codes above 1000 belong to the decoder of version 500 and are looked up there. The others
    // are searched for in m_tabErrMsg.
    if (code > 1000) {
        CMvqvers500 d(m_appDir);
        d.GetMessageTarnik(code, text, key, table);
        return;
    }
    for (unsigned i = 0; i < NUM_MESSAGGI; ++i) {
        const TABERRMSG& m = m_tabErrMsg[i];
        // An entry with code 25 matches whatever code was asked for, so it ends the search as a
        // general message, and entries placed after it cannot be reached. When nothing matches,
        // the three texts stay as the caller passed them.
        if (m.code == 25 || m.code == code) {
            text = m.text;
            key = m.key;
            table = m.table;
            return;
        }
    }
}

// ---------------------------------------------------------------------------
// Helpers of the version readers

int CMvq::AllocProvaOld(ST_OLDPROVA* old) {
    // Alloca overwrites pointers without freeing them, so earlier arrays are released first. The
    // pointers in old must therefore be null or owned already, and descprova must be filled, since
    // the sizes come from it.
    FreeProvaOld(old);
    const size_t n = static_cast<size_t>(std::max<int>(old->descprova.nMisure, 0));
    const size_t l = static_cast<size_t>(std::max<int>(old->descprova.nGiri, 0));
    // The float buffer has 50000 bytes to spare beyond the stored size: a dwDimFloat of 400 gives
    // 50400 / 4 = 12600 floats. ReadMovaqFileVers300 repeats this sum in its own limits, so the
    // two must change together.
    const size_t floats = (static_cast<size_t>(old->descprova.dwDimFloat) + 50000) / 4;
    const bool ok = Alloca(old->pDescMisure, n ? n : 1) && Alloca(old->pDatiGiro, l ? l : 1) &&
                    Alloca(old->pFloat, floats) && Alloca(old->ppFloat, n ? n : 1);
    // One failure releases whatever was allocated before it, so the caller sees either all four
    // arrays or none.
    if (!ok) {
        FreeProvaOld(old);
        return 0;
    }
    return 1;
}

void CMvq::FreeProvaOld(ST_OLDPROVA* old) {
    Libera(old->pDescMisure);
    Libera(old->pDatiGiro);
    Libera(old->pFloat);
    Libera(old->ppFloat);
}

// Rebuilds the raw samples of the physical measures from their float values, the reverse of the
// usual direction. It needs the channel pointers set and m_ppFloat already filled; without one of
// the arrays or m_pSensori it does nothing.
void CMvq::RecoverRawData() {
    if (m_pSensori == nullptr || m_pDescMisure == nullptr || m_ppRaw == nullptr || m_ppFloat == nullptr)
        return;
    const int p = FisicheDi(m_descprova);
    for (int i = 0; i < p; ++i) {
        ST_DESCMISURE& d = m_pDescMisure[i];
        if (m_ppRaw[i] == nullptr || m_ppFloat[i] == nullptr) continue;
        // The conversion takes sensor and category by address as short, while the record keeps
        // them unsigned. Copies go in, and whatever the call leaves in them is stored back.
        short code = static_cast<short>(d.wSensore), cat = static_cast<short>(d.wCategoria);
        m_pSensori->InversaConvertiMisura(&code, &cat, m_ppFloat[i], m_ppRaw[i], d.fParametri,
                                          d.dwNumCampioni);
        d.wSensore = static_cast<uint16_t>(code);
        d.wCategoria = static_cast<uint16_t>(cat);
    }
}

// Takes over the descriptor, closing the one kept before, and notes where each physical measure's
// samples start. With inizio 1000 and blocks of 100 and 50 samples, the positions are 1000 and
// 1200.
void CMvq::TieniGrezziNelFile(int fd, uint64_t inizio) {
    if (m_fdGrezzi >= 0) ::close(m_fdGrezzi);
    m_fdGrezzi = fd;
    m_posGrezzi.clear();
    if (m_pDescMisure == nullptr) return;
    const int p = FisicheDi(m_descprova);
    const uint64_t area = m_descprova.dwDimRaw / 2;
    uint64_t s = 0;
    for (int i = 0; i < p; ++i) {
        const uint64_t count = m_pDescMisure[i].dwNumCampioni;
        // A block that would pass the end of the raw area gets -1, which GrezziMisura reports as
        // null. The running sum still grows, so the blocks after it are refused as well.
        m_posGrezzi.push_back(s + count <= area ? static_cast<int64_t>(inizio + 2 * s) : -1);
        s += count;
    }
}

// Gives samples of measure i from position da, out of the raw area when it is in memory and
// otherwise from the kept file. In the second case the result points into m_bufGrezzi, which the
// next read from the file overwrites, so a caller must use or copy the samples before asking
// again.
const int16_t* CMvq::GrezziMisura(int i, uint32_t da, uint32_t quanti) {
    if (m_ppRaw && m_ppRaw[i]) return m_ppRaw[i] + da;
    if (m_fdGrezzi < 0 || i < 0 || static_cast<size_t>(i) >= m_posGrezzi.size() || m_posGrezzi[i] < 0)
        return nullptr;
    const uint32_t campioni = m_pDescMisure[i].dwNumCampioni;
    // Limits the request to the samples the measure has: 300 wanted from 900 of a measure of 1000
    // give 100, and a start at or past the end gives none.
    const uint32_t n = da < campioni ? std::min(quanti, campioni - da) : 0;
    // A block of no samples inside the area still has a place.
    static const int16_t kVuoto = 0;
    if (n == 0) return &kVuoto;
    try {
        // The buffer only grows, so later requests of the same or smaller size need no allocation.
        // If memory runs out, the result is null, like a block without a place.
        if (m_bufGrezzi.size() < n) m_bufGrezzi.resize(n);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    // Bytes past the end of the file read as zero, as in the area.
    LeggiA(m_fdGrezzi, static_cast<uint64_t>(m_posGrezzi[i]) + 2ull * da, m_bufGrezzi.data(), 2ull * n);
    return m_bufGrezzi.data();
}

// Math measures come after the physical ones, so cutting the count at nMisureFisiche is enough to
// drop them. The records in the file do not move: a reader still has to step over them.
int CMvq::EliminaCanaliMatematici() {
    ST_DESCPROVA& h = m_descprova;
    h.nMisure = h.nMisureFisiche;
    h.nMisureMatematiche = 0;
    // A raw sample takes 2 bytes and its float 4, so the float area is twice the raw one. The
    // product is made in 64 bits and held to what the field can store.
    h.dwDimFloat = static_cast<uint32_t>(std::min<uint64_t>(2ull * h.dwDimRaw, 0xFFFFFFFFu));
    // The reference measure was among those dropped. The first physical measure of category 3
    // replaces it; without one, or before the descriptors are allocated, the index stays -1.
    if (h.nDistcode >= h.nMisureFisiche) {
        h.nDistcode = -1;
        for (int i = 0; m_pDescMisure && i < h.nMisureFisiche; ++i)
            if (m_pDescMisure[i].wCategoria == 3) {
                h.nDistcode = static_cast<int16_t>(i);
                break;
            }
    }
    // The length is computed from the new counts and sizes, so this comes after they are set.
    h.dwLunghezzaFile = CalcolaLunghezzaFile();
    m_dwModificato = 1;
    return 0;
}

// Decides from the first math measure whether all of them are kept. Its descriptor lies after the
// physical ones, at 510 + 700 * 4 = 3310 for 4 physical measures. Returns how many were dropped,
// which ReadMovaqFileVers400 needs to find the laps.
int CMvq::ConverterStdAD(int fd) {
    const int p = m_descprova.nMisureFisiche;
    if (m_descprova.nMisure <= p) return 0;
    ST_DESCMISURE d;
    // If the file ends before this record, LeggiA leaves zeros, so qwMathCorrente is not 1 and the
    // math measures are dropped.
    LeggiA(fd, 510 + 700ull * static_cast<uint64_t>(p), &d, sizeof d);
    if (d.qwMathCorrente == 1) return 0;
    const int dropped = m_descprova.nMisure - p;
    EliminaCanaliMatematici();
    return dropped;
}

// Reads the fixed records from the start of the file, in three groups, each behind a header with
// its checksum. A wrong sum sets bad but reading goes on, so all the records are filled either
// way. The result is 1 in both cases: callers must look at bad.
int CMvq::LetturaStruttureFisse(int fd, int* bad) {
    *bad = 0;
    uint64_t at = 0;
    ST_PARTHEADER ph;
    Leggi(fd, at, ph);
    Leggi(fd, at, m_descprova);
    Leggi(fd, at, m_descprova2);
    if (ph.dwChecksum != Somma(&m_descprova, sizeof m_descprova) + Somma(&m_descprova2, sizeof m_descprova2))
        *bad = 1;
    Leggi(fd, at, ph);
    Leggi(fd, at, m_pargar);
    Leggi(fd, at, m_pargar2);
    if (!*bad && ph.dwChecksum != Somma(&m_pargar, sizeof m_pargar) + Somma(&m_pargar2, sizeof m_pargar2))
        *bad = 1;
    Leggi(fd, at, ph);
    Leggi(fd, at, m_loggerinfo);
    if (!*bad && ph.dwChecksum != Somma(&m_loggerinfo, sizeof m_loggerinfo)) *bad = 1;
    return 1;
}

// Runs the reader of the version in structure-only mode, for the best lap it works out from the
// records. This refills the model, and the count of skipped math measures is discarded.
int CMvq::VerificaTempoMigliore(const std::string& path, int* error) {
    int skipped = 0;
    switch (m_descprova.wVersione) {
        case 100:
        case 200:
        case 320:
            return ReadMovaqFileVers300(path, &skipped, 1, error);
        case 400:
        case 450:
        case 451:
            return ReadMovaqFileVers400(path, &skipped, 1, error);
        case 500:
            return ReadMovaqFileVers500(path, &skipped, 1, error);
        case 550:
            return ReadMovaqFileVers550(path, &skipped, 1, error);
        case 600:
            return ReadMovaqFileVers600(path, &skipped, 1, error);
        case 700:
            return ReadMovaqFileVers700(path, &skipped, 1, error);
        default:
            return 0;
    }
}

// ---------------------------------------------------------------------------
// The reader

int CMvq::ReadMovaqFile(const std::string& path, int readData, int checkBest, int computeOption, int* error,
                        CTipoVeicolo& vehicle, CFileMvq::TipoCalcoloSpazio distanceType) {
    // Works in stages: the fixed records are read and checked, the names are set, the reader of
    // the version loads the whole file, and then units, measures, best laps and math measures are
    // completed. With readData 0 it stops after the header stage, with no samples loaded.
    std::memset(m_szFirmwareRelease, 0, sizeof m_szFirmwareRelease);
    std::memset(m_szFirmware, 0, sizeof m_szFirmware);
    *error = 0;
    AggiornaFattoreVelocita();
    FreeProva();
    std::memset(&m_descprova, 0, sizeof m_descprova);
    std::memset(&m_descprova2, 0, sizeof m_descprova2);
    std::memset(&m_loggerinfo, 0, sizeof m_loggerinfo);
    std::memset(&m_pargar, 0, sizeof m_pargar);
    std::memset(&m_pargar2, 0, sizeof m_pargar2);
    m_dwLenImmagine = 0;

    // Kept apart from the record because the readers write to m_descprova: the one for the oldest
    // files sets its version to 451. The later choices must go by the version found in the file.
    uint16_t versione;
    {
        // The block limits the life of this descriptor to the header checks; each version reader
        // opens the file again by itself.
        Fd f(path);
        if (!f.ok()) {
            *error = 1;
            return 0;
        }
        uint64_t at = 0;
        Leggi(f.fd, at, m_descprova);
        versione = m_descprova.wVersione;
        int bad = 0;
        switch (versione) {
            case 100:
            case 200:
            case 320:
            case 400:
            case 450:
            case 451:
                Leggi(f.fd, at, m_pargar);
                break;
            case 500:
            case 550:
                Leggi(f.fd, at, m_descprova2);
                Leggi(f.fd, at, m_pargar);
                Leggi(f.fd, at, m_pargar2);
                break;
            case 600:
            // In these versions a part header comes before the test record, so the read above
            // served only to find the version. The records are now read again from offset 0 with
            // their headers.
            case 700:
                LetturaStruttureFisse(f.fd, &bad);
                // The test record must be of the version read before it.
                if (!bad && m_descprova.wVersione != versione) {
                    *error = 2;
                    return 0;
                }
                break;
            default:
                *error = 2;
                return 0;
        }
        // The first failed test decides the error. The checksum comes first, because the fields
        // tested after it mean little in a damaged record. An exact file length is required only
        // below 600, and a test without measures is accepted only from 600 on. Versions up to 320
        // may have no raw size, since their reader computes it.
        const ST_DESCPROVA& h = m_descprova;
        if (bad)
            *error = 3;
        else if (h.wSignature != MVQ_SIGNATURE)
            *error = 4;
        else if (f.size != h.dwLunghezzaFile && versione < 600)
            *error = 5;
        else if (h.nGiri < 1)
            *error = 7;
        else if (versione < 600 && h.nMisure < 1)
            *error = 8;
        else if (versione >= 600 && m_descprova2.nRun == 0)
            *error = 9;
        else if (h.dwDimFloat == 0 || (versione > 320 && h.dwDimRaw == 0))
            *error = 10;
        else
            *error = ControllaConteggi(h, m_descprova2, f.size);
        if (*error) return 0;
    }

    // File, path and folder names.
    CancellaNomeFile();
    CancellaPathCirc();
    CancellaCartCirc();
    // For "/dati/prove/a.mvq" the name is "a.mvq", the path "/dati/prove/" with its final slash,
    // and the folder "prove". A bare file name leaves path and folder empty.
    const size_t slash = path.rfind('/');
    const std::string nome = slash == std::string::npos ? path : path.substr(slash + 1);
    const std::string cartellaPath = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    std::string cartella;
    if (slash != std::string::npos) {
        // With the only slash at position 0, slash - 1 would wrap to the largest value and the
        // search would cover the whole string, so this case is set apart.
        const size_t prev = slash == 0 ? std::string::npos : path.rfind('/', slash - 1);
        cartella =
            prev == std::string::npos ? path.substr(0, slash) : path.substr(prev + 1, slash - prev - 1);
    }
    m_pNomeFile = Copia(nome);
    m_pPathFile = Copia(cartellaPath);
    m_pNomeCartella = Copia(cartella);

    // The error of this first pass stays in a local variable, so a failure here does not stop the
    // read that follows.
    if (checkBest && versione >= 400) {
        int e = 0;
        VerificaTempoMigliore(path, &e);
    }

    m_bFileLoaded = 1;
    const uint32_t rel = m_descprova.dwFwRelease;
    char lettera[2] = {0, 0};
    // The low four bits give a letter after the number: 1 to 9 become G to O, 10 to 15 become A to
    // F, and 0 gives none. A release of 0x00312AB3 is shown as "3.12.abI".
    const unsigned nib = rel & 0xF;
    if (nib >= 1 && nib <= 9) lettera[0] = static_cast<char>('G' + nib - 1);
    if (nib >= 10) lettera[0] = static_cast<char>('A' + nib - 10);
    std::snprintf(m_szFirmwareRelease, sizeof m_szFirmwareRelease, "%01x.%02x.%02x%s", (rel >> 20) & 0xFF,
                  (rel >> 12) & 0xFF, (rel >> 4) & 0xFF, lettera);
    std::snprintf(m_szFirmware, sizeof m_szFirmware, "%02x.%02x.%02x", m_descprova.wFwVersione >> 8,
                  m_descprova.wFwVersione & 0xFF, m_descprova.bFwVersione3);
    m_dwReadData = static_cast<uint32_t>(readData);
    if (readData == 0) return 1;

    int skipped = 0, ok = 0;
    switch (versione) {
        case 100:
        case 200:
        case 320:
            ok = ReadMovaqFileVers300(path, &skipped, 0, error);
            break;
        case 400:
        case 450:
        case 451:
            ok = ReadMovaqFileVers400(path, &skipped, 0, error);
            break;
        case 500:
            ok = ReadMovaqFileVers500(path, &skipped, 0, error);
            break;
        case 550:
            ok = ReadMovaqFileVers550(path, &skipped, 0, error);
            break;
        case 600:
            ok = ReadMovaqFileVers600(path, &skipped, 0, error);
            break;
        default:
            ok = ReadMovaqFileVers700(path, &skipped, 0, error);
            break;
    }
    if (!ok) {
        m_wTestLoaded = 0;
        return 0;
    }

    // Unit texts: degrees get their sign, lambda its name.
    for (int i = 0; i < GetNMisure(); ++i) {
        char* u = m_pDescMisure[i].szUdm;
        // The unit field may be full to its last byte with no terminator, so its length is
        // searched for only within the size of the array.
        const size_t size = sizeof m_pDescMisure[i].szUdm;
        size_t len = 0;
        while (len < size && u[len] != 0) ++len;
        size_t a = 0, b = len;
        while (a < b && u[a] == ' ') ++a;
        while (b > a && u[b - 1] == ' ') --b;
        // A lone C or F, with or without spaces around it, becomes the two UTF-8 bytes of the
        // degree sign followed by the letter. Longer units that merely contain those letters are
        // left as they are.
        if (b - a == 1 && (u[a] == 'C' || u[a] == 'F')) {
            const char c = u[a];
            // Clearing the whole field removes the old spaces and leaves a terminator after the
            // three new bytes.
            std::memset(u, 0, size);
            u[0] = '\xC2';
            u[1] = '\xB0';
            u[2] = c;
        } else if (len >= 2 && u[0] == '\xCE' && u[1] == '\xBB') {
            std::memcpy(u, "lambda", 6);
        }
    }

    // The reference speed, then new run and measure lists.
    VerificaDistCode(true);
    delete m_pRuns;
    m_pRuns = new CMvqRuns(*this, vehicle, distanceType);
    delete m_pMisure;
    m_pMisure = new CMvqMisure(*this);

    // The physical measures are computed first, then the math engine loads its definitions, and
    // only then are the measures after index p computed.
    const int p = FisicheDi(m_descprova);
    for (int i = 0; i < p; ++i) CalcolaMisura(i, computeOption);
    if (m_pMathChan) m_pMathChan->LoadMathAdvancedNew();
    for (int i = p; i < GetNMisure(); ++i) CalcolaMisura(i, computeOption);
    m_bFileLoaded = 1;
    m_wTestLoaded = 1;
    // AggiornaAggGiri with true discards any earlier range, so a newly opened file starts with the
    // whole test selected.
    CalcolaGiroMigliore();
    AggiornaAggGiri(true);

    // The engine's saved definitions become math measures.
    int added = 0, reference = -1;
    // Each definition is offered to the model, and one tells whether a measure was really added.
    // Among the added ones, a definition of category 3 with dwVelRiferimento 1 becomes the
    // reference; if there are several, the last wins.
    for (unsigned k = 0; m_pMathChan && k < m_pMathChan->GetTotChan(); ++k) {
        const MVQDESCMISMATH* def = m_pMathChan->GetMathChan(k);
        if (def == nullptr) continue;
        short index = -1;
        int one = 0;
        AggiungiCanaleMatematicoApertura(*def, &index, &one);
        added += one;
        if (one && def->dwVelRiferimento == 1 && def->wCategoria == 3) reference = index;
    }
    if (reference >= 0) SetDescprovaDistcode(reference);
    // The second computation is needed only when the loop added measures, and it covers just those
    // after the physical ones.
    if (added)
        for (int i = FisicheDi(m_descprova); i < GetNMisure(); ++i) CalcolaMisura(i, 0);

    // Built-in math measures by logger and by the settings files present.
    const uint32_t logger = versione >= 600 ? m_loggerinfo.dwCodiceLogger : 0;
    if (logger == 48 || logger == 56 || logger == 59 || logger == 60)
        for (int kind = 1; kind <= 4; ++kind) AssicuraPresenzaCanaleMatematico(kind, 1);
    if (logger == 18 || logger == 70 || logger == 317 || logger == 318)
        AssicuraPresenzaCanaleMatematico(5, 1);
    struct stat st;
    // Only the presence of the file counts here; its content is not read.
    if (stat(FileApplicazione(m_appDir, "FIA.txt").c_str(), &st) == 0)
        for (int kind = 6; kind <= 11; ++kind) AssicuraPresenzaCanaleMatematico(kind, 1);
    if (stat(FileApplicazione(m_appDir, "FMI-limiter.txt").c_str(), &st) == 0)
        AssicuraPresenzaCanaleMatematico(12, 1);
    if (stat(FileApplicazione(m_appDir, "Exporter.txt").c_str(), &st) == 0 && m_pRuns)
        m_pRuns->EsportaAsciiPerTcr();
    return ok;
}

// ---------------------------------------------------------------------------
// Version readers

namespace {

// The frame every reader starts with: open, read the fixed records, check
// the counts. 0 with the error set when the file cannot be read.
template <typename ReadFixed>
int Apri(CMvq& m, Fd& f, int* error, ReadFixed readFixed) {
    *error = 0;
    m.FreeProva();
    if (!f.ok()) {
        *error = 1;
        return 0;
    }
    // readFixed sets the error itself when it returns false, so no code is added here. The counts
    // are checked right after it, before a caller allocates arrays or loops over records with
    // them.
    if (!readFixed()) return 0;
    if ((*error = ControllaConteggi(m.m_descprova, m.m_descprova2, f.size)) != 0) return 0;
    // From version 400 on, a stored length that differs from the real one is corrected in the
    // model and marked as a change. Older files keep their value until their conversion computes a
    // new length.
    if (m.m_descprova.wVersione >= 400 && f.size != m.m_descprova.dwLunghezzaFile) {
        m.m_descprova.dwLunghezzaFile = static_cast<uint32_t>(std::min<uint64_t>(f.size, 0xFFFFFFFFu));
        m.m_dwModificato = 1;
    }
    return 1;
}

}  // namespace

// Arrays for the records only, before the sizes are repaired.
static int AllocaRecord(CMvq& m) {
    // The two stored sizes are put back after the allocation, so that Rialloca judges the values
    // from the file and not what AllocProva(0, 0) left.
    const uint32_t raw = m.m_descprova.dwDimRaw, fl = m.m_descprova.dwDimFloat;
    const int ok = m.AllocProva(0, 0);
    m.m_descprova.dwDimRaw = raw;
    m.m_descprova.dwDimFloat = fl;
    return ok;
}

// Pointers once the areas hold every measure's block: 0, or error 5.
static int Puntatori(CMvq& m) {
    // Raw samples count 2 bytes for physical measures only, floats 4 bytes for every measure. Two
    // physical measures of 100 samples and a math one of 50 need 400 raw bytes and 1000 float
    // bytes. The sums are in 64 bits, and the pointers are set only if both fit.
    const int n = m.GetNMisure(), p = FisicheDi(m.m_descprova);
    uint64_t fis = 0, tutti = 0;
    for (int i = 0; i < n; ++i) {
        tutti += m.m_pDescMisure[i].dwNumCampioni;
        if (i < p) fis += m.m_pDescMisure[i].dwNumCampioni;
    }
    if (2 * fis > m.m_descprova.dwDimRaw || 4 * tutti > m.m_descprova.dwDimFloat) return 5;
    m.LoadChannelPointers(1, 1);
    return 0;
}

// Sizes repaired, arrays again with their areas (without them for a read of
// the structure only, which never touches samples): 0, or the error. A
// stored size the repair keeps fails above the cap; below it the areas hold
// no more than the counts need or the file can hold (twice its bytes as
// floats). The repair sizes the areas from the sample counts: below the cap,
// physical samples that do not fit the raw area, or a raw area larger than
// the file, fail with error 5 before anything is allocated for them.
static int Rialloca(CMvq& m, uint64_t size, bool raw, bool floats) {
    ST_DESCPROVA& h = m.m_descprova;
    if ((h.wVersione >= 500 && h.dwDimRaw > MVQ_MAX_AREA) || h.dwDimFloat > MVQ_MAX_AREA) return 1;
    // The areas are held to what the file could fill before the repair runs: raw data to its size,
    // floats to twice that.
    h.dwDimRaw = static_cast<uint32_t>(std::min<uint64_t>(h.dwDimRaw, size));
    h.dwDimFloat = static_cast<uint32_t>(std::min<uint64_t>(h.dwDimFloat, 2 * size));
    m.VerificaDescProva();
    if (ControllaAree(h)) return 1;
    // Needs the measure descriptors already loaded, which is why the callers read them before this
    // call. The final AllocProva makes new arrays, so they must read them again afterwards.
    uint64_t fisici = 0;
    for (int i = 0; i < FisicheDi(h); ++i) fisici += m.m_pDescMisure[i].dwNumCampioni;
    if (2 * fisici > h.dwDimRaw || h.dwDimRaw > size) return 5;
    return m.AllocProva(raw ? 1 : 0, floats ? 1 : 0) ? 0 : 1;
}

// Reads the old layouts into a temporary structure and rebuilds them in the model as version 451
// with physical measures only. These files hold floats and no raw samples, so the raw area is
// computed back from the floats.
int CMvq::ReadMovaqFileVers300(const std::string& path, int* mathSkipped, int structureOnly, int* error) {
    *mathSkipped = 0;
    Fd f(path);
    ST_OLDPROVA old;
    uint64_t at = 0;
    if (!Apri(*this, f, error, [&] {
            Leggi(f.fd, at, old.descprova);
            Leggi(f.fd, at, old.pargar);
            m_descprova = old.descprova;
            m_pargar = old.pargar;
            return true;
        }))
        return 0;
    ST_DESCPROVA& h = m_descprova;
    if ((static_cast<uint64_t>(h.dwDimFloat) + 50000) > MVQ_MAX_AREA || !AllocProvaOld(&old)) {
        *error = 1;
        return 0;
    }
    // Declared once the allocation has succeeded, this releases the old arrays at every return
    // below.
    struct Rilascia {
        CMvq* m;
        ST_OLDPROVA* o;
        ~Rilascia() { m->FreeProvaOld(o); }
    } rilascia{this, &old};
    // The counts are copied now because h.nMisure is reduced to p further down, while the old
    // arrays keep their original length.
    const int n = h.nMisure, l = h.nGiri, p = FisicheDi(h);
    for (int i = 0; i < n; ++i) Leggi(f.fd, at, old.pDescMisure[i]);
    for (int i = 0; i < l; ++i) Leggi(f.fd, at, old.pDatiGiro[i]);
    // Number of whole floats really read. The copy loop stops there, so a file cut short leaves
    // zeros in the new arrays.
    const size_t lettiFloat = LeggiA(f.fd, at, old.pFloat, h.dwDimFloat) / 4;

    // Frequency codes and block sizes of the old measures.
    std::vector<short> codice(n);
    std::vector<uint64_t> campioni(n);
    uint64_t raw = 0, inizio = 0;
    for (int i = 0; i < n; ++i) {
        // The stored index becomes a code one higher, with anything above 5 treated as 1: index 3
        // gives code 4, index 9 gives code 2.
        const int16_t idx = old.pDescMisure[i].nFrequenza;
        codice[i] = static_cast<short>((idx > 5 ? 1 : idx) + 1);
        // The interval stays at 32000 when there is no sensor table. A test of duration 60000 with
        // an interval of 10 has 6000 samples; an interval of zero or less gives none, which also
        // avoids the division.
        short ms = 32000;
        if (m_pSensori) m_pSensori->GetInterval(codice[i], &ms);
        campioni[i] = ms > 0 ? h.dwDurata / static_cast<uint64_t>(ms) : 0;
        if (i < p) raw += 2 * campioni[i];
    }
    // A first lap numbered 0 is taken to mean that the laps have no numbers, so all are numbered
    // from 1. The old format has no runs, and every lap goes into run 1.
    if (l > 0 && old.pDatiGiro[0].wNumGiro == 0)
        for (int i = 0; i < l; ++i) old.pDatiGiro[i].wNumGiro = static_cast<uint16_t>(i + 1);
    for (int i = 0; i < l; ++i) old.pDatiGiro[i].wNumRun = 1;

    // raw is in bytes, and the float area will be twice as large, so the larger of the two is
    // tested against the cap.
    if (2 * raw > MVQ_MAX_AREA) {
        *error = 1;
        return 0;
    }
    // The converted floats come from the old buffer: more than it holds
    // cannot be.
    if (raw / 2 > (static_cast<uint64_t>(old.descprova.dwDimFloat) + 50000) / 4) {
        *error = 5;
        return 0;
    }
    // From here the model describes the converted file. Counts and sizes are set before
    // AllocProva, which receives no sizes as arguments, and the length follows the layout of the
    // 400 versions: 510 bytes, 700 per measure, 138 per lap and the raw area.
    h.wVersione = 451;
    h.dwDimRaw = static_cast<uint32_t>(raw);
    h.nMisureMatematiche = 0;
    h.nDistcode = -1;
    h.dwDimFloat = static_cast<uint32_t>(2 * raw);
    h.nMisure = static_cast<int16_t>(p);
    h.dwLunghezzaFile =
        static_cast<uint32_t>(std::min<uint64_t>(raw + 700ull * p + 138ull * l + 510, 0xFFFFFFFFu));
    if (!AllocProva(1, 1)) {
        *error = 1;
        return 0;
    }
    for (int i = 0; i < p; ++i) {
        const ST_OLDDESCMISURE& o = old.pDescMisure[i];
        ST_DESCMISURE& d = m_pDescMisure[i];
        std::memcpy(d.szNome, o.szNome, sizeof d.szNome);
        std::memcpy(d.szUdm, o.szUdm, sizeof d.szUdm);
        d.qwPrimo = o.wPrimo;
        d.qwSecondo = o.wSecondo;
        d.wSensore = o.wSensore;
        d.fMin = o.fMin;
        d.fMax = o.fMax;
        d.nFrequenza = codice[i];
        d.fTerzo = o.fTerzo;
        d.fQuarto = o.fQuarto;
        std::memcpy(d.fParametri, o.fParametri, sizeof d.fParametri);
        d.dwPredefinita = 1;
        d.qwRiservato = 0;
        d.wSmooth = 0;
        d.fGuadagno = 1.0f;
        d.fOffset = 0.0f;
        d.dwNumCampioni = static_cast<uint32_t>(campioni[i]);
        short hz = 0, ms = 32000;
        if (m_pSensori) {
            m_pSensori->GetHertz(codice[i], &hz);
            m_pSensori->GetInterval(codice[i], &ms);
        }
        m_pDatiMisura[i].nHertz = hz;
        m_pDatiMisura[i].nIntervallo = ms;
    }
    // This must come before the floats are copied, because it sets the m_ppFloat pointers used as
    // their destination.
    if ((*error = Puntatori(*this)) != 0) return 0;
    for (int i = 0; i < l; ++i) {
        m_pDatiGiro[i] = old.pDatiGiro[i];
        // The lap's two times start out equal, so both best-lap searches have a value to work
        // with.
        m_pDatiGiro[i].dwTempoGiroVero = m_pDatiGiro[i].dwTempoGiro;
    }
    // Old measure i's floats follow those of the measures before it.
    for (int i = 0; i < p; ++i) {
        const uint64_t da = inizio;
        inizio += campioni[i];
        float* dst = m_ppFloat[i];
        for (uint64_t k = 0; dst && k < campioni[i] && da + k < lettiFloat; ++k) dst[k] = old.pFloat[da + k];
    }
    CalcolaGiroMigliore();
    if (!structureOnly) {
        // The raw samples are made from the floats, so the float area may be cleared only after
        // this call.
        RecoverRawData();
        if (m_pFloat) std::memset(m_pFloat, 0, h.dwDimFloat / 4 * sizeof(float));
    }
    return 1;
}

int CMvq::ReadMovaqFileVers400(const std::string& path, int* mathSkipped, int structureOnly, int* error) {
    Fd f(path);
    uint64_t at = 0;
    if (!Apri(*this, f, error, [&] {
            Leggi(f.fd, at, m_descprova);
            Leggi(f.fd, at, m_pargar);
            return true;
        }))
        return 0;
    // The counts are repaired before ConverterStdAD uses them to find the first math descriptor
    // and to decide how many to drop.
    VerificaDescProva();
    *mathSkipped = ConverterStdAD(f.fd);
    at = 510;
    if (!AllocaRecord(*this)) {
        *error = 1;
        return 0;
    }
    const int n = GetNMisure();
    // This first reading only supplies the sample counts to Rialloca. It leaves at untouched, so
    // the loop after the new allocation starts again from the first descriptor.
    for (int i = 0; i < n; ++i) LeggiA(f.fd, 510 + 700ull * i, &m_pDescMisure[i], sizeof(ST_DESCMISURE));
    // With m_bSoloValori no raw area is allocated; the samples stay in the file and are fetched by
    // GrezziMisura.
    if ((*error = Rialloca(*this, f.size, !structureOnly && !m_bSoloValori, !structureOnly)) != 0) return 0;
    for (int i = 0; i < n; ++i) Leggi(f.fd, at, m_pDescMisure[i]);
    VerificaDescMisure();
    // The dropped descriptors are still in the file between the measures and the laps. Without
    // this step over 700 bytes for each, the laps would be read from the wrong place.
    if (*mathSkipped) {
        qel::LogText(LOG_INFO, "INFO:  Eliminati i canali matematici !!\n");
        at += 700ull * static_cast<uint64_t>(*mathSkipped);
    }
    for (int i = 0; i < m_descprova.nGiri; ++i) {
        Leggi(f.fd, at, m_pDatiGiro[i]);
        m_pDatiGiro[i].wNumRun = 1;
    }
    // The laps are checked first, then the run records, and the best lap comes last because it
    // relies on both.
    VerificaDatiGiro();
    VerificaRunInfo();
    CalcolaGiroMigliore();
    if (!structureOnly) {
        // Halving and doubling rounds an odd size down to whole 2-byte samples: 1001 becomes 1000.
        if (m_pRaw) LeggiA(f.fd, at, m_pRaw, m_descprova.dwDimRaw / 2 * 2);
        if ((*error = Puntatori(*this)) != 0) return 0;
        if (m_bSoloValori) {
            // The model now owns the descriptor, and -1 keeps the local object from closing it.
            // This comes after Puntatori, so a failure there still closes the file here.
            TieniGrezziNelFile(f.fd, at);
            f.fd = -1;
        }
    }
    return 1;
}

// Records of versions 500 and 550, up to the end of the laps.
static int Struttura5xx(CMvq& m, Fd& f, int structureOnly, int* error) {
    uint64_t at = 0;
    if (!Apri(m, f, error, [&] {
            Leggi(f.fd, at, m.m_descprova);
            Leggi(f.fd, at, m.m_descprova2);
            Leggi(f.fd, at, m.m_pargar);
            Leggi(f.fd, at, m.m_pargar2);
            // No run record until the laps give them.
            m.m_descprova2.nRun = 0;
            return true;
        }))
        return 0;
    if (!AllocaRecord(m)) {
        *error = 1;
        return 0;
    }
    const int n = m.GetNMisure();
    // Start of the measure records, kept because they are read twice: once for the sample counts
    // that Rialloca needs, and again into the arrays it allocates.
    const uint64_t misure = at;
    for (int i = 0; i < n; ++i) {
        Leggi(f.fd, at, m.m_pDescMisure[i]);
        Leggi(f.fd, at, m.m_pDescMisure2[i]);
    }
    if ((*error = Rialloca(m, f.size, !structureOnly, !structureOnly)) != 0) return 0;
    at = misure;
    for (int i = 0; i < n; ++i) {
        Leggi(f.fd, at, m.m_pDescMisure[i]);
        Leggi(f.fd, at, m.m_pDescMisure2[i]);
    }
    m.VerificaDescMisure();
    for (int i = 0; i < m.m_descprova.nGiri; ++i) {
        Leggi(f.fd, at, m.m_pDatiGiro[i]);
        Leggi(f.fd, at, m.m_pDatiGiro2[i]);
    }
    // The stored run count was set to 0 when the header was read, so the laps must be in place
    // before VerificaRunInfo is called, and the runs before the best lap is searched for.
    m.VerificaDatiGiro();
    m.VerificaRunInfo();
    m.CalcolaGiroMigliore();
    return 1;
}

int CMvq::ReadMovaqFileVers550(const std::string& path, int* mathSkipped, int structureOnly, int* error) {
    *mathSkipped = 0;
    Fd f(path);
    if (!Struttura5xx(*this, f, structureOnly, error)) return 0;
    if (structureOnly) return 1;
    const uint64_t h = static_cast<uint64_t>(FineRecord(m_descprova, m_descprova2));
    // The samples start at the first multiple of 65536 at or after the end of the records, with
    // the second block 65536 bytes later. Records ending at 70000 give blocks at 131072 and
    // 196608.
    const uint64_t blocco0 = (h + 0xFFFF) & ~0xFFFFull, blocco1 = blocco0 + 0x10000;
    const int p = FisicheDi(m_descprova);
    uint64_t dentro = 0;
    const uint64_t area = m_pRaw ? m_descprova.dwDimRaw / 2 : 0;
    // Only the first two physical measures have samples in the file, one block each. What is not
    // read here keeps the content the area had after allocation.
    for (int i = 0; i < 2 && i < p; ++i) {
        // The inner minimum keeps the subtraction from going below zero when the first measure
        // already fills the area.
        const uint64_t c = std::min<uint64_t>(m_pDescMisure[i].dwNumCampioni, area - std::min(area, dentro));
        if (c > 0) LeggiA(f.fd, i == 0 ? blocco0 : blocco1, m_pRaw + dentro, 2 * c);
        // Moves on by the full count even when the read was cut, so the second measure starts
        // where its block belongs.
        dentro += m_pDescMisure[i].dwNumCampioni;
    }
    m_dwLenImmagine = f.size > blocco1 + 0x10000
                          ? static_cast<uint32_t>(std::min<uint64_t>(f.size - blocco1 - 0x10000, 0xFFFFFFFFu))
                          : 0;
    if ((*error = Puntatori(*this)) != 0) return 0;
    return 1;
}

int CMvq::ReadMovaqFileVers500(const std::string& path, int* mathSkipped, int structureOnly, int* error) {
    *mathSkipped = 0;
    Fd f(path);
    if (!Struttura5xx(*this, f, structureOnly, error)) return 0;
    if (structureOnly) return 0;
    const uint64_t inizio = m_descprova2.dwOffsetImmagine;
    // This is the full length up to the end of the file; the buffer below may be smaller, because
    // it is limited to kMaxImmagine.
    m_dwLenImmagine = static_cast<uint32_t>(f.size - inizio);
    std::vector<uint8_t> immagine;
    try {
        immagine.resize(std::min<uint64_t>(f.size - inizio, CMvqvers500::kMaxImmagine));
    } catch (const std::bad_alloc&) {
        *error = 1;
        return 0;
    }
    if (LeggiA(f.fd, inizio, immagine.data(), immagine.size()) != immagine.size()) {
        *error = 1;
        return 0;
    }
    CMvqvers500 dec(m_appDir);
    int e = 0;
    // A decoder that fails without a code of its own is reported as error 1, so the caller does
    // not find a failure with error 0.
    if (!dec.SalvaDati_Tarnik(immagine, m_descprova.bTipoMemoria, &e)) {
        *error = e ? e : 1;
        return 0;
    }
    // The decoded samples, as far as they go; the rest stays zero.
    const std::vector<uint8_t>& d = dec.Decodificato();
    // The decoded data carries its own measure and lap counts, low byte first: bytes 5 and 1 make
    // 261.
    const int16_t n = static_cast<int16_t>(d[96] | d[97] << 8), l = static_cast<int16_t>(d[98] | d[99] << 8);
    // The samples follow the decoded records: with 3 measures and 2 laps they start at 2196 + 3084
    // + 528 = 5808. The casts to unsigned keep a count with its top bit set from turning into a
    // huge 64-bit number.
    const uint64_t da = 2196 + 1028ull * static_cast<uint16_t>(n) + 264ull * static_cast<uint16_t>(l);
    if (m_pRaw && da < d.size()) {
        // The copy is limited both by the raw area and by the decoded bytes that are left,
        // whichever is smaller.
        const uint64_t k = std::min<uint64_t>(m_descprova.dwDimRaw / 2 * 2, d.size() - da);
        std::memcpy(m_pRaw, d.data() + da, k);
    }
    if ((*error = Puntatori(*this)) != 0) return 0;
    return 1;
}

// Versions 600 and 700; the 600 reader also logs its laps.
static int Leggi6xx(CMvq& m, const std::string& path, uint16_t version, int structureOnly, int* error) {
    const bool log = version == 600;
    Fd f(path);
    int bad = 0;
    // Apri has already set the error to 0, so the lambda can use it as its result: 3 for a wrong
    // checksum, 2 for another version.
    if (!Apri(m, f, error, [&] {
            m.LetturaStruttureFisse(f.fd, &bad);
            if (bad) *error = 3;
            else if (m.m_descprova.wVersione != version)
                *error = 2;
            return *error == 0;
        }))
        return 0;
    if (!AllocaRecord(m)) {
        *error = 1;
        return 0;
    }
    const int n = m.GetNMisure();
    // End of the fixed records, the same constant FineRecord starts from for these versions. Both
    // readings of the measures begin here.
    const uint64_t misure = 2276;
    uint64_t at = misure;
    ST_PARTHEADER ph;
    // Reads one header and the two records it covers. The offset moves past all three whether or
    // not the sum matches, so consecutive calls walk through the file.
    const auto coppia = [&](auto& a, auto& b) {
        Leggi(f.fd, at, ph);
        Leggi(f.fd, at, a);
        Leggi(f.fd, at, b);
        return ph.dwChecksum == Somma(&a, sizeof a) + Somma(&b, sizeof b);
    };
    for (int i = 0; i < n; ++i)
        if (!coppia(m.m_pDescMisure[i], m.m_pDescMisure2[i])) {
            *error = 3;
            return 0;
        }
    const bool dalFile = m.GetSoloValori();
    if ((*error = Rialloca(m, f.size, !structureOnly && !dalFile, !structureOnly)) != 0) return 0;
    // Rialloca has replaced the arrays, so the descriptors are read and checked a second time.
    // This also leaves at on the first lap record.
    at = misure;
    for (int i = 0; i < n; ++i)
        if (!coppia(m.m_pDescMisure[i], m.m_pDescMisure2[i])) {
            *error = 3;
            return 0;
        }
    m.VerificaDescMisure();
    if (log) qel::LogFormat(LOG_INFO, "INFO:  \n%s\n", m.GetNomeProva().c_str());
    const int l = m.m_descprova.nGiri;
    for (int i = 0; i < l; ++i)
        if (!coppia(m.m_pDatiGiro[i], m.m_pDatiGiro2[i])) {
            *error = 3;
            return 0;
        }
    // Logged before VerificaDatiGiro, so the lines show the laps as the file holds them.
    if (log) {
        int64_t accum = 0;
        uint32_t vera = 0;
        for (int i = 0; i < l && i < static_cast<int>(kMaxLogGiri); ++i) {
            const ST_DATIGIRO& g = m.m_pDatiGiro[i];
            const int64_t diff = int64_t(g.dwTempoGiro) - int64_t(g.dwTempoGiroVero);
            // vera is increased before printing and accum after it. For laps of 100 and 101 with
            // true times 98 and 100, the lines show accum 0 and then 2, while lunghezzaVera shows
            // 98 and then 198.
            vera += g.dwTempoGiroVero;
            qel::LogFormat(
                LOG_INFO,
                "INFO:  Lap %d / %u -> tsulgiro %u dwTempoGiroVero %u diff (accum) %ld (%d) lunghezza %u "
                "lunghezzaVera %u\n",
                g.wNumGiro, g.wNumRun, g.dwTempoGiro, g.dwTempoGiroVero, static_cast<long>(diff),
                static_cast<int>(accum), g.dwTinit + g.dwTempoGiro, vera);
            accum += diff;
        }
    }
    m.VerificaDatiGiro();
    const int r = m.m_descprova2.nRun;
    for (int i = 0; i < r; ++i) {
        Leggi(f.fd, at, ph);
        Leggi(f.fd, at, m.m_pRunInfo[i]);
        if (ph.dwChecksum != Somma(&m.m_pRunInfo[i], sizeof(ST_RUNINFO))) {
            *error = 3;
            return 0;
        }
    }
    // A repair of the run records leaves the model different from the file, so it is marked as
    // modified.
    if (m.VerificaRunInfo()) m.m_dwModificato = 1;
    // The extra records are the last before the samples. They must be read through even in a full
    // read without interest in them, since at then gives the start of the raw data.
    for (int i = 0; i < m.m_descprova2.nExtra; ++i) {
        Leggi(f.fd, at, ph);
        Leggi(f.fd, at, m.m_pExtra[i]);
        if (ph.dwChecksum != Somma(&m.m_pExtra[i], sizeof(ST_EXTRA64))) {
            *error = 3;
            return 0;
        }
    }
    m.CalcolaGiroMigliore();
    if (!structureOnly) {
        if (m.m_pRaw) LeggiA(f.fd, at, m.m_pRaw, m.m_descprova.dwDimRaw / 2 * 2);
        if ((*error = Puntatori(m)) != 0) return 0;
        // Handed over only after the last check that can fail, so on every error return the local
        // object still closes the file.
        if (dalFile) {
            m.TieniGrezziNelFile(f.fd, at);
            f.fd = -1;
        }
    }
    return 1;
}

int CMvq::ReadMovaqFileVers600(const std::string& path, int* mathSkipped, int structureOnly, int* error) {
    *mathSkipped = 0;
    return Leggi6xx(*this, path, 600, structureOnly, error);
}

int CMvq::ReadMovaqFileVers700(const std::string& path, int* mathSkipped, int structureOnly, int* error) {
    *mathSkipped = 0;
    return Leggi6xx(*this, path, 700, structureOnly, error);
}
