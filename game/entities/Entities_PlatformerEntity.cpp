// `o_PlatformerEntity`: side-view running and jumping on a physics entity.
// Input becomes a target speed approached by a smoothing step at a fixed 60
// steps a second; gravity, a jump held for extra height, two frames of
// ground grace after leaving a floor, and a state machine (IDLE, RUN, JUMP,
// FALL) that picks the sprite and calls the hooks OnJump, OnLand and OnRun.
//   ---- Helpers and conditions
//   ---- States
//   ---- The step and the contacts
//   ---- Events
#include "content/Game_Assets.h"
#include "entities/Entities.h"
#include "framework/Framework.h"

ZK_VARIABLE(inputManager)
ZK_VARIABLE(CheckButton)
ZK_VARIABLE(mCollisionTargets)
ZK_VARIABLE(objType)
ZK_VARIABLE(GRAVITY)
ZK_VARIABLE(ACCELERATION)
ZK_VARIABLE(mTargetSpeed)
ZK_VARIABLE(mAccelerationAmt)
ZK_VARIABLE(mGravity)
ZK_VARIABLE(mInAirCount)
ZK_VARIABLE(mMovementElapsed)
ZK_VARIABLE(mEnableControls)
ZK_VARIABLE(mHasLetGoOfJump)
ZK_VARIABLE(mMaxSpeed)
ZK_VARIABLE(mInitialJumpVel)
ZK_VARIABLE(mHoldJumpVel)
ZK_VARIABLE(mJumpElapsed)
ZK_VARIABLE(OnJump)
ZK_VARIABLE(OnLand)
ZK_VARIABLE(OnRun)
ZK_VARIABLE(mSprites)
ZK_VARIABLE(mHMove)
ZK_VARIABLE(mFSM)
ZK_VARIABLE(mVel)
ZK_VARIABLE(UpdateFacing)
ZK_VARIABLE(IsOnGround)
ZK_VARIABLE(ToJump)
ZK_VARIABLE(ToFall)
ZK_VARIABLE(ToRun)
ZK_VARIABLE(ToIdle)
ZK_VARIABLE(IdleEnter)
ZK_VARIABLE(IdleUpdate)
ZK_VARIABLE(IdleExit)
ZK_VARIABLE(RunEnter)
ZK_VARIABLE(RunUpdate)
ZK_VARIABLE(RunExit)
ZK_VARIABLE(JumpEnter)
ZK_VARIABLE(JumpUpdate)
ZK_VARIABLE(JumpExit)
ZK_VARIABLE(FallEnter)
ZK_VARIABLE(FallUpdate)
ZK_VARIABLE(FallExit)
ZK_VARIABLE(BaseUpdate)
ZK_VARIABLE(Update)
ZK_VARIABLE(OnCollision)
ZK_VARIABLE(AddState)
ZK_VARIABLE(AddEdge)
ZK_VARIABLE(Destroy)
ZK_VARIABLE(Add)
ZK_VARIABLE(contactNormal)
ZK_VARIABLE(GetOtherObjectIndex)
ZK_BUILTIN_VARIABLE(id)
ZK_BUILTIN_VARIABLE(x)
ZK_BUILTIN_VARIABLE(y)
ZK_BUILTIN_VARIABLE(sprite_index)
ZK_BUILTIN_VARIABLE(image_index)
ZK_BUILTIN_VARIABLE(image_xscale)
ZK_FUNCTION(event_inherited)
ZK_FUNCTION(ds_map_create)
ZK_FUNCTION(ds_map_add)
ZK_FUNCTION(ds_map_find_value)
ZK_FUNCTION(ds_map_destroy)
ZK_FUNCTION(sprite_get_number)
ZK_FUNCTION(sign)

