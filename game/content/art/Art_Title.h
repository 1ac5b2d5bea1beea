// Paint functions of the title, splash and promotion art and the mode
// panels' pictures (Art_Interface.def). The title art is painted three
// texels per room unit (the sprite's texel scale).
#pragma once
#include "Pack_Image.h"
#include "art/Art_Palette.h"

#include <cstdint>

namespace art {

// The ZENTRIK wordmark in block letters: `block` texels per cell, each cell
// grown by `bold` on every side, slanted by `slant` texels per row above the
// baseline, extruded `depth` texels down and outlined `outline` thick.
struct WordmarkStyle {
    int32_t block = 3;
    int32_t bold = 0;
    float slant = 0.0f;
    int32_t depth = 2;
    int32_t outline = 1;
    int32_t toneDepth = 1;
    uint32_t face = kYellow, light = kYellowLight, shade = kOrange;
    uint32_t side = kRed, sideShade = kRedShade;
};

// Draws the wordmark with its first letter's top-left cell at (x, y).
void Wordmark(Pack::Image& image, const WordmarkStyle& style, int32_t x, int32_t y);
// The wordmark's width with its boldness and slant (outline not counted).
int32_t WordmarkWidth(const WordmarkStyle& style);

// Art_Title.cpp
void PaintTitleUpper(Pack::Image& image, int32_t frame);
void PaintTitleLower(Pack::Image& image, int32_t frame);
void PaintTitleBadge(Pack::Image& image, int32_t frame);
void PaintSplashLogo(Pack::Image& image, int32_t frame);

// Art_TitlePictures.cpp
void PaintModePanelClassic(Pack::Image& image, int32_t frame);
void PaintModePanelPhantom(Pack::Image& image, int32_t frame);
void PaintAdBanner(Pack::Image& image, int32_t frame);
void PaintSaveThumbnail(Pack::Image& image, int32_t frame);
void PaintLeaderboardBackdrop(Pack::Image& image, int32_t frame);

}  // namespace art
