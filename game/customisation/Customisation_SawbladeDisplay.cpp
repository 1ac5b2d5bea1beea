// `SawbladeDisplay`, the large preview of the chosen saw blade: the saw at
// three and a half times its size bobbing gently; for "random" a rolling
// die with a small saw beside it that changes five times a second; for
// "everything" the ring of six saws, refilled on every beat.
#include "content/Game_Assets.h"
#include "customisation/Customisation.h"
#include "framework/Framework.h"
#include "progression/Progression.h"
#include "widgets/Widgets.h"

ZK_VARIABLE(dt2)
ZK_VARIABLE(saveData)
ZK_VARIABLE(sawbladeIndex)
ZK_VARIABLE(mSawbladeIndex)
ZK_VARIABLE(mSprite)
ZK_VARIABLE(mScale)
ZK_VARIABLE(mColor)
ZK_VARIABLE(mGeneralElapsed)
ZK_VARIABLE(mDice)
ZK_VARIABLE(mMultiSaw)
ZK_VARIABLE(prevTick)
ZK_VARIABLE(elapsed)
ZK_VARIABLE(sprite)
ZK_VARIABLE(Cleanup)
ZK_VARIABLE(SetSprite)
ZK_VARIABLE(Draw)
ZK_VARIABLE(OnBeat)
ZK_VARIABLE(UpdateVudirivud)
ZK_BUILTIN_VARIABLE(x)
ZK_BUILTIN_VARIABLE(y)
ZK_FUNCTION(sin)
ZK_FUNCTION(round)
ZK_FUNCTION(draw_sprite)
ZK_FUNCTION(draw_sprite_ext)
ZK_DECLARE_METHOD(SawbladeDisplay, Cleanup);
ZK_DECLARE_METHOD(SawbladeDisplay, SetSprite);
ZK_DECLARE_METHOD(SawbladeDisplay, Draw);
ZK_DECLARE_METHOD(SawbladeDisplay, OnBeat);

using zk::Value;

namespace {
// The resting scale the beat restores; the bob's rate (radians a second)
// and its rest below the centre; the die's place below the centre and the
// small saw's beside the die; the random pick's rate a second.
constexpr double kRestScale = 3.5, kBobRate = 5, kBobRest = 3, kDiceBelow = 15, kPickBeside = 32, kPicksPerSecond = 5;
// The ring's scale follows the preview's: scale / 3.5 + 0.5.
constexpr double kRingScaleBase = 0.5;
}  // namespace

// function SawbladeDisplay() : UIElement() constructor {
//     mSawbladeIndex = 0; mSprite = -4; mScale = 3.5; mColor = c_white; mGeneralElapsed = 0;
//     mDice = new Dice(); mMultiSaw = new MultiSawbladeDisplay();
//     mMultiSaw.UpdateVudirivud();
//     SetSprite(saveData.sawbladeIndex);
// }
ZK_CONSTRUCTOR(SawbladeDisplay) {
    fn.constructor(zkc_Script_UIElement_code, {{var::Cleanup, zkc_Method_SawbladeDisplay_Cleanup},
                                               {var::SetSprite, zkc_Method_SawbladeDisplay_SetSprite},
                                               {var::Draw, zkc_Method_SawbladeDisplay_Draw},
                                               {var::OnBeat, zkc_Method_SawbladeDisplay_OnBeat}});
    fn.line(2);
    fn.self[var::mSawbladeIndex] = 0.0;
    fn.self[var::mSprite] = noone;
    fn.self[var::mScale] = kRestScale;
    fn.self[var::mColor] = c_white;
    fn.self[var::mGeneralElapsed] = 0.0;
    fn.line(3);
    fn.self[var::mDice] = zk::New(fn, zkc_Script_Dice_code);
    fn.self[var::mMultiSaw] = zk::New(fn, zkc_Script_MultiSawbladeDisplay_code);
    fn.line(4);
    fn.callOn(fn.self[var::mMultiSaw].Get(), var::UpdateVudirivud);
    fn.line(5);
    fn.callOn(fn.self.AsValue(), var::SetSprite, zk::On(zk::global[var::saveData].Get())[var::sawbladeIndex].Get());
}

// Cleanup = function() { mDice.Cleanup(); mDice = undefined; mMultiSaw = undefined; };
ZK_METHOD(SawbladeDisplay, Cleanup) {
    fn.line(2);
    fn.callOn(fn.self[var::mDice].Get(), var::Cleanup);
    fn.line(3);
    fn.self[var::mDice] = Value::Undefined();
    fn.self[var::mMultiSaw] = Value::Undefined();
}