namespace {
zk::Value Sprite(zk::Call& fn, const char* key) {
    return fn.call(fun::ds_map_find_value, fn.self[var::mSprites].Get(), zk::Value::String(key));
}
bool Showing(zk::Call& fn, const char* key) { return fn.self[var::sprite_index].Get() == Sprite(fn, key); }
bool Button(zk::Call& fn, const zk::VariableName& check, const char* name) {
    return static_cast<bool>(fn.callOn(zk::global[var::inputManager].Get(), check, zk::Value::String(name)));
}
bool Held(zk::Call& fn, const char* name) { return Button(fn, var::CheckButton, name); }
zk::Value Self(zk::Call& fn, const zk::VariableName& method) { return fn.callValue(fn.self[method].Get()); }
bool OnGround(zk::Call& fn) { return static_cast<bool>(Self(fn, var::IsOnGround)); }
}  // namespace

// ---- Helpers and conditions

// UpdateFacing = function() { if (mHMove != 0) image_xscale = sign(mHMove); };
ZK_METHOD(o_PlatformerEntity, UpdateFacing) {
    fn.line(1);
    if (fn.self[var::mHMove].Get() != 0.0) fn.self[var::image_xscale] = fn.call(fun::sign, fn.self[var::mHMove].Get());
}
// IsOnGround = function() { return mInAirCount < 3; };
ZK_METHOD(o_PlatformerEntity, IsOnGround) { fn.ret(zk::Value::Bool(fn.self[var::mInAirCount].Get() < 3.0)); }
// ToJump = function() {
//     return inputManager.CheckButtonPressed("jump") || (inputManager.CheckButton("jump") && mHasLetGoOfJump);
// };
ZK_METHOD(o_PlatformerEntity, ToJump) {
    fn.line(1);
    fn.ret(zk::Value::Bool(Pressed(fn, "jump") ||
                           (Held(fn, "jump") && static_cast<bool>(fn.self[var::mHasLetGoOfJump].Get()))));
}
// ToFall = function() { return !IsOnGround() && mVel.y > 0; };
ZK_METHOD(o_PlatformerEntity, ToFall) {
    fn.line(1);
    fn.ret(zk::Value::Bool(!OnGround(fn) && zk::On(fn.self[var::mVel].Get())[var::y].Get() > 0.0));
}
// ToRun = function() { return mHMove != 0 && IsOnGround(); };
ZK_METHOD(o_PlatformerEntity, ToRun) {
    fn.line(1);
    fn.ret(zk::Value::Bool(fn.self[var::mHMove].Get() != 0.0 && OnGround(fn)));
}
// ToIdle = function() { return mHMove == 0 && IsOnGround(); };
ZK_METHOD(o_PlatformerEntity, ToIdle) {
    fn.line(1);
    fn.ret(zk::Value::Bool(fn.self[var::mHMove].Get() == 0.0 && OnGround(fn)));
}

// ---- States

// IdleEnter = function() {
//     if (sprite_index == mSprites[? "fall"]) { sprite_index = mSprites[? "land"]; OnLand(); }
//     else sprite_index = mSprites[? "idle"];
//     image_index = 0;
// };
ZK_METHOD(o_PlatformerEntity, IdleEnter) {
    fn.line(2);
    if (Showing(fn, "fall")) {
        fn.self[var::sprite_index] = Sprite(fn, "land");
        Self(fn, var::OnLand);
    } else {
        fn.line(3);
        fn.self[var::sprite_index] = Sprite(fn, "idle");
    }
    fn.line(4);
    fn.self[var::image_index] = 0.0;
}
ZK_METHOD(o_PlatformerEntity, IdleUpdate) {}
ZK_METHOD(o_PlatformerEntity, IdleExit) {}

// RunEnter = function() {
//     if (sprite_index == mSprites[? "fall"]) { sprite_index = mSprites[? "landrun"]; OnLand(); }
//     else sprite_index = mSprites[? "run"];
//     image_index = 0; mTargetSpeed = mMaxSpeed; UpdateFacing(); OnRun();
// };
ZK_METHOD(o_PlatformerEntity, RunEnter) {
    fn.line(2);
    if (Showing(fn, "fall")) {
        fn.self[var::sprite_index] = Sprite(fn, "landrun");
        Self(fn, var::OnLand);
    } else {
        fn.line(3);
        fn.self[var::sprite_index] = Sprite(fn, "run");
    }
    fn.line(4);
    fn.self[var::image_index] = 0.0;
    fn.self[var::mTargetSpeed] = fn.self[var::mMaxSpeed].Get();
    Self(fn, var::UpdateFacing);
    Self(fn, var::OnRun);
}
// RunUpdate = function() { UpdateFacing(); };
ZK_METHOD(o_PlatformerEntity, RunUpdate) { Self(fn, var::UpdateFacing); }
ZK_METHOD(o_PlatformerEntity, RunExit) {}

