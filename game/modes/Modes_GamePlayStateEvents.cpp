// The play state's bus messages: every message first goes to the music and
// sound managers, the effect manager, the mode builder, the phantom glitch
// images and the spawner; then the state scores landings (one point a saw
// times the mode's multiplier, praise texts and pick-ups where the saws
// were), ends the round on the hit and the death fall, starts sudden death
// at time up, shows the time warning and bounces on the beats.
#include "content/Game_Assets.h"
#include "framework/Framework.h"
#include "modes/Modes.h"
#include "tween/Tween.h"
#include "widgets/Widgets.h"

// Turns bus messages into changes of the round. OnEvent forwards a message to the round's parts
// first and then picks the state's own reaction, so those parts see the score and flags as they
// were before it. Much of the reaction is left in fields that the drawing and the step read later:
// the hit overlay, the background's bounce and the two warnings. Death takes two messages, one
// that stops the round and raises the overlay, and a later one that lowers it and pushes the
// game-over state.
ZK_VARIABLE(gameStateManager)
ZK_VARIABLE(sfxManager)
ZK_VARIABLE(ingameMusicManager)
ZK_VARIABLE(pools)
ZK_VARIABLE(backgrounds)
ZK_VARIABLE(suddenDeathSprite)
ZK_VARIABLE(evt)
ZK_VARIABLE(parameters)
ZK_VARIABLE(hypeMode)
ZK_VARIABLE(array)
ZK_VARIABLE(beat)
ZK_VARIABLE(halfBeat)
ZK_VARIABLE(multiplier)
ZK_VARIABLE(additionalOffset)
ZK_VARIABLE(_additionalScale)
ZK_VARIABLE(width)
ZK_VARIABLE(visible)
ZK_VARIABLE(active)
ZK_VARIABLE(activateOnDrag)
ZK_VARIABLE(mMode)
ZK_VARIABLE(mScore)
ZK_VARIABLE(mSawbladeJumpedOverCount)
ZK_VARIABLE(mEnabled)
ZK_VARIABLE(mIsSuddenDeath)
ZK_VARIABLE(mFXManager)
ZK_VARIABLE(mGamePanel)
ZK_VARIABLE(mCloudRenderer)
ZK_VARIABLE(mBgMusicBars)
ZK_VARIABLE(mScoreDisplay)
ZK_VARIABLE(mSawSpawner)
ZK_VARIABLE(mGameModeBuilder)
ZK_VARIABLE(mGlitchPlayerImageSpawner)
ZK_VARIABLE(mGameIsRunning)
ZK_VARIABLE(mComboText)
ZK_VARIABLE(mScoreMultiplierText)
ZK_VARIABLE(mPanelScale)
ZK_VARIABLE(mBgIndex)
ZK_VARIABLE(mBgOffset)
ZK_VARIABLE(mDrawDeathQuad)
ZK_VARIABLE(mDisplayWarning)
ZK_VARIABLE(mDisplayWarningX)
ZK_VARIABLE(mDisplayWarningInvisible)
ZK_VARIABLE(mHasCollectible)
ZK_VARIABLE(mCollectibleType)
ZK_VARIABLE(mLeftButton)
ZK_VARIABLE(mRightButton)
ZK_VARIABLE(mJumpButton)
ZK_VARIABLE(mMovementZone)
ZK_VARIABLE(mPauseButton)
ZK_VARIABLE(OnEvent)
ZK_VARIABLE(GetScoreMultiplier)
ZK_VARIABLE(ShouldSpawnCollectible)
ZK_VARIABLE(SetDisplay)
ZK_VARIABLE(Show)
ZK_VARIABLE(Spawn)
ZK_VARIABLE(PushState)
ZK_VARIABLE(OnBeat)
ZK_VARIABLE(OnHalfBeat)
ZK_BUILTIN_VARIABLE(x)
ZK_BUILTIN_VARIABLE(y)
ZK_BUILTIN_VARIABLE(id)
ZK_FUNCTION(is_undefined)
ZK_FUNCTION(is_array)
ZK_FUNCTION(array_length)
ZK_FUNCTION(min)
ZK_FUNCTION(string)
ZK_FUNCTION(ds_map_find_value)
ZK_FUNCTION(instance_deactivate_object)
ZK_FUNCTION(layer_get_id)
ZK_FUNCTION(layer_background_get_id)
ZK_FUNCTION(layer_background_change)
ZK_DECLARE_SCRIPT(DoTween);

