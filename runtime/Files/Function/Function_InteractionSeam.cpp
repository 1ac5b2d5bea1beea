// Stand-ins for the services of the interaction built-ins whose areas are not
// built yet: the high-score table and text drawing.
#include "Function/Function_Interaction.h"

#include "Debug/Debug_Console.h"
#include "MemoryManager.h"

#include <cstring>

namespace {
struct Entry {
    char* name;
    int32_t score;
};
Entry s_table[10];
const char* const kDefaultName = "<nobody>";

void SetName(Entry& entry, const char* name) {
    MemoryManager::Free(entry.name);
    entry.name = MemoryManager::StrDup(name ? name : "");
}
}  // namespace

// Stands in until the high-score table is loaded and saved: it lives in memory only.
void HighScore_Clear() {
    for (Entry& entry : s_table) {
        SetName(entry, kDefaultName);
        entry.score = 0;
    }
}
void HighScore_Add(const char* name, int32_t score) {
    int32_t at = 0;
    while (at < 10 && (s_table[at].name ? s_table[at].score : 0) >= score) ++at;
    if (at == 10) return;
    MemoryManager::Free(s_table[9].name);
    for (int32_t i = 9; i > at; --i) s_table[i] = s_table[i - 1];
    s_table[at].name = nullptr;
    SetName(s_table[at], name);
    s_table[at].score = score;
}
int32_t HighScore_GetValue(int32_t position) { return position >= 1 && position <= 10 ? s_table[position - 1].score : 0; }
const char* HighScore_GetName(int32_t position) {
    if (position < 1 || position > 10) return "";
    return s_table[position - 1].name ? s_table[position - 1].name : kDefaultName;
}

// Stands in until fonts and text drawing exist: nothing is drawn and text has no width.
void GR_Text_Draw(float, float, const char*) {
    static bool s_logged = false;
    if (!s_logged) LogConsole.Output("text is not drawn on this build\n");
    s_logged = true;
}
float GR_Text_Width(const char*) { return 0.0f; }