// JumpEnter = function() {
//     sprite_index = mSprites[? "jump"]; image_index = 0; mTargetSpeed = mMaxSpeed;
//     mVel.y = mInitialJumpVel; mJumpElapsed = 0.24; mAccelerationAmt = ACCELERATION * 0.75;
//     mHasLetGoOfJump = false; OnJump();
// };
ZK_METHOD(o_PlatformerEntity, JumpEnter) {
    fn.line(2);
    fn.self[var::sprite_index] = Sprite(fn, "jump");
    fn.self[var::image_index] = 0.0;
    fn.self[var::mTargetSpeed] = fn.self[var::mMaxSpeed].Get();
    fn.line(3);
    zk::On(fn.self[var::mVel].Get())[var::y] = fn.self[var::mInitialJumpVel].Get();
    fn.self[var::mJumpElapsed] = 0.24;
    fn.self[var::mAccelerationAmt] = fn.self[var::ACCELERATION].Get() * 0.75;
    fn.line(4);
    fn.self[var::mHasLetGoOfJump] = zk::Value::Bool(false);
    Self(fn, var::OnJump);
}
// JumpUpdate = function() {
//     if (inputManager.CheckButton("jump") && mJumpElapsed > 0) mVel.y += mHoldJumpVel * dt;
//     UpdateFacing();
//     mJumpElapsed -= dt;
// };
ZK_METHOD(o_PlatformerEntity, JumpUpdate) {
    fn.line(2);
    if (Held(fn, "jump") && fn.self[var::mJumpElapsed].Get() > 0.0)
        zk::On(fn.self[var::mVel].Get())[var::y] += fn.self[var::mHoldJumpVel].Get() * Dt();
    fn.line(3);
    Self(fn, var::UpdateFacing);
    fn.line(4);
    fn.self[var::mJumpElapsed] -= Dt();
}
ZK_METHOD(o_PlatformerEntity, JumpExit) {}

// FallEnter = function() {
//     sprite_index = mSprites[? "fall"]; image_index = 0; mAccelerationAmt = ACCELERATION * 0.75;
// };
ZK_METHOD(o_PlatformerEntity, FallEnter) {
    fn.line(2);
    fn.self[var::sprite_index] = Sprite(fn, "fall");
    fn.self[var::image_index] = 0.0;
    fn.self[var::mAccelerationAmt] = fn.self[var::ACCELERATION].Get() * 0.75;
}
// FallUpdate = function() { UpdateFacing(); };
ZK_METHOD(o_PlatformerEntity, FallUpdate) { Self(fn, var::UpdateFacing); }
// FallExit = function() { mAccelerationAmt = ACCELERATION; };
ZK_METHOD(o_PlatformerEntity, FallExit) { fn.self[var::mAccelerationAmt] = fn.self[var::ACCELERATION].Get(); }

ZK_METHOD(o_PlatformerEntity, OnJump) {}
ZK_METHOD(o_PlatformerEntity, OnLand) {}
ZK_METHOD(o_PlatformerEntity, OnRun) {}

// ---- The step and the contacts

