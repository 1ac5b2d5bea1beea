// Vector sprites written by the packing tool, drawn on llvmpipe and read
// back: solid, gradient and bitmap fills, a clip masking the depths it
// covers, fringes on and off, frame wrapping, the rotation's factor, meshes
// too large to draw, bitmap decoders by kind; ".qbs" files through
// sprite_add; masks; and a damaged corpus that must fail cleanly.
#include "support/GLDevice.h"

#include "Base/Debug_Console.h"
#include "Code/Code_Variable.h"
#include "Code/VM_ExecException.h"
#include "Graphics/Graphics_Texture.h"
#include "Graphics/Graphics_Window.h"
#include "Graphics_API/CommonOpenGL/VertexBatch.h"
#include "Graphics_API/CommonOpenGL/VertexBatchRecorder.h"
#include "MemoryManager.h"
#include "Pack_Image.h"
#include "Pack_Vector.h"
#include "Shader/Shader_Main.h"
#include "Sprite/Sprite_Class.h"
#include "Sprite/Sprite_Main.h"
#include "Sprite/Sprite_Vector.h"
#include "support/TempDir.h"

#include <cstdlib>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr float kPx = 20.0f;  // twips per pixel

// Engine pixel (x, y), origin top-left, of the 640 x 480 frame.
uint32_t At(int32_t x, int32_t y) { return gltest::GLPixel(x, 479 - y); }
int32_t Channel(uint32_t pixel, int32_t c) { return static_cast<int32_t>((pixel >> (8 * c)) & 0xFF); }
// White through the colour products ((255 x 255) >> 8 ...): 253 a channel.
constexpr uint32_t kWhite = 0xFDFDFDFDu;

// Item 0: a white 20 x 20 square; 1: a gradient square (blue at its left,
// green at its right); 2: a 2 x 1 bitmap (red, yellow) with id 7; 3: a
// square filled with it; 4: the clip, 30 x 90; 5: a white 60 x 20 bar.
Pack::VectorShapes Scene() {
    Pack::VectorShapes s;
    s.version = 6;
    Pack::VectorItem white;
    white.subshapes.resize(1);
    white.subshapes[0].fills = {Pack::VectorFill{}};
    white.subshapes[0].fills[0].colour = 0xFFFFFFFFu;
    white.subshapes[0].meshes = {Pack::SquareMesh(0, 0, 20 * kPx, 20 * kPx, 0)};
    Pack::VectorItem gradient = white;
    Pack::VectorFill& g = gradient.subshapes[0].fills[0];
    g.kind = 2;
    g.records = {{0, 0xFFFF0000u}, {255, 0xFF00FF00u}};
    // x 0..400 twips -> gradient -16384..16384.
    g.matrix = {32768.0f / (20 * kPx), 0, -16384.0f, 0, 1, 0};
    Pack::VectorItem bitmap;
    bitmap.type = 2;
    bitmap.id = 7;
    bitmap.kind = 6;
    bitmap.width = 2;
    bitmap.height = 1;
    bitmap.data1 = {255, 0, 0, 255, 255, 255, 0, 255};
    Pack::VectorItem filled = white;
    Pack::VectorFill& b = filled.subshapes[0].fills[0];
    b.kind = 3;
    b.bitmapId = 7;
    b.matrix = {1.0f / (10 * kPx), 0, 0, 0, 1.0f / (20 * kPx), 0};  // 10 pixels per texel
    Pack::VectorItem clip = white;
    clip.subshapes[0].meshes = {Pack::SquareMesh(0, 0, 30 * kPx, 90 * kPx, 0)};
    Pack::VectorItem bar = white;
    bar.subshapes[0].meshes = {Pack::SquareMesh(0, 0, 60 * kPx, 20 * kPx, 0)};
    s.items = {white, gradient, bitmap, filled, clip, bar};
    s.right = 80 * kPx;
    s.bottom = 90 * kPx;

    const auto at = [](int32_t item, float x, float y, int32_t depth) {
        Pack::VectorObject o;
        o.item = item;
        o.depth = depth;
        o.matrix = {1, 0, x * kPx, 0, 1, y * kPx};
        return o;
    };
    const auto coloured = [&](int32_t item, float x, float y, int32_t depth, std::array<int32_t, 4> add) {
        Pack::VectorObject o = at(item, x, y, depth);
        o.mul = {0, 0, 0, 0};
        o.add = add;
        return o;
    };
    // Frame 0: a clip at depth 1 to depth 3 over red (2), green (3) and blue
    // (5) bars; frame 2: the three fills; frames 1, 3, 4: a lone square.
    Pack::VectorObject clipObject = at(4, 0, 0, 1);
    clipObject.clipDepth = 3;
    s.frames.resize(5);
    s.frames[0] = {clipObject, coloured(5, 0, 0, 2, {255, 0, 0, 255}), coloured(5, 0, 30, 3, {0, 255, 0, 255}),
                   coloured(5, 0, 60, 5, {0, 0, 255, 255})};
    s.frames[2] = {at(0, 0, 0, 1), at(1, 30, 0, 2), at(3, 60, 0, 3)};
    for (int32_t f : {1, 3, 4}) s.frames[static_cast<size_t>(f)] = {at(0, 40, 40, 1)};
    return s;
}

