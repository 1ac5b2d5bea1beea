// The text scrambling of a sprite record's skeleton payload, shared by the
// reader (the runtime) and the writer (the packing tool); see
// docs/skeleton-formats.md.
#pragma once
#include <cstddef>
#include <cstdint>

namespace SkeletonFormat {
constexpr uint8_t ScrambleSeed = 0xA7;
// The key after each byte: key × 13 + 7 (mod 256), a full cycle of 256 keys.
constexpr uint8_t NextKey(uint8_t key) { return static_cast<uint8_t>(key * 13u + 7u); }

// Stored byte = text byte + key; each text starts from the seed.
inline void Scramble(uint8_t* bytes, size_t length) {
    uint8_t key = ScrambleSeed;
    for (size_t i = 0; i < length; ++i, key = NextKey(key)) bytes[i] = static_cast<uint8_t>(bytes[i] + key);
}
inline void Unscramble(uint8_t* bytes, size_t length) {
    uint8_t key = ScrambleSeed;
    for (size_t i = 0; i < length; ++i, key = NextKey(key)) bytes[i] = static_cast<uint8_t>(bytes[i] - key);
}

// Payload versions: 0 and 1 hold one page inline, 2 and 3 a page table;
// from 4 on nothing is read.
constexpr uint32_t FirstUnreadVersion = 4;
constexpr uint32_t HeaderSize = 16;
constexpr uint32_t PageRecordSize = 12;
}  // namespace SkeletonFormat