namespace {
bool Defined(const zk::Call& fn, const zk::Value& value) { return !fn.call(fun::is_undefined, value); }
// Pools are looked up by object in a global map. Callers use the result at once without a test, so
// an object passed here needs an entry.
zk::Value Pool(const zk::Call& fn, const zk::Value& object) {
    return fn.call(fun::ds_map_find_value, zk::global[var::pools], object);
}

// The praise word of a landing over count saws (none for one).
const char* Praise(double count) {
    // Eight words serve counts 2 to 9, at index count - 2: 2 gives "NICE" and 9 the last entry.
    // The tests below keep the index within the table, so a change to its length must change the
    // upper limit too. The strings are static and the caller must not free them.
    static const char* const kWords[] = {"NICE", "GREAT!", "AWESOME!", "SPECTACULAR!!", "LEGENDARY!!!",
                                         "MIND-BLOWING!!", "U-UNIMAGINABLE!!!", "I'VE NO WORDS!!!"};
    if (count < 2) return nullptr;
    if (count >= 10) return "OH COME ON NOW.";
    return kWords[static_cast<int>(count) - 2];
}

// Every instance of the object vanishes in a puff from the o_CollectibleFx3 pool.
//     with (object) { var fx = ds_map_find_value(pools, o_CollectibleFx3).Spawn(); fx.x = x; fx.y = y;
//                     instance_deactivate_object(id); }
void Puff(zk::Call& fn, zk::ObjectId object) {
    // The loop hands out each instance as pickup and leaves fn.self alone, so positions must be
    // read from pickup, not from the state.
    for (zk::Self pickup : zk::With(fn, object.AsValue())) {
        const zk::Value fx = fn.callOn(Pool(fn, obj::o_CollectibleFx3), var::Spawn);
        zk::On(fx)[var::x] = pickup[var::x].Get();
        zk::On(fx)[var::y] = pickup[var::y].Get();
        // Comes last, once the puff has taken over the position. The instance is deactivated
        // rather than destroyed.
        fn.call(fun::instance_deactivate_object, pickup[var::id].Get());
    }
}

// Event 10: the landing scored.
void Score(zk::Call& fn, const zk::Value& params) {
    fn.line(13);
    const zk::Value saws = zk::On(params)[var::array];
    // A message without an array counts as zero saws, which adds no points, shows no praise and
    // spawns nothing.
    const zk::Value count = fn.call(fun::is_array, saws) ? fn.call(fun::array_length, saws) : zk::Value(0.0);
    fn.line(14);
    // This total counts saws alone, without the multiplier, and goes to the game-over state beside
    // the score.
    fn.self[var::mSawbladeJumpedOverCount] += count;
    fn.line(15);
    if (const char* word = Praise(count.Real())) fn.callOn(fn.self[var::mComboText].Get(), var::Show, zk::Value::String(word));
    fn.line(16);
    const zk::Value builder = fn.self[var::mGameModeBuilder];
    // The mode's builder sets the multiplier, told by the message whether hype mode applies.
    const zk::Value multiplier = fn.callOn(builder, var::GetScoreMultiplier, zk::On(params)[var::hypeMode].Get());
    fn.line(17);
    // Three saws at a multiplier of 2 add 6 points, while the count of saws above grows by 3.
    const zk::Value points = count * multiplier;
    fn.self[var::mScore] += points;
    fn.line(18);
    // The display keeps its own copy of what to show, so it is told after the score has changed.
    fn.callOn(fn.self[var::mScoreDisplay].Get(), var::SetDisplay, fn.self[var::mScore].Get());
    fn.line(19);
    // A plain landing shows no bonus text and posts no message. The message carries the
    // multiplier, whereas the text shows the points.
    if (multiplier > 1.0) {
        fn.callOn(fn.self[var::mScoreMultiplierText].Get(), var::Show,
                  ZK_STR("+") + fn.call(fun::string, points) + ZK_STR(" PTS!!"));
        fn.line(20);
        Post(fn, GameEvent::POINTS_AWARDED, zk::Struct{{var::multiplier, multiplier}});
    }
    fn.line(22);
    // Pick-ups need a running round, a mode that has them and the spawner's consent, which is
    // asked last and only when the first two hold. A landing scored after the death still earns
    // its points above.
    if (!fn.self[var::mGameIsRunning].Get() || !zk::On(builder)[var::mHasCollectible].Get() ||
        !fn.callOn(fn.self[var::mSawSpawner].Get(), var::ShouldSpawnCollectible))
        return;
    fn.line(23);
    // One saw gives 1 pick-up, two give 3, three give 5, four give 5 + 1 = 6, and five or more
    // give 5 + 2 = 7. Zero saws give -1, so the loop does not run and its remainder by count never
    // divides by zero.
    zk::Value n = fn.call(fun::min, 5.0, 2.0 * count - 1.0);
    if (count == 4.0) n += 1.0;
    else if (count >= 5.0) n += 2.0;
    fn.line(25);
    const zk::Value type = zk::On(builder)[var::mCollectibleType];
    for (int32_t i = 0; i < n.Real(); ++i) {
        fn.line(26);
        const zk::Value pickup = fn.callOn(Pool(fn, type), var::Spawn);
        // Pick-ups are dealt round the saws in turn: two saws and three pick-ups use saws 0, 1 and
        // 0. A saw entry is an array with x first and y second.
        const zk::Value saw = zk::At(saws, i % count.Int());
        fn.line(27);
        zk::On(pickup)[var::x] = zk::At(saw, 0);
        zk::On(pickup)[var::y] = zk::At(saw, 1);
        fn.line(28);
        const zk::Value fx = fn.callOn(Pool(fn, obj::o_SpawnCollectibleFx), var::Spawn);
        zk::On(fx)[var::x] = zk::On(pickup)[var::x].Get();
        zk::On(fx)[var::y] = zk::On(pickup)[var::y].Get();
    }
}

// Event 14: the round ends; the panel slides away half a second later.
void DeathFall(zk::Call& fn) {
    fn.line(40);
    // Ends the red overlay and, with it, the shaking grey score.
    fn.self[var::mDrawDeathQuad] = zk::Value::Bool(false);
    fn.line(41);
    const zk::Value h = fn.call(zkc_Script_get_screen_bottom) - fn.call(zkc_Script_get_screen_top);
    fn.line(42);
    // The tween finds its field by name, so renaming mPanelYOffset means changing this string too.
    // The target is negative, which moves the panel up: a screen 480 high at scale 2 gives (-240 -
    // 95) * 2 = -670. OnUpdate and OnResize add the offset to the panel's y.
    fn.call(zkc_Script_DoTween, fn.self.AsValue(), zk::FunctionRef(zkc_Script_EaseInBack_code), 0.5, 0.5,
            ZK_STR("mPanelYOffset"), 0.0, (-h / 2.0 - 95.0) * fn.self[var::mPanelScale].Get());
    fn.line(43);
    const zk::Value pause = fn.self[var::mPauseButton];
    // Some rounds have no pause button. Where there is one it is made inactive as well as
    // invisible, since OnUpdate tests active before it accepts a press.
    if (Defined(fn, pause)) {
        zk::On(pause)[var::visible] = zk::Value::Bool(false);
        zk::On(pause)[var::active] = zk::Value::Bool(false);
    }
    fn.line(44);
    const zk::Value spawner = fn.self[var::mSawSpawner];
    // OnUpdate accepts the platform's pause and the logical pause button only while this is set,
    // so neither can pause the ended round.
    zk::On(spawner)[var::mEnabled] = zk::Value::Bool(false);
    fn.line(45);
    // The final score, saw count and sudden death flag are passed at construction, together with
    // the buttons, so this must follow the last change to them.
    const zk::Value state = zk::New(fn, zkc_Script_GameOverState_code, fn.self[var::mScore].Get(),
                                    fn.self[var::mSawbladeJumpedOverCount].Get(), zk::On(spawner)[var::mIsSuddenDeath].Get(),
                                    fn.self[var::mLeftButton].Get(), fn.self[var::mRightButton].Get(),
                                    fn.self[var::mJumpButton].Get(), fn.self[var::mMode].Get());
    fn.callOn(zk::global[var::gameStateManager].Get(), var::PushState, state);
}
}  // namespace

