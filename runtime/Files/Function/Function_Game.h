// The game built-ins' registrar: motion and motion planning, collisions,
// instances, rooms, the game itself, sleeping and the point-in-shape tests.
#pragma once

// Registers the game built-ins into the built-in table, in their order.
void Game_InitFunctions();
