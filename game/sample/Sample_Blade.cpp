// The sample game's saw blade: it has no Draw event, so the engine draws its
// sprite (s_Blade, content/Sample.def) at its place and angle. It moves along
// its row, spins, and bounces off the room's sides with a sound.
#include "Code/ZK_Kit.h"
#include "sample/Sample_Assets.h"

// The sample is a game of its own: its events join its own content.
#undef ZK_EVENT_GROUP
#define ZK_EVENT_GROUP "sample"

ZK_BUILTIN_VARIABLE(x)
ZK_BUILTIN_VARIABLE(hspeed)
ZK_BUILTIN_VARIABLE(image_angle)
ZK_BUILTIN_VARIABLE(image_index)
ZK_BUILTIN_VARIABLE(image_speed)
ZK_BUILTIN_VARIABLE(room_width)
ZK_FUNCTION(audio_play_sound)

// hspeed = 4;
// image_index = 0;  // frame 0 is the grey blade, frame 1 the green one
// image_speed = 0;
ZK_EVENT(o_Blade, Create) {
    fn.line(1);
    fn.self[var::hspeed] = 4;
    fn.line(2);
    fn.self[var::image_index] = 0;
    fn.line(3);
    fn.self[var::image_speed] = 0;
}

// image_angle -= 6;
// if (x < 24 || x > room_width - 24) {
//     hspeed = -hspeed;
//     audio_play_sound(snd_Bounce, 10, false);
// }
ZK_EVENT(o_Blade, Step) {
    fn.line(1);
    fn.self[var::image_angle] -= 6;
    fn.line(2);
    if (fn.self[var::x] < 24 || fn.self[var::x] > fn.builtin(var::room_width) - 24) {
        fn.line(3);
        fn.self[var::hspeed] = -zk::Value(fn.self[var::hspeed]);
        fn.line(4);
        fn.call(fun::audio_play_sound, sample::snd::snd_Bounce, 10.0, zk::Value::Bool(false));
    }
}
