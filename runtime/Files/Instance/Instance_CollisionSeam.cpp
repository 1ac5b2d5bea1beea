// Stand-ins for the tilemap collision tests until tilemaps carry their
// cells: no tile is met, and that is said once.
#include "Instance/Instance_Collision.h"

#include "Debug/Debug_Console.h"

namespace {
bool NoTilemaps() {
    static bool s_logged = false;
    if (!s_logged) LogConsole.Output("tilemap collisions meet no tile on this build\n");
    s_logged = true;
    return false;
}
}  // namespace

// Stands in until tilemap collisions exist: no tile is met.
bool Tilemap_PointPlace(const RValue*, CDS_List*, float, float) { return NoTilemaps(); }
// Stands in until tilemap collisions exist: no tile is met.
bool Tilemap_CollisionRect(const RValue*, CDS_List*, bool, float, float, float, float) { return NoTilemaps(); }
// Stands in until tilemap collisions exist: no tile is met.
bool Tilemap_CollisionEllipse(const RValue*, CDS_List*, bool, float, float, float, float) { return NoTilemaps(); }
// Stands in until tilemap collisions exist: no tile is met.
bool Tilemap_CollisionLine(const RValue*, CDS_List*, bool, float, float, float, float) { return NoTilemaps(); }
// Stands in until tilemap collisions exist: no tile is met.
bool Tilemap_InstancePlace(CInstance*, const RValue*, CDS_List*, bool, float, float) { return NoTilemaps(); }
