/*
 * Gives file properties an all-zero start and an equality test that compares the time member by
 * member.
 */
#include "filesystem-structs.h"

#include <cstring>

namespace {

bool SameZone(const char* a, const char* b) {
    // Two nulls match, one does not; otherwise the text counts, since equal names may lie at
    // different addresses.
    if (a == nullptr || b == nullptr) return a == b;
    return std::strcmp(a, b) == 0;
}

}  // namespace

SUserDataFileProperties::SUserDataFileProperties() : size(0) {
    std::memset(&lastChange, 0, sizeof lastChange);
}

bool SUserDataFileProperties::operator==(const SUserDataFileProperties& o) const {
    const struct tm& a = lastChange;
    const struct tm& b = o.lastChange;
    return name == o.name && size == o.size && a.tm_sec == b.tm_sec && a.tm_min == b.tm_min &&
           a.tm_hour == b.tm_hour && a.tm_mday == b.tm_mday && a.tm_mon == b.tm_mon &&
           a.tm_year == b.tm_year && a.tm_wday == b.tm_wday && a.tm_yday == b.tm_yday &&
           a.tm_isdst == b.tm_isdst && a.tm_gmtoff == b.tm_gmtoff && SameZone(a.tm_zone, b.tm_zone);
}
