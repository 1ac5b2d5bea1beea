// `o_Player`: the platformer with the chosen character's sprites, a double
// jump, damage from saws and a death (a hit pause, then a kick upwards and a
// spinning fall through the floor), reporting on the message bus. Scoring
// and drawing are in Entities_PlayerScoring.cpp.
//   ---- Hooks and contacts
//   ---- The two new states
//   ---- Events
#include "content/Game_Assets.h"
#include "entities/Entities.h"
#include "framework/Framework.h"

// Builds the player on top of an inherited platformer object: Create runs the parent's event, then
// overrides hooks, fills the sprite map, adds two states to the inherited state machine and
// rewrites its transition table. Update wraps the parent's BaseUpdate with the trail, the flash
// timer and the check for saws passed over. Health links the damage and death code: OnCollision
// lowers it, ToDeath tests it, and the death state then switches off controls and collisions and
// waits out the hit pause before the kick. The double jump is limited by a flag that
// DoubleJumpEnter sets and OnLand clears. The list of passed saws lives from Create to CleanUp and
// is emptied at each landing.
ZK_VARIABLE(saveData)
ZK_VARIABLE(characterIndex)
ZK_VARIABLE(mCharIndex)
ZK_VARIABLE(mTrailRenderer)
ZK_VARIABLE(spriteFunc)
ZK_VARIABLE(mHealth)
ZK_VARIABLE(mCollisionTargets)
ZK_VARIABLE(mCollisionEnabled)
ZK_VARIABLE(objType)
ZK_VARIABLE(hitboxIndices)
ZK_VARIABLE(mJumpedOverList)
ZK_VARIABLE(mHasDoubleJumped)
ZK_VARIABLE(mFlashElapsed)
ZK_VARIABLE(mGeneralElapsed)
ZK_VARIABLE(mVisible)
ZK_VARIABLE(mIsHypeMode)
ZK_VARIABLE(mHyperEmitter)
ZK_VARIABLE(mSprites)
ZK_VARIABLE(mFSM)
ZK_VARIABLE(mEdgeFunc)
ZK_VARIABLE(mVel)
ZK_VARIABLE(mHitboxs)
ZK_VARIABLE(mInAirCount)
ZK_VARIABLE(mEnableControls)
ZK_VARIABLE(mTargetSpeed)
ZK_VARIABLE(mMaxSpeed)
ZK_VARIABLE(mInitialJumpVel)
ZK_VARIABLE(mHoldJumpVel)
ZK_VARIABLE(mJumpElapsed)
ZK_VARIABLE(mAccelerationAmt)
ZK_VARIABLE(ACCELERATION)
ZK_VARIABLE(mHasLetGoOfJump)
ZK_VARIABLE(mCollideWithPlayer)
ZK_VARIABLE(inputManager)
ZK_VARIABLE(CheckButton)
ZK_VARIABLE(contactNormal)
ZK_VARIABLE(otherHitbox)
ZK_VARIABLE(_obj)
ZK_VARIABLE(facing)
ZK_VARIABLE(OnRun)
ZK_VARIABLE(OnJump)
ZK_VARIABLE(OnLand)
ZK_VARIABLE(Update)
ZK_VARIABLE(BaseUpdate)
ZK_VARIABLE(OnCollision)
ZK_VARIABLE(UpdateFacing)
ZK_VARIABLE(ToJump)
ZK_VARIABLE(ToFall)
ZK_VARIABLE(ToRun)
ZK_VARIABLE(ToIdle)
ZK_VARIABLE(ToDeath)
ZK_VARIABLE(ToDoubleJump)
ZK_VARIABLE(DeathEnter)
ZK_VARIABLE(DeathUpdate)
ZK_VARIABLE(DeathExit)
ZK_VARIABLE(DoubleJumpEnter)
ZK_VARIABLE(DoubleJumpUpdate)
ZK_VARIABLE(DoubleJumpExit)
ZK_VARIABLE(Draw)
ZK_VARIABLE(AddState)
ZK_VARIABLE(AddEdge)
ZK_VARIABLE(GetOtherObjectIndex)
ZK_VARIABLE(GetTop)
ZK_VARIABLE(GetBottom)
ZK_VARIABLE(Init)
ZK_VARIABLE(SetActive)
ZK_VARIABLE(SetVisible)
ZK_VARIABLE(Start)
ZK_BUILTIN_VARIABLE(id)
ZK_BUILTIN_VARIABLE(x)
ZK_BUILTIN_VARIABLE(y)
ZK_BUILTIN_VARIABLE(sprite_index)
ZK_BUILTIN_VARIABLE(image_index)
ZK_BUILTIN_VARIABLE(image_xscale)
ZK_BUILTIN_VARIABLE(image_angle)
ZK_BUILTIN_VARIABLE(mask_index)
ZK_FUNCTION(event_inherited)
ZK_FUNCTION(ds_list_create)
ZK_FUNCTION(ds_list_destroy)
ZK_FUNCTION(ds_list_find_value)
ZK_FUNCTION(ds_map_set)
ZK_FUNCTION(ds_map_add)
ZK_FUNCTION(ds_map_find_value)
ZK_FUNCTION(ds_map_size)
ZK_FUNCTION(ds_map_find_first)
ZK_FUNCTION(ds_map_find_next)
ZK_FUNCTION(ds_map_destroy)
ZK_FUNCTION(ds_map_clear)
ZK_FUNCTION(asset_get_index)
ZK_FUNCTION(instance_exists)
ZK_FUNCTION(method)
ZK_FUNCTION(sign)
ZK_FUNCTION(max)

