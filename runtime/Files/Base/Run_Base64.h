// Base64 text of bytes and back: the standard alphabet ("A" to "Z", "a" to
// "z", "0" to "9", "+", "/"), "=" padding of the last group, no line breaks.
#pragma once
#include <cstdint>

// Writes the text of count bytes and a terminating zero into output. The
// output needs 4 * ceil(count / 3) + 1 bytes (4 * count / 3 + 4 always
// suffices); a smaller output raises a runtime error and writes nothing.
void Base64_EncodeBytes(const void* bytes, int32_t count, char* output, int32_t outputSize);
// The bytes the text decodes to: 3 for every group of four characters before
// the last group, plus the alphabet characters of the last group after its
// first one, before a "=" or any other character. 0 for null.
int32_t Base64_DecodedLength(const char* text);
// Decodes the text up to its first "=" or character outside the alphabet,
// with a final group of two or three characters giving one or two bytes;
// writes at most capacity bytes, then a zero when asked and room is left.
// Answers the bytes decoded.
int32_t Base64_DecodeBytes(const char* text, int32_t capacity, uint8_t* output, bool terminate);
