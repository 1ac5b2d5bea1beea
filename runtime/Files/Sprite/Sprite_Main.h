// The sprite table as the game data loader uses it.
#pragma once

// Deletes every sprite and empties the sprite and name tables.
void Sprite_ResetAll();
// Creates the GPU textures of the sprites.
void Sprite_InitTextures();
