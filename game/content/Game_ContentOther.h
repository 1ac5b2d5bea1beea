// The Other-events probe's content for the data file writer.
#pragma once

namespace Pack {
struct Game;
}  // namespace Pack

// Instead of the game's resources: one room holding the Other-events probe,
// whose movers leave and re-enter the room and its views (plain, turned and
// without a camera) and log each Outside Room, Intersect Boundary, Outside
// View and Intersect Boundary of View event.
void Game_AddOtherProbe(Pack::Game* game);
