// The FONT chunk read through the game data loader from files the packing
// tool writes (both record layouts, glyphs and kerning pairs), damage that
// fails the load with one message, and the font table with its sprite fonts.
#include "../Runner/Runner_FormTestSupport.h"

#include "Font/Font_Class.h"
#include "Font/Font_Main.h"
#include "Base/Runner_FormView.h"
#include "Sprite/Sprite_Main.h"
#include "support/BuiltinCall.h"

#include <functional>
#include <string>
#include <vector>

using namespace formtest;
namespace Tag = FormLayout::Tag;

namespace {

Pack::FontGlyph Glyph(uint16_t ch, int16_t w, int16_t h, int16_t shift,
                      std::vector<std::pair<uint16_t, int16_t>> kerning = {}) {
    Pack::FontGlyph g;
    g.ch = ch;
    g.x = static_cast<int16_t>(ch - 60);
    g.y = 2;
    g.w = w;
    g.h = h;
    g.shift = shift;
    g.offset = 1;
    g.kerning = std::move(kerning);
    return g;
}

Pack::Game FontGame(int32_t version) {
    Pack::Game game;
    game.header.version = version;
    Pack::PageEntry page;
    page.sourceX = 4;
    page.sourceY = 8;
    page.sourceWidth = 64;
    page.sourceHeight = 32;
    page.texturePage = -1;
    game.pageEntries = {page};
    Pack::Font a;
    a.name = "fnt_plain";
    a.faceName = "Plain Face";
    a.size = -18.0f;
    a.bold = true;
    a.first = 65;
    a.charset = 1;
    a.antiAliasPlusOne = 3;
    a.last = 90;
    a.pageEntry = 0;
    a.xScale = 2.0f;
    a.glyphs = {Glyph('A', 6, 9, 7), Glyph('V', 6, 5, 7, {{'A', -2}, {'L', -1}})};
    Pack::Font absent;
    absent.present = false;
    Pack::Font b;
    b.name = "fnt_sdf";
    b.faceName = "Sdf Face";
    b.size = 20.0f;
    b.lineHeight = 24;
    b.sdfSpread = 4;
    b.ascenderOffset = 3;
    b.ascender = 15;
    b.glyphs = {Glyph(' ', 0, 0, 5), Glyph('a', 4, 7, 5)};
    game.fonts = {a, absent, b};
    return game;
}

class FontLoad : public LoaderTest {
protected:
    void TearDown() override {
        Font_Init();
        Sprite_Init();
        LoaderTest::TearDown();
    }
    // Writes the game, changes the image, and loads it.
    bool LoadChanged(const Pack::Game& game, const std::function<void(std::vector<uint8_t>&)>& change) {
        std::vector<uint8_t> image = Write(game);
        change(image);
        return Load(image);
    }
};

TEST_F(FontLoad, TheCurrentLayoutKeepsItsWordsAndGlyphsInPlace) {
    ASSERT_TRUE(Load(Write(FontGame(17)))) << Error();
    ASSERT_EQ(Font_Count(), 3);
    EXPECT_EQ(Font_Capacity(), 3);
    EXPECT_FALSE(Font_Exists(1));
    EXPECT_STREQ(Font_GetName(1), "<undefined>");
    EXPECT_EQ(Font_Find("fnt_sdf"), 2);
    EXPECT_EQ(Font_Find("fnt_missing"), -1);
    std::vector<int32_t> ids;
    Font_GetIds(&ids);
    EXPECT_EQ(ids, (std::vector<int32_t>{0, 2}));
    EXPECT_EQ(Font_CountValid(), 2);

    CFont* a = Font_Get(0);
    EXPECT_STREQ(Font_GetName(0), "fnt_plain");
    EXPECT_STREQ(a->m_name, "Plain Face");
    EXPECT_EQ(a->m_size, 18.0f);  // |-18|
    EXPECT_TRUE(a->m_bold);
    EXPECT_EQ(a->m_first, 65);
    EXPECT_EQ(a->m_charset, 1);
    EXPECT_EQ(a->m_antiAlias, 2);
    EXPECT_EQ(a->m_last, 90);
    EXPECT_EQ(a->m_xScale, 2.0f);
    EXPECT_EQ(a->m_pageWidth, 64);
    EXPECT_EQ(a->m_lineHeight, 9);  // recorded 0: the tallest glyph
    EXPECT_FALSE(a->m_sdfEnabled);
    ASSERT_EQ(a->m_glyphCount, 2);
    const FontGlyph* v = a->GetGlyph('V');
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->kerningCount, 2);
    EXPECT_EQ(Glyph_Pairs(v)[0].other, 'A');
    EXPECT_EQ(Glyph_Pairs(v)[0].amount, -2);
    // Glyph records are used in place in the data file.
    EXPECT_GE(reinterpret_cast<const uint8_t*>(v), m_image->data());
    EXPECT_LT(reinterpret_cast<const uint8_t*>(v), m_image->data() + m_image->size());
    EXPECT_EQ(a->GetGlyph('Q'), nullptr);  // no glyph, no U+25AF either

