// The text manager, the outlined and localised text and the screen edges in
// the running game: record lines read from a table in the save area, the
// device's language and region mapped onto locales, a damaged saved locale
// and a table that cannot be opened, the outline passes by locale group
// (recorded instead of drawn), and the edges of a moved view.
#include "game/widgets/WidgetsTestSupport.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>

// Runs the text scripts and the text manager inside a started game and compares what they return,
// log, throw or draw with fixed tables. Most cases set the locale on the manager in the global
// `textManager`, call a script and read back its result or the draw calls kept in `g_drawn`. That
// list, the manager's `mLocale` and the device's `g_language` and `g_region` outlive a single
// case, so a case sets or clears what it depends on before it calls. Tests of loading and of the
// saved locale build managers of their own instead.
ZK_VARIABLE(saveData)
ZK_VARIABLE(textManager)
ZK_VARIABLE(locale)
ZK_VARIABLE(mLocale)
ZK_FUNCTION(file_text_open_read)

// Opens the file until no text-file number is left; the handles opened.
ZK_SCRIPT(widgets_test_open_all) {
    zk::Value files = zk::NewArray();
    // The bound ends the loop even if the numbers never run out. The caller checks that fewer than
    // 1000 were opened, which shows that the loop stopped because an open failed.
    for (int32_t i = 0; i < 1000; ++i) {
        // Starting from -1 lets an open that throws and one that returns a negative number end the
        // loop in the same way.
        zk::Value file = -1.0;
        try {
            file = fn.call(fun::file_text_open_read, fn.arg(0));
        } catch (const zk::Exception&) {
        }
        if (file < 0.0) break;
        zk::Store(files, i, file);
    }
    // The files are still open here; closing them is left to the caller, who gets the handles for
    // it.
    fn.ret(files);
}

