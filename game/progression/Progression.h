// What the progression units offer the rest of the game: the save record,
// the unlock rules, costs and rewards, the cloud merge and the catalogues.
#pragma once
#include "Code/ZK_Kit.h"

// Save record.
ZK_DECLARE_SCRIPT(SaveData);
ZK_DECLARE_SCRIPT(GameSaveData);
ZK_DECLARE_SCRIPT(HandleSaveDataVersionUpgrade);
ZK_DECLARE_SCRIPT(sanitise_savedata);
ZK_DECLARE_SCRIPT(is_cheats_enabled);
// True when the name is one of the save record's declared data members, the
// only names a load or a merge takes (never a method the record inherits).
bool SaveRecordDeclares(const zk::Value& name);
// Unlock records and mode rules.
ZK_DECLARE_SCRIPT(is_character_unlocked);
ZK_DECLARE_SCRIPT(is_sawblade_unlocked);
ZK_DECLARE_SCRIPT(is_background_unlocked);
ZK_DECLARE_SCRIPT(is_mode_unlocked);
ZK_DECLARE_SCRIPT(unlock_character);
ZK_DECLARE_SCRIPT(unlock_sawblade);
ZK_DECLARE_SCRIPT(unlock_background);
ZK_DECLARE_SCRIPT(should_unlock_mode);
ZK_DECLARE_SCRIPT(has_unlocked_all_modes);
// Tickets, costs and bonus events.
ZK_DECLARE_SCRIPT(get_rewarded_tickets);
ZK_DECLARE_SCRIPT(get_ticket_bonus_event);
ZK_DECLARE_SCRIPT(get_unlock_cost);
ZK_DECLARE_SCRIPT(get_sawblade_unlock_cost);
ZK_DECLARE_SCRIPT(get_background_unlock_cost);
// Cloud merge.
ZK_DECLARE_SCRIPT(overwrite_savedata);
// Catalogues and random choices.
ZK_DECLARE_GLOBAL_SCRIPT(characters);
ZK_DECLARE_SCRIPT(init_character_names);
ZK_DECLARE_SCRIPT(get_character_asset_name);
ZK_DECLARE_SCRIPT(get_character_display_name);
ZK_DECLARE_SCRIPT(character_post_draw);
ZK_DECLARE_SCRIPT(is_random_character_excluded);
ZK_DECLARE_SCRIPT(are_all_valid_characters_excluded);
ZK_DECLARE_SCRIPT(character_get_random_unlocked);
ZK_DECLARE_SCRIPT(get_random_character_sprite);
ZK_DECLARE_SCRIPT(get_background_display_name);
ZK_DECLARE_SCRIPT(is_random_background_excluded);
ZK_DECLARE_SCRIPT(are_all_valid_backgrounds_excluded);
ZK_DECLARE_SCRIPT(background_get_random_unlocked);
ZK_DECLARE_SCRIPT(get_random_locked_background);
ZK_DECLARE_SCRIPT(get_random_locked_character);
ZK_DECLARE_SCRIPT(get_random_locked_sawblade);
ZK_DECLARE_SCRIPT(init_vudirivud);
ZK_DECLARE_SCRIPT(populate_vudirivud_speed);
ZK_DECLARE_SCRIPT(get_sawblade_display_name);
ZK_DECLARE_SCRIPT(get_sawblade_sprite);
ZK_DECLARE_SCRIPT(get_sawblade_rotation_speed);
ZK_DECLARE_SCRIPT(is_random_sawblade_excluded);
ZK_DECLARE_SCRIPT(are_all_valid_vudirivud_excluded);
ZK_DECLARE_SCRIPT(sawblade_get_random_unlocked);
ZK_DECLARE_SCRIPT(sawblade_eyeball_update);
ZK_DECLARE_SCRIPT(sawblade_pick_frame_of_four);
ZK_DECLARE_SCRIPT(sawblade_pick_frame_of_three);
// Play background drawing.
ZK_DECLARE_SCRIPT(draw_background);
ZK_DECLARE_SCRIPT(holidays_fx);
ZK_DECLARE_SCRIPT(starfield_fx);
ZK_DECLARE_SCRIPT(underwater_fx);
ZK_DECLARE_SCRIPT(underwater_wave_fx);
ZK_DECLARE_SCRIPT(doggopark_fx);
ZK_DECLARE_SCRIPT(rooftop_fx);
ZK_DECLARE_SCRIPT(scoringgauge_fx);
ZK_DECLARE_SCRIPT(dinoplace_fx);
ZK_DECLARE_SCRIPT(castle_fx);
ZK_DECLARE_SCRIPT(terra_planet_fx);
ZK_DECLARE_SCRIPT(terra_surface_fx);
