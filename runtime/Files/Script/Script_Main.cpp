#include "Script/Script_Main.h"
#include <cstring>

// Stands in for the script table: names only, filled by the loader when it exists.
char** Script_Main_names = nullptr;
int32_t Script_Main_number = 0;

int32_t Script_Find(const char* name) {
    for (int32_t i = Script_Main_number - 1; i >= 0; --i) {
        const char* entry = Script_Main_names[i];
        if (entry != nullptr && std::strcmp(entry, name) == 0) return i;
    }
    return -1;
}
