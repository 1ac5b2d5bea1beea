/*
 * Checks the Base64 encoder and decoder on short strings. Two helpers give each call its own
 * buffer and return a string, so most cases compare text with text; the capacity and error cases
 * call the functions directly, because there the buffer itself is under test.
 */
#include "Base/Run_Base64.h"

#include "Code/VM_ExecException.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

std::string Encode(const std::string& bytes) {
    // Room for the padded text and its terminator. One byte is the tightest case: 1 * 4 / 3 + 4 =
    // 5, exactly "Zg==" and a zero.
    std::vector<char> out(bytes.size() * 4 / 3 + 4);
    Base64_EncodeBytes(bytes.data(), static_cast<int32_t>(bytes.size()), out.data(), static_cast<int32_t>(out.size()));
    return out.data();
}

std::string Decode(const char* text) {
    // The filler shows up in the result if the returned count is larger than the bytes really
    // written; no terminator is requested, so the count alone sets the length.
    std::vector<uint8_t> out(64, 0xEE);
    const int32_t n = Base64_DecodeBytes(text, 64, out.data(), false);
    return std::string(out.begin(), out.begin() + n);
}

}  // namespace

TEST(Base64, GroupsOfThreeFourCharactersAndPaddingForShortGroups) {
    struct Case { const char* bytes; const char* text; };
    const Case cases[] = {
        {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"}, {"\xff\xfe\xfd", "//79"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Encode(c.bytes), c.text) << c.bytes;
        EXPECT_EQ(Decode(c.text), c.bytes) << c.text;
    }
}

TEST(Base64, DecodingStopsAtTheFirstCharacterOutsideTheAlphabet) {
    EXPECT_EQ(Decode("Zm8"), "fo");         // unpadded three characters: two bytes
    EXPECT_EQ(Decode("Zm9v Zm9v"), "foo");  // a space ends the text
    EXPECT_EQ(Decode("Zm!9"), "f");         // two characters give one byte
    EXPECT_EQ(Decode("Z"), "");             // a single character gives nothing
}

TEST(Base64, DecodedLengthCountsTheLastGroupUpToItsPadding) {
    EXPECT_EQ(Base64_DecodedLength("Zm9v"), 3);
    EXPECT_EQ(Base64_DecodedLength("Zm8="), 2);
    EXPECT_EQ(Base64_DecodedLength("Zg=="), 1);
    EXPECT_EQ(Base64_DecodedLength("Zm9vYg=="), 4);
    EXPECT_EQ(Base64_DecodedLength("ZA CD"), 3);  // groups before the last count whole
    EXPECT_EQ(Base64_DecodedLength(""), 0);
    EXPECT_EQ(Base64_DecodedLength(nullptr), 0);
}

TEST(Base64, DecodingNeverWritesPastTheCapacityAndTerminatesWhenAsked) {
    uint8_t out[4] = {9, 9, 9, 9};
    // The two bytes fill the capacity, so the requested terminator is left out and out[2] keeps
    // its 9.
    EXPECT_EQ(Base64_DecodeBytes("Zm9vYmFy", 2, out, true), 2);
    EXPECT_EQ(out[0], 'f');
    EXPECT_EQ(out[2], 9);
    EXPECT_EQ(Base64_DecodeBytes("Zm8=", 4, out, true), 2);
    EXPECT_EQ(out[2], 0);
}

TEST(Base64, AnOutputTooSmallIsARuntimeError) {
    char out[4];
    try {
        // Three bytes give four characters, which leave no room in four for the terminator.
        Base64_EncodeBytes("abc", 3, out, 4);
        FAIL() << "no error";
    } catch (const QBZKCException& e) {
        EXPECT_NE(std::string(e.Message()).find("encoded size 4, buffer size 4"), std::string::npos) << e.Message();
    }
}
