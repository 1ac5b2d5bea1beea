// `o_CameraMan`, the camera object of the game screens: every End Step it
// places view 0 at its base camera's top-left corner plus a random shake and
// a smoothed recoil, and in Draw GUI it covers the screen with a flash that
// fades. `camera_shake`, `camera_flash` and `camera_recoil` start the effects
// on every camera object. Shakes and flashes run on unscaled time (they go
// on through a hit pause), the recoil on game time.
//   ---- The effects
//   ---- Events
#include "content/Game_Assets.h"
#include "entities/Entities.h"
#include "framework/Framework.h"
#include "modes/Modes.h"

ZK_VARIABLE(dt)
ZK_VARIABLE(dt2)
ZK_VARIABLE(debugConsole)
ZK_VARIABLE(mShakeOffsetX)
ZK_VARIABLE(mShakeOffsetY)
ZK_VARIABLE(mShakeDuration)
ZK_VARIABLE(mShakeIntensity)
ZK_VARIABLE(mRecoilX)
ZK_VARIABLE(mRecoilY)
ZK_VARIABLE(mRealRecoilX)
ZK_VARIABLE(mRealRecoilY)
ZK_VARIABLE(mRecoilSpeed)
ZK_VARIABLE(mAlpha)
ZK_VARIABLE(mFadeSpeed)
ZK_VARIABLE(mColor)
ZK_VARIABLE(mShakeCamW)
ZK_VARIABLE(mShakeCamH)
ZK_VARIABLE(camera)
ZK_VARIABLE(Init)
ZK_VARIABLE(Update)
ZK_VARIABLE(GetTopLeft)
ZK_VARIABLE(OnDebugDraw)
ZK_VARIABLE(AddDebugDrawTarget)
ZK_BUILTIN_VARIABLE(id)
ZK_BUILTIN_VARIABLE(view_camera)
ZK_FUNCTION(is_undefined)
ZK_FUNCTION(random)
ZK_FUNCTION(lengthdir_x)
ZK_FUNCTION(lengthdir_y)
ZK_FUNCTION(camera_set_view_pos)
ZK_FUNCTION(display_get_gui_width)
ZK_FUNCTION(display_get_gui_height)
ZK_FUNCTION(draw_set_colour)
ZK_FUNCTION(draw_set_alpha)
ZK_FUNCTION(draw_rectangle)

// ---- The effects

// function camera_shake(intensity, duration, force = false) {
//     with (o_CameraMan) {
//         if (!force && (mShakeOffsetX != 0 || mShakeOffsetY != 0)) return;
//         mShakeIntensity = intensity; mShakeDuration = duration;
//         mShakeOffsetX = 0; mShakeOffsetY = 0;
//     }
// }
ZK_SCRIPT(camera_shake) {
    const bool force = !fn.call(fun::is_undefined, fn.arg(2)) && static_cast<bool>(fn.arg(2));
    fn.line(2);
    ZK_WITH(obj::o_CameraMan.AsValue()) {
        fn.line(3);
        if (!force && (fn.self[var::mShakeOffsetX].Get() != 0.0 || fn.self[var::mShakeOffsetY].Get() != 0.0)) return;
        fn.line(4);
        fn.self[var::mShakeIntensity] = fn.arg(0);
        fn.self[var::mShakeDuration] = fn.arg(1);
        fn.line(5);
        fn.self[var::mShakeOffsetX] = 0.0;
        fn.self[var::mShakeOffsetY] = 0.0;
    }
}

// function camera_flash(alpha, duration, colour) {
//     with (o_CameraMan) {
//         mAlpha = alpha; mFadeSpeed = alpha / duration;
//         if (argument_count == 3) mColor = colour;
//     }
// }
ZK_SCRIPT(camera_flash) {
    fn.line(2);
    ZK_WITH(obj::o_CameraMan.AsValue()) {
        fn.line(3);
        fn.self[var::mAlpha] = fn.arg(0);
        fn.self[var::mFadeSpeed] = fn.arg(0) / fn.arg(1);
        fn.line(4);
        if (fn.argCount() == 3) fn.self[var::mColor] = fn.arg(2);
    }
}

