// The export of a racer's chosen channels of a run as a comma-separated
// table beside the run file.
#include <fstream>
#include <sstream>
#include <vector>

#include "FileImpostazioni.h"
#include "MvqRun.h"
#include "log.h"
#include "strconv-num.h"

namespace {

// The file holds text alone, or nothing when it cannot be written whole.
bool ScriviTutto(const std::string& path, const std::string& text) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    if (f) f.write(text.data(), static_cast<std::streamsize>(text.size()));
    if (f) f.close();
    if (f) return true;
    qel::LogFormat(LOG_WARNING, "WARN:  channel export not written: %s\n", path.c_str());
    return false;
}

}  // namespace

bool CMvqRun::EsportaAsciiPerTcr() {
    SParametriFlagTCR s;
    const std::string settings = CMvq::FileApplicazione(m_mvq.m_appDir, "Exporter.txt");
    const std::string racer = NomePilota();
    const std::string out = m_mvq.GetPathNomeFile() + ".export.csv";
    if (LeggiFileSettaggiTCR(settings, racer, s) == -2) {
        ScriviTutto(out, "Please doublecheck parameters for racer [" + racer + "] in file: " + settings);
        return false;
    }
    std::vector<int> chosen;
    std::string names, units, table;
    for (const std::string& name : s.m_vNomiCanali) {
        const uint32_t i = GetIdxMisuraFromName(name);
        if (i == 0xFFFFFFFFu) continue;
        chosen.push_back(static_cast<int>(i));
        names += name + ", ";
        units += m_mvq.GetStringaUdm(static_cast<int>(i)) + ", ";
    }
    if (chosen.empty()) {
        ScriviTutto(out, "No valid channel name for racer [" + racer + "] in file: " + settings +
                             "\nPlease notice that channels names are case sensitive");
        return false;
    }
    table = names + "\n" + units + "\n";
    const uint32_t period = s.m_uPeriodoMs;
    const uint32_t n = period ? DurataNellaProva() / period : 0;
    // One classic-locale stream for the rows, as TestoFloat writes each value.
    std::ostringstream rows = IStrConvNum::FlussoClassico();
    for (uint32_t k = 0; k < n; ++k) {
        for (int i : chosen) rows << m_mvq.GetValCampioneMTI(i, m_dwInizio + k * period) << ", ";
        rows << "\n";
    }
    table += rows.str();
    return ScriviTutto(out, table);
}
