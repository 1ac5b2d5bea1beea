// What the buffer object's source files share: a value encoded for a typed
// write, and arithmetic modulo a size.
#pragma once
#include <cstdint>

struct RValue;

// Small values in place; texts point at the string's own bytes (with its
// terminator for type 11).
struct BufferEncoded {
    uint8_t small[8];
    const uint8_t* bytes;
    int64_t n;
};

// Encodes by the data-type table; false for an unknown type or no text.
// With signedIntegers the 16- and 32-bit integer types all take the signed
// getter (the fill's rule).
bool Buffer_EncodeValue(int32_t dataType, RValue* value, BufferEncoded* out, bool signedIntegers);

// value mod size in 0..size - 1 (size > 0).
inline int64_t Buffer_Mod(int64_t value, int64_t size) {
    const int64_t r = value % size;
    return r < 0 ? r + size : r;
}