ZK_DECLARE_SCRIPT(character_get_random_unlocked);
ZK_DECLARE_SCRIPT(get_character_asset_name);
ZK_DECLARE_SCRIPT(get_random_character_sprite);
ZK_DECLARE_SCRIPT(is_god_mode_enabled);
ZK_DECLARE_SCRIPT(SpriteTrailRenderer);
ZK_DECLARE_SCRIPT(HypeModeFx);
// Entities_PlayerScoring.cpp
ZK_DECLARE_METHOD(o_Player, OnLand);
ZK_DECLARE_METHOD(o_Player, Draw);

namespace {
// Looks the function up on the instance at the moment of the call, so whatever is stored under
// that name by then is what runs.
zk::Value Self(zk::Call& fn, const zk::VariableName& method) { return fn.callValue(fn.self[method].Get()); }
// Reads the map that Create fills, so it gives a usable sprite only after that. A key that was not
// put in comes back as undefined.
zk::Value Sprite(zk::Call& fn, const char* key) {
    return fn.call(fun::ds_map_find_value, fn.self[var::mSprites].Get(), zk::Value::String(key));
}
// Makes one entry for mCollisionTargets. A plain entry has no hitboxIndices field at all; with
// sawBox set it also carries the array [0, 1].
zk::Value Target(const zk::Value& object, bool sawBox) {
    if (!sawBox) return zk::Struct{{var::objType, object}};
    zk::Value indices = zk::NewArray();
    zk::Store(indices, 0, zk::Value(0.0));
    zk::Store(indices, 1, zk::Value(1.0));
    return zk::Struct{{var::objType, object}, {var::hitboxIndices, indices}};
}
}  // namespace

// ---- Hooks and contacts

// OnRun = function() { trigger_event(8, { x: x, y: 190, facing: sign(image_xscale) }); };
ZK_METHOD(o_Player, OnRun) {
    fn.line(1);
    // The height sent is the constant 190, whatever the player's own y. The sign drops the size of
    // the scale, so an image_xscale of -2 is sent as a facing of -1.
    Post(fn, GameEvent::PLAYER_RAN,
         zk::Struct{{var::x, fn.self[var::x].Get()},
                    {var::y, 190.0},
                    {var::facing, fn.call(fun::sign, fn.self[var::image_xscale].Get())}});
}
// OnJump = function() { trigger_event(7, { x: x, y: 190 }); };
ZK_METHOD(o_Player, OnJump) {
    fn.line(1);
    Post(fn, GameEvent::PLAYER_JUMPED, zk::Struct{{var::x, fn.self[var::x].Get()}, {var::y, 190.0}});
}

