// Sprite drawing read back from llvmpipe: frame wrapping by method, origins
// and cropped entry offsets, scale and rotation, the angle's radians,
// stretching, parts, four corner colours, tiling, culling against the view,
// and the numbered message of every path when a frame's texture is missing.
#include "support/GLDevice.h"

#include "Base/Debug_Console.h"
#include "Graphics/Graphics_Texture.h"
#include "Graphics_API/CommonOpenGL/VertexBatch.h"
#include "Graphics_API/CommonOpenGL/VertexBatchRecorder.h"
#include "Debug/Profiler.h"
#include "Instance/Instance_Object.h"
#include "Instance/Instance_Types.h"
#include "Sequence/Sequence_Class.h"
#include "Sprite/Sprite_Class.h"
#include "Timing.h"
#include "support/ProfileDump.h"

#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kBlack = 0xFF000000u;
constexpr uint32_t kColours[4] = {0xFF0000FFu, 0xFF00FF00u, 0xFFFF0000u, 0xFFFFFFFFu};

uint32_t At(int32_t x, int32_t y) { return gltest::GLPixel(x, 479 - y); }

bool Near(uint32_t a, uint32_t b, int32_t tolerance = 3) {
    for (int shift = 0; shift < 32; shift += 8) {
        const int32_t ca = static_cast<int32_t>(a >> shift & 0xFF), cb = static_cast<int32_t>(b >> shift & 0xFF);
        if (std::abs(ca - cb) > tolerance) return false;
    }
    return true;
}

std::string* s_log = nullptr;
void Capture(const char* text) {
    if (s_log != nullptr) *s_log += text;
}

// A 4-frame 8 x 8 sprite on a 16 x 4 page: frame i is a 4 x 4 block of
// colour i at (4i, 0), cropped out of its frame at (2, 2).
class SpriteDraw : public GLDeviceTest {
protected:
    void SetUp() override {
        GLDeviceTest::SetUp();
        std::vector<uint32_t> page(16 * 4);
        for (int32_t y = 0; y < 4; ++y)
            for (int32_t x = 0; x < 16; ++x) page[static_cast<size_t>(y * 16 + x)] = kColours[x / 4];
        m_texture = Texture_CreateFromPixels(16, 4, reinterpret_cast<const uint8_t*>(page.data()), 16 * 4 * 4, 6, 0);
        ASSERT_GE(m_texture, 0);
        for (int16_t i = 0; i < 4; ++i) {
            m_entries[i] = TPE{static_cast<int16_t>(4 * i), 0, 4, 4, 2, 2, 4, 4, 8, 8, static_cast<int16_t>(m_texture)};
            m_list[i] = &m_entries[i];
        }
        m_sprite.m_width = 8;
        m_sprite.m_height = 8;
        m_sprite.m_numb = 4;
        m_sprite.m_ppEntries = m_list;
        m_sprite.m_entryCount = 4;
        m_sprite.m_pName = "spr_blocks";
        m_sprite.ComputeCullRadius();
        g_SpriteCullingOff = false;  // as a frame drawing to the window has it, whatever ran before
        Begin();
        ConsoleOutputHook = Capture;
        s_log = &m_log;
    }
    void TearDown() override {
        ConsoleOutputHook = nullptr;
        s_log = nullptr;
        VertexBatch_SetRecorder(nullptr);
        VertexBatch_Flush();
        m_sprite.m_ppEntries = nullptr;
        m_sprite.m_entryCount = 0;
        Texture_Free(m_texture);
        g_SpriteCullingOff = false;
    }
    void Begin() {
        GR_Clear(kBlack, 0, 3, 1.0f);
        VertexBatch_Flush();
    }
    // Reads after the batch went out.
    uint32_t Px(int32_t x, int32_t y) {
        VertexBatch_Flush();
        return At(x, y);
    }
    // The frame (0..3) whose colour covers the pixel, -1 for none.
    int32_t FrameAt(int32_t x, int32_t y) {
        const uint32_t p = Px(x, y);
        for (int32_t i = 0; i < 4; ++i)
            if (Near(p & 0xFFFFFF, kColours[i] & 0xFFFFFF)) return i;
        return -1;
    }

