// The rank title of a score, for the displays built before the game modes.
#include "widgets/Widgets.h"

// function get_rank(score): the localised title of the score's rank band.
ZK_SCRIPT(get_rank) {  // stands in until "Game modes II"
    static const char* const kKeys[] = {"rank_first_steps", "rank_greenhorn",   "rank_hardened",
                                        "rank_veteran",     "rank_expert",      "rank_grandmaster",
                                        "rank_superhuman",  "rank_overlord",    "rank_godlike",
                                        "rank_beyond_godlike", "rank_ultimate_being"};
    const zk::Value score = fn.arg(0);
    const char* key = "rank_none";
    if (score >= 5.0) key = kKeys[score >= 100.0 ? 10 : static_cast<int>(score.Real() / 10.0)];
    fn.ret(fn.call(zkc_Script_get_text, zk::Value::String(key)));
}
