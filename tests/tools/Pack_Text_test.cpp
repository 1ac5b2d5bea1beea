// The texts' input files read by the merge tool's rules, merged into the
// game's text table, each fault of a locale file stopping the merge with the
// key and the file, and UTF-8 decoding.
#include "Pack_Text.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using Files = std::array<std::vector<Pack::TextEntry>, Pack::kLocaleCount>;

// Twelve files with the same two keys, each text marked with its locale.
Files TwoKeys() {
    // The array is indexed by locale position, so entry 0 is English and the fault cases below can
    // pick a file by number.
    Files files;
    for (int32_t locale = 0; locale < Pack::kLocaleCount; ++locale) {
        const std::string column = Pack::kLocales[locale].column;
        // The doubled backslash puts a backslash and an n into the file text. The parser turns
        // them into a real line break, and the table test expects the escape to be written back.
        files[locale] = Pack::ParseTextFile("back,BACK " + column + "\nhint,one\\ntwo " + column + "\n");
    }
    return files;
}

TEST(PackText, ALineIsReadAsTheMergeToolReadsIt) {
    struct Case {
        const char* line;
        const char* key;
        const char* text;
    };
    // Each line is parsed as a whole file of its own, so a case must give exactly one entry. The
    // last case separates an empty text from an absent one: "empty," still has hasText set.
    const Case cases[] = {
        {"back,BACK", "back", "BACK"},
        {"pair,ONE, TWO,THREE", "pair", "ONE, TWO,THREE"},       // later commas belong to the text
        {"\"quoted\",\"SAY \"\"HI\"\"\"", "quoted", "SAY HI"},    // every double quote goes
        {"two_lines,ONE\\nTWO", "two_lines", "ONE\nTWO"},         // the escape is a line break
        {"end,ENDS\\n", "end", "ENDS"},                           // one escaped at the end is trimmed
        {"spaces,  LEAD AND TRAIL \t\r", "spaces", "  LEAD AND TRAIL"},
        {"empty,", "empty", ""},
    };
    for (const Case& c : cases) {
        const std::vector<Pack::TextEntry> entries = Pack::ParseTextFile(c.line);
        ASSERT_EQ(entries.size(), 1u) << c.line;
        EXPECT_EQ(entries[0].key, c.key) << c.line;
        EXPECT_EQ(entries[0].text, c.text) << c.line;
        EXPECT_TRUE(entries[0].hasText) << c.line;
    }
    const std::vector<Pack::TextEntry> entries = Pack::ParseTextFile("a,A\r\n\n   \nno_comma\n");
    ASSERT_EQ(entries.size(), 2u);  // blank lines are skipped
    EXPECT_EQ(entries[1].key, "no_comma");
    EXPECT_FALSE(entries[1].hasText);
    EXPECT_EQ(entries[1].line, 4);
}

TEST(PackText, TheTableHasTheHeaderAndOneRowPerEnglishKeyInItsOrder) {
    Pack::TextTable table;
    std::string error;
    ASSERT_TRUE(Pack::MergeTexts(TwoKeys(), &table, &error)) << error;
    // The header's first column, above the keys, has no name, so the line starts with the
    // separator.
    EXPECT_EQ(Pack::TextTableFile(table),
              "|en|br|de|es|fr|it|ru|cn|tw|jp|kr|vi\n"
              "back|BACK en|BACK br|BACK de|BACK es|BACK fr|BACK it|BACK ru|BACK cn|BACK tw|BACK jp|BACK kr|BACK vi\n"
              "hint|one\\ntwo en|one\\ntwo br|one\\ntwo de|one\\ntwo es|one\\ntwo fr|one\\ntwo it|one\\ntwo ru|"
              "one\\ntwo cn|one\\ntwo tw|one\\ntwo jp|one\\ntwo kr|one\\ntwo vi\n");
}

TEST(PackText, EachFaultOfALocaleFileStopsTheMergeNamingTheKeyAndTheFile) {
    struct Case {
        const char* fault;
        // Changes one file of an otherwise good set, so the message can come from that single
        // fault only.
        std::function<void(Files&)> make;
        const char* message;
    };
    // The index in each change is a locale position: 2 is de, 9 is jp, 11 is vi. The column and
    // the file name can differ, as jp is read from ja.csv, and the messages need both.
    const Case cases[] = {
        {"a key without a translation", [](Files& f) { f[2].pop_back(); }, "key hint has no text in de.csv (locale de)"},
        {"an empty translation", [](Files& f) { f[9][0].text.clear(); }, "key back has no text in ja.csv (locale jp)"},
        {"a line without a comma", [](Files& f) { f[11] = Pack::ParseTextFile("back\nhint,H"); },
         "key back has no text in vi.csv (locale vi)"},
        {"a | in a text", [](Files& f) { f[4][1].text = "A|B"; },
         "key hint in fr.csv line 2 holds a \"|\", which the text table cannot hold"},
        {"a key given twice", [](Files& f) { f[6].push_back({"back", "X", true, 5}); },
         "key back is given twice in ru.csv (lines 1 and 5)"},
        {"a key English lacks", [](Files& f) { f[7].push_back({"bakc", "X", true, 3}); },
         "key bakc in zh_cn.csv line 3 is not a key of en.csv"},
        {"a text that is not UTF-8", [](Files& f) { f[10][0].text = "\xE4\xB8"; },
         "key back in ko.csv line 1 is not UTF-8 text"},
    };
    for (const Case& c : cases) {
        // Built anew for each case, so one fault does not carry over into the next.
        Files files = TwoKeys();
        c.make(files);
        Pack::TextTable table;
        std::string error;
        EXPECT_FALSE(Pack::MergeTexts(files, &table, &error)) << c.fault;
        EXPECT_EQ(error, c.message) << c.fault;
    }
}

TEST(PackText, Utf8IsDecodedAndMalformedSequencesAreRefused) {
    std::u32string out;
    // One character of each encoded length, from one byte to four.
    ASSERT_TRUE(Pack::DecodeUtf8("A\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80", &out));
    EXPECT_EQ(out, U"A\u00E9\u4E2D\U0001F600");
    // In order: an overlong zero, a lone continuation byte, a sequence cut short, the surrogate
    // U+D800, a value above U+10FFFF, and an overlong slash.
    for (const char* bad : {"\xC0\x80", "\x80", "\xE4\xB8", "\xED\xA0\x80", "\xF5\x80\x80\x80", "\xE0\x80\xAF"})
        EXPECT_FALSE(Pack::DecodeUtf8(bad, &out)) << testing::PrintToString(std::string(bad));
}

}  // namespace
