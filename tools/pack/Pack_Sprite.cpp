// Packing sprite frames onto texture pages with cropped borders (see Pack_Sprite.h).
#include "Pack_Sprite.h"

#include <algorithm>
#include <cstring>

namespace Pack {

namespace {

// The visible rectangle of a frame; empty frames keep one pixel.
struct Crop {
    // The defaults describe a fully transparent frame: it still takes one pixel on a page, so its
    // page entry never has a size of zero.
    int32_t x = 0, y = 0, w = 1, h = 1;
    bool empty = true;
};

// Grows a rectangle around every pixel whose alpha isn't 0. The bounds start inside out, so the
// first visible pixel sets all four, and x1 stays -1 if there is none.
Crop VisibleRect(const Image& frame) {
    int32_t x0 = frame.width, y0 = frame.height, x1 = -1, y1 = -1;
    for (int32_t y = 0; y < frame.height; ++y) {
        for (int32_t x = 0; x < frame.width; ++x) {
            if (frame.At(x, y)[3] == 0) continue;
            x0 = std::min(x0, x);
            y0 = std::min(y0, y);
            x1 = std::max(x1, x);
            y1 = std::max(y1, y);
        }
    }
    Crop c;
    if (x1 < 0) return c;
    // x1 and y1 are inclusive, hence the + 1: visible columns 3 to 7 give a width of 5.
    c = {x0, y0, x1 - x0 + 1, y1 - y0 + 1, false};
    return c;
}

// The visible rectangle widened to whole pixels of a sprite of `scale`
// texels per pixel.
Crop ScaledRect(const Image& frame, int32_t scale) {
    Crop c = VisibleRect(frame);
    if (scale <= 1 || c.empty) return c;
    // The far edges round up and the near edges down. With scale 4, x 5 and w 6, the end 11
    // becomes 12, x becomes 4 and w becomes 8. The ends must be computed before x and y change.
    // Frame sides need to be multiples of the scale, or the rounded end could lie outside the
    // frame.
    const int32_t x1 = (c.x + c.w + scale - 1) / scale * scale, y1 = (c.y + c.h + scale - 1) / scale * scale;
    c.x = c.x / scale * scale;
    c.y = c.y / scale * scale;
    c.w = x1 - c.x;
    c.h = y1 - c.y;
    return c;
}

// `page` counts the pages made by this call; the index of the first new texture is added when the
// entries are written.
struct Placed {
    size_t sprite, frame;
    Crop crop;
    int32_t page = 0, x = 0, y = 0;
};

std::vector<uint8_t> Encode(const Image& image, PageEncoding encoding) {
    switch (encoding) {
    case PageEncoding::QOIF: return EncodeQOIF(image, false);
    case PageEncoding::QOIFPacked: return EncodeQOIF(image, true);
    case PageEncoding::PNG: break;
    }
    return EncodePNG(image);
}

}  // namespace

// Works in stages: crop every frame, assign places on pages, copy and encode the pages, then write
// entries and sprite records. Places are settled first because a page's final size is known only
// when everything has been placed.
int32_t AddSprites(Game* game, const std::vector<SpriteSource>& sprites, int32_t pageSize, PageEncoding encoding) {
    // Tallest first onto shelves, a pixel of space between images so
    // filtering never reaches a neighbour.
    std::vector<Placed> placed;
    // `placed` stays in sprite and frame order, since the last loop walks it with a running
    // counter. Only the separate index list is sorted.
    for (size_t s = 0; s < sprites.size(); ++s)
        for (size_t f = 0; f < sprites[s].frames.size(); ++f)
            placed.push_back({s, f, ScaledRect(sprites[s].frames[f], sprites[s].texelScale)});
    std::vector<size_t> order(placed.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return placed[a].crop.h > placed[b].crop.h; });

