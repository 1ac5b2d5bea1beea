// Two decorative widgets animated by the unpaused clock: `RankDisplay`, the
// player's earned rank titles as a staircase on a board with a marker on the
// highest and the player's character standing there, and `TitleDisplay`, a
// swaying outlined screen title with a faint drop shadow in the first locale.
//   ---- RankDisplay
//   ---- TitleDisplay
#include "content/Game_Assets.h"
#include "widgets/Widgets.h"

// Two widgets split their work the same way: PostUpdate advances a clock on the instance, and Draw
// turns it into motion without changing any field. The rank board walks a rising score table up to
// the first threshold above the high score, and the last step it reaches decides where the marker
// and the character go. The title adds two sine offsets, stored by PostUpdate, to its own position
// before drawing.
ZK_DECLARE_SCRIPT(get_rank);
ZK_DECLARE_SCRIPT(character_get_random_unlocked);
ZK_DECLARE_SCRIPT(get_character_asset_name);
ZK_DECLARE_SCRIPT(character_post_draw);

ZK_VARIABLE(mHighScore)
ZK_VARIABLE(mElapsed)
ZK_VARIABLE(mCharIndex)
ZK_VARIABLE(mText)
ZK_VARIABLE(mSway)
ZK_VARIABLE(mHAlign)
ZK_VARIABLE(mVAlign)
ZK_VARIABLE(mScale)
ZK_VARIABLE(mDrawShadow)
ZK_VARIABLE(mColor)
ZK_VARIABLE(mLocale)
ZK_VARIABLE(saveData)
ZK_VARIABLE(characterIndex)
ZK_VARIABLE(textManager)
ZK_VARIABLE(dt2)
ZK_VARIABLE(visible)
ZK_VARIABLE(PostUpdate)
ZK_VARIABLE(Draw)
ZK_BUILTIN_VARIABLE(x)
ZK_BUILTIN_VARIABLE(y)
ZK_FUNCTION(sin)
ZK_FUNCTION(floor)
ZK_FUNCTION(asset_get_index)
ZK_FUNCTION(sprite_get_number)
ZK_FUNCTION(draw_sprite)
ZK_FUNCTION(draw_set_font)
ZK_FUNCTION(draw_set_halign)
ZK_FUNCTION(draw_set_valign)
ZK_FUNCTION(draw_set_colour)
ZK_FUNCTION(draw_text_transformed)
ZK_FUNCTION(draw_text_transformed_color)

// ---- RankDisplay

namespace {
// The lowest score of each rank title, rising.
constexpr double kThresholds[] = {5, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100};
// Index of the last entry in kThresholds. The two must change together, as the loop in Draw runs
// up to and including this index.
constexpr int32_t kTopRank = 10;
// Titles: earned (red 200, green 116, blue 48) and the highest earned.
constexpr double kEarnedColour = 3175624;
// The titles' scale, and the extra x of the character on the top rank.
constexpr double kTitleScale = 0.225;
constexpr double kTopRankExtraX = 18;
}  // namespace

ZK_METHOD(RankDisplay, PostUpdate) { fn.self[var::mElapsed] += zk::global[var::dt2]; }

// Each title sits 10 pixels right of and 10 above the one before. With a score of 25, steps 0 to 2
// (5, 10, 20) are drawn, step 2 gets the marker because 30 is out of reach, and the character
// stands at x + 20, y - 20.
ZK_METHOD(RankDisplay, Draw) {
    const zk::Value x = fn.self[var::x], y = fn.self[var::y];
    const zk::Value score = fn.self[var::mHighScore];
    fn.call(fun::draw_sprite, spr::s_RankBoard, 0.0, x, y);
    // Stays -1 when the score is below 5, which puts the character at x - 10, y + 10.
    double highest = -1;
    fn.call(fun::draw_set_font, fnt::fnt_rank);
    fn.call(fun::draw_set_halign, 0.0);
    fn.call(fun::draw_set_valign, 1.0);
    for (int32_t i = 0; i <= kTopRank; ++i) {
        // Stopping at the first unreached threshold relies on the table rising.
        if (zk::Value(kThresholds[i]) > score) break;
        const double step = i * 10.0;
        double colour = kEarnedColour;
        // The top rank is tested first so that kThresholds[i + 1] is not read past the end of the
        // table.
        if (i == kTopRank || zk::Value(kThresholds[i + 1]) > score) {
            colour = widgets::kOutlineColour;
            fn.call(fun::draw_sprite, spr::s_RankMarker, i == kTopRank ? 1.0 : 0.0, x + step, y - step);
            highest = i;
        }
        fn.call(fun::draw_set_colour, colour);
        fn.call(fun::draw_text_transformed, x + 1.0 + step, y + 8.0 - step,
                fn.call(zkc_Script_get_rank, kThresholds[i]), kTitleScale, kTitleScale, 0.0);
    }
    // The draw colour is shared state that outlives this method, so the title colour is put back
    // to white.
    fn.call(fun::draw_set_colour, c_white);
    // The character on the highest earned step (one below the first when none).
    const zk::Value sprite = fn.call(
        fun::asset_get_index,
        ZK_STR("s_") + fn.call(zkc_Script_get_character_asset_name, fn.self[var::mCharIndex]) + ZK_STR("Idle"));
    zk::Value cx = x + highest * 10.0;
    const zk::Value cy = y - highest * 10.0;
    if (highest == kTopRank) cx += kTopRankExtraX;
    // Ten images per unit of mElapsed, wrapped to the sprite's count: at 1.23 with 8 images, 12 %
    // 8 gives image 4.
    const zk::Value frame =
        fn.call(fun::floor, fn.self[var::mElapsed].Get() * 10.0) % fn.call(fun::sprite_get_number, sprite);
    fn.call(fun::draw_sprite, sprite, frame, cx, cy);
    // Gets the same position, sprite and frame as the draw above, so both stay in step.
    fn.call(zkc_Script_character_post_draw, fn.self[var::mCharIndex], cx, cy, sprite, frame, 1.0,
            fn.self[var::mElapsed], 0.0, 1.0);
}

