// Ini files: parsing, lookups, changes and writing back.
#include "Base/IniFile.h"

#include "Base/LoadSave.h"
#include "MemoryManager.h"

#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>
#include <algorithm>

struct IniEntry {
    std::string m_value;
    int32_t m_id;
};

struct IniSection {
    int32_t m_id = 0;
    int32_t m_nextKeyId = 0;
    std::map<std::string, IniEntry> m_keys;  // byte-wise order, case-sensitive
};

struct IniSections {
    std::map<std::string, IniSection> m_map;
};

namespace {
inline bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
inline bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }
}  // namespace

IniFile::IniFile() : m_sections(new IniSections()) {}

IniFile::IniFile(const char* fileName, bool) : m_sections(new IniSections()) {
    m_fileName = fileName ? MemoryManager::StrDup(fileName) : nullptr;
    Parse();
}

IniFile::~IniFile() {
    MemoryManager::Free(m_fileName);
    MemoryManager::Free(m_text);
    delete m_sections;
}

void IniFile::LoadFromText(const char* text) {
    MemoryManager::Free(m_text);
    m_text = MemoryManager::StrDup(text ? text : "");
    m_length = static_cast<int32_t>(std::strlen(m_text));
    Parse();
}

void IniFile::SkipBlanksAndComments() {
    while (m_position < m_length) {
        char c = m_text[m_position];
        if (IsBlank(c)) {
            ++m_position;
        } else if (c == ';' || c == '#') {
            while (m_position < m_length && !IsLineEnd(m_text[m_position])) ++m_position;
            if (m_position < m_length) {
                if (m_text[m_position] == '\r' && m_position + 1 < m_length && m_text[m_position + 1] == '\n')
                    m_position += 2;
                else
                    ++m_position;
            }
        } else {
            break;
        }
    }
}

bool IniFile::ParseSection(const char** name, int32_t* nameLength) {
    SkipBlanksAndComments();
    while (m_position < m_length && m_text[m_position] != '[') ++m_position;
    if (m_position >= m_length) return false;
    int32_t start = m_position + 1;
    int32_t end = start;
    while (end < m_length && m_text[end] != ']') ++end;
    if (end >= m_length) {
        m_position = m_length;
        return false;
    }
    *name = m_text + start;
    *nameLength = end - start;
    m_position = end + 1;
    return true;
}

int IniFile::ParseEntry(const char** key, int32_t* keyLength, const char** value, int32_t* valueLength) {
    SkipBlanksAndComments();
    if (m_position >= m_length || m_text[m_position] == '[') return 0;
    int32_t start = m_position;
    int32_t equals = start;
    while (equals < m_length && m_text[equals] != '=') ++equals;
    if (equals >= m_length) {
        m_position = m_length;
        return 0;
    }
    int32_t keyEnd = equals;
    while (keyEnd > start) {
        char c = m_text[keyEnd - 1];
        if (!IsBlank(c) && c != ';' && c != '#') break;
        --keyEnd;
    }
    *key = m_text + start;
    *keyLength = keyEnd - start;

    m_position = equals + 1;
    *value = m_text + m_position;
    *valueLength = 0;
    while (m_position < m_length) {
        char c = m_text[m_position];
        if (c == ' ' || c == '\t' || c == '\r') {
            ++m_position;
        } else if (c == '\n') {
            ++m_position;
            return 0;
        } else if (c == ';' || c == '#') {
            return 0;
        } else {
            break;
        }
    }
    if (m_position >= m_length) return 1;

    char first = m_text[m_position];
    if (first == '"' || first == '\'') {
        int32_t begin = m_position + 1;
        int32_t end = begin;
        while (end < m_length && m_text[end] != first && !IsLineEnd(m_text[end])) ++end;
        *value = m_text + begin;
        *valueLength = end - begin;
        m_position = end;
        if (end < m_length && m_text[end] == first) {
            while (m_position < m_length && !IsLineEnd(m_text[m_position])) ++m_position;
        }
        return 1;
    }
    int32_t begin = m_position;
    int32_t end = begin;
    while (end < m_length) {
        char c = m_text[end];
        if (c == ';' || c == '#' || IsLineEnd(c)) break;
        ++end;
    }
    m_position = end;
    while (end > begin && (m_text[end - 1] == ' ' || m_text[end - 1] == '\t')) --end;
    *value = m_text + begin;
    *valueLength = end - begin;
    return 1;
}

