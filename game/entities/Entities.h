// What the entity units offer the rest of the game: the collision records,
// the box tests, the physics step, the saws' drawing and the hit pause.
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

namespace entities {
// The player's passed-over check (a step of its Update), run on the player.
void CheckPassedOver(zk::Call& fn);
}  // namespace entities
