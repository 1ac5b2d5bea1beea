// The GPU render state and its saved copy.
#pragma once

class RenderStateManager {
public:
    // Saves the current render state (the last step of the game's preparation).
    void SaveState();
};
extern RenderStateManager g_RenderStates;
