// The data-structure text format: a container written as the upper-case
// hexadecimal of a little-endian record (a marker naming the kind and the
// layout, the container's header, then one self-describing record per value)
// and rebuilt from such a text, in the current layout or the two older ones.
// The containers' WriteToString and ReadFromString methods are built on the
// two value functions here.
#pragma once
#include <cstdint>

class CStream;
struct RValue;

// Value formats of ReadValue: the current layout; the legacy switch's (a kind
// word, a double and a text for every value, read as the text); the oldest
// markers' (numbers, texts and arrays of rows); the middle markers' (arrays
// with a dimension mark).
enum DSValueFormat : int32_t {
    DS_VALUES_CURRENT = 0,
    DS_VALUES_LEGACY = 1,
    DS_VALUES_OLDEST = 2,
    DS_VALUES_ROWS = 3,
};

// Arrays nested deeper than this are written as undefined and refused on reading.
constexpr int32_t DS_TEXT_MAX_DEPTH = 256;

// Appends the value's record in the current layout. A kind without a record
// writes only its kind word and logs "Attempting to WriteValue for unsupported
// type %d"; an array nested too deep, or met again inside itself, is written
// as undefined.
void WriteValue(CStream* stream, const RValue* value);

// Releases what the cell held and reads one record into it in the value
// format; the cell's flags word is 0 afterwards. A text longer than the bytes
// left takes the bytes there are. False when the record is damaged (a count
// that is negative or larger than the bytes left can hold, a negative text
// length, arrays nested too deep); the cell is then undefined and `problem`,
// when given, says what was wrong.
bool ReadValue(RValue* cell, CStream* stream, int32_t format, const char** problem = nullptr);