class VectorDraw : public GLDeviceTest {
protected:
    void SetUp() override {
        GLDeviceTest::SetUp();
        m_index = Sprite_AddEmpty();
        m_sprite = Sprite_Data(m_index);
        const std::vector<uint8_t> bytes = Pack::WriteVectorData(Scene());
        ASSERT_TRUE(m_sprite->LoadSWF(bytes.data(), bytes.size(), 0, 0));
        m_sprite->m_type = SPRITE_TYPE_VECTOR;
        g_DisplaySettings.vectorAntialias = false;
    }
    void TearDown() override {
        VertexBatch_Flush();
        g_DisplaySettings.vectorAntialias = false;
        Sprite_Delete(m_index);
    }
    void Draw(float frame) {
        VertexBatch_Flush();
        glClearColor(0, 0, 0, 0);
        glClearStencil(0);
        GR_ResolvePendingClear();
        glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        m_sprite->Draw(0xFFFFFF, frame, 100, 100, 1, 1, 0, 1);
        VertexBatch_Flush();
    }
    int32_t m_index = -1;
    CSprite* m_sprite = nullptr;
};

TEST_F(VectorDraw, SolidGradientAndBitmapFills) {
    EXPECT_EQ(m_sprite->m_numb, 5);
    EXPECT_EQ(m_sprite->m_width, 80);
    Draw(2);
    EXPECT_EQ(At(110, 110), kWhite);
    EXPECT_EQ(At(125, 110), 0u);
    // The gradient runs from blue at the left to green at the right.
    const uint32_t left = At(131, 110), right = At(148, 110), middle = At(140, 110);
    EXPECT_GT(Channel(left, 2), 200);
    EXPECT_LT(Channel(left, 1), 50);
    EXPECT_GT(Channel(right, 1), 200);
    EXPECT_LT(Channel(right, 2), 50);
    EXPECT_NEAR(Channel(middle, 1), 128, 30);
    // The bitmap: 10 pixels per texel, red then yellow.
    EXPECT_EQ(At(164, 110) & 0xFFFFFFu, 0x0000FFu);
    EXPECT_EQ(At(176, 110) & 0xFFFFFFu, 0x00FFFFu);
}

TEST_F(VectorDraw, AClipMasksTheDepthsItCoversButNotLaterOnes) {
    Draw(0);
    // Depths 2 and 3 inside the clip (x below 30) only; depth 5 everywhere.
    EXPECT_EQ(At(110, 110) & 0xFFFFFFu, 0x0000FFu);
    EXPECT_EQ(At(145, 110), 0u);
    EXPECT_EQ(At(110, 140) & 0xFFFFFFu, 0x00FF00u);
    EXPECT_EQ(At(145, 140), 0u);
    EXPECT_EQ(At(110, 170) & 0xFFFFFFu, 0xFF0000u);
    EXPECT_EQ(At(145, 170) & 0xFFFFFFu, 0xFF0000u);
    // The clip itself writes no colour, and the stencil states are put back.
    EXPECT_EQ(At(110, 125), 0u);
    EXPECT_EQ(g_RenderStates.GetRenderState(RS_STENCILENABLE), 0u);
    EXPECT_EQ(g_RenderStates.GetRenderState(RS_COLORWRITEENABLE), 15u);
}

