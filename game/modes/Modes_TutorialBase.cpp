// `BaseTutorialState`, what the four tutorial steps share: the tutorial room
// entered anew for every step, the camera, pools, pre-warmed clouds and the
// on-screen buttons at room start; the frame update of the managers, panel,
// clouds, entities and buttons; the play area drawn into the panel's surface
// with the step's instruction over it; the bus messages handed to the three
// managers; and the timed move to the next step through the cloud wipe.
// Steps fill in OnLateRoomStart, OnPostUpdate, DrawIntoSurface and OnPostDraw.
#include "content/Game_Assets.h"
#include "framework/Framework.h"
#include "modes/Modes.h"
#include "tween/Tween.h"
#include "widgets/Widgets.h"

// Builds one game state whose method table contains empty hooks that a step can replace, with its
// shared data in members set by the constructor. OnEnter only asks for the room; whatever has to
// live in that room waits for OnRoomStart. Each frame OnUpdate advances the simulation, and OnDraw
// paints the world between the panel's BeginDraw and EndDraw, leaving the buttons outside. Leaving
// is a chain of callbacks: ToNextRoom starts a tween, Covering pushes the wipe when it ends, and
// Leave swaps in the state built from mNextState. OnExit gives back the surfaces and pools.
ZK_VARIABLE(dt)
ZK_VARIABLE(dt2)
ZK_VARIABLE(dtModifier)
ZK_VARIABLE(gameStateManager)
ZK_VARIABLE(ingameMusicManager)
ZK_VARIABLE(sfxManager)
ZK_VARIABLE(backgrounds)
ZK_VARIABLE(textManager)
ZK_VARIABLE(bgColor)
ZK_VARIABLE(cloudColor)
ZK_VARIABLE(mLocale)
ZK_VARIABLE(width)
ZK_VARIABLE(height)
ZK_VARIABLE(activateOnDrag)
ZK_VARIABLE(mFXManager)
ZK_VARIABLE(mGamePanel)
ZK_VARIABLE(mCloudRenderer)
ZK_VARIABLE(mDrawCloud)
ZK_VARIABLE(mInstructionText)
ZK_VARIABLE(mTextWobbleElapsed)
ZK_VARIABLE(mNextRoomDelay)
ZK_VARIABLE(mLeftButton)
ZK_VARIABLE(mRightButton)
ZK_VARIABLE(mJumpButton)
ZK_VARIABLE(mMovementZone)
ZK_VARIABLE(mNextState)
ZK_VARIABLE(mPausePhysics)
ZK_VARIABLE(mPanelScale)
ZK_VARIABLE(AdjustPanelScale)
ZK_VARIABLE(ToNextRoom)
ZK_VARIABLE(OnLateRoomStart)
ZK_VARIABLE(OnRoomStart)
ZK_VARIABLE(OnEnter)
ZK_VARIABLE(OnUpdate)
ZK_VARIABLE(OnExit)
ZK_VARIABLE(OnPause)
ZK_VARIABLE(OnResume)
ZK_VARIABLE(OnEvent)
ZK_VARIABLE(DrawText)
ZK_VARIABLE(DrawIntoSurface)
ZK_VARIABLE(OnDraw)
ZK_VARIABLE(OnPostUpdate)
ZK_VARIABLE(OnPostDraw)
ZK_VARIABLE(Update)
ZK_VARIABLE(Draw)
ZK_VARIABLE(BeginDraw)
ZK_VARIABLE(EndDraw)
ZK_VARIABLE(Cleanup)
ZK_VARIABLE(PushState)
ZK_VARIABLE(PopState)
ZK_VARIABLE(ChangeState)
ZK_BUILTIN_VARIABLE(x)
ZK_BUILTIN_VARIABLE(y)
ZK_BUILTIN_VARIABLE(sprite_index)
ZK_BUILTIN_VARIABLE(image_index)
ZK_BUILTIN_VARIABLE(image_speed)
ZK_BUILTIN_VARIABLE(image_xscale)
ZK_BUILTIN_VARIABLE(image_yscale)
ZK_BUILTIN_VARIABLE(image_angle)
ZK_BUILTIN_VARIABLE(image_blend)
ZK_BUILTIN_VARIABLE(image_alpha)
ZK_FUNCTION(is_undefined)
ZK_FUNCTION(room_goto)
ZK_FUNCTION(gpu_set_blendmode_ext_sepalpha)
ZK_FUNCTION(draw_set_halign)
ZK_FUNCTION(draw_set_valign)
ZK_FUNCTION(shader_set)
ZK_FUNCTION(shader_reset)
ZK_FUNCTION(round)
ZK_FUNCTION(sin)
ZK_DECLARE_SCRIPT(FXManager);
ZK_DECLARE_SCRIPT(CloudRenderer);
ZK_DECLARE_SCRIPT(TransitOutState);
ZK_DECLARE_SCRIPT(MovementInputZone);
ZK_DECLARE_SCRIPT(init_basic_buttons);
ZK_DECLARE_SCRIPT(draw_basic_buttons);
ZK_DECLARE_SCRIPT(update_physics);
ZK_DECLARE_SCRIPT(is_tate_mode);
ZK_DECLARE_SCRIPT(is_targeting_desktop);
ZK_DECLARE_SCRIPT(is_rendering_in_mfi_controller_mode);
ZK_DECLARE_SCRIPT(draw_sprite_special);
ZK_DECLARE_SCRIPT(DoTween);
ZK_DECLARE_METHOD(BaseTutorialState, Covering);
ZK_DECLARE_METHOD(BaseTutorialState, Leave);

