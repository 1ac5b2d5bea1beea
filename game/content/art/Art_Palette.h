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
inline constexpr uint32_t kGreenPale = Script(0xD2F5DA);   // the jumped-over saws' lightest tone
inline constexpr uint32_t kTeal = Script(0xA8A040);
inline constexpr uint32_t kBlueShade = Script(0x6E3A1E);
inline constexpr uint32_t kBlue = Script(0xC87A3C);
inline constexpr uint32_t kBlueLight = Script(0xF0C490);
inline constexpr uint32_t kVioletShade = Script(0x6E2A4A);
inline constexpr uint32_t kViolet = Script(0xAE4E86);
inline constexpr uint32_t kVioletLight = Script(0xDCC9CC);
inline constexpr uint32_t kPink = Script(0xB07CF0);
inline constexpr uint32_t kPinkLight = Script(0xD4B4FF);

// The background rows' colours: fills, clouds, scores and bars of the play
// backgrounds (script data), named by the row that brings them in. Colours
// of the base palette above are not repeated.
inline constexpr uint32_t kClassicBar = Script(0xC7CFC4);
inline constexpr uint32_t kCityCloud = Script(0x44373C);
inline constexpr uint32_t kCitySky = Script(0xE4C5B4);
inline constexpr uint32_t kCityScore = Script(0x6040AE);
inline constexpr uint32_t kCityBar = Script(0xBABF89);
inline constexpr uint32_t kBeachCloud = Script(0xB09686);
inline constexpr uint32_t kBeachSky = Script(0xB5B5FC);
inline constexpr uint32_t kBeachScore = Script(0x967562);
inline constexpr uint32_t kBeachBar = Script(0xA1A5F3);
inline constexpr uint32_t kRockyCloud = Script(0x3C5DD6);
inline constexpr uint32_t kRockySand = Script(0x8DD1EF);
inline constexpr uint32_t kRockyBar = Script(0x97B8F1);
inline constexpr uint32_t kMonoGreenDark = Script(0x30392D);
inline constexpr uint32_t kMonoGreen = Script(0x475A3E);
inline constexpr uint32_t kMonoGreenBar = Script(0x5C7D4E);
inline constexpr uint32_t kDesertCloud = Script(0xCCE4FF);
inline constexpr uint32_t kDesertSky = Script(0x6EA1E8);
inline constexpr uint32_t kDesertBar = Script(0x6697E0);
inline constexpr uint32_t kLionCloud = Script(0x3629E6);
inline constexpr uint32_t kLionSky = Script(0xF7F7F7);
inline constexpr uint32_t kLionScore = Script(0x534BDE);
inline constexpr uint32_t kLionBar = Script(0xBFBDDC);
inline constexpr uint32_t kMonoBluDark = Script(0x3D361E);
inline constexpr uint32_t kMonoBlu = Script(0x665B32);
inline constexpr uint32_t kMonoBluBar = Script(0x7E703E);
inline constexpr uint32_t kForestCloud = Script(0xBADDEC);
inline constexpr uint32_t kForestSky = Script(0x8E9864);
inline constexpr uint32_t kForestBar = Script(0x909256);
inline constexpr uint32_t kHolidayCloud = Script(0xE4E9F2);
inline constexpr uint32_t kHolidaySky = Script(0x4D3231);
inline constexpr uint32_t kHolidayScore = Script(0xC0BDD2);
inline constexpr uint32_t kHolidayBar = Script(0x5F4441);
inline constexpr uint32_t kStarCloud = Script(0x69564A);
inline constexpr uint32_t kStarSky = Script(0x3F3832);
inline constexpr uint32_t kStarScore = Script(0xC9C7BC);
inline constexpr uint32_t kStarBar = Script(0x4F443B);
inline constexpr uint32_t kSeaSky = Script(0xAD8162);
inline constexpr uint32_t kSeaBar = Script(0xA9714B);
inline constexpr uint32_t kCandyCloud = Script(0xBC7FCA);
inline constexpr uint32_t kCandySky = Script(0xC1DFF1);
inline constexpr uint32_t kCandyScore = Script(0xD99DD7);
inline constexpr uint32_t kCandyBar = Script(0x80C3C3);
inline constexpr uint32_t kParkSky = Script(0xEBC091);
inline constexpr uint32_t kBleakCloud = Script(0x3B3B71);
inline constexpr uint32_t kBleakBar = Script(0x6F6F6F);
inline constexpr uint32_t kRooftopSky = Script(0xF9F7D4);
inline constexpr uint32_t kGingerCloud = Script(0x7D92FF);
inline constexpr uint32_t kGingerSky = Script(0x7DD4FF);
inline constexpr uint32_t kGingerBar = Script(0x7DC9FF);
inline constexpr uint32_t kGaugeSky = Script(0x9AB78E);
inline constexpr uint32_t kGaugeBar = Script(0xB3C3AC);
inline constexpr uint32_t kGaugeBarLight = Script(0xCBD2C8);
inline constexpr uint32_t kDinoCloud = Script(0x244ED3);
inline constexpr uint32_t kDinoSky = Script(0x87CEC7);
inline constexpr uint32_t kDinoBar = Script(0x4EB5E0);
inline constexpr uint32_t kCastleCloud = Script(0x63627A);
inline constexpr uint32_t kCastleSky = Script(0xD8F2DF);
inline constexpr uint32_t kCastleScore = Script(0x7F88B4);
inline constexpr uint32_t kCastleBar = Script(0xCDE1C1);
inline constexpr uint32_t kTerraCloud = Script(0x7A4986);
inline constexpr uint32_t kTerraScore = Script(0x353FA9);
inline constexpr uint32_t kTerraBar = Script(0x7B5C59);
// Their sudden-death looks: dark reds around kRedShade, and row 21's plum.
inline constexpr uint32_t kDeathBar = Script(0x1B276E);
inline constexpr uint32_t kDeathBarMid = Script(0x1B2873);
inline constexpr uint32_t kDeathBarLow = Script(0x19266C);
inline constexpr uint32_t kDeathDark = Script(0x182465);
inline constexpr uint32_t kDeathSkyMid = Script(0x1D2B7B);
inline constexpr uint32_t kDeathSkyLight = Script(0x1E2F83);
inline constexpr uint32_t kTerraDeathSky = Script(0x2C2032);

}  // namespace art
