// The platform image: a bitmap of one of seven pixel formats whose pixels
// live in a block laid out as a BMP file without its two-byte signature
// (12-byte file header, 40-byte info header, rows), and TBitmapFrames, raw
// 32-bit pixels wrapped as a one-frame image for the sprite loader.
#pragma once
#include <cstdint>

// Blocks this program makes put the first row here (the data offset field).
constexpr int32_t kBitmapHeaderSize = 52;

class TBitmap {
public:
    virtual ~TBitmap();
    static TBitmap* Create();

    // Setters recompute the row size; an existing block is left as it is.
    virtual void SetWidth(int32_t width);
    virtual int32_t GetWidth();
    virtual void SetHeight(int32_t height);
    virtual int32_t GetHeight();
    virtual void SetPixelFormat(int32_t format);
    virtual int32_t GetPixelFormat();
    // The first pixel row; allocates a zero-filled block on first use. The
    // row pointer given back is first row + row size x row.
    virtual uint8_t* GetScanLine(int32_t row, uint8_t** rowPointer, int32_t* rowSize);
    virtual void ReleaseScanLine(int32_t value);
    // Copies another bitmap's block and reads its header.
    virtual void Assign(TBitmap* other);
    virtual void FreeImage();
    virtual void* GetSource();
    // Refers to an existing block of the given length (format 7, not owned
    // beyond FreeImage's release): its size and first row (at its data
    // offset) come from the block's header.
    virtual void AttachBlock(uint8_t* block, int32_t length);

    int32_t RowSize() const { return m_rowSize; }
    uint8_t* Block() const { return m_block; }
    int32_t BlockLength() const { return m_blockLength; }

    static int32_t RowSizeFor(int32_t format, int32_t width);

    uint8_t* m_block = nullptr;
    uint8_t* m_pixels = nullptr;
    int32_t m_blockLength = 0;
    int32_t m_format = 7;
    int32_t m_width = 0;
    int32_t m_height = 0;
    int32_t m_rowSize = 0;

private:
    void Recompute() { m_rowSize = RowSizeFor(m_format, m_width); }
};

class TBitmapFrames {
public:
    virtual ~TBitmapFrames();
    static TBitmapFrames* CreateFromPixels(const uint8_t* pixels, int32_t width, int32_t height);
    virtual int32_t Query() { return 0; }
    virtual int32_t GetFrameCount() { return m_frameCount; }
    // A new format-7 bitmap owning a copy of the block; null past the frames.
    virtual TBitmap* GetFrame(int32_t index);

    uint8_t* m_block = nullptr;
    int32_t m_frameCount = 1;
};
