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
