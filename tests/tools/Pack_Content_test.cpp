// The content source's entries into the data file's description: an object
// with three events, a sprite and a sound needs one code file (this one) and
// one content entry each; a face font holds the characters of the texts it
// draws, and the texts become bundle files; and each fault of a content stops
// the packing step with a message naming the asset.
#include "Pack_Content.h"
#include "Pack_FontFace.h"

#include "Code/ZK_Kit.h"
#include "Runner/Runner_FormCompiled.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>

// The code file of o_Kit: three events, each registered with its object.
ZK_FUNCTION(audio_play_sound)
ZK_BUILTIN_VARIABLE(hspeed)

ZK_EVENT(o_Kit, Create) { fn.self[var::hspeed] = 2; }
ZK_EVENT(o_Kit, Step) { fn.self[var::hspeed] += 1; }
// Alarm is defined after Step here, yet the event table test expects Create, Alarm, Step: the
// table does not follow the order of these definitions. The 2 is the subtype that test looks for,
// and it also ends the function's name, zkc_Object_o_Kit_Alarm_2.
ZK_EVENT(o_Kit, Alarm(2)) { fn.call(fun::audio_play_sound, zk::SoundId{0}, 10.0, zk::Value::Bool(false)); }

// The creation code of the room rm_Kit, in a game of its own.
#undef ZK_EVENT_GROUP
// A macro is expanded where it is used, so this group holds from here on and leaves the events
// above as they were. RegisteredRoomCode("kit") must find exactly one entry; a second
// ZK_ROOM_CREATION under this group would break that count.
#define ZK_EVENT_GROUP "kit"
ZK_ROOM_CREATION(rm_Kit) {}

namespace {

// The content entries of o_Kit, its sprite, its sound and the room it is in.
Pack::Content KitContent() {
    // This content packs without an error, so what a test adds or changes decides its outcome.
    // Objects, sprites, sounds and rooms have index 0 taken here: an addition to one of them
    // starts at index 1 and needs a name other than the four used below.
    Pack::Content content;
    // Sprite 0 is named before it is pushed. References go by index, and AddContent gets the whole
    // content at once, so the order of these pushes does not matter.
    content.objects.push_back({"o_Kit", 0, {.sprite = zk::SpriteId{0}, .depth = -5}});
    content.sprites.push_back({"s_Kit", 0, {.width = 8, .height = 8, .xorigin = 4, .yorigin = 4, .frames = 2,
                                            .paint = [](Pack::Image& image, int32_t frame) {
                                                image.FillRect(0, 0, 8, 8, frame == 0 ? 0xFF0000FF : 0xFF00FF00);
                                            }}});
    // The maker is stored here and not run, so a fault case can still replace it or set it to null
    // before AddContent asks for the WAV image.
    content.sounds.push_back({"snd_Kit", 0, {.wav = [] { return Pack::ToneWav(440.0f, 0.1f); }}});
    content.rooms.push_back(
        {"rm_Kit", 0, {.layers = {{.name = "Instances", .instances = {{zk::ObjectId{0}, 10, 20}, {zk::ObjectId{0}, 30, 40}}}}}});
    return content;
}

// The face has to be installed at this path: the tests that draw with it do not skip without it,
// as those using unifont do. One fault case also relies on this face having no glyph for U+4F60
// and expects this path in the message.
constexpr char kMonoFace[] = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";

// A folder of texts: the twelve locale files, each with the one key "hello"
// and its text in that locale, and a credits file.
std::string TextsFolder(const std::string& name, const std::function<std::string(int32_t locale)>& hello) {
    // Static, so the folder outlives the call: the caller gets only a path, and AddContent reads
    // the files behind it later. All calls share this one folder and differ by name alone, so two
    // uses of the same name would write over each other's files.
    static testsupport::TempDir scratch("pack-texts");
    const std::filesystem::path folder = scratch / name;
    std::filesystem::create_directories(folder);
    // The locale number is the place in Pack::kLocales, which is also the column order of the
    // packed table: 3 is es, 5 is it, 6 is ru and 7 is cn. With 6 answering "ПРИВЕТ", the ru file
    // holds the single line "hello,ПРИВЕТ".
    for (int32_t locale = 0; locale < Pack::kLocaleCount; ++locale)
        std::ofstream(folder / Pack::kLocales[locale].file) << "hello," << hello(locale) << "\n";
    std::ofstream(folder / "Credits.txt") << "*CODE\nNOBODY\n";
    return folder.string();
}

// A font of the mono face that draws the "hello" text of one locale.
Pack::FontProps FaceFont(int32_t locale) {
    // The range gives the digits 0 to 2, and the texts callback adds the characters of one text.
    // The callback runs inside AddContent, long after this function has returned, so it must
    // capture locale by value.
    return {.face = "Mono", .first = '0', .last = '2', .faceFile = kMonoFace, .pixelSize = 12,
            .texts = [locale](const Pack::GameTexts& t) {
                // The first part is a label that comes back in the message about a missing
                // character, as in "which hello in zh_cn.csv needs". The text itself is
                // texts[key][locale], and key 0 is "hello", the only key the files have.
                return std::vector<Pack::FontText>{
                    {std::string("hello in ") + Pack::kLocales[locale].file, t.table.texts[0][locale]}};
            }};
}

std::string BundleFile(const Pack::Game& game, const std::string& name) {
    for (const Pack::Game::BundleFile& file : game.bundleFiles)
        if (file.name == name) return std::string(file.bytes.begin(), file.bytes.end());
    // A marker instead of an empty string, so that a file that is absent does not pass for one
    // that is there without content.
    return "<none>";
}

// This program's registered events of the objects named (other tests
// register events for objects of their own).
std::vector<Pack::ContentEvent> EventsOf(std::initializer_list<const char*> objects) {
    static CompiledGameDescriptor descriptor{};
    zk::Describe(&descriptor);  // code indexes by name
    // The events keep the order in which RegisteredEvents lists them. Name an object once only:
    // listed twice, it would bring in its events twice, and AddContent refuses an event that is
    // defined twice.
    std::vector<Pack::ContentEvent> events;
    for (const Pack::ContentEvent& event : Pack::RegisteredEvents())
        for (const char* object : objects)
            if (event.object == object) events.push_back(event);
    return events;
}

TEST(PackContent, AnObjectGetsItsEventTableFromItsRegisteredEvents) {
    Pack::Game game;
    std::string error;
    // ASSERT and not EXPECT, because the checks below index into the lists that a successful
    // AddContent fills.
    ASSERT_TRUE(Pack::AddContent(KitContent(), EventsOf({"o_Kit"}), &game, &error)) << error;

    ASSERT_EQ(game.objects.size(), 1u);
    const Pack::Object& kit = game.objects[0];
    EXPECT_EQ(kit.name, "o_Kit");
    EXPECT_EQ(kit.sprite, 0);
    EXPECT_EQ(kit.depth, -5);
    ASSERT_EQ(kit.events.size(), 3u);
    // In event order, each bound to the compiled function of its name.
    const std::pair<int32_t, int32_t> expected[] = {{EVENT_CREATE, 0}, {EVENT_ALARM, 2}, {EVENT_STEP, 0}};
    const char* names[] = {"zkc_Object_o_Kit_Create_0", "zkc_Object_o_Kit_Alarm_2", "zkc_Object_o_Kit_Step_0"};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(kit.events[i].type, expected[i].first);
        EXPECT_EQ(kit.events[i].subtype, expected[i].second);
        // The code index is looked up by function name instead of being written as a number, since
        // this program registers other tests' events too. The copy has to stay alive in this
        // scope, because match points into it.
        const std::vector<Pack::ContentEvent> events = EventsOf({"o_Kit"});
        auto match = std::find_if(events.begin(), events.end(),
                                  [&](const Pack::ContentEvent& e) { return e.codeName == names[i]; });
        ASSERT_NE(match, events.end()) << names[i];
        EXPECT_EQ(kit.events[i].codeIndex, match->codeIndex) << names[i];
    }

