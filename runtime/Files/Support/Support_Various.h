// Small support routines shared by several subsystems.
#pragma once
#include <cstddef>
#include <cstdint>

// 32-bit x86 MurmurHash3 of length bytes with the given seed.
uint32_t MurmurHash3_32(const void* bytes, size_t length, uint32_t seed);

// A managed copy of the path's first (last separator + extra) bytes, the
// last '/' or '\\' counted; the empty text when there is none or that
// count is not above 0.
char* Support_ExtractFilePath(const char* path, int32_t extra);
// The smallest power of two not below v (0 for 0 and past 2^31).
uint32_t Support_NextPow2(uint32_t v);
// The platform answers no to the extra conversion step of vertex data.
int Support_AlwaysFalse();

// CSV files into grids of strings. Rows end at CR, LF or CR LF; empty lines
// are no rows. Fields split at commas outside double-quoted stretches; the
// quotes are dropped and a doubled quote inside a stretch is one quote. The
// first row's field count is the width; cells no field reaches stay 0.
// The text ends at its first zero byte.
// Parses the text into a new grid: its index, or -1 when the text has no
// rows or the grid would be too large.
int32_t CSV_TextToGrid(const char* text, size_t length);
// Reads the file from the save area, else the bundle; -1 when in neither.
int32_t CSV_Load(const char* name);
