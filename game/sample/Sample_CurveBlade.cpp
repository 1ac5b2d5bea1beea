// The sample game's curve blade: a looping timed call steps it once a frame
// along the curve curve_Glide (content/Sample.def), so its x glides across
// the arena and back every two seconds; its Clean Up cancels the call. The
// call is an unbound function that steps every curve blade: it holds no
// instance that could go before it.
#include "Code/ZK_Kit.h"
#include "sample/Sample_Assets.h"

// The sample is a game of its own: its events join its own content.
#undef ZK_EVENT_GROUP
#define ZK_EVENT_GROUP "sample"

ZK_BUILTIN_VARIABLE(x)
ZK_BUILTIN_VARIABLE(image_angle)
ZK_BUILTIN_VARIABLE(image_speed)
ZK_BUILTIN_VARIABLE(room_width)
ZK_VARIABLE(mT)
ZK_VARIABLE(mGlide)
ZK_VARIABLE(mStepper)
ZK_FUNCTION(animcurve_get_channel)
ZK_FUNCTION(animcurve_channel_evaluate)
ZK_FUNCTION(call_later)
ZK_FUNCTION(call_cancel)

namespace {
// The frames of one glide out and back.
constexpr double kGlideFrames = 120;
// The blade stays this far from the side walls.
constexpr double kMargin = 64;
}  // namespace

// function() {
//     with (o_CurveBlade) {
//         mT = (mT + 1) mod 120;
//         x = 64 + animcurve_channel_evaluate(mGlide, mT / 120) * (room_width - 128);
//         image_angle -= 6;
//     }
// }
ZK_ANONYMOUS(o_CurveBlade_Create, 4) {
    fn.line(5);
    for (zk::Self self : zk::With(fn, sample::obj::o_CurveBlade)) {
        fn.line(6);
        self[var::mT] = (self[var::mT] + 1) % kGlideFrames;
        fn.line(7);
        self[var::x] = kMargin + fn.call(fun::animcurve_channel_evaluate, self[var::mGlide], self[var::mT] / kGlideFrames) *
                                     (fn.builtin(var::room_width) - 2 * kMargin);
        fn.line(8);
        self[var::image_angle] -= 6;
    }
}

// image_speed = 0;
// mT = 0;
// mGlide = animcurve_get_channel(curve_Glide, "x");
// mStepper = call_later(1, time_source_units_frames, function() {...}, true);
ZK_EVENT(o_CurveBlade, Create) {
    fn.line(1);
    fn.self[var::image_speed] = 0;
    fn.line(2);
    fn.self[var::mT] = 0;
    fn.line(3);
    fn.self[var::mGlide] = fn.call(fun::animcurve_get_channel, sample::crv::curve_Glide, ZK_STR("x"));
    fn.line(4);
    fn.self[var::mStepper] = fn.call(fun::call_later, 1.0, time_source_units_frames,
                                     zk::MakeMethod(zkc_Anon_4_o_CurveBlade_Create), zk::Value::Bool(true));
}

// call_cancel(mStepper);
ZK_EVENT(o_CurveBlade, CleanUp) {
    fn.line(1);
    fn.call(fun::call_cancel, fn.self[var::mStepper]);
}