    ASSERT_EQ(game.sprites.size(), 1u);
    EXPECT_EQ(game.sprites[0].name, "s_Kit");
    EXPECT_EQ(game.sprites[0].frames.size(), 2u);
    EXPECT_EQ(game.sprites[0].xOrigin, 4);
    ASSERT_EQ(game.sounds.size(), 1u);
    EXPECT_EQ(game.sounds[0].name, "snd_Kit");
    // 44 bytes is the size of a plain WAV header. The check comes first so that the four bytes
    // read on the next line are there.
    ASSERT_GE(game.sounds[0].data.size(), 44u);
    EXPECT_EQ(std::string(game.sounds[0].data.begin(), game.sounds[0].data.begin() + 4), "RIFF");
    // The kit declares no audio group, so this one is supplied by AddContent.
    ASSERT_EQ(game.audioGroups.size(), 1u);

    ASSERT_EQ(game.rooms.size(), 1u);
    // The two placements are found twice in the result: in the room's own list and in the list of
    // the layer that placed them.
    EXPECT_EQ(game.rooms[0].instances.size(), 2u);
    EXPECT_EQ(game.rooms[0].layers[0].instances.size(), 2u);
    EXPECT_EQ(game.header.roomOrder, std::vector<uint32_t>{0});
    EXPECT_EQ(game.header.lastInstanceId, 100002u);

    std::vector<uint8_t> image;
    // The result must also be complete enough for the writer to turn it into a data file image,
    // which the field checks above cannot show.
    EXPECT_TRUE(Pack::WriteGameFile(game, &image, &error)) << error;
}

TEST(PackContent, PathsAreWrittenInIndexOrderWithTheirPoints) {
    Pack::Content content = KitContent();
    // The path with index 1 is pushed before the one with index 0, so the test fails if the result
    // merely keeps the order of the pushes.
    content.paths.push_back({"pth_Loop", 1, {.kind = 1, .closed = true, .precision = 6,
                                             .points = {{0, 0, 100}, {64, 0, 50}, {64, 64, 100}}}});
    // Kind and closed are left out here; the checks below expect them to come out as 0 and false.
    content.paths.push_back({"pth_Line", 0, {.points = {{8, 8, 100}, {40, 8, 100}}}});
    Pack::Game game;
    std::string error;
    ASSERT_TRUE(Pack::AddContent(content, EventsOf({"o_Kit"}), &game, &error)) << error;
    ASSERT_EQ(game.paths.size(), 2u);
    EXPECT_EQ(game.paths[0].name, "pth_Line");
    EXPECT_EQ(game.paths[0].kind, 0);
    EXPECT_FALSE(game.paths[0].closed);
    EXPECT_EQ(game.paths[1].name, "pth_Loop");
    EXPECT_EQ(game.paths[1].kind, 1);
    EXPECT_TRUE(game.paths[1].closed);
    EXPECT_EQ(game.paths[1].precision, 6);
    ASSERT_EQ(game.paths[1].points.size(), 3u);
    EXPECT_EQ(game.paths[1].points[1].x, 64.0f);
    EXPECT_EQ(game.paths[1].points[1].speed, 50.0f);
}