namespace {

using namespace widgetstest;
namespace fs = std::filesystem;

Value Str(const char* text) { return Value::String(text); }
Value Num(double v) { return Value(v); }
// Reads the global at each call, so it is the manager the game's own scripts use, not one that a
// test made with `New`.
Value Manager() { return zk::global[var::textManager]; }

TEST(HarnessWidgetsText, RecordLinesAreTrimmedBrokenAndSplitAndALaterKeyWins) {
    Game g;
    // Binary mode keeps the "\r\n" of record c as written on every platform. The stream is a
    // temporary that closes at the end of the statement, so the whole table is on disk before
    // `Load` opens it. The last record has no line feed, which covers a file that ends in the
    // middle of a line.
    std::ofstream(fs::path(std::getenv("ZENTRIK_SAVE_DIR")) / "widgets_table.csv", std::ios::binary)
        << "head|HEAD\n"
           "a|EN||DE\n"
           "b|line\\nbreak\n"
           "c|A  |B  \t \r\n"
           "dup|1|2|3|4|5|6|7|8|9|10|11|12\n"
           "\n"
           "dup|one\n"
           "e|0|1|2|3|4|5|6|7|8|9|10|11|extra";
    // A manager apart from the game's own, so the table loaded here does not replace the game's
    // texts that the end of the test looks up.
    const Value manager = New(zkc_Script_TextManager_code);
    Method(g.game, manager, "Load", {Str("widgets_table.csv")});
    // An empty field and a missing one differ: "a|EN||DE" gives "" for locale 1, but undefined for
    // locale 3, where the record has already ended.
    struct Case {
        const char* key;
        double locale;
        const char* text;  // nullptr: undefined
    } cases[] = {
        {"head", 0, nullptr},      // the header line is skipped
        {"a", 0, "EN"},    {"a", 1, ""},        {"a", 2, "DE"}, {"a", 3, nullptr}, {"a", 11, nullptr},
        {"b", 0, "line\nbreak"},                                     // "\n" becomes a line feed
        {"c", 0, "A  "},   {"c", 1, "B"},                            // only the line's end is trimmed
        {"dup", 0, "one"}, {"dup", 1, nullptr}, {"dup", 11, nullptr},  // the later record wins everywhere
        {"e", 11, "11"},                                               // fields after the thirteenth ignored
        {"", 0, nullptr},                                              // the empty line adds nothing
    };
    for (const Case& c : cases) {
        // The locale is passed in, so the lookup does not hang on the manager's current `mLocale`.
        const Value text = Method(g.game, manager, "GetTextExt", {Str(c.key), Num(c.locale)});
        if (c.text) EXPECT_EQ(Text(text), c.text) << c.key << " in " << c.locale;
        else EXPECT_TRUE(Undefined(text)) << c.key << " in " << c.locale;
    }
    // Twelve steps from VI come round to VI again, through EN.
    zk::On(manager)[var::mLocale] = 11.0;
    Method(g.game, manager, "SetToNextLocale");
    // One step past 11 wraps to 0; the eleven steps that follow end at 11 again.
    EXPECT_EQ(g.game.Member(manager, "mLocale").Real(), 0);
    for (int i = 0; i < 11; ++i) Method(g.game, manager, "SetToNextLocale");
    EXPECT_EQ(g.game.Member(manager, "mLocale").Real(), 11);
    // The game's own table: get_text in the current locale, get_text_ext in EN by default.
    zk::On(Manager())[var::mLocale] = 2.0;
    EXPECT_EQ(Text(Script(zkc_Script_get_text, {Str("start_game")})), "SPIELEN");
    EXPECT_EQ(Text(Script(zkc_Script_get_text_ext, {Str("start_game")})), "PLAY");
    // A key the table lacks gives undefined; it neither throws nor returns the key.
    EXPECT_TRUE(Undefined(Script(zkc_Script_get_text, {Str("no_such_key")})));
}

TEST(HarnessWidgetsText, TheDevicesLanguageAndRegionPickTheLocale) {
    Game g;
    // The region decides between 7 and 8 for "zh" alone: TW in either case gives 8, another region
    // 7. For the other languages the region changes nothing, as "pt" shows with PT and BR, and an
    // unlisted language falls back to 0.
    struct Case {
        const char* language;
        const char* region;
        double locale;
    } cases[] = {
        {"ja", "JP", 9}, {"ko", "KR", 10}, {"ru", "RU", 6}, {"de", "AT", 2},     {"es", "MX", 3},
        {"fr", "CA", 4}, {"it", "IT", 5},  {"pt", "PT", 1}, {"pt", "BR", 1},     {"vi", "VN", 11},
        {"zh", "TW", 8}, {"zh", "tw", 8},  {"zh", "CN", 7}, {"zh", "unknown", 7}, {"en", "US", 0},
        {"xx", "", 0},   {"DE", "DE", 0},  // a listed code in upper case is not listed
    };
    for (const Case& c : cases) {
        g_language = c.language;
        g_region = c.region;
        const Value locale = Script(zkc_Script_get_system_locale);
        // The kind is checked apart from the value, since `Real` would give the same number for a
        // double.
        EXPECT_EQ(locale.Kind(), KIND_INT64) << c.language << "_" << c.region;
        EXPECT_EQ(locale.Real(), c.locale) << c.language << "_" << c.region;
    }
}

TEST(HarnessWidgetsText, ADamagedSavedLocaleGivesWayToTheDevicesAndAnUnopenableTableIsMissing) {
    Game g;
    // "ja" maps to 9, which none of the damaged values equals, so a 9 below can have come from the
    // device only.
    g_language = "ja";
    const Value save = zk::global[var::saveData];
    // One value above the range, one below it, one inside it but not whole, and one that is not a
    // number.
    const Value damaged[] = {Num(99), Num(-1), Num(2.5), Str("de")};
    for (const Value& locale : damaged) {
        zk::On(save)[var::locale] = locale;
        // Remembers the log's length, so that only what the constructor adds is searched and
        // counted: one line for each damaged value.
        const size_t before = g.game.Log().size();
        const Value manager = New(zkc_Script_TextManager_code);
        EXPECT_EQ(g.game.Member(manager, "mLocale").Real(), 9);
        const std::string added = g.game.Log().substr(before);
        EXPECT_EQ(std::count(added.begin(), added.end(), '\n'), 1) << added;
        EXPECT_NE(added.find("is not one of 0..11"), std::string::npos) << added;
    }
    // A valid saved locale wins over the device, which still reports "ja".
    zk::On(save)[var::locale] = 4.0;
    EXPECT_EQ(g.game.Member(New(zkc_Script_TextManager_code), "mLocale").Real(), 4);
    // With every text-file number taken the table exists but does not open.
    const Value files = Script(zkc_Script_widgets_test_open_all, {Str("gameText.csv")});
    const int32_t opened = g.game.Call("array_length", {files}).Int();
    // Zero would mean that the table could not be opened even with numbers free, and 1000 that the
    // loop's bound was reached; in both cases the load below would prove nothing.
    ASSERT_GT(opened, 0);
    ASSERT_LT(opened, 1000);
    std::string thrown;
    try {
        Method(g.game, New(zkc_Script_TextManager_code), "Load", {Str("gameText.csv")});
    } catch (const zk::Exception& e) {
        thrown = Text(zk::Caught(e));
    }
    // A table that fails to open is reported with the same words as an absent one, and `Load`
    // throws them instead of returning.
    EXPECT_EQ(thrown, "gameText.csv does not exists");
    // Gives the numbers back, since they are taken from the whole game and not from this test
    // alone.
    for (int32_t i = 0; i < opened; ++i) g.game.Call("file_text_close", {zk::At(files, i)});
}

// Draws of one outlined text: where each of the nine (or 81) passes lands.
struct Pass {
    double x, y, scale, colour;
};
// Turns the recorded calls of one built-in into passes, in drawing order. Character 10 is the
// first after "draw_text_": 't' for the coloured built-in, 'e' for the wrapped one. They keep the
// scale at different places, and the wrapped one takes no colour argument, hence the 0.
std::vector<Pass> Passes(const char* builtin) {
    std::vector<Pass> out;
    for (const Drawn& d : Calls(builtin))
        out.push_back(builtin[10] == 't' ? Pass{d.args[0], d.args[1], d.args[3], d.args[6]}  // _transformed_color
                                         : Pass{d.args[0], d.args[1], d.args[5], 0});     // _ext_transformed
    return out;
}

TEST(HarnessWidgetsText, PlainOutlinesDrawNinePassesInTheirOrder) {
    Game g;
    Script(zkc_Script_draw_outline_text, {Num(50), Num(60), Str("A"), Num(1), Num(255)});
    const std::vector<Pass> p = Passes("draw_text_transformed_color");
    ASSERT_EQ(p.size(), 9u);
    // The eight outline offsets in the order they are drawn: vertical, horizontal, then the
    // diagonals. The text itself comes ninth and so lies over them.
    const double order[8][2] = {{0, -2}, {0, 2}, {-2, 0}, {2, 0}, {-2, -2}, {2, 2}, {-2, 2}, {2, -2}};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(p[i].x, 50 + order[i][0]) << i;
        EXPECT_EQ(p[i].y, 60 + order[i][1]) << i;
        EXPECT_EQ(p[i].colour, widgets::kOutlineColour) << i;
        EXPECT_EQ(Calls("draw_text_transformed_color")[i].args[10], 1) << "alpha";
    }
    EXPECT_EQ(p[8].x, 50);
    EXPECT_EQ(p[8].colour, 255);
    EXPECT_TRUE(Calls("draw_set_colour").empty()) << "the colour is left as it was";
    // The wrapped one sets the outline colour, the text's, then white.
    g_drawn.clear();
    // The wrapped built-in draws in the current colour, so here the colour has to be set between
    // the passes and put back at the end.
    Script(zkc_Script_draw_outline_text_ext, {Num(50), Num(60), Str("A"), Num(20), Num(300), Num(1), Num(255), Num(0)});
    EXPECT_EQ(Passes("draw_text_ext_transformed").size(), 9u);
    const std::vector<Drawn> colours = Calls("draw_set_colour");
    ASSERT_EQ(colours.size(), 3u);
    EXPECT_EQ(colours[0].args[0], widgets::kOutlineColour);
    EXPECT_EQ(colours[1].args[0], 255);
    EXPECT_EQ(colours[2].args[0], c_white);
}

