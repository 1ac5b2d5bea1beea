// Collision masks made at run time: per-frame bit masks from a sprite's
// bitmaps, and sprite_collision_mask's boxes, trimming and mask shapes.
#include "Graphics/Graphics_Bitmap32.h"
#include "Graphics/Graphics_Texture.h"
#include "MemoryManager.h"
#include "Sprite/Sprite_Class.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {
// Rows take whole bytes, so a width of 9 needs (9 + 7) / 8 = 2 bytes, and a negative width counts
// as 0.
int32_t RowBytes(int32_t width) { return (std::max(width, 0) + 7) / 8; }

// Every bit starts clear, and the caller must record the count and the ownership on the sprite
// itself. At least one record is allocated even for a count of zero.
SpriteMask* NewMasks(int32_t count, int32_t width, int32_t height) {
    auto* masks = static_cast<SpriteMask*>(MM_CALLOC(sizeof(SpriteMask) * static_cast<size_t>(std::max(count, 1))));
    const size_t bytes = static_cast<size_t>(std::max(height, 0)) * static_cast<size_t>(RowBytes(width));
    for (int32_t i = 0; i < count; ++i) {
        masks[i].m_length = static_cast<int32_t>(bytes);
        // The extra byte keeps the request above zero for an empty sprite; m_length leaves it out.
        masks[i].m_bytes = static_cast<uint8_t*>(MM_CALLOC(bytes + 1));
    }
    return masks;
}

// A missing bitmap, or a position past its right or bottom edge, reads as fully transparent, so a
// bitmap smaller than the sprite is fine. Negative positions are not checked: callers count up
// from 0.
uint32_t AlphaAt(const CBitmap32* b, int32_t x, int32_t y) {
    if (b == nullptr || !b->IsValid() || x >= b->GetWidth() || y >= b->GetHeight()) return 0;
    return b->m_pixels[(static_cast<size_t>(y) * static_cast<size_t>(b->GetWidth()) + static_cast<size_t>(x)) * 4 + 3];
}
}  // namespace

