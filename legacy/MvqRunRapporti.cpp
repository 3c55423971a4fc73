// What the run computations share: the run window within the test, the
// report records of the application directory and number texts.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <locale>
#include <sstream>

#include "FileImpostazioni.h"
#include "MvqRun.h"
#include "strconv-num.h"
#include "strconv.h"

// The start is tested first because the unsigned subtraction would wrap. A start of 50000 and a
// duration of 20000 in a test of 60000 give 10000.
uint32_t CMvqRun::DurataNellaProva() const {
    const uint32_t test = m_mvq.GetDurataProva();
    if (m_dwInizio >= test) return 0;
    return std::min(m_dwDurata, test - m_dwInizio);
}

// Appends one record headed by run number and file path. The text is written as given, so callers
// supply their own tabs and closing newlines. A file that can't be opened drops the record
// silently.
void CMvqRun::AccodaRapporto(const std::string& file, const std::string& text) const {
    const std::string path = CMvq::FileApplicazione(m_mvq.m_appDir, file);
    FILE* f = std::fopen(path.c_str(), "a");
    if (f == nullptr) return;
    const std::string record = "Run " + IStrConvNum::convert_U32toA(m_pRun->wNumRun) + " of file " +
                               IStrConv::convert_stringa_to_utf8(m_mvq.GetPathNomeFile()) + "\n" + text;
    std::fwrite(record.data(), 1, record.size(), f);
    std::fclose(f);
}

std::string CMvqRun::NomePilota() const {
    const char* p = m_mvq.m_pargar.szPilota;
    // The length is bounded because the name may fill its array without a terminator.
    return std::string(p, strnlen(p, sizeof m_mvq.m_pargar.szPilota));
}

std::string CMvqRun::TestoFloat(float v) {
    std::ostringstream os = IStrConvNum::FlussoClassico();
    os << v;
    return os.str();
}
