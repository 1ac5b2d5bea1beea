// The mode panels of the mode selection: a small animated picture of each
// mode. `ModeSelectPanel` cycles the panel picture's frames, keeps the
// panel's clock and its beat pulse; `ClassicModePanel` adds a running
// figure and two spinning saws, `PhantomModePanel` the same with a figure
// that fades out, `BarrageModePanel` three saws that fly and bounce inside
// a box (moved in `Draw`, on the paused-stopping clock).
//   ---- ModeSelectPanel
//   ---- ClassicModePanel
//   ---- PhantomModePanel
//   ---- BarrageModePanel
#include "content/Game_Assets.h"
#include "framework/Framework.h"
#include "widgets/Widgets.h"

ZK_VARIABLE(dt)
ZK_VARIABLE(dt2)
ZK_VARIABLE(vudirivud)
ZK_VARIABLE(mText)
ZK_VARIABLE(mSprite)
ZK_VARIABLE(mImageIndex)
ZK_VARIABLE(mImageCount)
ZK_VARIABLE(mElapsed)
ZK_VARIABLE(mScaleOffset)
ZK_VARIABLE(mBeatCount)
ZK_VARIABLE(mAScaleAmt)
ZK_VARIABLE(mFadeDuration)
ZK_VARIABLE(mMinBound)
ZK_VARIABLE(mMaxBound)
ZK_VARIABLE(mSawPosX)
ZK_VARIABLE(mSawPosY)
ZK_VARIABLE(mSawVelX)
ZK_VARIABLE(mSawVelY)
ZK_VARIABLE(PostUpdate)
ZK_VARIABLE(DrawBase)
ZK_VARIABLE(Draw)
ZK_VARIABLE(OnEvent)
ZK_BUILTIN_VARIABLE(x)
ZK_BUILTIN_VARIABLE(y)
ZK_BUILTIN_VARIABLE(evt)
ZK_FUNCTION(sprite_get_number)
ZK_FUNCTION(draw_sprite_ext)
ZK_FUNCTION(floor)
ZK_FUNCTION(clamp)
ZK_FUNCTION(sign)
ZK_FUNCTION(array_length)
ZK_FUNCTION(lengthdir_x)
ZK_FUNCTION(lengthdir_y)

using zk::Value;

namespace {
// Panel frames a second; figure frames a second; the pulse's decay rate.
constexpr double kPanelFps = 10, kFigureFps = 16, kPulseDecay = 8;
// The pulse's amplitude: 1.025 times the size right after a beat.
constexpr double kPulseAmount = 0.025;
// Figures and saws are drawn at twice their size; saws turn once a second, clockwise.
constexpr double kFigureScale = 2, kTurnDegrees = -360;
// Where the figure and the two still saws sit, from the panel's position.
constexpr double kFigureX = 15, kFigureY = 33;
constexpr double kSawAX = 5, kSawAY = -40, kSawBX = -34, kSawBY = -10;
// The phantom figure stays whole this long, then fades out by its fade duration.
constexpr double kFadeStart = 0.5, kDefaultFade = 2;
// The barrage saws' speed in pixels a second, along the diagonals.
constexpr double kBarrageSpeed = 160;

// s = 1 + mAScaleAmt × mScaleOffset: the pulse scale of this frame.
Value PulseScale(zk::Call& fn) { return 1.0 + fn.self[var::mAScaleAmt].Get() * fn.self[var::mScaleOffset]; }

// The saw the panels draw: the sprite of the saw-blade catalogue's first entry.
Value CatalogueSaw() { return zk::At(zk::At(zk::global[var::vudirivud], 0), 1); }

// A sprite at frame 0 at (x + dx × s, y + dy × s), twice its size, turning with the panel's clock.
void DrawSaw(zk::Call& fn, const Value& sprite, const Value& s, double dx, double dy) {
    fn.call(fun::draw_sprite_ext, sprite, 0.0, fn.self[var::x].Get() + dx * s, fn.self[var::y].Get() + dy * s,
            kFigureScale, kFigureScale, fn.self[var::mElapsed].Get() * kTurnDegrees, c_white, 1.0);
}

// The running figure: its frame from the panel's clock at 16 a second.
void DrawFigure(zk::Call& fn, const Value& sprite, const Value& s, const Value& alpha) {
    const Value frames = fn.call(fun::sprite_get_number, sprite);
    const Value frame = fn.call(fun::floor, fn.self[var::mElapsed].Get() * kFigureFps) % frames;
    fn.call(fun::draw_sprite_ext, sprite, frame, fn.self[var::x].Get() + kFigureX * s,
            fn.self[var::y].Get() + kFigureY * s, kFigureScale, kFigureScale, 0.0, c_white, alpha);
}
}  // namespace

