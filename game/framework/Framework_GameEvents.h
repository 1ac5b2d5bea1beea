// The ids of the game's message bus (0 to 90; the numbers the table leaves
// out are not used), and the one way to make a message id value: a 64-bit
// integer, as the posters pass them.
#pragma once
#include "Code/ZK_KitValue.h"

#include <cstdint>

enum class GameEvent : int64_t {
    TITLE_STARTED = 0,
    TITLE_REVEALED = 1,
    MENU_STARTED = 2,
    LEAVING_MENUS = 3,
    PLAY_STARTED = 4,
    MONOCHROME_PANEL_REACTED = 5,
    PHANTOM_FADED_OUT = 6,
    PLAYER_JUMPED = 7,
    PLAYER_RAN = 8,
    SAW_JUMPED_OVER = 9,
    SAWS_SCORED = 10,
    POINTS_AWARDED = 11,
    PLAYER_DOUBLE_JUMPED = 12,
    PLAYER_DIED = 13,
    PLAYER_DEATH_SHOWN = 14,
    PLAYER_LANDED = 15,
    TIME_PICKUP_COLLECTED = 16,
    BARRAGE_PICKUP_COLLECTED = 17,
    HYPE_ADDED = 18,
    SAW_BOUNCED = 19,
    TIME_LOW = 20,
    TIME_UP = 21,
    HYPE_MODE_STARTED = 22,
    HYPE_MODE_ENDED = 23,
    CHARACTER_STEPPED = 24,
    ROUND_STARTED = 25,
    OPTION_HIGHLIGHTED = 26,
    TRANSITION_STARTED = 28,
    QUIT_TO_MENU = 29,
    CONTAINER_TOUCHED = 30,
    SELECTION_CHANGED = 31,
    OPTION_SELECTED = 32,
    BACK_SELECTED = 33,
    PAGE_TURNED = 34,
    SELECT_SCREEN_ENTERED = 35,
    SELECTION_CONFIRMED = 36,
    PHANTOM_MODE_HIGHLIGHTED = 37,
    BARRAGE_MODE_HIGHLIGHTED = 38,
    NOT_ENOUGH_TICKETS = 39,
    UNLOCK_SCREEN_ENTERED = 40,
    GACHAPON_TICK = 41,
    GACHAPON_STARTED = 42,
    CAPSULE_TAPPED = 43,
    PRIZE_DISMISSED = 44,
    SCREEN_OPENED = 45,
    MODE_UNLOCKED = 48,
    CHECKBOX_CHECKED = 49,
    CHECKBOX_UNCHECKED = 50,
    BUTTON_TOUCHED = 51,
    TUTORIAL_WAYPOINT_REACHED = 52,
    TUTORIAL_STEP_DONE = 53,
    BEAT = 54,
    HALF_BEAT = 55,
    MUSIC_VOLUME_CHANGED = 56,
    SFX_VOLUME_CHANGED = 57,
    NOT_SIGNED_IN = 58,
    SIGN_IN_REQUESTED = 59,
    AUTHENTICATION_RESULT = 60,
    ROUND_OVER = 61,
    SCORE_SUBMITTED = 62,
    SHOW_LEADERBOARD = 63,
    LEADERBOARD_DOWNLOADED = 64,
    SHOW_ACHIEVEMENTS = 65,
    ACHIEVEMENT_PROGRESS = 66,
    ACHIEVEMENT_REPORTED = 67,
    ACHIEVEMENTS_LOADED = 68,
    REPORT_ACHIEVEMENTS = 69,
    ITEM_UNLOCKED = 70,
    SHOW_GAME_CENTER = 71,
    GAME_CENTER_VIEW_CLOSED = 72,
    SHOW_INTERSTITIAL_AD = 73,
    AD_CLOSED = 74,
    SHOW_REWARDED_AD = 75,
    REWARDED_AD_CLOSED = 76,
    CONSENT_SHOWN = 77,
    CONSENT_LOADED = 78,
    SAVE_WRITTEN = 84,
    CLOUD_DATA_LOADED = 85,
    CLOUD_SYNC_REQUESTED = 86,
    CLOUD_DATA_UNAVAILABLE = 87,
    CLOUD_ERROR = 88,
    GAMEPAD_CONNECTED = 89,
    GAMEPAD_LOST = 90,
};
// Every id the manager object subscribes to: 0 to kGameEventCount - 1.
inline constexpr int64_t kGameEventCount = 91;

namespace zk {
// A 64-bit integer value (an id, an index the scripts keep as int64).
inline Value Int64(int64_t n) {
    RValue raw;
    raw.v64 = n;
    raw.flags = 0;
    raw.kind = KIND_INT64;
    return Value::Adopt(raw);
}
inline Value Event(GameEvent id) { return Int64(static_cast<int64_t>(id)); }
}  // namespace zk
