// `SfxManager`, every sound effect of the game: each handled bus event starts
// one to three sounds and forgets them (priority 500, no loop). Variety comes
// from random choices and pitches, counters in the events' parameters, and a
// short window in which successive pickups climb a scale of seven sounds.
// The sound-effect volume is audio group 0's gain.
#include "content/Game_Assets.h"
#include "framework/Framework.h"
#include "music/Music.h"

#include <algorithm>
#include <iterator>

ZK_VARIABLE(evt)
ZK_VARIABLE(parameters)
ZK_VARIABLE(saveData)
ZK_VARIABLE(playSfx)
ZK_VARIABLE(timeupDisplay)
ZK_VARIABLE(dt2)
ZK_VARIABLE(currentCount)
ZK_VARIABLE(array)
ZK_VARIABLE(amt)
ZK_VARIABLE(beat)
ZK_VARIABLE(mPickupElapsed)
ZK_VARIABLE(mPickupSfxIndex)
ZK_VARIABLE(SetVolume)
ZK_VARIABLE(Update)
ZK_VARIABLE(OnEvent)
ZK_FUNCTION(audio_play_sound)
ZK_FUNCTION(audio_group_set_gain)
ZK_FUNCTION(choose)
ZK_FUNCTION(random_range)
ZK_FUNCTION(min)
ZK_FUNCTION(max)
ZK_FUNCTION(is_array)
ZK_FUNCTION(is_struct)
ZK_FUNCTION(variable_struct_exists)
ZK_FUNCTION(array_length)

ZK_DECLARE_SCRIPT(is_targeting_desktop);