TEST_F(VectorDraw, FramesWrapIntoTheTimeline) {
    Draw(2);
    const uint32_t gradient = At(140, 110);
    Draw(7);
    EXPECT_EQ(At(140, 110), gradient);
    EXPECT_EQ(At(110, 110), kWhite);
    Draw(-3);
    EXPECT_EQ(At(110, 110), kWhite);
}

TEST_F(VectorDraw, FringesSoftenEdgesOnlyWhenOn) {
    Draw(2);
    EXPECT_EQ(At(121, 110), 0u);
    g_DisplaySettings.vectorAntialias = true;
    Draw(2);
    const int32_t red = Channel(At(120, 110), 0);
    EXPECT_GT(red, 20);
    EXPECT_LT(red, 240);
    EXPECT_EQ(At(110, 110), kWhite);
}

// The rotation is the renderer's rotation about z (degrees times
// 0.017453292): at scale 20 and place (0, 0) a corner (w, 0) twips lands at
// (cos r * w, -sin r * w) exactly, (0, h) at (sin r * h, cos r * h).
TEST_F(VectorDraw, TurnedShapesRotateByTheRenderersFactor) {
    std::vector<float> angles;
    for (int32_t tenth = 1; tenth < 3600 && angles.size() < 4; ++tenth) {
        const float a = static_cast<float>(tenth) / 10.0f;
        const float r = a * 0.017453292f, other = a * 3.1415927f / 180.0f;
        if (std::sin(r) != std::sin(other) && std::cos(r) != std::cos(other)) angles.push_back(a);
    }
    ASSERT_EQ(angles.size(), 4u);
    Pack::VectorShapes s = Scene();
    s.frames = {{Pack::VectorObject{}}};  // item 0, the 20 x 20 pixel square, placed at 0
    const std::vector<uint8_t> bytes = Pack::WriteVectorData(s);
    CSprite sprite;
    ASSERT_TRUE(sprite.LoadSWF(bytes.data(), bytes.size(), 0, 0));
    const float w = 20 * kPx;
    for (const float a : angles) {
        std::vector<VertexBatchRecord> records;
        VertexBatch_SetRecorder(&records, false);
        sprite.DrawSWF(0, 0xFFFFFF, 0, 0, 0, 0, 20, 20, a, 1);
        VertexBatch_SetRecorder(nullptr);
        const float r = a * 0.017453292f;
        const std::pair<float, float> corners[] = {{std::cos(r) * w, -std::sin(r) * w},
                                                   {std::sin(r) * w, std::cos(r) * w}};
        for (const auto& [cx, cy] : corners) {
            bool found = false;
            for (const VertexBatchRecord& rec : records) {
                ASSERT_EQ(rec.layout, kLayoutColour);
                for (size_t at = 0; at + sizeof(Vertex16) <= rec.bytes.size(); at += sizeof(Vertex16)) {
                    Vertex16 v;
                    std::memcpy(&v, rec.bytes.data() + at, sizeof v);
                    found = found || (v.x == cx && v.y == cy);
                }
            }
            EXPECT_TRUE(found) << a << " degrees: no corner at " << cx << ", " << cy;
        }
    }
}

