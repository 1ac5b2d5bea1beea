// The game's texts: one merge-tool input file per locale, merged into the
// text table the game loads at start-up ("gametext.csv"), and the UTF-8
// decoding the font builder uses to find the characters a text needs.
//
// An input file holds lines "key,text": the first comma separates key and
// text, every double quote is removed, a backslash followed by n is a line
// break, trailing white space is trimmed and an empty line is skipped. The
// table's first line is the header "|en|br|de|es|fr|it|ru|cn|tw|jp|kr|vi";
// then one line "key|EN|...|VI" per English key, in the English file's
// order, with line breaks written as the escape again.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Pack {

inline constexpr int32_t kLocaleCount = 12;

// Locale i's input file and table column, in locale order (0 English).
struct LocaleName {
    const char* file;    // "en.csv", "pt_br.csv", ...
    const char* column;  // "en", "br", ...
};
extern const std::array<LocaleName, kLocaleCount> kLocales;

// One entry of an input file.
struct TextEntry {
    std::string key;
    std::string text;  // line breaks as '\n'
    bool hasText = false;  // false for a line without a comma
    int32_t line = 0;      // 1-based line of the file
};

// The entries of an input file, in file order.
std::vector<TextEntry> ParseTextFile(std::string_view bytes);

// The merged table: the English keys in file order, each with its text in
// every locale.
struct TextTable {
    std::vector<std::string> keys;
    std::vector<std::array<std::string, kLocaleCount>> texts;
};

// Merges the input files of the twelve locales (by locale index). False
// with a message naming the key and the file on a key without a text in
// some locale, a key given twice in one file, a key that is not an English
// key, a "|" in a key or text (the table has no escape for it) or a text
// that is not UTF-8.
bool MergeTexts(const std::array<std::vector<TextEntry>, kLocaleCount>& files, TextTable* table, std::string* error);

// The table as the game loads it.
std::string TextTableFile(const TextTable& table);

// The game's texts as the packing step reads them: the merged table and the
// plain text files beside it ({name, contents}).
struct GameTexts {
    TextTable table;
    std::vector<std::pair<std::string, std::string>> files;
};

// A text a font draws: where it comes from (a text key and its file, a
// file's line, a literal of the code) and its UTF-8 characters.
struct FontText {
    std::string source;
    std::string text;
};

// Reads and merges the twelve input files of `directory` and reads the
// plain files named; false naming the file or the fault.
bool ReadGameTexts(const std::string& directory, const std::vector<std::string>& files, GameTexts* texts,
                   std::string* error);

// The code points of a UTF-8 text; false at a malformed or overlong
// sequence, a surrogate or a code point past U+10FFFF.
bool DecodeUtf8(std::string_view text, std::u32string* out);

}  // namespace Pack
