// Properties of one file as listed by the file system helpers.
#pragma once

#include <ctime>
#include <string>

#include "qel_types.h"

struct SUserDataFileProperties {
    std::string name;      // name inside its folder
    u64 size;              // bytes
    struct tm lastChange;  // last modification, UTC

    SUserDataFileProperties();
    bool operator==(const SUserDataFileProperties& o) const;
    bool operator!=(const SUserDataFileProperties& o) const { return !(*this == o); }
};
