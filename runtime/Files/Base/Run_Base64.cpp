// Base64 encoding and decoding.
#include "Base/Run_Base64.h"

#include "Base/VM_ExecError.h"

#include <cstring>

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The six-bit value of an alphabet character, -1 for any other.
int Sextet(unsigned char c) {
    // The three ranges follow the order of kAlphabet, so 'a' gives 26 and '0' gives 52; the two
    // must change together.
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

// Characters before the first "=" or character outside the alphabet.
size_t ValidRun(const char* text) {
    size_t n = 0;
    while (text[n] != '\0' && Sextet(static_cast<unsigned char>(text[n])) >= 0) ++n;
    return n;
}

}  // namespace

void Base64_EncodeBytes(const void* bytes, int32_t count, char* output, int32_t outputSize) {
    // A negative count encodes as empty input, which still writes the terminating zero.
    if (count < 0) count = 0;
    // Rounds up to whole groups, in 64 bits so that a large count cannot overflow: 4 bytes give (4
    // + 2) / 3 * 4 = 8 characters.
    const int64_t encoded = (static_cast<int64_t>(count) + 2) / 3 * 4;
    if (output == nullptr || encoded + 1 > outputSize) {
        RuntimeError_Printf(
            "base64_encode:: error too small a buffer passed in to base64_encode, encoded size %d, buffer size %d\n",
            static_cast<int32_t>(encoded), outputSize);
        return;
    }
    const auto* in = static_cast<const uint8_t*>(bytes);
    char* out = output;
    int32_t i = 0;
    // The size check holds count to about 1.6 billion, so i + 3 cannot overflow.
    for (; i + 3 <= count; i += 3) {
        const uint32_t group = (uint32_t(in[i]) << 16) | (uint32_t(in[i + 1]) << 8) | in[i + 2];
        *out++ = kAlphabet[(group >> 18) & 63];
        *out++ = kAlphabet[(group >> 12) & 63];
        *out++ = kAlphabet[(group >> 6) & 63];
        *out++ = kAlphabet[group & 63];
    }
    const int32_t rest = count - i;
    if (rest > 0) {
        // The absent low bytes stay zero: the single byte 0x4D gives group 0x4D0000, sextets 19
        // and 16, hence "TQ==".
        uint32_t group = uint32_t(in[i]) << 16;
        if (rest == 2) group |= uint32_t(in[i + 1]) << 8;
        *out++ = kAlphabet[(group >> 18) & 63];
        *out++ = kAlphabet[(group >> 12) & 63];
        *out++ = rest == 2 ? kAlphabet[(group >> 6) & 63] : '=';
        *out++ = '=';
    }
    *out = '\0';
}

int32_t Base64_DecodedLength(const char* text) {
    if (text == nullptr) return 0;
    const size_t length = std::strlen(text);
    if (length == 0) return 0;
    // The last group starts at the last multiple of four below the length.
    const size_t last = (length - 1) / 4 * 4;
    // Earlier groups are not scanned, so when one holds a foreign character this length is an
    // upper bound on what Base64_DecodeBytes writes.
    const size_t valid = ValidRun(text + last);
    const size_t tail = valid > 4 ? 4 : valid;
    // "TWE=" has last 0 and tail 3, hence 2 bytes; five alphabet characters have last 4 and tail
    // 1, hence 3.
    const int64_t total = static_cast<int64_t>(last / 4) * 3 + (tail > 0 ? static_cast<int64_t>(tail) - 1 : 0);
    return total > INT32_MAX ? INT32_MAX : static_cast<int32_t>(total);
}

int32_t Base64_DecodeBytes(const char* text, int32_t capacity, uint8_t* output, bool terminate) {
    if (text == nullptr || output == nullptr || capacity < 0) return 0;
    int32_t written = 0;
    uint32_t group = 0;
    int taken = 0;
    auto put = [&](uint8_t byte) {
        // Bytes past the capacity are dropped, so written never exceeds it.
        if (written < capacity) output[written++] = byte;
    };
    for (const char* p = text; *p != '\0'; ++p) {
        const int value = Sextet(static_cast<unsigned char>(*p));
        if (value < 0) break;
        group = (group << 6) | static_cast<uint32_t>(value);
        if (++taken == 4) {
            put(static_cast<uint8_t>(group >> 16));
            put(static_cast<uint8_t>(group >> 8));
            put(static_cast<uint8_t>(group));
            group = 0;
            taken = 0;
            // Leaves with taken at 0, so the short-group step below adds nothing.
            if (written >= capacity) break;
        }
    }
    // A final group of two or three characters gives one or two bytes.
    if (taken >= 2) {
        // Moves the short group up to where a full one has its top byte: three characters hold 18
        // bits and shift by 6, two hold 12 and shift by 12.
        group <<= 6 * (4 - taken);
        put(static_cast<uint8_t>(group >> 16));
        if (taken == 3) put(static_cast<uint8_t>(group >> 8));
    }
    // Output that fills the capacity gets no zero, so terminated text needs one byte more than its
    // length.
    if (terminate && written < capacity) output[written] = 0;
    return written;
}
