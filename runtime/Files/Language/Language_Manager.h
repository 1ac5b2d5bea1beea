// The localisation tables of the LANG chunk. Texts point into the game data
// image.
#pragma once
#include <cstdint>

struct LanguageRecord {
    const char* m_name;
    const char* m_region;
    const char** m_texts;  // one per entry, in entry order
};

extern int32_t g_LanguageCount;
extern int32_t g_LanguageEntryCount;
extern const char** g_ppLanguageEntryNames;
extern LanguageRecord* g_pLanguages;
// 0 after a read with languages and entries, -1 otherwise.
extern int32_t g_CurrentLanguage;

// Fills the tables from the chunk. False, with the damage reported, when the
// chunk does not hold its tables or a text lies outside the image.
bool Language_Load(uint8_t* body, uint32_t size);
// Frees the tables.
void Language_Free();