TEST(HarnessWidgetsText, LocalisedOutlinesAdaptScaleRingAndFinalPassByGroup) {
    Game g;
    struct Case {
        const char* what;
        double locale, scale;
        bool ext;
        size_t draws;
        const char* builtin;  // what draws the passes
        // `ringOffset` is twice `drawScale` in every row, such as 0.6 at 0.3 and 1.3 at 0.65.
        // `finalOffset` equals it too, except for KO and JA in the script without wrapping, where
        // it equals `d`.
        double drawScale, d, ringOffset, finalOffset;
    } cases[] = {
        {"EN", 0, 1, false, 9, "draw_text_transformed_color", 1, 0, 2, 2},
        {"outside 0..11", 99, 1, false, 9, "draw_text_transformed_color", 1, 0, 2, 2},
        {"DE", 2, 1, false, 81, "draw_text_transformed_color", 1, 0.9, 2, 2},
        {"DE at 0.1", 2, 0.1, false, 81, "draw_text_transformed_color", 0.3, 0.5, 0.6, 0.6},
        {"VI", 11, 1, false, 81, "draw_text_transformed_color", 1, 0.9, 2, 2},
        {"KO", 10, 1, false, 81, "draw_text_transformed_color", 1, 0.9, 2, 0.9},
        {"JA", 9, 1, false, 81, "draw_text_transformed_color", 0.65, 1.053, 1.3, 1.053},
        {"DE wrapped", 2, 1, true, 81, "draw_text_ext_transformed", 1, 0.9, 2, 2},
        {"KO unwrapped", 10, 1, true, 81, "draw_text_transformed_color", 1, 0.9, 2, 2},
        {"JA unwrapped", 9, 1, true, 81, "draw_text_transformed_color", 0.65, 1.053, 1.3, 1.3},
    };
    const double x = 100, y = 50;
    for (const Case& c : cases) {
        zk::On(Manager())[var::mLocale] = c.locale;
        g_drawn.clear();
        if (c.ext)
            Script(zkc_Script_draw_outline_text_ext_localized,
                   {Num(x), Num(y), Str("A"), Num(20), Num(300), Num(c.scale), Num(255), Num(2)});
        else
            Script(zkc_Script_draw_outline_text_localized, {Num(x), Num(y), Str("A"), Num(c.scale), Num(255), Num(2)});
        const std::vector<Pass> p = Passes(c.builtin);
        // The passes are counted for the expected built-in alone, so a text drawn by the other one
        // fails here, before the indexing below.
        ASSERT_EQ(p.size(), c.draws) << c.what;
        EXPECT_NEAR(p[0].scale, c.drawScale, 1e-9) << c.what;
        // The first pass: ring direction (-1, -1), its own first offset (0, -o).
        EXPECT_NEAR(p[0].x, x - c.d, 1e-9) << c.what;
        // For DE at scale 1 the first pass lands at x = 100 - 0.9 = 99.1 and y = 50 - 0.9 - 2 =
        // 47.1.
        EXPECT_NEAR(p[0].y, y - c.d - c.ringOffset, 1e-9) << c.what;
        // The final pass's first offset, (0, -f), around (x, y), in the text's colour last.
        const Pass& final = p[c.draws - 9];
        EXPECT_NEAR(final.x, x, 1e-9) << c.what;
        EXPECT_NEAR(final.y, y - c.finalOffset, 1e-9) << c.what;
        if (c.builtin[10] == 't') { EXPECT_EQ(p.back().colour, 255) << c.what; }
    }
    // Line spacing and wrap width of the localised wrapped text, the scale floor of the coloured one.
    struct Ext {
        // From a spacing of 20, KO gets 24 and JA 36. JA is drawn at 0.65, so its wrap width grows
        // to 300 / 0.65 and still covers 300 on screen.
        double locale, sep, w, xscale;
    } exts[] = {{0, 20, 300, 1}, {2, 20, 300, 1}, {10, 24, 300, 1}, {9, 36, 300 / 0.65, 0.65}};
    for (const Ext& e : exts) {
        zk::On(Manager())[var::mLocale] = e.locale;
        g_drawn.clear();
        Script(zkc_Script_draw_text_ext_transformed_localized,
               {Num(0), Num(0), Str("A"), Num(20), Num(300), Num(1), Num(1), Num(0)});
        const Drawn d = Calls("draw_text_ext_transformed").at(0);
        EXPECT_NEAR(d.args[3], e.sep, 1e-9) << e.locale;
        EXPECT_NEAR(d.args[4], e.w, 1e-9) << e.locale;
        EXPECT_NEAR(d.args[5], e.xscale, 1e-9) << e.locale;
    }
    zk::On(Manager())[var::mLocale] = 9.0;
    g_drawn.clear();
    Script(zkc_Script_draw_text_transformed_color_localized,
           {Num(0), Num(0), Str("A"), Num(0.2), Num(0.2), Num(0), Num(255), Num(1)});
    // JA's factor of 0.65 would bring 0.2 down to 0.13; the floor keeps it at 0.2.
    EXPECT_NEAR(Calls("draw_text_transformed_color").at(0).args[3], 0.2, 1e-9);
    // The measuring factors.
    struct Factor {
        // A locale outside 0..11 gets the same neutral factors as EN.
        double locale, inner, offsetY, height;
    } factors[] = {{0, 1, 0, 1}, {3, 1, -3, 0.5}, {8, 0.65, -3, 0.5}, {10, 1, -3, 0.5}, {11, 1, 2, 1}, {99, 1, 0, 1}};
    for (const Factor& f : factors) {
        zk::On(Manager())[var::mLocale] = f.locale;
        EXPECT_EQ(Script(zkc_Script_get_outline_text_localized_inner_scale).Real(), f.inner) << f.locale;
        EXPECT_EQ(Script(zkc_Script_get_outline_text_localized_offset_y).Real(), f.offsetY) << f.locale;
        EXPECT_EQ(Script(zkc_Script_get_outline_text_localized_height_offset).Real(), f.height) << f.locale;
    }
    // The loop leaves 99 on the game's manager, so EN is put back.
    zk::On(Manager())[var::mLocale] = 0.0;
}

