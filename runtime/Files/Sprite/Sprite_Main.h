// The sprite table as the game data loader and shutdown use it.
#pragma once
#include <cstdint>

// The SPRT chunk reader: checks every record against the chunk and the file,
// then fills the table. False, with the game file's error, on damage.
bool Sprite_Load(uint8_t* body, uint32_t size, uint8_t* fileBase);
// Deletes every sprite and empties the sprite and name tables.
void Sprite_Init();
// Releases the table at shutdown.
void Sprite_Free();
// Creates the GPU textures of the sprites.
void Sprite_InitTextures();
