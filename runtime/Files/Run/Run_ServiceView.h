// The platform service's view (the local game service's leaderboards and
// achievements) drawn in the game's own look at the end of the GUI pass.
#pragma once
#include "Graphics_API/CommonOpenGL/Graphics_FunctionsM.h"

// Draws the open view over the GUI layer `gui` (its visible rectangle in GUI
// units) with the game's UI font and panel art: a dimmed backdrop, a panel
// with the page's title, player line and sections, and a Done prompt. Does
// nothing (and the overlay library draws the view) when no view is open or
// the game lacks the font or the one-pixel sprite.
void ServiceView_DrawGUI(const CullBounds& gui);
