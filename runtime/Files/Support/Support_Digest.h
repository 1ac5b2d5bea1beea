// Digests and checksums. The CRC is the reflected CRC-32 (polynomial
// 0xEDB88320, start 0xFFFFFFFF) without the final inversion; it is the
// engine's general 32-bit hash.
#pragma once
#include <cstdint>

// Makes sure the CRC table is built (it is a compile-time table).
void CRC32_Init();
// CRC of count bytes; 0xFFFFFFFF for a count below 1.
uint32_t CRC32_Bytes(const void* bytes, int32_t count);
// CRC of a text's bytes up to its terminator; 0xFFFFFFFF for null or "".
uint32_t CRC32_String(const char* text);
