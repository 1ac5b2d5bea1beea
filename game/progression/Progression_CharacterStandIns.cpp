// The character helpers the player needs, for character 0 only.
#include "content/Game_Assets.h"
#include "framework/Framework.h"

// function character_get_random_unlocked() -> index of a random unlocked character
ZK_SCRIPT(character_get_random_unlocked) { fn.ret(0.0); }  // stands in until "Progression and save data"

// function get_character_asset_name(index) -> the middle part of the character's sprite names
ZK_SCRIPT(get_character_asset_name) { fn.ret(ZK_STR("GeneralGinger")); }  // stands in until "Progression and save data"

// function get_random_character_sprite() -> a random character's sprite for the current state
ZK_SCRIPT(get_random_character_sprite) {  // stands in until "Progression and save data"
    fn.ret(spr::s_GeneralGingerIdle.AsValue());
}

// function character_post_draw(index, x, y, sprite, frame, xscale, elapsed, angle, scale)
ZK_SCRIPT(character_post_draw) {}  // stands in until "Progression and save data"
