// `GamePlayState`, the screen state of one round: its members and controls,
// its construction, and its life on the state stack (the room start that
// builds the round through the mode builder, pausing, resuming and the exit
// that releases every piece). Its update, events and drawing follow in
// Modes_GamePlayStateUpdate.cpp, Modes_GamePlayStateEvents.cpp and
// Modes_GamePlayStateDraw.cpp.
#include "content/Game_Assets.h"
#include "framework/Framework.h"
#include "modes/Modes.h"
#include "widgets/Widgets.h"

// Runs a round as a state on the state stack. The constructor makes the pieces that don't depend
// on the room and leaves the spawner, the mode builder and the music bars undefined. OnEnter only
// asks for the play room; OnRoomStart then picks the mode's parts, sets up the controls and posts
// the opening events. OnPause and OnResume switch the touch controls over, and OnExit cleans up
// and drops what the other steps made. The touch controls stay undefined on a desktop target, so
// code that writes to their members checks for that first.
ZK_VARIABLE(gameStateManager)
ZK_VARIABLE(ingameMusicManager)
ZK_VARIABLE(saveData)
ZK_VARIABLE(backgroundTile)
ZK_VARIABLE(leftButton)
ZK_VARIABLE(rightButton)
ZK_VARIABLE(jumpButton)
ZK_VARIABLE(gameBackgroundIndex)
ZK_VARIABLE(backgroundIndex)
ZK_VARIABLE(sawbladeIndex)
ZK_VARIABLE(phantomFX)
ZK_VARIABLE(mStates)
ZK_VARIABLE(mName)
ZK_VARIABLE(mMode)
ZK_VARIABLE(mFXManager)
ZK_VARIABLE(mGamePanel)
ZK_VARIABLE(mCloudRenderer)
ZK_VARIABLE(mBgMusicBars)
ZK_VARIABLE(mScoreDisplay)
ZK_VARIABLE(mSawSpawner)
ZK_VARIABLE(mGameModeBuilder)
ZK_VARIABLE(mGlitchPlayerImageSpawner)
ZK_VARIABLE(mScore)
ZK_VARIABLE(mSawbladeJumpedOverCount)
ZK_VARIABLE(mGameIsRunning)
ZK_VARIABLE(mFrameElapsed)
ZK_VARIABLE(mComboText)
ZK_VARIABLE(mScoreMultiplierText)
ZK_VARIABLE(mPanelYOffset)
ZK_VARIABLE(mBgIndex)
ZK_VARIABLE(mBgOffset)
ZK_VARIABLE(mDrawDeathQuad)
ZK_VARIABLE(mJustStarted)
ZK_VARIABLE(mDisplayWarning)
ZK_VARIABLE(mDisplayWarningElapsed)
ZK_VARIABLE(mDisplayWarningX)
ZK_VARIABLE(mDisplayWarningInvisible)
ZK_VARIABLE(mDisplayWarningInvisibleElapsed)
ZK_VARIABLE(mLeftButton)
ZK_VARIABLE(mRightButton)
ZK_VARIABLE(mJumpButton)
ZK_VARIABLE(mMovementZone)
ZK_VARIABLE(mPauseButton)
ZK_VARIABLE(mPanelScale)
ZK_VARIABLE(mBeatInterval)
ZK_VARIABLE(mCharIndex)
ZK_VARIABLE(mSawbladeIndex)
ZK_VARIABLE(mHyperEmitter)
ZK_VARIABLE(mHitboxScale)
ZK_VARIABLE(hitboxScale)
ZK_VARIABLE(activateOnDrag)
ZK_VARIABLE(ignoreInput)
ZK_VARIABLE(hAnchor)
ZK_VARIABLE(vAnchor)
ZK_VARIABLE(offset)
ZK_VARIABLE(spawner)
ZK_VARIABLE(width)
ZK_VARIABLE(mode)
ZK_VARIABLE(charIndex)
ZK_VARIABLE(bgIndex)
ZK_VARIABLE(AdjustPanelScale)
ZK_VARIABLE(OnRoomStart)
ZK_VARIABLE(OnEnter)
ZK_VARIABLE(OnUpdate)
ZK_VARIABLE(OnExit)
ZK_VARIABLE(OnPause)
ZK_VARIABLE(OnResume)
ZK_VARIABLE(OnEvent)
ZK_VARIABLE(OnDraw)
ZK_VARIABLE(OnResize)
ZK_VARIABLE(SetSpawner)
ZK_VARIABLE(SetShader)
ZK_VARIABLE(SetCollectibleType)
ZK_VARIABLE(SetScoreMultiplierFunc)
ZK_VARIABLE(SetVisible)
ZK_VARIABLE(Update)
ZK_VARIABLE(Cleanup)
ZK_VARIABLE(FadeIn)
ZK_VARIABLE(Reset)
ZK_BUILTIN_VARIABLE(x)
ZK_BUILTIN_VARIABLE(y)
ZK_FUNCTION(room_goto)
ZK_FUNCTION(is_undefined)
ZK_FUNCTION(instance_exists)
ZK_FUNCTION(ds_list_size)
ZK_FUNCTION(ds_list_find_value)
ZK_FUNCTION(layer_get_id)
ZK_FUNCTION(layer_background_get_id)
ZK_FUNCTION(layer_background_change)
ZK_DECLARE_SCRIPT(FXManager);
ZK_DECLARE_SCRIPT(CloudRenderer);
ZK_DECLARE_SCRIPT(BgMusicBars);
ZK_DECLARE_SCRIPT(BgMusicBarsGlitchMode);
ZK_DECLARE_SCRIPT(GlitchPlayerImageSpawner);
ZK_DECLARE_SCRIPT(MovementInputZone);
ZK_DECLARE_SCRIPT(init_basic_buttons);
ZK_DECLARE_SCRIPT(adjust_button_margin);
ZK_DECLARE_SCRIPT(reset_button_margin);
ZK_DECLARE_SCRIPT(is_tate_mode);
ZK_DECLARE_SCRIPT(is_targeting_desktop);
ZK_DECLARE_SCRIPT(background_get_random_unlocked);
ZK_DECLARE_SCRIPT(change_background_tile_specific);
// Declared here because the constructor at the end binds these four along with the methods defined
// below.
ZK_DECLARE_METHOD(GamePlayState, OnUpdate);
ZK_DECLARE_METHOD(GamePlayState, OnEvent);
ZK_DECLARE_METHOD(GamePlayState, OnDraw);
ZK_DECLARE_METHOD(GamePlayState, OnResize);

