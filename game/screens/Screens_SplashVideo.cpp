// The splash video: `SplashVideoState` goes to the splash room, makes one
// `o_SplashVideo` and waits for it to stop, then changes to the arcade
// splash. `o_SplashVideo` opens the clip made for the aspect nearest the
// screen's (the landscape one in tate mode), draws its pictures over the
// whole GUI area (a quarter turn when the display is rotated), lets a
// returning player skip it with a 0.2 s fade, and stops itself when the
// player never starts it (3 s) or never ends it (15 s).
#include "content/Game_Assets.h"
#include "framework/Framework.h"
#include "screens/Screens_SplashVideo.h"

#include <cmath>
#include <vector>

ZK_VARIABLE(gameStateManager)
ZK_VARIABLE(inputManager)
ZK_VARIABLE(saveData)
ZK_VARIABLE(sessionCount)
ZK_VARIABLE(dt2)
ZK_VARIABLE(mInit)
ZK_VARIABLE(mVideos)
ZK_VARIABLE(mVideo)
ZK_VARIABLE(mAspect)
ZK_VARIABLE(mClosestAspect)
ZK_VARIABLE(mIsPlaying)
ZK_VARIABLE(mHasStopped)
ZK_VARIABLE(mEarlyExit)
ZK_VARIABLE(mStarted)
ZK_VARIABLE(mWaited)
ZK_VARIABLE(mFrame)
ZK_VARIABLE(aspect)
ZK_VARIABLE(portrait)
ZK_VARIABLE(landscape)
ZK_VARIABLE(Init)
ZK_VARIABLE(Draw)
ZK_VARIABLE(OnEnter)
ZK_VARIABLE(OnRoomStart)
ZK_VARIABLE(OnUpdate)
ZK_VARIABLE(OnExit)
ZK_VARIABLE(OnDrawGUI)
ZK_VARIABLE(OnEvent)
ZK_VARIABLE(ChangeState)
ZK_VARIABLE(CheckButtonPressed)
ZK_BUILTIN_VARIABLE(image_alpha)
ZK_BUILTIN_VARIABLE(async_load)
ZK_FUNCTION(room_goto)
ZK_FUNCTION(layer_get_id)
ZK_FUNCTION(layer_background_get_id)
ZK_FUNCTION(layer_background_blend)
ZK_FUNCTION(gpu_set_texfilter)
ZK_FUNCTION(display_get_width)
ZK_FUNCTION(display_get_height)
ZK_FUNCTION(window_get_width)
ZK_FUNCTION(window_get_height)
ZK_FUNCTION(display_set_gui_size)
ZK_FUNCTION(display_get_gui_width)
ZK_FUNCTION(display_get_gui_height)
ZK_FUNCTION(video_open)
ZK_FUNCTION(video_draw)
ZK_FUNCTION(video_close)
ZK_FUNCTION(video_get_status)
ZK_FUNCTION(surface_exists)
ZK_FUNCTION(surface_get_width)
ZK_FUNCTION(surface_get_height)
ZK_FUNCTION(draw_surface_ext)
ZK_FUNCTION(ds_map_find_value)
ZK_FUNCTION(array_length)
ZK_FUNCTION(instance_exists)
ZK_FUNCTION(mouse_check_button_pressed)
ZK_FUNCTION(show_debug_message)
ZK_DECLARE_SCRIPT(instance_create);
ZK_DECLARE_SCRIPT(is_mobile);
ZK_DECLARE_SCRIPT(is_tate_mode);
ZK_DECLARE_SCRIPT(is_ipad);
ZK_DECLARE_SCRIPT(should_rotate_display);
ZK_DECLARE_SCRIPT(SplashArcadeState);

using zk::Value;