namespace {
// The panel's top edge below the view's top, its size, and the scale of the
// vertical layout and of a desktop target.
constexpr double kPanelTop = 26, kPanelWidth = 140, kPanelHeight = 190, kLargeScale = 1.225;
// The instruction's yellow and the shadow's dark grey.
constexpr double kTextColour = 2411485, kShadowColour = 1710618;

// Only undefined fails this test, so 0 and false count as defined.
bool Defined(const zk::Call& fn, const zk::Value& value) { return !fn.call(fun::is_undefined, value); }
zk::Value NewButton(zk::Call& fn, zk::SpriteId normal, zk::SpriteId second) {
    return zk::New(fn, zkc_Script_UIButton_code, normal, second);
}

// mGamePanel.x = get_screen_center_x() - mGamePanel.width / 2 * mPanelScale; mGamePanel.y = 26 + get_offset_y();
void PlacePanel(zk::Call& fn) {
    // Runs at room start and again on every update, so a changed offset or scale moves the panel
    // without further work.
    const zk::Value panel = fn.self[var::mGamePanel];
    const zk::Value offset = fn.call(zkc_Script_get_offset_y);
    // The half width is scaled so that the enlarged panel stays centred: at scale 1 the left edge
    // lies 70 left of the centre, at 1.225 it lies 85.75 left. The top edge does not depend on the
    // scale.
    zk::On(panel)[var::x] = fn.call(zkc_Script_get_screen_center_x) -
                            zk::On(panel)[var::width].Get() / 2.0 * fn.self[var::mPanelScale].Get();
    zk::On(panel)[var::y] = kPanelTop + offset;
}

// draw_sprite_special(sprite_index, frame, x, y, image_xscale, ...) of the instance in fn.self.
void DrawOwn(zk::Call& fn, const zk::Value& frame, const zk::Value& x, const zk::Value& y, const zk::Value& alpha) {
    // Reads the sprite, scales, angle and blend from fn.self, so it must be called inside a
    // ZK_WITH block, where fn.self is the instance. Frame, position and alpha are arguments
    // because some callers round or replace them.
    fn.call(zkc_Script_draw_sprite_special, fn.self[var::sprite_index].Get(), frame, x, y, fn.self[var::image_xscale].Get(),
            fn.self[var::image_yscale].Get(), fn.self[var::image_angle].Get(), fn.self[var::image_blend].Get(), alpha);
}
}  // namespace

namespace modes {
// The instruction's outline width: 4 in the default locale, 2.25 in the two
// Chinese ones, 2 in every other.
double TutorialOutlineWidth(double locale) {
    if (locale == 0) return 4;
    if (locale == 7 || locale == 8) return 2.25;
    return 2;
}
}  // namespace modes

