#include "runtime/Files/Instance/CollisionTestSupport.h"
#include "runtime/Files/Object/ObjectTestSupport.h"

#include "Background/Background_Main.h"
#include "Function/Function_Data_StructuresBuiltins.h"
#include "Function/Function_GameInstance.h"
#include "Code/Code_Function.h"
#include "Code/Code_MainArray.h"
#include "Code/VM_ExecException.h"
#include "Instance/Instance_Collision.h"
#include "Layer/Layer_Manager.h"
#include "Layer/Layer_Types.h"
#include "MemoryManager.h"
#include "Runner/Runner_FormInternal.h"
#include "Support/Support_Data_StructuresList.h"
#include "Support/Support_Data_StructuresRegistry.h"
#include "support/BuiltinCall.h"

#include <random>

namespace objtest {
namespace {

constexpr int32_t T = 4;  // tile size
constexpr uint32_t kMirror = 1u << 28, kFlip = 1u << 29, kRotate = 1u << 30;

// A tile set of 8 x 8 pixels (four 4 x 4 images; image 0 is never drawn),
// its collision sprite sprite 0 with random precise masks; tile k shows
// image k. A 6 x 5 tilemap of random tiles, mirrored, flipped and turned,
// at (7, 9) on a layer offset by (3, 2).
struct TilemapCollisions : World {
    void SetUp() override {
        World::SetUp();
        Collision_ResetTree();
        if (!CLayerManager::PoolsReady()) CLayerManager::InitPools();
        std::mt19937 rng(21);
        m_image = colltest::RandomFrame(&rng, 8, 8, 0.35);
        m_sprite = colltest::MaskSprite({m_image});
        m_box = colltest::MaskSprite({}, 0, 0, SPRITE_COLLISION_BOX, 3, 3);
        Pack::Game game;
        Pack::Object object;
        object.name = "o_Box";
        object.sprite = m_box;
        game.objects = {object};
        Pack::Background tiles;
        tiles.name = "ts_tiles";
        tiles.tileWidth = tiles.tileHeight = T;
        tiles.tileColumns = 2;
        tiles.framesPerTile = 1;
        tiles.tileCount = 4;
        tiles.collisionSprite = m_sprite;
        tiles.frames = {0, 1, 2, 3};
        Pack::Background flat = tiles;
        flat.name = "ts_flat";
        flat.tileWidth = 0;
        game.backgrounds = {tiles, flat};
        ASSERT_TRUE(LoadGame(game));
        m_layer = CLayerManager::AddLayer(m_room, 0, "Tiles");
        m_layer->m_xoffset = 3;
        m_layer->m_yoffset = 2;
        m_map = static_cast<CLayerTilemapElement*>(CLayerManager::GetNewElement(LAYER_ELEMENT_TILEMAP));
        m_map->m_backgroundIndex = 0;
        m_map->m_x = 7;
        m_map->m_y = 9;
        m_map->m_mapWidth = 6;
        m_map->m_mapHeight = 5;
        m_map->m_pTiles = static_cast<uint32_t*>(MM_ALLOC(sizeof(uint32_t) * 30));
        std::uniform_int_distribution<int> tile(0, 3), turn(0, 7);
        for (int i = 0; i < 30; ++i) m_map->m_pTiles[i] = static_cast<uint32_t>(tile(rng)) | (static_cast<uint32_t>(turn(rng)) << 28);
        const int32_t id = CLayerManager::AddElement(m_room, m_layer, m_map, false);
        m_handle.v64 = RefType_Encode(0x0100000c, static_cast<uint32_t>(id));
        m_handle.flags = 0;
        m_handle.kind = KIND_REF;
    }
    void TearDown() override {
        World::TearDown();
        Background_DeleteAll();
        Collision_ResetTree();
    }
    ::testing::AssertionResult LoadGame(const Pack::Game& game) {
        std::vector<uint8_t> bytes = formtest::Write(game);
        World::m_image = std::make_unique<formtest::ExactImage>(bytes);
        if (!LoadGameHeader(World::m_image->data(), World::m_image->size())) return ::testing::AssertionFailure();
        const uint32_t objt = formtest::ChunkBody(bytes, FormLayout::Tag::OBJT);
        const uint32_t bgnd = formtest::ChunkBody(bytes, FormLayout::Tag::BGND);
        Object_ResetAll();
        if (!Object_Load(World::m_image->data() + objt, formtest::ReadU32(bytes, objt - 4), World::m_image->data()) ||
            !Background_Load(World::m_image->data() + bgnd, formtest::ReadU32(bytes, bgnd - 4), World::m_image->data()))
            return ::testing::AssertionFailure() << GameFile_GetError();
        ObjectLists();
        return ::testing::AssertionSuccess();
    }