namespace {
constexpr double kFadeRate = 5;         // opacity per second of the skip fade
constexpr double kStartLimit = 3;       // seconds from Init to "video_start" at most
constexpr double kPlayLimit = 15;       // seconds from "video_start" to the end at most
Value Dt2() { return zk::global[var::dt2]; }

struct Clip {
    double aspect;
    const char* portrait;
    const char* landscape;
};
const Clip kClips[] = {
    {3 / 4.3, "SpashVideos/4.3x3/4.3x3_Portrait.mp4", "SpashVideos/4.3x3/4.3x3_Landscape.mp4"},
    {3 / 4.5, "SpashVideos/4.5x3/4.5x3_Portrait.mp4", "SpashVideos/4.5x3/4.5x3_Landscape.mp4"},
    {0.75, "SpashVideos/4x3/4x3_Portrait.mp4", "SpashVideos/4x3/4x3_Landscape.mp4"},
    {0.5625, "SpashVideos/16x9/1920_1366_1334_1136/16x9_Portrait_1920.mp4",
     "SpashVideos/16x9/1920_1366_1334_1136/16x9_Landscape_1920.mp4"},
    {0.625, "SpashVideos/16x10/1440_1280/16x10_Portrait_1440.mp4",
     "SpashVideos/16x10/1440_1280/16x10_Landscape_1440.mp4"},
    {9 / 19.5, "SpashVideos/19.5x9/19.5x9_Portrait.mp4", "SpashVideos/19.5x9/19.5x9_Landscape.mp4"},
};

Value PathList(const char* path) {
    Value list = zk::NewArray();
    zk::Store(list, 0, Value::String(path));
    return list;
}

// Closes the player (when a video is open) and marks the object stopped.
void Stop(zk::Call& fn) {
    fn.self[var::mIsPlaying] = Value::Bool(false);
    fn.self[var::mHasStopped] = Value::Bool(true);
    if (fn.call(fun::video_get_status) != 0.0) fn.call(fun::video_close);
}
}  // namespace

// ---- o_SplashVideo

// var w, h; if (is_mobile()) { w = display_get_width(); h = display_get_height(); }
// else { w = window_get_width(); h = window_get_height(); }
// display_set_gui_size(w, h);
// mAspect = min(w, h) / max(w, h);
// array_foreach(mVideos, function(v) {
//     if (abs(v.aspect - mAspect) < abs(mClosestAspect - mAspect)) { mClosestAspect = v.aspect; mVideo = v; }
// });
// video_open(is_tate_mode() ? mVideo.landscape[0] : mVideo.portrait[0]);
ZK_METHOD(o_SplashVideo, Init) {
    const bool mobile = static_cast<bool>(fn.call(zkc_Script_is_mobile));
    const double w = (mobile ? fn.call(fun::display_get_width) : fn.call(fun::window_get_width)).Real();
    const double h = (mobile ? fn.call(fun::display_get_height) : fn.call(fun::window_get_height)).Real();
    fn.call(fun::display_set_gui_size, w, h);
    const double aspect = std::min(w, h) / std::max(w, h);
    fn.self[var::mAspect] = aspect;
    const Value videos = fn.self[var::mVideos];
    std::vector<double> aspects;
    const int32_t count = fn.call(fun::array_length, videos).Int();
    for (int32_t i = 0; i < count; ++i) aspects.push_back(zk::On(zk::At(videos, i))[var::aspect].Get().Real());
    const int chosen = screens::NearestAspect(aspects, aspect);
    if (chosen < 0) return;
    fn.self[var::mClosestAspect] = aspects[chosen];
    fn.self[var::mVideo] = zk::At(videos, chosen);
    const Value video = fn.self[var::mVideo];
    const Value paths = zk::On(video)[fn.call(zkc_Script_is_tate_mode) ? var::landscape : var::portrait];
    fn.call(fun::video_open, zk::At(paths, 0));
    fn.self[var::mWaited] = 0.0;
}

