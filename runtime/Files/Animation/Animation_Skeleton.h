// Skeleton sprites and skeleton instances as the sprite and instance code use
// them; see SkeletonAnimation_Class.h.
#pragma once
#include "Animation/SkeletonAnimation_Class.h"
