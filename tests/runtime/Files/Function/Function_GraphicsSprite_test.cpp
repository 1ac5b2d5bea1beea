// The sprite drawing built-ins called from a compiled Draw event, every form
// once, read back from llvmpipe: the instance's own frame for a negative
// subimage, draw_self with the instance's transform, origins and cropped
// entries, tints, parts, stretching, tiling over the room, four corners, and
// the refusals and messages of missing sprites.
#include "runtime/Files/Object/ObjectTestSupport.h"

#include "Code/Code_Function.h"
#include "Function/Function_GraphicsBuiltins.h"
#include "Base/VM_ExecError.h"
#include "Graphics_API/CommonOpenGL/VertexBatch.h"
#include "Run/Run_Registrars.h"
#include "Sprite/Sprite_Class.h"
#include "Sprite/Sprite_Main.h"
#include "support/GLDevice.h"

#include <cstdlib>
#include <vector>

ZK_FUNCTION(draw_self)
ZK_FUNCTION(draw_sprite)
ZK_FUNCTION(draw_sprite_ext)
ZK_FUNCTION(draw_sprite_pos)
ZK_FUNCTION(draw_sprite_stretched)
ZK_FUNCTION(draw_sprite_stretched_ext)
ZK_FUNCTION(draw_sprite_part)
ZK_FUNCTION(draw_sprite_part_ext)
ZK_FUNCTION(draw_sprite_general)
ZK_FUNCTION(draw_sprite_tiled)
ZK_FUNCTION(draw_sprite_tiled_ext)

namespace {
// Sprite 0: 3 frames of 12 x 12, frame i a 4 x 4 block of colour i at (4, 4),
// origin (6, 6). Sprite 1: 4 x 4 white.
constexpr double kBlocks = 0, kWhite = 1;
}  // namespace

// Every form once, each in its own place of the 640 x 480 frame.
ZK_EVENT(o_Painter, Draw, 0) {
    fn.call(fun::draw_self);                                                 // at the instance: (100, 100), frame 1, x2
    fn.call(fun::draw_sprite, kBlocks, -1.0, 200.0, 100.0);                  // the instance's frame: 1
    fn.call(fun::draw_sprite_ext, kBlocks, 2.0, 300.0, 100.0, 1.0, 1.0, 90.0, 255.0, 1.0);  // red tint of blue: black
    fn.call(fun::draw_sprite_ext, kBlocks, 5.0, 400.0, 100.0, -1.0, 1.0, 0.0, 16777215.0, 1.0);  // frame 2 mirrored
    fn.call(fun::draw_sprite_pos, kWhite, 0.0, 20.0, 200.0, 60.0, 200.0, 60.0, 240.0, 20.0, 240.0, 1.0);
    fn.call(fun::draw_sprite_stretched, kBlocks, 0.0, 100.0, 200.0, 24.0, 24.0);
    fn.call(fun::draw_sprite_stretched_ext, kBlocks, 0.0, 200.0, 200.0, 24.0, 24.0, 65280.0, 1.0);
    fn.call(fun::draw_sprite_part, kBlocks, 1.0, 4.0, 4.0, 2.0, 2.0, 300.0, 200.0);
    fn.call(fun::draw_sprite_part_ext, kBlocks, 1.0, 4.0, 4.0, 2.0, 2.0, 400.0, 200.0, 3.0, 3.0, 16777215.0, 1.0);
    fn.call(fun::draw_sprite_general, kWhite, 0.0, 0.0, 0.0, 4.0, 4.0, 500.0, 200.0, 5.0, 5.0, 0.0, 255.0, 255.0,
            65280.0, 65280.0, 1.0);
}

// The tiled forms cover the whole room: an event of their own.
ZK_EVENT(o_Painter, Draw, 64) {
    fn.call(fun::draw_sprite_tiled_ext, kBlocks, 0.0, 0.0, 0.0, 1.0, 1.0, 16777215.0, 1.0);
    fn.call(fun::draw_sprite_tiled, kBlocks, 1.0, 6.0, 6.0);
}