    // A page is filled in rows: shelfX and shelfY are the next free spot and shelfH the height of
    // the current row. width and height follow the area really used, so a page can end up smaller
    // than pageSize.
    struct PageState {
        int32_t width = 0, height = 0, shelfX = 0, shelfY = 0, shelfH = 0;
        bool alone = false;
    };
    std::vector<PageState> pages;
    for (size_t i : order) {
        Placed& p = placed[i];
        const bool alone = sprites[p.sprite].ownPage;
        // Takes the whole frame in place of its crop and marks it as not empty, so that
        // transparent borders are copied too. Such a page is passed over when other frames look
        // for room.
        if (alone) {
            const Image& frame = sprites[p.sprite].frames[p.frame];
            p.crop = {0, 0, frame.width, frame.height, false};
        }
        const int32_t w = p.crop.w, h = p.crop.h;
        bool done = false;
        for (size_t k = 0; k < pages.size() && !done && !alone; ++k) {
            PageState& pg = pages[k];
            if (pg.alone) continue;
            // The row is full, so a new one starts under it. With pageSize 256, shelfX 200 and w
            // 60, a first row 40 high is followed by one at y 41.
            if (pg.shelfX + w > pageSize) {
                pg.shelfY += pg.shelfH + 1;
                pg.shelfX = 0;
                pg.shelfH = 0;
            }
            // The spacing pixel isn't counted here, so an image may end exactly at the page's
            // edge.
            if (pg.shelfX + w <= pageSize && pg.shelfY + h <= pageSize) {
                p.page = static_cast<int32_t>(k);
                p.x = pg.shelfX;
                p.y = pg.shelfY;
                pg.shelfX += w + 1;
                pg.shelfH = std::max(pg.shelfH, h);
                pg.width = std::max(pg.width, p.x + w);
                pg.height = std::max(pg.height, p.y + h);
                done = true;
            }
        }
        // The image goes to the corner of a new page, with its place left at 0, 0. Its size isn't
        // compared with pageSize, so a frame 300 wide still gets a page on a limit of 256.
        if (!done) {
            PageState pg;
            p.page = static_cast<int32_t>(pages.size());
            pg.shelfX = w + 1;
            pg.shelfH = h;
            pg.width = w;
            pg.height = h;
            pg.alone = alone;
            pages.push_back(pg);
        }
    }

    // Read before any page is appended, so that page numbers of this call can be turned into
    // texture indexes.
    const auto firstPage = static_cast<int32_t>(game->textures.size());
    std::vector<Image> images;
    // Pages start transparent, which keeps the spacing between images clear. Sides are at least 1
    // even for frames without any pixels.
    for (const PageState& pg : pages) images.emplace_back(std::max(pg.width, 1), std::max(pg.height, 1), 0u);
    for (const Placed& p : placed) {
        const Image& frame = sprites[p.sprite].frames[p.frame];
        Image& page = images[static_cast<size_t>(p.page)];
        // Copies row by row, because page and frame differ in width, at 4 bytes a pixel. Empty
        // crops copy nothing and keep their transparent pixel.
        for (int32_t r = 0; r < p.crop.h && !p.crop.empty; ++r)
            std::memcpy(page.At(p.x, p.y + r), frame.At(p.crop.x, p.crop.y + r), static_cast<size_t>(p.crop.w) * 4);
    }
    for (const Image& image : images) {
        Texture t;
        t.width = static_cast<uint32_t>(image.width);
        t.height = static_cast<uint32_t>(image.height);
        t.data = Encode(image, encoding);
        game->textures.push_back(std::move(t));
    }