// The old masks go first, so each early return leaves the sprite without masks.
void CSprite::CreateMask() {
    FreeMasks();
    if (m_collisionKind != SPRITE_COLLISION_PRECISE || !m_transparent) return;
    if (m_numb == 0 || m_type != SPRITE_TYPE_BITMAP || m_ppBitmaps == nullptr || m_bitmapCount == 0 ||
        !m_entriesOwned)
        return;
    // One unusable bitmap means no masks for the whole sprite, so this runs before anything is
    // allocated.
    for (int32_t i = 0; i < m_bitmapCount; ++i)
        if (m_ppBitmaps[i] == nullptr || !m_ppBitmaps[i]->IsValid()) return;
    m_pMasks = NewMasks(m_numb, m_width, m_height);
    m_maskCount = m_numb;
    const int32_t rowBytes = RowBytes(m_width);
    for (int32_t f = 0; f < m_numb; ++f) {
        // Frames beyond the last bitmap get an empty mask.
        const CBitmap32* b = f < m_bitmapCount ? m_ppBitmaps[f] : nullptr;
        uint8_t* bits = m_pMasks[f].m_bytes;
        for (int32_t y = 0; y < m_height; ++y)
            for (int32_t x = 0; x < m_width; ++x)
                if (AlphaAt(b, x, y) != 0) bits[y * rowBytes + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
    }
    m_masksOwned = true;
}

// Kind 0 tests pixels, while 2 and 3 draw a shape inside the bounding box, which must therefore be
// final before the call. The output buffer must already be allocated.
void CSprite::BuildMaskForFrame(const SpriteMask* previous, SpriteMask* out, const CBitmap32* bitmap, int32_t kind,
                                uint32_t tolerance) const {
    const int32_t rowBytes = RowBytes(m_width);
    uint8_t* bits = out->m_bytes;
    std::memset(bits, 0, static_cast<size_t>(out->m_length));
    // An x past the width has to be refused here because its bit could land in the next row; a y
    // past the height is caught by the length test.
    const auto set = [&](int32_t x, int32_t y) {
        if (x < 0 || y < 0 || x >= m_width) return;
        const int64_t at = int64_t{y} * rowBytes + x / 8;
        if (at >= out->m_length) return;
        // The leftmost pixel is the highest bit: x = 10 sets 0x80 >> 2 = 0x20 in the row's second
        // byte.
        bits[at] |= static_cast<uint8_t>(0x80 >> (x % 8));
    };
    // Alpha is compared in the top byte, so 128 becomes 0x80000000 and a tolerance of 0 accepts
    // any visible pixel.
    if (kind == 0) {
        for (int32_t y = 0; y < m_height; ++y)
            for (int32_t x = 0; x < m_width; ++x)
                if ((AlphaAt(bitmap, x, y) << 24) > tolerance) set(x, y);
    } else if (kind == 2 || kind == 3) {
        // Box edges are inclusive, hence the extra half pixel: edges 0 and 9 give centre 4.5 and
        // radius 5, so x = 0 lies at -0.9, within the limit of 1. A box one pixel wide still gets
        // radius 0.5.
        const float cx = (m_bboxLeft + m_bboxRight) / 2.0f, cy = (m_bboxTop + m_bboxBottom) / 2.0f;
        const float rx = cx - m_bboxLeft + 0.5f, ry = cy - m_bboxTop + 0.5f;
        // An inverted box can give a radius of zero or less; it draws nothing and never reaches
        // the divisions.
        if (rx > 0.0f && ry > 0.0f) {
            for (auto y = static_cast<int32_t>(m_bboxTop); y <= static_cast<int32_t>(m_bboxBottom); ++y) {
                for (auto x = static_cast<int32_t>(m_bboxLeft); x <= static_cast<int32_t>(m_bboxRight); ++x) {
                    const float dy = (static_cast<float>(y) - cy) / ry, dx = (static_cast<float>(x) - cx) / rx;
                    // Kind 2 is an ellipse and kind 3 a diamond. At dx = dy = 0.6 the sums are
                    // 0.72 and 1.2, so only the ellipse includes the point.
                    const bool in = kind == 2 ? dy * dy + dx * dx < 1.0f : std::fabs(dy) + std::fabs(dx) < 1.0f;
                    if (in) set(x, y);
                }
            }
        }
    }
    if (previous != nullptr && previous->m_bytes != nullptr)
        for (int32_t i = 0; i < std::min(out->m_length, previous->m_length); ++i) bits[i] |= previous->m_bytes[i];
}

// Pixels are gathered first, then the box is settled, then the masks are built from both. The box
// argument is read only in mode 2.
void CSprite::CollisionMask(bool separate, int32_t bboxMode, const float* box, int32_t kind, uint32_t tolerance) {
    if (m_type != SPRITE_TYPE_BITMAP) return;
    FreeMasks();
    if (m_ppEntries != nullptr && !m_entriesOwned) return;
    const bool own = m_ppBitmaps != nullptr && m_bitmapCount > 0;
    std::vector<CBitmap32*> temporary;
    std::vector<CBitmap32*> pixels(static_cast<size_t>(std::max(m_numb, 0)), nullptr);
    if (own) {
        for (int32_t i = 0; i < m_numb && i < m_bitmapCount; ++i) pixels[static_cast<size_t>(i)] = m_ppBitmaps[i];
    } else if (!(bboxMode != 0 && kind == 1)) {
        // Generated bitmaps belong to this call and are listed for deletion. They are skipped when
        // neither the box nor a mask would need pixels.
        for (int32_t i = 0; i < m_numb; ++i) {
            CBitmap32* b = GenerateBitmapDataForFrame(this, i);
            pixels[static_cast<size_t>(i)] = b;
            if (b != nullptr) temporary.push_back(b);
        }
    }

    m_bboxMode = bboxMode;
    if (bboxMode == 2) {
        // Edges are inclusive, so a width of 32 limits 40 to 31.
        const auto clampTo = [](float v, int32_t size) { return std::min(std::max(v, 0.0f), static_cast<float>(size - 1)); };
        m_bboxLeft = clampTo(box[0], m_width);
        m_bboxTop = clampTo(box[1], m_height);
        m_bboxRight = clampTo(box[2], m_width);
        m_bboxBottom = clampTo(box[3], m_height);
    } else if (bboxMode == 1) {
        m_bboxLeft = 0.0f;
        m_bboxTop = 0.0f;
        m_bboxRight = static_cast<float>(m_width - 1);
        m_bboxBottom = static_cast<float>(m_height - 1);
    } else if (bboxMode == 0) {
        // The extremes are swapped so that the first accepted pixel replaces all four; the box
        // then grows over every frame.
        float left = 3.4028235e38f, top = 3.4028235e38f, right = -3.4028235e38f, bottom = -3.4028235e38f;
        const bool trim = own && m_entriesOwned;
        bool any = false;
        for (int32_t f = 0; f < m_numb; ++f) {
            const CBitmap32* b = pixels[static_cast<size_t>(f)];
            if (b == nullptr) continue;
            // These per-frame bounds ignore the tolerance, so trimming keeps faint pixels that the
            // collision box leaves out. A vr still at -1 marks an empty frame.
            int32_t vl = m_width, vt = m_height, vr = -1, vb = -1;  // any non-zero alpha
            for (int32_t y = 0; y < m_height; ++y) {
                for (int32_t x = 0; x < m_width; ++x) {
                    const uint32_t a = AlphaAt(b, x, y);
                    if (a == 0) continue;
                    vl = std::min(vl, x);
                    vt = std::min(vt, y);
                    vr = std::max(vr, x);
                    vb = std::max(vb, y);
                    if ((a << 24) > tolerance) {
                        any = true;
                        left = std::min(left, static_cast<float>(x));
                        top = std::min(top, static_cast<float>(y));
                        right = std::max(right, static_cast<float>(x));
                        bottom = std::max(bottom, static_cast<float>(y));
                    }
                }
            }
            TPE* e = trim ? GetFrameEntry(f) : nullptr;
            if (e == nullptr) continue;
            if (vr >= 0) {
                // The entry's rectangle is re-cut from the full frame on
                // every call, so repeated calls do not move it twice.
                e->x = static_cast<int16_t>(e->x - e->xOffset + vl);
                e->y = static_cast<int16_t>(e->y - e->yOffset + vt);
                e->xOffset = static_cast<int16_t>(vl);
                e->yOffset = static_cast<int16_t>(vt);
                e->width = e->targetWidth = static_cast<int16_t>(vr - vl + 1);
                e->height = e->targetHeight = static_cast<int16_t>(vb - vt + 1);
            } else {
                // An empty frame returns to its full-frame origin with a 1 by 1 target, leaving
                // width and height as they were.
                e->x = static_cast<int16_t>(e->x - e->xOffset);
                e->y = static_cast<int16_t>(e->y - e->yOffset);
                e->xOffset = 0;
                e->yOffset = 0;
                e->targetWidth = 1;
                e->targetHeight = 1;
            }
        }
        // Without this, a sprite with no accepted pixel would keep the swapped extremes as its
        // box.
        if (!any) left = top = right = bottom = 0.0f;
        m_bboxLeft = left;
        m_bboxTop = top;
        m_bboxRight = right;
        m_bboxBottom = bottom;
    }

    // Kind 1 builds no masks, leaving the sprite with its box alone.
    if (kind != 1 && m_numb > 0) {
        m_pMasks = NewMasks(m_numb, m_width, m_height);
        m_maskCount = m_numb;
        for (int32_t i = 0; i < m_numb; ++i) {
            // Unless masks are separate, later frames also take in frame 0's bits, which are
            // complete because it is built first.
            const SpriteMask* previous = !separate && i > 0 ? &m_pMasks[0] : nullptr;
            BuildMaskForFrame(previous, &m_pMasks[i], pixels[static_cast<size_t>(i)], kind, tolerance);
        }
        m_masksOwned = true;
    }
    // Mask building reads these bitmaps, so they are deleted last; the sprite's own bitmaps are
    // not in this list.
    for (CBitmap32* b : temporary) delete b;
}
