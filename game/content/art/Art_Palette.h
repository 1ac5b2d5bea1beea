// The game's palette: every colour its art is drawn with, as image pixels
// (0xAABBGGRR, the byte order of Pack::Image). Script colours are 0xBBGGRR,
// so a script colour c is the pixel 0xFF000000 | c. Each hue has a light and
// a shade tone beside its base; ink outlines characters, saws and pickups.
#pragma once
#include <cstdint>

namespace art {

constexpr uint32_t Script(uint32_t bgr) { return 0xFF000000u | bgr; }

inline constexpr uint32_t kClear = 0x00000000u;

// Neutrals.
inline constexpr uint32_t kInk = Script(0x1A1A1A);        // outlines, text shadow
inline constexpr uint32_t kCharcoal = Script(0x434542);
inline constexpr uint32_t kGrey = Script(0x7C7C7C);
inline constexpr uint32_t kSilver = Script(0xB4B4B4);
inline constexpr uint32_t kPaper = Script(0xE3E3E3);       // the game's off-white
inline constexpr uint32_t kWhite = Script(0xFFFFFF);

// Warm hues (red, orange, yellow, skin, brown).
inline constexpr uint32_t kRedShade = Script(0x1D2A78);
inline constexpr uint32_t kRed = Script(0x3046C8);         // the game's red
inline constexpr uint32_t kRedLight = Script(0x5C70E8);
inline constexpr uint32_t kOrange = Script(0x3074C8);
inline constexpr uint32_t kOrangeLight = Script(0x4EA0F0);
inline constexpr uint32_t kYellow = Script(0x4EDCF7);
inline constexpr uint32_t kYellowLight = Script(0xA8F2FF);
inline constexpr uint32_t kSkin = Script(0x7DB4F0);
inline constexpr uint32_t kSkinShade = Script(0x4E7CC0);
inline constexpr uint32_t kBrown = Script(0x2E4C86);
inline constexpr uint32_t kBrownShade = Script(0x1E2E50);

// Cool hues (green, teal, blue, violet, pink).
inline constexpr uint32_t kGreenShade = Script(0x2D6A30);
inline constexpr uint32_t kGreen = Script(0x34AF5B);
inline constexpr uint32_t kGreenLight = Script(0x8CE2A0);
inline constexpr uint32_t kTeal = Script(0xA8A040);
inline constexpr uint32_t kBlueShade = Script(0x6E3A1E);
inline constexpr uint32_t kBlue = Script(0xC87A3C);
inline constexpr uint32_t kBlueLight = Script(0xF0C490);
inline constexpr uint32_t kVioletShade = Script(0x6E2A4A);
inline constexpr uint32_t kViolet = Script(0xAE4E86);
inline constexpr uint32_t kVioletLight = Script(0xDCC9CC);
inline constexpr uint32_t kPink = Script(0xB07CF0);
inline constexpr uint32_t kPinkLight = Script(0xD4B4FF);

}  // namespace art
