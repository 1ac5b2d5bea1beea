// The title screen: `TitleState` goes to the title room, starts the menu
// music (event 0) and rains saw blades (`o_TitleSaw`, 1000 of them pooled)
// over the screen; after 2 s it reveals the title art with a flash and
// bobs it, pulsing on the music's beats. "any" after 2.5 s covers the
// screen with the cloud wipe and hands over to the menu; earlier it only
// hurries the reveal. "quit" ends the game except on desktop.
#include "content/Game_Assets.h"
#include "framework/Framework.h"
#include "screens/Screens.h"

#include <cmath>

// Runs the title as a set of clocks advanced by OnUpdate: one times the saw batches, one the
// reveal and the start gate, one the bobbing. OnEnter asks for the room, and OnRoomStart then
// makes the saw pool that the batches draw from, so the room has to start before the first batch
// is due. Saws carry their own methods, which the state calls for each physics entity before the
// physics step. Events come back through OnEvent, where a beat enlarges the art that OnDraw shows
// and OnUpdate shrinks again.
ZK_VARIABLE(gameStateManager)
ZK_VARIABLE(sfxManager)
ZK_VARIABLE(titleMusicManager)
ZK_VARIABLE(pools)
ZK_VARIABLE(dt2)
ZK_VARIABLE(evt)
ZK_VARIABLE(mFXManager)
ZK_VARIABLE(mSawPool)
ZK_VARIABLE(mElapsed)
ZK_VARIABLE(mIntroElapsed)
ZK_VARIABLE(mTitleElapsed)
ZK_VARIABLE(mShowTitle)
ZK_VARIABLE(mScale)
ZK_VARIABLE(mBottomTitleAnimation)
ZK_VARIABLE(mVel)
ZK_VARIABLE(mCollisionTargets)
ZK_VARIABLE(mBounce)
ZK_VARIABLE(mJumpedOver)
ZK_VARIABLE(mOwner)
ZK_VARIABLE(objType)
ZK_VARIABLE(contactNormal)
ZK_VARIABLE(angle)
ZK_VARIABLE(OnRoomStart)
ZK_VARIABLE(OnEnter)
ZK_VARIABLE(OnUpdate)
ZK_VARIABLE(OnExit)
ZK_VARIABLE(OnEvent)
ZK_VARIABLE(OnDraw)
ZK_VARIABLE(Start)
ZK_VARIABLE(Update)
ZK_VARIABLE(OnCollision)
ZK_VARIABLE(Spawn)
ZK_VARIABLE(Set)
ZK_VARIABLE(PushState)
ZK_VARIABLE(PopState)
ZK_VARIABLE(ChangeState)
ZK_BUILTIN_VARIABLE(id)
ZK_BUILTIN_VARIABLE(x)
ZK_BUILTIN_VARIABLE(y)
ZK_BUILTIN_VARIABLE(visible)
ZK_BUILTIN_VARIABLE(image_index)
ZK_BUILTIN_VARIABLE(image_angle)
ZK_BUILTIN_VARIABLE(image_xscale)
ZK_BUILTIN_VARIABLE(image_speed)
ZK_BUILTIN_VARIABLE(sprite_height)
ZK_FUNCTION(room_goto)
ZK_FUNCTION(event_inherited)
ZK_FUNCTION(irandom_range)
ZK_FUNCTION(choose)
ZK_FUNCTION(sign)
ZK_FUNCTION(sin)
ZK_FUNCTION(instance_exists)
ZK_FUNCTION(instance_deactivate_object)
ZK_FUNCTION(ds_map_find_value)
ZK_FUNCTION(sprite_get_number)
ZK_FUNCTION(draw_sprite_ext)
ZK_FUNCTION(draw_set_font)
ZK_FUNCTION(draw_set_halign)
ZK_FUNCTION(draw_set_valign)
ZK_FUNCTION(gpu_set_blendmode)
ZK_FUNCTION(game_end)
ZK_DECLARE_SCRIPT(instance_create);
ZK_DECLARE_SCRIPT(camera_flash);
ZK_DECLARE_SCRIPT(make_hitbox);
ZK_DECLARE_SCRIPT(update_physics);
ZK_DECLARE_SCRIPT(draw_outline_text);
ZK_DECLARE_SCRIPT(get_screen_left);
ZK_DECLARE_SCRIPT(get_screen_right);
ZK_DECLARE_SCRIPT(get_screen_top);
ZK_DECLARE_SCRIPT(get_screen_bottom);
ZK_DECLARE_SCRIPT(get_screen_center_x);
ZK_DECLARE_SCRIPT(get_screen_center_y);
ZK_DECLARE_SCRIPT(get_offset_y);
ZK_DECLARE_SCRIPT(is_targeting_arcade);
ZK_DECLARE_SCRIPT(is_targeting_desktop);
ZK_DECLARE_SCRIPT(is_rendering_in_mfi_controller_mode);
ZK_DECLARE_SCRIPT(get_mfi_controller_screen_display_mode);
ZK_DECLARE_SCRIPT(ObjectPool);
ZK_DECLARE_SCRIPT(FXManager);
ZK_DECLARE_SCRIPT(TransitOutState);
ZK_DECLARE_SCRIPT(MenuState);
ZK_DECLARE_METHOD(TitleState, OnStart);