    const auto firstSprite = static_cast<int32_t>(game->sprites.size());
    size_t at = 0;
    for (const SpriteSource& src : sprites) {
        Sprite out;
        out.name = src.name;
        // A texelScale of 0 or less counts as 1, which also guards the divisions below.
        const int32_t k = std::max(src.texelScale, 1);
        out.width = src.frames.empty() ? 1 : src.frames[0].width / k;
        out.height = src.frames.empty() ? 1 : src.frames[0].height / k;
        out.xOrigin = src.xOrigin;
        out.yOrigin = src.yOrigin;
        out.collisionKind = src.precise ? 1 : 0;
        // One frame per game frame at image_speed 1, as fixtures expect.
        out.playbackSpeed = 1.0f;
        out.playbackSpeedType = 1;
        // The box starts inside out and is widened by each visible frame; `any` tells whether that
        // ever happened.
        int32_t l = out.width - 1, t = out.height - 1, r = 0, b = 0;
        bool any = false;
        for (size_t f = 0; f < src.frames.size(); ++f, ++at) {
            const Placed& p = placed[at];
            PageEntry e;
            // The source rectangle is in texels on the page, the target in pixels of the sprite.
            // At scale 2, a crop at 4, 2 of 8 by 6 texels is drawn at 2, 1 as 4 by 3.
            e.sourceX = static_cast<int16_t>(p.x);
            e.sourceY = static_cast<int16_t>(p.y);
            e.sourceWidth = static_cast<int16_t>(p.crop.w);
            e.sourceHeight = static_cast<int16_t>(p.crop.h);
            // In the sprite's pixels: the crop of a scaled sprite covers whole ones.
            const Crop target{p.crop.x / k, p.crop.y / k, std::max(p.crop.w / k, 1), std::max(p.crop.h / k, 1),
                              p.crop.empty};
            e.targetWidth = static_cast<int16_t>(target.w);
            e.targetHeight = static_cast<int16_t>(target.h);
            e.targetX = static_cast<int16_t>(p.crop.empty ? 0 : target.x);
            e.targetY = static_cast<int16_t>(p.crop.empty ? 0 : target.y);
            e.frameWidth = static_cast<int16_t>(out.width);
            e.frameHeight = static_cast<int16_t>(out.height);
            e.texturePage = static_cast<int16_t>(firstPage + p.page);
            // The size before the push is the index that the entry is about to get.
            out.frames.push_back(static_cast<int32_t>(game->pageEntries.size()));
            game->pageEntries.push_back(e);
            if (!p.crop.empty) {
                l = std::min(l, target.x);
                t = std::min(t, target.y);
                r = std::max(r, target.x + target.w - 1);
                b = std::max(b, target.y + target.h - 1);
                any = true;
            }
            if (src.precise) {
                // Each row is padded to whole bytes and the leftmost pixel is the highest bit. A
                // sprite 10 wide needs 2 bytes a row, and its pixel 9 is bit 0x40 of the second.
                const int32_t rowBytes = (out.width + 7) / 8;
                std::vector<uint8_t> mask(static_cast<size_t>(rowBytes) * static_cast<size_t>(out.height), 0);
                const Image& frame = src.frames[f];
                // A pixel of the mask is set when any of its texels is visible.
                for (int32_t y = 0; y < frame.height; ++y)
                    for (int32_t x = 0; x < frame.width; ++x)
                        if (frame.At(x, y)[3] != 0 && x / k < out.width && y / k < out.height)
                            mask[static_cast<size_t>(y / k * rowBytes + x / k / 8)] |=
                                static_cast<uint8_t>(0x80 >> (x / k % 8));
                out.masks.push_back(std::move(mask));
            }
        }
        if (!any) l = t = r = b = 0;
        // The default right edge of -1 lies left of 0 and so means no box by hand. Equal edges are
        // valid and give a box one pixel wide. The masks still follow the visible pixels.
        if (src.boxRight >= src.boxLeft && src.boxBottom >= src.boxTop) {
            out.bboxMode = 2;
            l = src.boxLeft;
            t = src.boxTop;
            r = src.boxRight;
            b = src.boxBottom;
        }
        out.bboxLeft = l;
        out.bboxTop = t;
        out.bboxRight = r;
        out.bboxBottom = b;
        game->sprites.push_back(std::move(out));
    }
    // Sprites are appended in the order given, so source n is at this index plus n.
    return firstSprite;
}

}  // namespace Pack