namespace objtest {
namespace {

constexpr uint32_t kColours[3] = {0xFF0000FFu, 0xFF00FF00u, 0xFFFF0000u};

uint32_t At(int32_t x, int32_t y) {
    VertexBatch_Flush();
    return gltest::GLPixel(x, 479 - y) & 0xFFFFFFu;
}

bool Near(uint32_t a, uint32_t b, int32_t tolerance = 4) {
    for (int shift = 0; shift < 24; shift += 8) {
        const int32_t ca = static_cast<int32_t>(a >> shift & 0xFF), cb = static_cast<int32_t>(b >> shift & 0xFF);
        if (std::abs(ca - cb) > tolerance) return false;
    }
    return true;
}

struct DrawEvents : World {
    void SetUp() override {
        ASSERT_TRUE(gltest::EnsureDevice()) << "no GLES 3 context";
        gltest::ResetDevice(640, 480);
        World::SetUp();
        // The drawing built-ins join the table and the compiled names bind to them.
        Graphics_RegisterFunctions();
        for (CompiledFunctionName** f = m_descriptor.m_functionNames; *f; ++f) {
            int id = -1;
            FindFunctionId((*f)->m_name, &id);
            (*f)->m_id = id;
        }
        Sprite_Init();
        std::vector<uint32_t> strip(36 * 12, 0);
        for (int32_t i = 0; i < 3; ++i)
            for (int32_t y = 4; y < 8; ++y)
                for (int32_t x = 4; x < 8; ++x) strip[static_cast<size_t>(y * 36 + 12 * i + x)] = kColours[i];
        const int32_t blocks = Sprite_AddEmpty();
        Sprite_Data(blocks)->LoadFromPixels(reinterpret_cast<const uint8_t*>(strip.data()), 36, 12, 3, 0, false,
                                            false, 6, 6, true);
        // Cropped to the block: entries keep it in place.
        const float none[4] = {0, 0, 0, 0};
        Sprite_Data(blocks)->CollisionMask(true, 0, none, 1, 0);
        const std::vector<uint32_t> white(16, 0xFFFFFFFFu);
        const int32_t plain = Sprite_AddEmpty();
        Sprite_Data(plain)->LoadFromPixels(reinterpret_cast<const uint8_t*>(white.data()), 4, 4, 1, 0, false, false,
                                           0, 0, true);
        Pack::Object painter;
        painter.name = "o_Painter";
        painter.events.push_back(Event(EVENT_DRAW, 0, zkc_Object_o_Painter_Draw_0_code.CodeIndex()));
        painter.events.push_back(Event(EVENT_DRAW, 64, zkc_Object_o_Painter_Draw_64_code.CodeIndex()));
        ASSERT_TRUE(LoadObjects({painter}));
        m_room->m_width = 640;
        m_room->m_height = 480;
        GR_Clear(0xFF000000u, 0, 3, 1.0f);
        VertexBatch_Flush();
    }
    void TearDown() override {
        VertexBatch_Flush();
        Sprite_Init();
        World::TearDown();
    }
};

TEST_F(DrawEvents, EveryFormFromACompiledDrawEventReadsBack) {
    CInstance* painter = Place(0, 100, 100);
    painter->SetSpriteIndex(0);
    painter->i_imageindex = 1;
    painter->i_imagescalex = 2;
    painter->i_imagescaley = 2;
    PerformEventOnInstance(painter, painter, EVENT_DRAW, 0);

    // draw_self: frame 1 scaled 2 about the origin: block 100 + 2 * (4 - 6) = 96 .. 103.
    EXPECT_TRUE(Near(At(96, 96), kColours[1] & 0xFFFFFF)) << std::hex << At(96, 96);
    EXPECT_TRUE(Near(At(103, 103), kColours[1] & 0xFFFFFF));
    EXPECT_EQ(At(95, 100), 0u);
    EXPECT_EQ(At(104, 100), 0u);
    // draw_sprite with -1: the instance's frame 1 at 200 - 2 .. 201.
    EXPECT_TRUE(Near(At(198, 98), kColours[1] & 0xFFFFFF));
    EXPECT_EQ(At(202, 98), 0u);
    // A quarter turn of frame 2 tinted red: blue times red is black; nothing outside either.
    EXPECT_EQ(At(299, 99), 0u);
    // Frame 5 is frame 2, mirrored about the origin: x 400 + 2 down to 398, so 398 .. 401.
    EXPECT_TRUE(Near(At(398, 98), kColours[2] & 0xFFFFFF)) << std::hex << At(398, 98);
    EXPECT_TRUE(Near(At(401, 101), kColours[2] & 0xFFFFFF));
    EXPECT_EQ(At(397, 98), 0u);
    EXPECT_EQ(At(402, 98), 0u);
    // Four corners: a 40 x 40 white square.
    EXPECT_TRUE(Near(At(40, 220), 0xFFFFFF));
    EXPECT_EQ(At(62, 220), 0u);
    // Stretched to 24 x 24 from its top-left: the block 8 .. 15, white and green-tinted.
    EXPECT_TRUE(Near(At(108, 208), kColours[0] & 0xFFFFFF));
    EXPECT_EQ(At(107, 208), 0u);
    EXPECT_EQ(At(208, 208), 0u);  // red tinted green: black
    // Parts: the block's top-left 2 x 2 at (300, 200), and at scale 3 at (400, 200).
    EXPECT_TRUE(Near(At(301, 201), kColours[1] & 0xFFFFFF));
    EXPECT_EQ(At(302, 201), 0u);
    EXPECT_TRUE(Near(At(405, 205), kColours[1] & 0xFFFFFF));
    EXPECT_EQ(At(406, 205), 0u);
    // Corner colours: red at the top, green at the bottom of a 20 x 20 square.
    EXPECT_TRUE(Near(At(510, 201), 0x0000FF, 40)) << std::hex << At(510, 201);
    EXPECT_TRUE(Near(At(510, 218), 0x00FF00, 40)) << std::hex << At(510, 218);

    // Tiled over the room: frame 0 from (0, 0) every 12 pixels (blocks at 12k + 4 .. 12k + 7),
    // frame 1 from (6, 6) (blocks at 12k + 10 .. 12k + 13).
    GR_Clear(0xFF000000u, 0, 3, 1.0f);
    PerformEventOnInstance(painter, painter, EVENT_DRAW, 64);
    for (int32_t k : {0, 7, 39}) {
        EXPECT_TRUE(Near(At(12 * k + 4, 12 * 5 + 7), kColours[0] & 0xFFFFFF)) << k;
        EXPECT_TRUE(Near(At(12 * k + 10, 12 * 5 + 11), kColours[1] & 0xFFFFFF)) << k;
        EXPECT_EQ(At(12 * k + 8, 12 * 5 + 8), 0u) << k;
    }
}

TEST_F(DrawEvents, MissingAndRefusedSpritesRaiseTheirMessages) {
    const auto error = [](auto&& fn) {
        try {
            fn();
        } catch (const QBZKCException& e) {
            return std::string(e.Message());
        }
        return std::string();
    };
    std::vector<RValue> args(16);
    for (RValue& a : args) {
        a.kind = KIND_NUMBER;
        a.val = 0;
    }
    args[0].val = 99;
    const auto call = [&](const char* name, int argc) {
        int id = -1;
        FindFunctionId(name, &id);
        RValue result{};
        result.kind = KIND_UNDEFINED;
        return error([&] { g_BuiltinFunctions[id].m_function(result, nullptr, nullptr, argc, args.data()); });
    };
    EXPECT_EQ(call("draw_sprite", 4), "Unable to render sprite 99\n");
    EXPECT_EQ(call("draw_sprite_ext", 9), "Unable to render sprite 99\n");
    EXPECT_EQ(call("draw_sprite_pos", 11), "Trying to draw non-existing sprite.");
    EXPECT_EQ(call("draw_sprite_part", 8), "");
    // The direct entry of compiled code refuses as its built-in does.
    RValue texture{};
    EXPECT_EQ(error([&] { sprite_get_texture_Direct(texture, 99, 0.0f); }),
              "Trying to get texture from non-existing sprite.");
    EXPECT_EQ(texture.val, -1.0);
    Sprite_Data(1)->m_type = SPRITE_TYPE_VECTOR;
    args[0].val = 1;
    EXPECT_EQ(call("draw_sprite_part", 8), "draw_sprite_part: not supported for vector sprites");
    EXPECT_EQ(call("draw_sprite_general", 16), "draw_sprite_general: not supported for vector sprites");
    Sprite_Data(1)->m_type = SPRITE_TYPE_SKELETON;
    EXPECT_EQ(call("draw_sprite_stretched", 6), "draw_sprite_stretched: not supported for skeleton based sprites");
    EXPECT_EQ(call("draw_sprite_tiled_ext", 8), "draw_sprite_tiled_ext: not supported for skeleton based sprites");
    EXPECT_EQ(call("sprite_get_texture", 2), "sprite_get_texture: not supported for skeleton based sprites");
    EXPECT_EQ(error([&] { sprite_get_texture_Direct(texture, 1, 0.0f); }),
              "sprite_get_texture: not supported for skeleton based sprites");
    Sprite_Data(1)->m_type = SPRITE_TYPE_BITMAP;
}

}  // namespace
}  // namespace objtest
