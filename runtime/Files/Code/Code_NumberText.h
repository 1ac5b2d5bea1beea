// Number to text: the shortest decimal digits that read back as the same
// double, laid out in plain or exponent form. This is the number rule of the
// script-object string conversion.
#pragma once
#include <cstdint>

// Description of the binary floating-point format handed to the digit
// generator. Only IEEE double precision is served.
struct NumberFormat {
    int32_t nbits;           // significant bits
    int32_t emin;            // smallest binary exponent
    int32_t emax;            // largest binary exponent
    int32_t rounding;        // 1: to nearest
    int32_t suddenUnderflow; // 0: gradual underflow
};
extern const NumberFormat NumberFormat_Double;

// Input kinds of the generator; NUMBER_KIND_NEG is or-ed in for a set sign bit.
enum NumberKind : int32_t {
    NUMBER_KIND_ZERO = 0,
    NUMBER_KIND_NORMAL = 1,
    NUMBER_KIND_DENORMAL = 2,
    NUMBER_KIND_INFINITE = 3,
    NUMBER_KIND_NAN = 4,
    NUMBER_KIND_MASK = 7,
    NUMBER_KIND_NEG = 8,
};

// The decimal-point position given with "Infinity" and "NaN".
constexpr int32_t NUMBER_DECPT_SPECIAL = -32768;

// Writes the text of d into buffer (bufferSize bytes) and returns a pointer to
// its terminating zero, or nullptr (nothing written) when the buffer is too
// small. ndigits <= 0 asks for the shortest round-trip digits; ndigits > 0 for
// at most that many significant digits, correctly rounded, ties to even. The
// buffer must hold at least max(ndigits, 0) + 10 bytes.
char* Number_ToText(char* buffer, double d, int32_t ndigits, int32_t bufferSize);

// The digit generator. value = bits * 2^exponent. mode 0: shortest round-trip
// digits; mode 2: at most ndigits digits. Returns the significant digits D
// (no leading or trailing zeros, "0" for zero) with *decpt such that the value
// is 0.D * 10^decpt, and *end at the end of D. For infinities and NaN, returns
// "Infinity" or "NaN" with *decpt = NUMBER_DECPT_SPECIAL. The digits stay valid
// until the next call.
const char* Number_ShortestDigits(const NumberFormat* format, int32_t exponent, uint64_t bits,
                                  int32_t kind, int32_t mode, int32_t ndigits, int32_t* decpt,
                                  const char** end);

// Lays out the digits [digits, end) with decimal-point position decpt and the
// sign (nonzero: negative) into buffer. Returns the end of the text (its
// terminating zero) or nullptr, writing nothing, when the buffer is too small.
char* Number_FormatDigits(char* buffer, const char* digits, const char* end, int32_t decpt,
                          int32_t sign, int32_t bufferSize);
