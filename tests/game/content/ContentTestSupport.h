// What the content tests share: the game's content, made once for the whole
// test program, its sprites by name or index, and frames painted as the
// packer paints them.
#pragma once
#include "Game_Content.h"
#include "Pack_Content.h"

#include <cstdint>
#include <string>

namespace contenttest {

inline const Pack::Content& Content() {
    static const Pack::Content content = Game_Content();
    return content;
}

// The sprite of that name or index; null when there is none.
inline const Pack::Entry<Pack::SpriteProps>* FindSprite(const std::string& name) {
    for (const auto& sprite : Content().sprites)
        if (sprite.name == name) return &sprite;
    return nullptr;
}
inline const Pack::Entry<Pack::SpriteProps>* FindSprite(int32_t index) {
    for (const auto& sprite : Content().sprites)
        if (sprite.index == index) return &sprite;
    return nullptr;
}

// One frame at the sprite's texture size (its size times its texel scale);
// clear when the sprite has no painter.
inline Pack::Image Paint(const Pack::Entry<Pack::SpriteProps>& sprite, int32_t frame) {
    const Pack::SpriteProps& p = sprite.props;
    Pack::Image image(p.width * p.texelScale, p.height * p.texelScale);
    if (p.paint) p.paint(image, frame);
    return image;
}

inline bool Opaque(const Pack::Image& image, int32_t x, int32_t y) { return image.At(x, y)[3] != 0; }

inline int32_t OpaqueCount(const Pack::Image& image) {
    int32_t n = 0;
    for (size_t i = 3; i < image.rgba.size(); i += 4) n += image.rgba[i] != 0;
    return n;
}

}  // namespace contenttest
