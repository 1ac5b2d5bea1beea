// The engine's 32-bit CPU image (see Graphics_Bitmap32.h).
#include "Graphics/Graphics_Bitmap32.h"

#include "MemoryManager.h"
#include "Platform/TBitmap.h"

#include <cstring>

namespace {
// The three colour bytes with red lowest and alpha left out, so two pixels compare equal whatever
// their alpha.
inline uint32_t Rgb(const uint8_t* p) { return p[0] | p[1] << 8 | static_cast<uint32_t>(p[2]) << 16; }
inline void SetRgb(uint8_t* p, uint32_t c) {
    p[0] = static_cast<uint8_t>(c), p[1] = static_cast<uint8_t>(c >> 8), p[2] = static_cast<uint8_t>(c >> 16);
}
}  // namespace

CBitmap32::CBitmap32() = default;

// The size is taken even from an invalid source, which leaves this bitmap invalid with that size
// and no pixels. A null source gives the default empty state.
CBitmap32::CBitmap32(const CBitmap32* source) {
    if (source == nullptr) return;
    m_width = source->m_width;
    m_height = source->m_height;
    if (!source->m_valid) return;
    Allocate(m_width, m_height, false);
    // A valid bitmap of zero area has a null pixel pointer, so the copy is skipped for it.
    if (m_length != 0) std::memcpy(m_pixels, source->m_pixels, static_cast<size_t>(m_length));
}

CBitmap32::CBitmap32(const CBitmap32* source, int32_t x, int32_t y, int32_t width, int32_t height) {
    // The sums are made in 64 bits because x + width can pass the 32-bit range and wrap to a value
    // that seems to fit. A width or height of 0 is accepted and gives a valid bitmap without
    // pixels.
    if (source == nullptr || !source->m_valid || x < 0 || y < 0 || width < 0 || height < 0 ||
        static_cast<int64_t>(x) + width > source->m_width || static_cast<int64_t>(y) + height > source->m_height)
        return;
    Allocate(width, height, false);
    for (int32_t row = 0; row < height; ++row)
        std::memcpy(m_pixels + static_cast<size_t>(row) * width * 4,
                    source->m_pixels + (static_cast<size_t>(y + row) * source->m_width + x) * 4,
                    static_cast<size_t>(width) * 4);
}

CBitmap32::CBitmap32(int32_t width, int32_t height, uint32_t colour) {
    Allocate(width < 1 ? 1 : width, height < 1 ? 1 : height, false);
    // Bits 24-31 of the colour are overwritten with 255. Copied from a little-endian integer,
    // colour 0x0000FF becomes the bytes 255, 0, 0, 255, which is opaque red.
    const uint32_t opaque = colour | 0xFF000000u;
    for (int32_t i = 0; i < m_width * m_height; ++i) std::memcpy(m_pixels + static_cast<size_t>(i) * 4, &opaque, 4);
}

CBitmap32::~CBitmap32() { Release(); }

// Sets the size, block and valid flag together. It does not free an earlier block, so it is called
// only from constructors or after Release. Callers pass clear as false because they then write
// every pixel themselves.
void CBitmap32::Allocate(int32_t width, int32_t height, bool clear) {
    m_width = width;
    m_height = height;
    m_length = width * height * 4;
    m_pixels = m_length != 0 ? static_cast<uint8_t*>(MemoryManager::Alloc(static_cast<size_t>(m_length), __FILE__,
                                                                          __LINE__, clear))
                             : nullptr;
    m_valid = true;
}

// Width and height are kept; the loaders reset them on their own. Nulling the pointer keeps a
// later Release, such as the destructor's, from freeing the same block twice.
void CBitmap32::Release() {
    MM_FREE(m_pixels);
    m_pixels = nullptr;
    m_valid = false;
    m_length = 0;
}

void CBitmap32::Load(TBitmap* bitmap, bool removeBackground, bool smoothEdges, bool keepAlpha) {
    if (keepAlpha) LoadKeepAlpha(bitmap, removeBackground, smoothEdges);
    else LoadOpaque(bitmap, removeBackground, smoothEdges);
}

