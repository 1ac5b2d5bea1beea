// Bounds-checked reads of the loaded game data image for chunk readers. A
// reader checks every offset, count and text against what is left before it
// uses it; on damage it reports through GameFile_Error and stops.
#pragma once
#include <cstdint>
#include <cstring>

namespace FormView {

inline uint32_t U32(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);  // little-endian host
    return v;
}
inline int32_t I32(const uint8_t* p) { return static_cast<int32_t>(U32(p)); }
inline uint16_t U16(const uint8_t* p) {
    uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
}
inline int16_t I16(const uint8_t* p) { return static_cast<int16_t>(U16(p)); }
inline uint64_t U64(const uint8_t* p) {
    uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}
inline float F32(const uint8_t* p) {
    float v;
    std::memcpy(&v, p, 4);
    return v;
}
inline void PutU32(uint8_t* p, uint32_t v) { std::memcpy(p, &v, 4); }
inline void PutI16(uint8_t* p, int16_t v) { std::memcpy(p, &v, 2); }

// True when [offset, offset + length) lies inside a block of size bytes.
inline bool Fits(uint64_t offset, uint64_t length, uint64_t size) { return offset <= size && length <= size - offset; }

// True when count entries of entrySize bytes fit in the bytes left.
inline bool CountFits(uint64_t count, uint64_t entrySize, uint64_t left) { return count <= left / entrySize; }

// The four characters of a tag as a printable text (others become '?').
struct TagText {
    char m_text[5];
    explicit TagText(uint32_t tag) {
        for (int i = 0; i < 4; ++i) {
            char c = static_cast<char>((tag >> (8 * i)) & 0xFF);
            m_text[i] = c >= 32 && c < 127 ? c : '?';
        }
        m_text[4] = '\0';
    }
};

}  // namespace FormView

// The text at a file offset of the loaded image: null for offset 0, else a
// pointer into the image. A text that lies outside the image or has no
// terminator inside it is reported (what names the field) and *ok cleared.
const char* GameFile_Text(uint32_t offset, const char* what, bool* ok);
// True when [offset, offset + length) lies inside the loaded image; otherwise
// reports it (what names the record) and answers false.
bool GameFile_CheckRange(uint64_t offset, uint64_t length, const char* what);
