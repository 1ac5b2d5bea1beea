// The texts each of the game's fonts draws, from which the packing step
// takes the characters the font holds. A text's source names its key and
// file (or the literal or the file line), so that a character a face lacks
// is reported with the text that needs it.
#include "Text_Fonts.h"

#include <initializer_list>
#include <string_view>

namespace {

// Texts the code draws as they stand with fnt_main (or the game-over font,
// which is fnt_main): flavour texts, labels, counters, errors and debug
// labels. Digits and the rest of printable ASCII come with the font's range.
constexpr const char* kMainLiterals[] = {
    "NICE", "GREAT!", "AWESOME!", "SPECTACULAR!!", "LEGENDARY!!!", "MIND-BLOWING!!", "U-UNIMAGINABLE!!!",
    "I'VE NO WORDS!!!", "OH COME ON NOW.", "+0 PTS!!", "DEFAULT", "PAGE 1/3", "TICKETS", "???", "..", "v1.28.0",
    ": ON", ": OFF", "PURPLE", "LIME", "BROWN", "BLUE", "GREEN", "0/45", "0/22", "10.0",
    "Error: 0 - message", "ICLOUD DRIVE NOT ENABLED", "CLASSIC MODE: GLOBAL", "test name", "v1.28.0_DEBUG",
    "GOD MODE: ON", "GOD MODE: OFF", "DEBUG-", "SCORE", "HIGHSCORE", "NEW", "RANK", "nice.", "/3", "ON", "OFF",
    ": A", ": B", "SPACE", "SPACE / W / UP", "ESC", "TAB", "{0} [{1}]",
};

bool StartsWithAny(const std::string& key, std::initializer_list<std::string_view> prefixes) {
    for (std::string_view prefix : prefixes)
        if (key.compare(0, prefix.size(), prefix) == 0) return true;
    return false;
}

// Every text of the locales given whose key starts with one of the prefixes
// (none given: every key).
void AddColumns(const Pack::GameTexts& texts, std::initializer_list<int32_t> locales,
                std::initializer_list<std::string_view> prefixes, std::vector<Pack::FontText>* out) {
    const Pack::TextTable& table = texts.table;
    for (size_t k = 0; k < table.keys.size(); ++k) {
        if (prefixes.size() != 0 && !StartsWithAny(table.keys[k], prefixes)) continue;
        for (int32_t locale : locales)
            out->push_back({table.keys[k] + " in " + Pack::kLocales[locale].file, table.texts[k][locale]});
    }
}

// Each line of each bundle text file.
void AddFileLines(const Pack::GameTexts& texts, std::vector<Pack::FontText>* out) {
    for (const auto& [name, contents] : texts.files) {
        int32_t line = 0;
        for (size_t start = 0; start < contents.size();) {
            size_t end = contents.find('\n', start);
            if (end == std::string::npos) end = contents.size();
            out->push_back({name + " line " + std::to_string(++line), contents.substr(start, end - start)});
            start = end + 1;
        }
    }
}

constexpr std::initializer_list<int32_t> kAllLocales = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};

}  // namespace

std::vector<Pack::FontText> Text_MainFont(const Pack::GameTexts& texts) {
    std::vector<Pack::FontText> out;
    AddColumns(texts, {0}, {}, &out);
    AddColumns(texts, kAllLocales, {"name_", "sawname_", "bg_", "mode_", "rank_"}, &out);
    for (const char* literal : kMainLiterals) out.push_back({"the literal \"" + std::string(literal) + "\"", literal});
    AddFileLines(texts, &out);
    return out;
}

std::vector<Pack::FontText> Text_VietnameseFont(const Pack::GameTexts& texts) {
    std::vector<Pack::FontText> out;
    AddColumns(texts, {11}, {}, &out);
    return out;
}

std::vector<Pack::FontText> Text_InternationalFont(const Pack::GameTexts& texts) {
    std::vector<Pack::FontText> out;
    AddColumns(texts, {1, 2, 3, 4, 5, 6, 10}, {}, &out);
    return out;
}

std::vector<Pack::FontText> Text_CjkFont(const Pack::GameTexts& texts) {
    std::vector<Pack::FontText> out;
    AddColumns(texts, {7, 8, 9}, {}, &out);
    return out;
}

std::vector<Pack::FontText> Text_RankFont(const Pack::GameTexts& texts) {
    std::vector<Pack::FontText> out;
    AddColumns(texts, kAllLocales, {"rank_"}, &out);
    return out;
}
