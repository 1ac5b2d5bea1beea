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