// A mesh whose fill is over the scratch size is not drawn at all, its line
// part neither, and says so once.
TEST_F(VectorDraw, AMeshWithTooManyFillVerticesOrNormalsIsSkippedWhole) {
    static std::string log;
    const struct {
        const char* what;
        bool verts, fringes;
        const char* message;
    } rows[] = {{"vertices", true, false, "SWF subshape has too many verts!!"},
                {"fringe normals", false, true, "SWF subshape has too many aa verts!!"}};
    for (const auto& row : rows) {
        Pack::VectorShapes s = Scene();
        Pack::VectorSubshape& sub = s.items[0].subshapes[0];
        sub.lineColours = {0xFFFFFFFFu};
        Pack::VectorMesh& mesh = sub.meshes[0];
        mesh.lineStyle = 0;
        mesh.lineVerts = std::vector<float>(mesh.fillVerts.begin(), mesh.fillVerts.begin() + 6);
        mesh.lineTris = {0, 1, 2};
        (row.verts ? mesh.fillVerts : mesh.fillNormals).resize(2 * 65537, 0.0f);
        const std::vector<uint8_t> bytes = Pack::WriteVectorData(s);
        CSprite sprite;
        ASSERT_TRUE(sprite.LoadSWF(bytes.data(), bytes.size(), 0, 0)) << row.what;
        g_DisplaySettings.vectorAntialias = row.fringes;
        log.clear();
        ConsoleOutputHook = [](const char* text) { log += text; };
        std::vector<VertexBatchRecord> records;
        VertexBatch_SetRecorder(&records, false);
        sprite.DrawSWF(1, 0xFFFFFF, 0, 0, 100, 100, 1, 1, 0, 1);
        VertexBatch_SetRecorder(nullptr);
        ConsoleOutputHook = nullptr;
        EXPECT_TRUE(records.empty()) << row.what;
        EXPECT_EQ(log, row.message) << row.what;
    }
}

// Bitmap items before format 8 are decoded by their kind's decoder alone:
// data of another encoding gives no texture, and the fill using it draws
// nothing.
TEST_F(VectorDraw, BitmapKindsChooseTheirDecoder) {
    Pack::Image image(2, 1, 0xFF0000FFu);
    const struct {
        int32_t kind;
        const char* encoding;
        std::vector<uint8_t> data;
        bool drawn;
    } rows[] = {
        {1, "JPEG", Pack::EncodeJPEG(image), true},  {1, "PNG", Pack::EncodePNG(image), false},
        {1, "QOI", Pack::EncodeQOIF(image), false},  {2, "PNG", Pack::EncodePNG(image), false},
        {3, "PNG", Pack::EncodePNG(image), true},    {3, "JPEG", Pack::EncodeJPEG(image), false},
        {3, "GIF", Pack::EncodeGIF(image), false},   {4, "GIF", Pack::EncodeGIF(image), true},
        {4, "PNG", Pack::EncodePNG(image), false},
    };
    // The JPEG kinds hand anything else to libjpeg, which gives up on it: a
    // runtime error, as for a damaged JPEG.
    if (!Variable_NameMapExists()) Variable_InitTables(8, 8);  // errors are thrown from here on
    for (const auto& row : rows) {
        Pack::VectorShapes s = Scene();
        s.items[2].kind = row.kind;
        s.items[2].data1 = row.data;
        const std::vector<uint8_t> bytes = Pack::WriteVectorData(s);
        const bool jpegKind = row.kind == 1 || row.kind == 2;
        if (jpegKind && std::string(row.encoding) != "JPEG") {
            EXPECT_THROW(m_sprite->LoadSWF(bytes.data(), bytes.size(), 0, 0), QBZKCException)
                << row.kind << " " << row.encoding;
            continue;
        }
        ASSERT_TRUE(m_sprite->LoadSWF(bytes.data(), bytes.size(), 0, 0)) << row.kind << " " << row.encoding;
        Draw(2);
        EXPECT_EQ(At(164, 110) != 0u, row.drawn) << "kind " << row.kind << " holding " << row.encoding;
    }
}

// ---------------------------------------------------------------------------
// Reading