using zk::Value;

namespace screens {

// Kept outside the unnamed namespace because StatsState calls it too. Both screens call it in each
// OnUpdate, after a possible change of state.
void UpdateTitleMusic(zk::Call& fn) {
    fn.callOn(zk::global[var::titleMusicManager], var::Update);
}

}  // namespace screens

namespace {
constexpr double kBatchSeconds = 0.2;       // between saw batches
constexpr double kRevealSeconds = 2;        // the title shows up
constexpr double kStartGateSeconds = 2.5;   // "any" starts the game after this
constexpr double kFlashColour = 15791856;   // 0xF0F6F0
constexpr double kBackdropColour = 1710618;  // 0x1A1A1A
constexpr double kTextColour = 11255459;     // 0xABBEA3
constexpr double kSawsPooled = 1000;
Value Manager() { return zk::global[var::gameStateManager]; }
// Whether the controller mode draws the screen turned (display mode 1).
bool ControllerTurned(zk::Call& fn) {
    // The display mode is asked for only when the controller mode is rendering; otherwise the
    // answer is false straight away.
    return fn.call(zkc_Script_is_rendering_in_mfi_controller_mode) &&
           fn.call(zkc_Script_get_mfi_controller_screen_display_mode) == 1.0;
}
}  // namespace

// ---- o_TitleSaw

// Start = function() { mJumpedOver = false; image_index = 0; mElapsed = 0; };
ZK_METHOD(o_TitleSaw, Start) {
    // Puts back what an earlier flight may have changed, as a pooled saw is used again without a
    // new Create event.
    fn.self[var::mJumpedOver] = Value::Bool(false);
    fn.self[var::image_index] = 0.0;
    fn.self[var::mElapsed] = 0.0;
}

// Spins 800° a second the way it flies and faces it; trails sparks while
// jumped over; leaves through the top.
ZK_METHOD(o_TitleSaw, Update) {
    const Value dt = Dt();
    const Value vel = fn.self[var::mVel];
    const Value vx = zk::On(vel)[var::x], vy = zk::On(vel)[var::y];
    // A saw falling straight down, with vx at 0, takes the second branch and still spins.
    if (vx > 0.0) fn.self[var::image_angle] -= dt * 800.0;
    else fn.self[var::image_angle] += dt * 800.0;
    // The sign of 0 is 0, which would squash the sprite to no width, so a saw without sideways
    // speed keeps the facing RainBatch chose.
    if (vx != 0.0) fn.self[var::image_xscale] = fn.call(fun::sign, vx);
    if (fn.self[var::mJumpedOver].Get()) {
        fn.self[var::mElapsed] += dt;
        if (fn.self[var::mElapsed].Get() >= 0.05) {
            // Subtracting keeps the remainder, so the rate holds at 20 trails a second over uneven
            // steps: 0.06 leaves 0.01 for the next one. A single step spawns one trail at most.
            fn.self[var::mElapsed] -= Value(0.05);
            const Value pool = fn.call(fun::ds_map_find_value, zk::global[var::pools].Get(), obj::o_SawTrail);
            const Value trail = fn.callOn(pool, var::Spawn);
            // The trail gets the saw's id, place and angle as they are now, after this step's
            // spin.
            zk::On(trail)[var::mOwner] = fn.self[var::id].Get();
            zk::On(trail)[var::x] = fn.self[var::x].Get();
            zk::On(trail)[var::y] = fn.self[var::y].Get();
            zk::On(trail)[var::image_angle] = fn.self[var::image_angle].Get();
        }
    }
    // The upward speed is part of the test because new saws start at y -20 to -10 while falling;
    // by height alone they could be removed before they ever reached the screen.
    if (vy < 0.0 && fn.self[var::y].Get() + fn.self[var::sprite_height].Get() / 2.0 < 0.0)
        fn.call(fun::instance_deactivate_object, fn.self[var::id].Get());
}