// BaseUpdate = function() {
//     mHMove = -inputManager.CheckButton("left") + inputManager.CheckButton("right");
//     if (!mEnableControls) mHMove = 0;
//     var target = mHMove * mTargetSpeed;
//     mMovementElapsed -= dt;
//     while (mMovementElapsed <= 0) {
//         mVel.x = mAccelerationAmt * target + (1 - mAccelerationAmt) * mVel.x;
//         mMovementElapsed += 1 / 60;
//     }
//     mVel.Add(0, mGravity * dt);
//     mFSM.Update();
//     if (dt > 0) mInAirCount += 1;
//     if (!inputManager.CheckButton("jump")) mHasLetGoOfJump = true;
// };
ZK_METHOD(o_PlatformerEntity, BaseUpdate) {
    fn.line(2);
    fn.self[var::mHMove] = -(Held(fn, "left") ? 1.0 : 0.0) + (Held(fn, "right") ? 1.0 : 0.0);
    fn.line(3);
    if (!fn.self[var::mEnableControls].Get()) fn.self[var::mHMove] = 0.0;
    fn.line(4);
    const zk::Value target = fn.self[var::mHMove].Get() * fn.self[var::mTargetSpeed].Get();
    fn.line(5);
    fn.self[var::mMovementElapsed] -= Dt();
    zk::Value vel = fn.self[var::mVel];
    fn.line(6);
    while (fn.self[var::mMovementElapsed].Get() <= 0.0) {
        fn.line(7);
        const zk::Value amount = fn.self[var::mAccelerationAmt];
        zk::On(vel)[var::x] = amount * target + (1.0 - amount) * zk::On(vel)[var::x].Get();
        fn.line(8);
        fn.self[var::mMovementElapsed] += zk::Value(0.016666666666666666);
    }
    fn.line(10);
    fn.callOn(vel, var::Add, 0.0, fn.self[var::mGravity].Get() * Dt());
    fn.line(11);
    fn.callOn(fn.self[var::mFSM].Get(), var::Update);
    fn.line(12);
    if (Dt() > 0.0) fn.self[var::mInAirCount] += zk::Value(1.0);
    fn.line(13);
    if (!Held(fn, "jump")) fn.self[var::mHasLetGoOfJump] = zk::Value::Bool(true);
}
// Update = function() { BaseUpdate(); };
ZK_METHOD(o_PlatformerEntity, Update) { Self(fn, var::BaseUpdate); }

// OnCollision = function(collision) {
//     if (collision.GetOtherObjectIndex() == o_Wall && collision.contactNormal.x == 0 && collision.contactNormal.y == -1)
//         mInAirCount = 0;
//     return false;
// };
ZK_METHOD(o_PlatformerEntity, OnCollision) {
    fn.line(2);
    const zk::Value& collision = fn.arg(0);
    zk::Value normal = zk::On(collision)[var::contactNormal];
    if (fn.callOn(collision, var::GetOtherObjectIndex) == obj::o_Wall.AsValue() &&
        zk::On(normal)[var::x].Get() == 0.0 && zk::On(normal)[var::y].Get() == -1.0)
        fn.self[var::mInAirCount] = 0.0;
    fn.line(4);
    fn.ret(zk::Value::Bool(false));
}

// ---- Events

namespace {
struct StateRow {
    const char* name;
    CompiledScriptFunction enter, update, exit;
};
struct EdgeRow {
    const char* from;
    const char* to;
    CompiledScriptFunction condition;
};
}  // namespace