namespace {
// The panel's top edge below the view's top, its size, and the scale of the
// vertical layout and of a desktop target.
constexpr double kPanelTop = 26, kPanelWidth = 140, kPanelHeight = 190, kLargeScale = 1.225;

// The script's "!= undefined" test. The touch controls and the glitch image spawner go through it,
// since they exist only on some targets or in some modes.
bool Defined(const zk::Call& fn, const zk::Value& value) { return !fn.call(fun::is_undefined, value); }
zk::Value Save(const zk::VariableName& name) { return zk::On(zk::global[var::saveData].Get())[name]; }

// Event 4 with {mode: mMode}.
void PostRoundStarted(zk::Call& fn) {
    // Called from OnRoomStart or OnResume, whichever finds the state ready to play. Both clear
    // mJustStarted first, so a later resume doesn't announce the same start again.
    Post(fn, GameEvent::PLAY_STARTED, zk::Struct{{var::mode, fn.self[var::mMode].Get()}});
}
zk::Value NewButton(zk::Call& fn, zk::SpriteId normal, zk::SpriteId second) {
    return zk::New(fn, zkc_Script_UIButton_code, normal, second);
}
}  // namespace

// AdjustPanelScale = function() {
//     mPanelScale = is_tate_mode() ? 1.225 : 1;
//     if (is_targeting_desktop()) mPanelScale = 1.225;
// };
ZK_METHOD(GamePlayState, AdjustPanelScale) {
    // The desktop test comes second and overrides the first result, so 1 is left only when neither
    // test holds. At 1.225 the panel's width of 140 takes up 171.5 on the screen. OnRoomStart
    // reads mPanelScale to centre the panel, so the scale has to be settled before then.
    fn.line(2);
    fn.self[var::mPanelScale] = fn.call(zkc_Script_is_tate_mode) ? kLargeScale : 1.0;
    fn.line(3);
    if (fn.call(zkc_Script_is_targeting_desktop)) fn.self[var::mPanelScale] = kLargeScale;
}