TEST(PackContent, AFaceFontHoldsItsRangeAndTheCharactersOfTheTextsItDraws) {
    Pack::Content content = KitContent();
    // Only locale 6 has Cyrillic letters, so fnt_Face, which draws the text of locale 6, must pick
    // them up from that file and from no other.
    content.texts = {TextsFolder("plain", [](int32_t locale) { return locale == 6 ? "ПРИВЕТ" : "HELLO"; }),
                     {"Credits.txt"}};
    content.fonts.push_back({"fnt_Face", 0, FaceFont(6)});
    content.fonts.push_back({"fnt_Plain", 1, {.first = 'I', .last = 'I', .faceFile = kMonoFace, .pixelSize = 12}});
    content.fonts.push_back(
        {"fnt_Bold", 2, {.first = 'I', .last = 'I', .faceFile = kMonoFace, .pixelSize = 12, .embolden = 1}});
    Pack::Game game;
    std::string error;
    ASSERT_TRUE(Pack::AddContent(content, EventsOf({"o_Kit"}), &game, &error)) << error;

    const Pack::Font& face = game.fonts[0];
    std::u32string held;
    for (const Pack::FontGlyph& glyph : face.glyphs) {
        held += static_cast<char32_t>(glyph.ch);
        EXPECT_EQ(glyph.h, face.lineHeight);
    }
    // The six letters of ПРИВЕТ sort by code point to В, Е, И, П, Р, Т and follow the digits,
    // which makes nine glyphs. The sheet of texts adds nothing else: the HELLO of the other
    // locales is not drawn by this font.
    EXPECT_EQ(held, U"012ВЕИПРТ");  // the range, then the text's letters once each, in character order
    EXPECT_EQ(face.faceName, "Mono");
    EXPECT_EQ(face.first, '0');
    // The record's range covers what the font holds, not what was declared: the declared last
    // character is '2', and the text moves it up to Т.
    EXPECT_EQ(face.last, U'Т');
    EXPECT_EQ(face.size, 12.0f);
    EXPECT_GE(face.lineHeight, 12);
    EXPECT_EQ(face.antiAliasPlusOne, 1);  // not anti-aliased
    // The entry number is used as an index just below, so a negative one has to stop the test
    // here.
    ASSERT_GE(face.pageEntry, 0);
    // Strictly greater: the last glyph may not touch the right edge of the page, at least one
    // texel stays beside it.
    EXPECT_GT(game.pageEntries[face.pageEntry].sourceWidth, face.glyphs.back().x + face.glyphs.back().w);

    // Emboldening widens a glyph and its advance by a texel and adds a row.
    const Pack::FontGlyph& plain = game.fonts[1].glyphs[0];
    const Pack::FontGlyph& bold = game.fonts[2].glyphs[0];
    EXPECT_EQ(bold.w, plain.w + 1);
    EXPECT_EQ(bold.shift, plain.shift + 1);
    EXPECT_EQ(game.fonts[2].lineHeight, game.fonts[1].lineHeight + 1);

    // The texts become files beside the data file, under lower-case names.
    EXPECT_EQ(BundleFile(game, "gametext.csv"),
              "|en|br|de|es|fr|it|ru|cn|tw|jp|kr|vi\n"
              "hello|HELLO|HELLO|HELLO|HELLO|HELLO|HELLO|ПРИВЕТ|HELLO|HELLO|HELLO|HELLO|HELLO\n");
    EXPECT_EQ(BundleFile(game, "credits.txt"), "*CODE\nNOBODY\n");
}

// A face whose zero carries a slash: emboldened, the counter stays open, so
// the glyph's middle column is ink only at the ring's top and bottom.
TEST(PackContent, AnEmboldenedZeroKeepsItsCounterOpen) {
    const std::string unifont = "/usr/share/fonts/opentype/unifont/unifont.otf";
    // The face is not on every machine. Opening the file is the test for it, and GTEST_SKIP leaves
    // the test at once, so nothing below runs without the face.
    if (!std::ifstream(unifont)) GTEST_SKIP() << "no " << unifont;
    Pack::Font record;
    Pack::Image page;
    char32_t missing = 0;
    std::string error;
    ASSERT_TRUE(Pack::RasteriseFace({unifont, 16, 1, false}, {U'0'}, &record, &page, &missing, &error)) << error;
    ASSERT_EQ(record.glyphs.size(), 1u);
    const Pack::FontGlyph& g = record.glyphs[0];
    // Coordinates count from the glyph's corner on the page. A texel is ink when its fourth
    // channel is not zero, whatever its colour.
    auto ink = [&](int32_t x, int32_t y) { return page.At(g.x + x, g.y + y)[3] != 0; };
    // The start values are crossed over, so a glyph without ink keeps left at g.w and right at -1
    // and fails the ASSERT_LT below instead of passing with an invented middle.
    int32_t left = g.w, right = -1;
    for (int32_t y = 0; y < g.h; ++y)
        for (int32_t x = 0; x < g.w; ++x)
            if (ink(x, y)) left = std::min(left, x), right = std::max(right, x);
    ASSERT_LT(left, right);
    // An even ink width has two middle columns, an odd one has the same column twice. Ink from 1
    // to 6 gives columns 3 and 4; ink from 1 to 7 gives 4 and 4.
    for (int32_t column : {(left + right) / 2, (left + right + 1) / 2}) {
        int32_t runs = 0;
        // Counts the tops of the vertical strokes: a texel of ink with none above it. The y == 0
        // test comes first so that row -1 is not read. Two runs are the ring's top and bottom; a
        // slash left in the middle would make three, a filled counter one.
        for (int32_t y = 0; y < g.h; ++y) runs += ink(column, y) && (y == 0 || !ink(column, y - 1));
        EXPECT_EQ(runs, 2) << "column " << column;
    }
}