// A wall touched: event 19 where the burst goes (the floor's line, or the
// right wall's), and the parent bounces it.
ZK_METHOD(o_TitleSaw, OnCollision) {
    // A contact normal with no x part means a level surface, so the burst takes the saw's x and
    // the floor's y. Otherwise the burst takes the wall's x and the saw's y.
    const Value nx = zk::On(zk::On(fn.arg(0))[var::contactNormal].Get())[var::x];
    const Value data =
        nx == 0.0 ? Value(zk::Struct{{var::x, fn.self[var::x].Get()}, {var::y, 190.0}, {var::angle, 90.0}})
                  : Value(zk::Struct{{var::x, 140.0}, {var::y, fn.self[var::y].Get()}, {var::angle, 180.0}});
    Post(fn, GameEvent::SAW_BOUNCED, data);
    fn.ret(Value::Bool(true));
}

ZK_EVENT(o_TitleSaw, Create) {
    // The parent's Create goes first, so the settings and methods given below replace whatever it
    // set under the same names.
    fn.call(fun::event_inherited);
    fn.call(zkc_Script_make_hitbox, spr::s_SawDangerBox, fn.self[var::id].Get());
    // The list of what a saw collides with has one entry, o_Wall.
    Value targets = zk::NewArray();
    zk::Store(targets, 0, zk::Struct{{var::objType, obj::o_Wall.AsValue()}});
    fn.self[var::mCollisionTargets] = targets;
    fn.self[var::mBounce] = Value::Bool(true);
    fn.self[var::mJumpedOver] = Value::Bool(false);
    fn.self[var::mElapsed] = 0.0;
    // Stops the sprite's own animation; the frame stays the one Start sets.
    fn.self[var::image_speed] = 0.0;
    fn.self[var::Start] = fn.method(zkc_Method_o_TitleSaw_Start);
    // Stored on the instance because TitleState's OnUpdate calls whatever Update each physics
    // entity holds.
    fn.self[var::Update] = fn.method(zkc_Method_o_TitleSaw_Update);
    fn.self[var::OnCollision] = fn.method(zkc_Method_o_TitleSaw_OnCollision);
}

// ---- TitleState

ZK_METHOD(TitleState, OnEnter) { fn.call(fun::room_goto, rm::rm_title); }

// instance_create(0, 0, o_CameraMan); mSawPool = new ObjectPool(o_TitleSaw, 1000); trigger_event(0);
ZK_METHOD(TitleState, OnRoomStart) {
    // Done on room start and not in OnEnter, so that the camera and the pool's saws belong to the
    // title room.
    fn.call(zkc_Script_instance_create, 0.0, 0.0, obj::o_CameraMan);
    fn.self[var::mSawPool] = zk::New(fn, zkc_Script_ObjectPool_code, obj::o_TitleSaw.AsValue(), kSawsPooled);
    Post(fn, GameEvent::TITLE_STARTED);
}

