// Vector sprites: pre-tessellated shapes and bitmaps placed by a timeline of
// display lists, with clips drawn through the stencil, solid, gradient and
// bitmap fills and optional anti-aliasing fringes. Read from a sprite's
// vector block or a ".qbs" file; every count and index is checked against
// what it indexes, so damaged data fails to load instead of being drawn.
// Fringes follow draw_enable_swf_aa and draw_set_swf_aa_level
// (g_DisplaySettings).
#pragma once
#include <cstddef>
#include <cstdint>

class CSprite;
struct VectorData;

// Reads vector data of `size` bytes into the sprite (its frame count, box,
// origin, masks and vector data); false, with the sprite's vector data
// unchanged, when the data are damaged. why, when given, names the damage.
bool Sprite_LoadVector(CSprite* sprite, const uint8_t* data, size_t size, int32_t xOrigin, int32_t yOrigin,
                       const char** why = nullptr);
// Frees vector data and the textures it made.
void VectorData_Free(VectorData* data);
// The header's bounds as a box {left, top, right, bottom}; false without data.
bool VectorData_GetBounds(const VectorData* data, float box[4]);