// At twice the face's pixel grid, Latin takes the face's emboldening and
// kana, CJK and Hangul the dense scripts' own: one texel, which thickens
// their strokes but merges none of them (the glyph keeps its pieces of ink).
TEST(PackContent, DenseScriptsTakeTheirOwnEmboldeningAndKeepTheirStrokesApart) {
    const std::string unifont = "/usr/share/fonts/opentype/unifont/unifont.otf";
    if (!std::ifstream(unifont)) GTEST_SKIP() << "no " << unifont;
    // The Latin letter has to stay first: the loop below expects two texels of growth for index 0
    // and one for the rest.
    const std::vector<char32_t> characters = {U'A', U'ラ', U'設', U'置', U'종'};
    Pack::Font plain, bold;
    Pack::Image plainPage, boldPage;
    char32_t missing = 0;
    std::string error;
    ASSERT_TRUE(Pack::RasteriseFace({unifont, 32, 0, false, 0}, characters, &plain, &plainPage, &missing, &error));
    // The 2 is the emboldening for Latin and the last 1 the one for the dense scripts; the plain
    // font above has 0 for both. The character list and the size are the same, so glyphs[i] of
    // both fonts is the same character.
    ASSERT_TRUE(Pack::RasteriseFace({unifont, 32, 2, false, 1}, characters, &bold, &boldPage, &missing, &error));
    // Pieces of ink of a glyph (texels touching at a side or a corner) and its
    // inked texels.
    auto pieces = [](const Pack::Image& page, const Pack::FontGlyph& g, int32_t* inked) {
        std::vector<uint8_t> seen(static_cast<size_t>(g.w) * g.h);
        auto ink = [&](int32_t x, int32_t y) {
            // The bounds come first. A neighbour outside the glyph counts as clear, and the ink of
            // another glyph beside it on the page is not taken for a part of this one.
            return x >= 0 && y >= 0 && x < g.w && y < g.h && page.At(g.x + x, g.y + y)[3] != 0;
        };
        int32_t count = 0;
        *inked = 0;
        for (int32_t start = 0; start < g.w * g.h; ++start) {
            if (!ink(start % g.w, start / g.w)) continue;
            // Counted before the seen test, so every inked texel adds one, also those that an
            // earlier fill has already reached. Below that test it would count only the pieces.
            ++*inked;
            if (seen[start]) continue;
            ++count;
            std::vector<int32_t> stack{start};
            // A texel is marked when it is pushed, not when it is taken off the stack, so it
            // cannot be pushed a second time by another neighbour.
            seen[start] = 1;
            while (!stack.empty()) {
                const int32_t x = stack.back() % g.w, y = stack.back() / g.w;
                stack.pop_back();
                // The 3 x 3 block takes in the corners, so strokes that meet only diagonally are
                // one piece. The middle texel is visited as well, but it is already marked.
                for (int32_t ny = y - 1; ny <= y + 1; ++ny)
                    for (int32_t nx = x - 1; nx <= x + 1; ++nx)
                        if (ink(nx, ny) && !seen[static_cast<size_t>(ny) * g.w + nx]) {
                            seen[static_cast<size_t>(ny) * g.w + nx] = 1;
                            stack.push_back(ny * g.w + nx);
                        }
            }
        }
        return count;
    };
    for (size_t i = 0; i < characters.size(); ++i) {
        SCOPED_TRACE(static_cast<uint32_t>(characters[i]));
        const int32_t texels = i == 0 ? 2 : 1;
        EXPECT_EQ(bold.glyphs[i].w, plain.glyphs[i].w + texels);
        EXPECT_EQ(bold.glyphs[i].shift, plain.glyphs[i].shift + texels);
        int32_t plainInk = 0, boldInk = 0;
        // Both calls fill in their ink counts here, which the next line needs; before this line
        // both counts are 0. An equal number of pieces means that no strokes have merged and none
        // has split.
        EXPECT_EQ(pieces(boldPage, bold.glyphs[i], &boldInk), pieces(plainPage, plain.glyphs[i], &plainInk));
        // More than a quarter more ink, in whole numbers: 50 texels give a limit of 250 / 4 = 62,
        // so the bold glyph needs at least 63.
        EXPECT_GT(boldInk, plainInk * 5 / 4);
    }
    // The font has one line height for all its glyphs, and it grows by the larger of the two
    // embolden values, 2, although four of the five characters take only 1.
    EXPECT_EQ(bold.lineHeight, plain.lineHeight + 2);
}

// Emboldened, a glyph's strokes grow into the gaps between them but close
// none: at one and a half and at twice the face's grid, a glyph keeps every
// counter the face drew (clear texels enclosed by ink) and none of its pieces
// of ink run together (the hash's bars, the percent's rings, the Q's tail).
TEST(PackContent, EmboldeningClosesNoGapBetweenStrokes) {
    const std::string unifont = "/usr/share/fonts/opentype/unifont/unifont.otf";
    if (!std::ifstream(unifont)) GTEST_SKIP() << "no " << unifont;
    const std::vector<char32_t> characters = {U'#', U'%', U'&', U'8', U'M', U'Q', U'W', U'a', U'e', U'm'};
    // Regions of a glyph's texels, ink (touching at a side or a corner) or
    // clear (touching at a side; the clear frame around the glyph joins the
    // clear texels open to the outside into one region).
    auto regions = [](const Pack::Image& page, const Pack::FontGlyph& g, bool ofInk) {
        // The frame is one clear texel on each side, so the glyph's own texels run from 1 to g.w
        // and from 1 to g.h. Without it, a glyph that touches the edges of its cell could cut the
        // outside into several regions, which would be counted like counters.
        const int32_t w = g.w + 2, h = g.h + 2;
        auto ink = [&](int32_t x, int32_t y) {
            return x >= 1 && y >= 1 && x <= g.w && y <= g.h && page.At(g.x + x - 1, g.y + y - 1)[3] != 0;
        };
        std::vector<uint8_t> seen(static_cast<size_t>(w) * h);
        int32_t count = 0;
        for (int32_t start = 0; start < w * h; ++start) {
            // One fill serves both kinds: a texel belongs to the region when its ink state equals
            // ofInk. A ring gives one region of ink and two clear ones, the outside and the
            // counter.
            if (ink(start % w, start / w) != ofInk || seen[start]) continue;
            ++count;
            std::vector<int32_t> stack{start};
            seen[start] = 1;
            while (!stack.empty()) {
                const int32_t x = stack.back() % w, y = stack.back() / w;
                stack.pop_back();
                for (int32_t ny = y - 1; ny <= y + 1; ++ny)
                    for (int32_t nx = x - 1; nx <= x + 1; ++nx) {
                        // The bounds must be tested before seen is indexed. ink() answers false
                        // outside the frame, which matches ofInk when clear regions are counted,
                        // so the state alone would not keep the fill inside.
                        if (nx < 0 || ny < 0 || nx >= w || ny >= h || ink(nx, ny) != ofInk) continue;
                        // Ink joins at corners, so clear texels may not. Otherwise the clear
                        // inside of a ring would leak out between two inked texels that touch only
                        // at a corner, and a closed counter would count as part of the outside.
                        if (!ofInk && nx != x && ny != y) continue;  // clear regions meet at a side only
                        if (!seen[static_cast<size_t>(ny) * w + nx]) {
                            seen[static_cast<size_t>(ny) * w + nx] = 1;
                            stack.push_back(ny * w + nx);
                        }
                    }
            }
        }
        return count;
    };
    for (const int32_t size : {24, 32}) {
        SCOPED_TRACE(size);
        Pack::Font plain, bold;
        Pack::Image plainPage, boldPage;
        char32_t missing = 0;
        std::string error;
        ASSERT_TRUE(Pack::RasteriseFace({unifont, size, 0, false, 0}, characters, &plain, &plainPage, &missing, &error));
        ASSERT_TRUE(Pack::RasteriseFace({unifont, size, 2, false, 1}, characters, &bold, &boldPage, &missing, &error));
        for (size_t i = 0; i < characters.size(); ++i) {
            SCOPED_TRACE(static_cast<uint32_t>(characters[i]));
            const Pack::FontGlyph &p = plain.glyphs[i], &b = bold.glyphs[i];
            // All ten characters take the Latin emboldening of 2; the value for the dense scripts
            // plays no part here.
            EXPECT_EQ(b.w, p.w + 2);
            // Fewer clear regions would mean that a counter has filled up. More are allowed, since
            // thicker strokes can also close off a bay from the outside. The ink regions below
            // must match exactly.
            EXPECT_GE(regions(boldPage, b, false), regions(plainPage, p, false)) << "a counter closed";
            EXPECT_EQ(regions(boldPage, b, true), regions(plainPage, p, true)) << "strokes run together";
        }
    }
}

