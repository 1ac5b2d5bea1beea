// A sample audio script: one step of a short audio scene per call, driven
// frame by frame by its test. Each step shows its script above it.
#include "runtime/Files/Code/kit_samples/KitSamples.h"

ZK_FUNCTION(audio_falloff_set_model)
ZK_FUNCTION(audio_emitter_create)
ZK_FUNCTION(audio_emitter_position)
ZK_FUNCTION(audio_play_sound)
ZK_FUNCTION(audio_play_sound_on)
ZK_FUNCTION(audio_sound_gain)
ZK_FUNCTION(audio_sound_pitch)
ZK_FUNCTION(audio_pause_sound)
ZK_FUNCTION(audio_resume_sound)
ZK_FUNCTION(audio_stop_sound)
ZK_FUNCTION(audio_stop_all)
ZK_FUNCTION(audio_group_load)
ZK_FUNCTION(audio_group_unload)
ZK_FUNCTION(audio_group_is_loaded)
ZK_FUNCTION(audio_is_playing)

// function audio_demo(step, voice) {
//     switch (step) {
//     case 0: audio_falloff_set_model(2); emitter = audio_emitter_create();
//             audio_emitter_position(emitter, 0, 0, 200); return audio_play_sound(snd_tone, 0, true);
//     case 1: audio_sound_gain(voice, 0.5, 0); break;
//     case 2: audio_sound_pitch(voice, 2); break;
//     case 3: audio_pause_sound(voice); break;
//     case 4: audio_resume_sound(voice); audio_sound_pitch(voice, 1); audio_sound_gain(voice, 0, 1000); break;
//     case 5: audio_stop_sound(voice); return audio_play_sound_on(emitter, snd_level, true, 0);
//     case 6: audio_emitter_position(emitter, 0, 0, 50); break;
//     case 7: audio_stop_sound(voice); audio_emitter_position(emitter, 300, 0, 0);
//             return audio_play_sound_on(emitter, snd_level, true, 0);
//     case 8: audio_stop_all(); return audio_group_load(1);
//     case 9: return audio_play_sound(snd_chime, 0, false);
//     case 10: return audio_group_unload(1);
//     }
//     return audio_is_playing(voice);
// }
ZK_SCRIPT(audio_demo) {
    const zk::Value& step = fn.arg(0);
    const zk::Value& voice = fn.arg(1);
    constexpr double emitter = 0, sndTone = 0, sndLevel = 1, sndChime = 2;
    const zk::Value yes = zk::Value::Bool(true), no = zk::Value::Bool(false);
    fn.line(2);
    if (step == 0) {
        fn.call(fun::audio_falloff_set_model, 2);
        fn.call(fun::audio_emitter_create);
        fn.call(fun::audio_emitter_position, emitter, 0, 0, 200);
        return fn.ret(fn.call(fun::audio_play_sound, sndTone, 0, yes));
    }
    if (step == 1) fn.call(fun::audio_sound_gain, voice, 0.5, 0);
    if (step == 2) fn.call(fun::audio_sound_pitch, voice, 2);
    if (step == 3) fn.call(fun::audio_pause_sound, voice);
    if (step == 4) {
        fn.call(fun::audio_resume_sound, voice);
        fn.call(fun::audio_sound_pitch, voice, 1);
        fn.call(fun::audio_sound_gain, voice, 0, 1000);
    }
    if (step == 5) {
        fn.call(fun::audio_stop_sound, voice);
        return fn.ret(fn.call(fun::audio_play_sound_on, emitter, sndLevel, yes, 0));
    }
    if (step == 6) fn.call(fun::audio_emitter_position, emitter, 0, 0, 50);
    if (step == 7) {
        fn.call(fun::audio_stop_sound, voice);
        fn.call(fun::audio_emitter_position, emitter, 300, 0, 0);
        return fn.ret(fn.call(fun::audio_play_sound_on, emitter, sndLevel, yes, 0));
    }
    if (step == 8) {
        fn.call(fun::audio_stop_all);
        return fn.ret(fn.call(fun::audio_group_load, 1));
    }
    if (step == 9) return fn.ret(fn.call(fun::audio_play_sound, sndChime, 0, no));
    if (step == 10) return fn.ret(fn.call(fun::audio_group_unload, 1));
    fn.line(18);
    fn.ret(fn.call(fun::audio_is_playing, voice));
}
