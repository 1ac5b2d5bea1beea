// Built-ins of other target platforms, registered so that scripts written
// for them still load and run: each does nothing but set its result (0 or -1)
// or, for the two desktop-tile families, log that they are not supported.
#include "Function/Quibo_Functions.h"

#include "Code/Code_Function.h"
#include "Base/Debug_Console.h"
#include "Base/Function_Result.h"

#include <cstring>

namespace {

// Built-ins of absent platforms are kept callable by tables of names bound to a few shared bodies
// that ignore their arguments and set a numeric result. Two plain name lists feed the bodies
// giving 0 and -1, which stay silent; a third table pairs each name with an argument count and
// feeds two bodies that log a line before giving 0. The two registrars at the end walk these
// tables and hand each row to RegisterBuiltinFunction, so the bodies run only when a script calls
// a registered name. The code here keeps no changing state, and no name occurs in both registrars'
// tables, so neither registrar depends on the other having run.
void F_StubZero(RValue& result, CInstance*, CInstance*, int, RValue*) { Result_SetReal(result, 0); }
// Gives -1 for each name in kMinusOneStubs, whatever was passed. The result is a real even where
// the name suggests text or a handle: psn_name_for_pad yields the number -1, not an empty string.
// The value is the whole difference from F_StubZero, so moving a name from one list to the other
// changes what existing scripts see. Nothing is logged, so a call leaves no trace in the console.
void F_StubMinusOne(RValue& result, CInstance*, CInstance*, int, RValue*) { Result_SetReal(result, -1); }

// Notifications, achievements and leaderboards of other services, clickable
// overlays and tiles of other systems: 0.
const char* const kZeroStubs[] = {
    "push_local_notification", "push_get_first_local_notification", "push_get_next_local_notification",
    "push_cancel_local_notification", "push_get_application_badge_number",
    "push_set_application_badge_number",
    "achievement_available", "achievement_post_score", "achievement_post", "achievement_increment",
    "achievement_event", "achievement_login", "achievement_logout", "achievement_reset",
    "achievement_show_achievements", "achievement_show", "achievement_show_leaderboards",
    "achievement_load_friends", "achievement_load_leaderboard", "achievement_get_pic", "achievement_get_info",
    "achievement_load_progress", "achievement_send_challenge", "achievement_get_challenges",
    "achievement_show_challenge_notifications", "achievement_login_status",
    "clickable_add", "clickable_add_ext", "clickable_change", "clickable_change_ext", "clickable_delete",
    "clickable_exists", "clickable_set_style",
    "winphone_tile_title", "winphone_tile_count", "winphone_tile_back_title", "winphone_tile_back_content",
    "winphone_tile_back_content_wide", "winphone_tile_front_image", "winphone_tile_front_image_small",
    "winphone_tile_front_image_wide", "winphone_tile_back_image", "winphone_tile_back_image_wide",
    "winphone_tile_background_color", "winphone_tile_background_colour", "winphone_tile_icon_image",
    "winphone_tile_small_icon_image", "winphone_tile_wide_content", "winphone_tile_cycle_images",
    "winphone_tile_small_background_image",
    "extension_stubfunc_real",
};

// Console users, sessions, matchmaking and system services: -1. (One name is
// listed twice; both rows are kept, so the table keeps its length.)
const char* const kMinusOneStubs[] = {
    "ps4_share_screenshot_enable", "ps4_share_video_enable", "ps4_touchpad_mouse_enable",
    "ps4_gamepad_reset_color", "ps4_gamepad_reset_colour",
    "xboxone_get_user_count", "xboxone_get_user", "xboxone_get_activating_user", "xboxone_user_is_active",
    "xboxone_user_is_guest", "xboxone_user_is_signed_in", "xboxone_user_is_remote",
    "xboxone_gamedisplayname_for_user", "xboxone_appdisplayname_for_user", "xboxone_user_id_for_user",
    "xboxone_agegroup_for_user", "xboxone_gamerscore_for_user", "xboxone_reputation_for_user",
    "xboxone_user_for_pad", "xboxone_pad_count_for_user", "xboxone_pad_for_user", "xboxone_sponsor_for_user",
    "xboxone_show_account_picker", "xboxone_sprite_add_from_gamerpicture",
    "xboxone_show_profile_card_for_user", "xboxone_verify_string_async", "xboxone_find_controller_for_user",
    "xboxone_generate_player_session_id", "xboxone_set_savedata_user", "xboxone_get_savedata_user",
    "xboxone_get_file_error", "xboxone_set_savedata_uwp_compatibility", "xboxone_was_terminated",
    "xboxone_is_suspending", "xboxone_is_constrained", "xboxone_suspend", "xboxone_show_help",
    "xboxone_check_privilege", "xboxone_fire_event", "xboxone_get_stats_for_user", "xboxone_stats_setup",
    "xboxone_stats_set_stat_real", "xboxone_stats_set_stat_int", "xboxone_stats_set_stat_string",
    "xboxone_stats_delete_stat", "xboxone_stats_get_stat", "xboxone_stats_get_stat_names",
    "xboxone_stats_add_user", "xboxone_stats_remove_user", "xboxone_stats_flush_user",
    "xboxone_stats_get_leaderboard", "xboxone_stats_get_social_leaderboard",
    "xboxone_achievements_set_progress", "xboxone_get_achievement", "xboxone_streaming_is_enabled",
    "xboxone_streaming_set_show_controls", "xboxone_streaming_get_show_controls",
    "xboxone_streaming_get_info", "xboxone_set_rich_presence", "xboxone_update_recent_players",
    "xboxone_matchmaking_create", "xboxone_matchmaking_find", "xboxone_matchmaking_start",
    "xboxone_matchmaking_stop", "xboxone_matchmaking_session_get_users", "xboxone_matchmaking_session_leave",
    "xboxone_matchmaking_send_invites", "xboxone_matchmaking_set_joinable_session",
    "xboxone_matchmaking_join_invite", "xboxone_matchmaking_join_session",
    "xboxone_matchmaking_set_find_timeout", "xboxone_chat_add_user_to_channel",
    "xboxone_chat_remove_user_from_channel", "xboxone_chat_set_muted", "xboxone_chat_get_muted",
    "xboxone_chat_add_user", "xboxone_chat_remove_user", "xboxone_chat_set_communication_relationship",
    "xboxone_set_service_configuration_id", "xboxone_read_player_leaderboard",
    "xboxseriesxs_set_high_frame_rate", "xboxseriesxs_get_high_frame_rate",
    "xboxseriesxs_supports_high_frame_rate",
    "xboxlive_get_user_count", "xboxlive_get_user", "xboxlive_get_activating_user", "xboxlive_user_is_active",
    "xboxlive_user_is_guest", "xboxlive_user_is_signed_in", "xboxlive_user_is_signing_in",
    "xboxlive_user_is_remote", "xboxlive_gamedisplayname_for_user", "xboxlive_appdisplayname_for_user",
    "xboxlive_gamertag_for_user", "xboxlive_user_id_for_user", "xboxlive_agegroup_for_user",
    "xboxlive_gamerscore_for_user", "xboxlive_reputation_for_user", "xboxlive_user_for_pad",
    "xboxlive_pad_count_for_user", "xboxlive_pad_for_user", "xboxlive_sponsor_for_user",
    "xboxlive_show_account_picker", "xboxlive_sprite_add_from_gamerpicture",
    "xboxlive_show_profile_card_for_user", "xboxlive_verify_string_async", "xboxlive_get_token_and_signature",
    "xboxlive_generate_player_session_id", "xboxlive_read_player_leaderboard",
    "xboxlive_achievement_show_achievements", "xboxlive_achievement_load_friends",
    "xboxlive_achievement_load_leaderboard", "xboxlive_set_savedata_user", "xboxlive_get_savedata_user",
    "xboxlive_get_file_error", "xboxlive_fire_event", "xboxlive_get_stats_for_user", "xboxlive_stats_setup",
    "xboxlive_stats_set_stat_real", "xboxlive_stats_set_stat_int", "xboxlive_stats_set_stat_string",
    "xboxlive_stats_delete_stat", "xboxlive_stats_get_stat", "xboxlive_stats_get_stat_names",
    "xboxlive_stats_add_user", "xboxlive_stats_remove_user", "xboxlive_stats_flush_user",
    "xboxlive_stats_get_leaderboard", "xboxlive_stats_get_social_leaderboard",
    "xboxlive_achievements_set_progress", "xboxlive_set_rich_presence", "xboxlive_matchmaking_create",
    "xboxlive_matchmaking_find", "xboxlive_matchmaking_start", "xboxlive_matchmaking_stop",
    "xboxlive_matchmaking_session_get_users", "xboxlive_matchmaking_session_leave",
    "xboxlive_matchmaking_send_invites", "xboxlive_matchmaking_set_joinable_session",
    "xboxlive_matchmaking_join_invite", "xboxlive_matchmaking_join_session",
    "xboxlive_matchmaking_set_find_timeout", "xboxlive_chat_add_user_to_channel",
    "xboxlive_chat_remove_user_from_channel", "xboxlive_chat_set_muted", "xboxlive_chat_get_muted",
    "xboxlive_chat_add_user", "xboxlive_chat_remove_user", "xboxlive_chat_set_communication_relationship",
    "xboxlive_set_service_configuration_id",
    "uwp_was_terminated", "uwp_is_suspending", "uwp_is_constrained", "uwp_suspend", "uwp_show_help",
    "uwp_check_privilege",
    "psn_save_data_backup", "psn_get_leaderboard_score_range", "psn_default_user_name", "psn_name_for_pad",
    "psn_age_level_for_pad", "psn_account_id_for_pad", "psn_account_id_for_pad", "psn_unlock_trophy",
    "psn_get_trophy_unlock_state", "psn_init_np_libs", "psn_exit_np_libs", "psn_get_leaderboard_score",
    "psn_post_leaderboard_score", "psn_post_leaderboard_score_comment", "psn_check_np_availability",
    "psn_tick_error_dialog", "psn_get_friends_scores", "psn_name_for_user", "psn_default_user",
    "psn_user_for_pad", "psn_matchmaking_create_game_session", "psn_set_content_restriction",
    "psn_load_modules", "psn_get_avatar_url", "psn_get_tus_data", "psn_set_tus_data", "psn_get_tus_variable",
    "psn_set_tus_variable", "psn_delete_tus_data", "psn_content_restriction_add", "psn_mask_profanity",
    "psn_tick", "psn_init_trophy", "psn_init_leaderboard", "psn_np_status", "psn_show_error_dialog",
    "psn_communication_restriction_status", "psn_post_uds_event", "psn_set_notice_screen_skip_flag",
    "psn_disable_notice_screen_skip_flag_auto_set", "psn_notice_screen_skip_flag",
    "matchmaking_reset_create_params", "matchmaking_add_create_param", "matchmaking_session_create",
    "matchmaking_session_get_users", "matchmaking_session_get_owner", "matchmaking_session_set_closed",
    "matchmaking_session_set_open", "matchmaking_session_set_hidden", "matchmaking_reset_find_params",
    "matchmaking_add_find_param", "matchmaking_session_find", "matchmaking_session_join",
    "matchmaking_session_leave", "matchmaking_session_update", "matchmaking_start", "matchmaking_stop",
    "matchmaking_session_invite_start", "matchmaking_send_invites_no_ui", "matchmaking_send_invites",
    "matchmaking_tick_invites", "matchmaking_join_invite",
    "ps5_share_features_enable", "ps5_share_features_disable", "ps5_gamepad_reset_color",
    "ps5_gamepad_reset_colour", "ps5_gamepad_set_vibration_mode", "ps5_gamepad_set_trigger_effect_off",
    "ps5_gamepad_set_trigger_effect_feedback", "ps5_gamepad_set_trigger_effect_weapon",
    "ps5_gamepad_set_trigger_effect_vibration", "ps5_gamepad_get_trigger_effect_state",
    "ps5_set_high_frame_rate",
    "switch_get_operation_mode", "switch_get_performance_mode", "switch_set_performance_config",
    "switch_set_cpu_boost_mode", "switch_get_performance_config", "switch_language_get_desired_language",
    "switch_set_local_network_mode", "switch_controller_vibration_permitted",
    "switch_controller_show_strap_guide", "switch_controller_support_show",
    "switch_controller_support_set_defaults", "switch_controller_support_set_all",
    "switch_controller_support_set_identification_color",
    "switch_controller_support_set_identification_colour", "switch_controller_support_set_show_explain_text",
    "switch_controller_support_set_show_identification_colors",
    "switch_controller_support_set_show_identification_colours", "switch_controller_support_set_left_justify",
    "switch_controller_support_set_permit_joycon_dual", "switch_controller_support_set_singleplayer_only",
    "switch_controller_support_set_maintain_connections", "switch_controller_support_set_player_min",
    "switch_controller_support_set_player_max", "switch_controller_support_set_explain_text",
    "switch_controller_support_get_player_count", "switch_controller_support_get_selected_id",
    "switch_controller_joycon_set_holdtype", "switch_controller_joycon_get_holdtype",
    "switch_controller_joycon_left_connected", "switch_controller_joycon_right_connected",
    "switch_controller_set_supported_styles", "switch_controller_get_supported_styles",
    "switch_controller_set_handheld_activation_mode", "switch_controller_get_handheld_activation_mode",
    "switch_controller_vibrate_hd", "switch_controller_acceleration", "switch_controller_angular_velocity",
    "switch_controller_direction", "switch_controller_angle", "switch_controller_is_at_rest",
    "switch_controller_get_sixaxis_handle_count", "switch_controller_set_gyro_zero_drift_mode",
    "switch_controller_get_gyro_zero_drift_mode", "switch_controller_is_sensor_fusion_enabled",
    "switch_controller_enable_sensor_fusion", "switch_controller_set_sensor_fusion_params",
    "switch_controller_get_sensor_fusion_params", "switch_controller_reset_sensor_fusion_params",
    "switch_screenshot_disable", "switch_screenshot_enable", "switch_screenshot_set_orientation",
    "switch_recording_enable", "switch_recording_disable", "switch_save_data_mount",
    "switch_save_data_commit", "switch_save_data_unmount", "switch_theme_set", "switch_add_ssl_certificate",
    "switch_set_net_autoconnect", "switch_accounts_get_accounts", "switch_accounts_get_nickname",
    "switch_accounts_get_handle", "switch_accounts_open_preselected_user", "switch_accounts_open_user",
    "switch_accounts_close_user", "switch_accounts_login_user", "switch_accounts_is_user_open",
    "switch_accounts_is_user_online", "switch_accounts_select_account", "switch_accounts_get_online_token",
    "switch_accounts_network_service_available", "switch_irsensor_get_mode", "switch_irsensor_set_mode",
    "switch_accounts_get_netid", "switch_irsensor_common_config_set_all",
    "switch_irsensor_common_config_set_exposure_time", "switch_irsensor_common_config_set_light_target",
    "switch_irsensor_common_config_set_gain", "switch_irsensor_common_config_is_negative_image_used",
    "switch_irsensor_cluster_config_set_defaults", "switch_irsensor_cluster_config_set_window_of_interest",
    "switch_irsensor_cluster_config_set_object_pixel_count_min",
    "switch_irsensor_cluster_config_set_object_pixel_count_max",
    "switch_irsensor_cluster_config_set_object_intensity_min",
    "switch_irsensor_cluster_config_set_external_light_filtering",
    "switch_irsensor_cluster_create_state_buffer", "switch_irsensor_moment_config_set_defaults",
    "switch_irsensor_moment_config_set_window_of_interest", "switch_irsensor_moment_config_set_preprocess",
    "switch_irsensor_moment_config_set_preprocess_intensity_threshold",
    "switch_irsensor_moment_create_state_buffer", "switch_irsensor_image_config_set_defaults",
    "switch_irsensor_image_config_set_format", "switch_irsensor_image_config_set_orig_format",
    "switch_irsensor_image_config_set_trimming_format", "switch_irsensor_image_config_set_trimming_start",
    "switch_irsensor_image_config_set_external_light_filtering", "switch_irsensor_image_create_state_buffers",
    "switch_irsensor_hand_config_set_mode", "switch_irsensor_hand_create_state_buffers", "switch_bnvib_load",
    "switch_bnvib_unload", "switch_bnvib_get_value", "switch_bnvib_is_looping",
    "switch_bnvib_get_loop_end_position", "switch_bnvib_get_loop_interval",
    "switch_bnvib_get_loop_start_position", "switch_bnvib_get_length", "switch_bnvib_get_sampling_rate",
    "switch_matchmaking_start", "switch_matchmaking_stop", "switch_matchmaking_session_create",
    "switch_matchmaking_session_leave", "switch_matchmaking_session_find", "switch_matchmaking_session_join",
    "switch_matchmaking_session_autojoin", "switch_matchmaking_session_close_participation",
    "switch_matchmaking_session_open_participation", "switch_matchmaking_session_update_description",
    "switch_gameserver_login_user", "switch_gameserver_logout_user",
    "switch_controller_get_default_joycon_assignment", "switch_controller_set_default_joycon_assignment",
    "switch_controller_start_lr_assignment", "switch_controller_stop_lr_assignment",
    "switch_leaderboard_get_scores", "switch_leaderboard_post_score", "switch_leaderboard_post_common_data",
    "switch_npln_login_prearranged_user", "switch_npln_leaderboard_set_user_data",
    "switch_npln_leaderboard_get_user_data", "switch_npln_leaderboard_set_score",
    "switch_npln_leaderboard_delete_score", "switch_npln_leaderboard_get_scores_range",
    "switch_npln_leaderboard_get_scores_near", "switch_npln_session_create", "switch_npln_session_join",
    "switch_npln_session_join_alias", "switch_npln_session_find", "switch_npln_session_matchmake",
    "switch_npln_session_destroy", "switch_npln_session_update", "switch_npln_session_create_alias",
    "switch_npln_session_send_data", "switch_error_show_os_code", "switch_error_get_os_code_info",
    "switch_error_begin", "switch_error_end", "switch_error_set_application_code",
    "switch_error_set_dialog_message", "switch_error_set_fullscreen_message",
    "switch_error_set_language_code", "switch_free_communication_start", "switch_free_communication_end",
    "switch_free_communication_available", "switch_check_profanity", "switch_mask_profanity",
};

// A row of the table below, needed because these built-ins are registered with their own argument
// counts while the plain name lists share one setting for all their names. Rows are filled by
// position, as in {"win8_share_image", 3}, so the order of the two fields has to match the rows. A
// field added at the end would be zero in each row that does not set it.
struct CountedName {
    // Does two jobs: it is the name scripts call, and its first characters choose the body in
    // OtherPlatform_RegisterBuiltins. It must not be null, because strncmp reads it. The rows
    // point at string literals, which live for the whole run, so the pointer stays valid after
    // registration.
    const char* name;
    // The number handed to the registrar as this built-in's argument count. Names that look like
    // pairs can differ: win8_appbar_add_element has 6 and uwp_appbar_add_element has 7, so a count
    // can't be copied from one family to the other unchecked. A 0 means no arguments, as for
    // win8_search_disable, and is not the same as the -1 used by the silent stubs. The bodies
    // never read the arguments, so the count matters only to the registrar.
    int argCount;
};

// Live tiles, app bars, sharing, settings and search of two desktop systems.
const CountedName kDesktopTileBuiltins[] = {
    {"win8_livetile_tile_notification", 4},
    {"win8_livetile_tile_clear", 0},
    {"win8_livetile_badge_notification", 1},
    {"win8_livetile_badge_clear", 0},
    {"win8_livetile_queue_enable", 1},
    {"win8_appbar_enable", 1},
    {"win8_appbar_add_element", 6},
    {"win8_appbar_remove_element", 1},
    {"win8_share_image", 3},
    {"win8_share_screenshot", 2},
    {"win8_share_file", 3},
    {"win8_share_url", 3},
    {"win8_share_text", 3},
    {"win8_settingscharm_add_entry", 2},
    {"win8_settingscharm_add_html_entry", 3},
    {"win8_settingscharm_add_xaml_entry", 4},
    {"win8_settingscharm_set_xaml_property", 4},
    {"win8_settingscharm_get_xaml_property", 3},
    {"win8_settingscharm_remove_entry", 1},
    {"win8_search_enable", 1},
    {"win8_search_disable", 0},
    {"win8_search_add_suggestions", 1},
    {"win8_device_touchscreen_available", 0},
    {"win8_secondarytile_pin", 8},
    {"win8_secondarytile_delete", 1},
    {"win8_secondarytile_badge_notification", 2},
    {"win8_livetile_notification_begin", 1},
    {"win8_livetile_notification_secondary_begin", 2},
    {"win8_livetile_notification_expiry", 1},
    {"win8_livetile_notification_tag", 1},
    {"win8_livetile_notification_text_add", 1},
    {"win8_livetile_notification_image_add", 1},
    {"win8_livetile_notification_end", 0},
    {"uwp_livetile_tile_clear", 0},
    {"uwp_livetile_badge_notification", 1},
    {"uwp_livetile_badge_clear", 0},
    {"uwp_livetile_queue_enable", 1},
    {"uwp_secondarytile_pin", 8},
    {"uwp_secondarytile_delete", 1},
    {"uwp_secondarytile_badge_notification", 2},
    {"uwp_secondarytile_tile_clear", 1},
    {"uwp_secondarytile_badge_clear", 1},
    {"uwp_livetile_notification_begin", 1},
    {"uwp_livetile_notification_secondary_begin", 2},
    {"uwp_livetile_notification_expiry", 1},
    {"uwp_livetile_notification_tag", 1},
    {"uwp_livetile_notification_text_add", 1},
    {"uwp_livetile_notification_image_add", 1},
    {"uwp_livetile_notification_end", 0},
    {"uwp_livetile_notification_template_add", 1},
    {"uwp_appbar_enable", 1},
    {"uwp_appbar_add_element", 7},
    {"uwp_appbar_remove_element", 1},
    {"uwp_device_touchscreen_available", 0},
};

// Shared body for the rows whose names start with win8_. It can't tell which of them was called,
// since neither the name nor the arguments reach it in a form it uses. A built-in that needs
// behaviour of its own therefore needs its own body and a different choice in the registrar, not a
// change here, which would affect the whole family.
void F_Windows8(RValue& result, CInstance*, CInstance*, int, RValue*) {
    // Written on each call, with no once-only guard, so a script that calls one of these every
    // frame adds a line every frame. The text names the family and not the built-in, so the log
    // alone doesn't show which call caused it.
    LogConsole.Output("Windows8 functionality not supported\n");
    // Set after logging so the script gets a definite number; without it, result would keep
    // whatever the caller had left there. The value is 0 and not the -1 of the console stubs:
    // win8_settingscharm_get_xaml_property with its 3 arguments logs the line and yields 0, a
    // real, not text.
    Result_SetReal(result, 0);
}
// The counterpart of F_Windows8 for the remaining rows of the table, kept as a separate function
// so that the message can name the other system. Both have the same signature, which the
// conditional in the registrar relies on to pick one function pointer. Not every name starting
// with uwp_ comes here: uwp_suspend, uwp_show_help and a few more are in kMinusOneStubs, so they
// give -1 silently, while uwp_appbar_enable logs and gives 0.
void F_WindowsUWP(RValue& result, CInstance*, CInstance*, int, RValue*) {
    // Also repeated on each call. Seeing this line instead of the Windows8 one means that the name
    // called did not begin with win8_, since that prefix is the only thing that separates the two
    // bodies.
    LogConsole.Output("Windows UWP functionality not supported\n");
    // The same 0 as in F_Windows8, so a script that calls both families, such as
    // win8_livetile_queue_enable and uwp_livetile_queue_enable, gets the same answer from each and
    // only the logged text differs.
    Result_SetReal(result, 0);
}

}  // namespace

