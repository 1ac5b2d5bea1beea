// The CRC-32 of a string value's text, as map keys hash it. A string whose
// text lives in its own block keeps the figure there once it was asked for
// (texts never change in place), so a key is hashed once, not on every lookup.
#pragma once
#include <cstdint>

struct RefString;

uint32_t RefString_TextCrc(const RefString* string);