// ---- ModeSelectPanel

// PostUpdate = function() {
//     mImageIndex += dt2 * 10; if (mImageIndex >= mImageCount) mImageIndex -= mImageCount;
//     mElapsed += dt2; mScaleOffset -= mScaleOffset * dt2 * 8;
// };
ZK_METHOD(ModeSelectPanel, PostUpdate) {
    const Value step = zk::global[var::dt2];
    fn.line(2);
    fn.self[var::mImageIndex] += step * kPanelFps;
    fn.line(3);
    if (fn.self[var::mImageIndex].Get() >= fn.self[var::mImageCount].Get())
        fn.self[var::mImageIndex] -= fn.self[var::mImageCount].Get();
    fn.line(4);
    fn.self[var::mElapsed] += step;
    fn.line(5);
    fn.self[var::mScaleOffset] -= fn.self[var::mScaleOffset].Get() * step * kPulseDecay;
}

// DrawBase = function(scale) { draw_sprite_ext(mSprite, mImageIndex, x, y, scale, scale, 0, c_white, 1); };
ZK_METHOD(ModeSelectPanel, DrawBase) {
    fn.line(2);
    fn.call(fun::draw_sprite_ext, fn.self[var::mSprite].Get(), fn.self[var::mImageIndex].Get(), fn.self[var::x].Get(),
            fn.self[var::y].Get(), fn.arg(0), fn.arg(0), 0.0, c_white, 1.0);
}

ZK_METHOD(ModeSelectPanel, Draw) {}

// OnEvent = function(message) { if (message.evt == 54) { mScaleOffset = 1; mBeatCount++; } };
ZK_METHOD(ModeSelectPanel, OnEvent) {
    fn.line(2);
    if (zk::On(fn.arg(0))[var::evt].Get() != zk::Event(GameEvent::BEAT)) return;
    fn.line(3);
    fn.self[var::mScaleOffset] = 1.0;
    fn.self[var::mBeatCount] += 1.0;
}

// function ModeSelectPanel(sprite) : UIElement() constructor
ZK_CONSTRUCTOR(ModeSelectPanel) {
    fn.constructor(zkc_Script_UIElement_code, {{var::PostUpdate, zkc_Method_ModeSelectPanel_PostUpdate},
                                               {var::DrawBase, zkc_Method_ModeSelectPanel_DrawBase},
                                               {var::Draw, zkc_Method_ModeSelectPanel_Draw},
                                               {var::OnEvent, zkc_Method_ModeSelectPanel_OnEvent}});
    fn.line(2);
    fn.self[var::mText] = ZK_STR("DEFAULT");
    fn.self[var::mSprite] = fn.arg(0);
    fn.self[var::mImageIndex] = 0.0;
    fn.self[var::mImageCount] = fn.call(fun::sprite_get_number, fn.arg(0));
    fn.self[var::mElapsed] = 0.0;
    fn.self[var::mScaleOffset] = 0.0;
    fn.self[var::mBeatCount] = 0.0;
}

// ---- ClassicModePanel

// Draw: the panel pulsed, the running figure, the two saws (placed by the
// pulse, drawn at their own size).
ZK_METHOD(ClassicModePanel, Draw) {
    fn.line(2);
    const Value s = PulseScale(fn);
    fn.callOn(fn.self.AsValue(), var::DrawBase, s);
    fn.line(4);
    DrawFigure(fn, spr::s_ClassicPanelRunner, s, 1.0);
    fn.line(5);
    const Value saw = CatalogueSaw();
    DrawSaw(fn, saw, s, kSawAX, kSawAY);
    DrawSaw(fn, saw, s, kSawBX, kSawBY);
}

ZK_CONSTRUCTOR(ClassicModePanel) {
    fn.constructor(zkc_Script_ModeSelectPanel_code, {{var::Draw, zkc_Method_ClassicModePanel_Draw}},
                   spr::s_ModePanelClassic);
    fn.line(2);
    fn.self[var::mAScaleAmt] = kPulseAmount;
}

// ---- PhantomModePanel

// Draw: as the classic panel, but the figure is whole for half a second,
// then fades to nothing by mFadeDuration and is not drawn after it.
ZK_METHOD(PhantomModePanel, Draw) {
    fn.line(2);
    const Value s = PulseScale(fn);
    fn.callOn(fn.self.AsValue(), var::DrawBase, s);
    fn.line(4);
    const Value elapsed = fn.self[var::mElapsed], fade = fn.self[var::mFadeDuration];
    if (elapsed <= fade) {
        fn.line(5);
        const Value alpha = fn.call(zkc_Script_map_range, kFadeStart, fade, 1.0, 0.0,
                                    fn.call(fun::clamp, elapsed, kFadeStart, fade));
        DrawFigure(fn, spr::s_PhantomPanelRunner, s, alpha);
    }
    fn.line(7);
    DrawSaw(fn, spr::s_SawPhantomPanel, s, kSawAX, kSawAY);
    DrawSaw(fn, spr::s_SawPhantomPanel, s, kSawBX, kSawBY);
}