// function camera_recoil(length, direction) {
//     with (o_CameraMan) { mRecoilX = lengthdir_x(length, direction); mRecoilY = lengthdir_y(length, direction); }
// }
ZK_SCRIPT(camera_recoil) {
    fn.line(2);
    ZK_WITH(obj::o_CameraMan.AsValue()) {
        fn.self[var::mRecoilX] = fn.call(fun::lengthdir_x, fn.arg(0), fn.arg(1));
        fn.self[var::mRecoilY] = fn.call(fun::lengthdir_y, fn.arg(0), fn.arg(1));
    }
}

// ---- Events

// OnDebugDraw = function() { camera.OnDebugDraw(); };
ZK_METHOD(o_CameraMan, OnDebugDraw) { fn.callOn(fn.self[var::camera].Get(), var::OnDebugDraw); }

// mShakeOffsetX = 0; mShakeOffsetY = 0; mShakeDuration = 0; mShakeIntensity = 0;
// mRecoilX = 0; mRecoilY = 0; mRealRecoilX = 0; mRealRecoilY = 0; mRecoilSpeed = 20;
// mAlpha = 0; mFadeSpeed = 0; mColor = c_white; mShakeCamW = 180; mShakeCamH = 320;
// camera = new BaseCamera(); camera.Init(0.5, 0.5);
// OnDebugDraw = function() { camera.OnDebugDraw(); };
// debugConsole.AddDebugDrawTarget(id);
ZK_EVENT(o_CameraMan, Create) {
    fn.line(2);
    fn.self[var::mShakeOffsetX] = 0.0;
    fn.self[var::mShakeOffsetY] = 0.0;
    fn.self[var::mShakeDuration] = 0.0;
    fn.self[var::mShakeIntensity] = 0.0;
    fn.line(3);
    fn.self[var::mRecoilX] = 0.0;
    fn.self[var::mRecoilY] = 0.0;
    fn.self[var::mRealRecoilX] = 0.0;
    fn.self[var::mRealRecoilY] = 0.0;
    fn.self[var::mRecoilSpeed] = 20.0;
    fn.line(4);
    fn.self[var::mAlpha] = 0.0;
    fn.self[var::mFadeSpeed] = 0.0;
    fn.self[var::mColor] = c_white;
    fn.self[var::mShakeCamW] = 180.0;
    fn.self[var::mShakeCamH] = 320.0;
    fn.line(5);
    fn.self[var::camera] = zk::New(fn, zkc_Script_BaseCamera_code);
    fn.callOn(fn.self[var::camera].Get(), var::Init, 0.5, 0.5);
    fn.line(6);
    fn.self[var::OnDebugDraw] = fn.method(zkc_Method_o_CameraMan_OnDebugDraw);
    fn.line(7);
    fn.callOn(zk::global[var::debugConsole].Get(), var::AddDebugDrawTarget, fn.self[var::id].Get());
}

