// What the entity units offer the rest of the game: the collision records,
// the box tests, the physics step, the saws' drawing, the hit pause, the
// camera effects and the hype meter.
#pragma once
#include "Code/ZK_Kit.h"

// Hitboxes and collision records.
ZK_DECLARE_SCRIPT(Hitbox);
ZK_DECLARE_SCRIPT(CollisionEvent);
ZK_DECLARE_SCRIPT(get_collision_event);
ZK_DECLARE_SCRIPT(make_hitbox);
// Box tests.
ZK_DECLARE_SCRIPT(discrete_aabb);
ZK_DECLARE_SCRIPT(swept_aabb);
ZK_DECLARE_SCRIPT(ray_aabb2);
ZK_DECLARE_SCRIPT(ray_aabb);
ZK_DECLARE_SCRIPT(resolve_swept_aabb);
ZK_DECLARE_SCRIPT(deflect_about_normal);
// Walls, the physics step, saws, the hit pause.
ZK_DECLARE_SCRIPT(merge_colliders);
ZK_DECLARE_SCRIPT(update_physics);
ZK_DECLARE_SCRIPT(draw_all_vudirivud);
ZK_DECLARE_SCRIPT(draw_all_classic_vudirivud);
ZK_DECLARE_SCRIPT(draw_all_barrage_vudirivud);
ZK_DECLARE_SCRIPT(trigger_hit_pause);
// The camera effects and the hype meter.
ZK_DECLARE_SCRIPT(camera_shake);
ZK_DECLARE_SCRIPT(camera_flash);
ZK_DECLARE_SCRIPT(camera_recoil);
ZK_DECLARE_SCRIPT(HypeMeter);

namespace entities {
// A hitbox's edges as its edge methods give them (left, top, right, bottom).
struct BoxEdges {
    zk::Value left, top, right, bottom;
};
// Reads the edges without calling the methods while the box's four edge
// members are the `Hitbox` methods themselves and its owner's position, the
// offset and the size are plain numbers; false otherwise (the caller then
// calls the members).
bool ReadHitboxEdges(const zk::Value& box, BoxEdges* edges);
// The player's passed-over check (a step of its Update), run on the player.
void CheckPassedOver(zk::Call& fn);
// Steps of the saws' Update, run on a saw: the spin and the facing by the
// velocity; one trail piece of the object taken from its pool at the saw;
// back to the pool when rising wholly above the room.
void SpinAndFace(zk::Call& fn, const zk::Value& dt);
void LayTrailPiece(zk::Call& fn, zk::ObjectId object);
void LeaveThroughTheTop(zk::Call& fn);
// Run on a saw its pool hands out again: its id leaves the player's list of
// saws passed over.
void ForgetPassedOver(zk::Call& fn);
}  // namespace entities
