// `SpawnerState`, one stage of a spawner's schedule: its spawn interval, the
// counts a tick draws from, the most saws alive, and the rules a spawner
// replaces per stage (members bound to the stage, not methods of the type).
#include "framework/Framework.h"
#include "modes/Modes.h"

ZK_VARIABLE(spawnInterval)
ZK_VARIABLE(spawnCountArray)
ZK_VARIABLE(maxVudirivud)
ZK_VARIABLE(rules)
ZK_VARIABLE(ToNextState)
ZK_VARIABLE(IsSpecialSpawn)
ZK_VARIABLE(ValidateSpawn)
ZK_FUNCTION(is_undefined)

// ToNextState = function() { return false; };
ZK_METHOD(SpawnerState, ToNextState) { fn.ret(zk::Value::Bool(false)); }
// IsSpecialSpawn = function(count) { return count >= 2; };
ZK_METHOD(SpawnerState, IsSpecialSpawn) { fn.ret(zk::Value::Bool(fn.arg(0) >= 2.0)); }
// ValidateSpawn = function(count, sinceSpecial) {
//     if (rules == undefined) return count;
//     return rules(count, sinceSpecial);
// };
ZK_METHOD(SpawnerState, ValidateSpawn) {
    fn.line(2);
    const zk::Value rules = fn.self[var::rules];
    if (fn.call(fun::is_undefined, rules)) return fn.ret(fn.arg(0));
    fn.line(3);
    fn.ret(fn.callValue(rules, fn.arg(0), fn.arg(1)));
}

// function SpawnerState(spawnInterval, spawnCountArray = [1, 1, 2], maxVudirivud = 999) constructor {
//     self.spawnInterval = spawnInterval; self.spawnCountArray = spawnCountArray;
//     self.maxVudirivud = maxVudirivud; rules = undefined;
//     ToNextState = function() {...}; IsSpecialSpawn = function(count) {...};
//     ValidateSpawn = function(count, sinceSpecial) {...};
// }
ZK_CONSTRUCTOR(SpawnerState) {
    fn.constructor();
    fn.line(2);
    fn.self[var::spawnInterval] = fn.arg(0);
    if (fn.call(fun::is_undefined, fn.arg(1))) {
        zk::Value counts = zk::NewArray();
        zk::Store(counts, 0, 1.0);
        zk::Store(counts, 1, 1.0);
        zk::Store(counts, 2, 2.0);
        fn.self[var::spawnCountArray] = counts;
    } else {
        fn.self[var::spawnCountArray] = fn.arg(1);
    }
    fn.line(3);
    fn.self[var::maxVudirivud] = fn.call(fun::is_undefined, fn.arg(2)) ? zk::Value(999.0) : fn.arg(2);
    fn.self[var::rules] = zk::Value::Undefined();
    fn.line(4);
    fn.self[var::ToNextState] = fn.method(zkc_Method_SpawnerState_ToNextState);
    fn.self[var::IsSpecialSpawn] = fn.method(zkc_Method_SpawnerState_IsSpecialSpawn);
    fn.line(5);
    fn.self[var::ValidateSpawn] = fn.method(zkc_Method_SpawnerState_ValidateSpawn);
}
