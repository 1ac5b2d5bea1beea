// Line splitting, measuring and the text built-ins' argument rules, with a
// data-file font whose glyphs all advance 10 pixels and whose lines are 20
// pixels high.
#include "../Runner/Runner_FormTestSupport.h"

#include "Code/Code_FunctionArgs.h"
#include "Code/VM_ExecException.h"
#include "Base/Debug_Console.h"
#include "Font/Font_Class.h"
#include "Font/Font_Main.h"
#include "Run/Run_Registrars.h"
#include "Graphics/Graphics_Text.h"
#include "Code/VM_ExecCompiled.h"
#include "Sequence/Sequence_Struct.h"
#include "Instance/Instance_Object.h"
#include "Graphics/Graphics_Texture.h"
#include "support/GLDevice.h"

#include <string>
#include <vector>

using namespace formtest;

namespace {

// Lays out and measures short strings, partly by calling the layout functions directly and partly
// through built-ins found by name, and compares the results with numbers worked out by hand. The
// fixture loads a one-font game made in memory and makes font 0 current, so widths are multiples
// of 10 until a test changes the font's scale or selects another. Console text goes through a hook
// into a log shared by the whole namespace, emptied before each test. Some tests delete or alter
// font 0, and teardown therefore resets the text and font state before the loader's own teardown
// runs.
std::vector<std::string> g_Log;

Pack::Game MonoGame() {
    Pack::Game game;
    Pack::Font f;
    f.name = "fnt_mono";
    f.faceName = "Mono";
    f.lineHeight = 20;
    // Covers codes 32 to 126. The space has no pixels (w is 0) but still advances 10, so a test
    // string's width is ten times its length, spaces included.
    for (uint16_t ch = 32; ch < 127; ++ch) {
        Pack::FontGlyph g;
        g.ch = ch;
        g.w = ch == ' ' ? 0 : 8;
        g.h = 16;
        g.shift = 10;
        f.glyphs.push_back(g);
    }
    game.fonts = {f};
    return game;
}

// Narrows each code to one char, which is right only for codes below 128; the test strings stay
// within that.
std::string Utf8(const uint32_t* text) {
    std::string s;
    for (; *text != 0; ++text) s += static_cast<char>(*text);
    return s;
}

class TextLayout : public LoaderTest {
protected:
    // The order counts: the font is loaded before index 0 is selected, and the old hook is saved
    // before it is replaced, since teardown puts it back.
    void SetUp() override {
        LoaderTest::SetUp();
        ASSERT_TRUE(Load(Write(MonoGame()))) << Error();
        GR_Text_SetFont(0);
        Graphics_RegisterFunctions();
        m_hook = ConsoleOutputHook;
        g_Log.clear();
        // The lambda captures nothing, so that it can serve as a plain function; this is why the
        // log is a namespace variable and not a member.
        ConsoleOutputHook = [](const char* text) { g_Log.emplace_back(text); };
    }
    void TearDown() override {
        ConsoleOutputHook = m_hook;
        GR_Text_Shutdown();
        Font_Init();
        LoaderTest::TearDown();
    }
    // Joins the lines with "|", so an empty line shows as two bars together: "A\n\nB" gives
    // "A||B". No lines at all and a single empty line both give "".
    std::string Lines(const char* text, int32_t w) {
        TStringList list;
        GR_Text_SplitLines(text, w, &list);
        std::string joined;
        for (TextLine* line = list.first; line != nullptr; line = line->next)
            joined += (line == list.first ? "" : "|") + Utf8(line->text);
        return joined;
    }
    // Returns the number field without looking at the result's kind, so it fits built-ins that
    // return a number; Text is the counterpart for strings. The arguments are freed here after the
    // call.
    double Call(const char* name, std::vector<RValue> args) {
        int id = -1;
        // EXPECT and not ASSERT, because a fatal assertion can only be used in a function
        // returning void.
        EXPECT_TRUE(FindFunctionId(name, &id)) << name;
        RValue result;
        RValue_SetUndefined(&result);
        CallBuiltinRow(id, result, nullptr, nullptr, static_cast<int>(args.size()), args.data());
        for (RValue& a : args) RValue_Free(&a);
        return result.val;
    }
    // The message of the runtime error a call raises, "" for none.
    std::string Raised(const char* name, std::vector<RValue> args) {
        // Only the runtime's own exception type is turned into a message; another type would leave
        // this function and fail the test.
        try {
            Call(name, std::move(args));
        } catch (const QBZKCException& e) {
            return e.Message();
        }
        return "";
    }
    std::string Text(const char* name, std::vector<RValue> args) {
        int id = -1;
        EXPECT_TRUE(FindFunctionId(name, &id)) << name;
        RValue result;
        RValue_SetUndefined(&result);
        CallBuiltinRow(id, result, nullptr, nullptr, static_cast<int>(args.size()), args.data());
        for (RValue& a : args) RValue_Free(&a);
        // The text is copied out before the result is freed. A result that is not a string gives
        // "?", so an expected "<undefined>" is really a string the built-in returned.
        std::string text = KindOf(result) == KIND_STRING && result.pRefString ? result.pRefString->m_text : "?";
        RValue_Free(&result);
        return text;
    }
    static RValue Num(double v) {
        RValue r;
        r.val = v;
        r.flags = 0;
        r.kind = KIND_NUMBER;
        return r;
    }
    static RValue Str(const char* s) {
        RValue r;
        RValue_InitString(&r, s);
        return r;
    }
    ConsoleOutputHookFn m_hook = nullptr;
};

TEST_F(TextLayout, LinesSplitAtBreaksAndByWidth) {
    // Width -1 turns wrapping off. A mixed pair, "\r\n" or "\n\r", is one break, while the same
    // character twice is two. A break at the very end adds no empty line.
    struct Case {
        const char* text;
        int32_t width;
        const char* lines;
    } const cases[] = {
        {"", -1, ""},
        {"A\nB\n", -1, "A|B"},
        {"A\r\nB", -1, "A|B"},
        {"A\n\rB", -1, "A|B"},
        {"A\n\nB", -1, "A||B"},
        {"A\r\rB", -1, "A||B"},
        {"  ab  ", -1, "  ab  "},
        {"abc def ghi", 70, "abc def|ghi"},     // two words and the space fit exactly
        {"abc def ghi", 69, "abc|def|ghi"},
        {"abcdefgh ij", 50, "abcdefgh|ij"},     // a word wider than the width stays whole
        {"ab cd\nef", 100, "ab cd|ef"},
        {"ab\r\ncd", 100, "ab|cd"},
        {"ab    cd", 40, "ab| cd"},              // spaces before the cut are dropped
        {"  ab", 100, "  ab"},
    };
    for (const Case& c : cases) EXPECT_EQ(Lines(c.text, c.width), c.lines) << c.text << " at " << c.width;
}

TEST_F(TextLayout, AWidthBelowOneCharacterLogsAndLaysNothingOut) {
    EXPECT_EQ(Lines("abc", 5), "");
    // Stops the test here if nothing was logged, as back() on an empty vector is undefined.
    ASSERT_FALSE(g_Log.empty());
    EXPECT_EQ(g_Log.back(), "string \"abc\" with width 5 - unable to fit\ncallstack - \n");
}

TEST_F(TextLayout, MeasuringTheCurrentFont) {
    // The calls run while this array is being built, so they all measure at the font's loaded
    // scale. Heights are one line of 20 plus a separation for each further line: three lines at
    // separation 30 give 20 + 30 + 30 = 80. A width limit of 69.4 becomes 69, too narrow for the
    // 70 of "abc def", so the widest line left is 30.
    struct Case {
        const char* what;
        double got, expected;
    } const cases[] = {
        {"width of abc", Call("string_width", {Str("abc")}), 30},
        {"width of two lines", Call("string_width", {Str("ab\nwxyz")}), 40},
        {"height of nothing", Call("string_height", {Str("")}), 0},
        {"height of one character", Call("string_height", {Str("a")}), 20},
        {"height of two lines", Call("string_height", {Str("a\nb\n")}), 40},
        {"separation 30", Call("string_height_ext", {Str("a\nb\nc"), Num(30), Num(-1)}), 80},
        {"separation 2.5 rounds to 3", Call("string_height_ext", {Str("a\nb"), Num(2.5), Num(-1)}), 23},
        {"separation -2.5 is the line height", Call("string_height_ext", {Str("a\nb"), Num(-2.5), Num(-1)}), 40},
        {"width 69.5 rounds to 70", Call("string_width_ext", {Str("abc def"), Num(0), Num(69.5)}), 70},
        {"width 69.4 wraps", Call("string_width_ext", {Str("abc def"), Num(0), Num(69.4)}), 30},
        {"a number is its text", Call("string_width", {Num(12)}), 20},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.expected) << c.what;
    // The x scale counts in widths, truncated per character.
    Font_Get(0)->m_xScale = 0.55f;
    // The running total is cut at each step: 5.5 to 5, 10.5 to 10, 15.5 to 15. Cutting only the
    // final sum of 16.5 would give 16.
    EXPECT_EQ(Call("string_width", {Str("abc")}), 15);  // 5.5, 10.5, 15.5 truncated
}

TEST_F(TextLayout, AlignmentsAndTheCurrentFont) {
    Call("draw_set_halign", {Num(5)});
    // 5 is not kept as an alignment; the value reads back as 0.
    EXPECT_EQ(GR_Text_GetHAlign(), 0);
    Call("draw_set_valign", {Num(2)});
    EXPECT_EQ(Call("draw_get_valign", {}), 2);
    // A deleted font makes the built-in default font current.
    Call("draw_set_font", {Num(0)});
    EXPECT_EQ(GR_Text_GetFont(), 0);
    Font_Delete(0);
    // The same call with the same index as above now gives -1, because the font behind index 0 is
    // gone.
    Call("draw_set_font", {Num(0)});
    EXPECT_EQ(GR_Text_GetFont(), -1);
    CFont* builtin = GR_Text_Font();
    EXPECT_STREQ(builtin->m_name, "Roboto Mono");
    EXPECT_EQ(builtin->m_glyphCount, 96);
    EXPECT_EQ(builtin->m_first, 32);
    EXPECT_EQ(builtin->m_last, 127);
    // The built-in font's real metrics are only bounded from below, unlike the exact sizes
    // expected of the test font.
    EXPECT_GT(builtin->m_lineHeight, 10);
    EXPECT_GT(Call("string_width", {Str("MM")}), 10);
}

TEST_F(TextLayout, FontBuiltinsAndTheirMessages) {
    Font_RegisterFunctions();
    EXPECT_EQ(Call("font_exists", {Num(0)}), 1);
    EXPECT_EQ(Call("font_exists", {Num(9)}), 0);
    EXPECT_EQ(Text("font_get_name", {Num(0)}), "fnt_mono");
    EXPECT_EQ(Text("font_get_fontname", {Num(0)}), "Mono");
    EXPECT_EQ(Raised("font_enable_sdf", {Num(0), Num(1)}),
              "font_enable_sdf() - SDF rendering mode can only be dynamically enabled\\disabled for freetype fonts "
              "added using font_add()");
    EXPECT_EQ(Raised("font_sdf_spread", {Num(0), Num(4)}),
              "font_sdf_spread() - SDF spread value can only be changed for freetype fonts added using font_add()");
    EXPECT_EQ(Raised("font_add_sprite", {Num(3), Num(65), Num(0), Num(0)}),
              "Trying to create font from non-existing sprite.");
    // Index 7 never held a font and raises an error, whereas index 0 returns -1 once its font is
    // deleted, as checked further down. Only part of the message is matched.
    EXPECT_NE(Raised("font_get_first", {Num(7)}).find("invalid reference"), std::string::npos);

    // Effect parameters are clamped; a colour under either spelling counts.
    RValue params;
    RValue_NewStruct(&params);
    InitPlainStruct(&params);
    params.pObj->SetVarReal("glowEnd", 100, 7);
    params.pObj->SetVarReal("thickness", -40, 7);
    params.pObj->SetVarReal("glowColor", 0x123456, 7);
    Call("font_enable_effects", {Num(0), Num(1), params});
    // This refers into the font itself, so the checks through it have to come before font_delete.
    // The values 100 and -40 lie outside the limits and come back as 64 and -32.
    const FontEffectParams& p = Font_Get(0)->m_effects;
    EXPECT_TRUE(Font_Get(0)->m_effectsEnabled);
    EXPECT_EQ(p.glowEnd, 64);
    EXPECT_EQ(p.thickness, -32);
    EXPECT_EQ(p.glowColour, 0x123456u);
    EXPECT_EQ(p.glowStart, 0);  // members the struct lacks keep their values

    // From here index 0 is a deleted font. The plain queries answer with 0, -1 or a string, while
    // deleting, replacing, enabling SDF and asking for the texture raise errors.
    EXPECT_EQ(Call("font_delete", {Num(0)}), 1);
    EXPECT_EQ(Call("font_exists", {Num(0)}), 0);
    EXPECT_EQ(Call("font_get_first", {Num(0)}), -1);
    EXPECT_EQ(Text("font_get_fontname", {Num(0)}), "");
    EXPECT_EQ(Text("font_get_name", {Num(0)}), "<undefined>");
    EXPECT_EQ(Raised("font_delete", {Num(0)}), "Trying to delete non-existing font.");
    EXPECT_EQ(Raised("font_replace_sprite", {Num(0), Num(0), Num(65), Num(0), Num(0)}),
              "Trying to replace non-existing font.");
    EXPECT_EQ(Raised("font_enable_sdf", {Num(0), Num(1)}), "font_enable_sdf() - font not found");
    EXPECT_EQ(Raised("font_get_texture", {Num(0)}), "trying to get texture from non-existing font");
}

// font_get_texture is a pointer value (null without a page entry);
// font_get_uvs divides by the page's size, as sprite_get_uvs does.
TEST_F(TextLayout, FontTextureQueriesGiveThePageEntryAndItsShareOfThePage) {
    ASSERT_TRUE(gltest::EnsureDevice()) << "no GLES 3 context";
    // Hands back the whole result, as the tests below need its kind and pointer, which Call would
    // drop.
    auto value = [](const char* name, std::vector<RValue> args) {
        int id = -1;
        EXPECT_TRUE(FindFunctionId(name, &id)) << name;
        RValue result;
        RValue_SetUndefined(&result);
        CallBuiltinRow(id, result, nullptr, nullptr, static_cast<int>(args.size()), args.data());
        return result;
    };
    // A result that is not an array leaves the list empty, so the comparison fails instead of
    // reading a wrong field.
    auto uvs = [&] {
        RValue r = value("font_get_uvs", {Num(0)});
        std::vector<double> out;
        if (KindOf(r) == KIND_ARRAY)
            for (int32_t i = 0; i < r.pArray->m_length; ++i) out.push_back(r.pArray->m_pArray[i].val);
        RValue_Free(&r);
        return out;
    };
    CFont* font = Font_Get(0);
    RValue none = value("font_get_texture", {Num(0)});
    // Without an entry the result is still of pointer kind, holding null, and the UVs span the
    // full 0 to 1.
    EXPECT_EQ(KindOf(none), KIND_PTR);
    EXPECT_EQ(none.ptr, nullptr);
    EXPECT_EQ(uvs(), (std::vector<double>{0, 0, 1, 1}));

    // The sides differ widely, so dividing by the wrong one would show. The entry at (3, 1), 7
    // wide and 1 high, ends at x 3 + 7 = 10 and y 1 + 1 = 2, giving 10/1000 and 2/3.
    const std::vector<uint32_t> pixels(1000 * 3, 0xFFFFFFFFu);
    const int32_t texture = Texture_CreateFromPixels(1000, 3, reinterpret_cast<const uint8_t*>(pixels.data()),
                                                     1000 * 3 * 4, 6, 0);
    ASSERT_GE(texture, 0);
    TPE entry{3, 1, 7, 1, 0, 0, 7, 1, 7, 1, static_cast<int16_t>(texture)};
    TPE* saved = font->m_entry;
    font->m_entry = &entry;
    RValue pointer = value("font_get_texture", {Num(0)});
    EXPECT_EQ(KindOf(pointer), KIND_PTR);
    EXPECT_EQ(pointer.ptr, &entry);
    EXPECT_EQ(uvs(), (std::vector<double>{3 / 1000.0, 1 / 3.0, 10 / 1000.0, 2 / 3.0}));
    // The entry is a local variable, so the font must get its old pointer back before the test
    // ends and teardown runs.
    font->m_entry = saved;
    Texture_Free(texture);
}

TEST_F(TextLayout, BlockLayoutWrapsJustifiesAndAligns) {
    TStringList list;
    float width = 0, height = 0;
    // Frame 75 wide: "aa bb" (50) then "cc" would make 80.
    GR_Text_LayoutBlock("aa bb cc\ndd", &list, 75, 100, 3 | (2 << 8), true, &width, &height, 0, 4, 6);
    // Fatal, because the checks below follow pointers from line to line.
    ASSERT_EQ(list.count, 3);
    TextLine* first = list.first;
    EXPECT_EQ(Utf8(first->text), "aa bb");
    EXPECT_EQ(first->wordCount, 2);
    // The frame leaves 75 - 50 = 25 pixels for the single gap between two words. The last line of
    // a paragraph is not stretched, and the reported width stays at the unstretched 50.
    EXPECT_FLOAT_EQ(first->wordSpacing, 25);  // stretched to the frame
    EXPECT_FALSE(first->lastOfParagraph);
    EXPECT_TRUE(first->next->lastOfParagraph);
    EXPECT_FLOAT_EQ(first->next->wordSpacing, 0);
    EXPECT_FLOAT_EQ(width, 50);
    // Lines at 0, 24, then 24 + 20 + 4 + 6; the total leaves out the last spacings.
    EXPECT_FLOAT_EQ(height, 74);
    EXPECT_FLOAT_EQ(first->y, 26);                // bottom of a 100-high frame
    // The text is 54 + 20 = 74 high, so lines move down by 100 - 74 = 26, and the last one ends at
    // 80 + 20 = 100, the frame's bottom.
    EXPECT_FLOAT_EQ(list.last->y, 54 + 26);
    list.Clear();
    GR_Text_LayoutBlock("ab\nabcd", &list, 0, 0, 1, false, &width, &height, 2, 0, 0);
    ASSERT_EQ(list.count, 2);
    EXPECT_FLOAT_EQ(width, 46);  // 4 characters with 3 spacings
    // With no frame width, lines are centred within the widest one: "ab" is 20 + 2 = 22 wide, and
    // (46 - 22) / 2 = 12.
    EXPECT_FLOAT_EQ(list.first->x, 12);
}

}  // namespace
