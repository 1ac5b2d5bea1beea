// The high-score table: the ten best scores with a name each, kept in
// "hiscore.dat" in the save area.
#pragma once
#include <cstdint>

// Every name becomes "<nobody>" and every score 0 (the changed flag stays).
void HighScore_Clear();
// Inserts below every entry whose score is at least the new one; nothing
// when all ten are. Names are kept to at most 256 bytes (cut at a UTF-8
// character boundary), the most the file holds.
void HighScore_Add(const char* name, int32_t score);
// Position 1 is the best entry; 0 and "" outside 1..10.
int32_t HighScore_GetValue(int32_t position);
const char* HighScore_GetName(int32_t position);
// Reads "hiscore.dat": entries up to the first damaged one are taken.
void HighScore_Load();
// Writes "hiscore.dat" whole when the table changed.
void HighScore_Save();
// Saves when changed and frees the names (the game's release).
void HighScore_Free();
bool HighScore_Changed();

// The high-score table, made at early initialisation.
void HighScore_Init();