// AdjustPanelScale = function() {
//     mPanelScale = is_tate_mode() ? 1.225 : 1;
//     if (is_targeting_desktop()) mPanelScale = 1.225;
// };
ZK_METHOD(BaseTutorialState, AdjustPanelScale) {
    fn.line(2);
    // Either condition is enough for the large scale, and 1 remains only when both fail. At 1.225
    // the 140 by 190 panel covers 171.5 by 232.75.
    fn.self[var::mPanelScale] = fn.call(zkc_Script_is_tate_mode) ? kLargeScale : 1.0;
    fn.line(3);
    if (fn.call(zkc_Script_is_targeting_desktop)) fn.self[var::mPanelScale] = kLargeScale;
}

// ToNextRoom = function(delay = 0.5) {
//     DoTween(self, EaseOutBack, 0, delay, "mNextRoomDelay", 0, 1, function() {
//         trigger_event(28, noone);
//         gameStateManager.PushState(new TransitOutState(Leave));
//     });
// };
ZK_METHOD(BaseTutorialState, ToNextRoom) {
    // An omitted delay arrives as undefined and becomes 0.5; an explicit 0 is kept.
    const zk::Value delay = fn.call(fun::is_undefined, fn.arg(0)) ? zk::Value(0.5) : fn.arg(0);
    fn.line(2);
    // The tween serves as a timer: nothing here reads mNextRoomDelay, and the work happens in the
    // Covering callback at its end.
    fn.call(zkc_Script_DoTween, fn.self.AsValue(), zk::FunctionRef(zkc_Script_EaseOutBack_code), 0.0, delay,
            ZK_STR("mNextRoomDelay"), 0.0, 1.0, fn.method(zkc_Method_BaseTutorialState_Covering));
}

// The tween's end: event 28, and the wipe that covers the screen.
ZK_METHOD(BaseTutorialState, Covering) {
    fn.line(3);
    Post(fn, GameEvent::TRANSITION_STARTED);
    fn.line(4);
    // Leave is handed over as a method bound to this state, so it can still read mNextState when
    // the wipe calls it.
    fn.callOn(zk::global[var::gameStateManager].Get(), var::PushState,
              zk::New(fn, zkc_Script_TransitOutState_code, fn.method(zkc_Method_BaseTutorialState_Leave)));
}

// Leave = function() { gameStateManager.PopState(); gameStateManager.ChangeState(new mNextState()); };
ZK_METHOD(BaseTutorialState, Leave) {
    // Both values are read before the stack changes, so nothing that PopState sets off can alter
    // which state is built.
    const zk::Value next = fn.self[var::mNextState];
    const zk::Value manager = zk::global[var::gameStateManager];
    fn.line(2);
    // The wipe pushed by Covering is on top and has to go first; otherwise ChangeState would act
    // on the wipe instead of on this step.
    fn.callOn(manager, var::PopState);
    fn.line(3);
    // mNextState holds a constructor, not an instance, so the next state is built only now,
    // without arguments.
    fn.callOn(manager, var::ChangeState, fn.call(fun::NewZKCObject, next));
}

// One empty body stands behind OnLateRoomStart, OnResume, DrawIntoSurface, OnPostUpdate and
// OnPostDraw, so callers need not test whether a step has filled them in.
ZK_METHOD(BaseTutorialState, Hook) {}

