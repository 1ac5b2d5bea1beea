// The physics library's hooks the start-up sets.
#pragma once

// Installs the physics library's assertion hook (options key "Debug").
void Physics_SetAssertHandler(bool install);
