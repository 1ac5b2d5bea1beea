// The font table as the game data loader uses it.
#pragma once

// Deletes every font and starts the glyph rasteriser.
void Font_ResetAll();
// Looks up the distance-field font shaders by name after the chunk walk.
void Font_BindSDFShaders();
