/*
 * Checks that the catalogue factory yields usable objects, and null instead of an exception when
 * no-throw allocation fails. A global flag, raised while a guard object lives, makes the replaced
 * operator fail.
 */
#include <gtest/gtest.h>

#include <memory>
#include <new>

#include "funzioni.h"

namespace {
bool g_nothrow_new_fallisce = false;
}  // namespace

// The no-throw allocation of this test program, made to fail on request.
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    if (g_nothrow_new_fallisce) return nullptr;
    try {
        // Forwards to the throwing form; this operator is noexcept, so the failure must become
        // null here.
        return ::operator new(n);
    } catch (...) {
        return nullptr;
    }
}

namespace {

struct AllocazioneFallita {
    AllocazioneFallita() { g_nothrow_new_fallisce = true; }
    ~AllocazioneFallita() { g_nothrow_new_fallisce = false; }
};

}  // namespace

TEST(ObjCreate, CreatesCatalogues) {
    std::unique_ptr<IFunzioni> vuoto(IFunzioni::CreateMe());
    EXPECT_NE(nullptr, vuoto);
    s_qel_canale ch{};
    ch.fp_code = 0x1091;
    std::unique_ptr<IFunzioni> con_canali(IFunzioni::CreateMe(&ch, nullptr, 1));
    ASSERT_NE(nullptr, con_canali);
    EXPECT_EQ(&ch, con_canali->getMatchCh(0x1091));
}

TEST(ObjCreate, AllocationFailureGivesNull) {
    s_qel_canale ch{};
    IFunzioni* a = nullptr;
    IFunzioni* b = nullptr;
    {
        // The inner scope drops the flag before the checks and the deletes, so the forced failure
        // stays confined to this block.
        AllocazioneFallita guasto;
        EXPECT_NO_THROW(a = IFunzioni::CreateMe());
        EXPECT_NO_THROW(b = IFunzioni::CreateMe(&ch, nullptr, 1));
    }
    EXPECT_EQ(nullptr, a);
    EXPECT_EQ(nullptr, b);
    delete a;
    delete b;
}
