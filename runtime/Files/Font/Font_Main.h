// The font table: the data file's fonts at the indexes the file gives them,
// then the fonts added at run time (indexes are never reused).
#pragma once
#include <cstdint>
#include <vector>

class CFont;

// The FONT chunk reader: checks every record, glyph and kerning list against
// the data image before anything is made; false, with the game file's
// error, on damage.
bool Font_Load(uint8_t* body, uint32_t size, uint8_t* fileBase);
// Starts FreeType (reading its default distance-field spread) and empties
// the font table; at the start of every data load and at shutdown.
void Font_Init();
// Looks the three distance-field shaders and their uniforms up by name.
void Font_InitSDFShaders();
// Releases every font's texture, then Font_Init.
void Font_Shutdown();

int32_t Font_Count();
bool Font_Exists(int32_t index);
CFont* Font_Get(int32_t index);
const char* Font_GetName(int32_t index);  // "<undefined>" for none
int32_t Font_Find(const char* name);
void Font_GetIds(std::vector<int32_t>* ids);
int32_t Font_CountValid();
// The table's slots (for reference checks of font arguments).
const void* const* Font_Table();

int32_t Font_AddFile(const char* fileName, bool bold, bool italic, int32_t first, int32_t last, float size);
int32_t Font_AddSprite(int32_t sprite, int32_t first, bool proportional, int32_t separation);
int32_t Font_AddSpriteExt(int32_t sprite, const char* characters, bool proportional, int32_t separation);
bool Font_ReplaceSprite(int32_t font, int32_t sprite, int32_t first, bool proportional, int32_t separation);
bool Font_ReplaceSpriteExt(int32_t font, int32_t sprite, const char* characters, bool proportional,
                           int32_t separation);
bool Font_Delete(int32_t font);
// Allocated slots of the table (tests read it).
int32_t Font_Capacity();

// The three distance-field shaders (ids, -1 when missing) and the uniform
// handles of the effect and blur shaders.
struct FontSDFShaders {
    int32_t plain = -1, effect = -1, blur = -1;
    int32_t drawGlow = -1, glowMinMax = -1, glowColour = -1, drawOutline = -1, outlineThreshold = -1,
            outlineColour = -1, coreThreshold = -1, coreColour = -1;
    int32_t blurMinMax = -1, blurColour = -1;
};
extern FontSDFShaders g_FontSDFShaders;

// The font built-ins of the general built-in file.
void Font_RegisterFunctions();