// SetSprite = function(index) {
//     mSawbladeIndex = index;
//     if (index == -1 || index == -2) mSprite = -4; else mSprite = get_sawblade_sprite(index);
// };
ZK_METHOD(SawbladeDisplay, SetSprite) {
    fn.line(2);
    const Value index = fn.arg(0);
    fn.self[var::mSawbladeIndex] = index;
    fn.line(3);
    if (index == -1.0 || index == -2.0)
        fn.self[var::mSprite] = noone;
    else
        fn.line(4), fn.self[var::mSprite] = fn.call(zkc_Script_get_sawblade_sprite, index);
}

// Draw = function() {
//     static prevTick = -1; static elapsed = 0; static sprite = -4;
//     mGeneralElapsed += dt2;
//     if (mSawbladeIndex >= 0) {
//         draw_sprite_ext(mSprite, 0, x, y + sin(mGeneralElapsed * 5) + 3, mScale, mScale, 0, mColor, 1);
//     } else if (mSawbladeIndex == -1) {
//         mDice.x = x; mDice.y = y + 15; mDice.Draw();
//         elapsed += dt2;
//         if (round(elapsed * 5) > prevTick) { prevTick = round(elapsed * 5); sprite = get_sawblade_sprite(sawblade_get_random_unlocked()); }
//         draw_sprite(sprite, 0, mDice.x + 32, mDice.y);
//     } else {
//         mMultiSaw.x = x; mMultiSaw.y = y; mMultiSaw.mScale = mScale / 3.5 + 0.5; mMultiSaw.Draw();
//     }
// };
// The random pick's clock and sprite are shared by every preview.
ZK_METHOD(SawbladeDisplay, Draw) {
    const zk::Statics statics = zk::StaticsOf(zkc_Method_SawbladeDisplay_Draw_code);
    fn.line(2);
    statics.init(var::prevTick, -1.0);
    statics.init(var::elapsed, 0.0);
    statics.init(var::sprite, noone);
    fn.line(3);
    fn.self[var::mGeneralElapsed] += zk::global[var::dt2].Get();
    const Value index = fn.self[var::mSawbladeIndex], x = fn.self[var::x], y = fn.self[var::y], scale = fn.self[var::mScale];
    fn.line(4);
    if (index >= 0.0) {
        fn.line(5);
        fn.call(fun::draw_sprite_ext, fn.self[var::mSprite].Get(), 0.0, x,
                y + fn.call(fun::sin, fn.self[var::mGeneralElapsed].Get() * kBobRate) + kBobRest, scale, scale, 0.0,
                fn.self[var::mColor].Get(), 1.0);
    } else if (index == -1.0) {
        fn.line(7);
        const Value dice = fn.self[var::mDice];
        zk::On(dice)[var::x] = x;
        zk::On(dice)[var::y] = y + kDiceBelow;
        fn.callOn(dice, var::Draw);
        fn.line(8);
        statics[var::elapsed] += zk::global[var::dt2].Get();
        fn.line(9);
        const Value tick = fn.call(fun::round, statics[var::elapsed].Get() * kPicksPerSecond);
        if (tick > statics[var::prevTick].Get()) {
            statics[var::prevTick] = tick;
            statics[var::sprite] =
                fn.call(zkc_Script_get_sawblade_sprite, fn.call(zkc_Script_sawblade_get_random_unlocked));
        }
        fn.line(10);
        fn.call(fun::draw_sprite, statics[var::sprite].Get(), 0.0, zk::On(dice)[var::x].Get() + kPickBeside,
                zk::On(dice)[var::y].Get());
    } else {
        fn.line(12);
        const Value ring = fn.self[var::mMultiSaw];
        zk::On(ring)[var::x] = x;
        zk::On(ring)[var::y] = y;
        zk::On(ring)[var::mScale] = scale / kRestScale + kRingScaleBase;
        fn.callOn(ring, var::Draw);
    }
}

// OnBeat = function() { mScale = 3.5; mMultiSaw.UpdateVudirivud(); };
ZK_METHOD(SawbladeDisplay, OnBeat) {
    fn.line(2);
    fn.self[var::mScale] = kRestScale;
    fn.line(3);
    fn.callOn(fn.self[var::mMultiSaw].Get(), var::UpdateVudirivud);
}
