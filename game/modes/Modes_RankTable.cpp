// The rank table (`get_rank`): a score's localised rank title, one table of
// closed score ranges for every mode. A score between two ranges (9.5) or
// below the first has no rank; 100 and above is the last rank.
#include "framework/Framework.h"
#include "modes/Modes.h"
#include "widgets/Widgets.h"

namespace {
// The ten closed ranges: 5 to 9, then each ten from 10 to 99.
constexpr int32_t kRangeCount = 10;
constexpr double RangeLow(int32_t i) { return i == 0 ? 5 : i * 10; }
constexpr double RangeHigh(int32_t i) { return i * 10 + 9; }
// The first score of the last rank.
constexpr double kUltimateScore = 100;

// The text key of range i (the keys are constant strings, made once).
const zk::Value& RangeKey(int32_t i) {
    switch (i) {
    case 0: return ZK_STR("rank_first_steps");
    case 1: return ZK_STR("rank_greenhorn");
    case 2: return ZK_STR("rank_hardened");
    case 3: return ZK_STR("rank_veteran");
    case 4: return ZK_STR("rank_expert");
    case 5: return ZK_STR("rank_grandmaster");
    case 6: return ZK_STR("rank_superhuman");
    case 7: return ZK_STR("rank_overlord");
    case 8: return ZK_STR("rank_godlike");
    default: return ZK_STR("rank_beyond_godlike");
    }
}
}  // namespace

// function get_rank(score) {
//     for (each range) if (is_between(score, low, high)) return get_text(key);
//     return get_text(score >= 100 ? "rank_ultimate_being" : "rank_none");
// }
ZK_SCRIPT(get_rank) {
    const zk::Value& score = fn.arg(0);
    fn.line(1);
    for (int32_t i = 0; i < kRangeCount; ++i) {
        if (fn.call(zkc_Script_is_between, score, RangeLow(i), RangeHigh(i)))
            return fn.ret(fn.call(zkc_Script_get_text, RangeKey(i)));
    }
    fn.line(2);
    const zk::Value key = score >= kUltimateScore ? ZK_STR("rank_ultimate_being") : ZK_STR("rank_none");
    fn.line(3);
    fn.ret(fn.call(zkc_Script_get_text, key));
}
