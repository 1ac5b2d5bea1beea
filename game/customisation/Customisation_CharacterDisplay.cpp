// `CharacterDisplay`, the large preview of a character: the chosen character
// running in place at three and a half times its size under the white
// spotlight overlay, or, for the random choice, the rolling die with a small
// character beside it that changes five times a second. It starts on the
// saved choice and animates on unscaled time.
#include "content/Game_Assets.h"
#include "customisation/Customisation.h"
#include "customisation/Customisation_Hub.h"
#include "progression/Progression.h"
#include "widgets/Widgets.h"

ZK_VARIABLE(saveData)
ZK_VARIABLE(characterIndex)
ZK_VARIABLE(dt2)
ZK_VARIABLE(mAnimElapsed)
ZK_VARIABLE(mCharacterIndex)
ZK_VARIABLE(mCharSprite)
ZK_VARIABLE(mScale)
ZK_VARIABLE(mColor)
ZK_VARIABLE(mGeneralElapsed)
ZK_VARIABLE(mDice)
ZK_VARIABLE(SetSprite)
ZK_VARIABLE(Cleanup)
ZK_VARIABLE(PostUpdate)
ZK_VARIABLE(Draw)
ZK_BUILTIN_VARIABLE(x)
ZK_BUILTIN_VARIABLE(y)
ZK_FUNCTION(asset_get_index)
ZK_FUNCTION(sprite_get_number)
ZK_FUNCTION(draw_sprite)
ZK_FUNCTION(draw_sprite_ext)
ZK_FUNCTION(round)

using zk::Value;

namespace {
// The run animation's frames per second; the random pick's changes per second.
constexpr double kRunFps = 12, kPicksPerSecond = 5;
// The die sits 15 above the preview's point; the small character 32 right of
// the die and 5 below its centre.
constexpr double kDiceRise = 15, kPickDx = 32, kPickDy = 5;

// The random preview's clock and pick, shared by every character display.
struct RandomPick {
    double prevTick = -1;
    double elapsed = 0;
    Value charIndex = 0.0;
    Value sprite = -1.0;
};
RandomPick& Pick() {
    static RandomPick pick;
    return pick;
}

Value SpriteOf(zk::Call& fn, const Value& index, const char* suffix) {
    return fn.call(fun::asset_get_index,
                   ZK_STR("s_") + fn.call(zkc_Script_get_character_asset_name, index) + Value::String(suffix));
}
}  // namespace

// Cleanup = function() { mDice.Cleanup(); };
ZK_METHOD(CharacterDisplay, Cleanup) {
    fn.line(2);
    fn.callOn(fn.self[var::mDice].Get(), var::Cleanup);
}

// SetSprite = function(index) {
//     mCharacterIndex = index;
//     if (index == -1) mCharSprite = -4;
//     else mCharSprite = asset_get_index("s_" + get_character_asset_name(index) + "Run");
// };
ZK_METHOD(CharacterDisplay, SetSprite) {
    fn.line(2);
    fn.self[var::mCharacterIndex] = fn.arg(0);
    fn.line(3);
    if (fn.arg(0) == -1.0)
        fn.self[var::mCharSprite] = noone;
    else
        fn.line(4), fn.self[var::mCharSprite] = SpriteOf(fn, fn.arg(0), "Run");
}

// PostUpdate = function() {
//     if (mCharSprite == -4) return;
//     mAnimElapsed += dt2 * 12;
//     if (mAnimElapsed >= sprite_get_number(mCharSprite)) mAnimElapsed -= sprite_get_number(mCharSprite);
//     mGeneralElapsed += dt2;
// };
ZK_METHOD(CharacterDisplay, PostUpdate) {
    fn.line(2);
    if (fn.self[var::mCharSprite].Get() == noone) return;
    const Value dt = zk::global[var::dt2];
    fn.line(3);
    fn.self[var::mAnimElapsed] += dt * kRunFps;
    fn.line(4);
    const Value frames = fn.call(fun::sprite_get_number, fn.self[var::mCharSprite].Get());
    if (fn.self[var::mAnimElapsed].Get() >= frames) fn.self[var::mAnimElapsed] -= frames;
    fn.line(5);
    fn.self[var::mGeneralElapsed] += dt;
}

