// The platform image and its one-frame wrapper (see TBitmap.h).
#include "Platform/TBitmap.h"

#include "MemoryManager.h"

#include <cstring>

namespace {

// Fields of the block (offsets from the block, which lacks the signature).
constexpr int32_t kFileSize = 0;
// Each offset is the BMP file's less the two signature bytes: the data offset sits at 10 in a file
// and at 8 here, the width at 18 and at 16.
constexpr int32_t kDataOffset = 8;
constexpr int32_t kInfoSize = 12;
constexpr int32_t kWidth = 16;
constexpr int32_t kHeight = 20;
constexpr int32_t kPlanes = 24;
constexpr int32_t kBitsPerPixel = 26;
constexpr int32_t kCompression = 28;

// Copying the bytes works at any alignment, which a cast to int32_t* would not.
int32_t ReadI32(const uint8_t* p) {
    int32_t v;
    std::memcpy(&v, p, 4);
    return v;
}
void WriteI32(uint8_t* p, int32_t v) { std::memcpy(p, &v, 4); }
uint16_t ReadU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
void WriteU16(uint8_t* p, uint16_t v) { std::memcpy(p, &v, 2); }

// Maps a header's bits per pixel to the format numbers RowSizeFor takes. 32 and any unlisted count
// give format 7, four bytes a pixel.
int32_t FormatForBits(int32_t bits) {
    switch (bits) {
    case 1: return 1;
    case 4: return 2;
    case 8: return 3;
    case 15: return 4;
    case 16: return 5;
    case 24: return 6;
    default: return 7;
    }
}

}  // namespace

TBitmap::~TBitmap() { FreeImage(); }

TBitmap* TBitmap::Create() { return new TBitmap(); }

// Bytes in one row, with no padding added at its end: format 6 at width 3 gives 9.
int32_t TBitmap::RowSizeFor(int32_t format, int32_t width) {
    switch (format) {
    case 1: return width / 8;
    case 2: return width / 2;
    case 3: return width;
    case 4:
    case 5: return 2 * width;
    case 6: return 3 * width;
    default: return 4 * width;
    }
}

void TBitmap::SetWidth(int32_t width) {
    m_width = width;
    Recompute();
}
int32_t TBitmap::GetWidth() { return m_width; }
void TBitmap::SetHeight(int32_t height) {
    m_height = height;
    Recompute();
}
int32_t TBitmap::GetHeight() { return m_height; }
void TBitmap::SetPixelFormat(int32_t format) {
    m_format = format;
    Recompute();
}
int32_t TBitmap::GetPixelFormat() { return m_format; }

// Set the size and format before the first call, as the block is allocated from them once and
// later changes do not resize it. The row is not range-checked, so the caller keeps it within the
// height.
uint8_t* TBitmap::GetScanLine(int32_t row, uint8_t** rowPointer, int32_t* rowSize) {
    if (m_block == nullptr) {
        // A negative height or row size counts as zero and yields a block with a header alone. A
        // 10 by 4 image in format 7 needs 40 * 4 + 52 = 212 bytes.
        const int64_t rows = static_cast<int64_t>(m_height > 0 ? m_height : 0) * (m_rowSize > 0 ? m_rowSize : 0);
        m_blockLength = static_cast<int32_t>(rows + kBitmapHeaderSize);
        m_block = static_cast<uint8_t*>(MM_CALLOC(static_cast<size_t>(m_blockLength)));
        WriteI32(m_block + kDataOffset, kBitmapHeaderSize);
        m_pixels = m_block + kBitmapHeaderSize;
    }
    if (rowPointer != nullptr) *rowPointer = m_pixels + static_cast<int64_t>(m_rowSize) * row;
    if (rowSize != nullptr) *rowSize = m_rowSize;
    return m_pixels;
}

void TBitmap::ReleaseScanLine(int32_t) {}