TEST(HarnessWidgetsText, TheScreenEdgesFollowTheCameraOfViewZero) {
    Game g;
    struct Case {
        double x, y, w, h;
        // Half of what the view's height has over 320: (391.3 - 320) / 2 = 35.65, and (300 - 320)
        // / 2 = -10 for a lower view. The view's position plays no part.
        double offsetY;
    } cases[] = {{0, 0, 180, 320, 0}, {100, 40, 180, 391.3, 35.65}, {-30, 10, 200, 300, -10}};
    for (const Case& c : cases) {
        g.game.Call("camera_set_view_pos", {g.Camera(), Num(c.x), Num(c.y)});
        g.game.Call("camera_set_view_size", {g.Camera(), Num(c.w), Num(c.h)});
        EXPECT_NEAR(Script(zkc_Script_get_screen_left).Real(), c.x, 1e-4);
        EXPECT_NEAR(Script(zkc_Script_get_screen_top).Real(), c.y, 1e-4);
        EXPECT_NEAR(Script(zkc_Script_get_screen_right).Real(), c.x + c.w, 1e-4);
        EXPECT_NEAR(Script(zkc_Script_get_screen_bottom).Real(), c.y + c.h, 1e-4);
        EXPECT_NEAR(Script(zkc_Script_get_screen_center_x).Real(), c.x + c.w / 2, 1e-4);
        EXPECT_NEAR(Script(zkc_Script_get_screen_center_y).Real(), c.y + c.h / 2, 1e-4);
        EXPECT_NEAR(Script(zkc_Script_get_offset_y).Real(), c.offsetY, 1e-4);
    }
}

}  // namespace