TEST(PackContent, ASpriteIsPaintedAtItsTexelScaleAndKeepsItsNineSlice) {
    Pack::Content content = KitContent();
    // Written by the painter through its reference capture while AddContent runs, so it has its
    // value only after that call. A painter that is not run leaves 0, which fails the check for
    // 32.
    int32_t paintedWidth = 0;
    // The four numbers are left, top, right and bottom, all different so that two swapped borders
    // show up below. They are in the sprite's own units and come out unscaled, although the texel
    // scale is 2.
    content.sprites.push_back({"s_Frame", 1, {.width = 16, .height = 8, .texelScale = 2, .nineSlice = {3, 2, 4, 1},
                                              .paint = [&](Pack::Image& image, int32_t) {
                                                  paintedWidth = image.width;
                                                  image.FillRect(0, 0, image.width, image.height, 0xFFFFFFFF);
                                              }}});
    Pack::Game game;
    std::string error;
    ASSERT_TRUE(Pack::AddContent(content, EventsOf({"o_Kit"}), &game, &error)) << error;
    EXPECT_EQ(paintedWidth, 32);
    const Pack::Sprite& sprite = game.sprites[1];
    // The scale changes only the picture: 16 units at scale 2 are painted 32 texels wide, while
    // the sprite keeps its size of 16 x 8. frames[0] is the index of the page entry that holds the
    // larger picture.
    EXPECT_EQ(sprite.width, 16);
    EXPECT_EQ(sprite.height, 8);
    EXPECT_EQ(game.pageEntries[static_cast<size_t>(sprite.frames[0])].sourceWidth, 32);
    EXPECT_TRUE(sprite.hasNineSlice);
    EXPECT_EQ(sprite.nineSlice.left, 3);
    EXPECT_EQ(sprite.nineSlice.top, 2);
    EXPECT_EQ(sprite.nineSlice.right, 4);
    EXPECT_EQ(sprite.nineSlice.bottom, 1);
    // The kit's own sprite declares no borders and must not come out as a nine-slice.
    EXPECT_FALSE(game.sprites[0].hasNineSlice);
}

TEST(PackContent, AHollowNineSliceHidesItsCentreWhenItsCentreIsClear) {
    // A 16 x 8 frame with borders of 3: painted whole, or with its centre
    // (3..12 x 3..4) cleared.
    for (const bool clear : {true, false}) {
        Pack::Content content = KitContent();
        content.sprites.push_back({"s_Frame", 1, {.width = 16, .height = 8,
                                                  .nineSlice = {.left = 3, .top = 3, .right = 3, .bottom = 3,
                                                                .hollow = true},
                                                  .paint = [&](Pack::Image& image, int32_t) {
                                                      image.FillRect(0, 0, 16, 8, 0xFFFFFFFF);
                                                      // The centre is what the borders leave: 16 - 3 - 3 =
                                                      // 10 wide and 8 - 3 - 3 = 2 high, from (3, 3). The
                                                      // fill with 0 has to replace the white under it,
                                                      // because one texel left there stops the packing.
                                                      if (clear) image.FillRect(3, 3, 10, 2, 0);
                                                  }}});
        Pack::Game game;
        std::string error;
        // Kept in a variable because failure is the expected result of the second round: packing
        // succeeds just when the centre is clear.
        const bool packed = Pack::AddContent(content, EventsOf({"o_Kit"}), &game, &error);
        EXPECT_EQ(packed, clear) << error;
        if (clear) {
            EXPECT_EQ(game.sprites[1].nineSlice.tileModes[4], 4);  // the centre hidden
            EXPECT_EQ(game.sprites[1].nineSlice.tileModes[0], 0);
        } else {
            EXPECT_EQ(error, "sprite s_Frame is a hollow nine-slice with texels in its centre");
        }
    }
}

// A file holding the start of an Ogg Vorbis stream (the capture pattern and
// the identification header's tag), or bytes that are not one.
std::string OggFile(const testsupport::TempDir& dir, const char* name, bool vorbis) {
    // An Ogg page header with one segment is 28 bytes long, so the 4 bytes of OggS and 24 zeros
    // put the tag at the start of the first packet. The zeros need the counted constructor, as a
    // literal would end at the first of them.
    std::string bytes = vorbis ? std::string("OggS") + std::string(24, '\0') + "\x01vorbis" : std::string("RIFF");
    // Both kinds of file are filled up to 200 bytes, the size the sound test later expects to find
    // in the packed data.
    bytes.resize(200, '\0');
    const std::string path = (dir / name).string();
    // The stream is a temporary that closes at the end of the statement, so the file is complete
    // when its path is returned.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

TEST(PackContent, SoundsGetTheirKindAndTheirOggData) {
    const testsupport::TempDir dir("zentrik_pack_sound");
    const std::string ogg = OggFile(dir, "music.ogg", true);
    Pack::Content content = KitContent();
    // The groups are declared here because mus_Loaded names group 1. The other two sounds name
    // none and are expected in group 0.
    content.audioGroups = {{"audiogroup_default", 0, {}}, {"audiogroup_music", 1, {}}};
    content.sounds.push_back({"mus_Loaded", 1, {.group = zk::AudioGroupId{1}, .kind = Pack::SoundKind::OggOnLoad, .ogg = ogg}});
    content.sounds.push_back({"mus_Streamed", 2, {.kind = Pack::SoundKind::OggStreamed, .ogg = ogg}});
    Pack::Game game;
    std::string error;
    ASSERT_TRUE(Pack::AddContent(content, EventsOf({"o_Kit"}), &game, &error)) << error;
    ASSERT_EQ(game.sounds.size(), 3u);
    struct Case {
        uint32_t kind;
        int32_t group;
        const char* fileName;
    } cases[] = {{Pack::Sound::kWav, 0, ""}, {Pack::Sound::kOggOnLoad, 1, ""}, {Pack::Sound::kOggStreamed, 0, "mus_streamed.ogg"}};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(game.sounds[i].kind, cases[i].kind) << i;
        EXPECT_EQ(game.sounds[i].group, cases[i].group) << i;
        EXPECT_EQ(game.sounds[i].fileName, cases[i].fileName) << i;
    }
    // The sound decoded on load carries all 200 bytes inside the data file. The streamed one, made
    // from the same source, is written beside it and is the only entry StreamFiles returns.
    EXPECT_EQ(game.sounds[1].data.size(), 200u);
    EXPECT_EQ(std::string(game.sounds[1].data.begin(), game.sounds[1].data.begin() + 4), "OggS");
    ASSERT_EQ(Pack::StreamFiles(game).size(), 1u);
    EXPECT_EQ(Pack::StreamFiles(game)[0].name, "mus_streamed.ogg");
}