namespace {
// A batch of floor(W / 40) saws above the screen, falling at 50 to 80 px/s
// and drifting; then the fallen ones go back to the pool.
void RainBatch(zk::Call& fn) {
    const Value left = fn.call(zkc_Script_get_screen_left), right = fn.call(zkc_Script_get_screen_right);
    // Ties the density to the width: a screen 320 wide gets 8 saws per batch, one 350 wide also 8,
    // and one narrower than 40 gets none.
    const double count = std::floor(((right - left) / 40.0).Real());
    for (double i = 0; i < count; ++i) {
        const Value saw = fn.callOn(fn.self[var::mSawPool].Get(), var::Spawn);
        const Value x = fn.call(fun::irandom_range, left, right), y = fn.call(fun::irandom_range, -20.0, -10.0);
        const Value vx = fn.call(fun::irandom_range, -15.0, 15.0), vy = fn.call(fun::irandom_range, 50.0, 80.0);
        // Matters when vx comes out as 0, since the saw's Update then leaves the facing alone.
        const Value facing = fn.call(fun::choose, -1.0, 1.0);
        zk::Target s = zk::On(saw);
        s[var::visible] = Value::Bool(true);
        s[var::x] = x;
        s[var::y] = y;
        fn.callOn(s[var::mVel].Get(), var::Set, vx, vy);
        s[var::image_xscale] = facing;
    }
    // The 10 px margin lets a saw sink past the edge before it goes. The limit is worked out once,
    // ahead of the loop.
    const Value bottom = fn.call(zkc_Script_get_screen_bottom) + 10.0;
    // Inside the block fn.self is each saw in turn, not the title state, so the state's own fields
    // can't be read there.
    ZK_WITH(obj::o_TitleSaw.AsValue()) {
        if (fn.self[var::y].Get() > bottom) fn.call(fun::instance_deactivate_object, fn.self[var::id].Get());
    }
}
}  // namespace

ZK_METHOD(TitleState, OnUpdate) {
    const Value dt = fn.arg(0);
    fn.self[var::mElapsed] += dt;
    // At most one batch per step, with the surplus kept: 0.21 leaves 0.01, and after a long step
    // of 0.5 the remaining 0.3 brings the next batch one step later.
    if (fn.self[var::mElapsed].Get() >= kBatchSeconds) {
        fn.self[var::mElapsed] -= Value(kBatchSeconds);
        RainBatch(fn);
    }
    fn.self[var::mIntroElapsed] += dt;
    // A clock of its own, because "any" can push mIntroElapsed forward and the bob in OnDraw would
    // jump with it.
    fn.self[var::mTitleElapsed] += dt;
    const Value scale = fn.self[var::mScale];
    // Eases the beat's pulse back to 1 by a share of what is left: at 1.1 with dt2 at 0.02 the
    // scale drops by 0.1 * 0.02 * 10 = 0.02 to 1.08.
    fn.self[var::mScale] += (Value(1.0) - scale) * zk::global[var::dt2].Get() * 10.0;
    // mShowTitle makes this happen once; from the next step on the other branch runs the lower
    // art's animation.
    if (fn.self[var::mIntroElapsed].Get() >= kRevealSeconds && !fn.self[var::mShowTitle].Get()) {
        Post(fn, GameEvent::TITLE_REVEALED);
        fn.call(zkc_Script_camera_flash, 1.0, 0.4, kFlashColour);
        fn.self[var::mShowTitle] = Value::Bool(true);
    } else if (fn.self[var::mShowTitle].Get()) {
        fn.self[var::mBottomTitleAnimation] += dt * 10.0;
        const Value frames = fn.call(fun::sprite_get_number, spr::s_TitleLower);
        // Subtracts the frame count instead of going to 0, so the fraction carries over: with 8
        // frames, 8.1 becomes 0.1.
        if (fn.self[var::mBottomTitleAnimation].Get() >= frames) fn.self[var::mBottomTitleAnimation] -= frames;
    }
    // Every active physics entity runs its own Update, with fn.self set to it, before the physics
    // step moves on.
    ZK_WITH(obj::o_PhysicsEntity.AsValue()) fn.callValue(fn.self[var::Update].Get());
    fn.call(zkc_Script_update_physics);
    if (Pressed(fn, "any")) {
        // Strictly greater, so the press that sets the clock to exactly 2.5 below can't start the
        // game too.
        if (fn.self[var::mIntroElapsed].Get() > kStartGateSeconds) {
            Post(fn, GameEvent::TRANSITION_STARTED);
            // The state stays on the stack under the wipe; OnStart is handed over as a bound
            // method for the wipe to call.
            fn.callOn(Manager(), var::PushState,
                      zk::New(fn, zkc_Script_TransitOutState_code, fn.method(zkc_Method_TitleState_OnStart)));
        } else {
            // The reveal test above has already run, so a press at 1 s shows the title on the next
            // step. By then the clock is past 2.5, and another press starts the game.
            fn.self[var::mIntroElapsed] = kStartGateSeconds;
        }
    }
    screens::UpdateTitleMusic(fn);
    if (Pressed(fn, "quit") && !fn.call(zkc_Script_is_targeting_desktop)) fn.call(fun::game_end);
}

