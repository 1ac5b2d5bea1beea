// `TitleMusicManager`, the menu music: sound 2 from the title's start (bus
// event 0), again from the main menu's start only while the manager holds no
// handle (event 2), stopped when the menus are left for play (event 3); the
// music volume is audio group 1's gain (event 56). It looks at its handle
// only, never at whether the sound still plays.
#include "content/Game_Assets.h"
#include "framework/Framework.h"
#include "music/Music.h"

ZK_VARIABLE(evt)
ZK_VARIABLE(saveData)
ZK_VARIABLE(playMusic)
ZK_VARIABLE(mMusicInstance)
ZK_VARIABLE(mBeatInterval)
ZK_VARIABLE(mCurrBeat)
ZK_VARIABLE(mCurrHalfBeat)
ZK_VARIABLE(SetVolume)
ZK_VARIABLE(Update)
ZK_VARIABLE(OnEvent)
ZK_FUNCTION(audio_play_sound)
ZK_FUNCTION(audio_stop_sound)
ZK_FUNCTION(audio_group_set_gain)

namespace {
// The menu music's tempo: 125 beats a minute.
constexpr double kMenuBeatInterval = 0.48;
constexpr double kMusicPriority = 500;

// mMusicInstance = audio_play_sound(mus_Menu, 500, true);
void Start(const zk::Call& fn) {
    fn.self[var::mMusicInstance] = fn.call(fun::audio_play_sound, snd::mus_Menu, kMusicPriority, zk::Value::Bool(true));
}
}  // namespace

// SetVolume = function() { audio_group_set_gain(audiogroup_music, saveData.playMusic, 0); };
ZK_METHOD(TitleMusicManager, SetVolume) {
    fn.line(1);
    fn.call(fun::audio_group_set_gain, agrp::audiogroup_music, zk::On(zk::global[var::saveData].Get())[var::playMusic],
            0.0);
}

ZK_METHOD(TitleMusicManager, Update) { music::FollowBeats(fn); }

// OnEvent = function(message) {
//     switch (message.evt) {
//     case 56: SetVolume(); break;
//     case 0: <start>; break;
//     case 2: if (mMusicInstance == -4) <start>; break;
//     case 3: audio_stop_sound(mMusicInstance); mMusicInstance = -4; break;
//     }
// };
ZK_METHOD(TitleMusicManager, OnEvent) {
    fn.line(2);
    const zk::Value e = zk::On(fn.arg(0))[var::evt];
    if (e == static_cast<double>(GameEvent::MUSIC_VOLUME_CHANGED)) {
        fn.line(3);
        fn.callOn(fn.self.AsValue(), var::SetVolume);
    } else if (e == static_cast<double>(GameEvent::TITLE_STARTED)) {
        fn.line(4);
        Start(fn);
    } else if (e == static_cast<double>(GameEvent::MENU_STARTED)) {
        fn.line(5);
        if (fn.self[var::mMusicInstance].Get() == music::kNoInstance) Start(fn);
    } else if (e == static_cast<double>(GameEvent::LEAVING_MENUS)) {
        fn.line(6);
        fn.call(fun::audio_stop_sound, fn.self[var::mMusicInstance].Get());
        fn.self[var::mMusicInstance] = music::kNoInstance;
    }
}

// function TitleMusicManager() constructor {
//     static SetVolume = ...; static Update = ...; static OnEvent = ...;
//     mMusicInstance = -4; mBeatInterval = 0.48; mCurrBeat = 0; mCurrHalfBeat = 0;
//     SetVolume();
// }
ZK_CONSTRUCTOR(TitleMusicManager) {
    fn.constructor({{var::SetVolume, zkc_Method_TitleMusicManager_SetVolume},
                    {var::Update, zkc_Method_TitleMusicManager_Update},
                    {var::OnEvent, zkc_Method_TitleMusicManager_OnEvent}});
    fn.line(5);
    fn.self[var::mMusicInstance] = music::kNoInstance;
    fn.self[var::mBeatInterval] = kMenuBeatInterval;
    fn.self[var::mCurrBeat] = 0.0;
    fn.self[var::mCurrHalfBeat] = 0.0;
    fn.line(6);
    fn.callOn(fn.self.AsValue(), var::SetVolume);
}
