// Number to text. The digits come from the standard library's correctly
// rounded conversion: its shortest form is the shortest digit string that
// reads back as the same double, nearest to the binary value, ties to even;
// its precision form rounds the exact binary value, ties to even.
#include "Code/Code_NumberText.h"

#include <charconv>
#include <cmath>
#include <cstring>

const NumberFormat NumberFormat_Double = {53, -1074, 971, 1, 0};

namespace {

// No double has more than 767 significant decimal digits, so a longer request
// only adds zeros, which are dropped anyway.
constexpr int32_t kMaxDigits = 780;

// The digit string of the last generator call; replaced by the next call.
thread_local char t_digits[kMaxDigits + 64];

int32_t DigitCount(int32_t v) {
    int32_t n = 1;
    while (v >= 10) {
        v /= 10;
        ++n;
    }
    return n;
}

}  // namespace

const char* Number_ShortestDigits(const NumberFormat* format, int32_t exponent, uint64_t bits,
                                  int32_t kind, int32_t mode, int32_t ndigits, int32_t* decpt,
                                  const char** end) {
    (void)format;  // always the double format
    switch (kind & NUMBER_KIND_MASK) {
    case NUMBER_KIND_ZERO:
        std::strcpy(t_digits, "0");
        *decpt = 1;
        *end = t_digits + 1;
        return t_digits;
    case NUMBER_KIND_INFINITE:
        std::strcpy(t_digits, "Infinity");
        *decpt = NUMBER_DECPT_SPECIAL;
        *end = t_digits + 8;
        return t_digits;
    case NUMBER_KIND_NAN:
        std::strcpy(t_digits, "NaN");
        *decpt = NUMBER_DECPT_SPECIAL;
        *end = t_digits + 3;
        return t_digits;
    default:
        break;
    }

    // bits below 2^53 and an exponent of the double range: exact.
    double value = std::ldexp(static_cast<double>(bits), exponent);

    char text[kMaxDigits + 32];
    std::to_chars_result r;
    if (mode == 0 || ndigits <= 0) {
        r = std::to_chars(text, text + sizeof(text), value, std::chars_format::scientific);
    } else {
        int32_t precision = (ndigits > kMaxDigits ? kMaxDigits : ndigits) - 1;
        r = std::to_chars(text, text + sizeof(text), value, std::chars_format::scientific,
                          precision);
    }
    // text is "d[.ddd]e<sign><exponent>"
    const char* p = text;
    char* out = t_digits;
    for (; p < r.ptr && *p != 'e'; ++p) {
        if (*p != '.') *out++ = *p;
    }
    while (out > t_digits + 1 && out[-1] == '0') --out;
    *out = '\0';

    int32_t exp10 = 0;
    bool negExp = false;
    if (p < r.ptr) ++p;  // 'e'
    if (p < r.ptr && (*p == '+' || *p == '-')) negExp = (*p++ == '-');
    for (; p < r.ptr; ++p) exp10 = exp10 * 10 + (*p - '0');

    *decpt = (negExp ? -exp10 : exp10) + 1;
    *end = out;
    return t_digits;
}

char* Number_FormatDigits(char* buffer, const char* digits, const char* end, int32_t decpt,
                          int32_t sign, int32_t bufferSize) {
    const int32_t n = static_cast<int32_t>(end - digits);
    if (bufferSize < n + 6) return nullptr;

    const bool exponentForm = decpt < -5 || decpt > n + 20;
    // The exact size of the text with its terminator: the plain form with
    // padding zeros and the exponent form can exceed n + 6.
    int32_t need = (sign ? 1 : 0) + 1;
    if (exponentForm) {
        int32_t e = decpt > 0 ? decpt - 1 : 1 - decpt;
        need += n + (n > 1 ? 1 : 0) + 2 + DigitCount(e);
    } else if (decpt <= 0) {
        need += 2 - decpt + n;
    } else if (decpt >= n) {
        need += decpt;
    } else {
        need += n + 1;
    }
    if (bufferSize < need) return nullptr;

    char* out = buffer;
    if (sign) *out++ = '-';
    if (exponentForm) {
        *out++ = digits[0];
        if (n > 1) {
            *out++ = '.';
            std::memcpy(out, digits + 1, n - 1);
            out += n - 1;
        }
        *out++ = 'e';
        int32_t e;
        if (decpt > 0) {
            *out++ = '+';
            e = decpt - 1;
        } else {
            *out++ = '-';
            e = 1 - decpt;
        }
        char tmp[12];
        int32_t k = 0;
        do {
            tmp[k++] = static_cast<char>('0' + e % 10);
            e /= 10;
        } while (e != 0);
        while (k > 0) *out++ = tmp[--k];
    } else if (decpt <= 0) {
        *out++ = '0';
        *out++ = '.';
        for (int32_t i = 0; i < -decpt; ++i) *out++ = '0';
        std::memcpy(out, digits, n);
        out += n;
    } else if (decpt >= n) {
        std::memcpy(out, digits, n);
        out += n;
        for (int32_t i = n; i < decpt; ++i) *out++ = '0';
    } else {
        std::memcpy(out, digits, decpt);
        out += decpt;
        *out++ = '.';
        std::memcpy(out, digits + decpt, n - decpt);
        out += n - decpt;
    }
    *out = '\0';
    return out;
}

char* Number_ToText(char* buffer, double d, int32_t ndigits, int32_t bufferSize) {
    if (bufferSize < (ndigits > 0 ? ndigits : 0) + 10) return nullptr;

    uint64_t word;
    std::memcpy(&word, &d, sizeof word);
    const bool negative = (word >> 63) != 0;
    const uint32_t biased = static_cast<uint32_t>(word >> 52) & 0x7FF;
    const uint64_t mantissa = word & ((uint64_t{1} << 52) - 1);

    if (biased == 0x7FF) {
        const char* text = mantissa != 0 ? "NaN" : (negative ? "-Infinity" : "Infinity");
        size_t len = std::strlen(text);
        std::memcpy(buffer, text, len + 1);
        return buffer + len;
    }
    if (biased == 0 && mantissa == 0) {
        const char* text = negative ? "-0" : "0";
        size_t len = std::strlen(text);
        std::memcpy(buffer, text, len + 1);
        return buffer + len;
    }

    int32_t kind, exponent;
    uint64_t bits;
    if (biased == 0) {
        kind = NUMBER_KIND_DENORMAL;
        exponent = -1074;
        bits = mantissa;
    } else {
        kind = NUMBER_KIND_NORMAL;
        exponent = static_cast<int32_t>(biased) - 1075;
        bits = mantissa | (uint64_t{1} << 52);
    }
    if (negative) kind |= NUMBER_KIND_NEG;

    int32_t decpt;
    const char* end;
    const char* digits = Number_ShortestDigits(&NumberFormat_Double, exponent, bits, kind,
                                               ndigits <= 0 ? 0 : 2, ndigits, &decpt, &end);
    return Number_FormatDigits(buffer, digits, end, decpt, negative ? 1 : 0, bufferSize);
}