// Every object needs the page of the sprite's first frame entry: while that
// cannot be had nothing is drawn; data without entries draws its solids.
TEST_F(VectorDraw, ObjectsWaitForThePageOfTheFirstFrameEntry) {
    Draw(1);  // the lone white square at (140, 140)
    EXPECT_EQ(At(150, 150), kWhite);
    TPE entry{0, 0, 1, 1, 0, 0, 1, 1, 1, 1, -1};
    TPE* list[1] = {&entry};
    m_sprite->m_ppEntries = list;
    m_sprite->m_entryCount = 1;
    Draw(1);
    EXPECT_EQ(At(150, 150) & 0xFFFFFFu, 0u);
    const uint32_t white = 0xFFFFFFFFu;
    const int32_t page = Texture_CreateFromPixels(1, 1, reinterpret_cast<const uint8_t*>(&white), 4, 6, 0);
    entry.texture = static_cast<int16_t>(page);
    Draw(1);
    EXPECT_EQ(At(150, 150), kWhite);
    // Under a user shader the solids are sent textured with that page, at the
    // entry's top-left texel.
    entry.x = 1;  // a page of 1 texel: u = 1
    CShader shader{};
    Shader_SetPending(&shader);
    std::vector<VertexBatchRecord> records;
    VertexBatch_SetRecorder(&records, false);
    m_sprite->Draw(0xFFFFFF, 1, 100, 100, 1, 1, 0, 1);
    VertexBatch_SetRecorder(nullptr);
    Shader_SetPending(nullptr);
    ASSERT_FALSE(records.empty());
    EXPECT_EQ(records[0].layout, kLayoutTextured);
    EXPECT_EQ(records[0].texture, Texture_GetIfUsed(page)->texture);
    ASSERT_GE(records[0].bytes.size(), sizeof(Vertex24));
    Vertex24 first;
    std::memcpy(&first, records[0].bytes.data(), sizeof first);
    EXPECT_EQ(first.u, 1.0f);
    EXPECT_EQ(first.v, 0.0f);
    m_sprite->m_ppEntries = nullptr;
    m_sprite->m_entryCount = 0;
    Texture_Free(page);
}

TEST(VectorRead, MasksBoxAndSizeComeFromTheData) {
    Pack::VectorShapes s = Scene();
    s.width = 10;
    s.height = 2;
    // Row 0: 4 set, 6 clear; row 1: 10 set.
    s.masks = {{0x83, 0x05, 0x89}};
    const std::vector<uint8_t> bytes = Pack::WriteVectorData(s);
    CSprite sprite;
    ASSERT_TRUE(sprite.LoadSWF(bytes.data(), bytes.size(), 3, 4));
    EXPECT_EQ(sprite.m_width, 10);
    EXPECT_EQ(sprite.m_height, 2);
    EXPECT_EQ(sprite.m_collisionKind, SPRITE_COLLISION_PRECISE);
    EXPECT_EQ(sprite.m_xOrigin, 3);
    EXPECT_EQ(sprite.m_bboxRight, 80.0f);
    const uint8_t* mask = sprite.GetMaskData(0);
    ASSERT_NE(mask, nullptr);
    EXPECT_TRUE(sprite.TestMaskPixel(3, 0, mask));
    EXPECT_FALSE(sprite.TestMaskPixel(4, 0, mask));
    EXPECT_TRUE(sprite.TestMaskPixel(9, 1, mask));
    // The cull radius: the far corner (80, 90) from (3, 4), truncated.
    EXPECT_EQ(sprite.m_cullRadius, 115);
    // A new bounding-box mode keeps the shapes' bounds as the box.
    sprite.m_type = SPRITE_TYPE_VECTOR;  // as the SPRT reader and sprite_add set it
    sprite.SetBBoxMode(1);
    EXPECT_EQ(sprite.m_bboxRight, 80.0f);
    EXPECT_EQ(sprite.m_bboxBottom, 90.0f);
}

