// UTF-8 helpers (Base/Utf8.h).
#include "Base/Utf8.h"

#include <cstdint>
#include <cstring>

namespace {

inline unsigned char Byte(const char* p) { return static_cast<unsigned char>(*p); }

// The code point at p and its length in bytes. Continuation bytes are taken
// without checking, except that a zero byte ends the character: what lies
// beyond a terminator is never read, and its bits read as 0.
uint32_t DecodeAt(const char* p, int32_t* length) {
    uint32_t lead = Byte(p);
    if (lead == 0) {
        *length = 0;
        return 0;
    }
    int32_t n = UTF8_LeadLength(static_cast<unsigned char>(lead));
    uint32_t b[3] = {0, 0, 0};
    int32_t taken = 1;
    for (; taken < n && p[taken]; ++taken) b[taken - 1] = Byte(p + taken);
    *length = taken;
    switch (n) {
    case 1:
        return lead;
    case 4:
        return ((lead & 7) << 18) | ((b[0] & 0x3f) << 12) | ((b[1] & 0x3f) << 6) | (b[2] & 0x3f);
    case 3:
        return ((lead & 0x0f) << 12) | ((b[0] & 0x3f) << 6) | (b[1] & 0x3f);
    default:
        return ((lead & 0x1f) << 6) | (b[0] & 0x3f);
    }
}

inline bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

constexpr uint64_t kOnes = 0x0101010101010101ull;
constexpr uint64_t kHighs = 0x8080808080808080ull;

// Counts eight bytes per step once aligned. The aligned word that holds the
// terminator may reach past the end of the text's block; it never crosses a
// page, and its bytes past the terminator are not counted, so the address
// checker is told to let that read through.
__attribute__((no_sanitize_address)) int32_t CountCharacters(const char* text) {
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    int64_t count = 0;
    while (reinterpret_cast<uintptr_t>(p) & 7) {
        if (*p == 0) return static_cast<int32_t>(count);
        if (!IsContinuation(*p)) ++count;
        ++p;
    }
    for (;;) {
        uint64_t word;
        __builtin_memcpy(&word, p, sizeof word);
        if ((word - kOnes) & ~word & kHighs) break;  // a zero byte in this word
        // Bit 7 of every byte of the form 10xxxxxx.
        uint64_t continuation = word & ~(word << 1) & kHighs;
        count += 8 - __builtin_popcountll(continuation);
        p += 8;
    }
    for (; *p; ++p)
        if (!IsContinuation(*p)) ++count;
    return static_cast<int32_t>(count);
}

}  // namespace

uint32_t UTF8_Decode(const char** cursor) {
    int32_t length;
    uint32_t codePoint = DecodeAt(*cursor, &length);
    *cursor += length;
    return codePoint;
}

void UTF8_Encode(char** cursor, uint32_t cp) {
    auto* out = reinterpret_cast<unsigned char*>(*cursor);
    if (cp < 0x80) {
        *out++ = static_cast<unsigned char>(cp);
    } else if (cp < 0x800) {
        *out++ = static_cast<unsigned char>(0xC0 | (cp >> 6));
        *out++ = static_cast<unsigned char>(0x80 | (cp & 0x3f));
    } else if (cp < 0x10000) {
        *out++ = static_cast<unsigned char>(0xE0 | (cp >> 12));
        *out++ = static_cast<unsigned char>(0x80 | ((cp >> 6) & 0x3f));
        *out++ = static_cast<unsigned char>(0x80 | (cp & 0x3f));
    } else {
        *out++ = static_cast<unsigned char>(0xF0 | ((cp >> 18) & 7));
        *out++ = static_cast<unsigned char>(0x80 | ((cp >> 12) & 0x3f));
        *out++ = static_cast<unsigned char>(0x80 | ((cp >> 6) & 0x3f));
        *out++ = static_cast<unsigned char>(0x80 | (cp & 0x3f));
    }
    *cursor = reinterpret_cast<char*>(out);
}

int32_t UTF8_Length(const char* text) { return CountCharacters(text); }

const char* UTF8_FindLastOf2(const char* text, uint32_t a, uint32_t b) {
    const char* p = text + std::strlen(text);
    for (;;) {
        int32_t length;
        uint32_t cp = DecodeAt(p, &length);
        if (cp == a || cp == b) return p;
        if (p == text) return nullptr;
        // Back to the start of the previous character: a continuation byte is
        // never taken for a character of its own.
        --p;
        while (p > text && IsContinuation(Byte(p))) --p;
    }
}

bool UTF8_IsWhitespace(const char* position) {
    int32_t length;
    uint32_t cp = DecodeAt(position, &length);
    if (cp >= 9 && cp <= 13) return true;
    if (cp >= 8192 && cp <= 8205) return true;
    switch (cp) {
    case 32:
    case 133:
    case 160:
    case 5760:
    case 6158:
    case 8232:
    case 8233:
    case 8239:
    case 8287:
    case 8288:
    case 12288:
    case 65279:
        return true;
    default:
        return false;
    }
}
