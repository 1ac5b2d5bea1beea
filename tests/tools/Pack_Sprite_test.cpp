// Sprites packed by the writer onto PNG and QOI-style pages with cropped
// borders, loaded by the runtime and drawn through the sprite drawing
// built-ins (by name, as game code calls them), read back from llvmpipe:
// cropped offsets, origins, frame wrapping, scale, rotation, parts,
// stretching, tiling, culling, a missing page's numbered message, and a
// sprite of finer texels than its pixels.
#include "Pack_Sprite.h"

#include "../runtime/Files/Runner/Runner_FormTestSupport.h"
#include "Code/Code_Function.h"
#include "Base/Debug_Console.h"
#include "Graphics/Graphics_Texture.h"
#include "Graphics_API/CommonOpenGL/VertexBatch.h"
#include "Room/Room_Types.h"
#include "Sprite/Sprite_Class.h"
#include "Sprite/Sprite_Main.h"
#include "support/GLDevice.h"
#include "support/TestValues.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using testvalues::rv::Number;

constexpr uint32_t kRed = 0xFF0000FFu, kGreen = 0xFF00FF00u, kBlue = 0xFFFF0000u;

uint32_t At(int32_t x, int32_t y) {
    VertexBatch_Flush();
    return gltest::GLPixel(x, 479 - y) & 0xFFFFFFu;
}

bool Near(uint32_t a, uint32_t b, int32_t tolerance = 3) {
    for (int shift = 0; shift < 24; shift += 8) {
        const int32_t ca = static_cast<int32_t>(a >> shift & 0xFF), cb = static_cast<int32_t>(b >> shift & 0xFF);
        if (std::abs(ca - cb) > tolerance) return false;
    }
    return true;
}

RValue SpriteRef(int32_t index) {
    RValue v{};
    v.v64 = RefType_Encode(REFTYPE_SPRITE, static_cast<uint32_t>(index));
    v.kind = KIND_REF;
    return v;
}

std::string* s_log = nullptr;
void Capture(const char* text) {
    if (s_log != nullptr) *s_log += text;
}

// Two sprites: "spr_marks" of three 16 x 12 frames, each a small block of its
// colour somewhere inside a transparent border, and "spr_tile" 8 x 8 solid.
std::vector<Pack::SpriteSource> Sources() {
    Pack::SpriteSource marks;
    marks.name = "spr_marks";
    marks.xOrigin = 8;
    marks.yOrigin = 6;
    marks.precise = true;
    const uint32_t colours[3] = {kRed, kGreen, kBlue};
    for (int32_t i = 0; i < 3; ++i) {
        Pack::Image frame(16, 12, 0);
        frame.FillRect(3 + i, 2 + i, 4, 3, colours[i] );
        marks.frames.push_back(frame);
    }
    Pack::SpriteSource tile;
    tile.name = "spr_tile";
    tile.frames.push_back(Pack::Image(8, 8, kGreen));
    // "spr_fine": 3 x 2 pixels of three texels a side, its columns of texels
    // alternately blue and red, the left pixel column clear.
    Pack::SpriteSource fine;
    fine.name = "spr_fine";
    fine.texelScale = 3;
    Pack::Image texels(9, 6, 0);
    for (int32_t x = 3; x < 9; ++x) texels.FillRect(x, 0, 1, 6, x % 2 == 0 ? kRed : kBlue);
    fine.frames.push_back(texels);
    return {marks, tile, fine};
}

class PackedSprites : public formtest::LoaderTest, public ::testing::WithParamInterface<Pack::PageEncoding> {
protected:
    void SetUp() override {
        ASSERT_TRUE(gltest::EnsureDevice()) << "no GLES 3 context";
        gltest::ResetDevice(640, 480);
        formtest::LoaderTest::SetUp();
        Pack::Game game;
        ASSERT_EQ(Pack::AddSprites(&game, Sources(), 64, GetParam()), 0);
        m_game = game;
        ASSERT_TRUE(Load(formtest::Write(game))) << Error();
        m_room = new CRoom();
        Run_Room = m_room;
        GR_Clear(0xFF000000u, 0, 3, 1.0f);
        ConsoleOutputHook = Capture;
        s_log = &m_log;
    }
    void TearDown() override {
        ConsoleOutputHook = nullptr;
        s_log = nullptr;
        VertexBatch_Flush();
        Run_Room = nullptr;
        delete m_room;
        Sprite_Init();
        formtest::LoaderTest::TearDown();
    }
    // Calls a built-in by its registered name, as compiled game code does.
    void Call(const char* name, std::vector<RValue> args) {
        for (int32_t i = 0; i < g_BuiltinFunctionCount; ++i) {
            if (std::strcmp(g_BuiltinFunctions[i].m_name, name) != 0) continue;
            RValue result{};
            result.kind = KIND_UNDEFINED;
            g_BuiltinFunctions[i].m_function(result, nullptr, nullptr, static_cast<int>(args.size()), args.data());
            RValue_Free(&result);
            return;
        }
        ADD_FAILURE() << name << " is not registered";
    }
    Pack::Game m_game;
    CRoom* m_room = nullptr;
    std::string m_log;
};

}  // namespace

