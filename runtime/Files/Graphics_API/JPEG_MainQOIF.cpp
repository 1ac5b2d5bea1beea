// The engine's QOI-style image format: "fioq" with a 12-byte header and an
// op stream, or "2zoq", the same image packed with bzip2. Every op is read
// inside the block, runs are cut at the end of the image, and a stream that
// ends before the image is complete fails the decode.
#include "Graphics_API/JPEG_Main.h"

#include "MemoryManager.h"

#include <bzlib.h>
#include <cstring>

namespace {

constexpr uint32_t kHeaderSize = 12;
constexpr uint32_t kMagicPlain = 0x716F6966u;   // "fioq"
constexpr uint32_t kMagicPacked = 0x716F7A32u;  // "2zoq"
// The longest op (explicit channels, all four) is 5 bytes for one pixel.
constexpr uint64_t kMaxOpBytesPerPixel = 5;
// The longest run op is 2 bytes for 8224 pixels.
constexpr uint64_t kMaxPixelsPerOpByte = 8224 / 2;

uint32_t U32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }
uint32_t U16(const uint8_t* p) { return p[0] | p[1] << 8; }

int32_t Signed(uint32_t value, int bits) {
    const uint32_t sign = 1u << (bits - 1);
    return static_cast<int32_t>((value ^ sign)) - static_cast<int32_t>(sign);
}

struct Pixel {
    uint8_t r, g, b, a;
};

// Writes count copies of the pixel; eight at a time while it can.
inline void WriteRun(uint8_t* out, uint32_t value, uint32_t count) {
    uint32_t i = 0;
    for (; i + 8 <= count; i += 8, out += 32) {
        std::memcpy(out, &value, 4), std::memcpy(out + 4, &value, 4);
        std::memcpy(out + 8, &value, 4), std::memcpy(out + 12, &value, 4);
        std::memcpy(out + 16, &value, 4), std::memcpy(out + 20, &value, 4);
        std::memcpy(out + 24, &value, 4), std::memcpy(out + 28, &value, 4);
    }
    for (; i < count; ++i, out += 4) std::memcpy(out, &value, 4);
}

inline uint32_t Pack(Pixel p) {
    return p.r | p.g << 8 | p.b << 16 | static_cast<uint32_t>(p.a) << 24;
}

// Decodes the op stream of a plain image into out (pixels x 4 bytes); false
// when the stream ends first.
bool DecodeOps(const uint8_t* ops, const uint8_t* end, uint8_t* out, uint64_t pixels) {
    Pixel table[64];
    std::memset(table, 0, sizeof table);
    Pixel cur{0, 0, 0, 255};
    uint64_t done = 0;
    const uint8_t* p = ops;
    while (done < pixels) {
        if (p >= end) return false;
        const uint8_t tag = *p++;
        if ((tag & 0x80) == 0) {
            if ((tag & 0x40) == 0) {
                cur = table[tag & 63];
                std::memcpy(out + done * 4, &cur, 4);
                ++done;
                continue;
            }
            uint64_t count;
            if ((tag & 0x20) == 0) {
                count = (tag & 31) + 1u;
            } else {
                if (p >= end) return false;
                count = (static_cast<uint32_t>(tag & 31) << 8 | *p++) + 33u;
            }
            if (count > pixels - done) count = pixels - done;
            WriteRun(out + done * 4, Pack(cur), static_cast<uint32_t>(count));
            done += count;
            continue;
        }
        if ((tag & 0x40) == 0) {
            cur.r = static_cast<uint8_t>(cur.r + Signed((tag >> 4) & 3, 2));
            cur.g = static_cast<uint8_t>(cur.g + Signed((tag >> 2) & 3, 2));
            cur.b = static_cast<uint8_t>(cur.b + Signed(tag & 3, 2));
        } else if ((tag & 0x20) == 0) {
            if (p >= end) return false;
            const uint8_t b1 = *p++;
            cur.r = static_cast<uint8_t>(cur.r + Signed(tag & 31, 5));
            cur.g = static_cast<uint8_t>(cur.g + Signed(b1 >> 4, 4));
            cur.b = static_cast<uint8_t>(cur.b + Signed(b1 & 15, 4));
        } else if ((tag & 0x10) == 0) {
            if (end - p < 2) return false;
            const uint8_t b1 = p[0], b2 = p[1];
            p += 2;
            cur.r = static_cast<uint8_t>(cur.r + Signed(static_cast<uint32_t>(tag & 15) << 1 | b1 >> 7, 5));
            cur.g = static_cast<uint8_t>(cur.g + Signed((b1 >> 2) & 31, 5));
            cur.b = static_cast<uint8_t>(cur.b + Signed(static_cast<uint32_t>(b1 & 3) << 3 | b2 >> 5, 5));
            cur.a = static_cast<uint8_t>(cur.a + Signed(b2 & 31, 5));
        } else {
            const int needed = ((tag >> 3) & 1) + ((tag >> 2) & 1) + ((tag >> 1) & 1) + (tag & 1);
            if (end - p < needed) return false;
            if (tag & 8) cur.r = *p++;
            if (tag & 4) cur.g = *p++;
            if (tag & 2) cur.b = *p++;
            if (tag & 1) cur.a = *p++;
        }
        std::memcpy(out + done * 4, &cur, 4);
        ++done;
        table[(cur.r ^ cur.g ^ cur.b ^ cur.a) & 63] = cur;
    }
    return true;
}

