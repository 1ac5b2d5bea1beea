// Small support routines shared by several subsystems.
#pragma once
#include <cstddef>
#include <cstdint>

// 32-bit x86 MurmurHash3 of length bytes with the given seed.
uint32_t MurmurHash3_32(const void* bytes, size_t length, uint32_t seed);