// RankDisplay(highScore)
ZK_CONSTRUCTOR(RankDisplay) {
    fn.constructor(zkc_Script_UIElement_code,
                   {{var::PostUpdate, zkc_Method_RankDisplay_PostUpdate}, {var::Draw, zkc_Method_RankDisplay_Draw}});
    fn.self[var::mHighScore] = fn.arg(0);
    fn.self[var::mElapsed] = 0.0;
    fn.self[var::mCharIndex] = zk::On(zk::global[var::saveData].Get())[var::characterIndex].Get();
    // A saved index of -1 means no fixed character. The random pick is made once here and kept in
    // the widget, so it doesn't change from one draw to the next.
    if (fn.self[var::mCharIndex].Get() == -1.0)
        fn.self[var::mCharIndex] = fn.call(zkc_Script_character_get_random_unlocked);
}

// ---- TitleDisplay

namespace {
// The title's gold (red 221, green 203, blue 36).
constexpr double kTitleColour = 2411485;
}  // namespace

// The clock runs at twice dt2. The offsets stay within 2 pixels across and 1.8 down, and the
// factor 1.12 lets the two waves drift apart, so the title wanders instead of sliding along one
// line. Visibility isn't checked here, so a hidden title keeps its phase moving.
ZK_METHOD(TitleDisplay, PostUpdate) {
    fn.self[var::mElapsed] += zk::global[var::dt2].Get() * 2.0;
    fn.self[var::mSway][0] = fn.call(fun::sin, fn.self[var::mElapsed]) * 2.0;
    fn.self[var::mSway][1] = fn.call(fun::sin, fn.self[var::mElapsed].Get() * 1.12) * 1.8;
}

ZK_METHOD(TitleDisplay, Draw) {
    if (!fn.self[var::visible].Get()) return;
    fn.call(zkc_Script_draw_set_font_localized);
    fn.call(fun::draw_set_halign, fn.self[var::mHAlign]);
    fn.call(fun::draw_set_valign, fn.self[var::mVAlign]);
    const zk::Value x = fn.self[var::x].Get() + fn.self[var::mSway][0];
    const zk::Value y = fn.self[var::y].Get() + fn.self[var::mSway][1];
    const zk::Value scale = fn.self[var::mScale];
    // Drawn before the title so that the title covers it. It starts from the swayed position and
    // therefore moves along; its 6 and 4 pixel shift doesn't grow with mScale.
    if (zk::On(zk::global[var::textManager].Get())[var::mLocale].Get() == 0.0 && fn.self[var::mDrawShadow].Get()) {
        const double shade = widgets::kOutlineColour;
        fn.call(fun::draw_text_transformed_color, x + 6.0, y + 4.0, fn.self[var::mText], scale, scale, 0.0, shade,
                shade, shade, shade, 0.25);
    }
    fn.call(zkc_Script_draw_outline_text_localized, x, y, fn.self[var::mText], scale, fn.self[var::mColor]);
}

// Reads no arguments: the text stays DEFAULT, aligned left and top, until the fields are assigned
// from outside.
ZK_CONSTRUCTOR(TitleDisplay) {
    fn.constructor(zkc_Script_UIElement_code,
                   {{var::PostUpdate, zkc_Method_TitleDisplay_PostUpdate}, {var::Draw, zkc_Method_TitleDisplay_Draw}});
    fn.self[var::mText] = ZK_STR("DEFAULT");
    fn.self[var::mElapsed] = 0.0;
    fn.self[var::mSway] = widgets::Array({0.0, 0.0});
    fn.self[var::mHAlign] = 0.0;
    fn.self[var::mVAlign] = 0.0;
    fn.self[var::mScale] = 1.0;
    fn.self[var::mDrawShadow] = zk::Value::Bool(true);
    fn.self[var::mColor] = kTitleColour;
}