int IniFile::Parse() {
    if (m_text == nullptr) {
        if (m_fileName == nullptr) return 0;
        uint32_t length = 0;
        char* data = LoadSave_SaveFileExists(m_fileName)
                         ? static_cast<char*>(LoadSave_ReadSaveFile(m_fileName, &length))
                         : static_cast<char*>(LoadSave_ReadBundleFile(m_fileName, &length));
        if (data == nullptr) return 0;
        m_text = data;
        m_length = static_cast<int32_t>(length);
    }
    m_position = 0;
    if (m_length > 2 && static_cast<uint8_t>(m_text[0]) == 0xEF && static_cast<uint8_t>(m_text[1]) == 0xBB &&
        static_cast<uint8_t>(m_text[2]) == 0xBF)
        m_position = 3;

    IniSection* current = nullptr;
    auto addSection = [&](const char* name, int32_t length) -> IniSection* {
        auto [it, added] = m_sections->m_map.try_emplace(std::string(name, static_cast<size_t>(length)));
        if (!added) return nullptr;  // a repeated header: its keys are dropped
        it->second.m_id = m_nextSectionId++;
        return &it->second;
    };

    const char* name;
    int32_t nameLength;
    if (ParseSection(&name, &nameLength)) current = addSection(name, nameLength);
    while (m_position < m_length) {
        const char* key;
        const char* value;
        int32_t keyLength, valueLength;
        if (ParseEntry(&key, &keyLength, &value, &valueLength)) {
            if (current != nullptr) {
                auto [it, added] = current->m_keys.try_emplace(std::string(key, static_cast<size_t>(keyLength)));
                if (added) it->second = IniEntry{std::string(value, static_cast<size_t>(valueLength)),
                                                 current->m_nextKeyId++};
            }
        } else if (m_position < m_length && m_text[m_position] == '[') {
            if (ParseSection(&name, &nameLength)) current = addSection(name, nameLength);
        }
    }
    MemoryManager::Free(m_text);
    m_text = nullptr;
    m_length = 0;
    return 1;
}

bool IniFile::FindSection(const char* section) const {
    return section != nullptr && m_sections->m_map.count(section) != 0;
}

const char* IniFile::GetValue(const char* section, const char* key) const {
    if (section == nullptr || key == nullptr) return nullptr;
    auto s = m_sections->m_map.find(section);
    if (s == m_sections->m_map.end()) return nullptr;
    auto k = s->second.m_keys.find(key);
    return k == s->second.m_keys.end() ? nullptr : k->second.m_value.c_str();
}

int IniFile::GetInt(const char* section, const char* key, int defaultValue) const {
    const char* value = GetValue(section, key);
    return value != nullptr ? std::atoi(value) : defaultValue;
}

int IniFile::SetValue(const char* section, const char* key, const char* value) {
    m_dirty = true;
    if (section != nullptr && std::strcmp(section, "SYSTEM_COMMAND") == 0) {
        if (key != nullptr && value != nullptr && std::strcmp(key, "INI_FILE_FLUSH") == 0 &&
            std::strcmp(value, "NOW") == 0)
            MemoryManager::Free(Flush());
        return 1;
    }
    if (section == nullptr || key == nullptr) return 0;
    auto [s, sectionAdded] = m_sections->m_map.try_emplace(section);
    if (sectionAdded) s->second.m_id = m_nextSectionId++;
    auto [k, keyAdded] = s->second.m_keys.try_emplace(key);
    if (keyAdded) k->second.m_id = s->second.m_nextKeyId++;
    k->second.m_value = value != nullptr ? value : "";
    return 1;
}

int IniFile::DeleteKey(const char* section, const char* key) {
    if (section == nullptr || key == nullptr) return 0;
    auto s = m_sections->m_map.find(section);
    if (s == m_sections->m_map.end() || s->second.m_keys.erase(key) == 0) return 0;
    m_dirty = true;
    return 1;
}

int IniFile::DeleteSection(const char* section) {
    if (section == nullptr || m_sections->m_map.erase(section) == 0) return 0;
    m_dirty = true;
    return 1;
}

char* IniFile::Flush(bool* written) {
    using SectionRef = const std::pair<const std::string, IniSection>*;
    using KeyRef = const std::pair<const std::string, IniEntry>*;
    std::vector<SectionRef> sections;
    size_t length = 0;
    for (const auto& section : m_sections->m_map) {
        sections.push_back(&section);
        length += section.first.size() + 4;
        for (const auto& key : section.second.m_keys) length += key.first.size() + key.second.m_value.size() + 5;
    }
    std::sort(sections.begin(), sections.end(),
              [](SectionRef a, SectionRef b) { return a->second.m_id < b->second.m_id; });
    auto* text = static_cast<char*>(MemoryManager::Alloc(length + 1, __FILE__, __LINE__, false));
    char* out = text;
    auto put = [&out](const std::string& bytes) {
        std::memcpy(out, bytes.data(), bytes.size());
        out += bytes.size();
    };
    std::vector<KeyRef> keys;
    for (SectionRef section : sections) {
        *out++ = '[';
        put(section->first);
        *out++ = ']';
        *out++ = '\r';
        *out++ = '\n';
        keys.clear();
        for (const auto& key : section->second.m_keys) keys.push_back(&key);
        std::sort(keys.begin(), keys.end(), [](KeyRef a, KeyRef b) { return a->second.m_id < b->second.m_id; });
        for (KeyRef key : keys) {
            put(key->first);
            *out++ = '=';
            *out++ = '"';
            put(key->second.m_value);
            *out++ = '"';
            *out++ = '\r';
            *out++ = '\n';
        }
    }
    *out = '\0';
    bool ok = true;
    if (m_dirty && m_fileName != nullptr) ok = LoadSave_WriteFile(m_fileName, text, static_cast<int32_t>(length)) != 0;
    m_dirty = false;
    if (written != nullptr) *written = ok;
    return text;
}