// OnRoomStart = function() {
//     instance_create(0, 0, o_CameraMan); init_pools();
//     repeat (200) mCloudRenderer.Update();
//     OnLateRoomStart();
//     init_basic_buttons(mLeftButton, mRightButton, mJumpButton, mMovementZone);
//     (the panel placed)
// };
ZK_METHOD(BaseTutorialState, OnRoomStart) {
    fn.line(2);
    fn.call(zkc_Script_instance_create, 0.0, 0.0, obj::o_CameraMan);
    fn.line(3);
    // The pools come before OnLateRoomStart, so a step can already use them there.
    fn.call(zkc_Script_init_pools);
    fn.line(4);
    const zk::Value clouds = fn.self[var::mCloudRenderer];
    // All 200 updates run before the first draw, so the clouds are already under way when the room
    // appears.
    for (int32_t i = 0; i < 200; ++i) fn.callOn(clouds, var::Update);
    fn.line(5);
    // The hook runs before the buttons are set up, so a step can still change the button members
    // and the call below receives the changed values. The panel has not been placed yet at this
    // point.
    fn.callOn(fn.self.AsValue(), var::OnLateRoomStart);
    fn.line(6);
    // On a desktop target the constructor leaves these four members undefined, and they are passed
    // on as they are.
    fn.call(zkc_Script_init_basic_buttons, fn.self[var::mLeftButton].Get(), fn.self[var::mRightButton].Get(),
            fn.self[var::mJumpButton].Get(), fn.self[var::mMovementZone].Get());
    fn.line(7);
    // The constructor placed the panel for scale 1 and without an offset; this corrects it before
    // the first update.
    PlacePanel(fn);
}

// OnEnter = function() { room_goto(rm_tutorial); };
ZK_METHOD(BaseTutorialState, OnEnter) {
    fn.line(1);
    // The room changes only after the current event ends, so nothing for the tutorial room can be
    // created here.
    fn.call(fun::room_goto, rm::rm_tutorial);
}

// OnUpdate = function() { (its eight steps) };
ZK_METHOD(BaseTutorialState, OnUpdate) {
    fn.line(2);
    fn.callOn(zk::global[var::sfxManager].Get(), var::Update);
    fn.callOn(zk::global[var::ingameMusicManager].Get(), var::Update);
    fn.line(3);
    fn.self[var::mTextWobbleElapsed] += zk::global[var::dt2].Get();
    fn.line(4);
    // A dt of exactly 0 stops the animations; any other dt plays them at dtModifier, so a modifier
    // of 0.5 gives half speed. The value is worked out before the loop, in which fn.self is the
    // entity.
    const zk::Value speed = zk::global[var::dt].Get() == 0.0 ? zk::Value(0.0) : zk::global[var::dtModifier].Get();
    // Written on every update, which also undoes the 0 set by OnPause, so OnResume can stay empty.
    ZK_WITH(obj::o_PhysicsEntity.AsValue()) fn.self[var::image_speed] = speed;
    fn.line(5);
    PlacePanel(fn);
    fn.line(6);
    fn.callOn(fn.self[var::mGamePanel].Get(), var::Update);
    fn.callOn(fn.self[var::mCloudRenderer].Get(), var::Update);
    fn.line(7);
    // mPausePhysics holds back only the entities and the physics step; sound, clouds, text wobble,
    // buttons and OnPostUpdate carry on.
    if (!fn.self[var::mPausePhysics].Get()) {
        // Every entity finishes its own Update before the single physics step that follows.
        ZK_WITH(obj::o_PhysicsEntity.AsValue()) fn.callValue(fn.self[var::Update].Get());
        fn.call(zkc_Script_update_physics);
    }
    fn.line(8);
    fn.call(zkc_Script_update_basic_buttons, fn.self[var::mLeftButton].Get(), fn.self[var::mRightButton].Get(),
            fn.self[var::mJumpButton].Get(), fn.self[var::mMovementZone].Get());
    fn.line(9);
    // Comes last, so a step sees this frame's entity and button state, and it runs even while
    // physics is paused.
    fn.callOn(fn.self.AsValue(), var::OnPostUpdate);
}

// The step's panel surface and cloud surface go with it (the play state
// releases both the same way), then the pools.
// OnExit = function() { mGamePanel.Cleanup(); mCloudRenderer.Cleanup(); destroy_pools(); };
ZK_METHOD(BaseTutorialState, OnExit) {
    fn.line(2);
    // Surfaces are not freed along with the struct that holds them, so both owners must be cleaned
    // up explicitly.
    fn.callOn(fn.self[var::mGamePanel].Get(), var::Cleanup);
    fn.callOn(fn.self[var::mCloudRenderer].Get(), var::Cleanup);
    fn.line(3);
    fn.call(zkc_Script_destroy_pools);
}