// Update = function() {
//     mGeneralElapsed += dt;
//     mTrailRenderer.Update();
//     BaseUpdate();
//     mFlashElapsed = max(0, mFlashElapsed - 3 * dt);
//     if (mHealth <= 0) return;
//     (the passed-over check)
//     mHyperEmitter.Update(x, y, sprite_index, image_index);
// };
ZK_METHOD(o_Player, Update) {
    fn.line(2);
    // Counts on after death too, since it comes before the health test; Draw hands it to
    // character_post_draw as its clock.
    fn.self[var::mGeneralElapsed] += Dt();
    fn.line(3);
    fn.callOn(fn.self[var::mTrailRenderer].Get(), var::Update);
    fn.line(4);
    Self(fn, var::BaseUpdate);
    fn.line(5);
    // Falls by 3 per unit of Dt() and stops at 0. The 0.5 that OnLand sets is therefore used up
    // after about 0.17, and Draw takes the value as the strength of the flash until then.
    fn.self[var::mFlashElapsed] = fn.call(fun::max, 0.0, fn.self[var::mFlashElapsed].Get() - 3.0 * Dt());
    fn.line(6);
    // Read after BaseUpdate, so health lost during that call already counts here. A dead player
    // marks no more saws and no longer feeds the emitter, while the trail, the base update and the
    // flash above go on.
    if (fn.self[var::mHealth].Get() <= 0.0) return;
    fn.line(7);
    // Uses the position and velocity as BaseUpdate left them. Inside its loop self is the saw and
    // the player is reached as other, so this call must be made with the player as self.
    entities::CheckPassedOver(fn);
    fn.line(8);
    fn.callOn(fn.self[var::mHyperEmitter].Get(), var::Update, fn.self[var::x].Get(), fn.self[var::y].Get(),
              fn.self[var::sprite_index].Get(), fn.self[var::image_index].Get());
}

// OnCollision = function(collision) {
//     var other = collision.GetOtherObjectIndex(), n = collision.contactNormal;
//     if (other == o_Wall && n.x == 0 && n.y == -1) mInAirCount = 0;
//     if ((other == o_Saw || other == o_BarrageSaw || other == o_CornerSawblade) && !is_god_mode_enabled()) {
//         var saw = collision.otherHitbox._obj;
//         if (saw.mCollideWithPlayer) { mVel.x = 0; mVel.y = 0; mHealth -= 1; }
//     }
//     return false;
// };
ZK_METHOD(o_Player, OnCollision) {
    const zk::Value& collision = fn.arg(0);
    fn.line(2);
    const zk::Value other = fn.callOn(collision, var::GetOtherObjectIndex);
    zk::Value n = zk::On(collision)[var::contactNormal];
    fn.line(3);
    // With y growing downwards, the normal (0, -1) points up, which means the player stands on the
    // wall object. Side contacts such as (1, 0) and ceilings with (0, 1) leave the air count
    // alone.
    if (other == obj::o_Wall.AsValue() && zk::On(n)[var::x].Get() == 0.0 && zk::On(n)[var::y].Get() == -1.0)
        fn.self[var::mInAirCount] = 0.0;
    fn.line(4);
    const bool saw = other == obj::o_Saw.AsValue() || other == obj::o_BarrageSaw.AsValue() ||
                     other == obj::o_CornerSawblade.AsValue();
    // God mode skips the whole block, so the saw does not stop the player's movement either.
    if (saw && !fn.call(zkc_Script_is_god_mode_enabled)) {
        fn.line(5);
        // The flag is read from the saw instance that owns the hitbox, so one saw can be harmless
        // while others of the same object still hurt.
        zk::Value owner = zk::On(zk::On(collision)[var::otherHitbox].Get())[var::_obj];
        fn.line(6);
        if (zk::On(owner)[var::mCollideWithPlayer].Get()) {
            // The struct is shared, not copied: writing x and y through this local changes the
            // player's own velocity.
            zk::Value vel = fn.self[var::mVel];
            zk::On(vel)[var::x] = 0.0;
            zk::On(vel)[var::y] = 0.0;
            // Health starts at 1, so a single hit brings it to 0. A second contact before the
            // death state switches collisions off would make it -1, which is why the tests use <=
            // 0 rather than == 0.
            fn.self[var::mHealth] -= zk::Value(1.0);
        }
    }
    fn.line(9);
    fn.ret(zk::Value::Bool(false));
}

// ---- The two new states

