// The local Game Center service's store in the save area, and the view it
// presents over the game.
#pragma once
#include <string>
#include <vector>

// The save-area file of the saved game of that name (the name encoded, so
// that it stays inside the service's folder).
std::string GameCenter_SavedGameFile(const std::string& name);

// ---------------------------------------------------------------------------
// The view: one window over the game, built from the store when it opens,
// until the player closes it (its Done button, Escape, Enter or Space).

struct GameCenterViewRow {
    std::string label, value;
};

struct GameCenterViewSection {
    std::string heading;
    std::vector<GameCenterViewRow> rows;
    std::string empty;  // shown instead of the rows when there are none
};

struct GameCenterViewPage {
    std::string title;   // the window's title
    std::string player;  // the line that names the signed-in player
    std::vector<GameCenterViewSection> sections;
};

// Shows the page; closing it calls onClose once. False (nothing shown)
// while another view is open.
bool GameCenterView_Open(GameCenterViewPage page, void (*onClose)());
// The page shown, or null when no view is open.
const GameCenterViewPage* GameCenterView_Shown();
// Closes the view as the player does: its onClose runs.
void GameCenterView_Close();
// Takes the view away without an answer (the service is going away).
void GameCenterView_Dismiss();
