// What the modes' units offer the rest of the game: the cameras.
#pragma once
#include "Code/ZK_Kit.h"

ZK_DECLARE_SCRIPT(BaseCamera);
ZK_DECLARE_SCRIPT(FollowCamera);
