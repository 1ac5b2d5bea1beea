// The character, saw-blade and background catalogues: names and sprites by
// index (outside the catalogue: the random choice), the golden goose's
// particles on the bus, the saw blades' launch speeds, spawn frames and
// random choice.
#include "game/progression/ProgressionTestSupport.h"

#include "widgets/Widgets.h"

#include <cmath>
#include <set>

namespace {

using namespace progressiontest;

// Each test gets a game of its own without audio, on the state that neither steps nor moves room,
// so only the test's own calls change the catalogues or post messages it counts.
struct HarnessProgressionCatalogues : ::testing::Test {
    GameHarness game{{{"ZENTRIK_START_STATE", StartSetting().c_str()}, {"ZENTRIK_BUS_LOG", "1"}}, "-noaudio"};
    void SetUp() override {
        ASSERT_TRUE(game.Started()) << game.Error();
        // Two frames bring the test state in place. Whatever was recorded by then is dropped,
        // since the tests count messages from zero.
        game.Frames(2);
        Messages().clear();
    }
    // Runs a one-argument script and gives its result as text. It hides the shared helper of the
    // same name inside the fixture, hence the qualified call.
    std::string Text(CompiledScriptFunction script, double arg) { return entitiestest::Text(Script(script, {Value(arg)})); }
    // The game's own text for a key, so expected names follow the loaded language instead of being
    // spelled out here.
    std::string Key(const char* key) { return entitiestest::Text(Script(zkc_Script_get_text, {Value::String(key)})); }
};

TEST_F(HarnessProgressionCatalogues, NamesAndSpritesByIndex) {
    struct Name {
        CompiledScriptFunction script;
        double index;
        const char* key;
    } names[] = {
        {zkc_Script_get_character_display_name, -1, "random"},   {zkc_Script_get_character_display_name, 5, "name_nerd"},
        {zkc_Script_get_character_display_name, 60, "random"},   {zkc_Script_get_character_display_name, 23, "name_abottleofwater"},
        {zkc_Script_get_sawblade_display_name, -1, "random"},    {zkc_Script_get_sawblade_display_name, -2, "everything"},
        {zkc_Script_get_sawblade_display_name, 9, "sawname_8ball"}, {zkc_Script_get_background_display_name, -1, "random"},
        {zkc_Script_get_background_display_name, 13, "bg_doggopark"}, {zkc_Script_get_background_display_name, 22, "random"},
    };
    for (const Name& n : names) {
        EXPECT_EQ(Text(n.script, n.index), Key(n.key)) << n.key;
        // Without this, a key whose text came back empty would match an equally empty name and the
        // row would pass.
        EXPECT_FALSE(Key(n.key).empty()) << n.key;
    }
    EXPECT_EQ(Script(zkc_Script_get_character_asset_name, {Value(-1.0)}).Real(), -4);
    // The last character is 44, so 45 is the first index past the end; it gives the same -4 as the
    // random choice.
    EXPECT_EQ(Script(zkc_Script_get_character_asset_name, {Value(45.0)}).Real(), -4);
    EXPECT_EQ(Text(zkc_Script_get_character_asset_name, 44), "MrGlitch");
    struct Number {
        CompiledScriptFunction script;
        double index, value;
    } numbers[] = {
        {zkc_Script_get_sawblade_sprite, -1, -4},  {zkc_Script_get_sawblade_sprite, -2, -4},
        {zkc_Script_get_sawblade_sprite, 0, 456},  {zkc_Script_get_sawblade_sprite, 44, 264},
        {zkc_Script_get_sawblade_rotation_speed, -1, 0}, {zkc_Script_get_sawblade_rotation_speed, 31, 250},
    };
    for (const Number& n : numbers) EXPECT_EQ(Script(n.script, {Value(n.index)}).Real(), n.value) << n.index;
    const Value blades = game.Global("vudirivud");
    // In an entry, slot 1 holds the normal sprite and slot 2 the sudden-death one. As 506 is never
    // in slot 1, it cannot overwrite a normal sprite's speed in the map below.
    for (int i = 0; i < 45; ++i) {
        const Value entry = zk::At(blades, i);
        EXPECT_EQ(zk::At(entry, 2).Real(), 506) << i;  // the sudden-death sprite only there
        EXPECT_NE(zk::At(entry, 1).Real(), 506) << i;
        EXPECT_EQ(zk::At(entry, 4).Real(), 800) << i;
    }
    // Launch speeds: the 45 sprites at 100, the sudden-death sprite at 125.
    const Value map = game.Call("ds_map_create");
    Script(zkc_Script_populate_vudirivud_speed, {map});
    // 45 different normal sprites plus the one key 506 that all entries share make 46; two blades
    // with the same sprite would give fewer.
    EXPECT_EQ(game.Call("ds_map_size", {map}).Real(), 46);
    EXPECT_EQ(game.Call("ds_map_find_value", {map, Value(506.0)}).Real(), 125);
    EXPECT_EQ(game.Call("ds_map_find_value", {map, Value(201.0)}).Real(), 100);
    game.Call("ds_map_destroy", {map});
    // ... read from the entries: an entry given other sprites launches those.
    Value entry3 = zk::At(blades, 3);
    const Value sprite3 = zk::At(entry3, 1);
    // The map should now hold 77 at 100 and 78 at 125. The old sprite must be gone from it, which
    // a fixed list of speeds would fail.
    zk::Store(entry3, 1, zk::SpriteId{77}.AsValue());
    zk::Store(entry3, 2, zk::SpriteId{78}.AsValue());
    const Value edited = game.Call("ds_map_create");
    Script(zkc_Script_populate_vudirivud_speed, {edited});
    EXPECT_EQ(Show(game, game.Call("ds_map_find_value", {edited, Value(77.0)})), "100");
    EXPECT_EQ(Show(game, game.Call("ds_map_find_value", {edited, Value(78.0)})), "125");
    EXPECT_EQ(game.Call("ds_map_find_value", {edited, sprite3}).Kind(), static_cast<uint32_t>(KIND_UNDEFINED));
    game.Call("ds_map_destroy", {edited});
    // Puts the entry back as it was; 506 is the value the loop above found in slot 2.
    zk::Store(entry3, 1, sprite3);
    zk::Store(entry3, 2, zk::SpriteId{506}.AsValue());
    // Every background row has tiles of its own.
    const Value rows = game.Global("backgrounds");
    EXPECT_EQ(game.Call("array_length", {rows}).Real(), 22);
    Value tiles = game.Member(zk::At(rows, 0), "checkeredSprites");
    // Overwrites the first tile of row 0 only. If the rows shared one array, row 1 would now begin
    // with 0 instead of 12.
    zk::Store(tiles, 0, Value(0.0));
    EXPECT_EQ(Show(game, game.Member(zk::At(rows, 1), "checkeredSprites")), "[12,13,14,15,9]");
}

// The character unit's start-up code makes 45 placeholders and the catalogue
// is built into that same array; the background unit's start-up code binds
// its functions under their global names.
TEST_F(HarnessProgressionCatalogues, StartUpCodeOfTheCharacterAndBackgroundUnits) {
    // Running the start-up code again replaces the built catalogue with zeros, which gives the
    // next call placeholders to fill.
    Script(zkc_GlobalScript_characters);
    const Value placeholders = game.Global("characters");
    ASSERT_EQ(placeholders.Kind(), static_cast<uint32_t>(KIND_ARRAY));
    EXPECT_EQ(game.Call("array_length", {placeholders}).Real(), 45);
    EXPECT_EQ(Show(game, zk::At(placeholders, 0)), "0");
    Script(zkc_Script_init_character_names);
    // Compares the array pointers, not the contents: a new array with the right entries would
    // fail.
    EXPECT_EQ(game.Global("characters").pArray, placeholders.pArray) << "entries replaced, the array kept";
    EXPECT_EQ(Text(zkc_Script_get_character_display_name, 5), Key("name_nerd"));
    for (const char* name : {"get_background_display_name", "is_random_background_excluded",
                             "are_all_valid_backgrounds_excluded", "background_get_random_unlocked", "draw_background"})
        EXPECT_TRUE(static_cast<bool>(game.Call("variable_global_exists", {Value::String(name)}))) << name;
    // Calls the function through its global with the argument array [-1], so the global has to
    // hold something callable, not merely exist.
    EXPECT_EQ(entitiestest::Text(game.Call("method_call", {game.Global("get_background_display_name"),
                                                          game.Call("array_create", {Value(1.0), Value(-1.0)})})),
              Key("random"));
}

TEST_F(HarnessProgressionCatalogues, TheGoldenGoosePostsAParticleEveryTenthOfASecondOfDrawing) {
    game.SetGlobal("dt", Value(1.0 / 60));
    auto draw = [&](double index) {
        Script(zkc_Script_character_post_draw, {Value(index), Value(50.0), Value(100.0), spr::s_GeneralGingerIdle.AsValue(),
                                                Value(0.0), Value(1.0), Value(0.0), Value(0.0), Value(1.0)});
    };
    // The goose is 43. Its neighbour 42, an ordinary character and indexes on both sides of the
    // catalogue must post nothing.
    for (double index : {0.0, 42.0, -1.0, 70.0}) draw(index);
    game.Frames(1);
    EXPECT_TRUE(entitiestest::MessagesOf(24).empty());
    // 60 draws of 1/60 s make one second, so ten particles are due. Nine also pass, because the
    // summed fractions can end just short of the last tenth.
    for (int i = 0; i < 60; ++i) {
        game.SetGlobal("dt", Value(1.0 / 60));
        draw(43);
    }
    // Posted messages reach the test state when a frame runs, so they are read only after this.
    game.Frames(1);
    const auto particles = entitiestest::MessagesOf(24);
    EXPECT_GE(particles.size(), 9u);
    EXPECT_LE(particles.size(), 10u);
    // The particle keeps the drawn x and sits 7 above the drawn y of 100.
    for (const auto& m : particles) EXPECT_EQ(entitiestest::Fields(game, m, {"x", "y"}), "50,93");
    Messages().clear();
    game.SetGlobal("dt", Value(0.5));
    // Each draw covers 0.5 s, or five tenths, yet three draws must give 3 particles and not 15.
    for (int i = 0; i < 3; ++i) draw(43);  // never more than one a call
    game.Frames(1);
    EXPECT_EQ(entitiestest::MessagesOf(24).size(), 3u);
}

TEST_F(HarnessProgressionCatalogues, SawBladeRandomChoiceAndSpawnFrames) {
    const Value save = Save(game);
    struct Case {
        const char* unlocked;
        const char* excluded;
        std::set<double> results;
        bool alternate;
    } cases[] = {
        {"[0]", "[]", {0}, false},
        {"[0,9]", "[]", {0, 9}, true},
        {"[0,9]", "[0,9]", {0}, false},
        {"[3,9]", "[3,9]", {0}, false},
    };
    for (const Case& c : cases) {
        SetJson(game, save, "unlockedVudirivud", c.unlocked);
        SetJson(game, save, "excludedVudirivud", c.excluded);
        std::set<double> got;
        double previous = -1;
        for (int i = 0; i < 30; ++i) {
            const double r = Script(zkc_Script_sawblade_get_random_unlocked).Real();
            // A draw must differ from the one before when two blades are open, so 0 and 9
            // alternate. With one candidate repeats are unavoidable, hence the flag; the first
            // draw has nothing to compare with.
            if (c.alternate && i > 0) { EXPECT_NE(r, previous); }
            previous = r;
            got.insert(r);
        }
        EXPECT_EQ(got, c.results) << c.unlocked << " " << c.excluded;
    }
    const Value saw = entitiestest::Create(game, obj::o_Saw, 70, 50);
    struct Pick {
        CompiledScriptFunction pick;
        std::set<double> frames;
    } picks[] = {{zkc_Script_sawblade_pick_frame_of_four, {0, 2, 3, 4}}, {zkc_Script_sawblade_pick_frame_of_three, {0, 2, 3}}};
    for (const auto& [pick, frames] : picks) {
        entitiestest::Set(game, saw, "sprite_index", zk::SpriteId{335}.AsValue());  // five frames
        // Frame 4 has to exist, or the picks could not be told apart by index.
        ASSERT_GE(game.Call("sprite_get_number", {zk::SpriteId{335}.AsValue()}).Real(), 5);
        std::set<double> got;
        // Were the four frames equally likely, 80 picks would miss one with a chance of about 4 x
        // 0.75^80, under one in a billion.
        for (int i = 0; i < 80; ++i) {
            Script(pick, {saw});
            got.insert(std::floor(game.Member(saw, "image_index").Real()));
        }
        // Equal sets also prove that frame 1 was not picked by either script, nor frame 4 by the
        // second.
        EXPECT_EQ(got, frames);
    }
}

}  // namespace