TEST_P(PackedSprites, FramesAreCroppedOntoPagesAndPutBackInPlace) {
    // The writer's records: cropped entries, the box over the frames, masks.
    ASSERT_EQ(m_game.sprites.size(), 3u);
    const Pack::Sprite& marks = m_game.sprites[0];
    EXPECT_EQ(marks.bboxLeft, 3);
    EXPECT_EQ(marks.bboxTop, 2);
    EXPECT_EQ(marks.bboxRight, 8);
    EXPECT_EQ(marks.bboxBottom, 6);
    ASSERT_EQ(marks.masks.size(), 3u);
    const Pack::PageEntry& e1 = m_game.pageEntries[static_cast<size_t>(marks.frames[1])];
    EXPECT_EQ(e1.targetX, 4);
    EXPECT_EQ(e1.targetY, 3);
    EXPECT_EQ(e1.sourceWidth, 4);
    EXPECT_EQ(e1.frameWidth, 16);

    const CSprite* s = Sprite_Data(Sprite_Find("spr_marks"));
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->m_numb, 3);
    EXPECT_TRUE(s->TestMaskPixel(4, 3, s->GetMaskData(1)));
    EXPECT_FALSE(s->TestMaskPixel(3, 2, s->GetMaskData(1)));

    // draw_sprite: frame 1's block at (x - 8 + 4, y - 6 + 3), 4 x 3; frame 4 wraps to 1.
    Call("draw_sprite", {SpriteRef(0), Number(4), Number(100), Number(100)});
    EXPECT_TRUE(Near(At(96, 97), kGreen & 0xFFFFFF)) << std::hex << At(96, 97);
    EXPECT_TRUE(Near(At(99, 99), kGreen & 0xFFFFFF));
    EXPECT_EQ(At(95, 97), 0u);
    EXPECT_EQ(At(100, 97), 0u);
    EXPECT_EQ(At(96, 100), 0u);

    // draw_sprite_ext: frame -1 is frame 2, scaled 2 about the origin, tinted red channel only.
    Call("draw_sprite_ext", {SpriteRef(0), Number(-1), Number(200), Number(200), Number(2), Number(2), Number(0),
                             Number(0xFFFFFF), Number(1)});
    // Frame 2's block: (5..8, 4..6) in the frame, (2*(5-8), 2*(4-6)) = (-6, -4) from (200, 200), 8 x 6.
    EXPECT_TRUE(Near(At(194, 196), kBlue & 0xFFFFFF));
    EXPECT_TRUE(Near(At(201, 201), kBlue & 0xFFFFFF));
    EXPECT_EQ(At(202, 198), 0u);
    EXPECT_EQ(At(193, 198), 0u);

    // A quarter turn of frame 0 about its origin: (dx, dy) -> (dy, -dx).
    Call("draw_sprite_ext", {SpriteRef(0), Number(0), Number(300), Number(300), Number(1), Number(1), Number(90),
                             Number(0xFFFFFF), Number(1)});
    // Frame 0's block dx -5..-2, dy -4..-2 becomes x 296..298, y 302..305.
    EXPECT_TRUE(Near(At(297, 303), kRed & 0xFFFFFF)) << std::hex << At(297, 303);
    EXPECT_EQ(At(295, 296), 0u);

    // draw_sprite_stretched: the frame's top-left at (x, y) whatever the origin.
    Call("draw_sprite_stretched", {SpriteRef(0), Number(0), Number(400), Number(100), Number(32), Number(24)});
    EXPECT_TRUE(Near(At(406, 104), kRed & 0xFFFFFF));
    EXPECT_EQ(At(405, 104), 0u);

    // draw_sprite_part: the frame's (4, 3) 2 x 2 of frame 1, drawn at (500, 100).
    Call("draw_sprite_part", {SpriteRef(0), Number(1), Number(4), Number(3), Number(2), Number(2), Number(500),
                              Number(100)});
    EXPECT_TRUE(Near(At(501, 101), kGreen & 0xFFFFFF));
    EXPECT_EQ(At(502, 101), 0u);

    // draw_sprite_general with four corner colours over frame 0's block.
    Call("draw_sprite_general", {SpriteRef(0), Number(0), Number(3), Number(2), Number(4), Number(3), Number(500),
                                 Number(200), Number(4), Number(4), Number(0), Number(0xFFFFFF), Number(0xFFFFFF),
                                 Number(0xFFFFFF), Number(0xFFFFFF), Number(1)});
    EXPECT_TRUE(Near(At(507, 205), kRed & 0xFFFFFF));

    // draw_sprite_pos onto four corners.
    Call("draw_sprite_pos", {SpriteRef(1), Number(0), Number(20), Number(300), Number(60), Number(300), Number(60),
                             Number(340), Number(20), Number(340), Number(1)});
    EXPECT_TRUE(Near(At(40, 320), kGreen & 0xFFFFFF));

    // Culled: wholly left of the view, nothing drawn and nothing said.
    Call("draw_sprite", {SpriteRef(0), Number(0), Number(-30), Number(50)});
    EXPECT_EQ(m_log, "");
}