// function(hype) { return hype ? 2 : 1; }: barrage's score multiplier.
ZK_METHOD(GamePlayState, HypeMultiplier) { fn.ret(fn.arg(0) ? 2.0 : 1.0); }

// OnRoomStart = function() { (steps 1 to 17: the mode built, the room, the controls, events 4 and 25) };
ZK_METHOD(GamePlayState, OnRoomStart) {
    // The order matters here: the mode's branch has to run before the spawner can be read back,
    // and the pause button has to be anchored before its one Update. mMode is expected to be 0, 1
    // or 2, since another value takes no branch and nothing is then put into the builder.
    const zk::Value self = fn.self.AsValue();
    fn.line(2);
    // Shared by the builder calls below as the place for their results; the finished spawner is
    // read from its spawner member after the branches.
    const zk::Value out = zk::NewStruct();
    fn.line(3);
    const zk::Value builder = zk::New(fn, zkc_Script_GameModeBuilder_code);
    fn.self[var::mGameModeBuilder] = builder;
    const zk::Value mode = fn.self[var::mMode];
    const zk::Value music = zk::global[var::ingameMusicManager];
    const zk::Value panel = fn.self[var::mGamePanel];
    fn.line(4);
    if (mode == 0.0) {
        fn.line(5);
        // The spawner is handed over as a constructor reference, not as a finished object,
        // together with this state and the struct that receives the result. Each later setter is
        // called on what the one before it returned.
        zk::Value chain = fn.callOn(builder, var::SetSpawner, zk::FunctionRef(zkc_Script_SawSpawner_code), 12.0, 128.0, self, out);
        chain = fn.callOn(chain, var::SetShader, panel, zk::Value::Undefined(), out);
        fn.callOn(chain, var::SetCollectibleType, obj::o_TimeCollectible);
        fn.line(6);
        // 60 / 130 is about 0.46, while mode 1 uses 60 / 115, about 0.52, and so has the longer
        // interval.
        zk::On(music)[var::mBeatInterval] = 60.0 / 130.0;
        fn.self[var::mBgMusicBars] = zk::New(fn, zkc_Script_BgMusicBars_code);
    } else if (mode == 1.0) {
        fn.line(8);
        zk::Value chain = fn.callOn(builder, var::SetSpawner, zk::FunctionRef(zkc_Script_SawSpawner_code), 12.0, 128.0, self, out);
        // The one mode that passes a shader object; the other two pass undefined in its place. It
        // is built with the player's saved phantomFX setting as that stands at room start.
        chain = fn.callOn(chain, var::SetShader, panel, zk::New(fn, zkc_Script_MonochromePanel_code, Save(var::phantomFX)), out);
        fn.callOn(chain, var::SetCollectibleType, obj::o_TimeCollectible);
        fn.line(9);
        // Made in this mode alone, which is why OnExit tests the member before clearing it.
        fn.self[var::mGlitchPlayerImageSpawner] = zk::New(fn, zkc_Script_GlitchPlayerImageSpawner_code);
        zk::On(music)[var::mBeatInterval] = 60.0 / 115.0;
        fn.self[var::mBgMusicBars] = zk::New(fn, zkc_Script_BgMusicBarsGlitchMode_code);
    } else if (mode == 2.0) {
        fn.line(11);
        zk::Value chain =
            fn.callOn(builder, var::SetSpawner, zk::FunctionRef(zkc_Script_BarrageSawSpawner_code), 20.0, 120.0, self, out);
        chain = fn.callOn(chain, var::SetShader, panel, zk::Value::Undefined(), out);
        chain = fn.callOn(chain, var::SetCollectibleType, obj::o_BarrageCollectible);
        // HypeMultiplier isn't in the constructor's method table; it is wrapped as a function
        // value here and given to the builder. It returns 2 for a true argument and 1 otherwise.
        fn.callOn(chain, var::SetScoreMultiplierFunc, fn.method(zkc_Method_GamePlayState_HypeMultiplier));
        fn.line(12);
        zk::On(music)[var::mBeatInterval] = 60.0 / 130.0;
        fn.self[var::mBgMusicBars] = zk::New(fn, zkc_Script_BgMusicBars_code);
        fn.line(13);
        // Reaches into the player's object, so an o_Player instance has to be in the room by the
        // time this runs.
        fn.callOn(zk::On(obj::o_Player.AsValue())[var::mHyperEmitter].Get(), var::SetVisible, zk::Value::Bool(true));
    }
    fn.line(15);
    fn.self[var::mSawSpawner] = zk::On(out)[var::spawner].Get();
    const zk::Value spawner = fn.self[var::mSawSpawner];
    fn.line(16);
    // The effects manager was built in the constructor without being told the mode, so it gets it
    // here.
    zk::On(fn.self[var::mFXManager].Get())[var::mMode] = mode;
    fn.line(17);
    const zk::Value background = fn.call(fun::layer_background_get_id, fn.call(fun::layer_get_id, ZK_STR("Background")));
    fn.line(18);
    // A saved -1 means no particular tile was chosen and leaves backgroundTile as it is. The
    // change script has to run before the global is read for the layer below, or the layer would
    // be given the earlier value.
    const zk::Value tileChoice = Save(var::backgroundIndex);
    if (tileChoice != -1.0) fn.call(zkc_Script_change_background_tile_specific, 0.0, tileChoice);
    fn.line(19);
    fn.call(fun::layer_background_change, background, zk::global[var::backgroundTile]);
    fn.line(20);
    fn.call(zkc_Script_instance_create, 0.0, 0.0, obj::o_CameraMan);
    fn.line(21);
    // Paired with destroy_pools in OnExit.
    fn.call(zkc_Script_init_pools, mode);
    fn.line(22);
    // On a desktop target all four are undefined and are passed on as such.
    const zk::Value left = fn.self[var::mLeftButton], right = fn.self[var::mRightButton];
    const zk::Value jump = fn.self[var::mJumpButton], zone = fn.self[var::mMovementZone];
    fn.call(zkc_Script_init_basic_buttons, left, right, jump, zone);
    fn.line(23);
    // Testing the jump button is enough for the zone too, because the constructor makes both or
    // neither. Only the second element of each scale is changed, and the member is named
    // hitboxScale on the button but mHitboxScale on the zone.
    if (!fn.call(zkc_Script_is_tate_mode) && Defined(fn, jump)) {
        zk::On(jump)[var::hitboxScale][1] = 2.0;
        zk::On(zone)[var::mHitboxScale][1] = 2.0;
    }
    fn.line(27);
    const zk::Value pause = fn.self[var::mPauseButton];
    if (Defined(fn, pause)) {
        fn.line(28);
        // Input is ignored just for the single Update below, which runs once the anchors and
        // offset are in place, and is turned back on straight after it.
        zk::On(pause)[var::ignoreInput] = zk::Value::Bool(true);
        zk::On(pause)[var::hAnchor] = zk::Int64(2);
        zk::On(pause)[var::vAnchor] = zk::Int64(0);
        fn.line(29);
        // Half of the vertical screen offset is added to the second element only. With an offset
        // of 20 the pair is 13 and 23, or 23 and 33 in tate mode.
        const double inset = fn.call(zkc_Script_is_tate_mode) ? 23.0 : 13.0;
        zk::Value offset = zk::NewArray();
        zk::Store(offset, 0, inset);
        zk::Store(offset, 1, inset + fn.call(zkc_Script_get_offset_y) / 2.0);
        zk::On(pause)[var::offset] = offset;
        fn.line(30);
        fn.callOn(pause, var::Update, 0.0);
        zk::On(pause)[var::ignoreInput] = zk::Value::Bool(false);
    }
    fn.line(32);
    fn.callOn(spawner, var::OnRoomStart);
    fn.line(33);
    // The top of the stack is the last entry, so with three states it is index 2. If another state
    // lies on top of this one, mJustStarted stays true and the first OnResume announces the start
    // instead.
    const zk::Value states = zk::On(zk::global[var::gameStateManager].Get())[var::mStates];
    const zk::Value top = fn.call(fun::ds_list_find_value, states, fn.call(fun::ds_list_size, states) - 1.0);
    if (top == self) {
        fn.line(34);
        fn.self[var::mJustStarted] = zk::Value::Bool(false);
        PostRoundStarted(fn);
    }
    fn.line(36);
    const zk::Value clouds = fn.self[var::mCloudRenderer];
    // Moves the clouds on by 200 updates at once, so the round doesn't open on the renderer's
    // freshly built state.
    for (int32_t i = 0; i < 200; ++i) fn.callOn(clouds, var::Update);
    fn.line(37);
    // x is the left edge, so half of the scaled width is taken from the centre: 70 at scale 1, or
    // 85.75 at 1.225. This replaces the position given in the constructor, which knew neither the
    // scale nor the vertical offset.
    zk::On(panel)[var::y] = kPanelTop + fn.call(zkc_Script_get_offset_y);
    zk::On(panel)[var::x] = fn.call(zkc_Script_get_screen_center_x) -
                            zk::On(panel)[var::width].Get() / 2.0 * fn.self[var::mPanelScale].Get();
    fn.line(38);
    // A saved -2 is reported as it is; for other values the event carries the index the spawner
    // holds.
    const zk::Value blade = Save(var::sawbladeIndex) == -2.0 ? zk::Value(-2.0) : zk::On(spawner)[var::mSawbladeIndex].Get();
    Post(fn, GameEvent::ROUND_STARTED,
         zk::Struct{{var::charIndex, zk::On(obj::o_Player.AsValue())[var::mCharIndex].Get()},
                    {var::sawbladeIndex, blade},
                    {var::bgIndex, fn.self[var::mBgIndex].Get()}});
    fn.line(39);
    // Inside the with block fn.self is the border instance, not this state. Where no border exists
    // the body doesn't run, so no target check is needed.
    ZK_WITH(obj::o_ScreenBorder.AsValue()) fn.callValue(fn.self[var::FadeIn].Get());
}