// Draw = function() {
//     static prevTick = -1; static elapsed = 0; static charIndex; static sprite;
//     if (mCharacterIndex == -1) {
//         mDice.x = x; mDice.y = y - 15; mDice.Draw();
//         elapsed += dt2;
//         if (round(elapsed * 5) > prevTick) {
//             prevTick = round(elapsed * 5);
//             charIndex = character_get_random_unlocked();
//             sprite = asset_get_index("s_" + get_character_asset_name(charIndex) + "Idle");
//         }
//         draw_sprite(sprite, 0, mDice.x + 32, mDice.y + 5);
//         character_post_draw(charIndex, mDice.x + 32, mDice.y + 5, sprite, 0, 1, elapsed, 0, 1);
//         return;
//     }
//     draw_sprite_ext(mCharSprite, mAnimElapsed, x, y, mScale, mScale, 0, mColor, 1);
//     character_post_draw(mCharacterIndex, x, y, mCharSprite, mAnimElapsed, mScale, mGeneralElapsed, 0, 1);
//     draw_sprite_ext(s_CharacterSpotlight, 0, x, y, mScale, mScale, 0, c_white, 1);
// };
ZK_METHOD(CharacterDisplay, Draw) {
    const Value x = fn.self[var::x], y = fn.self[var::y];
    fn.line(3);
    if (fn.self[var::mCharacterIndex].Get() == -1.0) {
        RandomPick& pick = Pick();
        fn.line(4);
        const Value dice = fn.self[var::mDice];
        zk::On(dice)[var::x] = x;
        zk::On(dice)[var::y] = y - kDiceRise;
        fn.callOn(dice, var::Draw);
        fn.line(5);
        pick.elapsed += zk::global[var::dt2].Get().Real();
        fn.line(6);
        const double tick = fn.call(fun::round, pick.elapsed * kPicksPerSecond).Real();
        if (tick > pick.prevTick) {
            fn.line(7);
            pick.prevTick = tick;
            fn.line(8);
            pick.charIndex = fn.call(zkc_Script_character_get_random_unlocked);
            fn.line(9);
            pick.sprite = SpriteOf(fn, pick.charIndex, "Idle");
        }
        const Value px = zk::On(dice)[var::x].Get() + kPickDx, py = zk::On(dice)[var::y].Get() + kPickDy;
        fn.line(11);
        fn.call(fun::draw_sprite, pick.sprite, 0.0, px, py);
        fn.line(12);
        fn.call(zkc_Script_character_post_draw, pick.charIndex, px, py, pick.sprite, 0.0, 1.0, pick.elapsed, 0.0, 1.0);
        return;
    }
    const Value scale = fn.self[var::mScale];
    const Value sprite = fn.self[var::mCharSprite], frame = fn.self[var::mAnimElapsed];
    fn.line(15);
    fn.call(fun::draw_sprite_ext, sprite, frame, x, y, scale, scale, 0.0, fn.self[var::mColor].Get(), 1.0);
    fn.line(16);
    fn.call(zkc_Script_character_post_draw, fn.self[var::mCharacterIndex].Get(), x, y, sprite, frame, scale,
            fn.self[var::mGeneralElapsed].Get(), 0.0, 1.0);
    fn.line(17);
    fn.call(fun::draw_sprite_ext, spr::s_CharacterSpotlight, 0.0, x, y, scale, scale, 0.0, c_white, 1.0);
}

// function CharacterDisplay() : UIElement() constructor {
//     mAnimElapsed = 0; mCharacterIndex = 0; mCharSprite = -4; mScale = 3.5; mColor = c_white;
//     mGeneralElapsed = 0; mDice = new Dice(); SetSprite(saveData.characterIndex);
// }
ZK_CONSTRUCTOR(CharacterDisplay) {
    fn.constructor(zkc_Script_UIElement_code, {{var::Cleanup, zkc_Method_CharacterDisplay_Cleanup},
                                               {var::SetSprite, zkc_Method_CharacterDisplay_SetSprite},
                                               {var::PostUpdate, zkc_Method_CharacterDisplay_PostUpdate},
                                               {var::Draw, zkc_Method_CharacterDisplay_Draw}});
    fn.line(2);
    fn.self[var::mAnimElapsed] = 0.0;
    fn.self[var::mCharacterIndex] = 0.0;
    fn.self[var::mCharSprite] = noone;
    fn.self[var::mScale] = 3.5;
    fn.self[var::mColor] = c_white;
    fn.self[var::mGeneralElapsed] = 0.0;
    fn.line(3);
    fn.self[var::mDice] = zk::New(fn, zkc_Script_Dice_code);
    fn.line(4);
    fn.callOn(fn.self.AsValue(), var::SetSprite, zk::On(zk::global[var::saveData].Get())[var::characterIndex].Get());
}
