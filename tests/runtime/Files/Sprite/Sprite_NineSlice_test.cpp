// Nine-slice sprites drawn on llvmpipe and read back: a 48 x 48 frame with
// borders of 16 at 96 x 48, 24 x 48 and mirrored, the repeat, mirror and hide
// modes; the mesh cache; the struct's properties and their errors; and the
// three built-ins.
#include "support/BuiltinCall.h"
#include "support/GLDevice.h"
#include "support/TestValues.h"

#include "Code/Code_MainArray.h"
#include "Code/Code_MainObject.h"
#include "Code/Code_Variable.h"
#include "Variable/Variable_BuiltIn.h"
#include "Base/Debug_Console.h"
#include "Function/Function_Resource.h"
#include "Graphics/Graphics_Texture.h"
#include "Graphics_API/CommonOpenGL/VertexBatch.h"
#include "MemoryManager.h"
#include "Sprite/Sprite_Class.h"
#include "Sprite/Sprite_NineSlice.h"

#include <string>
#include <vector>

namespace {

// The frame's nine parts have their own colours; the centre is split into a
// left half (A) and a right half (B) so that copies and mirrors show.
constexpr uint32_t kPart[3][3] = {{0xFF0000FFu, 0xFF00FF00u, 0xFFFF0000u},
                                  {0xFF00FFFFu, 0, 0xFFFF00FFu},
                                  {0xFFFFFF00u, 0xFF808080u, 0xFF000080u}};
constexpr uint32_t kA = 0xFF004080u, kB = 0xFF800040u;
constexpr uint32_t kEmpty = 0;

uint32_t FramePixel(int32_t x, int32_t y) {
    const int32_t col = x / 16, row = y / 16;
    if (row == 1 && col == 1) return x < 24 ? kA : kB;
    return kPart[row][col];
}

// Engine pixel (x, y), origin top-left, of the 640 x 480 frame.
uint32_t At(int32_t x, int32_t y) { return gltest::GLPixel(x, 479 - y); }

std::vector<std::string> g_lines;
void Capture(const char* line) { g_lines.emplace_back(line); }

class NineSliceDraw : public GLDeviceTest {
protected:
    void SetUp() override {
        GLDeviceTest::SetUp();
        std::vector<uint32_t> pixels(48 * 48);
        for (int32_t y = 0; y < 48; ++y)
            for (int32_t x = 0; x < 48; ++x) pixels[static_cast<size_t>(y * 48 + x)] = FramePixel(x, y);
        const int32_t texture =
            Texture_CreateFromPixels(48, 48, reinterpret_cast<const uint8_t*>(pixels.data()), 48 * 48 * 4, 6, 0);
        ASSERT_GE(texture, 0);
        m_index = Sprite_AddEmpty();
        m_sprite = Sprite_Data(m_index);
        m_sprite->m_numb = 1;
        m_sprite->m_width = m_sprite->m_height = 48;
        m_sprite->m_textureCount = 1;
        m_sprite->m_pTextures = static_cast<int32_t*>(MM_ALLOC(sizeof(int32_t)));
        m_sprite->m_pTextures[0] = texture;
        m_sprite->ComputeCullRadius();
        m_nine = new NineSlice();
        m_nine->m_left = m_nine->m_top = m_nine->m_right = m_nine->m_bottom = 16;
        m_nine->m_enabled = true;
        m_sprite->SetNineSlice(m_nine);
        Clear();
    }
    void TearDown() override {
        VertexBatch_Flush();
        Sprite_Delete(m_index);
    }
    void Clear() {
        VertexBatch_Flush();
        glClearColor(0, 0, 0, 0);
        GR_ResolvePendingClear();
        glClear(GL_COLOR_BUFFER_BIT);
    }
    void Modes(std::initializer_list<int32_t> modes) {
        int32_t i = 0;
        for (int32_t m : modes) m_nine->m_tileModes[i++] = m;
        m_nine->m_dirty = true;
    }
    // Draws at (x, y) with the scales and reads the pixels back.
    void Draw(float x, float y, float xscale, float yscale) {
        Clear();
        m_sprite->Draw(0xFFFFFF, 0, x, y, xscale, yscale, 0, 1);
        VertexBatch_Flush();
    }
    // Expects the colours of a row of pixels at y, one per x.
    void ExpectRow(int32_t y, const std::vector<std::pair<int32_t, uint32_t>>& row) {
        for (const auto& [x, colour] : row)
            EXPECT_EQ(At(x, y), colour) << "at " << x << ", " << y << std::hex << " got " << At(x, y);
    }
    int32_t m_index = -1;
    CSprite* m_sprite = nullptr;
    NineSlice* m_nine = nullptr;
};

TEST_F(NineSliceDraw, StretchKeepsCornersAndEdgesAndScalesTheCentre) {
    // 96 x 48: corners and the left and right edges unchanged, the top and
    // bottom edges and the centre twice as wide.
    Draw(100, 100, 2, 1);
    ExpectRow(108, {{102, kPart[0][0]}, {113, kPart[0][0]}, {118, kPart[0][1]}, {177, kPart[0][1]},
                    {182, kPart[0][2]}, {194, kPart[0][2]}, {197, kEmpty}});
    ExpectRow(124, {{108, kPart[1][0]}, {118, kA}, {145, kA}, {150, kB}, {177, kB}, {188, kPart[1][2]}});
    ExpectRow(140, {{108, kPart[2][0]}, {140, kPart[2][1]}, {188, kPart[2][2]}});

    // 24 x 48: the left column 16 wide, the right column the first 8 pixels
    // of the right border, no centre.
    Draw(100, 100, 0.5f, 1);
    ExpectRow(108, {{108, kPart[0][0]}, {118, kPart[0][2]}, {122, kPart[0][2]}, {125, kEmpty}});
    ExpectRow(124, {{108, kPart[1][0]}, {120, kPart[1][2]}});

    // -96 wide: the same image mirrored about the origin (0, 0).
    Draw(300, 100, -2, 1);
    ExpectRow(108, {{298, kPart[0][0]}, {286, kPart[0][0]}, {280, kPart[0][1]}, {214, kPart[0][2]}, {201, kEmpty}});
    ExpectRow(124, {{276, kA}, {252, kA}, {246, kB}});
}

TEST_F(NineSliceDraw, BordersCoveringTheFrameLeaveTheCentreEmptyInsteadOfDividingByZero) {
    m_nine->m_left = m_nine->m_right = 24;
    Draw(100, 100, 2, 1);
    ExpectRow(124, {{110, kPart[1][0]}, {120, kA}, {130, kEmpty}, {166, kEmpty}, {176, kB}, {188, kPart[1][2]}});
}

TEST_F(NineSliceDraw, RepeatMirrorAndHideModes) {
    // Centre repeat, 72 wide: a 40-pixel centre holds three copies of the
    // 16-pixel centre, the third cut to its first 8 pixels.
    Modes({0, 0, 0, 0, NINESLICE_REPEAT});
    Draw(100, 100, 1.5f, 1);
    ExpectRow(124, {{118, kA}, {126, kB}, {134, kA}, {142, kB}, {150, kA}, {154, kA}, {158, kPart[1][2]}});

    // Mirror: copies 0 and 2 as they are, copy 1 mirrored.
    Modes({0, 0, 0, 0, NINESLICE_MIRROR});
    Draw(100, 100, 1.5f, 1);
    ExpectRow(124, {{118, kA}, {126, kB}, {134, kB}, {142, kA}, {150, kA}, {158, kPart[1][2]}});

    // Hide the top edge: a hole, the corners still drawn.
    Modes({0, NINESLICE_HIDE, 0, 0, 0});
    Draw(100, 100, 2, 1);
    ExpectRow(108, {{108, kPart[0][0]}, {140, kEmpty}, {188, kPart[0][2]}});
    ExpectRow(124, {{140, kA}});

    // An out-of-range value stored by an indexed write draws once.
    Modes({0, 0, 0, 0, 9});
    Draw(100, 100, 2, 1);
    ExpectRow(124, {{118, kA}, {126, kB}, {134, kEmpty}, {170, kEmpty}, {188, kPart[1][2]}});
}

TEST_F(NineSliceDraw, AHiddenCentreLeavesTheTargetAndEveryOtherPixelAsTheStretchedFrameDrawsIt) {
    // Over a grey target, at a place and scale between pixels: the pixels
    // the whole frame's centre covers keep the grey, all others are the
    // whole frame's, byte for byte.
    const auto drawn = [&](int32_t centre) {
        Modes({0, 0, 0, 0, centre});
        VertexBatch_Flush();
        glClearColor(0.5f, 0.5f, 0.5f, 1.0f);
        GR_ResolvePendingClear();
        glClear(GL_COLOR_BUFFER_BIT);
        m_sprite->Draw(0xFFFFFF, 0, 100.3f, 100.6f, 2.37f, 1.61f, 0, 1);
        VertexBatch_Flush();
        std::vector<uint32_t> pixels(640 * 480);
        GR_ResolvePendingClear();
        glReadPixels(0, 0, 640, 480, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        return pixels;
    };
    const std::vector<uint32_t> whole = drawn(NINESLICE_STRETCH), hollow = drawn(NINESLICE_HIDE);
    const uint32_t grey = gltest::GLPixel(0, 0);
    int32_t centre = 0, differing = 0;
    for (size_t i = 0; i < whole.size(); ++i) {
        const bool inCentre = whole[i] == kA || whole[i] == kB;
        centre += inCentre ? 1 : 0;
        differing += hollow[i] != (inCentre ? grey : whole[i]) ? 1 : 0;
    }
    EXPECT_GT(centre, 2000);
    EXPECT_EQ(differing, 0);
}

// A frame trimmed on its page (columns 8..48 of 48 kept, placed at 8) with
// borders of 4 and the centre hidden, drawn 96 wide: the cells are clipped
// in proportion, so the top edge starts at 4 + 88 * 4 / 40 = 12.8 and the
// right column stays at 92..96.
TEST_F(NineSliceDraw, AHiddenCentreOnATrimmedFrameKeepsTheEdgesWhereTheirCellsClipThem) {
    static TPE entry;
    entry = TPE{8, 0, 40, 48, 8, 0, 40, 48, 48, 48, static_cast<int16_t>(m_sprite->m_pTextures[0])};
    static TPE* list[1] = {&entry};
    const int32_t index = Sprite_AddEmpty();
    CSprite* trimmed = Sprite_Data(index);
    trimmed->m_numb = 1;
    trimmed->m_width = trimmed->m_height = 48;
    trimmed->m_ppEntries = list;  // borrowed: left alone when the sprite goes
    trimmed->m_entryCount = 1;
    trimmed->ComputeCullRadius();
    auto* nine = new NineSlice();
    nine->m_left = nine->m_top = nine->m_right = nine->m_bottom = 4;
    nine->m_enabled = true;
    nine->m_tileModes[NINESLICE_CENTRE] = NINESLICE_HIDE;
    trimmed->SetNineSlice(nine);
    Clear();
    trimmed->Draw(0xFFFFFF, 0, 100, 100, 2, 1, 0, 1);
    VertexBatch_Flush();
    ExpectRow(102, {{110, kEmpty}, {114, kPart[0][0]}, {189, kPart[0][2]}, {194, kPart[0][2]}, {197, kEmpty}});
    ExpectRow(124, {{189, kEmpty}, {194, kPart[1][2]}, {197, kEmpty}});
    trimmed->m_ppEntries = nullptr;
    trimmed->m_entryCount = 0;
    Sprite_Delete(index);
}

TEST_F(NineSliceDraw, TheMeshIsRebuiltPerSizeFrameAndSpriteAndWhenABorderChanges) {
    Modes({0, 0, 0, 0, NINESLICE_REPEAT});
    m_nine->Draw(0xFFFFFF, 0, m_sprite, false, 0, 0, 96, 48, 0, 1);
    EXPECT_FALSE(m_nine->m_dirty);
    const int32_t at96 = m_nine->m_meshCount;
    EXPECT_GT(at96, 0);
    m_nine->Draw(0xFFFFFF, 0, m_sprite, false, 0, 0, 72, 48, 0, 1);
    EXPECT_EQ(m_nine->m_cachedWidth, 72.0f);
    EXPECT_NE(m_nine->m_meshCount, at96);
    // A second sprite sharing the struct at another size rebuilds it.
    const int32_t other = Sprite_AddEmpty();
    CSprite* second = Sprite_Data(other);
    second->m_numb = 1;
    second->m_width = second->m_height = 48;
    second->m_textureCount = 1;
    second->m_pTextures = static_cast<int32_t*>(MM_ALLOC(sizeof(int32_t)));
    second->m_pTextures[0] = -1;
    second->SetNineSlice(m_nine);
    EXPECT_EQ(m_nine->m_attached, 2);
    m_nine->Draw(0xFFFFFF, 0, second, false, 0, 0, 72, 48, 0, 1);
    EXPECT_EQ(m_nine->m_cachedSprite, other);
    EXPECT_EQ(m_nine->m_meshCount, 0);  // that sprite has no texture
    Sprite_Delete(other);
    EXPECT_EQ(m_nine->m_attached, 1);
    m_nine->Draw(0xFFFFFF, 0, m_sprite, false, 0, 0, 72, 48, 0, 1);
    EXPECT_EQ(m_nine->m_cachedSprite, m_index);
    EXPECT_FALSE(m_nine->m_dirty);
}

// ---------------------------------------------------------------------------
// Properties and built-ins

class NineSliceStruct : public ::testing::Test {
protected:
    void SetUp() override {
        g_lines.clear();
        Console_SetSystemLog(&Capture);
        // Member slots may have been renumbered since an earlier test made
        // the shared prototype.
        NineSlice_ForgetPrototype();
        m_nine = new NineSlice();
    }
    void TearDown() override { Console_SetSystemLog(nullptr); }
    // The member slot of a name as the prototype's table takes it.
    RValue* Cell(const char* name) {
        int32_t slot = Variable_BuiltIn_Find(name);
        if (slot < 0) slot = Variable_GetOrAddSlot(nullptr, name);
        return m_nine->m_prototype->FindOwnVar(slot);  // the property object
    }
    void Set(const char* name, RValue value, int32_t index = ARRAY_INDEX_WHOLE) {
        RValue_AssignOrSetProperty(Cell(name), &value, m_nine, index);
    }
    testbuiltins::Result Get(const char* name, int32_t index = ARRAY_INDEX_WHOLE) {
        testbuiltins::Result r;
        RValue_GetOrCallProperty(&r.v, Cell(name), m_nine, index);
        return r;
    }
    static RValue Array(std::vector<double> values) {
        RValue v;
        v.pArray = Array_New(static_cast<int32_t>(values.size()));
        v.flags = 0;
        v.kind = KIND_ARRAY;
        for (size_t i = 0; i < values.size(); ++i) v.pArray->m_pArray[i] = testvalues::rv::Number(values[i]);
        return v;
    }
    NineSlice* m_nine = nullptr;
};

TEST_F(NineSliceStruct, BordersAndEnabledReadAndWriteAndOnlyBordersMarkTheMesh) {
    EXPECT_STREQ(m_nine->m_class, "NineSlice");
    EXPECT_EQ(m_nine->m_objectKind, 20);
    m_nine->m_dirty = false;
    Set("left", testvalues::rv::Number(7.9));
    EXPECT_EQ(m_nine->m_left, 7);
    EXPECT_TRUE(m_nine->m_dirty);
    EXPECT_EQ(Get("left").v.val, 7.0);
    m_nine->m_dirty = false;
    Set("enabled", testvalues::rv::Number(1));
    EXPECT_TRUE(m_nine->m_enabled);
    EXPECT_FALSE(m_nine->m_dirty);
    EXPECT_EQ(Get("enabled").v.val, 1.0);
    EXPECT_EQ(testbuiltins::ErrorOf([&] { Get("top", 0); }), "trying to index a property which is not an array");
    EXPECT_EQ(testbuiltins::ErrorOf([&] { Set("bottom", testvalues::rv::Number(1), 2); }),
              "trying to index a property which is not an array");
}

TEST_F(NineSliceStruct, TileModeWritesAndTheirErrors) {
    struct Case {
        const char* what;
        RValue value;
        int32_t index;
        std::string error;
        std::vector<int32_t> stored;
        size_t messages;
    };
    std::vector<Case> cases;
    cases.push_back({"whole array, one bad mode", Array({0, 1, 2, 9, 4}), ARRAY_INDEX_WHOLE, "", {0, 1, 2, 0, 4}, 1});
    cases.push_back({"longer array", Array({4, 3, 2, 1, 0, 7}), ARRAY_INDEX_WHOLE, "", {4, 3, 2, 1, 0}, 0});
    cases.push_back({"element 3 alone, unchecked", testvalues::rv::Number(9), 3, "", {4, 3, 2, 9, 0}, 0});
    cases.push_back({"two elements", Array({1, 1}), ARRAY_INDEX_WHOLE,
                     "Array passed to tilemode property is too small - should have 5 elements", {4, 3, 2, 9, 0}, 0});
    cases.push_back({"empty array", Array({}), ARRAY_INDEX_WHOLE,
                     "Array passed to tilemode property is too small - should have 5 elements", {4, 3, 2, 9, 0}, 0});
    cases.push_back({"not an array", testvalues::rv::Number(2), ARRAY_INDEX_WHOLE, "", {4, 3, 2, 9, 0}, 0});
    cases.push_back({"index 5", testvalues::rv::Number(1), 5, "trying to access index 5 from an array with 5 elements",
                     {4, 3, 2, 9, 0}, 0});
    for (Case& c : cases) {
        g_lines.clear();
        EXPECT_EQ(testbuiltins::ErrorOf([&] { Set("tilemode", c.value, c.index); }), c.error) << c.what;
        for (int32_t i = 0; i < 5; ++i) EXPECT_EQ(m_nine->m_tileModes[i], c.stored[static_cast<size_t>(i)]) << c.what;
        EXPECT_EQ(g_lines.size(), c.messages) << c.what;
        RValue_Free(&c.value);
    }
    ASSERT_FALSE(cases.empty());
    g_lines.clear();
    Set("tilemode", Array({0, 1, 2, 9, 4}));
    ASSERT_EQ(g_lines.size(), 1u);
    EXPECT_EQ(g_lines[0], "Invalid mode (9) passed to tilemode property in nineslice, defaulting to stretch mode");

    testbuiltins::Result all = Get("tilemode");
    ASSERT_EQ(all.Kind(), KIND_ARRAY);
    EXPECT_EQ(RValueArray_Length(all.v.pArray), 5);
    EXPECT_EQ(RValueArray_ElementAt(all.v.pArray, 4)->val, 4.0);
    EXPECT_EQ(Get("tilemode", 1).v.val, 1.0);
    EXPECT_EQ(testbuiltins::ErrorOf([&] { Get("tilemode", -1); }),
              "trying to access index -1 from an array with 5 elements");
}

TEST_F(NineSliceStruct, BuiltinsGetSetAndCreate) {
    const int32_t index = Sprite_AddEmpty();
    CSprite* sprite = Sprite_Data(index);
    RValue args[2] = {testvalues::rv::Number(index), testvalues::rv::Number(-1)};
    testbuiltins::Result got;
    // A sprite without settings gets a new struct attached.
    F_SpriteGetNineSlice(got.v, nullptr, nullptr, 1, args);
    ASSERT_EQ(got.Kind(), KIND_OBJECT);
    EXPECT_EQ(got.v.pObj, sprite->m_pNineSlice);
    EXPECT_FALSE(sprite->NineSliceEnabled());

    testbuiltins::Result made;
    F_SpriteNineSliceCreate(made.v, nullptr, nullptr, 0, nullptr);
    ASSERT_EQ(made.Kind(), KIND_OBJECT);
    args[1] = made.v;
    testbuiltins::Result set;
    F_SpriteSetNineSlice(set.v, nullptr, nullptr, 2, args);
    EXPECT_EQ(set.v.val, -1.0);
    EXPECT_EQ(sprite->m_pNineSlice, made.v.pObj);  // shared, not copied

    args[1] = testvalues::rv::Number(-1);
    F_SpriteSetNineSlice(set.v, nullptr, nullptr, 2, args);
    EXPECT_EQ(sprite->m_pNineSlice, nullptr);

    g_lines.clear();
    args[1] = testvalues::rv::Number(5);
    F_SpriteSetNineSlice(set.v, nullptr, nullptr, 2, args);
    ASSERT_EQ(g_lines.size(), 1u);
    EXPECT_EQ(g_lines[0], "Invalid second argument passed to sprite_set_nineslice() - should be a nineslice object");

    args[0] = testvalues::rv::Number(99999);
    g_lines.clear();
    F_SpriteGetNineSlice(got.v, nullptr, nullptr, 1, args);
    EXPECT_EQ(got.v.val, -1.0);
    ASSERT_EQ(g_lines.size(), 1u);
    EXPECT_EQ(g_lines[0], "Sprite id 99999 not found");
    EXPECT_EQ(testbuiltins::ErrorOf([&] { F_SpriteGetNineSlice(got.v, nullptr, nullptr, 2, args); }),
              "Invalid number of arguments to sprite_get_nineslice() - should be 1 argument");
    EXPECT_EQ(testbuiltins::ErrorOf([&] { F_SpriteSetNineSlice(got.v, nullptr, nullptr, 1, args); }),
              "Invalid number of arguments passed to sprite_set_nineslice() - should be 2 arguments");
    Sprite_Delete(index);
}

}  // namespace