// ToDeath = function() { return mHealth <= 0; };
ZK_METHOD(o_Player, ToDeath) { fn.ret(zk::Value::Bool(fn.self[var::mHealth].Get() <= 0.0)); }
// ToDoubleJump = function() { return ToJump() && !mHasDoubleJumped; };
ZK_METHOD(o_Player, ToDoubleJump) {
    // ToJump decides whether a jump is asked for; the flag then refuses a second one in the same
    // flight. It stays set through DOUBLEJUMP and the FALL after it, until OnLand clears it.
    fn.ret(zk::Value::Bool(static_cast<bool>(Self(fn, var::ToJump)) && !fn.self[var::mHasDoubleJumped].Get()));
}

// DoubleJumpEnter = function() {
//     sprite_index = mSprites[? "doublejump"]; image_index = 0; mTargetSpeed = mMaxSpeed;
//     mVel.y = mInitialJumpVel; mJumpElapsed = 0.1; mAccelerationAmt = ACCELERATION * 0.75;
//     mHasLetGoOfJump = false; mHasDoubleJumped = true;
//     trigger_event(12, {}); mTrailRenderer.Start(10);
// };
ZK_METHOD(o_Player, DoubleJumpEnter) {
    fn.line(2);
    fn.self[var::sprite_index] = Sprite(fn, "doublejump");
    fn.self[var::image_index] = 0.0;
    fn.self[var::mTargetSpeed] = fn.self[var::mMaxSpeed].Get();
    fn.line(3);
    // Replaces the vertical speed instead of adding to it, so the second jump starts equally fast
    // whether the player was rising or falling.
    zk::On(fn.self[var::mVel].Get())[var::y] = fn.self[var::mInitialJumpVel].Get();
    // Opens the window in which holding the button lifts the player further; DoubleJumpUpdate
    // counts it down.
    fn.self[var::mJumpElapsed] = 0.1;
    // Three quarters of the normal acceleration, so steering is weaker during this jump.
    fn.self[var::mAccelerationAmt] = fn.self[var::ACCELERATION].Get() * 0.75;
    fn.line(4);
    fn.self[var::mHasLetGoOfJump] = zk::Value::Bool(false);
    fn.self[var::mHasDoubleJumped] = zk::Value::Bool(true);
    fn.line(5);
    Post(fn, GameEvent::PLAYER_DOUBLE_JUMPED, zk::NewStruct());
    // The trail runs on past this state: DoubleJumpExit does nothing, and it is OnLand that stops
    // it.
    fn.callOn(fn.self[var::mTrailRenderer].Get(), var::Start, 10.0);
}
// DoubleJumpUpdate = function() {
//     if (inputManager.CheckButton("jump") && mJumpElapsed > 0) mVel.y += mHoldJumpVel * dt;
//     UpdateFacing(); mJumpElapsed -= dt;
// };
ZK_METHOD(o_Player, DoubleJumpUpdate) {
    fn.line(2);
    // Lifts the player only while the button is down and time is left. With a Dt() of 0.04 the
    // timer reads 0.1, 0.06, 0.02 and then -0.02, so at most three updates add speed. The timer is
    // lowered after this test, so the first update sees the full 0.1.
    if (fn.callOn(zk::global[var::inputManager].Get(), var::CheckButton, ZK_STR("jump")) &&
        fn.self[var::mJumpElapsed].Get() > 0.0)
        zk::On(fn.self[var::mVel].Get())[var::y] += fn.self[var::mHoldJumpVel].Get() * Dt();
    fn.line(3);
    Self(fn, var::UpdateFacing);
    fn.self[var::mJumpElapsed] -= Dt();
}
// Empty, but Create still needs it as the exit function it passes to AddState.
ZK_METHOD(o_Player, DoubleJumpExit) {}