    int32_t m_texture = -1;
    TPE m_entries[4];
    TPE* m_list[4];
    CSprite m_sprite;
    std::string m_log;
};

}  // namespace

TEST_F(SpriteDraw, FramesWrapByMethod) {
    struct Case {
        float frame;
        int32_t simple, simpleInstance;
    } cases[] = {{0, 0, 0}, {5, 1, 1}, {-1, 3, 3}, {2.9f, 2, 2}, {-0.5f, 3, 0}, {-6, 2, 2}};
    for (const Case& c : cases) {
        Begin();
        m_sprite.DrawSimple(c.frame, 20, 20);
        m_sprite.Draw(0xFFFFFF, c.frame, 40, 20, 1, 1, 0, 1);
        CInstance instance(100001, 0, false, 60, 20);
        instance.i_imageindex = c.frame;
        m_sprite.DrawInstanceSimple(&instance);
        instance.i_x = 80;
        m_sprite.DrawInstance(&instance);
        EXPECT_EQ(FrameAt(23, 23), c.simple) << c.frame;
        EXPECT_EQ(FrameAt(43, 23), c.simple) << c.frame;
        EXPECT_EQ(FrameAt(63, 23), c.simpleInstance) << c.frame;
        EXPECT_EQ(FrameAt(83, 23), c.simple) << c.frame;
    }
    EXPECT_EQ(m_log, "");
}

TEST_F(SpriteDraw, OriginsCropOffsetsScaleAndRotation) {
    m_sprite.m_xOrigin = 1;
    m_sprite.m_yOrigin = 3;
    // The block lies at (x - 1 + 2, y - 3 + 2), 4 x 4.
    m_sprite.DrawSimple(0, 100, 100);
    EXPECT_EQ(FrameAt(101, 99), 0);
    EXPECT_EQ(FrameAt(104, 102), 0);
    EXPECT_EQ(FrameAt(100, 99), -1);
    EXPECT_EQ(FrameAt(105, 99), -1);
    EXPECT_EQ(FrameAt(101, 103), -1);

    // Scaled by 2, 3 about the origin: x from 100 + (2 - 1) * 2 = 102 for 8; y from 100 - 3 for 12.
    Begin();
    m_sprite.Draw(0xFFFFFF, 1, 100, 100, 2, 3, 0, 1);
    EXPECT_EQ(FrameAt(102, 97), 1);
    EXPECT_EQ(FrameAt(109, 108), 1);
    EXPECT_EQ(FrameAt(101, 100), -1);
    EXPECT_EQ(FrameAt(110, 100), -1);
    EXPECT_EQ(FrameAt(105, 109), -1);

    // A quarter turn: (dx, dy) goes to (dy, -dx); dx 1..5 and dy -1..3 become x 99..103, y 95..99.
    Begin();
    m_sprite.Draw(0xFFFFFF, 2, 100, 100, 1, 1, 90, 1);
    EXPECT_EQ(FrameAt(100, 96), 2);
    EXPECT_EQ(FrameAt(102, 98), 2);
    EXPECT_EQ(FrameAt(102, 101), -1);
    EXPECT_EQ(FrameAt(104, 97), -1);

    // A page packed at half scale: a 2 x 2 rectangle drawn at its 4 x 4 target size.
    Begin();
    TPE half{8, 0, 2, 2, 1, 1, 4, 4, 8, 8, static_cast<int16_t>(m_texture)};
    ASSERT_TRUE(GR_TPE_Draw(&half, 0xFFFFFF, 0, 0, 100, 100, 1, 1, 0, 1));
    EXPECT_EQ(FrameAt(101, 101), 2);
    EXPECT_EQ(FrameAt(104, 104), 2);
    EXPECT_EQ(FrameAt(105, 102), -1);
    EXPECT_EQ(FrameAt(100, 102), -1);

    // Blend colour and alpha reach the pixels.
    Begin();
    m_sprite.Draw(0x0000FF, 3, 100, 100, 1, 1, 0, 0.5f);
    EXPECT_TRUE(Near(Px(102, 100) & 0xFFFFFF, 0x000080u, 4)) << std::hex << Px(102, 100);
}