// OnEvent = function(msg) {
//     ingameMusicManager.OnEvent(msg); sfxManager.OnEvent(msg); mFXManager.OnEvent(msg);
//     mGameModeBuilder.OnEvent(msg);
//     if (mGlitchPlayerImageSpawner != undefined) mGlitchPlayerImageSpawner.OnEvent(msg);
//     mSawSpawner.OnEvent(msg);
//     var params = msg.parameters;
//     switch (msg.evt) { case 10: ... case 13: ... case 14: ... case 21: ... case 22: ... case 20: ...
//                        case 54: ... case 55: ... case 6: ... }
// };
// Messages delivered before the room start has built the round (the state
// made the current one straight away, as a test's start setting does) are
// not the round's: they are let pass.
ZK_METHOD(GamePlayState, OnEvent) {
    const zk::Value& msg = fn.arg(0);
    // The builder stands for the whole round here: the effect manager and spawner are used below
    // without a test and must exist once it does.
    if (!Defined(fn, fn.self[var::mGameModeBuilder].Get())) return;
    fn.line(2);
    fn.callOn(zk::global[var::ingameMusicManager].Get(), var::OnEvent, msg);
    fn.callOn(zk::global[var::sfxManager].Get(), var::OnEvent, msg);
    fn.callOn(fn.self[var::mFXManager].Get(), var::OnEvent, msg);
    fn.line(3);
    fn.callOn(fn.self[var::mGameModeBuilder].Get(), var::OnEvent, msg);
    fn.line(4);
    const zk::Value glitch = fn.self[var::mGlitchPlayerImageSpawner];
    // The glitch images are optional, unlike the other receivers.
    if (Defined(fn, glitch)) fn.callOn(glitch, var::OnEvent, msg);
    fn.line(5);
    // The spawner handles the message before the state does, so its reaction to a landing is done
    // when Score asks it about pick-ups, and at time up it still sees its old sudden death flag.
    fn.callOn(fn.self[var::mSawSpawner].Get(), var::OnEvent, msg);
    fn.line(6);
    const zk::Value params = zk::On(msg)[var::parameters];
    const zk::Value evt = zk::On(msg)[var::evt];
    fn.line(7);
    if (evt == zk::Event(GameEvent::SAWS_SCORED)) {
        Score(fn, params);
    } else if (evt == zk::Event(GameEvent::PLAYER_DIED)) {
        fn.line(33);
        // Clearing this also stops OnUpdate from switching drag activation back on, which would
        // otherwise undo the lines below on a later step.
        fn.self[var::mGameIsRunning] = zk::Value::Bool(false);
        fn.self[var::mDrawDeathQuad] = zk::Value::Bool(true);
        fn.line(34);
        const zk::Value jump = fn.self[var::mJumpButton];
        // The jump button stands for the pair: where it exists, the movement zone is expected to
        // exist too.
        if (Defined(fn, jump)) {
            zk::On(jump)[var::activateOnDrag] = zk::Value::Bool(false);
            zk::On(fn.self[var::mMovementZone].Get())[var::activateOnDrag] = zk::Value::Bool(false);
        }
    } else if (evt == zk::Event(GameEvent::PLAYER_DEATH_SHOWN)) {
        DeathFall(fn);
    } else if (evt == zk::Event(GameEvent::TIME_UP)) {
        fn.line(50);
        // From the next drawn frame OnDraw reads this flag and picks the second entry of the
        // background's colours and sprites.
        zk::On(fn.self[var::mSawSpawner].Get())[var::mIsSuddenDeath] = zk::Value::Bool(true);
        fn.line(51);
        Puff(fn, obj::o_TimeCollectible);
        fn.line(52);
        const zk::Value bg = zk::At(zk::global[var::backgrounds], fn.self[var::mBgIndex].Get().Int());
        // The room's own background layer is found by its name, so the room must keep a layer
        // called "Background".
        fn.call(fun::layer_background_change, fn.call(fun::layer_background_get_id, fn.call(fun::layer_get_id, ZK_STR("Background"))),
                zk::On(bg)[var::suddenDeathSprite].Get());
    } else if (evt == zk::Event(GameEvent::HYPE_MODE_STARTED)) {
        fn.line(55);
        Puff(fn, obj::o_BarrageCollectible);
    } else if (evt == zk::Event(GameEvent::TIME_LOW)) {
        fn.line(57);
        fn.self[var::mDisplayWarning] = zk::Value::Bool(true);
        // The text starts at the panel's right edge, in the threefold units used for drawing text.
        // DrawWarnings then moves it left and clears the flag once it is out of sight.
        fn.self[var::mDisplayWarningX] = zk::On(fn.self[var::mGamePanel].Get())[var::width].Get() * 3.0;
    } else if (evt == zk::Event(GameEvent::BEAT)) {
        fn.line(59);
        const zk::Value beat = zk::On(params)[var::beat];
        // Odd beats hit harder than even ones: beat 5 sets 6, 3.25 and 1.225, beat 4 sets 4, 2.5
        // and 1.1.
        const bool odd = beat % zk::Value(2.0) == 1.0;
        fn.line(60);
        zk::On(fn.self[var::mCloudRenderer].Get())[var::additionalOffset] = odd ? 6.0 : 4.0;
        // Assigned rather than added, so quick beats do not pile up; OnUpdate lets the value
        // shrink again.
        fn.self[var::mBgOffset] = odd ? 3.25 : 2.5;
        zk::On(fn.self[var::mScoreDisplay].Get())[var::_additionalScale] = odd ? 1.225 : 1.1;
        fn.line(63);
        fn.callOn(fn.self[var::mBgMusicBars].Get(), var::OnBeat, beat);
    } else if (evt == zk::Event(GameEvent::HALF_BEAT)) {
        fn.line(65);
        fn.callOn(fn.self[var::mBgMusicBars].Get(), var::OnHalfBeat, zk::On(params)[var::halfBeat].Get());
    } else if (evt == zk::Event(GameEvent::PHANTOM_FADED_OUT)) {
        fn.line(67);
        // This only raises the flag; DrawWarnings runs the notice's clock, fades the text and
        // stops it at 3.5.
        fn.self[var::mDisplayWarningInvisible] = zk::Value::Bool(true);
    }
}