// event_inherited();
// mCollisionTargets = [{ objType: o_Wall }];
// GRAVITY = 1200; ACCELERATION = 0.8; mTargetSpeed = 0; ... (the members in order)
// mSprites = ds_map_create(); ds_map_add(mSprites, "idle", s_GeneralGingerIdle); ... (six)
// mHMove = 0; mFSM = new FSM(id);
// (the methods); mFSM.AddState("IDLE", IdleEnter, IdleUpdate, IdleExit); ... (four)
// mFSM.AddEdge("IDLE", "JUMP", ToJump); ... (nine)
// BaseUpdate = ...; Update = ...; OnCollision = ...;
ZK_EVENT(o_PlatformerEntity, Create) {
    fn.line(1);
    fn.call(fun::event_inherited);
    fn.line(2);
    zk::Value targets = zk::NewArray();
    zk::Store(targets, 0, zk::Struct{{var::objType, obj::o_Wall.AsValue()}});
    fn.self[var::mCollisionTargets] = targets;
    fn.line(3);
    fn.self[var::GRAVITY] = 1200.0;
    fn.self[var::ACCELERATION] = 0.8;
    fn.self[var::mTargetSpeed] = 0.0;
    fn.self[var::mAccelerationAmt] = fn.self[var::ACCELERATION].Get();
    fn.self[var::mGravity] = fn.self[var::GRAVITY].Get();
    fn.self[var::mInAirCount] = 0.0;
    fn.self[var::mMovementElapsed] = 0.0;
    fn.self[var::mEnableControls] = zk::Value::Bool(true);
    fn.self[var::mHasLetGoOfJump] = zk::Value::Bool(true);
    fn.self[var::mMaxSpeed] = 115.0;
    fn.self[var::mInitialJumpVel] = -175.0;
    fn.self[var::mHoldJumpVel] = -1150.0;
    fn.self[var::mJumpElapsed] = 0.0;
    fn.line(17);
    fn.self[var::OnJump] = fn.method(zkc_Method_o_PlatformerEntity_OnJump);
    fn.self[var::OnLand] = fn.method(zkc_Method_o_PlatformerEntity_OnLand);
    fn.self[var::OnRun] = fn.method(zkc_Method_o_PlatformerEntity_OnRun);
    fn.line(18);
    // The default set: the six sprites that follow one another from the fall sprite.
    zk::Value sprites = fn.call(fun::ds_map_create);
    fn.self[var::mSprites] = sprites;
    const std::pair<const char*, zk::SpriteId> kDefault[] = {
        {"idle", spr::s_GeneralGingerIdle}, {"run", spr::s_GeneralGingerRun},   {"jump", spr::s_GeneralGingerJump},
        {"fall", spr::s_GeneralGingerFall}, {"land", spr::s_GeneralGingerLand}, {"landrun", spr::s_GeneralGingerLandRun}};
    for (const auto& [key, sprite] : kDefault) fn.call(fun::ds_map_add, sprites, zk::Value::String(key), sprite.AsValue());
    fn.line(25);
    fn.self[var::mHMove] = 0.0;
    fn.self[var::mFSM] = zk::New(fn, zkc_Script_FSM_code, fn.self[var::id].Get());
    fn.line(27);
    fn.self[var::UpdateFacing] = fn.method(zkc_Method_o_PlatformerEntity_UpdateFacing);
    fn.self[var::IsOnGround] = fn.method(zkc_Method_o_PlatformerEntity_IsOnGround);
    fn.self[var::ToJump] = fn.method(zkc_Method_o_PlatformerEntity_ToJump);
    fn.self[var::ToFall] = fn.method(zkc_Method_o_PlatformerEntity_ToFall);
    fn.self[var::ToRun] = fn.method(zkc_Method_o_PlatformerEntity_ToRun);
    fn.self[var::ToIdle] = fn.method(zkc_Method_o_PlatformerEntity_ToIdle);
    fn.self[var::IdleEnter] = fn.method(zkc_Method_o_PlatformerEntity_IdleEnter);
    fn.self[var::IdleUpdate] = fn.method(zkc_Method_o_PlatformerEntity_IdleUpdate);
    fn.self[var::IdleExit] = fn.method(zkc_Method_o_PlatformerEntity_IdleExit);
    fn.self[var::RunEnter] = fn.method(zkc_Method_o_PlatformerEntity_RunEnter);
    fn.self[var::RunUpdate] = fn.method(zkc_Method_o_PlatformerEntity_RunUpdate);
    fn.self[var::RunExit] = fn.method(zkc_Method_o_PlatformerEntity_RunExit);
    fn.self[var::JumpEnter] = fn.method(zkc_Method_o_PlatformerEntity_JumpEnter);
    fn.self[var::JumpUpdate] = fn.method(zkc_Method_o_PlatformerEntity_JumpUpdate);
    fn.self[var::JumpExit] = fn.method(zkc_Method_o_PlatformerEntity_JumpExit);
    fn.self[var::FallEnter] = fn.method(zkc_Method_o_PlatformerEntity_FallEnter);
    fn.self[var::FallUpdate] = fn.method(zkc_Method_o_PlatformerEntity_FallUpdate);
    fn.self[var::FallExit] = fn.method(zkc_Method_o_PlatformerEntity_FallExit);
    fn.line(45);
    zk::Value fsm = fn.self[var::mFSM];
    const StateRow kStates[] = {
        {"IDLE", zkc_Method_o_PlatformerEntity_IdleEnter, zkc_Method_o_PlatformerEntity_IdleUpdate,
         zkc_Method_o_PlatformerEntity_IdleExit},
        {"RUN", zkc_Method_o_PlatformerEntity_RunEnter, zkc_Method_o_PlatformerEntity_RunUpdate,
         zkc_Method_o_PlatformerEntity_RunExit},
        {"JUMP", zkc_Method_o_PlatformerEntity_JumpEnter, zkc_Method_o_PlatformerEntity_JumpUpdate,
         zkc_Method_o_PlatformerEntity_JumpExit},
        {"FALL", zkc_Method_o_PlatformerEntity_FallEnter, zkc_Method_o_PlatformerEntity_FallUpdate,
         zkc_Method_o_PlatformerEntity_FallExit},
    };
    for (const StateRow& s : kStates)
        fn.callOn(fsm, var::AddState, zk::Value::String(s.name), fn.method(s.enter), fn.method(s.update), fn.method(s.exit));
    fn.line(49);
    const EdgeRow kEdges[] = {
        {"IDLE", "JUMP", zkc_Method_o_PlatformerEntity_ToJump}, {"IDLE", "FALL", zkc_Method_o_PlatformerEntity_ToFall},
        {"IDLE", "RUN", zkc_Method_o_PlatformerEntity_ToRun},   {"RUN", "JUMP", zkc_Method_o_PlatformerEntity_ToJump},
        {"RUN", "FALL", zkc_Method_o_PlatformerEntity_ToFall},  {"RUN", "IDLE", zkc_Method_o_PlatformerEntity_ToIdle},
        {"JUMP", "FALL", zkc_Method_o_PlatformerEntity_ToFall}, {"FALL", "RUN", zkc_Method_o_PlatformerEntity_ToRun},
        {"FALL", "IDLE", zkc_Method_o_PlatformerEntity_ToIdle},
    };
    for (const EdgeRow& e : kEdges)
        fn.callOn(fsm, var::AddEdge, zk::Value::String(e.from), zk::Value::String(e.to), fn.method(e.condition));
    fn.line(58);
    fn.self[var::BaseUpdate] = fn.method(zkc_Method_o_PlatformerEntity_BaseUpdate);
    fn.self[var::Update] = fn.method(zkc_Method_o_PlatformerEntity_Update);
    fn.self[var::OnCollision] = fn.method(zkc_Method_o_PlatformerEntity_OnCollision);
}