// Once covered: the title leaves and the menu takes its place.
ZK_METHOD(TitleState, OnStart) {
    // The manager's stack is changed by both calls, so their order decides which states go.
    fn.callOn(Manager(), var::PopState);
    fn.callOn(Manager(), var::ChangeState, zk::New(fn, zkc_Script_MenuState_code));
}

ZK_METHOD(TitleState, OnEvent) {
    const Value message = fn.arg(0);
    fn.callOn(fn.self[var::mFXManager].Get(), var::OnEvent, message);
    fn.callOn(zk::global[var::sfxManager].Get(), var::OnEvent, message);
    fn.callOn(zk::global[var::titleMusicManager].Get(), var::OnEvent, message);
    // Sets the scale and doesn't add to it, so beats in quick succession can't make the art grow
    // past 1.1.
    if (zk::On(message)[var::evt].Get() == zk::Event(GameEvent::BEAT)) fn.self[var::mScale] = 1.1;
}

// Drops the state's reference to the pool; RainBatch spawns from it and must not run after this.
ZK_METHOD(TitleState, OnExit) { fn.self[var::mSawPool] = Value::Undefined(); }

namespace {
void DrawArt(zk::Call& fn, zk::SpriteId sprite, const Value& frame, const Value& x, const Value& y, const Value& scale,
             const Value& alpha) {
    fn.call(fun::draw_sprite_ext, sprite, frame, x, y, scale, scale, 0.0, c_white, alpha);
}
}  // namespace