TEST_P(PackedSprites, ASpriteOfFinerTexelsDrawsEveryTexelAtItsSize) {
    // Its size, box and page entry in its own pixels; the texels on the page.
    const Pack::Sprite& fine = m_game.sprites[2];
    EXPECT_EQ(fine.width, 3);
    EXPECT_EQ(fine.height, 2);
    EXPECT_EQ(fine.bboxLeft, 1);
    EXPECT_EQ(fine.bboxRight, 2);
    const Pack::PageEntry& e = m_game.pageEntries[static_cast<size_t>(fine.frames[0])];
    EXPECT_EQ(e.targetX, 1);
    EXPECT_EQ(e.targetWidth, 2);
    EXPECT_EQ(e.sourceWidth, 6);
    EXPECT_EQ(e.sourceHeight, 6);

    // Drawn three times its size: one screen pixel per texel, from x + 3.
    Call("draw_sprite_ext", {SpriteRef(2), Number(0), Number(300), Number(50), Number(3), Number(3), Number(0),
                             Number(0xFFFFFF), Number(1)});
    EXPECT_EQ(At(302, 52), 0u);
    for (int32_t x = 303; x < 309; ++x)
        EXPECT_TRUE(Near(At(x, 52), (x % 2 == 0 ? kRed : kBlue) & 0xFFFFFF)) << x << ": " << std::hex << At(x, 52);
    EXPECT_EQ(At(309, 52), 0u);
}

TEST_P(PackedSprites, TilingCoversTheRoomAndMissingPagesSayTheirNumbers) {
    m_room->m_width = 64;
    m_room->m_height = 48;
    Call("draw_sprite_tiled", {SpriteRef(1), Number(0), Number(4), Number(4)});
    for (int32_t k = 0; k < 5; ++k) EXPECT_TRUE(Near(At(8 * k + 1, 8 * k + 1), kGreen & 0xFFFFFF)) << k;
    Call("draw_sprite_tiled_ext", {SpriteRef(1), Number(0), Number(0), Number(0), Number(2), Number(2),
                                   Number(0x0000FF), Number(1)});
    EXPECT_TRUE(Near(At(600, 400), 0u));  // green tinted red: black
    EXPECT_EQ(m_log, "");

    // A frame whose page is gone: every form says its number once.
    CSprite* s = Sprite_Data(0);
    for (int32_t i = 0; i < s->m_entryCount; ++i) s->m_ppEntries[i]->texture = -1;
    Call("draw_sprite", {SpriteRef(0), Number(0), Number(100), Number(100)});
    Call("draw_sprite_ext", {SpriteRef(0), Number(0), Number(100), Number(100), Number(1), Number(1), Number(0),
                             Number(0xFFFFFF), Number(1)});
    Call("draw_sprite_stretched", {SpriteRef(0), Number(0), Number(100), Number(100), Number(8), Number(8)});
    Call("draw_sprite_part", {SpriteRef(0), Number(0), Number(0), Number(0), Number(4), Number(4), Number(100),
                              Number(100)});
    Call("draw_sprite_tiled", {SpriteRef(0), Number(0), Number(100), Number(100)});
    Call("draw_sprite_pos", {SpriteRef(0), Number(0), Number(0), Number(0), Number(8), Number(0), Number(8),
                             Number(8), Number(0), Number(8), Number(1)});
    EXPECT_EQ(m_log,
              "Error attempting to draw sprite (7) spr_marks\n"
              "Error attempting to draw sprite spr_marks\n"
              "Error attempting to draw sprite (10) spr_marks\n"
              "Error attempting to draw sprite (12) spr_marks\n"
              "Error attempting to draw sprite (16) spr_marks\n"
              "Error attempting to draw sprite (5) spr_marks\n");
}

INSTANTIATE_TEST_SUITE_P(Encodings, PackedSprites,
                         ::testing::Values(Pack::PageEncoding::PNG, Pack::PageEncoding::QOIF,
                                           Pack::PageEncoding::QOIFPacked));
