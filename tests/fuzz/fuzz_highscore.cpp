// Fuzz target: any bytes as the high-score file ("hiscore.dat" in the save
// area), read as the game's start reads it. Whatever the read takes, the
// table stays ten entries with names of at most 256 bytes; with a score
// added, it saves whole and reads back as the same table.
#include "FuzzSupport.h"

#include "Run/Run_Score.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Row {
    std::string name;
    int32_t score;
    bool operator==(const Row&) const = default;
};

std::vector<Row> Table() {
    std::vector<Row> rows;
    for (int32_t position = 1; position <= 10; ++position) {
        const char* name = HighScore_GetName(position);
        if (std::strlen(name) > 256) std::abort();
        rows.push_back({name, HighScore_GetValue(position)});
    }
    return rows;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::QuietRuntime();
    fuzz::TempArea("highscore");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 16)) return 0;
    if (!fuzz::PutFile(fuzz::g_area / "hiscore.dat", data, size)) std::abort();
    HighScore_Clear();
    HighScore_Load();
    Table();
    // The best score can always be added: it goes in at the top unless all
    // ten already hold it.
    HighScore_Add("fuzz", INT32_MAX);
    const std::vector<Row> added = Table();
    HighScore_Save();
    HighScore_Clear();
    HighScore_Load();
    if (Table() != added) std::abort();
    return 0;
}