TEST_F(SpriteDraw, StretchedPartGeneralTiledAndFourCorners) {
    m_sprite.m_xOrigin = 4;
    m_sprite.m_yOrigin = 4;
    // Stretched to 16 x 24: the top-left of the frame at (x, y) whatever the origin.
    m_sprite.DrawStretched(0xFFFFFF, 0, 200, 200, 16, 24, 1);
    EXPECT_EQ(FrameAt(204, 206), 0);
    EXPECT_EQ(FrameAt(211, 217), 0);
    EXPECT_EQ(FrameAt(203, 206), -1);
    EXPECT_EQ(FrameAt(212, 206), -1);
    m_sprite.DrawStretched(0xFFFFFF, 0, 300, 300, 0, 24, 1);  // zero width: nothing
    EXPECT_EQ(FrameAt(300, 306), -1);

    // A part of the frame: left 3, top 2, 2 x 2 is the block's column 1..2, row 0..1.
    Begin();
    m_sprite.DrawPart(0xFFFFFF, 1, 3, 2, 2, 2, 50, 50, 2, 2, 1);
    EXPECT_EQ(FrameAt(50, 50), 1);
    EXPECT_EQ(FrameAt(53, 53), 1);
    EXPECT_EQ(FrameAt(54, 51), -1);

    // Four corner colours over a white frame.
    Begin();
    m_sprite.DrawGeneral(0x0000FF, 0x0000FF, 0x00FF00, 0x00FF00, 3, 2, 2, 4, 4, 60, 60, 4, 4, 0, 1);
    EXPECT_TRUE(Near(Px(61, 61), 0xFF0000FFu, 40)) << std::hex << Px(61, 61);
    EXPECT_TRUE(Near(Px(74, 74), 0xFF00FF00u, 40)) << std::hex << Px(74, 74);

    // Tiled both ways over the view: frames every 8 pixels from x, y (the
    // origin plays no part), each block 2 pixels into its frame: 8k - 2 .. 8k + 1.
    Begin();
    m_sprite.DrawTiled(true, true, 0xFFFFFF, 2, 4, 4, 1, 1, 0, 0, 640, 480, 1);
    for (int32_t k = 0; k < 5; ++k) {
        EXPECT_EQ(FrameAt(8 * k, 8 * k + 1), 2) << k;
        EXPECT_EQ(FrameAt(8 * k + 3, 8 * k), -1) << k;
    }
    EXPECT_EQ(FrameAt(633, 473), 2);
    EXPECT_EQ(FrameAt(636, 476), -1);

    // Four free corners.
    Begin();
    m_sprite.DrawPos(0xFFFFFF, 1, 300, 300, 340, 300, 340, 320, 300, 320, 1);
    EXPECT_EQ(FrameAt(320, 310), 1);
    EXPECT_EQ(FrameAt(345, 310), -1);
    EXPECT_EQ(m_log, "");
}

