// The high-score table and its file:
//   "HISC", u32 file size, then ten entries in rank order: u32 name length
//   n (at most 256), the name's n bytes, 0xF0 pad bytes up to a multiple of
//   4, i32 score. Little-endian.
#include "Run/Run_Score.h"

#include "Base/Debug_Console.h"
#include "Base/LoadSave.h"
#include "MemoryManager.h"
#include "Run/Run_Registrars.h"

#include <cstring>
#include <string>

namespace {

constexpr int32_t kEntries = 10;
constexpr uint32_t kMaxName = 256;
const char kFileName[] = "hiscore.dat";
const char kDefaultName[] = "<nobody>";

struct Entry {
    char* name = nullptr;
    int32_t score = 0;
};
Entry s_table[kEntries];
bool s_changed = false;

void SetName(Entry& entry, char* name) {
    MemoryManager::Free(entry.name);
    entry.name = name;
}

// A copy of at most kMaxName bytes, cut before a UTF-8 continuation byte.
char* CopyName(const char* name) {
    size_t length = std::strlen(name);
    if (length > kMaxName) {
        length = kMaxName;
        while (length > 0 && (static_cast<uint8_t>(name[length]) & 0xC0) == 0x80) --length;
    }
    auto* copy = static_cast<char*>(MemoryManager::Alloc(length + 1, __FILE__, __LINE__, true));
    std::memcpy(copy, name, length);
    copy[length] = '\0';
    return copy;
}

void PutU32(std::string* out, uint32_t value) {
    for (int i = 0; i < 4; ++i) out->push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

uint32_t GetU32(const uint8_t* at) {
    return static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 | static_cast<uint32_t>(at[2]) << 16 |
           static_cast<uint32_t>(at[3]) << 24;
}

}  // namespace

void HighScore_Init() { HighScore_Clear(); }

// The "HighScore.." registration step: the built-ins are the interaction
// registrar's; this step loads the table.
void HighScore_InitFunctions() { HighScore_Load(); }

void HighScore_Clear() {
    for (Entry& entry : s_table) {
        SetName(entry, MemoryManager::StrDup(kDefaultName));
        entry.score = 0;
    }
}

void HighScore_Add(const char* name, int32_t score) {
    int32_t at = 0;
    while (at < kEntries && s_table[at].score >= score) ++at;
    if (at == kEntries) return;
    MemoryManager::Free(s_table[kEntries - 1].name);
    for (int32_t i = kEntries - 1; i > at; --i) s_table[i] = s_table[i - 1];
    s_table[at].name = CopyName(name != nullptr ? name : "");
    s_table[at].score = score;
    s_changed = true;
}

int32_t HighScore_GetValue(int32_t position) {
    return position >= 1 && position <= kEntries ? s_table[position - 1].score : 0;
}

const char* HighScore_GetName(int32_t position) {
    if (position < 1 || position > kEntries) return "";
    const char* name = s_table[position - 1].name;
    return name != nullptr ? name : "";
}

bool HighScore_Changed() { return s_changed; }

void HighScore_Load() {
    uint32_t size = 0;
    // No file yet is the usual first run: nothing to read, nothing to say.
    auto* data = LoadSave_SaveFileExists(kFileName)
                     ? static_cast<uint8_t*>(LoadSave_ReadSaveFile(kFileName, &size))
                     : nullptr;
    if (data != nullptr && size >= 8 && std::memcmp(data, "HISC", 4) == 0 && GetU32(data + 4) <= size) {
        uint64_t at = 8;
        for (Entry& entry : s_table) {
            if (at + 4 > size) break;
            const uint32_t length = GetU32(data + at);
            const uint64_t padded = (static_cast<uint64_t>(length) + 3) & ~uint64_t{3};
            if (length > kMaxName || at + 4 + padded + 4 > size) break;
            char* name = nullptr;
            if (length > 0) {
                name = static_cast<char*>(MemoryManager::Alloc(length + 1, __FILE__, __LINE__, true));
                std::memcpy(name, data + at + 4, length);
                name[length] = '\0';
            }
            SetName(entry, name);
            entry.score = static_cast<int32_t>(GetU32(data + at + 4 + padded));
            at += 4 + padded + 4;
        }
    }
    MemoryManager::Free(data);
    s_changed = false;
}

void HighScore_Save() {
    if (!s_changed) return;
    std::string out = "HISC";
    PutU32(&out, 0);
    for (const Entry& entry : s_table) {
        const uint32_t length = entry.name != nullptr ? static_cast<uint32_t>(std::strlen(entry.name)) : 0;
        PutU32(&out, length);
        if (length > 0) {
            out.append(entry.name, length);
            while (out.size() % 4 != 0) out.push_back(static_cast<char>(0xF0));
        }
        PutU32(&out, static_cast<uint32_t>(entry.score));
    }
    const uint32_t total = static_cast<uint32_t>(out.size());
    for (int i = 0; i < 4; ++i) out[4 + i] = static_cast<char>((total >> (8 * i)) & 0xFF);
    // Written whole (a temporary file renamed over the old one), so a failed
    // write keeps the previous file.
    if (LoadSave_WriteFile(kFileName, out.data(), static_cast<int32_t>(out.size())) == 0)
        LogConsole.Output("The high-score table could not be written to %s\n", kFileName);
    s_changed = false;
}

void HighScore_Free() {
    HighScore_Save();
    for (Entry& entry : s_table) SetName(entry, nullptr);
}
