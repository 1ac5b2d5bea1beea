// The characters' table as far as the displays built before progression
// need it: a character's asset name, a random unlocked one, and its
// post-draw effects (none yet).
#include "framework/Framework.h"

#include <cstdint>

ZK_FUNCTION(irandom)

namespace {
const char* const kNames[] = {
    "GeneralGinger", "Sakana",  "Varaduv",    "SheetMan",   "King",          "Nerd",        "SelfInsert",
    "NinNin",        "Wily",    "BotBot",     "BlockOfWood", "Bakon",        "Monstar",     "Kong",
    "CoderDog",      "MaxDog",  "CheeseLord", "Speedy",     "Skelly",        "Noct",        "Potatoman",
    "Biker",         "Dave",    "ABottleOfWater", "BigMork", "Dribbler",     "FreddyFrog",  "Jerboa",
    "MisterCottons", "MoAye",   "Merlion",    "Pineapple",  "LeFluff",       "Lebooski",    "Santa",
    "Clowny",        "TrunksGuy", "GoodBoi",  "ChilliCrab", "Sunny",         "Deeno",       "McArmor",
    "Tree",          "GoldenGoose", "MrGlitch"};
constexpr int32_t kCount = static_cast<int32_t>(sizeof(kNames) / sizeof(kNames[0]));
}  // namespace

// function get_character_asset_name(index): the asset base name, -4 for -1.
ZK_SCRIPT(get_character_asset_name) {  // stands in until "Progression and save data"
    const double index = fn.arg(0).Real();
    if (index < 0 || index >= kCount) return fn.ret(-4.0);
    fn.ret(zk::Value::String(kNames[static_cast<int32_t>(index)]));
}

// function character_get_random_unlocked(): one of the starting characters.
ZK_SCRIPT(character_get_random_unlocked) {  // stands in until "Progression and save data"
    fn.ret(fn.call(fun::irandom, 2.0));
}

ZK_SCRIPT(character_post_draw) {}  // stands in until "Progression and save data"
