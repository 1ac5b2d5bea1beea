// UTF-8 helpers: decode, encode, count, search, white space.
// Texts are zero-terminated and never validated: the lead byte alone decides
// how long a character is.
#pragma once
#include <cstdint>

// The code point at the cursor; the cursor moves past it. A zero byte inside
// the character ends it there: the cursor never passes a terminator.
uint32_t UTF8_Decode(const char** cursor);
// Writes the code point's bytes at the cursor and moves it past them; no
// terminator. Bits above bit 20 are dropped.
void UTF8_Encode(char** cursor, uint32_t codePoint);
// Number of code points (bytes that are not continuation bytes) before the terminator.
int32_t UTF8_Length(const char* text);
// The last character equal to a or b, or null.
const char* UTF8_FindLastOf2(const char* text, uint32_t a, uint32_t b);
// Whether the character at the position is white space.
bool UTF8_IsWhitespace(const char* position);

// Bytes a character with this lead byte takes (1 to 4).
inline int32_t UTF8_LeadLength(unsigned char lead) {
    if (lead < 0x80) return 1;
    if ((lead & 0xF8) == 0xF0) return 4;
    return (lead & 0x20) ? 3 : 2;
}
// The start of the next character; stops at a zero byte inside the character.
// The cursor must not be at the terminator.
inline const char* UTF8_Next(const char* p) {
    int32_t n = UTF8_LeadLength(static_cast<unsigned char>(*p));
    ++p;
    while (--n > 0 && *p) ++p;
    return p;
}