TEST(VectorRead, ADamagedCorpusFailsCleanly) {
    const Pack::VectorShapes good = Scene();
    const std::vector<uint8_t> bytes = Pack::WriteVectorData(good);
    {
        CSprite sprite;
        ASSERT_TRUE(sprite.LoadSWF(bytes.data(), bytes.size(), 0, 0));
    }
    // Every truncation fails (each read from an exact-size block, so ASan
    // sees a read past its end).
    for (size_t n = 0; n < bytes.size(); n += 4) {
        auto* copy = static_cast<uint8_t*>(MM_ALLOC(n + 1));
        std::memcpy(copy, bytes.data(), n);
        CSprite sprite;
        EXPECT_FALSE(sprite.LoadSWF(copy, n, 0, 0)) << n;
        EXPECT_EQ(sprite.m_pVector, nullptr);
        MM_FREE(copy);
    }
    using Damage = std::function<void(Pack::VectorShapes&)>;
    const std::pair<const char*, Damage> cases[] = {
        {"object item", [](auto& s) { s.frames[2][0].item = 6; }},
        {"negative object item", [](auto& s) { s.frames[2][0].item = -1; }},
        {"fill style", [](auto& s) { s.items[0].subshapes[0].meshes[0].fillStyle = 1; }},
        {"line style", [](auto& s) { s.items[0].subshapes[0].meshes[0].lineStyle = 0; }},
        {"triangle vertex", [](auto& s) { s.items[0].subshapes[0].meshes[0].fillTris[4] = 4; }},
        {"fringe edge", [](auto& s) { s.items[1].subshapes[0].meshes[0].fillEdges[7] = 9; }},
        {"fringe normals short", [](auto& s) { s.items[1].subshapes[0].meshes[0].fillNormals.resize(4); }},
        {"top bit count", [](auto& s) { s.items[0].subshapes[0].meshes[0].fillVertCount = 0x80000004; }},
        {"raw bitmap short", [](auto& s) { s.items[2].width = 3; }},
        {"palette index", [](auto& s) {
             s.items[2].kind = 5;
             s.items[2].data1 = {0, 1, 0, 0};
             s.items[2].data3 = {1, 2, 3, 4};
         }},
        {"mask runs", [](auto& s) {
             s.width = 4;
             s.height = 1;
             s.masks = {{0x84}};
         }},
    };
    for (const auto& [what, damage] : cases) {
        Pack::VectorShapes s = Scene();
        damage(s);
        const std::vector<uint8_t> damaged = Pack::WriteVectorData(s);
        CSprite sprite;
        EXPECT_FALSE(sprite.LoadSWF(damaged.data(), damaged.size(), 0, 0)) << what;
        EXPECT_EQ(sprite.m_pVector, nullptr) << what;
        EXPECT_EQ(sprite.m_numb, 0) << what;
    }
}

TEST(VectorRead, QbsFilesThroughSpriteAdd) {
    const testsupport::TempDir temp{"zentrik-qbs"};
    const std::string dir = temp.String();
    setenv("ZENTRIK_SAVE_DIR", dir.c_str(), 1);
    const auto write = [&](const char* name, const std::vector<uint8_t>& bytes) {
        std::ofstream(dir + "/" + name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                                static_cast<std::streamsize>(bytes.size()));
    };
    write("square.QBS", Pack::WriteVectorData(Scene()));
    Pack::VectorShapes broken = Scene();
    broken.frames[0][1].item = 40;
    write("broken.qbs", Pack::WriteVectorData(broken));
    const int32_t before = Sprite_TableSize();
    const int32_t index = Sprite_Add("square.QBS", 1, false, false, false, false, 2, 3, false);
    ASSERT_GE(index, 0);
    EXPECT_EQ(Sprite_Data(index)->m_type, SPRITE_TYPE_VECTOR);
    EXPECT_EQ(Sprite_Data(index)->m_numb, 5);
    EXPECT_EQ(Sprite_Data(index)->m_yOrigin, 3);
    EXPECT_EQ(Sprite_Add("broken.qbs", 1, false, false, false, false, 0, 0, false), -1);
    EXPECT_EQ(Sprite_Add("missing.qbs", 1, false, false, false, false, 0, 0, false), -1);
    // A JPEG bitmap libjpeg gives up on raises its runtime error; the file's
    // bytes, the vector data read so far and the slot all go.
    Pack::VectorShapes damaged = Scene();
    damaged.items[2].kind = 1;
    damaged.items[2].data1 = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x02, 0x12, 0x34, 0x56, 0x78, 0x9A};
    write("damaged.qbs", Pack::WriteVectorData(damaged));
    if (!Variable_NameMapExists()) Variable_InitTables(8, 8);  // errors are thrown from here on
    const int32_t size = Sprite_TableSize();
    bool raised = false;
    try {
        Sprite_Add("damaged.qbs", 1, false, false, false, false, 0, 0, false);
    } catch (const QBZKCException&) {
        raised = true;
    }
    EXPECT_TRUE(raised);
    EXPECT_EQ(Sprite_TableSize(), size);
    Sprite_Delete(index);
    EXPECT_LE(Sprite_TableSize(), before + 1);
    unsetenv("ZENTRIK_SAVE_DIR");
}

}  // namespace