namespace {

constexpr double kPriority = 500;
// A pickup opens the window (1) and it closes at 1.5 a second: 2/3 s.
constexpr double kPickupWindowFall = 1.5;

// The sound lists several rows pick from.
const zk::SoundId kJumpedOverScale[] = {snd::snd_JumpOver1, snd::snd_JumpOver2, snd::snd_JumpOver3,
                                        snd::snd_JumpOver4, snd::snd_JumpOver5};
const zk::SoundId kPickupScale[] = {snd::snd_Pickup1, snd::snd_Pickup2, snd::snd_Pickup3, snd::snd_Pickup4,
                                    snd::snd_Pickup5, snd::snd_Pickup6, snd::snd_Pickup7};

// The handled events in the order they are tried.
constexpr GameEvent kHandled[] = {
    GameEvent::TITLE_REVEALED,           GameEvent::SFX_VOLUME_CHANGED,       GameEvent::PLAYER_JUMPED,
    GameEvent::PLAYER_DOUBLE_JUMPED,     GameEvent::PLAYER_LANDED,            GameEvent::SAW_JUMPED_OVER,
    GameEvent::SAWS_SCORED,              GameEvent::TIME_PICKUP_COLLECTED,    GameEvent::BARRAGE_PICKUP_COLLECTED,
    GameEvent::PLAYER_DIED,              GameEvent::PLAYER_DEATH_SHOWN,       GameEvent::OPTION_HIGHLIGHTED,
    GameEvent::TRANSITION_STARTED,       GameEvent::TIME_LOW,                 GameEvent::TIME_UP,
    GameEvent::OPTION_SELECTED,          GameEvent::BACK_SELECTED,            GameEvent::PAGE_TURNED,
    GameEvent::SELECT_SCREEN_ENTERED,    GameEvent::SELECTION_CONFIRMED,      GameEvent::SELECTION_CHANGED,
    GameEvent::UNLOCK_SCREEN_ENTERED,    GameEvent::GACHAPON_TICK,            GameEvent::GACHAPON_STARTED,
    GameEvent::CAPSULE_TAPPED,           GameEvent::MODE_UNLOCKED,            GameEvent::PRIZE_DISMISSED,
    GameEvent::NOT_SIGNED_IN,            GameEvent::NOT_ENOUGH_TICKETS,       GameEvent::TUTORIAL_WAYPOINT_REACHED,
    GameEvent::TUTORIAL_STEP_DONE,       GameEvent::SCREEN_OPENED,            GameEvent::CHECKBOX_CHECKED,
    GameEvent::CHECKBOX_UNCHECKED,       GameEvent::PHANTOM_MODE_HIGHLIGHTED, GameEvent::BARRAGE_MODE_HIGHLIGHTED,
    GameEvent::PHANTOM_FADED_OUT,        GameEvent::HYPE_ADDED,               GameEvent::HYPE_MODE_STARTED,
    GameEvent::HYPE_MODE_ENDED,
};

// audio_play_sound(s, 500, false)
void Play(const zk::Call& fn, const zk::Value& sound) {
    fn.call(fun::audio_play_sound, sound, kPriority, zk::Value::Bool(false));
}
// audio_play_sound(s, 500, false, g)
void Play(const zk::Call& fn, const zk::Value& sound, const zk::Value& gain) {
    fn.call(fun::audio_play_sound, sound, kPriority, zk::Value::Bool(false), gain);
}
// audio_play_sound(s, 500, false, g, 0, pitch)
void Play(const zk::Call& fn, const zk::Value& sound, const zk::Value& gain, const zk::Value& pitch) {
    fn.call(fun::audio_play_sound, sound, kPriority, zk::Value::Bool(false), gain, 0.0, pitch);
}
zk::Value RandomRange(const zk::Call& fn, double a, double b) { return fn.call(fun::random_range, a, b); }
// audio_play_sound(s, 500, false, g, 0, random_range(lo, hi)) for a sound already
// chosen: the sound's draw comes before the pitch's, as the row is written.
void PlayAtRandomPitch(const zk::Call& fn, const zk::Value& sound, const zk::Value& gain, double lo, double hi) {
    const zk::Value pitch = RandomRange(fn, lo, hi);
    Play(fn, sound, gain, pitch);
}
zk::Value AnyJump(const zk::Call& fn) {
    return fn.call(fun::choose, snd::snd_Jump1, snd::snd_Jump2, snd::snd_Jump3, snd::snd_Jump4);
}

// The pickup scale (events 16 and 17):
//     if (mPickupElapsed > 0) { mPickupSfxIndex += 1; mPickupSfxIndex = min(mPickupSfxIndex, 6); }
//     else mPickupSfxIndex = 0;
//     mPickupElapsed = 1;
//     play pickupScale[mPickupSfxIndex] at 0.3;
void PlayPickup(const zk::Call& fn) {
    if (fn.self[var::mPickupElapsed].Get() > 0.0) {
        fn.self[var::mPickupSfxIndex] += 1.0;
        fn.self[var::mPickupSfxIndex] = fn.call(fun::min, fn.self[var::mPickupSfxIndex].Get(), 6.0);
    } else {
        fn.self[var::mPickupSfxIndex] = 0.0;
    }
    fn.self[var::mPickupElapsed] = 1.0;
    Play(fn, kPickupScale[fn.self[var::mPickupSfxIndex].Get().Int()], 0.3);
}

// n = the length of parameters.array, 0 when it is missing or no array.
zk::Value ScoredCount(const zk::Call& fn, const zk::Value& p) {
    if (!fn.call(fun::is_struct, p) || !fn.call(fun::variable_struct_exists, p, ZK_STR("array"))) return 0.0;
    const zk::Value rows = zk::On(p)[var::array];
    return fn.call(fun::is_array, rows) ? fn.call(fun::array_length, rows) : zk::Value(0.0);
}

}  // namespace

// SetVolume = function() { audio_group_set_gain(audiogroup_default, saveData.playSfx, 0); };
ZK_METHOD(SfxManager, SetVolume) {
    fn.line(1);
    fn.call(fun::audio_group_set_gain, agrp::audiogroup_default, zk::On(zk::global[var::saveData].Get())[var::playSfx],
            0.0);
}

// Update = function() { mPickupElapsed -= dt2 * 1.5; mPickupElapsed = max(0, mPickupElapsed); };
ZK_METHOD(SfxManager, Update) {
    fn.line(2);
    fn.self[var::mPickupElapsed] -= zk::global[var::dt2].Get() * kPickupWindowFall;
    fn.line(3);
    fn.self[var::mPickupElapsed] = fn.call(fun::max, 0.0, fn.self[var::mPickupElapsed].Get());
}

