// Sprites with collision masks drawn as text for the collision tests: one
// string per row, '#' a set pixel; several frames give per-frame masks.
#pragma once
#include "MemoryManager.h"
#include "Sprite/Sprite_Class.h"
#include "Sprite/Sprite_Main.h"

#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace colltest {

using Frame = std::vector<std::string>;

// A sprite of the frames' size with the origin, collision kind and box
// (the whole frame unless given); frames empty: no masks (solid).
inline int32_t MaskSprite(const std::vector<Frame>& frames, int32_t xOrigin = 0, int32_t yOrigin = 0,
                          int32_t kind = SPRITE_COLLISION_PRECISE, int32_t width = 0, int32_t height = 0) {
    const int32_t index = Sprite_AddEmpty();
    CSprite* s = Sprite_Data(index);
    if (!frames.empty()) {
        height = static_cast<int32_t>(frames[0].size());
        width = static_cast<int32_t>(frames[0][0].size());
    }
    s->m_width = width;
    s->m_height = height;
    s->m_xOrigin = xOrigin;
    s->m_yOrigin = yOrigin;
    s->m_collisionKind = kind;
    s->m_numb = frames.empty() ? 1 : static_cast<int32_t>(frames.size());
    s->m_bboxLeft = s->m_bboxTop = 0.0f;
    s->m_bboxRight = static_cast<float>(width - 1);
    s->m_bboxBottom = static_cast<float>(height - 1);
    if (frames.empty()) return index;
    const int32_t rowBytes = (width + 7) / 8;
    s->m_pMasks = static_cast<SpriteMask*>(MM_CALLOC(sizeof(SpriteMask) * frames.size()));
    s->m_maskCount = static_cast<int32_t>(frames.size());
    s->m_masksOwned = true;
    s->m_perFrameMasks = true;
    for (size_t f = 0; f < frames.size(); ++f) {
        SpriteMask& m = s->m_pMasks[f];
        m.m_length = rowBytes * height;
        m.m_bytes = static_cast<uint8_t*>(MM_CALLOC(static_cast<size_t>(m.m_length) + 1));
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x)
                if (frames[f][static_cast<size_t>(y)][static_cast<size_t>(x)] == '#')
                    m.m_bytes[y * rowBytes + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
    }
    return index;
}

// A frame of random pixels, about `fill` of them set.
inline Frame RandomFrame(std::mt19937* rng, int32_t width, int32_t height, double fill) {
    std::bernoulli_distribution set(fill);
    Frame frame(static_cast<size_t>(height), std::string(static_cast<size_t>(width), '.'));
    for (std::string& row : frame)
        for (char& c : row) c = set(*rng) ? '#' : '.';
    return frame;
}

// Whether pixel (x, y) of the frame is set ('#'), false outside it.
inline bool Set(const Frame& frame, int64_t x, int64_t y) {
    if (y < 0 || x < 0 || y >= static_cast<int64_t>(frame.size()) || x >= static_cast<int64_t>(frame[0].size()))
        return false;
    return frame[static_cast<size_t>(y)][static_cast<size_t>(x)] == '#';
}

}  // namespace colltest
