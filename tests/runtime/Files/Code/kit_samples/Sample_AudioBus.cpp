// A sample audio-bus script: one step of a short scene per call, driven frame
// by frame by its test. A bus with effects in its slots, one effect struct
// placed twice on it and once on the main bus, parameters changed, slots
// cleared, and an emitter routed to the bus and back.
#include "runtime/Files/Code/kit_samples/KitSamples.h"

ZK_FUNCTION(audio_bus_create)
ZK_FUNCTION(audio_effect_create)
ZK_FUNCTION(audio_emitter_create)
ZK_FUNCTION(audio_emitter_bus)
ZK_FUNCTION(audio_emitter_get_bus)
ZK_FUNCTION(audio_bus_get_emitters)
ZK_FUNCTION(audio_play_sound_on)
ZK_FUNCTION(array_length)
ZK_BUILTIN_VARIABLE(audio_bus_main)
ZK_VARIABLE(effects)
ZK_VARIABLE(gain)
ZK_VARIABLE(bypass)
ZK_VARIABLE(cutoff)
ZK_VARIABLE(mBus)
ZK_VARIABLE(mGain)
ZK_VARIABLE(mLowPass)
ZK_VARIABLE(mEmitter)

// function audio_bus_demo(step, scene) {
//     switch (step) {
//     case 0:
//         scene.mBus = audio_bus_create();
//         scene.mGain = audio_effect_create(AudioEffectType.Gain, { gain: 0.4 });
//         scene.mBus.effects[0] = scene.mGain;
//         scene.mBus.effects[1] = scene.mGain;
//         audio_bus_main.effects[0] = scene.mGain;
//         scene.mEmitter = audio_emitter_create();
//         audio_emitter_bus(scene.mEmitter, scene.mBus);
//         return audio_play_sound_on(scene.mEmitter, snd_tone, true, 0);
//     case 1: scene.mGain.gain = 0.8; break;
//     case 2: scene.mBus.effects[0] = undefined; break;
//     case 3: scene.mBus.gain = 0.5; break;
//     case 4: scene.mBus.bypass = true; break;
//     case 5:
//         scene.mBus.bypass = false;
//         scene.mLowPass = audio_effect_create(AudioEffectType.LPF2, { cutoff: 200 });
//         scene.mBus.effects[2] = scene.mLowPass;
//         return array_length(audio_bus_get_emitters(scene.mBus));
//     case 6:
//         audio_emitter_bus(scene.mEmitter, audio_bus_main);
//         return array_length(audio_bus_get_emitters(scene.mBus));
//     case 7:
//         audio_bus_main.effects[0] = undefined;
//         return audio_emitter_get_bus(scene.mEmitter) == audio_bus_main;
//     }
//     return scene.mGain.gain;
// }
ZK_SCRIPT(audio_bus_demo) {
    const zk::Value& step = fn.arg(0);
    const zk::Value& scene = fn.arg(1);
    constexpr double kGainEffect = 2, kLowPassEffect = 4, sndTone = 0;
    const zk::Value yes = zk::Value::Bool(true), no = zk::Value::Bool(false);
    fn.line(2);
    if (step == 0) {
        fn.line(4);
        zk::On(scene)[var::mBus] = fn.call(fun::audio_bus_create);
        fn.line(5);
        zk::Value values = zk::NewStruct();
        {
            zk::ContextGuard context(values.pObj);
            zk::As(*values.pObj->GetOwnVar(var::gain.Slot())) = 0.4;
        }
        zk::On(scene)[var::mGain] = fn.call(fun::audio_effect_create, kGainEffect, values);
        fn.line(6);
        const zk::Value bus = zk::On(scene)[var::mBus];
        zk::On(bus)[var::effects][0] = zk::On(scene)[var::mGain];
        fn.line(7);
        zk::On(bus)[var::effects][1] = zk::On(scene)[var::mGain];
        fn.line(8);
        const zk::Value main = fn.builtin(var::audio_bus_main);
        zk::On(main)[var::effects][0] = zk::On(scene)[var::mGain];
        fn.line(9);
        zk::On(scene)[var::mEmitter] = fn.call(fun::audio_emitter_create);
        fn.line(10);
        fn.call(fun::audio_emitter_bus, zk::On(scene)[var::mEmitter], bus);
        fn.line(11);
        return fn.ret(fn.call(fun::audio_play_sound_on, zk::On(scene)[var::mEmitter], sndTone, yes, 0));
    }
    const zk::Value bus = zk::On(scene)[var::mBus];
    if (step == 1) {
        fn.line(12);
        const zk::Value gain = zk::On(scene)[var::mGain];
        zk::On(gain)[var::gain] = 0.8;
    }
    if (step == 2) {
        fn.line(13);
        zk::On(bus)[var::effects][0] = zk::Value::Undefined();
    }
    if (step == 3) {
        fn.line(14);
        zk::On(bus)[var::gain] = 0.5;
    }
    if (step == 4) {
        fn.line(15);
        zk::On(bus)[var::bypass] = yes;
    }
    if (step == 5) {
        fn.line(17);
        zk::On(bus)[var::bypass] = no;
        fn.line(18);
        zk::Value values = zk::NewStruct();
        {
            zk::ContextGuard context(values.pObj);
            zk::As(*values.pObj->GetOwnVar(var::cutoff.Slot())) = 200;
        }
        zk::On(scene)[var::mLowPass] = fn.call(fun::audio_effect_create, kLowPassEffect, values);
        fn.line(19);
        zk::On(bus)[var::effects][2] = zk::On(scene)[var::mLowPass];
        fn.line(20);
        return fn.ret(fn.call(fun::array_length, fn.call(fun::audio_bus_get_emitters, bus)));
    }
    if (step == 6) {
        fn.line(22);
        fn.call(fun::audio_emitter_bus, zk::On(scene)[var::mEmitter], fn.builtin(var::audio_bus_main));
        fn.line(23);
        return fn.ret(fn.call(fun::array_length, fn.call(fun::audio_bus_get_emitters, bus)));
    }
    if (step == 7) {
        fn.line(25);
        const zk::Value main = fn.builtin(var::audio_bus_main);
        zk::On(main)[var::effects][0] = zk::Value::Undefined();
        fn.line(26);
        return fn.ret(zk::Value::Bool(fn.call(fun::audio_emitter_get_bus, zk::On(scene)[var::mEmitter]) == main));
    }
    fn.line(28);
    const zk::Value gain = zk::On(scene)[var::mGain];
    fn.ret(zk::On(gain)[var::gain]);
}
