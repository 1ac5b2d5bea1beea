/*
 * Checks the turning of doubles into decimal text, both as a whole and in its two stages: a
 * generator that yields digits with a decimal point position, and a layout step that writes them
 * in plain or exponent form. A digit count of 0 asks for the shortest digits that read back as the
 * same double; a positive count sets an upper limit. Fixed tables pin the layout and edge cases,
 * while random bit patterns from fixed seeds are compared with the C library's snprintf and
 * strtod.
 */
#include "Code/Code_NumberText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>

namespace {

// The buffer is filled with 'X' first, so a terminator found at the end was written by the
// conversion and is not a leftover zero. A null return becomes "<nothing>", which lets refusals be
// compared like ordinary text.
std::string ToText(double d, int32_t ndigits = 0, int32_t size = 256) {
    char buffer[1024];
    std::memset(buffer, 'X', sizeof buffer);
    char* end = Number_ToText(buffer, d, ndigits, size);
    if (end == nullptr) return "<nothing>";
    EXPECT_EQ(*end, '\0');
    // Strictly less, because the terminator at end must also lie within size.
    EXPECT_LT(end - buffer, size);
    return std::string(buffer, end);
}

// Copying the bytes keeps the exact pattern, NaN payloads included, without breaking the aliasing
// rules.
double FromBits(uint64_t bits) {
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

// The generator's digits for a finite, non-zero d (its sign ignored).
std::string Digits(double d, int32_t mode, int32_t ndigits, int32_t* decpt) {
    // Splits d into an integer mantissa times a power of two. The 1075 is the exponent bias 1023
    // plus 52 fraction bits: 1.0 has biased exponent 1023, giving 2^52 * 2^-52. A biased exponent
    // of 0 means a denormal, which has no implied top bit and the fixed exponent -1074.
    uint64_t bits;
    std::memcpy(&bits, &d, sizeof bits);
    const int biased = static_cast<int>((bits >> 52) & 0x7FF);
    const uint64_t mantissa = bits & ((1ull << 52) - 1);
    const char* end;
    const char* digits = Number_ShortestDigits(
        &NumberFormat_Double, biased ? biased - 1075 : -1074,
        biased ? mantissa | (1ull << 52) : mantissa,
        biased ? NUMBER_KIND_NORMAL : NUMBER_KIND_DENORMAL, mode, ndigits, decpt, &end);
    return std::string(digits, end);
}

struct Case {
    double value;
    const char* text;
};

TEST(NumberToText, ShortestRoundTripLayout) {
    const double dmax = std::numeric_limits<double>::max();
    // Plain form holds while at most 20 zeros must be appended: 1.5e21 needs 20 and is written
    // out, 1e21 needs 21 and gets an exponent. Small values stay plain down to 0.000001. The zeros
    // pad the shortest digits, so 2^60 ends in 7000 rather than its exact 6976.
    const Case cases[] = {
        {1, "1"},
        {-1, "-1"},
        {100, "100"},
        {123.456, "123.456"},
        {-0.5, "-0.5"},
        {0.1, "0.1"},
        {0.1 + 0.2, "0.30000000000000004"},
        {1.0 / 3.0, "0.3333333333333333"},
        {2.0 / 3.0, "0.6666666666666666"},
        {9007199254740992.0, "9007199254740992"},
        {9007199254740993.0, "9007199254740992"},
        {-123456789, "-123456789"},
        {0.000001, "0.000001"},
        {0.0000012345, "0.0000012345"},
        {1e-7, "1e-7"},
        {-2.5e-8, "-2.5e-8"},
        {1.2345e-7, "1.2345e-7"},
        {5e-324, "5e-324"},
        {-5e-324, "-5e-324"},
        {2.2250738585072014e-308, "2.2250738585072014e-308"},
        {1e20, "100000000000000000000"},
        {1e21, "1e+21"},
        {-1e21, "-1e+21"},
        {1.5e21, "1500000000000000000000"},
        {1.25e22, "12500000000000000000000"},
        {1.2345678901234568e20, "123456789012345680000"},
        {123456789012345680000.0, "123456789012345680000"},
        {1.2345678901234568e36, "1234567890123456800000000000000000000"},
        {1.2345678901234568e37, "1.2345678901234568e+37"},
        {1e22, "1e+22"},
        {1e23, "1e+23"},
        {1e300, "1e+300"},
        {dmax, "1.7976931348623157e+308"},
        {-dmax, "-1.7976931348623157e+308"},
        {0.5, "0.5"},
        {1.5, "1.5"},
        {12.25, "12.25"},
        {4.35, "4.35"},
        {5e-7, "5e-7"},
        {std::ldexp(1.0, 60), "1152921504606847000"},
        {std::ldexp(1.0, -20), "9.5367431640625e-7"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ToText(c.value), c.text) << "value " << c.value;
    }
}

TEST(NumberToText, ZeroInfinityAndNaN) {
    EXPECT_EQ(ToText(0.0), "0");
    // -0.0 compares equal to 0.0, so the minus has to come from the sign bit and not from a test
    // for less than zero.
    EXPECT_EQ(ToText(-0.0), "-0");
    EXPECT_EQ(ToText(std::numeric_limits<double>::infinity()), "Infinity");
    EXPECT_EQ(ToText(-std::numeric_limits<double>::infinity()), "-Infinity");
    EXPECT_EQ(ToText(std::numeric_limits<double>::quiet_NaN()), "NaN");
    EXPECT_EQ(ToText(FromBits(0xFFF8000000000001ull)), "NaN");  // negative NaN: no sign
}

TEST(NumberToText, AtMostNDigitsRoundedTiesToEven) {
    const struct {
        double value;
        // Counts significant digits, not decimals: 123.456 at 2 gives 120. Trailing zeros after
        // the point are dropped, so 1.0 at 17 is just 1, and a carry may lengthen the number, as
        // 9.99 at 2 becomes 10.
        int32_t ndigits;
        const char* text;
    } cases[] = {
        {1.0 / 3.0, 5, "0.33333"},
        {2.0 / 3.0, 5, "0.66667"},
        {123.456, 2, "120"},
        {123.456, 20, "123.45600000000000307"},
        {0.1, 20, "0.10000000000000000555"},
        {9.99, 2, "10"},
        {99999, 3, "100000"},
        {0.125, 2, "0.12"},   // exact ties go to the even digit
        {0.375, 2, "0.38"},
        {2.5, 1, "2"},
        {3.5, 1, "4"},
        {-2.5, 1, "-2"},
        {1e21, 3, "1e+21"},
        {1.5, 1, "2"},
        {1.0, 17, "1"},
        {5e-324, 3, "4.94e-324"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ToText(c.value, c.ndigits), c.text) << c.value << " to " << c.ndigits;
    }
    // Same digits as the C library's correctly rounded exponent form.
    std::mt19937_64 rng(99);
    for (int i = 0; i < 3000; ++i) {
        double d = FromBits(rng());
        // Random bits cover the whole exponent range but also hit infinities and NaNs, which have
        // no digits to compare, and zero, which Digits does not take.
        if (!std::isfinite(d) || d == 0) continue;
        int32_t ndigits = 1 + static_cast<int32_t>(rng() % 25);
        int32_t decpt;
        std::string digits = Digits(d, 2, ndigits, &decpt);
        char ref[64];
        // One digit stands before the point, so a precision of ndigits - 1 prints ndigits in
        // total. The sign is removed because Digits ignores it.
        std::snprintf(ref, sizeof ref, "%.*e", ndigits - 1, std::fabs(d));
        // Gathers the reference digits without the point and then strips trailing zeros, as the
        // generator does. The loop leaves p on the 'e', from where the exponent is read.
        std::string refDigits;
        const char* p = ref;
        for (; *p != 'e'; ++p)
            if (*p != '.') refDigits += *p;
        while (refDigits.size() > 1 && refDigits.back() == '0') refDigits.pop_back();
        ASSERT_EQ(digits, refDigits) << ref;
        // The exponent form has its point after the first digit, while decpt counts from before
        // it, hence the 1: 1.2345e+03 corresponds to decpt 4.
        ASSERT_EQ(decpt, std::atoi(p + 1) + 1) << ref;
    }
    // A request beyond the digits a double has gives its exact decimal value.
    EXPECT_EQ(ToText(std::ldexp(1.0, -10), 2000, 2100), "0.0009765625");
}

TEST(NumberToText, BufferTooSmallWritesNothing) {
    // A minimum size applies before the text length matters: "1" would fit in 2 bytes, yet 9 is
    // refused and 10 accepted. Asking for 5 digits moves the limit to 15.
    EXPECT_EQ(ToText(1.0, 0, 9), "<nothing>");
    EXPECT_EQ(ToText(std::numeric_limits<double>::quiet_NaN(), 0, 9), "<nothing>");
    EXPECT_EQ(ToText(1.0, 0, 10), "1");
    EXPECT_EQ(ToText(1.0, 5, 14), "<nothing>");
    EXPECT_EQ(ToText(1.0, 5, 15), "1");
    // Long texts are refused by their real size, not written past the buffer.
    EXPECT_EQ(ToText(-1.2345678901234568e36, 0, 38), "<nothing>");
    // The text has a sign and 37 digits, 38 characters in all, so 39 bytes with the terminator is
    // the smallest size that works.
    EXPECT_EQ(ToText(-1.2345678901234568e36, 0, 39), "-1234567890123456800000000000000000000");
    EXPECT_EQ(ToText(-1.7976931348623157e308, 0, 24), "<nothing>");
    EXPECT_EQ(ToText(-1.7976931348623157e308, 0, 25), "-1.7976931348623157e+308");
    EXPECT_EQ(ToText(-1.2345678901234567e-6, 0, 25), "<nothing>");
    // Sign, "0.", five zeros and 17 digits make 25 characters, plus one for the terminator.
    EXPECT_EQ(ToText(-1.2345678901234567e-6, 0, 26), "-0.0000012345678901234567");
}

// Every text reads back as the same double, and one digit fewer never does.
TEST(NumberToText, RandomDoublesRoundTripWithShortestDigits) {
    std::mt19937_64 rng(12345);
    for (int i = 0; i < 20000; ++i) {
        double d = FromBits(rng());
        if (!std::isfinite(d) || d == 0) continue;
        std::string text = ToText(d);
        // Exact equality is intended: the text must lead back to the same double, not to a close
        // one.
        ASSERT_EQ(std::strtod(text.c_str(), nullptr), d) << text;

        int32_t decpt;
        std::string digits = Digits(d, 0, 0, &decpt);
        int n = static_cast<int>(digits.size());
        // A trailing zero would inflate n and make the test for one digit fewer meaningless.
        ASSERT_NE(digits.back(), '0');
        // With a single digit nothing shorter exists, and the precision n - 2 would be negative,
        // which printf treats as not given and replaces with 6.
        if (n > 1) {
            char shorter[64];
            // Precision n - 2 prints n - 1 digits in total, the value rounded to one digit fewer
            // than the generator used.
            std::snprintf(shorter, sizeof shorter, "%.*e", n - 2, std::fabs(d));
            ASSERT_NE(std::strtod(shorter, nullptr), std::fabs(d)) << text;
        }
    }
}

TEST(NumberDigits, GeneratorReportsDigitsAndPointPosition) {
    int32_t decpt;
    const char* end;
    // 1234.5 = 2469 * 2^-1
    const char* d = Number_ShortestDigits(&NumberFormat_Double, -1, 2469, NUMBER_KIND_NORMAL, 0, 0,
                                          &decpt, &end);
    EXPECT_EQ(std::string(d, end), "12345");
    EXPECT_EQ(decpt, 4);
    // 0.001 from its double
    double v = 0.001;
    int e;
    // frexp gives a fraction from 0.5 up to 1, and scaling it by 2^53 makes it a whole number
    // without loss. For 0.001 it is 0.512 * 2^-9, so the exponent passed is -62.
    double m = std::frexp(v, &e);
    d = Number_ShortestDigits(&NumberFormat_Double, e - 53,
                              static_cast<uint64_t>(std::ldexp(m, 53)), NUMBER_KIND_NORMAL, 0, 0,
                              &decpt, &end);
    EXPECT_EQ(std::string(d, end), "1");
    // The digits are read as a fraction after the point: 0.1 * 10^-2 is 0.001.
    EXPECT_EQ(decpt, -2);
    d = Number_ShortestDigits(&NumberFormat_Double, 0, 0, NUMBER_KIND_ZERO, 0, 0, &decpt, &end);
    EXPECT_EQ(std::string(d, end), "0");
    d = Number_ShortestDigits(&NumberFormat_Double, 0, 0, NUMBER_KIND_INFINITE | NUMBER_KIND_NEG, 0,
                              0, &decpt, &end);
    // The negative flag adds no minus to the generator's text. The special point position marks
    // the result as a word instead of digits.
    EXPECT_EQ(std::string(d, end), "Infinity");
    EXPECT_EQ(decpt, NUMBER_DECPT_SPECIAL);
    d = Number_ShortestDigits(&NumberFormat_Double, 0, 1, NUMBER_KIND_NAN, 0, 0, &decpt, &end);
    EXPECT_EQ(std::string(d, end), "NaN");
    EXPECT_EQ(decpt, NUMBER_DECPT_SPECIAL);
}

TEST(NumberDigits, LayoutByPointPosition) {
    const struct {
        const char* digits;
        // Position of the point counted from the start of the digits: 4 puts it after four of
        // them, 0 puts it in front. In exponent form the printed exponent is one less, so -99
        // gives e-100.
        int32_t decpt;
        int32_t sign;
        const char* text;
    } cases[] = {
        {"12345", 4, 0, "1234.5"},
        {"12345", 5, 0, "12345"},
        {"12345", 7, 1, "-1234500"},
        {"12345", 0, 0, "0.12345"},
        {"12345", -5, 0, "0.0000012345"},
        {"12345", -6, 0, "1.2345e-7"},
        {"12345", 25, 0, "1234500000000000000000000"},
        {"12345", 26, 0, "1.2345e+25"},
        {"1", 21, 0, "100000000000000000000"},
        {"1", 22, 1, "-1e+21"},
        {"1", 1, 0, "1"},
        {"7", -99, 0, "7e-100"},
        {"7", 101, 0, "7e+100"},
    };
    for (const auto& c : cases) {
        char buffer[64];
        // The digits are passed as a range with an explicit end, the same shape in which the
        // generator returns them.
        const char* end = c.digits + std::strlen(c.digits);
        char* out = Number_FormatDigits(buffer, c.digits, end, c.decpt, c.sign, sizeof buffer);
        ASSERT_NE(out, nullptr) << c.text;
        EXPECT_EQ(std::string(buffer, out), c.text);
    }
    // Smaller than n + 6 bytes: nothing, even when the text would fit.
    char small[8];
    const char* digits = "12";
    // Two digits put the limit at 2 + 6 = 8 bytes, although "12" with its terminator takes three.
    EXPECT_EQ(Number_FormatDigits(small, digits, digits + 2, 2, 0, 7), nullptr);
    EXPECT_NE(Number_FormatDigits(small, digits, digits + 2, 2, 0, 8), nullptr);
}

}  // namespace
