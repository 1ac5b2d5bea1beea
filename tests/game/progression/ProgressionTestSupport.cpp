// The progression tests' calls of the record's methods (found through its
// shared part, which a member read does not reach).
#include "game/progression/ProgressionTestSupport.h"

ZK_VARIABLE(SaveToFile)
ZK_VARIABLE(LoadFromFile)

ZK_SCRIPT(progression_test_save) {
    if (fn.argCount() > 1) fn.callOn(fn.arg(0), var::SaveToFile, fn.arg(1));
    else fn.callOn(fn.arg(0), var::SaveToFile);
}
ZK_SCRIPT(progression_test_load) { fn.callOn(fn.arg(0), var::LoadFromFile); }

namespace progressiontest {
void SaveRecord(const Value& record) { Script(zkc_Script_progression_test_save, {record}); }
void SaveRecord(const Value& record, bool notify) { Script(zkc_Script_progression_test_save, {record, Value::Bool(notify)}); }
void LoadRecord(const Value& record) { Script(zkc_Script_progression_test_load, {record}); }
}  // namespace progressiontest

// A screen state that, in its draw, paints a play panel's surface (420 by
// 570 pixels, cleared to opaque 0x404040) with the effect in the global
// testFx called with (testVariant, testValue), or the tiling of row testTile;
// the surface stays in testSurface for the test to read back.
ZK_VARIABLE(testFx)
ZK_VARIABLE(testTile)
ZK_VARIABLE(testVariant)
ZK_VARIABLE(testValue)
ZK_VARIABLE(testSurface)
ZK_VARIABLE(OnDraw)
ZK_VARIABLE(OnEvent)
ZK_VARIABLE(bgTile)
ZK_VARIABLE(backgrounds)
ZK_FUNCTION(surface_create)
ZK_FUNCTION(surface_exists)
ZK_FUNCTION(surface_set_target)
ZK_FUNCTION(surface_reset_target)
ZK_FUNCTION(draw_clear_alpha)
ZK_FUNCTION(draw_sprite_tiled_ext)

ZK_METHOD(TestProgressionDrawState, OnDraw) {
    if (!fn.call(fun::surface_exists, zk::global[var::testSurface].Get()))
        zk::global[var::testSurface] = fn.call(fun::surface_create, 420.0, 570.0);
    fn.call(fun::surface_set_target, zk::global[var::testSurface].Get());
    fn.call(fun::draw_clear_alpha, 4210752.0, 1.0);
    const zk::Value fx = zk::global[var::testFx];
    const zk::Value tile = zk::global[var::testTile];
    if (fx.Kind() != KIND_UNDEFINED) {
        fn.callValue(fx, zk::global[var::testVariant].Get(), zk::global[var::testValue].Get());
    } else if (tile.Kind() != KIND_UNDEFINED) {
        const zk::Value row = zk::At(zk::global[var::backgrounds], tile.Int());
        fn.call(fun::draw_sprite_tiled_ext, zk::On(row)[var::bgTile], 0.0, 0.0, 0.0, 3.0, 3.0, 16777215.0, 1.0);
    }
    fn.call(fun::surface_reset_target);
}
ZK_METHOD(TestProgressionDrawState, OnEvent) {}
ZK_CONSTRUCTOR(TestProgressionDrawState) {
    fn.constructor(zkc_Script_GameState_code, {{var::OnDraw, zkc_Method_TestProgressionDrawState_OnDraw},
                                               {var::OnEvent, zkc_Method_TestProgressionDrawState_OnEvent}});
    zk::global[var::testFx] = zk::Value::Undefined();
    zk::global[var::testTile] = zk::Value::Undefined();
    zk::global[var::testSurface] = -1.0;
}