    CFont* b = Font_Get(2);
    EXPECT_EQ(b->m_lineHeight, 24);
    EXPECT_TRUE(b->m_sdfEnabled);
    EXPECT_EQ(b->m_sdfSpread, 4);
    EXPECT_EQ(b->m_ascenderOffset, 3);
    EXPECT_EQ(b->m_ascender, 15);
    EXPECT_EQ(b->m_entry, nullptr);
    EXPECT_EQ(b->GetTexture(), -1);
}

TEST_F(FontLoad, TheOlderLayoutHasAnIntegerSizeAndNoAscenders) {
    Pack::Game game = FontGame(16);
    game.fonts[0].size = 11.0f;
    ASSERT_TRUE(Load(Write(game))) << Error();
    CFont* a = Font_Get(0);
    EXPECT_EQ(a->m_size, 11.0f);
    EXPECT_EQ(a->m_lineHeight, 9);
    EXPECT_EQ(Font_Get(2)->m_lineHeight, 7);  // no line-height word before 17
    EXPECT_FALSE(Font_Get(2)->m_sdfEnabled);
    EXPECT_EQ(Font_Get(2)->GetGlyph('a')->shift, 5);
}

// Every offset and count of a record is checked against the image before any
// font is made; a damaged record fails the load with a message naming it.
TEST_F(FontLoad, DamagedRecordsFailTheLoadWithAMessage) {
    struct Case {
        const char* name;
        uint32_t word;  // offset in the record of the field to change (record of font 2)
        bool glyph;     // the field lies in the first glyph record instead
        uint32_t value;
        const char* message;
    };
    const Case cases[] = {
        {"glyph count", 56, false, 0x40000000u, "glyph list lies outside"},
        {"glyph offset", 60, false, 0xFFFFFFF0u, "glyph record lies outside"},
        {"page entry", 28, false, 8, "page entry lies outside"},
        {"face name", 4, false, 0xFFFFFF00u, "face name"},
        {"kerning count", 12, true, 0x7FFF0000u, "kerning pairs lie outside"},
        {"negative kerning count", 12, true, 0x80000000u, "negative kerning count"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Font_Init();
        GameFile_ClearError();
        const bool loaded = LoadChanged(FontGame(17), [&](std::vector<uint8_t>& image) {
            const uint32_t body = ChunkBody(image, Tag::FONT);
            uint32_t record = ReadU32(image, body + 4 + 8);
            if (c.glyph) record = ReadU32(image, record + 60);
            WriteU32(image, record + c.word, c.value);
        });
        EXPECT_FALSE(loaded);
        EXPECT_NE(Error().find(c.message), std::string::npos) << Error();
        EXPECT_EQ(Font_Count(), 0);
    }
}

// ---------------------------------------------------------------------------
// Sprite fonts and the table

Pack::Game SpriteFontGame() {
    Pack::Game game;
    for (int16_t i = 0; i < 10; ++i) {
        Pack::PageEntry e;
        // Held on the page at twice the sprite's size (a scaled texture
        // group): the glyph widths are the cropped, not the page, widths.
        e.sourceX = static_cast<int16_t>(16 * i);
        e.targetWidth = static_cast<int16_t>(3 + i % 3);  // cropped widths 3, 4, 5
        e.targetHeight = 12;
        e.sourceWidth = static_cast<int16_t>(2 * e.targetWidth);
        e.sourceHeight = 24;
        e.targetX = static_cast<int16_t>(i % 2);  // x offsets 0, 1
        e.frameWidth = 8;
        e.frameHeight = 12;
        e.texturePage = -1;
        game.pageEntries.push_back(e);
    }
    Pack::Sprite sp;
    sp.name = "spr_letters";
    sp.width = 8;
    sp.height = 12;
    for (int32_t i = 0; i < 10; ++i) sp.frames.push_back(i);
    game.sprites = {sp};
    game.fonts = FontGame(17).fonts;
    game.pageEntries.push_back(FontGame(17).pageEntries[0]);
    game.fonts[0].pageEntry = 10;
    return game;
}

TEST_F(FontLoad, SpriteFontsMapCharactersToFramesAndAddASpace) {
    ASSERT_TRUE(Load(Write(SpriteFontGame()))) << Error();
    // Fixed width: every glyph advances by the sprite width plus separation.
    const int32_t fixed = Font_AddSpriteExt(0, "XYZ", false, 2);
    ASSERT_EQ(fixed, 3);
    CFont* f = Font_Get(fixed);
    EXPECT_STREQ(f->m_name, "spr_letters");
    ASSERT_EQ(f->m_glyphCount, 4);
    EXPECT_EQ(f->m_glyphs[0]->ch, ' ');
    EXPECT_EQ(f->GetGlyph('Y')->w, 1);  // the frame index
    EXPECT_EQ(f->GetGlyph('Y')->shift, 10);
    EXPECT_EQ(f->GetGlyph(' ')->shift, 10);  // the largest shift
    EXPECT_EQ(f->m_lineHeight, 12);
    EXPECT_EQ(f->m_first, 32);
    EXPECT_EQ(f->m_last, 36);

    // Proportional: the advance is the frame's visible width plus separation.
    const int32_t prop = Font_AddSprite(0, 65, true, 1);
    CFont* p = Font_Get(prop);
    ASSERT_EQ(p->m_glyphCount, 11);  // A to J and a space
    EXPECT_EQ(p->GetGlyph('A')->shift, 4);   // 3 + 1
    EXPECT_EQ(p->GetGlyph('B')->offset, -1);  // x offset 1
    EXPECT_EQ(p->GetGlyph('C')->shift, 6);   // 5 + 1
    EXPECT_EQ(p->GetGlyph(' ')->shift, 6);
    EXPECT_EQ(p->GetGlyph('K'), nullptr);

    // Replacing keeps the table name; deleting leaves the slot empty for good.
    EXPECT_STREQ(Font_GetName(prop), "__newfont4");
    EXPECT_TRUE(Font_ReplaceSpriteExt(prop, 0, "ab", false, 0));
    EXPECT_STREQ(Font_GetName(prop), "__newfont4");
    EXPECT_EQ(Font_Get(prop)->m_glyphCount, 3);
    EXPECT_FALSE(Font_ReplaceSpriteExt(prop, 7, "ab", false, 0));  // no such sprite
    EXPECT_FALSE(Font_ReplaceSpriteExt(99, 0, "ab", false, 0));
    EXPECT_TRUE(Font_Delete(fixed));
    EXPECT_FALSE(Font_Delete(fixed));
    EXPECT_EQ(Font_Find("__newfont3"), -1);
    EXPECT_EQ(Font_AddSpriteExt(0, "", true, 0), 5);  // indexes are never reused
    EXPECT_EQ(Font_Get(5)->m_glyphCount, 1);          // only the space
    EXPECT_EQ(Font_AddSpriteExt(42, "x", true, 0), -1);
    EXPECT_EQ(Font_Count(), 6);

    // A space past the last frame is still in the text: no space is added.
    const int32_t longer = Font_AddSpriteExt(0, "ABCDEFGHIJ K", false, 0);
    ASSERT_GE(longer, 0);
    EXPECT_EQ(Font_Get(longer)->m_glyphCount, 10);
    EXPECT_EQ(Font_Get(longer)->GetGlyph(' '), nullptr);
}

// The sprite font built-ins read their arguments in order: with two of the
// wrong kind, the error names the first.
TEST_F(FontLoad, SpriteFontBuiltinsNameTheFirstBadArgument) {
    ASSERT_TRUE(Load(Write(SpriteFontGame()))) << Error();
    Font_RegisterFunctions();
    using testvalues::rv::Number;
    using testvalues::rv::Str;
    struct Case {
        const char* name;
        std::vector<RValue> args;
        int bad;
    };
    const Case cases[] = {
        {"font_add_sprite", {Number(0), Str("x"), Str("y"), Number(0)}, 2},
        {"font_add_sprite_ext", {Number(0), Str("AB"), Str("y"), Str("z")}, 3},
        {"font_replace_sprite", {Number(0), Number(0), Str("x"), Str("y"), Number(0)}, 3},
        {"font_replace_sprite_ext", {Number(0), Number(0), Str("AB"), Str("y"), Str("z")}, 4},
    };
    for (const Case& c : cases) {
        int id = -1;
        ASSERT_TRUE(FindFunctionId(c.name, &id)) << c.name;
        std::vector<RValue> args = c.args;
        testbuiltins::Result result;
        const std::string message = testbuiltins::ErrorOf(
            [&] { CallBuiltinRow(id, result.v, nullptr, nullptr, static_cast<int>(args.size()), args.data()); });
        EXPECT_EQ(message.rfind(std::string(c.name) + " argument " + std::to_string(c.bad) + " incorrect type", 0), 0u)
            << message;
    }
}

TEST_F(FontLoad, TheTableGrowsByFiveSlots) {
    ASSERT_TRUE(Load(Write(SpriteFontGame()))) << Error();
    EXPECT_EQ(Font_Capacity(), 3);
    for (int32_t i = 0; i < 6; ++i) ASSERT_EQ(Font_AddSpriteExt(0, "a", false, 0), 3 + i);
    EXPECT_EQ(Font_Capacity(), 13);
    EXPECT_STREQ(Font_GetName(8), "__newfont8");
    EXPECT_EQ(Font_Find("fnt_plain"), 0);
}

}  // namespace