// OnEnter = function() { room_goto(rm_play); };
ZK_METHOD(GamePlayState, OnEnter) {
    // The room change takes effect only after the current event ends, so nothing OnRoomStart
    // builds can be used yet when this returns.
    fn.line(1);
    fn.call(fun::room_goto, rm::rm_play);
}

// OnExit = function() {
//     mSawSpawner.Cleanup(); mCloudRenderer.Cleanup(); mGamePanel.Cleanup();
//     global.leftButton = undefined; global.rightButton = undefined; global.jumpButton = undefined;
//     destroy_pools();
//     mSawSpawner = undefined; ... (the members released in order)
//     mGameModeBuilder.Cleanup(); mGameModeBuilder = undefined;
//     with (o_ScreenBorder) Reset();
// };
ZK_METHOD(GamePlayState, OnExit) {
    // The Cleanup calls need the members still set, so they come before the loop that clears them.
    // The spawner and the builder are undefined until OnRoomStart has run, so this method relies
    // on that having happened. The panel's Cleanup frees its drawing surface, which dropping the
    // reference alone would not do.
    fn.line(2);
    fn.callOn(fn.self[var::mSawSpawner].Get(), var::Cleanup);
    fn.callOn(fn.self[var::mCloudRenderer].Get(), var::Cleanup);
    fn.callOn(fn.self[var::mGamePanel].Get(), var::Cleanup);
    fn.line(3);
    zk::global[var::leftButton] = zk::Value::Undefined();
    zk::global[var::rightButton] = zk::Value::Undefined();
    zk::global[var::jumpButton] = zk::Value::Undefined();
    fn.line(4);
    fn.call(zkc_Script_destroy_pools);
    fn.line(5);
    // A new member that refers to one of the round's pieces belongs in this list, or the state
    // would keep holding it after the exit. Clearing one that is already undefined, as the
    // controls are on desktop, changes nothing.
    for (const zk::VariableName* name :
         {&var::mSawSpawner, &var::mCloudRenderer, &var::mGamePanel, &var::mBgMusicBars, &var::mFXManager,
          &var::mScoreDisplay, &var::mComboText, &var::mScoreMultiplierText, &var::mLeftButton, &var::mRightButton,
          &var::mJumpButton, &var::mMovementZone, &var::mPauseButton})
        fn.self[*name] = zk::Value::Undefined();
    if (Defined(fn, fn.self[var::mGlitchPlayerImageSpawner].Get()))
        fn.self[var::mGlitchPlayerImageSpawner] = zk::Value::Undefined();
    fn.line(6);
    fn.callOn(fn.self[var::mGameModeBuilder].Get(), var::Cleanup);
    fn.self[var::mGameModeBuilder] = zk::Value::Undefined();
    fn.line(7);
    // The border is reset, not destroyed; the constructor of a later round finds it and doesn't
    // create a second one.
    ZK_WITH(obj::o_ScreenBorder.AsValue()) fn.callValue(fn.self[var::Reset].Get());
}

