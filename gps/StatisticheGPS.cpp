// Insertion statistics of a GPS trace and the statistics report.
#include "StatisticheGPS.h"

#include <iomanip>
#include <string>

#include "GPSSamples.h"

SStatGPS::SStatGPS() : n_ok(0), n_reset(0) {}

SStatGPS::~SStatGPS() {}

// Adds up the per-code counters, so a trace without bad solutions gives 0.
u32 SStatGPS::NumErrFix() const {
    u32 n = 0;
    for (const auto& kv : n_err_fix) n += kv.second;
    return n;
}

namespace {

const char* const kRientro = "                                 ";  // 33 blanks

// Labels are padded with blanks to 27 characters.
std::string Etichetta(const char* text) {
    std::string s(text);
    if (s.size() < 27) s.append(27 - s.size(), ' ');
    return s;
}

// The total must be above zero; StampaStatGPS returns before reaching this when it is zero. A
// count of 3 in a total of 4 gives 75.
float Percentuale(u64 count, u64 total) {
    return 100.0f * static_cast<float>(count) / static_cast<float>(total);
}

void RigaConteggio(std::ostream& out, const char* label, u64 count, u64 total) {
    out << Etichetta(label) << count << " [" << Percentuale(count, total) << " pct]\n";
}

// Pads the offset to ten hex digits, so 255 prints as 0x00000000ff. The base goes back to decimal
// because the counts written afterwards share the stream.
void ScriviOffset(std::ostream& out, u64 offset) {
    out << " 0x" << std::hex << std::setw(10) << std::setfill('0') << offset << std::dec;
}

void RigheErrClock(std::ostream& out, const std::vector<std::unique_ptr<SErrMClock>>& errs) {
    for (const auto& e : errs) {
        out << kRientro << "mclk " << e->mclk << " last mclk OK " << e->mclk_atteso;
        ScriviOffset(out, e->offset);
        out << "\n";
    }
}

}  // namespace

void CGPSSamples::StampaStatGPS(const std::string& title, std::ostream& out, const SStatGPS& stat) {
    // The five categories summed here share one denominator, so their percentages add up to 100
    // apart from rounding. Restarts stay outside the total, which is why N reset is printed
    // without a percentage.
    const u64 nFix = stat.NumErrFix();
    const u64 total = static_cast<u64>(stat.n_ok) + stat.err_clock_definitivi.size() +
                      stat.err_clock_corretti.size() + stat.bad_length.size() + nFix;
    if (total == 0) return;

    out << "\n" << title << "\n";
    RigaConteggio(out, "N ok", stat.n_ok, total);
    RigaConteggio(out, "N err clock definitely", stat.err_clock_definitivi.size(), total);
    RigheErrClock(out, stat.err_clock_definitivi);
    RigaConteggio(out, "N err clock fixed", stat.err_clock_corretti.size(), total);
    RigheErrClock(out, stat.err_clock_corretti);
    RigaConteggio(out, "N err fix", nFix, total);
    for (const auto& kv : stat.n_err_fix) {
        // The map yields the fix codes in ascending order. Without the cast a u8 key would print
        // as a character instead of a number.
        out << kRientro << "fix " << static_cast<unsigned>(kv.first) << " N err " << kv.second << " ["
            << Percentuale(kv.second, total) << " pct]\n";
    }
    RigaConteggio(out, "N err bad length", stat.bad_length.size(), total);
    if (!stat.bad_length.empty()) {
        for (u64 off : stat.bad_length) {
            ScriviOffset(out, off);
            out << ",";
        }
        out << "\n";
    }
    out << Etichetta("N reset") << stat.n_reset << "\n";
}

void CGPSSamples::StampaStatGPSinDati(std::ostream& out) const {
    StampaStatGPS("GPS samples in normal data stream", out, m_stat);
}