// The quad routines get the angle in radians as angle * 3.1415927 / 180 in
// single precision (pi first, then the division), vertex for vertex, at
// angles where the other order gives another last bit (drawn at the origin,
// so that bit is not lost to the position).
TEST_F(SpriteDraw, AnglesReachTheQuadRoutinesAsPiTimesDegreesOver180) {
    const auto record = [](const std::function<void()>& draw) {
        std::vector<VertexBatchRecord> records;
        VertexBatch_SetRecorder(&records, false);
        draw();
        VertexBatch_SetRecorder(nullptr);
        std::vector<uint8_t> bytes;
        for (const VertexBatchRecord& r : records) bytes.insert(bytes.end(), r.bytes.begin(), r.bytes.end());
        return bytes;
    };
    std::vector<float> angles;
    for (int32_t tenth = 1; tenth < 3600 && angles.size() < 4; ++tenth) {
        const float a = static_cast<float>(tenth) / 10.0f;
        const float partRadians = a * 3.1415927f / 180.0f, otherRadians = a * (3.1415927f / 180.0f);
        if (std::sin(partRadians) != std::sin(otherRadians) && std::cos(partRadians) != std::cos(otherRadians))
            angles.push_back(a);
    }
    ASSERT_EQ(angles.size(), 4u);
    TPE* entry = &m_entries[1];
    for (const float a : angles) {
        const float r = a * 3.1415927f / 180.0f;
        const std::vector<uint8_t> quad =
            record([&] { GR_TPE_Draw(entry, 0xFFFFFF, 0, 0, 0, 0, 3, 2, r, 1); });
        ASSERT_FALSE(quad.empty());
        EXPECT_EQ(record([&] { m_sprite.Draw(0xFFFFFF, 1, 0, 0, 3, 2, a, 1); }), quad) << "Draw " << a;
        CInstance instance(100001, 0, false, 0, 0);
        instance.i_imageindex = 1;
        instance.i_imagescalex = 3;
        instance.i_imagescaley = 2;
        instance.i_imageangle = a;
        EXPECT_EQ(record([&] { m_sprite.DrawInstance(&instance); }), quad) << "DrawInstance " << a;
        const std::vector<uint8_t> part =
            record([&] { GR_TPE_DrawGeneral(entry, 1, 2, 3, 4, 1, 1, 2, 2, 0, 0, 3, 2, r, 1); });
        ASSERT_FALSE(part.empty());
        EXPECT_EQ(record([&] { m_sprite.DrawGeneral(1, 2, 3, 4, 1, 1, 1, 2, 2, 0, 0, 3, 2, a, 1); }), part)
            << "DrawGeneral " << a;
    }
}

TEST_F(SpriteDraw, SpritesOutsideTheViewAreCulledBeforeAnyVertexWork) {
    // The batch's recorder shows whether a quad was written.
    std::vector<VertexBatchRecord> records;
    const auto vertices = [&] {
        int32_t n = 0;
        for (const VertexBatchRecord& r : records) n += r.count;
        records.clear();
        return n;
    };
    VertexBatch_SetRecorder(&records);
    m_sprite.Draw(0xFFFFFF, 0, -20, 100, 1, 1, 0, 1);  // radius 12: wholly left of the view
    m_sprite.DrawSimple(0, 100, 700);
    CInstance instance(100002, 0, false, 900, 100);
    m_sprite.DrawInstance(&instance);
    m_sprite.DrawInstanceSimple(&instance);
    m_sprite.DrawGeneral(0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0, 0, 0, 8, 8, -30, -30, 1, 1, 0, 1);
    EXPECT_EQ(vertices(), 0);
    // Scale widens the sphere: at scale 3 the same place reaches into the view.
    m_sprite.Draw(0xFFFFFF, 0, -20, 100, 3, 3, 0, 1);
    EXPECT_EQ(vertices(), 6);
    g_SpriteCullingOff = true;
    m_sprite.DrawSimple(0, 100, 700);
    EXPECT_EQ(vertices(), 6);
    VertexBatch_SetRecorder(nullptr);
    EXPECT_EQ(m_log, "");
}

static int64_t DrawFixedClock() { return 1000; }

// The instance methods are timed as the profiler's sprite sections too.
TEST_F(SpriteDraw, EveryDrawMethodIsTimedAsItsSpriteSection) {
    const std::string dump = ::testing::TempDir() + "sprite_draw_profile.txt";
    Timing_SetClock(&DrawFixedClock);
    Profiler::Init(dump.c_str(), 0);
    Profiler::BeginFrame();
    CInstance instance(100004, 0, false, 100, 100);
    m_sprite.Draw(0xFFFFFF, 0, 100, 100, 1, 1, 0, 1);
    m_sprite.DrawInstance(&instance);
    m_sprite.DrawSimple(0, 100, 100);
    m_sprite.DrawInstanceSimple(&instance);
    const std::string text = testsupport::EndProfiledFrame(dump);
    for (const char* name : {"[SpriteDraw]", "[SpriteDrawSimple]"}) {
        char row[128];
        std::snprintf(row, sizeof row, "%-50s %-12.3f %-12.3f %.3f\n", name, 0.0, 0.0, 2.0);
        EXPECT_NE(text.find(row), std::string::npos) << name << "\n" << text;
    }
}