// Width and height of a header, checked; false when refused.
bool HeaderSize(const uint8_t* block, uint32_t size, uint32_t* w, uint32_t* h) {
    if (size < kHeaderSize) return false;
    *w = U16(block + 4);
    *h = U16(block + 6);
    return *w != 0 && *h != 0 && *w <= static_cast<uint32_t>(kImageMaxSide) &&
           *h <= static_cast<uint32_t>(kImageMaxSide);
}

}  // namespace

uint8_t* ReadQOIF(const void* data, uint32_t size, int32_t* width, int32_t* height, bool) {
    *width = *height = -1;
    const auto* block = static_cast<const uint8_t*>(data);
    uint32_t w, h;
    if (block == nullptr || !HeaderSize(block, size, &w, &h)) return nullptr;
    const uint32_t magic = U32(block);
    if (magic != kMagicPlain && magic != kMagicPacked) return nullptr;
    const uint64_t pixels = static_cast<uint64_t>(w) * h;

    const uint8_t* image = block;
    uint32_t imageSize = size;
    char* unpacked = nullptr;
    if (magic == kMagicPacked) {
        // The unpacked size is the writer's word: it must fit the image.
        const uint32_t declared = U32(block + 8);
        if (declared < kHeaderSize || declared > kHeaderSize + kMaxOpBytesPerPixel * pixels) return nullptr;
        unpacked = static_cast<char*>(MM_ALLOC(declared));
        unsigned int length = declared;
        const int result = BZ2_bzBuffToBuffDecompress(unpacked, &length, const_cast<char*>(reinterpret_cast<const char*>(block + kHeaderSize)),
                                                      size - kHeaderSize, 1, 0);
        uint32_t iw, ih;
        if (result != BZ_OK || !HeaderSize(reinterpret_cast<uint8_t*>(unpacked), length, &iw, &ih) ||
            U32(reinterpret_cast<uint8_t*>(unpacked)) != kMagicPlain || iw != w || ih != h) {
            MM_FREE(unpacked);
            return nullptr;
        }
        image = reinterpret_cast<const uint8_t*>(unpacked);
        imageSize = length;
    }
    // A stream too short to hold the image even in its longest runs.
    if (pixels > (imageSize - kHeaderSize) * kMaxPixelsPerOpByte + 1) {
        MM_FREE(unpacked);
        return nullptr;
    }
    auto* out = static_cast<uint8_t*>(MM_ALLOC(pixels * 4));
    const bool ok = DecodeOps(image + kHeaderSize, image + imageSize, out, pixels);
    MM_FREE(unpacked);
    if (!ok) {
        MM_FREE(out);
        return nullptr;
    }
    *width = static_cast<int32_t>(w);
    *height = static_cast<int32_t>(h);
    return out;
}

bool ReadQOIFSize(const void* data, uint32_t size, int32_t* width, int32_t* height) {
    *width = *height = -1;
    if (data == nullptr || size < kHeaderSize) return false;
    const auto* block = static_cast<const uint8_t*>(data);
    *width = static_cast<int32_t>(U16(block + 4));
    *height = static_cast<int32_t>(U16(block + 6));
    return true;
}

void FreeQOIF(void* pixels) { MM_FREE(pixels); }