// The current picture over the whole GUI area, turned a quarter turn about
// its centre when the display is rotated. The clip has fewer pictures a
// second than the game has frames: on a frame without a new picture
// (video_draw answers -1) the last one is drawn again from its surface.
ZK_METHOD(o_SplashVideo, Draw) {
    if (!fn.self[var::mIsPlaying].Get()) return;
    const Value answer = fn.call(fun::video_draw);
    const Value status = zk::At(answer, 0);
    if (status == 0.0) fn.self[var::mFrame] = zk::At(answer, 1);
    else if (status != -1.0) return;
    const Value surface = fn.self[var::mFrame];
    if (!fn.call(fun::surface_exists, surface)) return;
    const double gw = fn.call(fun::display_get_gui_width).Real(), gh = fn.call(fun::display_get_gui_height).Real();
    const double sw = fn.call(fun::surface_get_width, surface).Real();
    const double sh = fn.call(fun::surface_get_height, surface).Real();
    const bool rotated = static_cast<bool>(fn.call(zkc_Script_should_rotate_display));
    const double s = rotated ? std::max(gh / sw, gw / sh) : std::max(gw / sw, gh / sh);
    double x = gw / 2 - s * sw / 2, y = gh / 2 - s * sh / 2, angle = 0;
    if (rotated && fn.call(zkc_Script_is_ipad)) {
        x = gw / 2 - s * sh / 2;
        y = gh / 2 + s * sw / 2;
        angle = 90;
    } else if (rotated) {
        x = gw / 2 + s * sh / 2;
        y = gh / 2 - s * sw / 2;
        angle = -90;
    }
    fn.call(fun::draw_surface_ext, surface, x, y, s, s, angle, c_white, fn.self[var::image_alpha].Get());
}

ZK_EVENT(o_SplashVideo, Create) {
    Value videos = zk::NewArray();
    int32_t i = 0;
    for (const Clip& clip : kClips)
        zk::Store(videos, i++,
                  zk::Struct{{var::aspect, clip.aspect},
                             {var::portrait, PathList(clip.portrait)},
                             {var::landscape, PathList(clip.landscape)}});
    fn.self[var::mVideos] = videos;
    fn.self[var::mVideo] = Value::Undefined();
    fn.self[var::mAspect] = 0.0;
    fn.self[var::mClosestAspect] = 1000.0;
    fn.self[var::mIsPlaying] = Value::Bool(false);
    fn.self[var::mHasStopped] = Value::Bool(false);
    fn.self[var::mEarlyExit] = Value::Bool(false);
    fn.self[var::mStarted] = Value::Bool(false);
    fn.self[var::mWaited] = 0.0;
    fn.self[var::mFrame] = -1.0;
    fn.self[var::Init] = fn.method(zkc_Method_o_SplashVideo_Init);
    fn.self[var::Draw] = fn.method(zkc_Method_o_SplashVideo_Draw);
}

// if (saveData.sessionCount > 1 && !mEarlyExit
//     && (inputManager.CheckButtonPressed("any") || mouse_check_button_pressed(mb_left))) mEarlyExit = true;
// if (mEarlyExit) {
//     image_alpha -= dt2 * 5;
//     if (image_alpha <= 0) { image_alpha = 0; mIsPlaying = false; mHasStopped = true;
//                             if (video_get_status() != 0) video_close(); }
// }
// Then the watch: no start 3 s after Init, or still playing 15 s after it.
ZK_EVENT(o_SplashVideo, Step) {
    if (zk::On(zk::global[var::saveData].Get())[var::sessionCount].Get() > 1.0 && !fn.self[var::mEarlyExit].Get() &&
        (fn.callOn(zk::global[var::inputManager].Get(), var::CheckButtonPressed, ZK_STR("any")) ||
         fn.call(fun::mouse_check_button_pressed, 1.0)))
        fn.self[var::mEarlyExit] = Value::Bool(true);
    if (fn.self[var::mEarlyExit].Get()) {
        fn.self[var::image_alpha] -= Dt2() * kFadeRate;
        if (fn.self[var::image_alpha].Get() <= 0.0) {
            fn.self[var::image_alpha] = 0.0;
            Stop(fn);
        }
    }
    if (fn.self[var::mHasStopped].Get()) return;
    fn.self[var::mWaited] += Dt2();
    const bool started = static_cast<bool>(fn.self[var::mStarted].Get());
    if (fn.self[var::mWaited].Get() < (started ? kPlayLimit : kStartLimit)) return;
    static bool told = false;
    if (!told) {
        told = true;
        fn.call(fun::show_debug_message, started ? ZK_STR("splash video: still playing after 15 s; stopped")
                                                 : ZK_STR("splash video: did not start in 3 s; skipped"));
    }
    Stop(fn);
}

