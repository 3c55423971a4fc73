/*
 * Holds a run in memory whose measures and laps feed the formula engine, and wraps one complete
 * evaluation for the tests. Measures are addressed by the index that Add returns, so the order of
 * the Add calls fixes which input is which. RicampionaCanale and MediaMobile also record their
 * calls, which lets a test tell whether a channel was resampled or smoothed. Evaluate builds a
 * fresh run, adds the output measure after the inputs and returns a copy of its values.
 */
#include "fake_run.h"

#include <cmath>
#include <cstring>

#include "MvqGestMathChan.h"

#include "Filtri.h"

int CFakeRun::Add(const std::string& name, const std::vector<float>& values, s16 periodMs, u16 hz,
                  const std::string& formula) {
    Misura m;
    // Both fields start zeroed and longer texts are cut; a text that fills its field, such as a
    // 256-byte formula, gets no terminating zero.
    std::memset(m.nome, 0, sizeof(m.nome));
    std::memset(m.formula, 0, sizeof(m.formula));
    std::memcpy(m.nome, name.data(), name.size() < sizeof(m.nome) ? name.size() : sizeof(m.nome));
    std::memcpy(m.formula, formula.data(),
                formula.size() < sizeof(m.formula) ? formula.size() : sizeof(m.formula));
    m.nCampioni = static_cast<u32>(values.size());
    m.periodo = periodMs;
    m.frequenza = hz;
    m.valori = values;
    m_misure.push_back(m);
    return static_cast<int>(m_misure.size()) - 1;
}

int CFakeRun::AddFormula(const std::string& name, const std::string& formula, u32 n, s16 periodMs, u16 hz,
                         float fill) {
    return Add(name, std::vector<float>(n, fill), periodMs, hz, formula);
}

float* CFakeRun::GetValori(int i, u32& held) {
    if (i < 0 || i >= GetNumMisure() || m_misure[i].valori.empty()) {
        held = 0;
        return nullptr;
    }
    held = static_cast<u32>(m_misure[i].valori.size());
    return m_misure[i].valori.data();
}

void CFakeRun::RicampionaCanale(int i, unsigned start, short q, float* out, unsigned n) {
    ricampionati.push_back(i);
    // Zeroed before the early exits, so an unknown index still leaves n defined values.
    for (unsigned k = 0; k < n; ++k) out[k] = 0.0f;
    if (i < 0 || i >= GetNumMisure()) return;
    const Misura& m = m_misure[i];
    const u32 p = static_cast<u32>(m.periodo);
    const u32 c = static_cast<u32>(m.valori.size());
    if (c == 0 || start >= c) return;
    const std::vector<float> v = m.valori;
    // Only samples within the time left after start are filled: 2 values at 100 ms read at 50 ms
    // give 4.
    const float mf = static_cast<float>(c - start) * static_cast<float>(p) / static_cast<float>(q);
    const u32 m1 = static_cast<u32>(mf);
    const u32 lim = n < m1 ? n : m1;
    if (p == static_cast<u32>(q)) {
        for (u32 k = 0; k < lim; ++k) out[k] = v[start + k];
        return;
    }
    // Linear interpolation, with both ends clamped to the last value: 0 and 10 at 100 ms, read at
    // 50 ms, give 0, 5, 10, 10.
    for (u32 k = 0; k < lim; ++k) {
        const u32 T = p * start + static_cast<u32>(q) * k;
        u32 t0 = p * (T / p);
        if (t0 > p * (c - 1)) t0 = p * (c - 1);
        const u32 t1 = t0 + p;
        const float a = v[t0 / p < c - 1 ? t0 / p : c - 1];
        const float b = v[t1 / p < c - 1 ? t1 / p : c - 1];
        out[k] = (b - a) * static_cast<float>(T - t0) / static_cast<float>(t1 - t0) + a;
    }
}

float* CFakeRun::GetPCampioneMGT(int i, int lap, unsigned offset) {
    if (i < 0 || i >= GetNumMisure() || lap < 0 || lap >= GetNumGiri()) return nullptr;
    Misura& m = m_misure[i];
    // A lap starting at 1000 ms with offset 250 at a 100 ms period gives index 12.
    const u32 index = (m_giri[lap].inizio + offset) / static_cast<u32>(m.periodo);
    if (index >= m.valori.size()) return nullptr;
    return &m.valori[index];
}

void CFakeRun::MediaMobile(float* data, unsigned n, unsigned half) {
    ++mediaMobile;
    CFiltri().MediaMobile(data, n, half);
}

Evaluation Evaluate(IUserUnitOfMeasureManager& units, const std::string& formula,
                    const std::vector<std::vector<float>>& inputs, u32 n, s16 periodMs, u16 hz) {
    CFakeRun run;
    for (size_t i = 0; i < inputs.size(); ++i)
        run.Add(std::string(1, static_cast<char>('a' + i)), inputs[i], periodMs, hz);
    const int out = run.AddFormula("out", formula, n, periodMs, hz);
    run.AddOneLap();
    CMvqGestMathChan engine(units, "/app");
    Evaluation e;
    e.result = engine.ParseAndExecuteFormula(&run, out);
    e.out = run.Valori(out);
    return e;
}

bool SameFloat(float a, float b) {
    if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
    // The == operator takes 0 and -0 as equal, so the sign bits are compared as well.
    return a == b && std::signbit(a) == std::signbit(b);
}
