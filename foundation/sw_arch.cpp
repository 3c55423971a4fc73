/*
 * Holds one shared empty string, built on the first call.
 */
#include "sw_arch.h"

const std::string& SStringaEmpty::StringaEmpty() {
    static const std::string empty;
    return empty;
}