// Binds each name of the two plain lists to its constant body. The loops take their length from
// the arrays, so adding a name to a list is enough to register it; there is no count or end marker
// to update. Keep the comma after each name: C++ joins neighbouring string literals, so
// "clickable_add" and "clickable_add_ext" without one would compile as the single name
// clickable_addclickable_add_ext, and both real names would go unregistered. The lists share no
// name, so the order of the loops doesn't affect which body a name gets.
void Quibo_RegisterStubBuiltins() {
    // The stubs ignore their arguments, so each takes any number.
    for (const char* name : kZeroStubs) RegisterBuiltinFunction(name, F_StubZero, -1);
    // psn_account_id_for_pad passes through here twice, each time with the same body and the same
    // -1 count, so both registrations ask for the same thing. The two -1 values in play are
    // unrelated: the one passed here concerns the arguments, while the one a script receives is
    // set inside F_StubMinusOne.
    for (const char* name : kMinusOneStubs) RegisterBuiltinFunction(name, F_StubMinusOne, -1);
}

// Registers the logging built-ins from one table, choosing the body from the name instead of
// storing it in the row. The two families are not mirror images, so both are written out in full:
// win8_share_url has no uwp_ row, and uwp_livetile_notification_template_add has no win8_ row.
void OtherPlatform_RegisterBuiltins() {
    // The comparison covers exactly the 5 characters of "win8_", so the rest of the name is
    // ignored; the length has to change along with the prefix. For win8_search_enable the five
    // match, strncmp gives 0 and F_Windows8 is bound. For uwp_livetile_badge_clear the first
    // letter already differs, so F_WindowsUWP is bound. That second arm is a fallback, not a test
    // for uwp_: a row with any third prefix would also log the UWP message. The row is taken by
    // reference, and what is passed on is its pointer to the literal.
    for (const CountedName& row : kDesktopTileBuiltins)
        RegisterBuiltinFunction(row.name, std::strncmp(row.name, "win8_", 5) == 0 ? F_Windows8 : F_WindowsUWP,
                                row.argCount);
}
