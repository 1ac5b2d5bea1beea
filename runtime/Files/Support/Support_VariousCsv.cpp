// CSV files loaded into grids of strings.
#include "Support/Support_Various.h"

#include "Base/Code_Value.h"
#include "Base/LoadSave.h"
#include "MemoryManager.h"
#include "Support/Support_Data_StructuresGrid.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

using Row = std::vector<std::string>;

// Splits the text into rows of fields in one pass.
std::vector<Row> SplitRows(const char* text, size_t length) {
    std::vector<Row> rows;
    Row row;
    std::string field;
    bool quoted = false;
    // Tells an empty line from a row whose only field is empty: a line holding just "" is a row.
    bool started = false;  // the line holds at least one character
    for (size_t i = 0; i < length && text[i] != '\0'; ++i) {
        char c = text[i];
        if (quoted) {
            // Inside quotes commas and line ends are plain content, and "a""b" yields a"b.
            if (c != '"') field += c;
            else if (i + 1 < length && text[i + 1] == '"') field += '"', ++i;
            else quoted = false;
            continue;
        }
        if (c == '"') {
            quoted = true;
            started = true;
        } else if (c == ',') {
            row.push_back(std::move(field));
            // A moved-from string has no specified content, so it is cleared before reuse.
            field.clear();
            started = true;
        } else if (c == '\r' || c == '\n') {
            if (started) {
                row.push_back(std::move(field));
                rows.push_back(std::move(row));
            }
            row.clear();
            field.clear();
            started = false;
            // Takes CR LF as one line end.
            if (c == '\r' && i + 1 < length && text[i + 1] == '\n') ++i;
        } else {
            field += c;
            started = true;
        }
    }
    // The last line needs no line end; an unclosed quoted stretch also ends here with what it
    // gathered.
    if (started) {
        row.push_back(std::move(field));
        rows.push_back(std::move(row));
    }
    return rows;
}

}  // namespace

int32_t CSV_TextToGrid(const char* text, size_t length) {
    if (!text) return -1;
    std::vector<Row> rows = SplitRows(text, length);
    if (rows.empty()) return -1;
    // At least 1, since every row kept has a field.
    int64_t width = static_cast<int64_t>(rows[0].size());
    int64_t height = static_cast<int64_t>(rows.size());
    if (!CDS_Grid::SizeAllowed(width, height)) return -1;
    int32_t index = DS_GridNew(static_cast<int32_t>(width), static_cast<int32_t>(height));
    CDS_Grid* grid = g_DSGrids.At(index);
    for (int32_t y = 0; y < height; ++y) {
        const Row& row = rows[static_cast<size_t>(y)];
        // Fields beyond the first row's width are dropped: after a three-field first row, a row of
        // five loses two and a row of two leaves one cell untouched.
        for (int32_t x = 0; x < width && x < static_cast<int64_t>(row.size()); ++x)
            RValue_SetString(grid->Cell(x, y), row[static_cast<size_t>(x)].c_str());
    }
    return index;
}

int32_t CSV_Load(const char* name) {
    uint32_t length = 0;
    void* block = nullptr;
    // A file found in the save area hides the bundled one, even when reading it gives no block.
    if (LoadSave_SaveFileExists(name)) block = LoadSave_ReadSaveFile(name, &length);
    else if (LoadSave_BundleFileExists(name)) block = LoadSave_ReadBundleFile(name, &length);
    if (!block) return -1;
    int32_t index = CSV_TextToGrid(static_cast<const char*>(block), length);
    // The fields were copied into strings while splitting, so the block is no longer needed,
    // whatever the index.
    MemoryManager::Free(block);
    return index;
}
