// Fuzz target: any bytes as a CSV file in the save area, loaded into a grid
// as load_csv loads it. The grid holds strings where fields reached and 0
// elsewhere; written back as CSV (every field quoted) it loads again as the
// same grid. Texts whose grid could pass 2^22 cells are skipped: the grid
// cap allows 2^27 (2 GiB of values), more memory than a run may take.
#include "FuzzSupport.h"

#include "Base/Code_Value.h"
#include "Support/Support_Data_StructuresGrid.h"
#include "Support/Support_Various.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int64_t kMostCells = int64_t{1} << 22;

// An upper bound of the cells the text's grid can have: the first row's
// fields times the line ends.
int64_t CellBound(const char* text, size_t size) {
    const size_t end = strnlen(text, size);
    int64_t fields = 1, lines = 1;
    bool quoted = false, firstRow = true, started = false;
    for (size_t i = 0; i < end; ++i) {
        const char c = text[i];
        const bool lineEnd = c == '\n' || c == '\r';
        lines += lineEnd ? 1 : 0;
        if (!firstRow) continue;
        if (c == '"') quoted = !quoted;
        else if (quoted) continue;
        else if (c == ',') ++fields;
        else if (lineEnd && started) firstRow = false;
        started = started || !lineEnd;
    }
    return fields * lines;
}

// The grid's cells: "s" and a string's text, or "0" for the number 0.
std::vector<std::vector<std::string>> Cells(int32_t index) {
    const CDS_Grid* grid = g_DSGrids.At(index);
    if (grid == nullptr || grid->m_width < 1 || grid->m_height < 1) std::abort();
    std::vector<std::vector<std::string>> rows(static_cast<size_t>(grid->m_height));
    for (int32_t y = 0; y < grid->m_height; ++y) {
        for (int32_t x = 0; x < grid->m_width; ++x) {
            const RValue* cell = grid->Cell(x, y);
            std::vector<std::string>& row = rows[static_cast<size_t>(y)];
            if (KindOf(*cell) == KIND_STRING) row.push_back(std::string("s") + cell->pRefString->m_text);
            else if (KindOf(*cell) == KIND_NUMBER && cell->val == 0.0) row.push_back("0");
            else std::abort();
        }
    }
    return rows;
}

// The cells as CSV: each string quoted, its quotes doubled; a row ends at
// its last string (a 0 cell is one no field reached).
std::string Write(const std::vector<std::vector<std::string>>& rows) {
    std::string text;
    for (const auto& row : rows) {
        size_t n = row.size();
        while (n > 0 && row[n - 1] == "0") --n;
        for (size_t x = 0; x < n; ++x) {
            if (row[x] == "0") std::abort();  // fields fill a row from its first cell
            if (x > 0) text += ',';
            text += '"';
            for (char c : row[x].substr(1)) text += c == '"' ? std::string("\"\"") : std::string(1, c);
            text += '"';
        }
        text += "\r\n";
    }
    return text;
}

void Destroy(int32_t index) {
    delete g_DSGrids.At(index);
    g_DSGrids.m_entries[index] = nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::QuietRuntime();
    fuzz::TempArea("csv");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 16)) return 0;
    const auto* text = reinterpret_cast<const char*>(data);
    if (CellBound(text, size) > kMostCells) return 0;
    if (!fuzz::PutFile(fuzz::g_area / "fuzz.csv", data, size)) std::abort();
    const int32_t first = CSV_Load("fuzz.csv");
    if (first < 0) return 0;
    const auto cells = Cells(first);
    Destroy(first);
    const std::string written = Write(cells);
    const int32_t second = CSV_TextToGrid(written.c_str(), written.size());
    if (second < 0 || Cells(second) != cells) std::abort();
    Destroy(second);
    return 0;
}
