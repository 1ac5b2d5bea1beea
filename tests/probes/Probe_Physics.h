// The physics probe's objects by name, with the indexes its content writes
// them at; its Collision events name their partners by these.
#pragma once
#include "Code/ZK_KitAssets.h"

namespace obj {
inline constexpr zk::ObjectId o_phy_start{0};
inline constexpr zk::ObjectId o_phy_controller{1};
inline constexpr zk::ObjectId o_phy_away{2};
inline constexpr zk::ObjectId o_phy_ground{3};
inline constexpr zk::ObjectId o_phy_ball{4};
inline constexpr zk::ObjectId o_phy_block{5};
inline constexpr zk::ObjectId o_phy_child{6};
inline constexpr zk::ObjectId o_phy_ghost{7};
}  // namespace obj