// OnEvent = function(message): the event number is compared with the handled
// numbers in order (within the math epsilon); the first equal one's row runs.
ZK_METHOD(SfxManager, OnEvent) {
    fn.line(2);
    const zk::Value e = zk::On(fn.arg(0))[var::evt];
    const zk::Value p = zk::On(fn.arg(0))[var::parameters];
    const GameEvent* row = std::begin(kHandled);
    while (row != std::end(kHandled) && !(e == static_cast<double>(*row))) ++row;
    if (row == std::end(kHandled)) return;
    fn.line(3);
    switch (*row) {
    // ---- play
    case GameEvent::PLAYER_JUMPED: PlayAtRandomPitch(fn, AnyJump(fn), 0.4, 0.95, 1.05); break;
    case GameEvent::PLAYER_DOUBLE_JUMPED: PlayAtRandomPitch(fn, AnyJump(fn), 0.45, 1.15, 1.225); break;
    case GameEvent::PLAYER_LANDED:
        PlayAtRandomPitch(fn, fn.call(fun::choose, snd::snd_Land1, snd::snd_Land2, snd::snd_Land3), 0.65, 0.95, 1.05);
        break;
    case GameEvent::SAW_JUMPED_OVER: {
        // k = currentCount - 1; the fifth saw's sound for every later one, each louder.
        // A count below 1 (the sender never posts one) takes the first saw's sound.
        const zk::Value k = zk::On(p)[var::currentCount].Get() - 1.0;
        const int32_t index = std::max<int32_t>(0, fn.call(fun::min, k, 4.0).Int());
        Play(fn, kJumpedOverScale[index], 0.35 + 0.1 * k);
        break;
    }
    case GameEvent::SAWS_SCORED: {
        const zk::Value n = ScoredCount(fn, p);
        Play(fn, n < 2.0 ? snd::snd_ScoreSingle : n == 2.0 ? snd::snd_ScoreDouble : snd::snd_ScoreMulti, 0.55);
        PlayAtRandomPitch(fn, fn.call(fun::choose, snd::snd_Score1, snd::snd_Score2, snd::snd_Score3, snd::snd_Score4),
                          0.35 + 0.1 * (n - 1.0), 0.95, 1.05);
        break;
    }
    case GameEvent::TIME_PICKUP_COLLECTED:
    case GameEvent::BARRAGE_PICKUP_COLLECTED: PlayPickup(fn); break;
    case GameEvent::PLAYER_DIED: Play(fn, snd::snd_PlayerHit, 0.8); break;
    case GameEvent::PLAYER_DEATH_SHOWN: Play(fn, snd::snd_DeathThrow, 0.5); break;
    case GameEvent::HYPE_ADDED:
        if (zk::On(p)[var::amt].Get() == 15.0) Play(fn, snd::snd_HypeReady, 0.35);
        break;
    case GameEvent::TIME_LOW:
        if (zk::On(zk::global[var::saveData].Get())[var::timeupDisplay].Get()) Play(fn, snd::snd_LowTime, 0.55);
        break;
    case GameEvent::TIME_UP:
        Play(fn, snd::snd_TimeUpHit, 1.2);
        Play(fn, snd::snd_TimeUpHit, 1.2);
        Play(fn, snd::snd_TimeUpHorn, 0.8);
        break;
    case GameEvent::HYPE_MODE_STARTED:
        Play(fn, snd::snd_HypeStart, 0.85);
        Play(fn, snd::snd_HypeShimmer, 0.7);
        break;
    case GameEvent::HYPE_MODE_ENDED:
        Play(fn, snd::snd_CoolDown, 1.0);
        Play(fn, snd::snd_BarrageClear, 1.25);
        Play(fn, snd::snd_BarrageClear, 1.25);
        break;
    case GameEvent::PHANTOM_FADED_OUT: Play(fn, snd::snd_PhantomGone, 0.7); break;
    case GameEvent::TUTORIAL_WAYPOINT_REACHED: Play(fn, snd::snd_Press, 0.7); break;
    case GameEvent::TUTORIAL_STEP_DONE: Play(fn, snd::snd_StepDone, 0.7); break;
    // ---- screens and menus
    case GameEvent::TITLE_REVEALED: Play(fn, snd::snd_Title, 0.7); break;
    case GameEvent::SFX_VOLUME_CHANGED:
        fn.callOn(fn.self.AsValue(), var::SetVolume);
        if (!fn.call(zkc_Script_is_targeting_desktop)) Play(fn, snd::snd_PageTurn, 1.0);
        break;
    case GameEvent::OPTION_HIGHLIGHTED: Play(fn, snd::snd_Highlight, 0.75, RandomRange(fn, 0.95, 1.1)); break;
    case GameEvent::TRANSITION_STARTED: Play(fn, snd::snd_StartCue, 0.65); break;
    case GameEvent::OPTION_SELECTED: Play(fn, snd::snd_Press, 0.7); break;
    case GameEvent::BACK_SELECTED: Play(fn, snd::snd_Back, 0.7); break;
    case GameEvent::PAGE_TURNED: Play(fn, snd::snd_PageTurn, 0.65, RandomRange(fn, 0.95, 1.05)); break;
    case GameEvent::SELECTION_CHANGED: Play(fn, snd::snd_PageTurn, 0.65, RandomRange(fn, 1.25, 1.3)); break;
    case GameEvent::SELECT_SCREEN_ENTERED: Play(fn, snd::snd_SelectOpen); break;
    case GameEvent::SELECTION_CONFIRMED: Play(fn, snd::snd_Confirm, 0.7); break;
    case GameEvent::CHECKBOX_CHECKED: Play(fn, snd::snd_Checkbox, 0.75, 1.0); break;
    case GameEvent::CHECKBOX_UNCHECKED: Play(fn, snd::snd_Checkbox, 0.75, 0.85); break;
    case GameEvent::SCREEN_OPENED: Play(fn, snd::snd_ScreenOpen, 0.7); break;
    case GameEvent::PHANTOM_MODE_HIGHLIGHTED:
        Play(fn, snd::snd_TimeUpHit, 1.2);
        Play(fn, snd::snd_TimeUpHit, 1.2);
        break;
    case GameEvent::BARRAGE_MODE_HIGHLIGHTED:
        Play(fn, snd::snd_BarrageClear, 1.25);
        Play(fn, snd::snd_BarrageClear, 1.25);
        break;
    case GameEvent::UNLOCK_SCREEN_ENTERED: Play(fn, snd::snd_UnlockOpen, 0.85); break;
    case GameEvent::GACHAPON_TICK: Play(fn, snd::snd_UnlockCount, 0.75, 1.0 + 0.225 * zk::On(p)[var::beat].Get()); break;
    case GameEvent::GACHAPON_STARTED:
        Play(fn, snd::snd_CapsuleMove, 1.0);
        Play(fn, snd::snd_CapsuleMove, 1.0);
        break;
    case GameEvent::CAPSULE_TAPPED:
        Play(fn, snd::snd_Confirm, 0.7);
        Play(fn, snd::snd_Gachapon, 1.25);
        break;
    case GameEvent::PRIZE_DISMISSED: Play(fn, snd::snd_Unlocked, 1.25); break;
    case GameEvent::MODE_UNLOCKED:
        Play(fn, snd::snd_Confirm, 1.0);
        Play(fn, snd::snd_Gachapon, 1.25);
        break;
    case GameEvent::NOT_ENOUGH_TICKETS:
    case GameEvent::NOT_SIGNED_IN: Play(fn, snd::snd_Back, 1.25); break;
    default: break;
    }
}

// function SfxManager() constructor {
//     static SetVolume = ...; static Update = ...; static OnEvent = ...;
//     mPickupElapsed = 0; mPickupSfxIndex = 0;
//     SetVolume();
// }
ZK_CONSTRUCTOR(SfxManager) {
    fn.constructor({{var::SetVolume, zkc_Method_SfxManager_SetVolume},
                    {var::Update, zkc_Method_SfxManager_Update},
                    {var::OnEvent, zkc_Method_SfxManager_OnEvent}});
    fn.line(2);
    fn.self[var::mPickupElapsed] = 0.0;
    fn.self[var::mPickupSfxIndex] = 0.0;
    fn.line(3);
    fn.callOn(fn.self.AsValue(), var::SetVolume);
}
