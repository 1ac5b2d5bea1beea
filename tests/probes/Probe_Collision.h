// The collision probe's objects by name, with the indexes its content writes
// them at; its Collision events name their partners by these.
#pragma once
#include "Code/ZK_KitAssets.h"

namespace obj {
inline constexpr zk::ObjectId o_coll_controller{0};
inline constexpr zk::ObjectId o_coll_ball{1};
inline constexpr zk::ObjectId o_coll_rest{2};
inline constexpr zk::ObjectId o_coll_blinker{3};
inline constexpr zk::ObjectId o_coll_target{4};
inline constexpr zk::ObjectId o_coll_turned{5};
inline constexpr zk::ObjectId o_coll_probe{6};
inline constexpr zk::ObjectId o_coll_wall{7};
inline constexpr zk::ObjectId o_coll_runner{8};
inline constexpr zk::ObjectId o_coll_pusher{9};
inline constexpr zk::ObjectId o_coll_faller{10};
}  // namespace obj
