// The engine's audio interface as the start-up uses it.
#pragma once

// The first step of the game's preparation.
void Audio_InitInterface();
