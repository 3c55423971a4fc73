/*
 * Trims white space from C strings in place and widens two character tests to bytes with bit 7
 * set. lr_trim cuts the tail itself, then leaves the head to l_trim; both stay within size bytes,
 * while r_trim needs a terminated text.
 */
#include "MvqCharBuffer.h"

#include <cctype>
#include <cstring>

void CMvqCharBuffer::r_trim(char* s) {
    size_t n = std::strlen(s);
    while (n > 0 && std::isspace(static_cast<unsigned char>(s[n - 1]))) s[--n] = 0;
}

void CMvqCharBuffer::l_trim(char* s, unsigned size) {
    unsigned len = 0;
    while (len < size && s[len] != 0) ++len;
    unsigned first = 0;
    while (first < len && std::isspace(static_cast<unsigned char>(s[first]))) ++first;
    if (first == 0 || first == len) return;
    std::memmove(s, s + first, len - first);
    // Clearing the freed bytes also ends the text: two blanks and "ab" move 2 bytes and clear 2.
    std::memset(s + len - first, 0, first);
}

void CMvqCharBuffer::lr_trim(char* s, unsigned size) {
    unsigned len = 0;
    while (len < size && s[len] != 0) ++len;
    while (len > 0 && std::isspace(static_cast<unsigned char>(s[len - 1]))) s[--len] = 0;
    l_trim(s, size);
}

bool CMvqCharBuffer::isalpha_ext(int c) {
    return std::isalpha(c & 0xFF) || (c & 0x80);
}

bool CMvqCharBuffer::isalnum_ext(int c) {
    return std::isalnum(c & 0xFF) || (c & 0x80);
}