// Nothing reads the sprite map or the state machine after the instance
// ends: both are freed with it.
// event_inherited(); ds_map_destroy(mSprites); mFSM.Destroy();
ZK_EVENT(o_PlatformerEntity, CleanUp) {
    fn.line(1);
    fn.call(fun::event_inherited);
    fn.line(2);
    fn.call(fun::ds_map_destroy, fn.self[var::mSprites].Get());
    fn.callOn(fn.self[var::mFSM].Get(), var::Destroy);
}

// Animation end: the fall and jump animations hold their last frame; land
// and landrun hand over to idle and run.
// if (sprite_index == mSprites[? "fall"] || sprite_index == mSprites[? "jump"])
//     image_index = sprite_get_number(sprite_index) - 1;
// else if (sprite_index == mSprites[? "land"]) { sprite_index = mSprites[? "idle"]; image_index = 0; }
// else if (sprite_index == mSprites[? "landrun"]) { sprite_index = mSprites[? "run"]; image_index = 0; }
ZK_EVENT(o_PlatformerEntity, AnimationEnd) {
    fn.line(1);
    if (Showing(fn, "fall") || Showing(fn, "jump")) {
        fn.line(2);
        fn.self[var::image_index] = fn.call(fun::sprite_get_number, fn.self[var::sprite_index].Get()) - 1.0;
    } else if (Showing(fn, "land")) {
        fn.line(3);
        fn.self[var::sprite_index] = Sprite(fn, "idle");
        fn.self[var::image_index] = 0.0;
    } else if (Showing(fn, "landrun")) {
        fn.line(4);
        fn.self[var::sprite_index] = Sprite(fn, "run");
        fn.self[var::image_index] = 0.0;
    }
}
