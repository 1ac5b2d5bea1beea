// Sample global code: global variables, a global built-in variable and an
// object event on self's members.
#include "runtime/Files/Code/kit_samples/KitSamples.h"

ZK_VARIABLE(gHighScore)
ZK_VARIABLE(mTicks)
ZK_VARIABLE(mDone)
ZK_VARIABLE(mHistory)
ZK_BUILTIN_VARIABLE(kit_level)

// Top-level code of the script Scores: global.gHighScore = 0;
ZK_GLOBAL_SCRIPT(Scores) {
    fn.line(1);
    zk::global[var::gHighScore] = 0;
}

// function record_score(score) {
//     if (score > global.gHighScore) global.gHighScore = score;
//     return global.gHighScore;
// }
ZK_SCRIPT(record_score) {
    fn.line(2);
    if (fn.arg(0) > zk::global[var::gHighScore]) zk::global[var::gHighScore] = fn.arg(0);
    fn.line(3);
    fn.ret(zk::global[var::gHighScore]);
}

// function next_level() {
//     kit_level += 1;
//     return kit_level;
// }
ZK_SCRIPT(next_level) {
    fn.line(2);
    fn.builtin(var::kit_level) += 1;
    fn.line(3);
    fn.ret(fn.builtin(var::kit_level));
}

// o_Sample, Step event:
//     mTicks += 1;
//     mHistory[mTicks - 1] = mTicks;
//     if (mTicks >= 3) mDone = true;
ZK_EVENT(o_Sample, Step, 0) {
    fn.line(1);
    fn.self[var::mTicks] += 1;
    fn.line(2);
    fn.self[var::mHistory][(fn.self[var::mTicks] - 1).Int()] = fn.self[var::mTicks];
    fn.line(3);
    if (fn.self[var::mTicks] >= 3) fn.self[var::mDone] = zk::Value::Bool(true);
}