TEST(PackContent, ARoomRunsTheCreationCodeRegisteredForItsName) {
    Pack::Content content = KitContent();
    // The flag and the registered function have to agree: the room says that it has creation code,
    // and the function is found by the room's name. Either one without the other stops the
    // packing, as the next test shows.
    content.rooms[0].props.creationCode = true;
    content.rooms.push_back({"rm_Other", 1, {}});
    const std::vector<Pack::ContentRoomCode> code = Pack::RegisteredRoomCode("kit");
    ASSERT_EQ(code.size(), 1u);
    EXPECT_EQ(code[0].codeName, "zkc_Room_rm_Kit_Create");
    Pack::Game game;
    std::string error;
    ASSERT_TRUE(Pack::AddContent(content, EventsOf({"o_Kit"}), code, &game, &error)) << error;
    EXPECT_EQ(game.rooms[0].creationCode, code[0].codeIndex);
    // -1 stands for a room without creation code. It cannot be 0, since code indexes count from 0
    // and 0 can be a real function.
    EXPECT_EQ(game.rooms[1].creationCode, -1);
}

TEST(PackContent, RoomCreationCodeMissingOrWithoutItsRoomStopsTheStep) {
    // The code lists are made by hand and passed to AddContent in place of the registered ones, so
    // a fault can be staged without registering a faulty function in this program.
    const Pack::ContentRoomCode kit{"rm_Kit", 7, "zkc_Room_rm_Kit_Create"};
    const struct {
        const char* fault;
        bool declared;  // rm_Kit has creation code
        std::vector<Pack::ContentRoomCode> code;
        const char* message;
    } cases[] = {
        {"a room whose code is not registered", true, {},
         "room rm_Kit has creation code, but none is registered (ZK_ROOM_CREATION(rm_Kit))"},
        {"code for a room the content lacks", false, {{"rm_Gone", 8, "zkc_Room_rm_Gone_Create"}},
         "creation code zkc_Room_rm_Gone_Create is registered for room rm_Gone, which the content does not have"},
        {"code for a room without creation code", false, {kit},
         "creation code zkc_Room_rm_Kit_Create is registered for room rm_Kit, which has no creation code"},
        {"code registered twice", true, {kit, kit}, "room rm_Kit has its creation code registered twice"},
    };
    for (const auto& c : cases) {
        Pack::Content content = KitContent();
        content.rooms[0].props.creationCode = c.declared;
        Pack::Game game;
        std::string error;
        EXPECT_FALSE(Pack::AddContent(content, EventsOf({"o_Kit"}), c.code, &game, &error)) << c.fault;
        // The whole message is compared here, while the larger table of faults below looks only
        // for a part of it.
        EXPECT_EQ(error, c.message) << c.fault;
    }
}

