// What the modes' units offer the rest of the game: the cameras, the rank
// table, the game-over state and the bounding-box helpers.
#pragma once
#include "Code/ZK_Kit.h"

ZK_DECLARE_SCRIPT(BaseCamera);
ZK_DECLARE_SCRIPT(FollowCamera);
ZK_DECLARE_SCRIPT(get_rank);
ZK_DECLARE_SCRIPT(GameOverState);
ZK_DECLARE_SCRIPT(bbox_left_real);
ZK_DECLARE_SCRIPT(bbox_right_real);
ZK_DECLARE_SCRIPT(bbox_top_real);
ZK_DECLARE_SCRIPT(bbox_bottom_real);