// OnPause = function() { with (o_PhysicsEntity) image_speed = 0; };
ZK_METHOD(BaseTutorialState, OnPause) {
    fn.line(2);
    // Stops only the sprite animation; the next OnUpdate writes the speed again.
    ZK_WITH(obj::o_PhysicsEntity.AsValue()) fn.self[var::image_speed] = 0.0;
}

// OnEvent = function(msg) { ingameMusicManager.OnEvent(msg); sfxManager.OnEvent(msg); mFXManager.OnEvent(msg); };
ZK_METHOD(BaseTutorialState, OnEvent) {
    fn.line(2);
    fn.callOn(zk::global[var::ingameMusicManager].Get(), var::OnEvent, fn.arg(0));
    fn.callOn(zk::global[var::sfxManager].Get(), var::OnEvent, fn.arg(0));
    // The effects manager belongs to this state, while the two sound managers above are global and
    // shared with other states.
    fn.callOn(fn.self[var::mFXManager].Get(), var::OnEvent, fn.arg(0));
}

// DrawText = function() { (the shadow 4 pixels below, then the yellow text, both wobbling) };
ZK_METHOD(BaseTutorialState, DrawText) {
    fn.line(2);
    fn.call(zkc_Script_draw_set_font_localized);
    // Alignment 1 in both directions centres the text on the point given, so cx and cy below are
    // its middle.
    fn.call(fun::draw_set_halign, 1.0);
    fn.call(fun::draw_set_valign, 1.0);
    fn.line(3);
    // 420 and 570 are three times the panel's 140 and 190, so these figures must follow if the
    // panel's size changes. The text's middle is at 210, 240, which is 45 above the centre.
    constexpr double scale = 1.5, cx = 420.0 / 2, cy = 570.0 / 2 - 45;
    const zk::Value w = fn.self[var::mTextWobbleElapsed];
    // The sway reaches 3 sideways and 2.5 up and down. The differing speeds, 5 and 4, make the
    // text trace a loop rather than a straight line; the path repeats after about 6.28 of elapsed
    // time.
    const zk::Value dx = fn.call(fun::sin, w * 5.0) * 3.0, dy = fn.call(fun::sin, w * 4.0) * 2.5;
    fn.line(4);
    const double outline =
        modes::TutorialOutlineWidth(zk::On(zk::global[var::textManager].Get())[var::mLocale].Get().Real());
    const zk::Value text = fn.self[var::mInstructionText];
    fn.line(5);
    // The shadow goes first so that the yellow text covers it, and both use the same dx and dy to
    // keep their distance. The wrap width is divided by the scale: 390 / 1.5 = 260, which is 390
    // again once enlarged.
    fn.call(zkc_Script_draw_outline_text_ext_localized, dx + cx, dy + (cy + 4), text, 30.0, 390.0 / scale, scale,
            kShadowColour, outline);
    fn.line(6);
    fn.call(zkc_Script_draw_outline_text_ext_localized, dx + cx, dy + cy, text, 30.0, 390.0 / scale, scale, kTextColour,
            outline);
}

