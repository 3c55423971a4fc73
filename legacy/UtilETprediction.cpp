/*
 * Predicts the time of a drag run between two distance marks by laying the speed shape of a
 * reference curve over it, and saves runs as curve files. CalcolaETprediction drives the steps in
 * order: load the reference, copy and smooth the run, find marks and gains, then overwrite the raw
 * run copy with the prediction. The steps hand data on through members, so each relies on the
 * earlier ones. SalvaRunPerETprediction works on a local vector instead. Curve files are completed
 * under a private name before they are linked or renamed into place.
 */
#include "UtilETprediction.h"

#include <locale.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iomanip>
#include <sstream>
#include <vector>

#include "_tables_etp_default.h"
#include "app-folders.h"
#include "filesystem.h"
#include "i-string-format.h"
#include "strconv-num.h"

namespace {

const char* const kNomeDefault = "Default";

// write may take only part of the data, so the loop advances by the count it returns; an
// interruption by a signal is retried, and other errors end the attempt.
bool ScriviTutto(int fd, const std::string& s) {
    const char* p = s.data();
    size_t n = s.size();
    while (n > 0) {
        const ssize_t k = write(fd, p, n);
        if (k < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += k;
        n -= static_cast<size_t>(k);
    }
    return true;
}

// The text in a new private file of the folder (a hidden unique name): its
// path, or empty with nothing left behind when it cannot be written whole.
std::string ScriviProvvisorio(const std::string& cartella, const std::string& testo) {
    std::string nome;
    // The name is appended directly, so the folder path has to end with its separator.
    const int fd = IFileSystem::CreaFileNuovo(cartella + ".etp-XXXXXX", 0666, &nome);
    if (fd < 0) return std::string();
    // The data is flushed to disk before the caller gives the file its final name, and a failing
    // close also counts as a failed write.
    bool ok = ScriviTutto(fd, testo) && fsync(fd) == 0;
    if (close(fd) != 0) ok = false;
    if (!ok) {
        unlink(nome.c_str());
        return std::string();
    }
    return nome;
}

// The columns are those LeggiPunto reads back: index, distance, speed, gain.
std::string TestoDefault() {
    std::ostringstream os = IStrConvNum::FlussoClassico();
    os << std::fixed << std::setprecision(3);
    for (unsigned n = 0; n < kNumEtpDefault; ++n) {
        const SRigaEtpDefault& r = kEtpDefault[n];
        os << n << '\t' << r.distanza << '\t' << r.velocita << '\t' << r.guadagno << '\n';
    }
    return os.str();
}

// "Default.etp" put in place without replacing anything: a link to the
// complete private file, which then goes.
void ScriviDefault(const std::string& cartella) {
    const std::string provvisorio = ScriviProvvisorio(cartella, TestoDefault());
    if (provvisorio.empty()) return;
    const std::string finale = cartella + kNomeDefault + ".etp";
    (void)link(provvisorio.c_str(), finale.c_str());
    unlink(provvisorio.c_str());
}

// A reference name that stays one file name of the folder.
std::string NomeSicuro(std::string nome) {
    for (char& c : nome) {
        // Without the unsigned cast, bytes from 0x80 up could be negative and count as control
        // characters, which would break UTF-8 names.
        const unsigned char u = static_cast<unsigned char>(c);
        if (c == '/' || u < 0x20 || u == 0x7F) c = '_';
    }
    return nome;
}

// A line read as sscanf "%d\t%f\t%f\t%f" reads it in the C locale, whatever
// locale the host chose: false when not even the first value can be read;
// missing later values are 0.
bool LeggiPunto(const std::string& riga, CUtilETprediction::DATIACCEL& p) {
    // The locale object is created once and kept for the life of the process; if creation fails,
    // plain strtof is used with the current locale.
    static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    const char* s = riga.c_str();
    char* fine = nullptr;
    (void)std::strtol(s, &fine, 10);
    // The leading index only has to be present; its value is dropped. A line with 3, 60.5 and 42
    // gives distance 60.5, speed 42 and gain 0.
    if (fine == s) return false;
    p = CUtilETprediction::DATIACCEL();
    float* campi[] = {&p.distanza, &p.velocita, &p.guadagno};
    for (float* x : campi) {
        s = fine;
        const float v = c != static_cast<locale_t>(0) ? strtof_l(s, &fine, c) : std::strtof(s, &fine);
        if (fine == s) break;
        *x = v;
    }
    return true;
}

// Integer part of a time fraction; not a finite number counts as 0.
u32 ParteIntera(float v) {
    if (!std::isfinite(v) || v <= 0.f) return 0;
    // The float constant rounds to 2^32. Converting a value that large to u32 would be undefined,
    // so it saturates instead.
    if (v >= 4294967295.f) return 0xFFFFFFFFu;
    return static_cast<u32>(v);
}

}  // namespace

CUtilETprediction::CUtilETprediction(bool preparaCartella)
    : m_cartella(IAppFolders::GetReference().GetFullPathUserETPred()) {
    if (preparaCartella) PreparaCartella();
}

CUtilETprediction::~CUtilETprediction() {
    FreeAccelBuona();
    FreeDatiRunFiltrati();
    FreeDatiRunBuoni();
}

void CUtilETprediction::PreparaCartella() {
    IAppFolders& cartelle = IAppFolders::GetReference();
    const std::string& cartella = cartelle.GetFullPathUserETPred();
    if (!IFileSystem::FolderEsiste(cartella)) {
        if (!IFileSystem::FolderEsiste(cartelle.GetFullPathUser())) return;
        IFileSystem::BuildFullPathE(cartella, true);
        // The folder is looked up again after the build, so nothing is written when it could not
        // be made.
        if (!IFileSystem::FolderEsiste(cartella)) return;
    }
    if (!IFileSystem::FileEsiste(cartella + kNomeDefault + ".etp")) ScriviDefault(cartella);
}

std::string CUtilETprediction::GetNomeFile(const std::string& name) const {
    return m_cartella + name + ".etp";
}

void CUtilETprediction::WriteDefaultFile() {
    ScriviDefault(m_cartella);
}

bool CUtilETprediction::GetAvailableFiles(std::list<std::string>& out) {
    out.clear();
    IFileSystem::getAllFilesIn(m_cartella, out, "*.etp");
    return true;
}

bool CUtilETprediction::GetReference(std::string*) {
    return false;
}

void CUtilETprediction::SetReference(std::string) {}

// The old array is freed first, and the new points start at zero.
void CUtilETprediction::AllocAccelBuona(u32 n) {
    FreeAccelBuona();
    m_pAccelBuona = new DATIACCEL[n]();
    m_nAccelBuona = n;
}

void CUtilETprediction::AllocDatiRunFiltrati(u32 n) {
    FreeDatiRunFiltrati();
    m_pRunFiltrati = new DATIACCEL[n]();
    m_nRun = n;
}

void CUtilETprediction::AllocDatiRunBuoni(u32 n) {
    FreeDatiRunBuoni();
    m_pRunBuoni = new DATIACCEL[n]();
    m_nRun = n;
}

void CUtilETprediction::FreeAccelBuona() {
    delete[] m_pAccelBuona;
    m_pAccelBuona = nullptr;
    m_nAccelBuona = 0;
}

void CUtilETprediction::FreeDatiRunFiltrati() {
    delete[] m_pRunFiltrati;
    m_pRunFiltrati = nullptr;
    // m_nRun counts both the filtered and the predicted array, so it goes to 0 only when the
    // second of them is released. Both have to be allocated with the same n.
    if (m_pRunBuoni == nullptr) m_nRun = 0;
}

void CUtilETprediction::FreeDatiRunBuoni() {
    delete[] m_pRunBuoni;
    m_pRunBuoni = nullptr;
    if (m_pRunFiltrati == nullptr) m_nRun = 0;
}

void CUtilETprediction::MarcheDistanza(u32 D, float& m0, float& m1, float& m2) {
    switch (D) {
        case 330:
            m0 = 60.f, m1 = 150.f, m2 = 330.f;
            break;
        case 1320:
            m0 = 660.f, m1 = 1000.f, m2 = 1320.f;
            break;
        case 500:
            m0 = 60.f, m1 = 100.f, m2 = 500.f;
            break;
        // 660 ft and any distance not listed above use these marks.
        default:
            m0 = 60.f, m1 = 330.f, m2 = 660.f;
            break;
    }
}

void CUtilETprediction::CercaMarche(const DATIACCEL* p, u32 n, float m0, float m1, float m2, u32& i0, u32& i1,
                                    u32& i2) {
    i0 = i1 = i2 = 0;
    for (u32 i = 0; i < n; ++i) {
        const float d = p[i].distanza;
        // With distances 0, 40, 80 and m0 = 60, the point at 80 is the first one beyond, so i0
        // becomes 1. When point 0 is already beyond m0, the subtraction wraps to
        // INDICE_PRIMA_DI_ZERO, which callers test for.
        if (i0 == 0 && d > m0) i0 = i - 1;  // point 0 gives the index before 0
        if (i1 == 0 && d > m1) i1 = i;
        if (i2 == 0 && d > m2) i2 = i;
    }
}

void CUtilETprediction::MediaCentrata(DATIACCEL* p, u32 n, u32 half) {
    const u64 larghezza = 2ull * half + 1;
    // A curve shorter than the window is left as it is. The 64-bit width keeps a large half from
    // overflowing.
    if (p == nullptr || n < larghezza) return;
    // Means already stored feed the later ones: speeds 0, 3, 9, 9 with half = 1 give 4 at index 1,
    // then (4 + 9 + 9) / 3 = 7.33 at index 2. The first and last half points keep their speeds.
    for (u32 i = half; i + half < n; ++i) {
        float somma = 0.f;
        for (u32 k = i - half; k <= i + half; ++k) somma += p[k].velocita;
        p[i].velocita = somma / static_cast<float>(larghezza);
    }
}

bool CUtilETprediction::CaricaAccelBuona() {
    std::string nome;
    GetReference(&nome);
    std::list<std::string> righe;
    if (!IFileSystem::LeggiFileAsTextLines(GetNomeFile(nome), righe) &&
        !IFileSystem::LeggiFileAsTextLines(GetNomeFile(kNomeDefault), righe))
        return false;
    // This counts lines, not readable points, and a short file is refused without trying the
    // default one.
    if (righe.size() < 20) return false;
    std::vector<DATIACCEL> punti;
    for (const std::string& r : righe) {
        DATIACCEL p;
        if (LeggiPunto(r, p)) punti.push_back(p);
    }
    // A curve needs two points to interpolate between.
    if (punti.size() < 2 || punti.size() > 0xFFFFFFFFu) return false;
    AllocAccelBuona(static_cast<u32>(punti.size()));
    for (u32 i = 0; i < m_nAccelBuona; ++i) m_pAccelBuona[i] = punti[i];
    return true;
}

void CUtilETprediction::VerificaLunghezzaFinaleCurvaBuona(float D) {
    if (m_nAccelBuona == 0) return;
    const float ultima = m_pAccelBuona[m_nAccelBuona - 1].distanza;
    if (ultima > D) return;
    // Stretches the curve to end 1% past D, because CercaMarche needs a point strictly beyond the
    // end mark. With D = 660 and a last distance of 600, f is 1.111 and the curve ends at 666.6.
    const float f = D * 1.01f / ultima;
    for (u32 i = 0; i < m_nAccelBuona; ++i) m_pAccelBuona[i].distanza *= f;
}

// Both arrays start as the same copy of the caller's samples. Only the filtered one is smoothed,
// with windows of 3, 5, 7 and 9 points in turn; the other is later overwritten with the prediction
// from the start mark on.
void CUtilETprediction::CopiaEFiltraCampioniRun(DATIPERCALCOLOET run) {
    AllocDatiRunFiltrati(run.nCampioni);
    AllocDatiRunBuoni(run.nCampioni);
    for (u32 i = 0; i < m_nRun; ++i) {
        m_pRunFiltrati[i].distanza = m_pRunBuoni[i].distanza = run.pDistanze[i];
        m_pRunFiltrati[i].velocita = m_pRunBuoni[i].velocita = run.pVelocita[i];
    }
    for (u32 half = 1; half <= 4; ++half) MediaCentrata(m_pRunFiltrati, m_nRun, half);
}

bool CUtilETprediction::CalcolaMedioFinale(DATIPERCALCOLOET run) {
    if (m_nAccelBuona == 0 || m_pRunFiltrati == nullptr) return false;
    float m0, m1, m2;
    MarcheDistanza(run.nDistanzaFinale, m0, m1, m2);
    // The stretch has to come before the search, or the end mark could lie beyond the reference
    // curve.
    VerificaLunghezzaFinaleCurvaBuona(static_cast<float>(run.nDistanzaFinale));
    CercaMarche(m_pAccelBuona, m_nAccelBuona, m0, m1, m2, m_a0, m_a1, m_a2);
    CercaMarche(m_pRunFiltrati, m_nRun, m0, m1, m2, m_r0, m_r1, m_r2);
    if (m_a0 == INDICE_PRIMA_DI_ZERO || m_r0 == INDICE_PRIMA_DI_ZERO) return false;
    DATIACCEL* ref = m_pAccelBuona;
    // The speed span is taken before the two smoothing passes change the speeds.
    const float g = ref[m_a2].velocita - ref[m_a0].velocita;
    MediaCentrata(ref, m_nAccelBuona, 1);
    MediaCentrata(ref, m_nAccelBuona, 2);
    // Only points from the start to the end mark get a new gain; the others keep the one read from
    // the file.
    for (u32 i = m_a0; i <= m_a2; ++i) ref[i].guadagno = ref[i].velocita / g - ref[m_a0].velocita / g;
    return true;
}

void CUtilETprediction::RicampionaCurvaBuona() {
    const DATIACCEL* ref = m_pAccelBuona;
    const u32 n = m_nAccelBuona;
    const DATIACCEL* run = m_pRunFiltrati;
    DATIACCEL* pred = m_pRunBuoni;
    if (ref == nullptr || n < 2 || run == nullptr || pred == nullptr || m_r0 >= m_nRun || m_a0 >= n) return;
    // Converts gain into speed so that the prediction matches the run's speed rise between its
    // start and middle marks.
    const float scala = (run[m_r1].velocita - run[m_r0].velocita) / ref[m_a1].guadagno;
    float c = 0.f;
    for (u32 i = m_r0; i < m_nRun; ++i) {
        u32 j = m_a0;
        while (j < n && !(ref[j].distanza > run[i].distanza)) ++j;
        // Keeping j within 1 and n - 1 ensures that both neighbours exist; a run distance past the
        // last reference point extends the final segment.
        if (j < 1) j = 1;
        if (j > n - 1) j = n - 1;
        const DATIACCEL& a = ref[j - 1];
        const DATIACCEL& b = ref[j];
        const float guadagno = a.guadagno + (b.guadagno - a.guadagno) * (run[i].distanza - a.distanza) /
                                                (b.distanza - a.distanza);
        pred[i].guadagno = guadagno;
        pred[i].velocita = guadagno * scala + run[m_r0].velocita + c;
        // Past the middle mark, a run faster than its prediction raises the offset c by the gap.
        // This lifts the following points, not the current one, and c never comes down.
        if (i > m_r1 && run[i].velocita > pred[i].velocita) c = c + run[i].velocita - pred[i].velocita;
    }
    pred[m_r0].distanza = run[m_r0].distanza;
    // Samples are equally spaced in time, so each distance step scales with speed: a 10 ft step
    // run at 100 but predicted at 90 becomes 9 ft.
    for (u32 i = m_r0 + 1; i < m_nRun; ++i) {
        const float v = run[i - 1].velocita;
        pred[i].distanza = v > 0.f ? pred[i - 1].distanza +
                                         (run[i].distanza - run[i - 1].distanza) / v * pred[i - 1].velocita
                                   : 0.f;
    }
}

int CUtilETprediction::CalcolaETprediction(DATIPERCALCOLOET run, unsigned* et) {
    // The reference is read again on each call because CalcolaMedioFinale stretches and smooths it
    // in place; reusing it would apply both twice.
    if (!CaricaAccelBuona()) return 0;
    if (run.nCampioni == 0 || run.pDistanze == nullptr || run.pVelocita == nullptr) return 0;
    CopiaEFiltraCampioniRun(run);
    if (!CalcolaMedioFinale(run)) return 0;
    RicampionaCurvaBuona();

    float inizio, medio, fine;
    MarcheDistanza(run.nDistanzaFinale, inizio, medio, fine);
    u32 s, e, nonUsato;
    // No middle mark is needed here, so the end mark is passed twice and the last index ignored.
    CercaMarche(m_pRunBuoni, m_nRun, inizio, fine, fine, s, e, nonUsato);
    // The interpolation below reads P[e - 1] and P[s + 1], so both have to exist.
    if (s == INDICE_PRIMA_DI_ZERO || e == 0 || s + 1 >= m_nRun) return 0;
    const DATIACCEL* P = m_pRunBuoni;
    const u32 p = run.nPeriodo;
    const float pf = static_cast<float>(p);
    // Whole periods up to the point before the mark, plus the interpolated part of one. With a 50
    // ms period, e = 100 and distances 655 and 665 around 660, this is 4950 + 25 = 4975 ms.
    const u32 tFine =
        p * (e - 1) + ParteIntera(pf * (fine - P[e - 1].distanza) / (P[e].distanza - P[e - 1].distanza));
    const u32 tInizio =
        p * s + ParteIntera(pf * (inizio - P[s].distanza) / (P[s + 1].distanza - P[s].distanza));
    if (et != nullptr) *et = tFine - tInizio;
    if (run.pVelocitaPredetta != nullptr)
        for (u32 i = 0; i < m_nRun; ++i) run.pVelocitaPredetta[i] = P[i].velocita;
    return 0;
}

bool CUtilETprediction::SalvaRunPerETprediction(DATIPERCALCOLOET run, std::string first, std::string second) {
    std::string nome;
    CFormatta::Formatta(nome, "%s_%s", first.c_str(), second.c_str());
    // Slashes and control characters in either part become underscores, so the result cannot name
    // another folder.
    nome = NomeSicuro(nome);
    const std::string file = GetNomeFile(nome);
    if (run.nCampioni == 0 || run.pDistanze == nullptr || run.pVelocita == nullptr) return false;

    const u32 n = run.nCampioni;
    std::vector<DATIACCEL> curva(n);
    for (u32 i = 0; i < n; ++i) {
        curva[i].distanza = run.pDistanze[i];
        curva[i].velocita = run.pVelocita[i];
    }
    // Smoothing stops at the 7-point window, one pass fewer than for a run being predicted.
    for (u32 half = 1; half <= 3; ++half) MediaCentrata(curva.data(), n, half);
    const float D = static_cast<float>(run.nDistanzaFinale);
    const float ultima = curva[n - 1].distanza;
    if (D >= ultima) {
        // Same 1% stretch as for the reference, so that a point lies beyond the end mark.
        const float f = D * 1.01f / ultima;
        for (DATIACCEL& p : curva) p.distanza *= f;
    }
    float m0, m1, m2;
    MarcheDistanza(run.nDistanzaFinale, m0, m1, m2);
    u32 i0, i1, i2;
    CercaMarche(curva.data(), n, m0, m1, m2, i0, i1, i2);
    // A mark that was not found leaves index 0, and the run is refused before any file is written.
    if (i0 == 0 || i1 == 0 || i2 == 0) return false;
    // Gain runs from 0 at i0 to 1 at i2; points outside that range are saved with gain 0.
    for (u32 i = i0; i <= i2; ++i)
        curva[i].guadagno =
            (curva[i].velocita - curva[i0].velocita) / (curva[i2].velocita - curva[i0].velocita);

    std::ostringstream os = IStrConvNum::FlussoClassico();
    for (u32 i = 0; i < n; ++i)
        os << i << '\t' << curva[i].distanza << '\t' << curva[i].velocita << '\t' << curva[i].guadagno
           << '\n';
    // The file is replaced only by a complete new one.
    const std::string provvisorio = ScriviProvvisorio(m_cartella, os.str());
    if (provvisorio.empty()) return false;
    // rename swaps the new file in as one step, so a reader sees either the old curve or the new
    // one; on failure the old one stays and the private file is removed.
    if (rename(provvisorio.c_str(), file.c_str()) != 0) {
        unlink(provvisorio.c_str());
        return false;
    }
    SetReference(nome);
    return true;
}
