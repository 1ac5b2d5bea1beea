// Backgrounds and tile sets as the game data loader uses them.
#pragma once

// Deletes every background and frees the background and name arrays.
void Background_DeleteAll();
// Creates the GPU textures of the tile sets.
void Tileset_InitTextures();
