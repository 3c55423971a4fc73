// Helpers of the sensor service tests: a service over a fresh database and the
// process-wide display-unit manager, in metric or imperial units, run in a
// child process inside a scratch working folder (as the unit tests do); unit
// fields in their text and binary forms.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>

#include "DBSensori.h"
#include "Sensori.h"
#include "units_test_support.h"

namespace sensors_test {

typedef IUserUnitOfMeasureManager M;

// Runs body with a service whose manager is set to metric or imperial units in
// every legacy domain; 0 when no expectation failed in the child.
inline int RunWithService(bool imperial, const std::function<void(CSensori&, CDBSensori&)>& body) {
    units_test::ScratchFolder scratch;
    if (scratch.Path().empty() || mkdir((scratch / "user").c_str(), 0755) != 0) return -1;
    return units_test::RunInChild(scratch.Path(), [&] {
        M& m = M::GetReference();
        const M::SISTEMA_UNITA s = imperial ? M::SISTEMA_IMPERIALE : M::SISTEMA_METRICO;
        m.SetUmisuraD(s, nullptr);
        m.SetUmisuraT(s, nullptr);
        m.SetUmisuraP(s, nullptr);
        CDBSensori db;
        CSensori service(m, &db);
        body(service, db);
    });
}

// The same, as an expectation of the calling test.
inline void InService(bool imperial, const std::function<void(CSensori&, CDBSensori&)>& body) {
    EXPECT_EQ(0, RunWithService(imperial, body)) << "a check failed in the child";
}

// A 10-byte unit field.
struct Campo {
    char b[10];
    operator const char*() const { return b; }
};

// At most n bytes of text, without its terminating zero.
inline void Copia(char* dst, const char* text, size_t n) {
    for (size_t i = 0; i < n && text[i] != 0; ++i) dst[i] = text[i];
}

// Text form: byte 9, then the displayed code (4 bytes), the decimals (1 byte)
// and the override (3 bytes) as written; a shorter text leaves zero bytes.
inline Campo Testo9(const char* code, const char* decimals = "1", const char* override = "") {
    Campo c{};
    c.b[0] = 9;
    Copia(c.b + 1, code, 4);
    Copia(c.b + 5, decimals, 1);
    Copia(c.b + 6, override, 3);
    return c;
}

// Binary form: byte 11, the displayed code in the low 12 bits of bytes 1 and 2,
// the decimals in the high 4 bits of byte 2, the override in byte 9.
inline Campo Binario11(int code, int decimals, int override) {
    Campo c{};
    c.b[0] = 11;
    c.b[1] = static_cast<char>(code & 0xFF);
    c.b[2] = static_cast<char>(((code >> 8) & 0x0F) | (decimals << 4));
    c.b[9] = static_cast<char>(override);
    return c;
}

// A plain unit text.
inline Campo Semplice(const char* text) {
    Campo c{};
    Copia(c.b, text, sizeof(c.b));
    return c;
}

// Close enough for an f32 result computed in another order.
inline ::testing::AssertionResult Vicino(double expected, float actual) {
    const double tol = 1e-6 + 2e-6 * std::fabs(expected);
    if (std::fabs(expected - actual) <= tol) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "expected " << expected << ", got " << actual;
}

}  // namespace sensors_test