void CBitmap32::LoadOpaque(TBitmap* bitmap, bool removeBackground, bool smoothEdges) {
    Release();
    m_width = m_height = 0;
    if (bitmap == nullptr) return;
    TBitmap* converted = nullptr;
    // Formats 6 and 7 are read directly as 3 and 4 bytes per pixel. Any other format is assigned
    // to a temporary bitmap, so the caller's is left as it was, and the format is then tested
    // again.
    if (bitmap->GetPixelFormat() != 6 && bitmap->GetPixelFormat() != 7) {
        converted = TBitmap::Create();
        converted->Assign(bitmap);
        bitmap = converted;
    }
    const int32_t format = bitmap->GetPixelFormat();
    if (format == 6 || format == 7) {
        const int32_t w = bitmap->GetWidth(), h = bitmap->GetHeight();
        if (w >= 0 && h >= 0) {
            Allocate(w, h, false);
            const int32_t step = format == 6 ? 3 : 4;
            for (int32_t y = 0; y < h; ++y) {
                uint8_t* row = nullptr;
                bitmap->GetScanLine(y, &row, nullptr);
                // Destination rows are packed at w * 4 bytes, while the source row address is
                // asked for each time.
                uint8_t* out = m_pixels + static_cast<size_t>(y) * w * 4;
                for (int32_t x = 0; x < w; ++x, out += 4, row += step)
                    out[0] = row[0], out[1] = row[1], out[2] = row[2], out[3] = 255;
                bitmap->ReleaseScanLine(0);
            }
        }
    }
    // Deleted only after the last row is read, since bitmap may point to it; null when no
    // conversion was needed.
    delete converted;
    // Every alpha is 255 at this point, so after the removal an alpha of 0 marks exactly the
    // background pixels.
    if (m_valid && removeBackground) {
        RemoveBackground();
        if (smoothEdges) SmoothEdges();
    }
}

void CBitmap32::LoadKeepAlpha(TBitmap* bitmap, bool removeBackground, bool smoothEdges) {
    Release();
    m_width = m_height = 0;
    // Unlike LoadOpaque nothing is converted: any format other than 7 leaves the bitmap invalid
    // and 0 x 0.
    if (bitmap == nullptr || bitmap->GetPixelFormat() != 7) return;
    const int32_t w = bitmap->GetWidth(), h = bitmap->GetHeight();
    if (w < 0 || h < 0) return;
    Allocate(w, h, false);
    for (int32_t y = 0; y < h; ++y) {
        uint8_t* row = nullptr;
        bitmap->GetScanLine(y, &row, nullptr);
        std::memcpy(m_pixels + static_cast<size_t>(y) * w * 4, row, static_cast<size_t>(w) * 4);
        bitmap->ReleaseScanLine(0);
    }
    if (removeBackground) {
        RemoveBackground();
        if (smoothEdges) SmoothEdges();
    }
}

void CBitmap32::RemoveBackground() {
    if (!m_valid || m_width <= 0 || m_height <= 0) return;
    // The key is the bottom left pixel: in a 4 x 3 image that is pixel 8, at byte 32. Every pixel
    // of exactly that colour is cleared, including those enclosed by the picture.
    const uint32_t key = Rgb(m_pixels + static_cast<size_t>(m_height - 1) * m_width * 4);
    for (int32_t i = 0; i < m_width * m_height; ++i) {
        uint8_t* p = m_pixels + static_cast<size_t>(i) * 4;
        if (Rgb(p) == key) p[3] = 0;
    }
    // Runs after the whole key pass, because it tells background from picture by alpha alone.
    BleedColour();
}

// Gives each transparent pixel the colour of its first visible neighbour, tried left, right, up,
// down, so the removed colour no longer lies directly beside the picture. Alpha stays 0, so a
// recoloured pixel is never a source itself and the colour spreads one pixel only, even though the
// work is done in place.
void CBitmap32::BleedColour() {
    if (!m_valid) return;
    const int32_t w = m_width, h = m_height;
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            uint8_t* p = m_pixels + (static_cast<size_t>(y) * w + x) * 4;
            if (p[3] != 0) continue;
            const int32_t nx[4] = {x - 1, x + 1, x, x}, ny[4] = {y, y, y - 1, y + 1};
            for (int k = 0; k < 4; ++k) {
                if (nx[k] < 0 || ny[k] < 0 || nx[k] >= w || ny[k] >= h) continue;
                const uint8_t* q = m_pixels + (static_cast<size_t>(ny[k]) * w + nx[k]) * 4;
                if (q[3] == 0) continue;
                SetRgb(p, Rgb(q));
                break;
            }
        }
}