ZK_METHOD(TitleState, OnDraw) {
    // Holds back everything below until the reveal, the version and credit lines included.
    if (!fn.self[var::mShowTitle].Get()) return;
    const Value cx = fn.call(zkc_Script_get_screen_center_x);
    const Value ty = fn.call(zkc_Script_get_screen_center_y) - 40.0;
    const Value t = fn.self[var::mTitleElapsed];
    const Value bob1 = fn.call(fun::sin, t * 10.0) * 2.0;
    // The three bobs share one speed but are shifted in phase: the lower art trails the upper by
    // 0.5 / 10 = 0.05 s and the badge by half that.
    const Value bob2 = fn.call(fun::sin, t * 10.0 - 0.5) * 2.0 + 1.0;
    const Value bob3 = fn.call(fun::sin, t * 10.0 - 0.25) * 1.5;
    const Value left = fn.call(zkc_Script_get_screen_left), top = fn.call(zkc_Script_get_screen_top);
    const Value w = fn.call(zkc_Script_get_screen_right) - left, h = fn.call(zkc_Script_get_screen_bottom) - top;
    // The sine's -1 to 1 becomes 0 to 1 and then 0 to 0.3, so the alpha never goes negative.
    const Value glow = (fn.call(fun::sin, fn.self[var::mIntroElapsed].Get() * 6.0) * 0.5 + 0.5) * 0.3;
    // The || binds tighter than the ?:, so either condition gives 1.5.
    const double s = fn.call(zkc_Script_is_targeting_desktop) || ControllerTurned(fn) ? 1.5 : 1.0;
    const Value scale = fn.self[var::mScale];

    // Drawn first, at a quarter of full opacity, so it dims the falling saws and not the art.
    fn.call(fun::draw_sprite_ext, spr::s_Pixel, 0.0, left, top, w, h, 0.0, kBackdropColour, 0.25);
    // The upper art takes half the pulse: at a scale of 1.1 it is drawn at 1.05 and the lower art
    // at 1.1, each then multiplied by s.
    DrawArt(fn, spr::s_TitleUpper, 0.0, cx, ty + bob1, (Value(1.0) + (scale - 1.0) * 0.5) * s, 1.0);
    const Value frame = fn.self[var::mBottomTitleAnimation];
    DrawArt(fn, spr::s_TitleLower, frame, cx, ty + bob2, scale * s, 1.0);
    // The lower art is drawn again in the same place with the glow as its alpha. The blend mode
    // has to go back to 0 afterwards, or all later drawing would use it.
    fn.call(fun::gpu_set_blendmode, 1.0);
    DrawArt(fn, spr::s_TitleLower, frame, cx, ty + bob2, scale * s, glow);
    fn.call(fun::gpu_set_blendmode, 0.0);
    if (fn.call(zkc_Script_is_targeting_arcade)) {
        // Offsets are multiplied by s so the badge keeps its place on the enlarged art: at 1.5 it
        // sits 114 to the right and 36 up, before the bob.
        const Value bx = cx + 76.0 * s, by = ty - (bob3 + 24.0) * s;
        DrawArt(fn, spr::s_TitleBadge, 0.0, bx, by, scale * s, 1.0);
        fn.call(fun::gpu_set_blendmode, 1.0);
        DrawArt(fn, spr::s_TitleBadge, 0.0, bx, by, scale * s, glow);
        fn.call(fun::gpu_set_blendmode, 0.0);
    }

    fn.call(fun::draw_set_font, fnt::fnt_main);
    // The version is left out while an o_ScreenCapture instance exists. The font is set before
    // this test because the credit line needs it too.
    if (!fn.call(fun::instance_exists, obj::o_ScreenCapture)) {
        fn.call(fun::draw_set_halign, 0.0);
        fn.call(fun::draw_set_valign, 0.0);
        // A turned screen moves the text 20 px further in from the left edge.
        const double p = ControllerTurned(fn) ? 20 : 0;
        fn.call(zkc_Script_draw_outline_text, left + 4.0 + p, top + fn.call(zkc_Script_get_offset_y) * 0.35 + 4.0,
                ZK_STR("v1.28.0"), 0.25, kTextColour, 1.0);
    }
    // Set again outside the block above, since the version text leaves its own alignment behind.
    fn.call(fun::draw_set_halign, 1.0);
    fn.call(fun::draw_set_valign, 2.0);
    fn.call(zkc_Script_draw_outline_text, cx, fn.call(zkc_Script_get_screen_bottom) - 3.0, ZK_STR("a Zentrik game"),
            0.25, kTextColour, 1.0);
}

ZK_CONSTRUCTOR(TitleState) {
    // OnStart isn't in the table: it is no state callback, and OnUpdate passes it to the wipe
    // directly.
    fn.constructor(zkc_Script_GameState_code, {{var::OnEnter, zkc_Method_TitleState_OnEnter},
                                               {var::OnRoomStart, zkc_Method_TitleState_OnRoomStart},
                                               {var::OnUpdate, zkc_Method_TitleState_OnUpdate},
                                               {var::OnEvent, zkc_Method_TitleState_OnEvent},
                                               {var::OnDraw, zkc_Method_TitleState_OnDraw},
                                               {var::OnExit, zkc_Method_TitleState_OnExit}});
    fn.self[var::mFXManager] = zk::New(fn, zkc_Script_FXManager_code);
    // Stays noone until OnRoomStart makes the pool.
    fn.self[var::mSawPool] = noone;
    fn.self[var::mElapsed] = 0.0;
    fn.self[var::mIntroElapsed] = 0.0;
    fn.self[var::mTitleElapsed] = 0.0;
    fn.self[var::mShowTitle] = Value::Bool(false);
    fn.self[var::mScale] = 1.0;
    fn.self[var::mBottomTitleAnimation] = 0.0;
}