// The other bitmap must not be this one, because this one's block is released before the other is
// read.
void TBitmap::Assign(TBitmap* other) {
    FreeImage();
    m_width = other->GetWidth();
    m_height = other->GetHeight();
    Recompute();
    // With no usable block to copy, only the size is taken over and the format stays as it was.
    if (other->m_block == nullptr || other->m_blockLength < kBitmapHeaderSize) return;
    m_blockLength = other->m_blockLength;
    m_block = static_cast<uint8_t*>(MM_CALLOC(static_cast<size_t>(m_blockLength)));
    std::memcpy(m_block, other->m_block, static_cast<size_t>(m_blockLength));
    // The offset is a BMP file's, counted from the missing signature; a
    // block of this program's (offset 52) is taken as it is.
    int32_t offset = ReadI32(m_block + kDataOffset);
    // A file's usual offset of 54 becomes 52 here. A value that is already 52 must not be shifted
    // again, or the rows would start inside the header.
    offset = offset == kBitmapHeaderSize ? offset : offset - 2;
    // An offset inside the header or past the end of the block falls back to 52, so m_pixels stays
    // within the block.
    if (offset < kBitmapHeaderSize || offset > m_blockLength) offset = kBitmapHeaderSize;
    m_pixels = m_block + offset;
    m_width = ReadI32(m_block + kWidth);
    m_height = ReadI32(m_block + kHeight);
    m_format = FormatForBits(ReadU16(m_block + kBitsPerPixel));
    // The row size set earlier came from the old format and the other bitmap's getters, so it is
    // worked out again from the header's values.
    Recompute();
}

// Size and format survive, so a later GetScanLine allocates a fresh block from them. Clearing the
// pointer also keeps the destructor from releasing the block twice.
void TBitmap::FreeImage() {
    MM_FREE(m_block);
    m_block = nullptr;
    m_blockLength = 0;
}

void* TBitmap::GetSource() { return nullptr; }

// FreeImage will pass the block to MM_FREE, so it must come from the matching allocator and the
// caller must not free it.
void TBitmap::AttachBlock(uint8_t* block, int32_t length) {
    FreeImage();
    m_block = block;
    m_blockLength = length;
    m_pixels = nullptr;
    m_format = 7;
    // Size and first row from the block's own header (a block too short to
    // hold one gives an empty image over it).
    if (block != nullptr && length >= kBitmapHeaderSize) {
        m_width = ReadI32(block + kWidth);
        m_height = ReadI32(block + kHeight);
        const int32_t offset = ReadI32(block + kDataOffset);
        m_pixels = block + (offset >= kBitmapHeaderSize && offset <= length ? offset : kBitmapHeaderSize);
    } else {
        m_width = m_height = 0;
        m_pixels = block;
    }
    Recompute();
}

TBitmapFrames::~TBitmapFrames() { MM_FREE(m_block); }

// The pixels are copied, so the caller keeps its buffer. They may be null only when width or
// height is 0.
TBitmapFrames* TBitmapFrames::CreateFromPixels(const uint8_t* pixels, int32_t width, int32_t height) {
    auto* frames = new TBitmapFrames();
    const size_t bytes = static_cast<size_t>(width) * height * 4;
    frames->m_block = static_cast<uint8_t*>(MM_ALLOC(bytes + kBitmapHeaderSize));
    uint8_t* b = frames->m_block;
    // Zeroes the header fields that are not written below.
    std::memset(b, 0, kBitmapHeaderSize);
    WriteI32(b + kFileSize, static_cast<int32_t>(bytes + kBitmapHeaderSize));
    WriteI32(b + kDataOffset, kBitmapHeaderSize);
    WriteI32(b + kInfoSize, 40);
    WriteI32(b + kWidth, width);
    WriteI32(b + kHeight, height);
    WriteU16(b + kPlanes, 1);
    WriteU16(b + kBitsPerPixel, 32);
    WriteI32(b + kCompression, 0);
    if (bytes != 0) std::memcpy(b + kBitmapHeaderSize, pixels, bytes);
    return frames;
}

TBitmap* TBitmapFrames::GetFrame(int32_t index) {
    // m_frameCount starts at 1, so by default index 0 alone gives a frame.
    if (index >= m_frameCount || index < 0) return nullptr;
    const int32_t w = ReadI32(m_block + kWidth), h = ReadI32(m_block + kHeight);
    const int32_t length = static_cast<int32_t>(static_cast<size_t>(w) * h * 4 + kBitmapHeaderSize);
    // The frame gets its own copy of the block, so it can outlive this object; the caller deletes
    // it.
    auto* copy = static_cast<uint8_t*>(MM_ALLOC(static_cast<size_t>(length)));
    std::memcpy(copy, m_block, static_cast<size_t>(length));
    TBitmap* frame = TBitmap::Create();
    frame->m_block = copy;
    frame->m_blockLength = length;
    frame->m_format = 7;
    frame->m_width = w;
    frame->m_height = h;
    // This is what RowSizeFor gives for format 7; Recompute is private to TBitmap and cannot be
    // called from here.
    frame->m_rowSize = 4 * w;
    frame->m_pixels = copy + ReadI32(copy + kDataOffset);
    return frame;
}