// OnDraw = function() { (its fourteen steps) };
ZK_METHOD(BaseTutorialState, OnDraw) {
    fn.line(2);
    // Colour is blended with the first pair of factors and alpha with the second, since the
    // drawing goes into a surface that has its own alpha.
    fn.call(fun::gpu_set_blendmode_ext_sepalpha, 5.0, 6.0, 5.0, 11.0);
    const zk::Value panel = fn.self[var::mGamePanel];
    fn.line(3);
    // From here to EndDraw everything lands in the panel's surface, in panel coordinates and from
    // back to front.
    fn.callOn(panel, var::BeginDraw);
    fn.line(4);
    const zk::Value bg = zk::At(zk::global[var::backgrounds], 0);
    fn.line(5);
    // The fill is opaque and spans the panel's whole width and height, so it also covers what the
    // last frame left in the surface.
    fn.call(zkc_Script_draw_sprite_special, spr::s_Pixel, 0.0, 0.0, 0.0, zk::On(panel)[var::width].Get(),
            zk::On(panel)[var::height].Get(), 0.0, zk::At(zk::On(bg)[var::bgColor].Get(), 0), 1.0);
    fn.line(6);
    // The flag hides the clouds only; OnUpdate keeps moving them.
    if (fn.self[var::mDrawCloud].Get())
        fn.callOn(fn.self[var::mCloudRenderer].Get(), var::Draw, zk::At(zk::On(bg)[var::cloudColor].Get(), 0));
    fn.line(7);
    // Trails are drawn before all saws, so no trail covers a saw.
    ZK_WITH(obj::o_SawTrail.AsValue())
    DrawOwn(fn, fn.self[var::image_index].Get(), fn.self[var::x].Get(), fn.self[var::y].Get(), fn.self[var::image_alpha].Get());
    ZK_WITH(obj::o_Saw.AsValue())
    DrawOwn(fn, fn.self[var::image_index].Get(), fn.self[var::x].Get(), fn.self[var::y].Get(), fn.self[var::image_alpha].Get());
    fn.line(8);
    // Frame 1 of every collectible is drawn before frame 0 of any, so where two overlap, the back
    // layer of one never hides the front of the other. Positions are rounded to whole units.
    for (double frame : {1.0, 0.0}) {
        ZK_WITH(obj::o_TimeCollectible.AsValue())
        DrawOwn(fn, frame, fn.call(fun::round, fn.self[var::x].Get()), fn.call(fun::round, fn.self[var::y].Get()),
                fn.self[var::image_alpha].Get());
    }
    fn.line(9);
    // What a step draws here lies over saws and collectibles but under trail effects, players,
    // other effects and the text.
    fn.callOn(fn.self.AsValue(), var::DrawIntoSurface);
    fn.line(10);
    ZK_WITH(obj::o_TrailFx.AsValue()) {
        fn.call(fun::shader_set, shd::sh_Silhouette);
        zk::Value levels = zk::NewArray();
        zk::Store(levels, 0, 0.6);
        zk::Store(levels, 1, 0.7);
        zk::Store(levels, 2, 0.8);
        // Only the alpha used for drawing passes through posterize; the instance's own image_alpha
        // is left alone.
        DrawOwn(fn, fn.self[var::image_index].Get(), fn.call(fun::round, fn.self[var::x].Get()),
                fn.call(fun::round, fn.self[var::y].Get()),
                fn.call(zkc_Script_posterize, levels, fn.self[var::image_alpha].Get()));
        // Without the reset, the players, effects and text drawn next would go through the
        // silhouette shader too.
        fn.call(fun::shader_reset);
    }
    fn.line(11);
    ZK_WITH(obj::o_Player.AsValue()) fn.callValue(fn.self[var::Draw].Get());
    ZK_WITH(obj::o_BaseFx.AsValue()) fn.callValue(fn.self[var::Draw].Get());
    fn.line(12);
    // The text is drawn over the entities but still inside the surface, so it belongs to the
    // panel's picture.
    fn.callOn(fn.self.AsValue(), var::DrawText);
    fn.line(13);
    fn.callOn(panel, var::EndDraw, fn.self[var::mPanelScale].Get());
    fn.line(14);
    // Drawn after EndDraw, so the buttons are not part of the panel's surface. Testing the left
    // button is enough because the constructor creates all of them or none.
    if (!fn.call(zkc_Script_is_rendering_in_mfi_controller_mode) && Defined(fn, fn.self[var::mLeftButton].Get()))
        fn.call(zkc_Script_draw_basic_buttons, fn.self[var::mLeftButton].Get(), fn.self[var::mRightButton].Get(),
                fn.self[var::mJumpButton].Get());
    fn.line(15);
    fn.callOn(fn.self.AsValue(), var::OnPostDraw);
}