// "video_start": playing; "video_end": stopped and closed.
ZK_EVENT(o_SplashVideo, AsyncSocial) {
    const Value type = fn.call(fun::ds_map_find_value, fn.builtin(var::async_load).Get(), ZK_STR("type"));
    if (type == ZK_STR("video_start")) {
        fn.self[var::mIsPlaying] = Value::Bool(true);
        if (!fn.self[var::mStarted].Get()) fn.self[var::mWaited] = 0.0;
        fn.self[var::mStarted] = Value::Bool(true);
    } else if (type == ZK_STR("video_end")) {
        fn.self[var::mIsPlaying] = Value::Bool(false);
        fn.self[var::mHasStopped] = Value::Bool(true);
        fn.call(fun::video_close);
    }
}

// ---- SplashVideoState

namespace {
Value VideoObject() { return obj::o_SplashVideo.AsValue(); }
}  // namespace

ZK_METHOD(SplashVideoState, OnEnter) { fn.call(fun::room_goto, rm::rm_splash); }
ZK_METHOD(SplashVideoState, OnRoomStart) {
    const Value layer = fn.call(fun::layer_get_id, ZK_STR("Background"));
    fn.call(fun::layer_background_blend, fn.call(fun::layer_background_get_id, layer), c_black);
    fn.call(fun::gpu_set_texfilter, Value::Bool(true));
}
// if (!mInit) { mInit = true; instance_create(0, 0, o_SplashVideo).Init(); }
// if (o_SplashVideo.mHasStopped) gameStateManager.ChangeState(new SplashArcadeState());
ZK_METHOD(SplashVideoState, OnUpdate) {
    if (!fn.self[var::mInit].Get()) {
        fn.self[var::mInit] = Value::Bool(true);
        const Value video = fn.call(zkc_Script_instance_create, 0.0, 0.0, VideoObject());
        fn.callOn(video, var::Init);
    }
    // A room restart takes the video object with it: the splash goes on.
    const bool gone = !fn.call(fun::instance_exists, VideoObject());
    if (gone && fn.call(fun::video_get_status) != 0.0) fn.call(fun::video_close);
    if (gone || zk::On(VideoObject())[var::mHasStopped].Get())
        fn.callOn(zk::global[var::gameStateManager].Get(), var::ChangeState,
                  zk::New(fn, zkc_Script_SplashArcadeState_code));
}
ZK_METHOD(SplashVideoState, OnExit) { fn.call(fun::gpu_set_texfilter, Value::Bool(false)); }
ZK_METHOD(SplashVideoState, OnDrawGUI) { fn.callOn(VideoObject(), var::Draw); }
ZK_METHOD(SplashVideoState, OnEvent) {}
ZK_CONSTRUCTOR(SplashVideoState) {
    fn.constructor(zkc_Script_GameState_code, {{var::OnEnter, zkc_Method_SplashVideoState_OnEnter},
                                               {var::OnRoomStart, zkc_Method_SplashVideoState_OnRoomStart},
                                               {var::OnUpdate, zkc_Method_SplashVideoState_OnUpdate},
                                               {var::OnExit, zkc_Method_SplashVideoState_OnExit},
                                               {var::OnDrawGUI, zkc_Method_SplashVideoState_OnDrawGUI},
                                               {var::OnEvent, zkc_Method_SplashVideoState_OnEvent}});
    fn.self[var::mInit] = Value::Bool(false);
}