// camera.Update();
// if (mShakeDuration > 0) {
//     mShakeDuration -= dt2;
//     if (mShakeDuration <= 0) { mShakeOffsetX = 0; mShakeOffsetY = 0; }
//     else {
//         mShakeOffsetX = mShakeIntensity * random(1) * mShakeCamW * 2 - mShakeIntensity * mShakeCamW;
//         mShakeOffsetY = mShakeIntensity * random(1) * mShakeCamH * 2 - mShakeIntensity * mShakeCamH;
//     }
// }
// mRecoilX -= mRecoilX * mRecoilSpeed * dt; mRecoilY -= mRecoilY * mRecoilSpeed * dt;
// mRealRecoilX += (mRecoilX - mRealRecoilX) * dt * mRecoilSpeed;
// mRealRecoilY += (mRecoilY - mRealRecoilY) * dt * mRecoilSpeed;
// var p = camera.GetTopLeft();
// camera_set_view_pos(view_camera[0], p[0] + mShakeOffsetX + mRealRecoilX, p[1] + mShakeOffsetY + mRealRecoilY);
// if (mAlpha > 0) { mAlpha -= mFadeSpeed * dt2; if (mAlpha < 0) mAlpha = 0; }
ZK_EVENT(o_CameraMan, EndStep) {
    const zk::Value dt = zk::global[var::dt], dt2 = zk::global[var::dt2];
    fn.line(1);
    fn.callOn(fn.self[var::camera].Get(), var::Update);
    fn.line(2);
    if (fn.self[var::mShakeDuration].Get() > 0.0) {
        fn.line(3);
        fn.self[var::mShakeDuration] -= dt2;
        fn.line(4);
        if (fn.self[var::mShakeDuration].Get() <= 0.0) {
            fn.self[var::mShakeOffsetX] = 0.0;
            fn.self[var::mShakeOffsetY] = 0.0;
        } else {
            fn.line(6);
            const zk::Value intensity = fn.self[var::mShakeIntensity];
            const zk::Value w = fn.self[var::mShakeCamW], h = fn.self[var::mShakeCamH];
            fn.self[var::mShakeOffsetX] = intensity * fn.call(fun::random, 1.0) * w * 2.0 - intensity * w;
            fn.line(7);
            fn.self[var::mShakeOffsetY] = intensity * fn.call(fun::random, 1.0) * h * 2.0 - intensity * h;
        }
    }
    fn.line(10);
    const zk::Value speed = fn.self[var::mRecoilSpeed];
    fn.self[var::mRecoilX] -= fn.self[var::mRecoilX].Get() * speed * dt;
    fn.self[var::mRecoilY] -= fn.self[var::mRecoilY].Get() * speed * dt;
    fn.line(11);
    fn.self[var::mRealRecoilX] += (fn.self[var::mRecoilX].Get() - fn.self[var::mRealRecoilX].Get()) * dt * speed;
    fn.line(12);
    fn.self[var::mRealRecoilY] += (fn.self[var::mRecoilY].Get() - fn.self[var::mRealRecoilY].Get()) * dt * speed;
    fn.line(13);
    zk::Value p = fn.callOn(fn.self[var::camera].Get(), var::GetTopLeft);
    fn.line(14);
    fn.call(fun::camera_set_view_pos, fn.builtin(var::view_camera)[0].Get(),
            zk::At(p, 0) + fn.self[var::mShakeOffsetX].Get() + fn.self[var::mRealRecoilX].Get(),
            zk::At(p, 1) + fn.self[var::mShakeOffsetY].Get() + fn.self[var::mRealRecoilY].Get());
    fn.line(15);
    if (fn.self[var::mAlpha].Get() > 0.0) {
        fn.self[var::mAlpha] -= fn.self[var::mFadeSpeed].Get() * dt2;
        if (fn.self[var::mAlpha].Get() < 0.0) fn.self[var::mAlpha] = 0.0;
    }
}

// if (mAlpha > 0) {
//     draw_set_colour(mColor); draw_set_alpha(mAlpha);
//     draw_rectangle(0, 0, display_get_gui_width(), display_get_gui_height(), false);
//     draw_set_alpha(1); draw_set_colour(c_white);
// }
ZK_EVENT(o_CameraMan, DrawGui) {
    fn.line(1);
    if (!(fn.self[var::mAlpha].Get() > 0.0)) return;
    fn.line(2);
    fn.call(fun::draw_set_colour, fn.self[var::mColor].Get());
    fn.call(fun::draw_set_alpha, fn.self[var::mAlpha].Get());
    fn.line(3);
    fn.call(fun::draw_rectangle, 0.0, 0.0, fn.call(fun::display_get_gui_width), fn.call(fun::display_get_gui_height),
            zk::Value::Bool(false));
    fn.line(4);
    fn.call(fun::draw_set_alpha, 1.0);
    fn.call(fun::draw_set_colour, c_white);
}