// OnPause = function() {
//     if (mJumpButton != undefined) { mJumpButton.activateOnDrag = false; mMovementZone.activateOnDrag = false; }
//     adjust_button_margin(mMovementZone, mJumpButton);
// };
ZK_METHOD(GamePlayState, OnPause) {
    fn.line(2);
    const zk::Value jump = fn.self[var::mJumpButton], zone = fn.self[var::mMovementZone];
    // The one test covers the zone as well. The margin script below it runs on either target, with
    // undefined arguments on desktop.
    if (Defined(fn, jump)) {
        zk::On(jump)[var::activateOnDrag] = zk::Value::Bool(false);
        zk::On(zone)[var::activateOnDrag] = zk::Value::Bool(false);
    }
    fn.line(3);
    fn.call(zkc_Script_adjust_button_margin, zone, jump);
}

// OnResume = function() {
//     if (mJustStarted) { mJustStarted = false; trigger_event(4, { mode: mMode }); }
//     reset_button_margin(mMovementZone, mJumpButton);
// };
ZK_METHOD(GamePlayState, OnResume) {
    fn.line(2);
    // True here only if the start has not been announced yet, as when the room started with
    // another state on top. Later resumes skip this and just reset the margins.
    if (fn.self[var::mJustStarted].Get()) {
        fn.self[var::mJustStarted] = zk::Value::Bool(false);
        PostRoundStarted(fn);
    }
    fn.line(3);
    fn.call(zkc_Script_reset_button_margin, fn.self[var::mMovementZone].Get(), fn.self[var::mJumpButton].Get());
}

