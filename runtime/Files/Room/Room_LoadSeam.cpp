// Stands in for the game-wide preparation until it is built.
#include "Room/Room_Load.h"

void Game_Prepare() {}
