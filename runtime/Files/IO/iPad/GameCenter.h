// The local Game Center service's store in the save area, and the view it
// presents over the game.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// The save-area file of the saved game of that name (the name encoded, so
// that it stays inside the service's folder).
std::string GameCenter_SavedGameFile(const std::string& name);

// ---------------------------------------------------------------------------
// The view: one window over the game, built from the store when it opens,
// until the player closes it (its Done button, Escape, Enter or Space). The
// GUI pass draws it in the game's own look when the game has the font and
// art for it (Run/Run_ServiceView.h); otherwise the overlay library draws it.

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

// How the open view looks when the GUI pass drew it in the game's look: its
// Done prompt's rectangle and one scroll step, in GUI units, and the most
// body lines it can be scrolled by (0 when the whole page fits).
struct GameCenterViewInGame {
    float doneLeft = 0, doneTop = 0, doneRight = 0, doneBottom = 0;
    float step = 1;
    int32_t scrollLimit = 0;
};
// Each open view's number (from 1), 0 while none is open.
uint32_t GameCenterView_Serial();
// The GUI pass tells that it drew the open view, and how.
void GameCenterView_DrawnInGame(const GameCenterViewInGame& look);
// The body lines the player scrolled the view by (0 at opening).
int32_t GameCenterView_Scroll();