TEST(PackContent, SettingsExtensionsAndBundleFilesReachTheGame) {
    Pack::Content content = KitContent();
    content.options = {.write = true, .arrayCopyOnWrite = false, .windowColour = 0x102030, .versionMajor = 1,
                       .versionMinor = 28, .versionBuild = 3, .versionRevision = 4};
    content.iniOptions = {{"Debug", "0"}};
    content.extensions.push_back({"Haptics", 0, {.functions = {{"Haptics_Ready"}}}});
    content.extensions.push_back(
        {"Board", 0, {.functions = {{"Board_Submit", {Pack::ExtensionKind::String, Pack::ExtensionKind::Number}},
                                    {"Board_Name", {}, Pack::ExtensionKind::String}}}});
    content.bundleFiles.push_back({"clips/intro.mp4", [] { return std::vector<uint8_t>{1, 2, 3}; }});
    Pack::Game game;
    std::string error;
    ASSERT_TRUE(Pack::AddContent(content, EventsOf({"o_Kit"}), &game, &error)) << error;

    EXPECT_TRUE(game.options.write);
    // Bit 29 goes with arrayCopyOnWrite, which was set to false above, so it must be clear.
    EXPECT_EQ(game.options.flags & (1ull << 29), 0u);
    EXPECT_EQ(game.options.windowColour, 0x102030u);
    // The version numbers reach the game as constants in text form. The vectors are compared
    // whole, so the order and the absence of further constants are checked too.
    const std::vector<std::pair<std::string, std::string>> version = {
        {"@@VersionMajor", "1"}, {"@@VersionMinor", "28"}, {"@@VersionBuild", "3"}, {"@@VersionRevision", "4"}};
    EXPECT_EQ(game.options.constants, version);

    // Ids count over every extension; kinds as declared, a number unless given.
    ASSERT_EQ(game.extensions.size(), 2u);
    const Pack::ExtensionFunction& submit = game.extensions[1].files[0].functions[0];
    EXPECT_EQ(game.extensions[1].className, "Board");
    EXPECT_EQ(submit.name, "Board_Submit");
    EXPECT_EQ(submit.externalName, "Board_Submit");
    // Haptics_Ready of the first extension takes 1, so Board's first function gets 2. Counting
    // anew in each extension would give both the same id.
    EXPECT_EQ(submit.id, 2);
    // String is written as 1 and Number as 2. Board_Submit declares no return kind and gets 2, the
    // number; Board_Name declares String and gets 1.
    EXPECT_EQ(submit.argumentTypes, (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(submit.returnType, 2);
    EXPECT_EQ(game.extensions[1].files[0].functions[1].returnType, 1);
    // The content's own options come first under the heading, then the number of extensions, then
    // one numbered line for each, counted from 0 in the order they were added.
    EXPECT_EQ(Pack::OptionsIniText(game),
              "[iOS]\nDebug=0\nQBNumExtensionClasses=2\nQBExtensionClass0=Haptics\nQBExtensionClass1=Board\n");

    ASSERT_EQ(game.bundleFiles.size(), 1u);
    EXPECT_EQ(game.bundleFiles[0].name, "clips/intro.mp4");
    EXPECT_EQ(game.bundleFiles[0].bytes, (std::vector<uint8_t>{1, 2, 3}));
}

TEST(PackContent, EachFaultStopsThePackingStepNamingTheAsset) {
    struct Case {
        const char* fault;
        std::function<void(Pack::Content&, std::vector<Pack::ContentEvent>&)> make;
        const char* message;
    };
    using Events = std::vector<Pack::ContentEvent>;
    // The kit fills index 0 of sprites, sounds, objects and rooms, and the cases build on that. A
    // sprite added at 0 collides with s_Kit; a sound added at 3 leaves 1 and 2 empty, and the
    // message names the lower one. The kit has no fonts, so a lone font at 2 is reported for index
    // 0.
    const Case cases[] = {
        {"an event for an object the content lacks",
         [](Pack::Content&, Events& e) { e.push_back({"o_Ghost", EVENT_STEP, 0, 0, "zkc_Object_o_Ghost_Step_0"}); },
         "event zkc_Object_o_Ghost_Step_0 is registered for object o_Ghost, which the content does not have"},
        {"an index taken twice",
         [](Pack::Content& c, Events&) { c.sprites.push_back({"s_Other", 0, {.width = 2, .height = 2}}); },
         "sprite index 0 is taken twice: s_Kit and s_Other"},
        {"an index left without an asset",
         [](Pack::Content& c, Events&) { c.sounds.push_back({"snd_Far", 3, {.wav = [] { return Pack::ToneWav(1, 0); }}}); },
         "sound index 1 has no asset"},
        {"a name used by two kinds",
         [](Pack::Content& c, Events&) { c.rooms.push_back({"s_Kit", 1, {}}); },
         "asset name s_Kit is used twice: sprite 0 and room 1"},
        {"a reference to a missing sprite",
         [](Pack::Content& c, Events&) { c.objects[0].props.mask = zk::SpriteId{4}; },
         "object o_Kit names sprite index 4, which has no asset"},
        {"a room placing a missing object",
         [](Pack::Content& c, Events&) { c.rooms[0].props.layers[0].instances.push_back({zk::ObjectId{9}, 0, 0}); },
         "room rm_Kit layer Instances names object index 9, which has no asset"},
        {"a collision with a missing object",
         [](Pack::Content&, Events& e) { e.push_back({"o_Kit", EVENT_COLLISION, 5, 0, "zkc_Object_o_Kit_Collision_5"}); },
         "event zkc_Object_o_Kit_Collision_5 collides with object index 5"},
        {"an event defined twice",
         [](Pack::Content&, Events& e) { e.push_back(e.front()); },
         "is defined twice"},
        {"a sound without data",
         [](Pack::Content& c, Events&) { c.sounds[0].props.wav = nullptr; },
         "sound snd_Kit has no sound data"},
        {"an Ogg sound without a file",
         [](Pack::Content& c, Events&) { c.sounds[0].props = {.kind = Pack::SoundKind::OggOnLoad}; },
         "sound snd_Kit has no sound data"},
        {"a WAV sound given an Ogg file too",
         [](Pack::Content& c, Events&) { c.sounds[0].props.ogg = "music.ogg"; },
         "sound snd_Kit has data its kind does not use"},
        {"a WAV sound whose image is not 16-bit PCM",
         [](Pack::Content& c, Events&) {
             c.sounds[0].props.wav = [] {
                 std::vector<uint8_t> wav = Pack::ToneWav(440.0f, 0.1f);
                 // The field is two bytes, low byte first, at offset 34 of the header. Changing
                 // the low byte from 16 to 8 is enough, and the rest of the image stays as ToneWav
                 // made it, so only the sample size is at fault.
                 wav[34] = 8;  // bits per sample
                 return wav;
             };
         },
         "sound snd_Kit is not a 16-bit PCM WAV image"},
        {"an Ogg file the build did not make",
         [](Pack::Content& c, Events&) { c.sounds[0].props = {.kind = Pack::SoundKind::OggOnLoad, .ogg = "/nonexistent/music.ogg"}; },
         "sound snd_Kit cannot read its Ogg file /nonexistent/music.ogg"},
        {"an Ogg file that holds no Vorbis stream",
         [](Pack::Content& c, Events&) {
             // Static, because the file is read only after this function has returned. An ordinary
             // local would take the folder with it, and the case would end in the message about an
             // Ogg file that cannot be read.
             static const testsupport::TempDir dir("zentrik_pack_sound");
             c.sounds[0].props = {.kind = Pack::SoundKind::OggStreamed, .ogg = OggFile(dir, "damaged.ogg", false)};
         },
         "is not an Ogg Vorbis file"},
        {"an extension function declared twice",
         [](Pack::Content& c, Events&) {
             // Function names are shared by all extensions, so the same name in two of them is a
             // fault. The message names the later extension first and then the one that had the
             // name before it.
             c.extensions.push_back({"Haptics", 0, {.functions = {{"Ready"}}}});
             c.extensions.push_back({"Board", 0, {.functions = {{"Ready"}}}});
         },
         "extension Board declares function \"Ready\", which extension Haptics declares too"},
        {"a bundle file name the bundle mapping cannot find",
         [](Pack::Content& c, Events&) { c.bundleFiles.push_back({"Clips/Intro.mp4", [] { return std::vector<uint8_t>{1}; }}); },
         "bundle file \"Clips/Intro.mp4\" needs a relative lower-case name of its own"},
        {"a bundle file outside the bundle",
         [](Pack::Content& c, Events&) { c.bundleFiles.push_back({"../x.mp4", [] { return std::vector<uint8_t>{1}; }}); },
         "bundle file \"../x.mp4\" needs a relative lower-case name of its own"},
        {"a bundle file its maker fails",
         [](Pack::Content& c, Events&) { c.bundleFiles.push_back({"x.mp4", [] { return std::vector<uint8_t>{}; }}); },
         "bundle file x.mp4 could not be made"},
        {"a texture page too small",
         [](Pack::Content& c, Events&) { c.texturePageSize = 8; },
         "the texture page size 8 is not 16 to 8192"},
        {"a font with no characters",
         [](Pack::Content& c, Events&) { c.fonts.push_back({"fnt_Kit", 0, {.first = 'b', .last = 'a'}}); },
         "font fnt_Kit needs a cell of 1 to 256 pixels a side and first <= last"},
        {"a tilemap without its tile set",
         [](Pack::Content& c, Events&) {
             // The kit has no tile sets, so index 0 is free and the reference leads nowhere.
             c.rooms[0].props.layers.push_back({.name = "Walls", .kind = Pack::LayerKind::Tilemap, .tileset = zk::TileSetId{0}});
         },
         "room rm_Kit layer Walls names tile set index 0, which has no asset"},
        {"a tilemap whose cells do not fill its map",
         [](Pack::Content& c, Events&) {
             // The tile set is there and the tile numbers 1 and 0 are below its 2 tiles, so only
             // the count is wrong: a map of 2 x 2 needs 4 cells and gets 3.
             c.tileSets.push_back({"ts_Kit", 0, {.tiles = 2}});
             c.rooms[0].props.layers.push_back({.name = "Walls", .kind = Pack::LayerKind::Tilemap,
                                                .tileset = zk::TileSetId{0}, .mapWidth = 2, .mapHeight = 2, .cells = {1, 0, 1}});
         },
         "room rm_Kit layer Walls has 3 cells for a map of 2 x 2"},
        {"a tilemap cell past the tile set's tiles",
         [](Pack::Content& c, Events&) {
             // With 2 tiles, the numbers 0 and 1 are valid. The top bits of a cell hold flags such
             // as the flip, so the check has to take them off before it compares: 0x10000002 is
             // reported as tile 2, not as a huge number.
             c.tileSets.push_back({"ts_Kit", 0, {.tiles = 2}});
             c.rooms[0].props.layers.push_back({.name = "Walls", .kind = Pack::LayerKind::Tilemap,
                                                .tileset = zk::TileSetId{0}, .mapWidth = 1, .mapHeight = 1,
                                                .cells = {0x10000002u}});  // flipped tile 2
         },
         "room rm_Kit layer Walls uses tile 2 of tile set ts_Kit, which has 2"},
        {"a path of an unknown kind",
         [](Pack::Content& c, Events&) { c.paths.push_back({"pth_Kit", 0, {.kind = 2}}); },
         "path pth_Kit needs kind 0 (straight) or 1 (smooth) and a precision of 0 to 8"},
        {"a sprite of no texels",
         [](Pack::Content& c, Events&) { c.sprites[0].props.texelScale = 0; },
         "sprite s_Kit needs a texel scale of at least 1"},
        {"a font index left without an asset",
         [](Pack::Content& c, Events&) { c.fonts.push_back({"fnt_Far", 2, {}}); },
         "font index 0 has no asset"},
        {"a character the face lacks",
         [](Pack::Content& c, Events&) {
             // Locale 7 is the file zh_cn.csv, and FaceFont(7) draws its text alone. The message
             // is about 你, the first character of that text, by code point and as itself.
             c.texts.directory = TextsFolder("chinese", [](int32_t locale) { return locale == 7 ? "你好" : "HI"; });
             c.fonts.push_back({"fnt_Face", 0, FaceFont(7)});
         },
         "font fnt_Face: the face /usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf has no glyph for the "
         "character U+4F60 \"你\", which hello in zh_cn.csv needs"},
        {"a face that cannot be read",
         [](Pack::Content& c, Events&) {
             c.fonts.push_back({"fnt_Face", 0, {.faceFile = "/nonexistent/face.ttf", .pixelSize = 12}});
         },
         "font fnt_Face: cannot read the face /nonexistent/face.ttf at 12 px"},
        {"a key without a translation",
         [](Pack::Content& c, Events&) {
             // The es file then holds "hello," with nothing after the comma: the key is there but
             // its text is empty, which counts as missing.
             c.texts.directory = TextsFolder("untranslated", [](int32_t locale) { return locale == 3 ? "" : "HI"; });
         },
         "the game's texts: key hello has no text in es.csv (locale es)"},
        {"a | in a text",
         [](Pack::Content& c, Events&) {
             // The packed table puts a | between its columns, so a text holding one would push the
             // later locales into the wrong column. The line number in the message counts from 1.
             c.texts.directory = TextsFolder("bar", [](int32_t locale) { return locale == 5 ? "A|B" : "HI"; });
         },
         "the game's texts: key hello in it.csv line 1 holds a \"|\""},
        {"a locale file that is missing",
         [](Pack::Content& c, Events&) {
             // All twelve files are written first and one is then taken away, so the other eleven
             // are in order. The file is called ko.csv, while the message uses the locale's name,
             // kr.
             c.texts.directory = TextsFolder("missing", [](int32_t) { return "HI"; });
             std::filesystem::remove(std::filesystem::path(c.texts.directory) / "ko.csv");
         },
         "the game's texts: cannot read the texts of locale kr"},
    };
    for (const Case& c : cases) {
        // Each case starts from a new kit, so faults do not add up. The edit must leave exactly
        // one fault, since error carries a single message and a second fault could be the one
        // reported.
        Pack::Content content = KitContent();
        Events events = EventsOf({"o_Kit"});
        c.make(content, events);
        Pack::Game game;
        std::string error;
        EXPECT_FALSE(Pack::AddContent(content, events, &game, &error)) << c.fault;
        // A part of the message is enough, because some cases give only its end, such as "is
        // defined twice".
        EXPECT_NE(error.find(c.message), std::string::npos) << c.fault << ": " << error;
    }
}

}  // namespace
