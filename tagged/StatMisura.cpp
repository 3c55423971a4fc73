/*
 * Counts one channel's accepted records and rejected clock errors, then prints each figure as a
 * share of their sum. The counters only grow through the Incr methods, while errors go through
 * RegistraErroreInLista into a list that is also its own counter once it passes kMaxOffset
 * entries. Printing therefore asks TotaleErroriLista for the number of errors instead of using the
 * list's size.
 */
#include "StatMisura.h"

#include <iomanip>
#include <limits>

namespace {

// Serves both as the number of stored offsets and as the index of the element that holds the total
// afterwards.
const size_t kMaxOffset = 100;

// Divides by tutti, so it must not be zero; StampaStatMisura returns before any call when the sum
// is zero.
float Percento(u64 n, u64 tutti) {
    return 100.0f * static_cast<float>(n) / static_cast<float>(tutti);
}

void Voce(std::ostream& out, const char* etichetta, u64 n, u64 tutti) {
    if (n == 0) return;
    out << etichetta << n << " [" << Percento(n, tutti) << " pct]";
}

}  // namespace

void RegistraErroreInLista(std::vector<u64>& list, u64 value) {
    if (list.size() < kMaxOffset)
        list.push_back(value);
    else if (list.size() == kMaxOffset)
        list.push_back(kMaxOffset + 1);
    else
        ++list[kMaxOffset];
}

u64 TotaleErroriLista(const std::vector<u64>& list) {
    return list.size() > kMaxOffset ? list[kMaxOffset] : static_cast<u64>(list.size());
}

SStatMisura::SStatMisura() : m_numS(0), m_numM(0), m_numA(0), m_numG(0) {}

SStatMisura::~SStatMisura() {}

void SStatMisura::IncrNumS() {
    ++m_numS;
}
void SStatMisura::IncrNumM() {
    ++m_numM;
}
void SStatMisura::IncrNumA() {
    ++m_numA;
}
void SStatMisura::IncrNumG() {
    ++m_numG;
}
void SStatMisura::AddErrClk(u64 offset) {
    RegistraErroreInLista(m_errClk, offset);
}

void SStatMisura::StampaStatMisura(std::ostream& out) const {
    const u64 ok = m_numS + m_numM + m_numA + m_numG;
    const u64 err = TotaleErroriLista(m_errClk);
    const u64 tutti = ok + err;
    if (tutti == 0) return;
    // StampaErr leaves '0' as the fill character, so it is set back to a space here; otherwise a
    // later channel on the same stream would get a zero-padded total.
    if (ok > 0)
        out << " N ok tot " << std::setfill(' ') << std::setw(10) << ok << " [" << Percento(ok, tutti)
            << " pct]";
    Voce(out, " N ok S ", m_numS, tutti);
    Voce(out, " N ok M ", m_numM, tutti);
    Voce(out, " N ok A ", m_numA, tutti);
    Voce(out, " N ok G ", m_numG, tutti);
    if (err > 0) {
        out << "\n" << std::string(48, ' ') << "N err tot " << err << " [" << Percento(err, tutti) << " pct]";
        StampaErr("   N err CLK", m_errClk, out);
    }
}

void SStatMisura::StampaErr(const std::string& title, const std::vector<u64>& errors, std::ostream& out) {
    if (errors.empty()) return;
    out << title << " " << TotaleErroriLista(errors) << " (roughly first 100 here) ";
    u64 prec = std::numeric_limits<u64>::max();
    // Element 100 is a count and not an offset, so the loop stops before it even when the list has
    // 101 entries.
    const size_t n = errors.size() < kMaxOffset ? errors.size() : kMaxOffset;
    for (size_t i = 0; i < n; ++i) {
        const u64 v = errors[i];
        // Offsets 16, 17, 18, 32 print as 0x0000000010 and 0x0000000020, because 17 and 18 each
        // follow their predecessor by one.
        if (v != prec + 1) out << " 0x" << std::hex << std::setfill('0') << std::setw(10) << v << ",";
        prec = v;
    }
    out << std::dec << "\n";
}