TEST_F(SpriteDraw, MissingTexturesLogTheirNumberedMessagesOncePerCall) {
    CInstance instance(100003, 0, false, 100, 100);
    const auto all = [&](CSprite& s, float f = 0) {
        instance.i_imageindex = f;
        s.Draw(0xFFFFFF, f, 100, 100, 1, 1, 0, 1);
        s.DrawInstance(&instance);
        s.DrawPos(0xFFFFFF, f, 0, 0, 8, 0, 8, 8, 0, 8, 1);
        s.DrawSimple(f, 100, 100);
        s.DrawInstanceSimple(&instance);
        s.DrawStretched(0xFFFFFF, f, 100, 100, 8, 8, 1);
        s.DrawPart(0xFFFFFF, f, 0, 0, 8, 8, 100, 100, 1, 1, 1);
        s.DrawGeneral(0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, f, 0, 0, 8, 8, 100, 100, 1, 1, 0, 1);
        s.DrawTiled(true, false, 0xFFFFFF, f, 100, 100, 1, 1, 0, 0, 640, 480, 1);
        instance.i_imageindex = 0;
    };
    for (TPE& e : m_entries) e.texture = -1;
    all(m_sprite);
    EXPECT_EQ(m_log,
              "Error attempting to draw sprite spr_blocks\n"
              "Error attempting to draw sprite (3) spr_blocks\n"
              "Error attempting to draw sprite (5) spr_blocks\n"
              "Error attempting to draw sprite (7) spr_blocks\n"
              "Error attempting to draw sprite (9) spr_blocks\n"
              "Error attempting to draw sprite (10) spr_blocks\n"
              "Error attempting to draw sprite (12) spr_blocks\n"
              "Error attempting to draw sprite (14) spr_blocks\n"
              "Error attempting to draw sprite (16) spr_blocks\n");

    // With a sequence of its own a sprite draws nothing for a negative frame
    // index; the instance methods have no such test.
    m_log.clear();
    auto* sequence = new CSequence();
    GC_AddRoot(sequence);
    m_sprite.m_pSequence = sequence;
    all(m_sprite, -1);
    m_sprite.m_pSequence = nullptr;
    GC_RemoveRoot(sequence);
    EXPECT_EQ(m_log,
              "Error attempting to draw sprite (3) spr_blocks\n"
              "Error attempting to draw sprite (9) spr_blocks\n");

    // Frames without entries draw from frame textures; DrawPos needs entries.
    m_log.clear();
    CSprite bare;
    bare.m_width = bare.m_height = 8;
    bare.m_numb = 1;
    int32_t none = -1;
    bare.m_pTextures = &none;
    bare.m_textureCount = 1;
    bare.m_pName = "spr_bare";
    bare.ComputeCullRadius();
    all(bare);
    bare.m_pTextures = nullptr;
    bare.m_textureCount = 0;
    EXPECT_EQ(m_log,
              "Error attempting to draw sprite spr_bare\n"
              "Error attempting to draw sprite (4) spr_bare\n"
              "Error attempting to draw sprite (6) spr_bare\n"
              "Error attempting to draw sprite (8) spr_bare\n"
              "Error attempting to draw sprite (11) spr_bare\n"
              "Error attempting to draw sprite (13) spr_bare\n"
              "Error attempting to draw sprite (15) spr_bare\n"
              "Error attempting to draw sprite (17) spr_bare\n");

    // A frame beyond the entries (a skeleton's frame count) draws nothing and says nothing.
    m_log.clear();
    m_sprite.m_numb = SPRITE_SKELETON_FRAMES;
    m_sprite.Draw(0xFFFFFF, 100, 100, 100, 1, 1, 0, 1);
    m_sprite.DrawStretched(0xFFFFFF, 100, 100, 100, 8, 8, 1);
    EXPECT_EQ(m_sprite.GetTexture(100), -1);
    m_sprite.m_numb = 4;
    EXPECT_EQ(m_log, "");
}
