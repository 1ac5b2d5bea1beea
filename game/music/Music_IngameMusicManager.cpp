// `IngameMusicManager`, the music of a round: sound 0 in the classic and
// barrage modes from the play state's start (bus event 4), sound 1 in the
// phantom mode once its panel glitches (event 5), stopped by the quit to the
// menu (event 29); and the beat follower both music managers run.
#include "content/Game_Assets.h"
#include "framework/Framework.h"
#include "music/Music.h"

ZK_VARIABLE(evt)
ZK_VARIABLE(parameters)
ZK_VARIABLE(mode)
ZK_VARIABLE(beat)
ZK_VARIABLE(halfBeat)
ZK_VARIABLE(saveData)
ZK_VARIABLE(playMusic)
ZK_VARIABLE(mMusicInstance)
ZK_VARIABLE(mGain)
ZK_VARIABLE(mBeatInterval)
ZK_VARIABLE(mCurrBeat)
ZK_VARIABLE(mCurrHalfBeat)
ZK_VARIABLE(SetVolume)
ZK_VARIABLE(Update)
ZK_VARIABLE(OnEvent)
ZK_FUNCTION(audio_play_sound)
ZK_FUNCTION(audio_is_playing)
ZK_FUNCTION(audio_stop_sound)
ZK_FUNCTION(audio_sound_get_track_position)
ZK_FUNCTION(audio_group_set_gain)
ZK_FUNCTION(floor)

namespace {
// The round music's tempo: 130 beats a minute.
constexpr double kRoundBeatInterval = 60.0 / 130.0;
constexpr double kMusicPriority = 500;

// mMusicInstance == -4 || !audio_is_playing(mMusicInstance)
bool NothingPlaying(const zk::Call& fn) {
    const zk::Value instance = fn.self[var::mMusicInstance];
    return instance == music::kNoInstance || !fn.call(fun::audio_is_playing, instance);
}

// mMusicInstance = audio_play_sound(sound, 500, true, mGain, 0, 1);
void Start(const zk::Call& fn, zk::SoundId sound) {
    fn.self[var::mMusicInstance] = fn.call(fun::audio_play_sound, sound, kMusicPriority, zk::Value::Bool(true),
                                           fn.self[var::mGain].Get(), 0.0, 1.0);
}
}  // namespace

namespace music {

// Update = function() {
//     if (mMusicInstance == -4 || !audio_is_playing(mMusicInstance)) return;
//     var p = audio_sound_get_track_position(mMusicInstance);
//     var h = floor(p / (mBeatInterval / 2)), b = floor(p / mBeatInterval);
//     if (h != mCurrHalfBeat) { mCurrHalfBeat = h; trigger_event(55, { halfBeat: h, beat: mCurrBeat }); }
//     if (b != mCurrBeat) { mCurrBeat = b; trigger_event(54, { beat: b }); }
// };
// A change either way is announced: the loop back to the track's start
// announces half-beat 0 and beat 0.
void FollowBeats(zk::Call& fn) {
    fn.line(2);
    if (NothingPlaying(fn)) return;
    fn.line(3);
    const zk::Value p = fn.call(fun::audio_sound_get_track_position, fn.self[var::mMusicInstance].Get());
    fn.line(4);
    const zk::Value interval = fn.self[var::mBeatInterval];
    const zk::Value h = fn.call(fun::floor, p / (interval / 2.0));
    const zk::Value b = fn.call(fun::floor, p / interval);
    fn.line(5);
    if (h != fn.self[var::mCurrHalfBeat].Get()) {
        fn.self[var::mCurrHalfBeat] = h;
        Post(fn, GameEvent::HALF_BEAT, zk::Struct{{var::halfBeat, h}, {var::beat, fn.self[var::mCurrBeat].Get()}});
    }
    fn.line(6);
    if (b != fn.self[var::mCurrBeat].Get()) {
        fn.self[var::mCurrBeat] = b;
        Post(fn, GameEvent::BEAT, zk::Struct{{var::beat, b}});
    }
}

}  // namespace music

// SetVolume = function() { audio_group_set_gain(audiogroup_music, saveData.playMusic, 0); };
ZK_METHOD(IngameMusicManager, SetVolume) {
    fn.line(1);
    fn.call(fun::audio_group_set_gain, agrp::audiogroup_music, zk::On(zk::global[var::saveData].Get())[var::playMusic],
            0.0);
}

ZK_METHOD(IngameMusicManager, Update) { music::FollowBeats(fn); }

// OnEvent = function(message) {
//     switch (message.evt) {
//     case 4: if ((message.parameters.mode == 0 || message.parameters.mode == 2) && <nothing playing>) <start 0>; break;
//     case 5: if (<nothing playing>) <start 1>; break;
//     case 29: if (!<nothing playing>) { audio_stop_sound(mMusicInstance); mMusicInstance = -4; } break;
//     }
// };
ZK_METHOD(IngameMusicManager, OnEvent) {
    fn.line(2);
    const zk::Value e = zk::On(fn.arg(0))[var::evt];
    if (e == static_cast<double>(GameEvent::PLAY_STARTED)) {
        fn.line(3);
        const zk::Value mode = zk::On(zk::On(fn.arg(0))[var::parameters].Get())[var::mode];
        if ((mode == 0.0 || mode == 2.0) && NothingPlaying(fn)) Start(fn, snd::mus_Round);
    } else if (e == static_cast<double>(GameEvent::MONOCHROME_PANEL_REACTED)) {
        fn.line(4);
        if (NothingPlaying(fn)) Start(fn, snd::mus_Phantom);
    } else if (e == static_cast<double>(GameEvent::QUIT_TO_MENU)) {
        fn.line(5);
        if (!NothingPlaying(fn)) {
            fn.call(fun::audio_stop_sound, fn.self[var::mMusicInstance].Get());
            fn.self[var::mMusicInstance] = music::kNoInstance;
        }
    }
}

// function IngameMusicManager() constructor {
//     static SetVolume = ...; static Update = ...; static OnEvent = ...;
//     mMusicInstance = -4; mGain = 1; mBeatInterval = 60 / 130; mCurrBeat = 0; mCurrHalfBeat = 0;
// }
ZK_CONSTRUCTOR(IngameMusicManager) {
    fn.constructor({{var::SetVolume, zkc_Method_IngameMusicManager_SetVolume},
                    {var::Update, zkc_Method_IngameMusicManager_Update},
                    {var::OnEvent, zkc_Method_IngameMusicManager_OnEvent}});
    fn.line(5);
    fn.self[var::mMusicInstance] = music::kNoInstance;
    fn.self[var::mGain] = 1.0;
    fn.self[var::mBeatInterval] = kRoundBeatInterval;
    fn.self[var::mCurrBeat] = 0.0;
    fn.self[var::mCurrHalfBeat] = 0.0;
}
