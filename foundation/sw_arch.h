// Small shared helpers: the one empty string and a deleter that clears the pointer.
#pragma once

#include <string>

// Owner of the process-wide empty string returned by constant reference
// wherever an operation has nothing to return.
class SStringaEmpty {
  public:
    SStringaEmpty() = delete;
    static const std::string& StringaEmpty();
};

class Deleter {
  public:
    Deleter() = delete;
    // Deletes the object (through its virtual destructor) when the pointer is
    // not null, then clears the pointer.
    template <typename T>
    static void Pointer(T*& p) {
        if (p != nullptr) delete p;
        p = nullptr;
    }
};
