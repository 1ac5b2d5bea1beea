// Backgrounds read from writer-made data files: both record versions, the
// tile frame table and collision sprite, names and look-ups, damaged chunks
// that fail the load with one message, and the tile set queries.
#include "../Runner/Runner_FormTestSupport.h"

#include "Background/Background_Main.h"
#include "Code/Code_MainArray.h"
#include "Function/Function_GraphicsBuiltins.h"
#include "Function/Function_Resource.h"
#include "Graphics/Graphics_Texture.h"
#include "Instance/Instance_Object.h"
#include "Tags/TagManager.h"
#include "support/BuiltinCall.h"

#include <functional>
#include <string>
#include <vector>

using namespace formtest;
namespace Tag = FormLayout::Tag;

namespace {

// Eight tiles with three frame slots each, so frames holds 8 x 3 = 24 values and the row of tile t
// starts at index 3t. The tests rely on these exact numbers, and the damage cases change them one
// at a time.
Pack::Background TileSet() {
    Pack::Background b;
    b.name = "bg_tiles";
    b.transparent = true;
    b.preload = true;
    b.pageEntry = 0;
    b.tileWidth = 16;
    b.tileHeight = 8;
    b.separatorH = 2;
    b.separatorV = 1;
    b.tileColumns = 4;
    b.framesPerTile = 3;
    b.tileCount = 8;
    b.collisionSprite = 12;
    b.frameLength = 250000;
    // The rows differ on purpose: 2, 6, 0 ends early, 3, 4, 5 is full, 1, 1, 1 and 7, 7, 0 name
    // only their own tile, and 0, 5, 5 starts with 0.
    b.frames = {0, 0, 0,  1, 1, 1,  2, 6, 0,  3, 4, 5,  4, 0, 0,  0, 5, 5,  6, 6, 6,  7, 7, 0};
    return b;
}

// Four slots: the tile set with page entry 0, an absent one, a version 1 record, and a second tile
// set with no page entry. Slots 0 and 3 share the name bg_tiles, which gives the name look-up a
// duplicate to settle.
Pack::Game BackgroundGame() {
    Pack::Game game;
    game.pageEntries.resize(1);
    game.pageEntries[0].sourceWidth = 64;
    game.pageEntries[0].sourceHeight = 32;
    game.pageEntries[0].frameWidth = 64;
    game.pageEntries[0].frameHeight = 32;
    game.pageEntries[0].texturePage = -1;
    Pack::Background absent;
    absent.present = false;
    Pack::Background old;
    old.name = "bg_old";
    old.version = 1;
    old.smooth = true;
    Pack::Background twin = TileSet();
    // Without a page entry the loaded background has a null m_pEntry, the case the texture queries
    // must handle without raising.
    twin.pageEntry = -1;
    game.backgrounds = {TileSet(), absent, old, twin};
    return game;
}

// The backgrounds go before the base class takes down its own state. The damage test also calls
// TearDown and SetUp by hand between its cases, so the pair has to work several times within one
// test.
class Backgrounds : public LoaderTest {
protected:
    void TearDown() override {
        Background_DeleteAll();
        LoaderTest::TearDown();
    }
};

// A missing member is reported and read as -999, which no test expects, so the remaining checks
// still run instead of following a null pointer. The kind of the value is not looked at.
double Member(CObjectBase* s, const char* name) {
    RValue* cell = s->FindVariable(name);
    EXPECT_NE(cell, nullptr) << name;
    return cell != nullptr ? cell->val : -999.0;
}

TEST_F(Backgrounds, BothVersionsWithTileFieldsNamesAndLookups) {
    ASSERT_TRUE(Load(Write(BackgroundGame()))) << Error();
    // The count is of slots, not of backgrounds present: the empty index 1 is included.
    ASSERT_EQ(Background_Count(), 4);
    CBackground* tiles = Background_Get(0);
    ASSERT_NE(tiles, nullptr);
    EXPECT_EQ(tiles->GetWidth(), 64);
    EXPECT_EQ(tiles->GetHeight(), 32);
    EXPECT_TRUE(tiles->m_transparent);
    EXPECT_FALSE(tiles->m_smooth);
    EXPECT_TRUE(tiles->m_preload);
    EXPECT_EQ(tiles->m_tileWidth, 16);
    EXPECT_EQ(tiles->m_separatorV, 1);
    EXPECT_EQ(tiles->m_tileCount, 8);
    EXPECT_EQ(tiles->m_collisionSprite, 12);
    EXPECT_EQ(tiles->m_frameLength, 250000);
    ASSERT_NE(tiles->TileFrames(3), nullptr);
    // Row 3 starts at 3 x 3 = 9 in the frame table, so its third value is frames[11], which is 5.
    EXPECT_EQ(tiles->TileFrames(3)[2], 5u);
    // Tiles run from 0 to 7, so 8 is the first number past the end and gives null.
    EXPECT_EQ(tiles->TileFrames(8), nullptr);
    // The data file's entry is the texture value, kept by the start-up step.
    EXPECT_EQ(tiles->GetTexture(), reinterpret_cast<intptr_t>(tiles->m_pEntry));
    // Kept from before the start-up step, so the next checks show that the step neither swaps the
    // entry nor marks it as owned by the background.
    TPE* entry = tiles->m_pEntry;
    Tileset_InitTextures();
    EXPECT_EQ(tiles->m_pEntry, entry);
    EXPECT_FALSE(tiles->m_entryOwned);

    // An offset of 0 leaves the index empty.
    EXPECT_FALSE(Background_Exists(1));
    EXPECT_STREQ(Background_GetName(1), "<undefined>");
    EXPECT_STREQ(Background_GetName(99), "<undefined>");
    EXPECT_EQ(Background_Get(-1), nullptr);

    CBackground* old = Background_Get(2);
    // A version 1 record has no tile data: the tile fields read 0, but the collision sprite reads
    // -1, which cannot be mistaken for sprite index 0.
    EXPECT_TRUE(old->m_smooth);
    EXPECT_EQ(old->m_tileWidth, 0);
    EXPECT_EQ(old->m_tileCount, 0);
    EXPECT_EQ(old->m_frameLength, 0);
    EXPECT_EQ(old->m_collisionSprite, -1);
    EXPECT_EQ(old->GetWidth(), 0);  // no entry

    // Names match exactly; the lowest index wins.
    EXPECT_EQ(Background_Find("bg_tiles"), 0);
    EXPECT_EQ(Background_Find("BG_TILES"), -1);
    EXPECT_EQ(Background_Find("bg_old"), 2);
    std::vector<int32_t> indices;
    Background_CollectIndices(&indices);
    EXPECT_EQ(indices, (std::vector<int32_t>{0, 2, 3}));
    // Starts at a value no look-up here returns, so the check for 13 proves that the call wrote
    // the type.
    int type = -1;
    EXPECT_EQ(Asset_FindByName("bg_old", &type), 2);
    EXPECT_EQ(type, 13);
    EXPECT_STREQ(Asset_GetName(3, 13), "bg_tiles");
    // An empty slot gives null here, where Background_GetName gives the text <undefined>.
    EXPECT_EQ(Asset_GetName(1, 13), nullptr);
}

TEST_F(Backgrounds, TileSetInfoListsAnimatedTilesAndNamesComeBack) {
    ASSERT_TRUE(Load(Write(BackgroundGame()))) << Error();
    testbuiltins::Result info;
    RValue index = testvalues::rv::Number(0);
    F_TilesetGetInfo(info.v, nullptr, nullptr, 1, &index);
    ASSERT_EQ(info.Kind(), KIND_OBJECT);
    CObjectBase* s = info.v.pObj;
    EXPECT_EQ(Member(s, "width"), 64);
    EXPECT_EQ(Member(s, "height"), 32);
    // This member is the entry's texture number, while GetTexture on the same background gives the
    // address of the entry itself.
    EXPECT_EQ(Member(s, "texture"), Background_Get(0)->m_pEntry->texture);
    EXPECT_EQ(Member(s, "tile_width"), 16);
    EXPECT_EQ(Member(s, "tile_height"), 8);
    EXPECT_EQ(Member(s, "tile_horizontal_separator"), 2);
    EXPECT_EQ(Member(s, "tile_vertical_separator"), 1);
    EXPECT_EQ(Member(s, "tile_columns"), 4);
    EXPECT_EQ(Member(s, "tile_count"), 8);
    EXPECT_EQ(Member(s, "frame_count"), 3);
    // The record holds 250000 and the query reports 250, a division by 1000.
    EXPECT_EQ(Member(s, "frame_length_ms"), 250.0);
    RValue* frames = s->FindVariable("frames");
    ASSERT_NE(frames, nullptr);
    ASSERT_EQ(KindOf(*frames), KIND_OBJECT);
    CObjectBase* list = frames->pObj;
    // Rows up to their first 0 for tiles that name another tile; tile 0,
    // rows naming only their own tile and rows starting with 0 are left out.
    const auto row = [&](const char* name) {
        // A missing or wrongly typed row comes back as an empty vector, so it shows up as a plain
        // mismatch below.
        std::vector<double> out;
        RValue* cell = list->FindVariable(name);
        if (cell == nullptr || KindOf(*cell) != KIND_ARRAY) return out;
        for (int32_t i = 0; i < RValueArray_Length(cell->pArray); ++i)
            out.push_back(RValueArray_ElementAt(cell->pArray, i)->val);
        return out;
    };
    // Row 2 holds 2, 6, 0 and is cut before the 0; row 3 has no 0 and keeps all three values.
    EXPECT_EQ(row("2"), (std::vector<double>{2, 6}));
    EXPECT_EQ(row("3"), (std::vector<double>{3, 4, 5}));
    for (const char* none : {"0", "1", "4", "5", "6", "7"}) EXPECT_EQ(list->FindVariable(none), nullptr) << none;

    // A bad index leaves the result as it was.
    testbuiltins::Result untouched;
    // The result is given a known number first; otherwise an untouched result could not be told
    // from one that was cleared.
    untouched.v = testvalues::rv::Number(42);
    RValue bad = testvalues::rv::Number(-1);
    F_TilesetGetInfo(untouched.v, nullptr, nullptr, 1, &bad);
    EXPECT_EQ(untouched.v.val, 42.0);

    testbuiltins::Result name;
    F_TilesetGetName(name.v, nullptr, nullptr, 1, &index);
    EXPECT_STREQ(name.Text(), "bg_tiles");
    // Unlike the info query, a bad index here does write a result: name still holds bg_tiles from
    // the call before and must change.
    F_TilesetGetName(name.v, nullptr, nullptr, 1, &bad);
    EXPECT_STREQ(name.Text(), "<undefined>");
}

// The texture queries raise only for a tile set that does not exist; one
// without a page entry gives its texture id as a pointer and the whole image.
TEST_F(Backgrounds, TileSetTextureQueriesRaiseOnlyForAMissingTileSet) {
    ASSERT_TRUE(Load(Write(BackgroundGame()))) << Error();
    // Runs one query on an index and returns the message it raised, or an empty string when it
    // raised nothing, so success and failure are checked the same way.
    const auto call = [](void (*f)(RValue&, CInstance*, CInstance*, int, RValue*), int32_t index,
                         testbuiltins::Result* out) {
        RValue arg = testvalues::rv::Number(index);
        return testbuiltins::ErrorOf([&] { f(out->v, nullptr, nullptr, 1, &arg); });
    };
    const auto uvs = [](const RValue& v) {
        std::vector<double> out;
        if (KindOf(v) == KIND_ARRAY)
            for (int32_t i = 0; i < RValueArray_Length(v.pArray); ++i) out.push_back(RValueArray_ElementAt(v.pArray, i)->val);
        return out;
    };
    testbuiltins::Result texture, uv;
    EXPECT_EQ(call(F_TilesetGetTexture, 0, &texture), "");
    EXPECT_EQ(texture.Kind(), KIND_PTR);
    EXPECT_EQ(texture.v.ptr, Background_Get(0)->m_pEntry);
    const CBackground* twin = Background_Get(3);
    ASSERT_NE(twin, nullptr);
    ASSERT_EQ(twin->m_pEntry, nullptr);
    EXPECT_EQ(call(F_TilesetGetTexture, 3, &texture), "");
    EXPECT_EQ(texture.Kind(), KIND_PTR);
    // With no entry to point at, the pointer carries whatever GetTexture returns for this
    // background, so the two are compared as integers.
    EXPECT_EQ(reinterpret_cast<intptr_t>(texture.v.ptr), twin->GetTexture());
    EXPECT_EQ(call(F_TilesetGetUvs, 3, &uv), "");
    EXPECT_EQ(uvs(uv.v), (std::vector<double>{0, 0, 1, 1, 0, 0, 1, 1}));
    // An empty slot, an index past the end and a negative index all count as missing and raise the
    // same text.
    for (int32_t missing : {1, 9, -1}) {
        EXPECT_EQ(call(F_TilesetGetTexture, missing, &texture), "Trying to get texture from non-existing background.");
        EXPECT_EQ(call(F_TilesetGetUvs, missing, &uv), "Trying to get texture from non-existing background.");
    }
}

TEST_F(Backgrounds, DamagedChunksFailTheLoadWithOneMessage) {
    // Damage is done either to the description before writing or to the finished bytes. The unused
    // step is null, which makes an empty std::function that tests false in the loop.
    struct Case {
        const char* what;
        std::function<void(Pack::Game&)> game;
        std::function<void(std::vector<uint8_t>&)> image;
    };
    // The first case leaves 20 of the 24 values the counts call for. In the second, 0x40000001
    // tiles x 3 frames at 4 bytes a value is 0x30000000C, which cut to 32 bits is only 12, so the
    // size has to be worked out in a wider type to be refused.
    const Case cases[] = {
        {"tile frame table lies outside the chunk",
         [](Pack::Game& g) { g.backgrounds[0].frames.resize(20); }, nullptr},
        {"tile frame table lies outside the chunk",
         [](Pack::Game& g) { g.backgrounds[0].tileCount = 0x40000001; }, nullptr},
        {"negative tile or frame count", [](Pack::Game& g) { g.backgrounds[0].framesPerTile = -1; }, nullptr},
        {"record lies outside the chunk",
         nullptr,
         [](std::vector<uint8_t>& image) {
             // The word at body + 4 is the offset of the first record. It is moved to 8 bytes
             // before the end of the image, where a record cannot fit.
             const uint32_t body = ChunkBody(image, Tag::BGND);
             WriteU32(image, body + 4, static_cast<uint32_t>(image.size()) - 8);
         }},
        {"page entry lies outside the file",
         nullptr,
         [](std::vector<uint8_t>& image) {
             // Follows the offset to the first record and overwrites its page entry with an offset
             // far beyond the image.
             const uint32_t body = ChunkBody(image, Tag::BGND);
             WriteU32(image, ReadU32(image, body + 4) + BgndRecord::Entry, 0xFFFFFF00u);
         }},
    };
    for (const Case& c : cases) {
        Pack::Game game = BackgroundGame();
        // Only the tile set at index 0 stays, so the one damaged record is the only background
        // that can report an error.
        game.backgrounds.resize(1);
        if (c.game) c.game(game);
        std::vector<uint8_t> image = Write(game);
        if (c.image) c.image(image);
        // The error count is a running total, so the check is on its growth: one damaged record
        // must add exactly one error.
        const uint32_t before = GameFile_ErrorCount();
        EXPECT_FALSE(Load(image)) << c.what;
        EXPECT_NE(Error().find(c.what), std::string::npos) << Error();
        EXPECT_EQ(GameFile_ErrorCount() - before, 1u);
        // Each case needs a fresh loader state, since all of them run inside a single test.
        TearDown();
        SetUp();
    }
}

}  // namespace
