// The instances the rooms place: the player and the walls of the play arena,
// and the title room's walls. A wall's hitbox is its sprite's 10 x 10
// from its position (times its scale), so a cell at (x, y) covers x to x + 10
// and y to y + 10.
#include "Game_Assets.h"
#include "World_Content.h"

namespace world {

namespace {

constexpr int32_t kCell = 10;
// The arena's inner faces, the top of its side walls and the floor's top.
constexpr int32_t kArenaLeft = 0, kArenaRight = 140, kWallTop = -60, kFloor = 190;

}  // namespace

std::vector<Pack::Placed> ArenaInstances() {
    std::vector<Pack::Placed> placed;
    // The player stands on the middle of the floor (its origin is at its feet).
    placed.push_back({obj::o_Player, (kArenaLeft + kArenaRight) / 2, kFloor});
    // Side walls from the top down to the floor, their faces on the arena's
    // edges (the left one ends at x 0, the right one starts at x 140), and
    // the floor corner to corner under both: each one cell stretched, so that
    // a saw or the player meets three walls, not a wall a cell.
    const float sideCells = static_cast<float>(kFloor - kWallTop) / kCell;
    const float floorCells = static_cast<float>(kArenaRight - kArenaLeft) / kCell + 2;
    placed.push_back({obj::o_Wall, kArenaLeft - kCell, kWallTop, 1.0f, sideCells});
    placed.push_back({obj::o_Wall, kArenaRight, kWallTop, 1.0f, sideCells});
    placed.push_back({obj::o_Wall, kArenaLeft - kCell, kFloor, floorCells, 1.0f});
    return placed;
}

std::vector<Pack::Placed> TitleWalls() {
    // The saws fall from just above the room (y -20) to past its bottom
    // (y 330): one cell stretched over that height on each side.
    constexpr int32_t kTop = -40, kBottom = 340, kRoomWidth = 180;
    const float cells = static_cast<float>(kBottom - kTop) / kCell;
    return {{obj::o_Wall, -kCell, kTop, 1.0f, cells}, {obj::o_Wall, kRoomWidth, kTop, 1.0f, cells}};
}

}  // namespace world
