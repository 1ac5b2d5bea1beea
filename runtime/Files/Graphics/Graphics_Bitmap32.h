// The engine's 32-bit CPU image: bytes red, green, blue, alpha, rows top
// first, packed; with the background removal, edge smoothing, resizing,
// alpha and bounds operations that sprites made at run time need. An
// invalid bitmap has no pixels and every operation treats it as empty.
#pragma once
#include <cstdint>

class TBitmap;

class CBitmap32 {
public:
    CBitmap32();
    // A copy (pixels only when the source is valid).
    CBitmap32(const CBitmap32* source);
    // The rectangle of the source; invalid and 0 x 0 unless it lies inside.
    CBitmap32(const CBitmap32* source, int32_t x, int32_t y, int32_t width, int32_t height);
    // Filled with the colour at alpha 255; sizes below 1 become 1.
    CBitmap32(int32_t width, int32_t height, uint32_t colour);
    virtual ~CBitmap32();
    CBitmap32(const CBitmap32&) = delete;
    CBitmap32& operator=(const CBitmap32&) = delete;

    // LoadKeepAlpha when keepAlpha, else LoadOpaque; null gives invalid.
    void Load(TBitmap* bitmap, bool removeBackground, bool smoothEdges, bool keepAlpha);
    void LoadOpaque(TBitmap* bitmap, bool removeBackground, bool smoothEdges);
    void LoadKeepAlpha(TBitmap* bitmap, bool removeBackground, bool smoothEdges);
    // Lowers each alpha to the other bitmap's grey level at the same place.
    void ApplyAlphaFrom(const CBitmap32* other);
    // Nearest-neighbour resize; sizes below 1 are left alone.
    void Resize(int32_t width, int32_t height);
    // {left, top, right, bottom} of the visible pixels in a new block the
    // caller frees (MM_FREE); all zero when invalid or empty.
    float* GetOpaqueBounds() const;
    // A new format-7 TBitmap of the pixels; null when invalid.
    TBitmap* ToTBitmap() const;

    int32_t GetWidth() const { return m_width; }
    int32_t GetHeight() const { return m_height; }
    uint8_t* GetData(int32_t* length) const {
        if (length != nullptr) *length = m_length;
        return m_pixels;
    }
    bool IsValid() const { return m_valid; }

    bool m_valid = false;
    int32_t m_width = 0;
    int32_t m_height = 0;
    int32_t m_length = 0;
    uint8_t* m_pixels = nullptr;

private:
    void Allocate(int32_t width, int32_t height, bool clear);
    void Release();
    void RemoveBackground();
    void BleedColour();
    void SmoothEdges();
};
