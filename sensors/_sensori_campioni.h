// Reading raw 16-bit legacy samples.
#pragma once

#include "qel_types.h"

namespace sensori {

// Words 0x8000 to 0xCFFF are invalid samples.
inline bool Valido(short w) {
    return w > -12289;
}
inline float Segnato(short w) {
    return static_cast<float>(w);
}
inline float SenzaSegno(short w) {
    return static_cast<float>(static_cast<u16>(w));
}

}  // namespace sensori
