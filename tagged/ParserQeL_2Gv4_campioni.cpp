// Sample records between the tags. Not read yet: the bytes up to the next
// possible tag start are skipped.
#include <cstring>

#include "ParserQeL_2Gv4.h"

u32 CParserQeL_2Gv4::MatchesWithNonTag(const u8* buffer, u32 size, u32 pos) {
    if (!buffer || pos >= size) return 1;
    const void* lt = size - pos > 1 ? std::memchr(buffer + pos + 1, '<', size - pos - 1) : nullptr;
    return lt ? static_cast<u32>(static_cast<const u8*>(lt) - (buffer + pos)) : size - pos;
}
