// The texts' input files parsed and merged into the game's text table, the
// plain text files beside it, and UTF-8 decoding.
#include "Pack_Text.h"

#include <fstream>
#include <iterator>
#include <map>

namespace Pack {

// Turns one text file per locale into a single table, with the locale index as the shared key: row
// i here, files[i] and texts[k][i] all mean the same language. ReadGameTexts drives the reading:
// it loads each locale's file, splits it with ParseTextFile, lets MergeTexts check and join the
// entries, then loads the plain files. TextTableFile turns a merged table into bytes as a separate
// step. DecodeUtf8 serves here as a validity check. English must stay at index 0, because
// MergeTexts takes the key set and the key order from there.
const std::array<LocaleName, kLocaleCount> kLocales = {{
    {"en.csv", "en"},
    {"pt_br.csv", "br"},
    {"de.csv", "de"},
    {"es.csv", "es"},
    {"fr.csv", "fr"},
    {"it.csv", "it"},
    {"ru.csv", "ru"},
    {"zh_cn.csv", "cn"},
    {"zh_tw.csv", "tw"},
    {"ja.csv", "jp"},
    {"ko.csv", "kr"},
    {"vi.csv", "vi"},
}};

namespace {

// The explicit list does not depend on the C locale, and the bytes of multi-byte UTF-8 characters
// never match it.
bool IsTrailingSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// The search resumes behind the inserted text, so a replacement is not scanned again. An empty
// from string would keep the loop from ending.
void ReplaceAll(std::string* s, std::string_view from, std::string_view to) {
    for (size_t at = s->find(from); at != std::string::npos; at = s->find(from, at + to.size()))
        s->replace(at, from.size(), to);
}

bool ReadFile(const std::string& path, std::string* out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

}  // namespace

// The line "a","x, y" gives key a and text x, y, since commas after the first stay in the text.
// Skipped lines are counted too, so the numbers match the file in an editor.
std::vector<TextEntry> ParseTextFile(std::string_view bytes) {
    std::vector<TextEntry> entries;
    int32_t number = 0;
    size_t start = 0;
    while (start < bytes.size()) {
        size_t end = bytes.find('\n', start);
        if (end == std::string_view::npos) end = bytes.size();
        std::string line(bytes.substr(start, end - start));
        start = end + 1;
        ++number;
        // The escape first, so that trimming drops a line break escaped at
        // the very end, as the merge tool does.
        ReplaceAll(&line, "\\n", "\n");
        // Quotes go before the trimming, so white space just inside a closing quote is trimmed as
        // well.
        std::erase(line, '"');
        while (!line.empty() && IsTrailingSpace(line.back())) line.pop_back();
        if (line.empty()) continue;
        TextEntry entry;
        entry.line = number;
        const size_t comma = line.find(',');
        entry.key = line.substr(0, comma);
        if (comma != std::string::npos) {
            entry.text = line.substr(comma + 1);
            entry.hasText = true;
        }
        entries.push_back(std::move(entry));
    }
    return entries;
}

bool MergeTexts(const std::array<std::vector<TextEntry>, kLocaleCount>& files, TextTable* table, std::string* error) {
    // The maps hold pointers into files, so the entries must stay in place until the merge
    // returns.
    std::array<std::map<std::string, const TextEntry*>, kLocaleCount> byKey;
    for (int32_t locale = 0; locale < kLocaleCount; ++locale) {
        const char* file = kLocales[locale].file;
        for (const TextEntry& entry : files[locale]) {
            const std::string where = std::string(file) + " line " + std::to_string(entry.line);
            if (entry.key.find('|') != std::string::npos || entry.text.find('|') != std::string::npos) {
                *error = "key " + entry.key + " in " + where + " holds a \"|\", which the text table cannot hold";
                return false;
            }
            std::u32string ignored;
            if (!DecodeUtf8(entry.key, &ignored) || !DecodeUtf8(entry.text, &ignored)) {
                *error = "key " + entry.key + " in " + where + " is not UTF-8 text";
                return false;
            }
            // On a repeated key emplace keeps the first entry and returns its position, which
            // gives the message both line numbers.
            auto [at, added] = byKey[locale].emplace(entry.key, &entry);
            if (!added) {
                *error = "key " + entry.key + " is given twice in " + file + " (lines " +
                         std::to_string(at->second->line) + " and " + std::to_string(entry.line) + ")";
                return false;
            }
            // Locale 0 is indexed first, so its key set is complete by the time the other locales
            // are compared with it.
            if (locale != 0 && byKey[0].count(entry.key) == 0) {
                *error = "key " + entry.key + " in " + where + " is not a key of " + kLocales[0].file;
                return false;
            }
        }
    }
    // A fault found above leaves the caller's table as it was, while a missing text found below
    // leaves it partly filled.
    table->keys.clear();
    table->texts.clear();
    for (const TextEntry& english : files[0]) {
        std::array<std::string, kLocaleCount> texts;
        for (int32_t locale = 0; locale < kLocaleCount; ++locale) {
            auto at = byKey[locale].find(english.key);
            if (at == byKey[locale].end() || !at->second->hasText || at->second->text.empty()) {
                *error = "key " + english.key + " has no text in " + kLocales[locale].file + " (locale " +
                         kLocales[locale].column + ")";
                return false;
            }
            texts[locale] = at->second->text;
        }
        table->keys.push_back(english.key);
        table->texts.push_back(std::move(texts));
    }
    return true;
}

std::string TextTableFile(const TextTable& table) {
    std::string out;
    for (const LocaleName& locale : kLocales) out += std::string("|") + locale.column;
    out += '\n';
    for (size_t k = 0; k < table.keys.size(); ++k) {
        out += table.keys[k];
        // The text is taken by value because ReplaceAll edits in place and the table is const.
        for (std::string text : table.texts[k]) {
            ReplaceAll(&text, "\n", "\\n");
            out += '|';
            out += text;
        }
        out += '\n';
    }
    return out;
}

bool ReadGameTexts(const std::string& directory, const std::vector<std::string>& files, GameTexts* texts,
                   std::string* error) {
    std::array<std::vector<TextEntry>, kLocaleCount> entries;
    for (int32_t locale = 0; locale < kLocaleCount; ++locale) {
        std::string bytes;
        const std::string path = directory + "/" + kLocales[locale].file;
        if (!ReadFile(path, &bytes)) {
            *error = "cannot read the texts of locale " + std::string(kLocales[locale].column) + " (" + path + ")";
            return false;
        }
        entries[locale] = ParseTextFile(bytes);
    }
    if (!MergeTexts(entries, &texts->table, error)) return false;
    texts->files.clear();
    for (const std::string& name : files) {
        std::string bytes;
        const std::string path = directory + "/" + name;
        if (!ReadFile(path, &bytes)) {
            *error = "cannot read " + path;
            return false;
        }
        std::u32string ignored;
        if (!DecodeUtf8(bytes, &ignored)) {
            *error = name + " is not UTF-8 text";
            return false;
        }
        texts->files.emplace_back(name, std::move(bytes));
    }
    return true;
}

// The bytes E2 82 AC start with cp = 2, then give 0x82 and finally 0x20AC. Empty text succeeds
// with no code points. On failure, out keeps the characters decoded before the fault.
bool DecodeUtf8(std::string_view text, std::u32string* out) {
    out->clear();
    for (size_t i = 0; i < text.size();) {
        const auto lead = static_cast<uint8_t>(text[i]);
        int32_t extra;
        char32_t cp;
        if (lead < 0x80) {
            extra = 0;
            cp = lead;
        } else if (lead >= 0xC2 && lead < 0xE0) {
            extra = 1;
            cp = lead & 0x1F;
        } else if (lead >= 0xE0 && lead < 0xF0) {
            extra = 2;
            cp = lead & 0x0F;
        } else if (lead >= 0xF0 && lead < 0xF5) {
            extra = 3;
            cp = lead & 0x07;
        } else {
            return false;
        }
        // The index of the sequence's last byte must lie inside the text, so the loop below cannot
        // read past the end.
        if (i + static_cast<size_t>(extra) >= text.size()) return false;
        for (int32_t k = 1; k <= extra; ++k) {
            const auto next = static_cast<uint8_t>(text[i + static_cast<size_t>(k)]);
            if ((next & 0xC0) != 0x80) return false;
            cp = cp << 6 | (next & 0x3F);
        }
        // The least code point that needs each number of extra bytes. E0 80 80 decodes to 0, which
        // is below 0x800, and is refused as overlong.
        static constexpr char32_t kLeast[4] = {0, 0x80, 0x800, 0x10000};
        if (cp < kLeast[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        out->push_back(cp);
        i += static_cast<size_t>(extra) + 1;
    }
    return true;
}

}  // namespace Pack