    // Whether room pixel (i, j) is solid: its cell's tile image pixel, found
    // by turning the pixel's place in the cell.
    bool Solid(int64_t i, int64_t j) const {
        const int64_t mx = 10, my = 11;  // the map's corner with the layer offset
        if (i < mx || j < my || i >= mx + 6 * T || j >= my + 5 * T) return false;
        const int64_t col = (i - mx) / T, row = (j - my) / T;
        const uint32_t value = m_map->m_pTiles[row * 6 + col];
        const int64_t tile = value & 0x7ffff;
        if (tile == 0) return false;
        // Rotated a quarter turn, then flipped, then mirrored.
        int64_t a = (i - mx) % T, b = (j - my) % T;
        if (value & kRotate) {
            const int64_t turned = b;
            b = T - 1 - a;
            a = turned;
        }
        if (value & kFlip) b = T - 1 - b;
        if (value & kMirror) a = T - 1 - a;
        const int64_t s = a, t = b;
        return colltest::Set(m_image, (tile % 2) * T + s, (tile / 2) * T + t);
    }
    bool AnySolid(int64_t l, int64_t t, int64_t r, int64_t b) const {  // pixels [l, r) x [t, b)
        for (int64_t i = l; i < r; ++i)
            for (int64_t j = t; j < b; ++j)
                if (Solid(i, j)) return true;
        return false;
    }

