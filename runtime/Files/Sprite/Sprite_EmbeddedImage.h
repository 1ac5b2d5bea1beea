// Embedded images (EMBI): named page entries the runtime looks up for its
// own use, among them the "fallbacktexture" image drawn in place of pages
// that are not resident yet.
#pragma once
#include <cstdint>

struct EmbeddedImage {
    const char* name;  // in the data file; null for none
    uint8_t* entry;    // the image's page entry in the data file; null for none
};

// The EMBI reader: true for version 1; any other version reads nothing.
// Damage is reported through the game file's error and leaves no table.
bool EmbeddedImage_Load(uint8_t* body, uint32_t size);
void EmbeddedImage_Free();
int32_t EmbeddedImage_Count();
// With substring, the first entry whose name contains the pattern; else the
// first whose name equals it. Entries without a name are skipped.
EmbeddedImage* EmbeddedImage_Find(const char* pattern, bool substring);
// Sets the fallback image: the first whose name contains "fallbacktexture".
void EmbeddedImage_FindFallback();
EmbeddedImage* EmbeddedImage_Fallback();

// The built-in image table stored in the program (drawn at build time):
// i32 count, count pairs {u32 size, u32 offset from the table's start}, then
// the images ("RAW " images and a PNG).
struct GPUTexture;
extern const uint8_t g_BuiltinImageTable[];
extern const uint32_t g_BuiltinImageTableSize;
// Remembers the table and adds up its image sizes (start-up).
void BuiltinImage_InstallTable(const uint8_t* table);
int32_t BuiltinImage_Count();
// A GPU texture holding the image in place; an index outside the table gives
// an empty record.
GPUTexture* BuiltinImage_CreateTexture(int32_t index);
// Whether the pointer lies in the table's images (never freed).
bool BuiltinImage_Contains(const void* pointer);

// Sums the table's entry sizes (at start-up).
void EmbeddedImage_Init();
