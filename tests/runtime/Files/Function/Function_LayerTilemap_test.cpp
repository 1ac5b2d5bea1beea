// Tilemaps and tile data on a writer-made game (a 16 x 16 tile set of four
// tiles, a current room with a tilemap layer and a second room): the tile
// data words, the family's messages, cells by cell and by room pixel with
// their edges, resizing and clearing, sizes refused, a template's cells
// decoded on first touch and edited through the target room, and
// draw_tilemap and draw_tile read back from llvmpipe.
#include "runtime/Files/Function/Function_LayerTest.h"
#include "support/GLDevice.h"

#include "Background/Background_Main.h"
#include "Camera/Camera_Manager.h"
#include "Graphics/Graphics_Draw.h"
#include "Graphics/Graphics_Texture.h"
#include "Graphics_API/CommonOpenGL/VertexBatch.h"
#include "Instance/Instance_GC.h"
#include "Room/Room_Types.h"
#include "Room/Room_Layout.h"
#include "Room/Room_Load.h"
#include "Room/Room_Main.h"
#include "Base/Run_Main.h"
#include "Run/Run_Room.h"

namespace {

using namespace layertest;
namespace RL = FormLayout::RoomLayer;

Pack::RoomLayer TilemapLayer(const char* name, int32_t id, int32_t width, int32_t height, std::vector<uint32_t> cells) {
    Pack::RoomLayer l;
    l.name = name;
    l.id = id;
    l.type = RL::kTilemap;
    l.depth = 100;
    l.tileset = 0;
    l.mapWidth = width;
    l.mapHeight = height;
    l.cells = std::move(cells);
    return l;
}

// One object, the tile set "ts_four" (tiles 16 x 16, four of them), rm_Main
// with the tilemap layer "Tiles" (4 x 3, at layer offset (5, 0)) and an
// empty layer "Spare", and rm_Other with a 3 x 2 tilemap.
Pack::Game TileGame() {
    Pack::Game game;
    Pack::Object plain;
    plain.name = "o_plain";
    game.objects = {plain};
    Pack::Background tiles;
    tiles.name = "ts_four";
    tiles.tileWidth = tiles.tileHeight = 16;
    tiles.tileColumns = 4;
    tiles.tileCount = 4;
    tiles.framesPerTile = 1;
    tiles.frames = {0, 1, 2, 3};
    game.backgrounds = {tiles};
    game.header.roomOrder = {0, 1};
    Pack::Room main;
    main.name = "rm_Main";
    main.width = 320;
    main.height = 240;
    Pack::RoomLayer layer = TilemapLayer("Tiles", 1, 4, 3, {1, 2, 3, 0, 0, 1, 1, 1, 3, 3, 2, 0x80000001u});
    layer.x = 5;
    Pack::RoomLayer spare;
    spare.name = "Spare";
    spare.id = 2;
    main.layers = {layer, spare};
    Pack::Room other;
    other.name = "rm_Other";
    other.layers = {TilemapLayer("Far", 3, 3, 2, {1, 1, 1, 2, 2, 2})};
    game.rooms = {main, other};
    return game;
}

struct Tilemaps : GameWorld {
    Pack::Game Game() override { return TileGame(); }
    // The element id of the room's tilemap on the named layer.
    int32_t Map(const char* layer) { return Call("layer_tilemap_get_id", {layer}).Index(); }
    CLayerTilemapElement* Element(CRoom* room, int32_t id) {
        return static_cast<CLayerTilemapElement*>(CLayerManager::GetElementFromID(room, id));
    }
};

TEST_F(Tilemaps, TileDataWordsAreSignedFromTheSettersAndUnsignedFromTheMap) {
    const struct {
        const char* name;
        std::vector<A> args;
        const char* result;
    } cases[] = {
        {"tile_set_index", {0, 5}, "5"},
        {"tile_set_rotate", {0x40000005, 0}, "5"},
        {"tile_get_index", {0x1007FFFF}, "524287"},
        {"tile_get_empty", {0x80000}, "1"},
        {"tile_get_empty", {1}, "0"},
        {"tile_get_flip", {0x20000000}, "1"},
        {"tile_get_mirror", {0x20000000}, "0"},
        {"tile_get_rotate", {0x40000000}, "1"},
        {"tile_get_index", {}, "error: tilemap_tile_get_index() - wrong number of arguments"},
        {"tile_get_empty", {1, 2}, "error: tilemap_tile_get_empty() - wrong number of arguments"},
        {"tile_set_index", {1}, "error: tile_set_index() - wrong number of arguments"},
    };
    for (const auto& c : cases) EXPECT_EQ(R(c.name, c.args), c.result) << c.name;
    const struct {
        const char* name;
        std::vector<A> args;
        double result;
    } words[] = {
        {"tile_set_index", {0x10000003, 0x80001}, 0x10080001},  // the index spills into bit 19
        {"tile_set_empty", {0x30000005}, 0x30000000},           // flags kept
        {"tile_set_empty", {0x00F80007}, 0x00F80000},           // bits 19..27 kept
        {"tile_set_flip", {-2147483647 - 1, 1}, -1610612736.0},  // bit 31 comes back negative
        {"tile_set_mirror", {5, 0.51}, 0x10000005},
        {"tilemap_get_global_mask", {1, 2, 3}, 2147483647.0},   // no count check
    };
    for (const auto& w : words) EXPECT_EQ(N(w.name, w.args), w.result) << w.name;

    const int32_t map = Map("Tiles");
    EXPECT_EQ(N("tilemap_get", {map, 3, 2}), 2147483649.0);
    EXPECT_EQ(N("tile_set_index", {N("tilemap_get", {map, 3, 2}), 1}), -2147483647.0);
}

TEST_F(Tilemaps, MasksDecideTheIndexThatIsCheckedAndTheWordIsStoredWhole) {
    const int32_t map = Map("Tiles");
    EXPECT_EQ(R("tilemap_set", {map, 9, 0, 0}), "false");  // tile 9 of 4
    EXPECT_EQ(g_console, "tilemap_set() - tile index outside tile set size\n");
    R("tilemap_set_global_mask", {0});
    EXPECT_EQ(R("tilemap_get_global_mask", {}), "0");
    EXPECT_EQ(R("tilemap_set", {map, 0x7FFFF, 0, 0}), "true");
    EXPECT_EQ(N("tilemap_get", {map, 0, 0}), 0x7FFFF);
    R("tilemap_set_global_mask", {0x7FFFFFFF});
    // The tilemap's own mask does the same for that map only.
    R("tilemap_set_mask", {map, 0x7FFFFFF8});
    EXPECT_EQ(N("tilemap_get_mask", {map}), 2147483640.0);
    EXPECT_EQ(R("tilemap_set", {map, 7, 1, 0}), "true");
    EXPECT_EQ(N("tilemap_get", {map, 1, 0}), 7);
}

TEST_F(Tilemaps, TheFamilysMessages) {
    const int32_t map = Map("Tiles");
    const int32_t empty = Call("layer_tilemap_create", {"Spare", 0, 0, 0, 0, 0}).Index();
    const int32_t lost = Call("layer_tilemap_create", {"Spare", 0, 0, 42, 2, 2}).Index();  // no tile set 42
    const int32_t sprite = static_cast<int32_t>(N("layer_sprite_create", {"Spare", 0, 0, 0}));
    g_console.clear();
    const char* notFound = "() - couldn't find specified tilemap\n";
    const struct {
        const char* name;
        std::vector<A> args;
        std::string result;
        std::string log;
    } cases[] = {
        {"tilemap_set", {}, "error: tilemap_set() - wrong number of arguments\n", ""},
        {"tilemap_set", {sprite, 1, 0, 0}, "false", std::string("tilemap_set") + notFound},
        {"tilemap_set", {empty, 1, 0, 0}, "false", "tilemap_set() - tilemap is 0 by 0, not setting anything\n"},
        {"tilemap_set", {map, 1, 4, 0}, "false", ""},
        {"tilemap_set", {lost, 999, 1, 1}, "true", ""},  // no tile set: no range check
        {"tilemap_set_at_pixel", {lost, 1, 0, 0}, "error: tilemap_set_at_pixel() - could not find tileset for this map\n", ""},
        {"tilemap_set_at_pixel", {empty, 1, 0, 0}, "error: tilemap_set_at_pixel() - tilemap element corrupted\n", ""},
        {"tilemap_set_at_pixel", {999, 1, 0, 0}, "false", std::string("tilemap_set_at_pixel") + notFound},
        {"tilemap_set_at_pixel", {map, 9, 5, 0}, "false", "tilemap_set_at_pixel() - tile index outside tile set count\n"},
        {"tilemap_get", {empty, 0, 0}, "error: tilemap_get() - tilemap element corrupted", ""},
        {"tilemap_get", {999, 0, 0}, "-1", std::string("tilemap_get") + notFound},
        {"tilemap_get", {map, -1, 0}, "-1", ""},
        {"tilemap_get_at_pixel", {lost, 0, 0}, "error: tilemap_get_at_pixel() - could not find tileset for this map", ""},
        {"tilemap_get_cell_x_at_pixel", {empty, 0, 0}, "error: tilemap_get_cell_x_at_pixel() - tilemap element corrupted", ""},
        {"tilemap_get_cell_y_at_pixel", {999, 0, 0}, "-1", std::string("tilemap_get_cell_y_at_pixel") + notFound},
        {"tilemap_get_tile_width", {lost}, "error: tilemap_get_tile_width() - could not find tileset for this map", ""},
        {"tilemap_get_tile_height", {map}, "16", ""},
        {"tilemap_get_tile_width", {999}, "-1", ""},
        {"tilemap_clear", {empty, 1}, "error: tilemap_clear() - tilemap element corrupted", ""},
        {"tilemap_clear", {999, 1}, "-1", ""},
        {"draw_tilemap", {empty, 0, 0}, "error: draw_tilemap() - tilemap element corrupted", ""},
        {"draw_tilemap", {sprite, 0, 0}, "-1", std::string("draw_tilemap") + notFound},
        {"draw_tile", {42, 1, 0, 0, 0}, "-1", "draw_tile() - couldn't find specified tilemap\n"},
        {"draw_tile", {0, 4, 0, 0, 0}, "-1", "draw_tile() - tile index outside tile set count\n"},
        {"tilemap_set_mask", {999, 1}, "-1", std::string("tilemap_set_mask") + notFound},
        {"tilemap_get_mask", {999}, "-1", std::string("tilemap_get_mask") + notFound},
        {"tilemap_get_frame", {999}, "-1", std::string("tilemap_get_frame") + notFound},
        {"tilemap_get_frame", {map}, "0", ""},
        {"tilemap_x", {999, 3}, "-1", ""},
        {"tilemap_get_x", {999}, "-1", ""},
        {"tilemap_get_width", {map}, "4", ""},
        {"tilemap_get_tileset", {map}, "0", ""},
        {"tilemap_set_width", {999, 3}, "-1", ""},
        {"tilemap_set_global_mask", {}, "error: tilemap_set_global_mask() - wrong number of arguments", ""},
        {"layer_tilemap_get_id", {"nothing"}, "ref -1", "layer_tilemap_get_id() - specified tilemap not found\n"},
        {"layer_tilemap_get_id", {}, "error: layer_tilemap_get_id() - wrong number of arguments", ""},
        {"layer_tilemap_exists", {"nothing", map}, "0", "layer_tilemap_exists() - specified tilemap not found\n"},
        {"layer_tilemap_exists", {"Tiles", map}, "1", ""},
        {"layer_tilemap_exists", {"Spare", sprite}, "0", ""},
        {"layer_tilemap_create", {"nothing", 0, 0, 0, 1, 1}, "error: layer_tilemap_create() - could not find specified layer in current room\n", ""},
        {"layer_tilemap_create", {"Spare", 0, 0}, "error: layer_tilemap_create() - wrong number of arguments", ""},
        // With several bad arguments the first one read raises: the tile set
        // before the position, x before y.
        {"layer_tilemap_create", {"Spare", "a", 0, "b", 1, 1}, "error: layer_tilemap_create argument 4 incorrect type (string) expecting a Number (QBGI32)", ""},
        {"tilemap_set_at_pixel", {map, 1, "a", "b"}, "error: tilemap_set_at_pixel argument 3 incorrect type (string) expecting a Number (QBGF)", ""},
        {"tilemap_get_cell_x_at_pixel", {map, "a", "b"}, "error: tilemap_get_cell_x_at_pixel argument 2 incorrect type (string) expecting a Number (QBGF)", ""},
    };
    for (const auto& c : cases) {
        g_console.clear();
        EXPECT_EQ(R(c.name, c.args), c.result) << c.name;
        EXPECT_EQ(g_console, c.log) << c.name;
    }
    // The tilemap nearest the end of the list is the one found.
    // (elements other than instances are linked at the head, so the first
    // one made is the last in the list).
    EXPECT_EQ(R("layer_tilemap_get_id", {"Spare"}), "ref " + std::to_string(empty));
    // layer_tilemap_destroy takes any element.
    R("layer_tilemap_destroy", {sprite});
    EXPECT_EQ(R("layer_sprite_exists", {"Spare", sprite}), "0");
}

TEST_F(Tilemaps, NegativeAndOversizedMapsAreRefusedAndChangeNothing) {
    CLayer* spare = CLayerManager::GetLayerFromName(Run_Room, "Spare");
    const int32_t before = spare->m_elementCount;
    const int32_t nextId = NextElementId;
    EXPECT_EQ(R("layer_tilemap_create", {"Spare", 0, 0, 0, -2, 3}),
              "error: layer_tilemap_create() - invalid tilemap size -2 x 3 (at most 67108864 cells)");
    EXPECT_EQ(R("layer_tilemap_create", {"Spare", 0, 0, 0, 65536, 65536}),
              "error: layer_tilemap_create() - invalid tilemap size 65536 x 65536 (at most 67108864 cells)");
    EXPECT_EQ(spare->m_elementCount, before);
    EXPECT_EQ(NextElementId, nextId);

    const int32_t map = Map("Tiles");
    EXPECT_EQ(R("tilemap_set_height", {map, 1 << 25}),
              "error: tilemap_set_height() - invalid tilemap size 4 x 33554432 (at most 67108864 cells)");
    EXPECT_EQ(R("tilemap_get_height", {map}), "3");
    EXPECT_EQ(N("tilemap_get", {map, 2, 0}), 3);
}

TEST_F(Tilemaps, ResizingKeepsCellsInPlaceAndClearingFillsEveryCell) {
    const int32_t map = Map("Tiles");
    // 4 x 3 -> 2 x 3: columns 0 and 1 of every row stay.
    R("tilemap_set_width", {map, 2});
    EXPECT_EQ(N("tilemap_get", {map, 1, 1}), 1);
    EXPECT_EQ(N("tilemap_get", {map, 0, 2}), 3);
    // Widening keeps every cell at its (x, y) and adds empty ones.
    R("tilemap_set_width", {map, 5});
    EXPECT_EQ(N("tilemap_get", {map, 1, 2}), 3);
    EXPECT_EQ(N("tilemap_get", {map, 4, 2}), 0);
    // Width 0 gives 1, keeping column 0.
    R("tilemap_set_width", {map, 0});
    EXPECT_EQ(R("tilemap_get_width", {map}), "1");
    EXPECT_EQ(N("tilemap_get", {map, 0, 1}), 0);
    EXPECT_EQ(N("tilemap_get", {map, 0, 2}), 3);
    // A map made 0 by 0 set to width 5 is 5 by 1 of empty cells.
    const int32_t empty = Call("layer_tilemap_create", {"Spare", 0, 0, 0, 0, 0}).Index();
    R("tilemap_set_width", {empty, 5});
    EXPECT_EQ(R("tilemap_get_height", {empty}), "1");
    EXPECT_EQ(R("tilemap_get", {empty, 4, 0}), "0");

    R("tilemap_clear", {map, 0x20000002});
    for (int32_t row = 0; row < 3; ++row) EXPECT_EQ(N("tilemap_get", {map, 0, row}), 0x20000002);
}

TEST_F(Tilemaps, PixelsMapToCellsUpToTheFarEdgeOnly) {
    // The layer is offset by 5: local x = room x - 5; 4 x 3 cells of 16.
    const int32_t map = Map("Tiles");
    const struct {
        float x, y;
        const char* column;
        const char* row;
        const char* word;
    } cases[] = {
        {5, 0, "0", "0", "1"},
        {4.9f, 0, "-1", "-1", "-1"},          // left of the map
        {5 + 64, 10, "-1", "-1", "-1"},       // the far edge is outside
        {5 + 63.999f, 47.999f, "3", "2", "2.14748e+09"},  // a hair inside: the last column, not the next row
        {20, 48, "-1", "-1", "-1"},           // y outside with x inside
        {20, -0.01f, "-1", "-1", "-1"},
        {5 + 16, 16, "1", "1", "1"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(R("tilemap_get_cell_x_at_pixel", {map, c.x, c.y}), c.column) << c.x << "," << c.y;
        EXPECT_EQ(R("tilemap_get_cell_y_at_pixel", {map, c.x, c.y}), c.row) << c.x << "," << c.y;
        EXPECT_EQ(R("tilemap_get_at_pixel", {map, c.x, c.y}), c.word) << c.x << "," << c.y;
    }
    EXPECT_EQ(R("tilemap_set_at_pixel", {map, 3, 5 + 63.999f, 0}), "true");
    EXPECT_EQ(N("tilemap_get", {map, 3, 0}), 3);
    EXPECT_EQ(R("tilemap_set_at_pixel", {map, 3, 5 + 64, 0}), "false");
    // Moving the tilemap moves its cells.
    R("tilemap_x", {map, 100});
    EXPECT_EQ(R("tilemap_get_cell_x_at_pixel", {map, 105, 0}), "0");
    EXPECT_EQ(R("tilemap_get_x", {map}), "100");
}

TEST_F(Tilemaps, ATemplatesCellsAreDecodedOnceAndItsEditsReachTheRoomWhenEntered) {
    R("layer_set_target_room", {1});
    const int32_t map = Map("Far");
    CLayerTilemapElement* element = Element(Room_GetData(1), map);
    ASSERT_NE(element, nullptr);
    EXPECT_TRUE(element->CellsInImage());
    EXPECT_EQ(N("tilemap_get", {map, 2, 1}), 2);
    EXPECT_FALSE(element->CellsInImage());
    const uint32_t* decoded = element->m_pTiles;
    EXPECT_EQ(N("tilemap_get", {map, 0, 0}), 1);
    EXPECT_EQ(element->m_pTiles, decoded);  // read from the owned block, not decoded again
    EXPECT_EQ(R("tilemap_set", {map, 3, 1, 0}), "true");
    // A layer and a tilemap made in the template join the room when it starts.
    R("layer_create", {50, "Made"});
    const int32_t made = Call("layer_tilemap_create", {"Made", 0, 0, 0, 2, 2}).Index();
    R("tilemap_set", {made, 2, 1, 1});
    R("layer_reset_target_room", {});
    EXPECT_EQ(g_console, "");

    NewRoom = 1;
    EXPECT_FALSE(Run_RoomSwitch());
    ASSERT_EQ(Room_GetCurrentIndex(), 1);
    EXPECT_EQ(N("tilemap_get", {map, 1, 0}), 3);
    EXPECT_EQ(N("tilemap_get", {map, 2, 1}), 2);
    EXPECT_EQ(N("tilemap_get", {made, 1, 1}), 2);
    EXPECT_EQ(R("layer_exists", {"Made"}), "1");
}

// Drawing: the tile set's texture is four 16 x 16 tiles side by side:
// tile 0 unused, 1 red, 2 green, 3 blue with a white right half.
struct TilemapDrawing : Tilemaps {
    void SetUp() override {
        Tilemaps::SetUp();
        ASSERT_TRUE(gltest::EnsureDevice());
        gltest::ResetDevice(320, 240);
        std::vector<uint32_t> pixels(64 * 16, 0);
        for (int32_t y = 0; y < 16; ++y)
            for (int32_t x = 0; x < 64; ++x) {
                const int32_t tile = x / 16;
                uint32_t colour = tile == 1 ? 0xFF0000FFu : tile == 2 ? 0xFF00FF00u : 0xFFFF0000u;
                if (tile == 3 && x % 16 >= 8) colour = 0xFFFFFFFFu;
                if (tile == 0) colour = 0;
                pixels[static_cast<size_t>(y) * 64 + x] = colour;
            }
        m_texture = Texture_CreateFromPixels(64, 16, reinterpret_cast<const uint8_t*>(pixels.data()), 64 * 16 * 4, 6, 0);
        CBackground* tiles = Background_Get(0);
        tiles->m_pEntry = nullptr;
        tiles->m_texture = m_texture;
        tiles->m_width = 64;
        tiles->m_height = 16;
    }
    void TearDown() override {
        if (CBackground* tiles = Background_Get(0)) tiles->m_texture = -1;
        Texture_Free(m_texture);
        Tilemaps::TearDown();
    }
    static uint32_t At(int32_t x, int32_t y) { return gltest::GLPixel(x, 239 - y) & 0xFFFFFF; }
    void Clear() { GR_Clear(0xFF000000u, 0, 3, 1.0f); }
    int32_t m_texture = -1;
};

TEST_F(TilemapDrawing, DrawTilemapAndDrawTileReachTheWindow) {
    const int32_t map = Map("Tiles");
    // Row 0: red, green, blue/white, empty; row 2: blue, green, then a
    // mirrored blue tile (white on the left).
    R("tilemap_set", {map, 0x10000003, 2, 2});
    R("tilemap_x", {map, 200});  // the map's own position does not apply
    Clear();
    EXPECT_EQ(R("draw_tilemap", {map, 100, 50}), "-1");
    VertexBatch_Flush();
    EXPECT_EQ(At(104, 54), 0x0000FFu);
    EXPECT_EQ(At(120, 54), 0x00FF00u);
    EXPECT_EQ(At(134, 54), 0xFF0000u);
    EXPECT_EQ(At(142, 54), 0xFFFFFFu);
    EXPECT_EQ(At(152, 54), 0x000000u);  // the empty cell
    EXPECT_EQ(At(134, 86), 0xFFFFFFu);  // mirrored: white on the left
    EXPECT_EQ(At(142, 86), 0xFF0000u);
    EXPECT_EQ(At(99, 54), 0x000000u);

    // One tile in the draw colour (white here); a mirrored word shows the same halves,
    // index 0 draws nothing.
    Clear();
    GR_Draw_SetColour(0xFFFFFF);
    GR_Draw_SetAlpha(1.0f);
    R("draw_tile", {0, 3, 0, 20, 30});
    R("draw_tile", {0, 0x10000003, 0, 60, 30});
    R("draw_tile", {0, 0, 0, 100, 30});
    VertexBatch_Flush();
    EXPECT_EQ(At(22, 32), 0xFF0000u);
    EXPECT_EQ(At(32, 32), 0xFFFFFFu);
    EXPECT_EQ(At(62, 32), 0xFFFFFFu);
    EXPECT_EQ(At(72, 32), 0xFF0000u);
    EXPECT_EQ(At(104, 32), 0x000000u);

    // A cell naming a tile past the tile set (stored unchecked) draws nothing.
    R("tilemap_clear", {map, 77});
    Clear();
    R("draw_tilemap", {map, 100, 50});
    VertexBatch_Flush();
    EXPECT_EQ(At(104, 54), 0x000000u);
}

}  // namespace