// function GamePlayState(mode = 0) : GameState() constructor {
//     static AdjustPanelScale = ...; (OnRoomStart, OnEnter, OnUpdate, OnExit, OnPause, OnResume, OnEvent, OnDraw, OnResize)
//     mName = "GamePlayState"; mMode = mode; (the members in order)
//     if (is_targeting_desktop()) { if (!instance_exists(o_ScreenBorder)) instance_create(0, 0, o_ScreenBorder); }
//     else { mLeftButton = new UIButton(...); ... mPauseButton = new UIButton(...); }
//     mPanelScale = 1; AdjustPanelScale();
// }
ZK_CONSTRUCTOR(GamePlayState) {
    fn.constructor(zkc_Script_GameState_code, {{var::AdjustPanelScale, zkc_Method_GamePlayState_AdjustPanelScale},
                                               {var::OnRoomStart, zkc_Method_GamePlayState_OnRoomStart},
                                               {var::OnEnter, zkc_Method_GamePlayState_OnEnter},
                                               {var::OnUpdate, zkc_Method_GamePlayState_OnUpdate},
                                               {var::OnExit, zkc_Method_GamePlayState_OnExit},
                                               {var::OnPause, zkc_Method_GamePlayState_OnPause},
                                               {var::OnResume, zkc_Method_GamePlayState_OnResume},
                                               {var::OnEvent, zkc_Method_GamePlayState_OnEvent},
                                               {var::OnDraw, zkc_Method_GamePlayState_OnDraw},
                                               {var::OnResize, zkc_Method_GamePlayState_OnResize}});
    fn.line(3);
    fn.self[var::mName] = ZK_STR("GamePlayState");
    // A missing mode becomes 0, which takes the first branch in OnRoomStart.
    fn.self[var::mMode] = fn.call(fun::is_undefined, fn.arg(0)) ? zk::Int64(0) : fn.arg(0);
    fn.line(4);
    fn.self[var::mFXManager] = zk::New(fn, zkc_Script_FXManager_code);
    // The 70 is half of kPanelWidth, which centres the panel at scale 1; OnRoomStart places it
    // again with the real scale.
    fn.self[var::mGamePanel] = zk::New(fn, zkc_Script_GamePanel_code, fn.call(zkc_Script_get_screen_center_x) - 70.0,
                                       kPanelTop, kPanelWidth, kPanelHeight);
    fn.self[var::mCloudRenderer] = zk::New(fn, zkc_Script_CloudRenderer_code);
    fn.self[var::mBgMusicBars] = zk::Value::Undefined();
    fn.line(5);
    fn.self[var::mScoreDisplay] = zk::New(fn, zkc_Script_ScoreDisplay_code);
    fn.self[var::mSawSpawner] = zk::Value::Undefined();
    fn.self[var::mGameModeBuilder] = zk::Value::Undefined();
    fn.self[var::mGlitchPlayerImageSpawner] = zk::Value::Undefined();
    fn.line(6);
    fn.self[var::mScore] = 0.0;
    fn.self[var::mSawbladeJumpedOverCount] = 0.0;
    fn.self[var::mGameIsRunning] = zk::Value::Bool(true);
    fn.self[var::mFrameElapsed] = 0.0;
    fn.line(7);
    fn.self[var::mComboText] = zk::New(fn, zkc_Script_FlavorText_code, 70.0, 158.0, 134.0);
    fn.self[var::mScoreMultiplierText] = zk::New(fn, zkc_Script_ScoreMultiplierText_code, 70.0, 166.0, 154.0);
    fn.self[var::mPanelYOffset] = 0.0;
    fn.line(8);
    // Zero or more is a background the player picked; a negative value draws a random unlocked
    // one. The choice is made once here, and OnRoomStart reports it as bgIndex.
    const zk::Value chosen = Save(var::gameBackgroundIndex);
    fn.self[var::mBgIndex] = chosen >= 0.0 ? chosen : fn.call(zkc_Script_background_get_random_unlocked);
    fn.self[var::mBgOffset] = 0.0;
    fn.line(9);
    fn.self[var::mDrawDeathQuad] = zk::Value::Bool(false);
    fn.self[var::mJustStarted] = zk::Value::Bool(true);
    fn.self[var::mDisplayWarning] = zk::Value::Bool(false);
    fn.self[var::mDisplayWarningElapsed] = 0.0;
    fn.self[var::mDisplayWarningX] = 0.0;
    fn.self[var::mDisplayWarningInvisible] = zk::Value::Bool(false);
    fn.self[var::mDisplayWarningInvisibleElapsed] = 0.0;
    fn.line(10);
    // Set on both targets before the branch below, so that on desktop the members exist and the
    // later checks read undefined.
    for (const zk::VariableName* name :
         {&var::mLeftButton, &var::mRightButton, &var::mJumpButton, &var::mMovementZone, &var::mPauseButton})
        fn.self[*name] = zk::Value::Undefined();
    fn.line(11);
    if (fn.call(zkc_Script_is_targeting_desktop)) {
        fn.line(12);
        if (!fn.call(fun::instance_exists, obj::o_ScreenBorder))
            fn.call(zkc_Script_instance_create, 0.0, 0.0, obj::o_ScreenBorder);
    } else {
        fn.line(14);
        // Kept in locals because the movement zone is built from these same two button objects,
        // not from copies of its own.
        const zk::Value left = NewButton(fn, spr::s_ButtonLeft, spr::s_ButtonLeftDown);
        const zk::Value right = NewButton(fn, spr::s_ButtonRight, spr::s_ButtonRightDown);
        fn.self[var::mLeftButton] = left;
        fn.self[var::mRightButton] = right;
        fn.self[var::mJumpButton] = NewButton(fn, spr::s_ButtonJump, spr::s_ButtonJumpDown);
        fn.line(17);
        fn.self[var::mMovementZone] = zk::New(fn, zkc_Script_MovementInputZone_code, 0.0, 0.0, left, right);
        fn.self[var::mPauseButton] = NewButton(fn, spr::s_ButtonPause, spr::s_ButtonPauseDown);
    }
    fn.line(20);
    // A starting value only: AdjustPanelScale sets the member again at once, to 1 or 1.225.
    fn.self[var::mPanelScale] = 1.0;
    fn.callOn(fn.self.AsValue(), var::AdjustPanelScale);
}