// Each transparent pixel takes 32 from the alpha of the visible pixels in the 3 x 3 block around
// it, so a pixel fades more the more transparent neighbours it has. One such neighbour turns 255
// into 223.
void CBitmap32::SmoothEdges() {
    if (!m_valid) return;
    const int32_t w = m_width, h = m_height;
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            if (m_pixels[(static_cast<size_t>(y) * w + x) * 4 + 3] != 0) continue;
            for (int32_t ny = y - 1; ny <= y + 1; ++ny)
                for (int32_t nx = x - 1; nx <= x + 1; ++nx) {
                    if (nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
                    uint8_t& a = m_pixels[(static_cast<size_t>(ny) * w + nx) * 4 + 3];
                    // Values below 32 are left alone, which prevents wrapping below 0. Starting
                    // from 255, seven steps reach 31 and an eighth changes nothing, so an opaque
                    // pixel never vanishes.
                    if (a >= 32) a = static_cast<uint8_t>(a - 32);
                }
        }
}

void CBitmap32::ApplyAlphaFrom(const CBitmap32* other) {
    if (other == nullptr || !m_valid || !other->m_valid) return;
    // Only the overlap from the top left corner is changed; pixels beyond the other bitmap keep
    // their alpha.
    const int32_t w = m_width < other->m_width ? m_width : other->m_width;
    const int32_t h = m_height < other->m_height ? m_height : other->m_height;
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            uint8_t* p = m_pixels + (static_cast<size_t>(y) * m_width + x) * 4;
            const uint8_t* q = other->m_pixels + (static_cast<size_t>(y) * other->m_width + x) * 4;
            // Plain average, truncated: 255, 128, 0 gives 127. The other bitmap's own alpha is not
            // used, and a pixel that is already more transparent stays so.
            const int32_t grey = (q[0] + q[1] + q[2]) / 3;
            if (grey < p[3]) p[3] = static_cast<uint8_t>(grey);
        }
}

void CBitmap32::Resize(int32_t width, int32_t height) {
    if (!m_valid || (width == m_width && height == m_height) || width < 1 || height < 1) return;
    auto* pixels = static_cast<uint8_t*>(MM_CALLOC(static_cast<size_t>(width) * height * 4));
    for (int32_t i = 0; i < height; ++i)
        for (int32_t j = 0; j < width; ++j) {
            // Rounds down, so the index stays below the old width. Going from 2 to 4 columns reads
            // 0, 0, 1, 1; from 4 to 2 reads 0 and 2. The 64-bit product avoids overflow.
            const int32_t sx = static_cast<int32_t>(static_cast<int64_t>(m_width) * j / width);
            const int32_t sy = static_cast<int32_t>(static_cast<int64_t>(m_height) * i / height);
            std::memcpy(pixels + (static_cast<size_t>(i) * width + j) * 4,
                        m_pixels + (static_cast<size_t>(sy) * m_width + sx) * 4, 4);
        }
    // The old block and old size are needed until the last pixel is copied, so they are replaced
    // only here.
    MM_FREE(m_pixels);
    m_pixels = pixels;
    m_width = width;
    m_height = height;
    m_length = width * height * 4;
}

float* CBitmap32::GetOpaqueBounds() const {
    auto* box = static_cast<float*>(MM_CALLOC(sizeof(float) * 4));
    if (!m_valid || m_width <= 0 || m_height <= 0) return box;
    // Starts from the opposite extremes so that the first visible pixel pulls in all four sides.
    // The edges are inclusive: a single visible pixel at 3, 5 gives 3, 5, 3, 5.
    int32_t left = m_width - 1, top = m_height - 1, right = 0, bottom = 0;
    for (int32_t y = 0; y < m_height; ++y)
        for (int32_t x = 0; x < m_width; ++x) {
            if (m_pixels[(static_cast<size_t>(y) * m_width + x) * 4 + 3] == 0) continue;
            if (x < left) left = x;
            if (y < top) top = y;
            if (x > right) right = x;
            if (y > bottom) bottom = y;
        }
    box[0] = static_cast<float>(left), box[1] = static_cast<float>(top);
    box[2] = static_cast<float>(right), box[3] = static_cast<float>(bottom);
    return box;
}

TBitmap* CBitmap32::ToTBitmap() const {
    if (!m_valid) return nullptr;
    TBitmap* bitmap = TBitmap::Create();
    bitmap->SetPixelFormat(7);
    bitmap->SetWidth(m_width);
    bitmap->SetHeight(m_height);
    bitmap->GetScanLine(0, nullptr, nullptr);
    for (int32_t y = 0; y < m_height; ++y) {
        uint8_t* row = nullptr;
        bitmap->GetScanLine(y, &row, nullptr);
        std::memcpy(row, m_pixels + static_cast<size_t>(y) * m_width * 4, static_cast<size_t>(m_width) * 4);
    }
    bitmap->ReleaseScanLine(0);
    return bitmap;
}
