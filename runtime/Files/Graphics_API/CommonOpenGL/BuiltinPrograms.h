// The generated fixed-function programs: 36 variants of one pipeline (vertex
// colour, optional texture, per-vertex lighting with up to 8 lights, fog,
// alpha test), and the choice and per-draw uniforms of the program a draw
// goes through.
#pragma once
#include <cstdint>

struct GLProgram;

constexpr int32_t kBuiltinProgramCount = 36;
// First slots of the groups; within a group the offset is fog (1) plus alpha
// test (2), in the lit group also plus 4 x the light level.
enum BuiltinProgramGroup : int32_t {
    BUILTIN_TEXTURED = 0,
    BUILTIN_TEXTURED_UNLIT_NORMALS = 4,
    BUILTIN_COLOURED = 8,
    BUILTIN_LIT = 12,
    // Textured without the vertex colour: for draws whose every vertex is
    // opaque white, where the colour would multiply each texel by exactly 1
    // (the same pixels, without interpolating and multiplying it per pixel).
    BUILTIN_TEXTURED_WHITE = 28,
    // The white group for an affine view (every clip w exactly 1, as in 2-D):
    // texture coordinates interpolated without the per-pixel perspective
    // divide, which there divides by exactly 1. Made only where GLSL ES has
    // noperspective (GL_NV_shader_noperspective_interpolation); else empty
    // and the white group serves.
    BUILTIN_TEXTURED_WHITE_AFFINE = 32,
};

// Program indices (into the program list), -1 for an empty slot.
extern int32_t BuiltinProgramTable[kBuiltinProgramCount];

// Builds every group whose first slot is empty.
void GR_GenerateBuiltinPrograms();
// All slots empty (game end, before the program list is freed).
void GR_ForgetBuiltinPrograms();
// The vertex and fragment texts of a slot (memory-manager blocks the caller
// frees).
void GR_BuiltinProgramTexts(int32_t slot, char** vertexText, char** fragmentText);
// Light level (0..3) and light slots filled per kind for a light count 0..8.
int32_t GR_LightLevel(int32_t count);
int32_t GR_LightSlots(int32_t count);

// The program a draw of the layout goes through, bound and with its per-draw
// uniforms written; null when no program serves the layout. slot receives
// the generated slot used, -1 for a user program. whiteVertices: every vertex
// of the draw has the colour 0xFFFFFFFF (a textured draw then goes through
// the white group).
GLProgram* GR_SelectProgram(int32_t layout, int32_t* slot = nullptr, bool whiteVertices = false);
void GR_SetFogUniforms(GLProgram* program);
void GR_SetLightUniforms(GLProgram* program, int32_t n);
