// Tilemap cells: decoding a template's run-length cells on first touch,
// the cell under a room pixel, and resizing.
#include "Base/Debug_Console.h"
#include "Layer/Layer_Manager.h"
#include "Layer/Layer_Types.h"
#include "MemoryManager.h"
#include "Base/GameFile.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// Gives a tilemap element its cells in usable form and answers questions about its grid. Cells
// start either as run-length data inside the data image or as a block the element owns, and
// DecodeCells turns the first into the second. Resize depends on that step before it copies or
// frees anything. CellFromPixel needs only the position and the sizes, so it works on a map that
// is not decoded yet.
int64_t CLayerTilemapElement::CellCount() const {
    if (m_mapWidth <= 0 || m_mapHeight <= 0) return 0;
    return static_cast<int64_t>(m_mapWidth) * m_mapHeight;
}

// A null pointer counts as not in the image, so DecodeCells leaves an element without cells as it
// is.
bool CLayerTilemapElement::CellsInImage() const { return m_pTiles && GameData_Contains(m_pTiles); }

// Calling it again costs little: the new block is outside the image, so the first test returns. A
// map of zero cells ends with a null pointer.
void CLayerTilemapElement::DecodeCells() {
    if (!CellsInImage()) return;
    const int64_t count = CellCount();
    uint32_t* cells = nullptr;
    int64_t produced = 0;
    if (count > 0) {
        // Zero-filled, so cells that a short stream does not reach read as empty tiles.
        cells = static_cast<uint32_t*>(MM_CALLOC(sizeof(uint32_t) * static_cast<size_t>(count)));
        produced = Layer_DecodeTilemapCells(reinterpret_cast<const uint8_t*>(m_pTiles), m_encodedLimit, cells, count);
    }
    if (produced != count)
        Console_Output("size mismatch got %d expected %d - sz=%d\n", static_cast<int32_t>(produced),
                       static_cast<int32_t>(count), static_cast<int32_t>(count - produced));
    // The stream stays in the image; the element no longer refers to it.
    m_pTiles = cells;
    m_encodedLimit = 0;
}

bool CLayerTilemapElement::CellFromPixel(float roomX, float roomY, int32_t tileWidth, int32_t tileHeight,
                                         int32_t* column, int32_t* row) const {
    const float layerX = m_pLayer ? m_pLayer->m_xoffset : 0.0f;
    const float layerY = m_pLayer ? m_pLayer->m_yoffset : 0.0f;
    const float localX = roomX - (m_x + layerX);
    const float localY = roomY - (m_y + layerY);
    // The map's extent is formed in 64 bits: a wide map of wide tiles
    // overflows 32.
    const auto extentX = static_cast<float>(static_cast<int64_t>(m_mapWidth) * tileWidth);
    const auto extentY = static_cast<float>(static_cast<int64_t>(m_mapHeight) * tileHeight);
    // Written as !(x >= 0) so that a NaN coordinate is rejected too. The far edge is outside the
    // map.
    if (!(localX >= 0.0f) || localX >= extentX || !(localY >= 0.0f) || localY >= extentY) return false;
    // A negative map size times a negative tile size gives a positive extent and passes the test
    // above, so the tile size is checked before dividing by it.
    if (tileWidth <= 0 || tileHeight <= 0) return false;
    // With 16-pixel tiles the step is 0.0625, so a local x of 40 gives 2.5 and column 2.
    const float stepX = 1.0f / static_cast<float>(tileWidth);
    const float stepY = 1.0f / static_cast<float>(tileHeight);
    *column = static_cast<int32_t>(std::floor(localX * stepX));
    *row = static_cast<int32_t>(std::floor(localY * stepY));
    return true;
}

bool CLayerTilemapElement::Resize(int32_t width, int32_t height) {
    width = std::max(width, 1);
    height = std::max(height, 1);
    const int64_t count = static_cast<int64_t>(width) * height;
    if (count > kTilemapMaxCells) return false;
    // Must come before the copy and the free: run-length data can't be copied by rows, and a
    // pointer into the image must not reach MM_FREE.
    DecodeCells();
    auto* cells = static_cast<uint32_t*>(MM_CALLOC(sizeof(uint32_t) * static_cast<size_t>(count)));
    if (m_pTiles) {
        // From 4 x 3 to 6 x 2 cells, 2 rows of 4 are copied, and columns 4 and 5 stay zero. A
        // negative old size copies nothing.
        const int32_t rows = std::min(height, std::max(m_mapHeight, 0));
        const int32_t columns = std::min(width, std::max(m_mapWidth, 0));
        for (int32_t y = 0; y < rows; ++y)
            std::memcpy(cells + static_cast<int64_t>(y) * width, m_pTiles + static_cast<int64_t>(y) * m_mapWidth,
                        sizeof(uint32_t) * static_cast<size_t>(columns));
        MM_FREE(m_pTiles);
    }
    m_pTiles = cells;
    m_mapWidth = width;
    m_mapHeight = height;
    return true;
}
