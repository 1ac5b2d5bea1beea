// The sound and music managers and the post-processing object, as far as
// start-up needs them: each takes messages and resizes without acting on
// them.
#include "framework/Framework.h"

ZK_VARIABLE(OnEvent)
ZK_VARIABLE(OnResize)

ZK_METHOD(AudioManager, OnEvent) {}