// DeathEnter = function() {
//     mEnableControls = false; mCollisionEnabled = false; mHyperEmitter.SetVisible(false);
//     trigger_hit_pause(0.5); trigger_event(13, {});
// };
ZK_METHOD(o_Player, DeathEnter) {
    fn.line(2);
    fn.self[var::mEnableControls] = zk::Value::Bool(false);
    // Without this the floor would stop the body and the fall could not carry it out of the level.
    fn.self[var::mCollisionEnabled] = zk::Value::Bool(false);
    // Update stops moving the emitter once health is gone, so it would otherwise stay visible
    // where the player was hit.
    fn.callOn(fn.self[var::mHyperEmitter].Get(), var::SetVisible, zk::Value::Bool(false));
    fn.line(3);
    // DeathUpdate holds back the kick for as long as an o_HitPause exists.
    fn.call(zkc_Script_trigger_hit_pause, 0.5);
    Post(fn, GameEvent::PLAYER_DIED, zk::NewStruct());
}
// DeathUpdate = function() {
//     if (!instance_exists(o_HitPause) && sprite_index != mSprites[? "death"]) {
//         trigger_event(14, {}); mVel.y = -350; sprite_index = mSprites[? "death"];
//         y = (mHitboxs[| 0].GetTop() + mHitboxs[| 0].GetBottom()) / 2;
//     }
//     image_angle += dt * 360 * sign(image_xscale);
// };
ZK_METHOD(o_Player, DeathUpdate) {
    fn.line(2);
    // The sprite doubles as a once-only flag. The block sets it to the death sprite, so the event,
    // the kick and the shift of y happen a single time, in the first update without a hit pause.
    if (!fn.call(fun::instance_exists, obj::o_HitPause) && fn.self[var::sprite_index].Get() != Sprite(fn, "death")) {
        fn.line(3);
        Post(fn, GameEvent::PLAYER_DEATH_SHOWN, zk::NewStruct());
        // Negative is upwards; this overwrites whatever vertical speed was left.
        zk::On(fn.self[var::mVel].Get())[var::y] = -350.0;
        fn.self[var::sprite_index] = Sprite(fn, "death");
        fn.line(4);
        zk::Value body = fn.call(fun::ds_list_find_value, fn.self[var::mHitboxs].Get(), 0.0);
        // Puts y at the middle of the first hitbox: a top of 100 and a bottom of 140 give 120.
        fn.self[var::y] = (fn.callOn(body, var::GetTop) + fn.callOn(body, var::GetBottom)) / 2.0;
    }
    fn.line(6);
    // One full turn per unit of Dt(), in the direction the player faces: a Dt() of 0.02 adds 7.2
    // degrees facing right and takes off 7.2 facing left. It stands outside the block above, so it
    // does not depend on the kick.
    fn.self[var::image_angle] += Dt() * 360.0 * fn.call(fun::sign, fn.self[var::image_xscale].Get());
}
// The edge table has no row that leaves DEATH, so no transition there leads to this call.
ZK_METHOD(o_Player, DeathExit) {}

// ---- Events

namespace {
// One row of the transition table. The condition is the name of a field, not a function; the
// function is fetched from the instance when the row is added.
struct EdgeRow {
    const char* from;
    const char* to;
    const zk::VariableName& condition;
};
}  // namespace

