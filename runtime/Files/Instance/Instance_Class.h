// The instance class's entries for the collector; CInstance's layout is in
// Instance_Types.h.
#pragma once

// Forgets the shared instance prototype when the collector releases its globals.
void Instance_ForgetPrototype();
