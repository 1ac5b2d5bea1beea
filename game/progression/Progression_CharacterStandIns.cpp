// The characters' table as far as the player and the displays built before
// progression need it: a character's asset name, a random unlocked one, a
// random character's sprite, and its post-draw effects (none yet).
#include "content/Game_Assets.h"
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

// function get_random_character_sprite() -> a random character's sprite for the current state
ZK_SCRIPT(get_random_character_sprite) {  // stands in until "Progression and save data"
    fn.ret(spr::s_GeneralGingerIdle.AsValue());
}

// function character_post_draw(index, x, y, sprite, frame, xscale, elapsed, angle, scale)
ZK_SCRIPT(character_post_draw) {}  // stands in until "Progression and save data"