// event_inherited();
// mCharIndex = saveData.characterIndex; if (mCharIndex == -1) mCharIndex = character_get_random_unlocked();
// mTrailRenderer = new SpriteTrailRenderer(id, 0.02);
// if (mCharIndex == 44) mTrailRenderer.spriteFunc = method(id, get_random_character_sprite);
// mHealth = 1; mCollisionTargets = [ walls, saws [0, 1] ... ]; mJumpedOverList = ds_list_create();
// mHasDoubleJumped = false; mFlashElapsed = 0; mGeneralElapsed = 0; mVisible = true; mIsHypeMode = false;
// mHyperEmitter = new HypeModeFx(); mHyperEmitter.Init(); .SetActive(false); .SetVisible(false);
// mask_index = s_GeneralGingerJump;
// OnRun = ...; OnJump = ...; OnLand = ...; Update = ...; OnCollision = ...;
// (the character's sprite set); (DEATH and DOUBLEJUMP); (the edge table); Draw = ...;
ZK_EVENT(o_Player, Create) {
    fn.line(1);
    // Has to come first: the state machine, the sprite map and conditions such as ToJump and
    // ToFall are used below without being created here, and overrides stored earlier could be
    // overwritten by the parent.
    fn.call(fun::event_inherited);
    fn.line(2);
    fn.self[var::mCharIndex] = zk::On(zk::global[var::saveData].Get())[var::characterIndex].Get();
    // A saved index of -1 asks for a random unlocked character. Only the instance's copy is
    // replaced, so the save keeps its -1 and the next player created draws again.
    if (fn.self[var::mCharIndex].Get() == -1.0) fn.self[var::mCharIndex] = fn.call(zkc_Script_character_get_random_unlocked);
    fn.line(3);
    fn.self[var::mTrailRenderer] = zk::New(fn, zkc_Script_SpriteTrailRenderer_code, fn.self[var::id].Get(), 0.02);
    fn.line(4);
    // For this index the trail asks a function for its sprites, bound to this instance so that it
    // runs with the player as self. The trail must already exist.
    if (fn.self[var::mCharIndex].Get() == 44.0)
        zk::On(fn.self[var::mTrailRenderer].Get())[var::spriteFunc] =
            fn.call(fun::method, fn.self[var::id].Get(), zk::FunctionRef(zkc_Script_get_random_character_sprite_code));
    fn.line(5);
    fn.self[var::mHealth] = 1.0;
    // The same four objects are tested by name in OnCollision, so a new kind of target needs a
    // change in both places.
    zk::Value targets = zk::NewArray();
    zk::Store(targets, 0, Target(obj::o_Wall.AsValue(), false));
    zk::Store(targets, 1, Target(obj::o_Saw.AsValue(), true));
    zk::Store(targets, 2, Target(obj::o_BarrageSaw.AsValue(), true));
    zk::Store(targets, 3, Target(obj::o_CornerSawblade.AsValue(), true));
    fn.self[var::mCollisionTargets] = targets;
    fn.line(6);
    // A ds_list is not garbage collected; CleanUp destroys it.
    fn.self[var::mJumpedOverList] = fn.call(fun::ds_list_create);
    fn.self[var::mHasDoubleJumped] = zk::Value::Bool(false);
    fn.self[var::mFlashElapsed] = 0.0;
    fn.self[var::mGeneralElapsed] = 0.0;
    fn.self[var::mVisible] = zk::Value::Bool(true);
    fn.self[var::mIsHypeMode] = zk::Value::Bool(false);
    fn.line(7);
    zk::Value emitter = zk::New(fn, zkc_Script_HypeModeFx_code);
    fn.self[var::mHyperEmitter] = emitter;
    fn.callOn(emitter, var::Init);
    fn.callOn(emitter, var::SetActive, zk::Value::Bool(false));
    fn.callOn(emitter, var::SetVisible, zk::Value::Bool(false));
    fn.line(8);
    // A fixed mask keeps the built-in collision shape the same while sprite_index changes with the
    // animation.
    fn.self[var::mask_index] = spr::s_GeneralGingerJump.AsValue();
    fn.line(9);
    fn.self[var::OnRun] = fn.method(zkc_Method_o_Player_OnRun);
    fn.self[var::OnJump] = fn.method(zkc_Method_o_Player_OnJump);
    fn.self[var::OnLand] = fn.method(zkc_Method_o_Player_OnLand);
    fn.self[var::Update] = fn.method(zkc_Method_o_Player_Update);
    fn.self[var::OnCollision] = fn.method(zkc_Method_o_Player_OnCollision);

    // The character's sprite set: "s_" + name + the state's suffix.
    fn.line(11);
    // A character name of "Abc" gives the prefix "s_Abc", and the idle sprite is then looked up as
    // "s_AbcIdle". The names are put together at run time, so renaming a sprite asset breaks the
    // lookup without a compile error.
    const zk::Value prefix = ZK_STR("s_") + fn.call(zkc_Script_get_character_asset_name, fn.self[var::mCharIndex].Get());
    zk::Value sprites = fn.self[var::mSprites];
    const std::pair<const char*, const char*> kSet[] = {{"idle", "Idle"}, {"run", "Run"},   {"jump", "Jump"},
                                                        {"fall", "Fall"}, {"land", "Land"}, {"landrun", "LandRun"}};
    // ds_map_set overwrites, so entries the parent may have stored under these keys give way to
    // the character's sprites.
    for (const auto& [key, suffix] : kSet)
        fn.call(fun::ds_map_set, sprites, zk::Value::String(key),
                fn.call(fun::asset_get_index, prefix + zk::Value::String(suffix)));
    fn.line(18);
    // Must follow the loop, which puts the character's own idle sprite in the map.
    fn.self[var::sprite_index] = Sprite(fn, "idle");
    // Unlike ds_map_set, ds_map_add leaves an existing key as it is, so these two calls count on
    // "death" and "doublejump" being new to the map.
    fn.call(fun::ds_map_add, sprites, ZK_STR("death"), fn.call(fun::asset_get_index, prefix + ZK_STR("Dead")));
    fn.call(fun::ds_map_add, sprites, ZK_STR("doublejump"), fn.call(fun::asset_get_index, prefix + ZK_STR("DoubleJump")));

    fn.line(21);
    fn.self[var::DeathEnter] = fn.method(zkc_Method_o_Player_DeathEnter);
    fn.self[var::DeathUpdate] = fn.method(zkc_Method_o_Player_DeathUpdate);
    fn.self[var::DeathExit] = fn.method(zkc_Method_o_Player_DeathExit);
    fn.self[var::DoubleJumpEnter] = fn.method(zkc_Method_o_Player_DoubleJumpEnter);
    fn.self[var::DoubleJumpUpdate] = fn.method(zkc_Method_o_Player_DoubleJumpUpdate);
    fn.self[var::DoubleJumpExit] = fn.method(zkc_Method_o_Player_DoubleJumpExit);
    fn.self[var::ToDeath] = fn.method(zkc_Method_o_Player_ToDeath);
    fn.self[var::ToDoubleJump] = fn.method(zkc_Method_o_Player_ToDoubleJump);
    zk::Value fsm = fn.self[var::mFSM];
    fn.line(29);
    // Takes the functions out of the fields just filled, so those assignments have to stay above.
    fn.callOn(fsm, var::AddState, ZK_STR("DEATH"), fn.self[var::DeathEnter].Get(), fn.self[var::DeathUpdate].Get(),
              fn.self[var::DeathExit].Get());
    fn.callOn(fsm, var::AddState, ZK_STR("DOUBLEJUMP"), fn.self[var::DoubleJumpEnter].Get(),
              fn.self[var::DoubleJumpUpdate].Get(), fn.self[var::DoubleJumpExit].Get());

    // The edge table anew. The parent's edge maps are freed before the
    // table is cleared: nothing else would free them.
    fn.line(32);
    zk::Value edges = zk::On(fsm)[var::mEdgeFunc];
    zk::Value n = fn.call(fun::ds_map_size, edges), key = fn.call(fun::ds_map_find_first, edges);
    for (zk::Value i = 0.0; i < n; ++i) {
        // Destroys only the inner map. The key remains in the outer table, so ds_map_find_next can
        // still step on from it; clearing the table inside the loop would lose the place.
        fn.call(fun::ds_map_destroy, fn.call(fun::ds_map_find_value, edges, key));
        key = fn.call(fun::ds_map_find_next, edges, key);
    }
    fn.call(fun::ds_map_clear, edges);
    fn.line(33);
    const EdgeRow kEdges[] = {
        {"IDLE", "DEATH", var::ToDeath},      {"IDLE", "JUMP", var::ToJump},
        {"IDLE", "FALL", var::ToFall},        {"IDLE", "RUN", var::ToRun},
        {"RUN", "DEATH", var::ToDeath},       {"RUN", "JUMP", var::ToJump},
        {"RUN", "FALL", var::ToFall},         {"RUN", "IDLE", var::ToIdle},
        {"JUMP", "DEATH", var::ToDeath},      {"JUMP", "DOUBLEJUMP", var::ToDoubleJump},
        {"JUMP", "FALL", var::ToFall},        {"FALL", "DEATH", var::ToDeath},
        {"FALL", "DOUBLEJUMP", var::ToDoubleJump}, {"FALL", "RUN", var::ToRun},
        {"FALL", "IDLE", var::ToIdle},        {"DOUBLEJUMP", "DEATH", var::ToDeath},
        {"DOUBLEJUMP", "FALL", var::ToFall},
    };
    // Passes on the function held at this moment. Storing another one in ToJump later would not
    // change the edges already added.
    for (const EdgeRow& e : kEdges)
        fn.callOn(fsm, var::AddEdge, zk::Value::String(e.from), zk::Value::String(e.to), fn.self[e.condition].Get());
    fn.line(50);
    fn.self[var::Draw] = fn.method(zkc_Method_o_Player_Draw);
}

// event_inherited(); ds_list_destroy(mJumpedOverList); mHyperEmitter = undefined;
ZK_EVENT(o_Player, CleanUp) {
    fn.line(1);
    fn.call(fun::event_inherited);
    fn.line(2);
    // Follows the parent's clean-up and frees the list from Create; the list must not be used
    // after this.
    fn.call(fun::ds_list_destroy, fn.self[var::mJumpedOverList].Get());
    fn.self[var::mHyperEmitter] = zk::Value::Undefined();
}