// function BaseTutorialState() : GameState() constructor {
//     static (AdjustPanelScale ... OnPostDraw);
//     mFXManager = new FXManager(); mGamePanel = new GamePanel(get_screen_center_x() - 70, 26, 140, 190);
//     mCloudRenderer = new CloudRenderer(); mDrawCloud = true; mInstructionText = "DEFAULT";
//     mTextWobbleElapsed = 0; mNextRoomDelay = 0; (the buttons unless on a desktop target)
//     mNextState = GamePlayState; mPausePhysics = false; mPanelScale = 1; AdjustPanelScale();
// }
ZK_CONSTRUCTOR(BaseTutorialState) {
    // The methods are bound by name and called through the instance, so a step's own version of a
    // hook is the one that OnUpdate, OnDraw and OnRoomStart reach.
    fn.constructor(zkc_Script_GameState_code, {{var::AdjustPanelScale, zkc_Method_BaseTutorialState_AdjustPanelScale},
                                               {var::ToNextRoom, zkc_Method_BaseTutorialState_ToNextRoom},
                                               {var::OnLateRoomStart, zkc_Method_BaseTutorialState_Hook},
                                               {var::OnRoomStart, zkc_Method_BaseTutorialState_OnRoomStart},
                                               {var::OnEnter, zkc_Method_BaseTutorialState_OnEnter},
                                               {var::OnUpdate, zkc_Method_BaseTutorialState_OnUpdate},
                                               {var::OnExit, zkc_Method_BaseTutorialState_OnExit},
                                               {var::OnPause, zkc_Method_BaseTutorialState_OnPause},
                                               {var::OnResume, zkc_Method_BaseTutorialState_Hook},
                                               {var::OnEvent, zkc_Method_BaseTutorialState_OnEvent},
                                               {var::DrawText, zkc_Method_BaseTutorialState_DrawText},
                                               {var::DrawIntoSurface, zkc_Method_BaseTutorialState_Hook},
                                               {var::OnDraw, zkc_Method_BaseTutorialState_OnDraw},
                                               {var::OnPostUpdate, zkc_Method_BaseTutorialState_Hook},
                                               {var::OnPostDraw, zkc_Method_BaseTutorialState_Hook}});
    fn.line(3);
    fn.self[var::mFXManager] = zk::New(fn, zkc_Script_FXManager_code);
    // The 70 is half of the panel's width of 140 at scale 1.
    fn.self[var::mGamePanel] = zk::New(fn, zkc_Script_GamePanel_code, fn.call(zkc_Script_get_screen_center_x) - 70.0,
                                       kPanelTop, kPanelWidth, kPanelHeight);
    fn.self[var::mCloudRenderer] = zk::New(fn, zkc_Script_CloudRenderer_code);
    fn.line(4);
    fn.self[var::mDrawCloud] = zk::Value::Bool(true);
    fn.self[var::mInstructionText] = ZK_STR("DEFAULT");
    fn.self[var::mTextWobbleElapsed] = 0.0;
    fn.self[var::mNextRoomDelay] = 0.0;
    fn.line(5);
    // All four members get a value first, because on a desktop target nothing else sets them and
    // reading a missing member would fail.
    for (const zk::VariableName* name : {&var::mLeftButton, &var::mRightButton, &var::mJumpButton, &var::mMovementZone})
        fn.self[*name] = zk::Value::Undefined();
    if (!fn.call(zkc_Script_is_targeting_desktop)) {
        fn.line(6);
        const zk::Value left = NewButton(fn, spr::s_ButtonLeft, spr::s_ButtonLeftDown);
        const zk::Value right = NewButton(fn, spr::s_ButtonRight, spr::s_ButtonRightDown);
        fn.self[var::mLeftButton] = left;
        fn.self[var::mRightButton] = right;
        fn.self[var::mJumpButton] = NewButton(fn, spr::s_ButtonJump, spr::s_ButtonJumpDown);
        // The zone receives the same two button objects that the state holds, not a second pair.
        const zk::Value zone = zk::New(fn, zkc_Script_MovementInputZone_code, 0.0, 0.0, left, right);
        zk::On(zone)[var::activateOnDrag] = zk::Value::Bool(true);
        fn.self[var::mMovementZone] = zone;
    }
    fn.line(10);
    // This is the default successor; a step that leads elsewhere must replace it before Leave
    // runs.
    fn.self[var::mNextState] = zk::FunctionRef(zkc_Script_GamePlayState_code);
    fn.self[var::mPausePhysics] = zk::Value::Bool(false);
    fn.self[var::mPanelScale] = 1.0;
    // Called after mPanelScale has its starting value, and by name, so a replaced AdjustPanelScale
    // takes effect.
    fn.callOn(fn.self.AsValue(), var::AdjustPanelScale);
}
