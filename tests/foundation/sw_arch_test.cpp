/*
 * Checks that the empty string is one shared object, and that the deleter accepts null, destroys a
 * derived object through its base pointer and then nulls the caller's pointer.
 */
#include "sw_arch.h"

#include <gtest/gtest.h>

namespace {

struct Base {
    virtual ~Base() = default;
};

// The count lives outside the object, so it can still be read after the delete.
struct Counted : Base {
    explicit Counted(int* alive) : alive_(alive) { ++*alive_; }
    ~Counted() override { --*alive_; }
    int* alive_;
};

TEST(SwArch, EmptyStringIsOneSharedInstance) {
    const std::string& a = SStringaEmpty::StringaEmpty();
    const std::string& b = SStringaEmpty::StringaEmpty();
    EXPECT_TRUE(a.empty());
    EXPECT_EQ(&a, &b);
}

TEST(SwArch, DeleterDestroysThroughTheBaseAndClearsThePointer) {
    Base* none = nullptr;
    Deleter::Pointer(none);
    EXPECT_EQ(none, nullptr);

    int alive = 0;
    Base* p = new Counted(&alive);
    ASSERT_EQ(alive, 1);
    Deleter::Pointer(p);
    EXPECT_EQ(alive, 0);
    EXPECT_EQ(p, nullptr);
}

}  // namespace