    colltest::Frame m_image;
    int32_t m_sprite = -1, m_box = -1;
    CLayer* m_layer = nullptr;
    CLayerTilemapElement* m_map = nullptr;
    RValue m_handle{};
};

TEST_F(TilemapCollisions, PreciseTilesAgreeWithABruteForceCheckOfTheirPixels) {
    std::mt19937 rng(4);
    std::uniform_real_distribution<float> pos(0, 45), size(0, 9);
    std::uniform_int_distribution<int> ipos(11, 30);  // inside the map
    int hits = 0;
    for (int q = 0; q < 300; ++q) {
        const float x = pos(rng), y = pos(rng), w = size(rng), h = size(rng);
        const bool expected = AnySolid(static_cast<int64_t>(std::floor(x)), static_cast<int64_t>(std::floor(y)),
                                       static_cast<int64_t>(std::ceil(x + w)), static_cast<int64_t>(std::ceil(y + h)));
        hits += expected;
        EXPECT_EQ(Tilemap_CollisionRect(&m_handle, nullptr, true, x, y, x + w, y + h), expected) << q;
        // A point on a whole pixel, and a segment along a row of pixel centres.
        const int px = ipos(rng), py = ipos(rng);
        EXPECT_EQ(Tilemap_PointPlace(&m_handle, nullptr, static_cast<float>(px), static_cast<float>(py)), Solid(px, py))
            << px << "," << py;
        // Within one cell the segment is stepped over pixel centres.
        const int cellRight = 10 + T * ((px - 10) / T + 1);
        EXPECT_EQ(Tilemap_CollisionLine(&m_handle, nullptr, true, static_cast<float>(px) + 0.5f,
                                        static_cast<float>(py) + 0.5f, static_cast<float>(cellRight) - 0.5f,
                                        static_cast<float>(py) + 0.5f),
                  AnySolid(px, py, cellRight, py + 1))
            << q;
        // An instance with a 3 x 3 box placed at a whole position.
        CInstance* box = m_room->CreateInstance(0, 0, 0);
        EXPECT_EQ(Tilemap_InstancePlace(box, &m_handle, nullptr, true, static_cast<float>(px), static_cast<float>(py)),
                  AnySolid(px, py, px + 3, py + 3))
            << q;
        EXPECT_EQ(box->i_x, 0.0f);
        box->m_Instflags |= INSTANCE_DESTROYED;
        m_room->RemoveDeadInstances();
    }
    EXPECT_GT(hits, 50);
    EXPECT_LT(hits, 250);
}

TEST_F(TilemapCollisions, CellsThatCannotCountAndTileSetsThatCannotMeet) {
    for (int i = 0; i < 30; ++i) m_map->m_pTiles[i] = 0;
    // A point left of the map tests column 0 of its row.
    m_map->m_pTiles[0] = 1;
    Sprite_Data(m_sprite)->m_collisionKind = SPRITE_COLLISION_BOX;
    EXPECT_TRUE(Tilemap_PointPlace(&m_handle, nullptr, -50, 12));
    EXPECT_FALSE(Tilemap_PointPlace(&m_handle, nullptr, -50, 16));
    // A rectangle entirely outside the map meets nothing, also within a tile's width of it.
    EXPECT_FALSE(Tilemap_CollisionRect(&m_handle, nullptr, false, 7, 11, 9.5f, 13));
    EXPECT_TRUE(Tilemap_CollisionRect(&m_handle, nullptr, false, 7, 11, 10.5f, 13));
    // With a list the handle is appended once per call.
    CDS_List list;
    EXPECT_TRUE(Tilemap_CollisionEllipse(&m_handle, &list, false, 0, 0, 40, 40));
    EXPECT_EQ(list.Size(), 1);
    // Tile indices past the tile count and frames past the frames per tile never count.
    m_map->m_pTiles[0] = 4;
    EXPECT_FALSE(Tilemap_CollisionRect(&m_handle, nullptr, false, 0, 0, 100, 100));
    m_map->m_pTiles[0] = 0x7ffff;
    EXPECT_FALSE(Tilemap_CollisionRect(&m_handle, nullptr, false, 0, 0, 100, 100));
    m_map->m_pTiles[0] = 1;
    m_map->m_animationFrame = 1;
    EXPECT_FALSE(Tilemap_CollisionRect(&m_handle, nullptr, false, 0, 0, 100, 100));
    m_map->m_animationFrame = 0;
    // A tile whose frame-table entry is 0 does not collide.
    m_map->m_pTiles[0] = 0;
    EXPECT_FALSE(Tilemap_CollisionLine(&m_handle, nullptr, false, 0, 0, 100, 100));
    // A tile set of width 0 meets nothing.
    m_map->m_pTiles[0] = 1;
    m_map->m_backgroundIndex = 1;
    EXPECT_FALSE(Tilemap_PointPlace(&m_handle, nullptr, 11, 12));
    EXPECT_FALSE(Tilemap_CollisionRect(&m_handle, nullptr, false, 0, 0, 100, 100));
    // A self that is not an instance (a struct, or none) is an error, and
    // meets nothing: it has no place or shape to test.
    m_map->m_backgroundIndex = 0;
    CObjectBase* notInstance = CObjectBase::Alloc(0, KIND_UNSET, OBJECT_KIND_STRUCT, false);
    for (CObjectBase* self : {notInstance, static_cast<CObjectBase*>(nullptr)}) {
        try {
            Tilemap_InstancePlace(static_cast<CInstance*>(self), &m_handle, nullptr, true, 10, 11);
            ADD_FAILURE() << "no error";
        } catch (const QBZKCException& e) {
            EXPECT_STREQ(e.Message(), "current self is not an instance");
        }
    }
    // No tile set at all is an error naming the test.
    m_map->m_backgroundIndex = 9;
    try {
        Tilemap_CollisionLine(&m_handle, nullptr, false, 0, 0, 100, 100);
        ADD_FAILURE() << "no error";
    } catch (const QBZKCException& e) {
        EXPECT_STREQ(e.Message(), "Tilemap_CollisionLine() - could not find tileset for this map");
    }
}

TEST_F(TilemapCollisions, OrderedPositionListsPlaceATilemapByItsPosition) {
    for (int i = 0; i < 30; ++i) m_map->m_pTiles[i] = 1;
    Sprite_Data(m_sprite)->m_collisionKind = SPRITE_COLLISION_BOX;
    // The point (20, 20) lies 1 pixel from the box's position each way and
    // far from the tilemap's (7, 9): nearest first, the box comes first.
    CInstance* box = m_room->CreateInstance(0, 19, 19);
    testbuiltins::Result made;
    F_DsListCreate(made.v, nullptr, nullptr, 0, nullptr);
    const int32_t index = made.v.v32;
    RValue args[5];
    for (RValue& a : args) RValue_SetUndefined(&a);
    args[0].val = 20;
    args[1].val = 20;
    args[3].val = index;
    args[4].val = 1;
    for (int i : {0, 1, 3, 4}) args[i].kind = KIND_NUMBER;
    RValue_CreateRealArray(&args[2], 0, nullptr);
    RValue object;
    object.val = 0;
    object.flags = 0;
    object.kind = KIND_NUMBER;
    RValue_ArrayPush(&args[2], &m_handle);
    RValue_ArrayPush(&args[2], &object);
    testbuiltins::Result count;
    F_InstancePositionList(count.v, nullptr, nullptr, 5, args);
    RValue_Free(&args[2]);
    EXPECT_EQ(count.v.val, 2.0);
    CDS_List* list = DS_GetList(index);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->Size(), 2);
    EXPECT_EQ(list->Get(0)->v64, RefType_Encode(REFTYPE_INSTANCE, static_cast<uint32_t>(box->i_id)));
    EXPECT_EQ(list->Get(1)->v64, m_handle.v64);
    DS_FreeAll();
}

}  // namespace
}  // namespace objtest