// function PhantomModePanel(fadeDuration = 2) : ModeSelectPanel(s_ModePanelPhantom) constructor
ZK_CONSTRUCTOR(PhantomModePanel) {
    const Value fade = widgets::ArgOr(fn, 0, kDefaultFade);
    fn.constructor(zkc_Script_ModeSelectPanel_code, {{var::Draw, zkc_Method_PhantomModePanel_Draw}},
                   spr::s_ModePanelPhantom);
    fn.line(2);
    fn.self[var::mAScaleAmt] = kPulseAmount;
    fn.self[var::mFadeDuration] = fade;
}

// ---- BarrageModePanel

// Draw: the panel, then each saw moved by dt, bounced off the box (its
// velocity turned, its place clamped) and drawn mirrored when it moves left.
ZK_METHOD(BarrageModePanel, Draw) {
    fn.line(2);
    const Value s = PulseScale(fn);
    fn.callOn(fn.self.AsValue(), var::DrawBase, s);
    fn.line(4);
    const Value step = zk::global[var::dt];
    const Value saw = CatalogueSaw();
    const Value lo = fn.self[var::mMinBound], hi = fn.self[var::mMaxBound];
    const Value n = fn.call(fun::array_length, fn.self[var::mSawPosX].Get());
    for (Value i = 0.0; i < n; i += 1.0) {
        const int32_t k = i.Int();
        fn.line(6);
        fn.self[var::mSawPosX][k] = fn.self[var::mSawPosX][k] + fn.self[var::mSawVelX][k] * step;
        fn.self[var::mSawPosY][k] = fn.self[var::mSawPosY][k] + fn.self[var::mSawVelY][k] * step;
        fn.line(8);
        const Value px = fn.self[var::mSawPosX][k];
        if (px <= zk::At(lo, 0) || px >= zk::At(hi, 0)) {
            fn.self[var::mSawVelX][k] = -fn.self[var::mSawVelX][k];
            fn.self[var::mSawPosX][k] = fn.call(fun::clamp, px, zk::At(lo, 0), zk::At(hi, 0));
        }
        fn.line(12);
        const Value py = fn.self[var::mSawPosY][k];
        if (py <= zk::At(lo, 1) || py >= zk::At(hi, 1)) {
            fn.self[var::mSawVelY][k] = -fn.self[var::mSawVelY][k];
            fn.self[var::mSawPosY][k] = fn.call(fun::clamp, py, zk::At(lo, 1), zk::At(hi, 1));
        }
        fn.line(16);
        const Value d = fn.call(fun::sign, fn.self[var::mSawVelX][k]);
        fn.line(17);
        fn.call(fun::draw_sprite_ext, saw, 0.0, fn.self[var::x].Get() + fn.self[var::mSawPosX][k] * s,
                fn.self[var::y].Get() + fn.self[var::mSawPosY][k] * s, kFigureScale * d, kFigureScale,
                fn.self[var::mElapsed].Get() * kTurnDegrees * d, c_white, 1.0);
    }
}

ZK_CONSTRUCTOR(BarrageModePanel) {
    fn.constructor(zkc_Script_ModeSelectPanel_code, {{var::Draw, zkc_Method_BarrageModePanel_Draw}},
                   spr::s_ModePanelClassic);
    fn.line(2);
    fn.self[var::mAScaleAmt] = kPulseAmount;
    fn.self[var::mMinBound] = widgets::Array({-39.0, -45.0});
    fn.self[var::mMaxBound] = widgets::Array({40.0, 16.0});
    fn.self[var::mSawPosX] = widgets::Array({5.0, -34.0, 30.0});
    fn.self[var::mSawPosY] = widgets::Array({-40.0, -10.0, 12.0});
    fn.line(7);
    const Value up = 45.0, down = -45.0;
    fn.self[var::mSawVelX] = widgets::Array({fn.call(fun::lengthdir_x, kBarrageSpeed, up),
                                             fn.call(fun::lengthdir_x, kBarrageSpeed, down),
                                             fn.call(fun::lengthdir_x, kBarrageSpeed, down)});
    fn.self[var::mSawVelY] = widgets::Array({fn.call(fun::lengthdir_y, kBarrageSpeed, up),
                                             fn.call(fun::lengthdir_y, kBarrageSpeed, down),
                                             fn.call(fun::lengthdir_y, kBarrageSpeed, down)});
}
