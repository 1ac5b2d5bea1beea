// Ini text parsing and lookups.
#include "Base/IniFile.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A null value and an empty one are different results: "last=" at the very end of the text gives
// an empty string, while "empty =" followed by a line break gives no key at all.
struct Lookup {
    const char* section;
    const char* key;
    const char* value;  // null: not found
};

// The name becomes part of the test's name, so it must be unique and made of letters, digits or
// underscores.
struct ParseCase {
    const char* name;
    std::string text;
    std::vector<Lookup> lookups;
};

// A key runs up to its equals sign, line breaks included, which is how junk and k become one key.
// With a repeated section only the first is consulted, so b in the second [s] is not found.
const ParseCase kCases[] = {
    {"ByteOrderMarkCommentAndFirstKeyWins",
     "\xEF\xBB\xBF; comment\n[a]\nk=1\nk=2\n",
     {{"a", "k", "1"}}},
    {"RepeatedSectionKeepsItsFirstKeys", "[s]\na=1\n[s]\nb=2\n", {{"s", "a", "1"}, {"s", "b", nullptr}}},
    {"KeysBeforeAnyHeaderAreDropped", "top=1\n[s]\nk=v\n", {{"s", "top", nullptr}, {"s", "k", "v"}}},
    {"SectionNameKeepsItsSpaces", "[ sec ]\nk=v\n", {{" sec ", "k", "v"}, {"sec", "k", nullptr}}},
    {"CaseSensitive", "[S]\nKey=v\n", {{"S", "Key", "v"}, {"S", "key", nullptr}, {"s", "Key", nullptr}}},
    {"CommentEndsAValue", "[s]\nname = Bob ; the player\n", {{"s", "name", "Bob"}}},
    {"QuotedValueKeepsCommentCharacters", "[s]\nmotto = \"a;b#c\" trailing\npath='x' extra\n",
     {{"s", "motto", "a;b#c"}, {"s", "path", "x"}}},
    {"KeyWithoutValueOnItsLineIsDropped", "[s]\nempty =\nnext=1\n", {{"s", "empty", nullptr}, {"s", "next", "1"}}},
    {"ValueAtTheVeryEndIsEmpty", "[s]\nlast=", {{"s", "last", ""}}},
    {"LineWithoutEqualsJoinsTheNextKey", "[s]\njunk\nk=v\n", {{"s", "junk\nk", "v"}, {"s", "k", nullptr}}},
    {"HeaderAfterCommentWithLineFeed", "[a]\n;c\n[b]\nk=v\n", {{"b", "k", "v"}}},
    {"HeaderWithoutCloseEndsTheParse", "[a]\nk=v\n[b\nz=1\n", {{"a", "k", "v"}, {"b", "z", nullptr}}},
};

class IniParse : public ::testing::TestWithParam<ParseCase> {};

TEST_P(IniParse, LooksUpWhatTheTextHolds) {
    IniFile ini;
    ini.LoadFromText(GetParam().text.c_str());
    for (const Lookup& l : GetParam().lookups) {
        const char* value = ini.GetValue(l.section, l.key);
        if (l.value == nullptr)
            EXPECT_EQ(value, nullptr) << l.section << "/" << l.key;
        else
            EXPECT_STREQ(value, l.value) << l.section << "/" << l.key;
    }
}

INSTANTIATE_TEST_SUITE_P(Texts, IniParse, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The default of 9 stands in only for a missing key; a value that is present but not a number
// reads as 0.
TEST(IniFileRead, IntegersAndDefaults) {
    IniFile ini;
    ini.LoadFromText("[iOS]\nDebug=3\nTrace=abc\n");
    EXPECT_EQ(ini.GetInt("iOS", "Debug", 9), 3);
    EXPECT_EQ(ini.GetInt("iOS", "Trace", 9), 0);
    EXPECT_EQ(ini.GetInt("iOS", "Missing", 9), 9);
    EXPECT_TRUE(ini.FindSection("iOS"));
    EXPECT_FALSE(ini.FindSection("tvOS"));
}

// A file that cannot be opened is no error: look-ups give null and the name stays readable.
TEST(IniFileRead, MissingFileGivesAnEmptyIniThatKeepsItsName) {
    IniFile ini("/nonexistent/zentrik/options.ini", true);
    EXPECT_STREQ(ini.m_fileName, "/nonexistent/zentrik/options.ini");
    EXPECT_EQ(ini.GetValue("iOS", "Debug"), nullptr);
}

}  // namespace
