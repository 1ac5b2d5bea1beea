// The play-background catalogue (22 rows: key, colours, scenery sprites,
// bars, the menus' checkered tiles) and its random choice. An index outside
// the catalogue reads as the random choice (-1).
#include "content/Game_Assets.h"
#include "framework/Framework.h"
#include "progression/Progression.h"
#include "widgets/Widgets.h"

#include <cmath>
#include <cstdint>
#include <vector>

// Builds the global array of play backgrounds once from a constant table, then answers questions
// about it by index. The global script turns the table's rows into script structs, adds sprites
// and effect methods to them, and publishes the array and the functions under global names. The
// random choice filters the indexes through the unlock check and the player's exclusion list in
// saveData, then draws one. The index of the last draw is the only mutable state kept in C++. Name
// lookups read the constant table directly, so they do not depend on the global array.
ZK_VARIABLE(backgrounds)
ZK_VARIABLE(saveData)
ZK_VARIABLE(excludedBackgrounds)
ZK_VARIABLE(unlockedBackgrounds)
ZK_VARIABLE(key)
ZK_VARIABLE(cloudColor)
ZK_VARIABLE(bgColor)
ZK_VARIABLE(bgSprite)
ZK_VARIABLE(bgTile)
ZK_VARIABLE(scoreColor)
ZK_VARIABLE(barColor)
ZK_VARIABLE(warningColor)
ZK_VARIABLE(barOffset)
ZK_VARIABLE(barScale)
ZK_VARIABLE(bgFxFunc)
ZK_VARIABLE(bgFxFunc2)
ZK_VARIABLE(bgFxFunc3)
ZK_VARIABLE(suddenDeathSprite)
ZK_VARIABLE(checkeredSprites)
ZK_VARIABLE(checkeredSpriteNames)
ZK_VARIABLE(get_background_display_name)
ZK_VARIABLE(is_random_background_excluded)
ZK_VARIABLE(are_all_valid_backgrounds_excluded)
ZK_VARIABLE(background_get_random_unlocked)
ZK_VARIABLE(draw_background)
ZK_FUNCTION(irandom)
ZK_FUNCTION(array_length)

using zk::Value;

namespace {

// Two-element members become two-element script arrays in the same order. Colours follow
// GameMaker's 0xBBGGRR layout, so 0x3046C8 is red 200, green 70, blue 48.
struct Row {
    const char* key;
    uint32_t cloud[2], bg[2], score[2], bar[2], warning;
    int32_t sprite[2];
    int32_t tile;  // -4: none
    double barOffset, barScale;
};

constexpr uint32_t kDark = 0x1A1A1A, kDeep = 0x1D2A78, kScoreSd = 0x3046C8, kBarSd = 0x1B276E;
// A row's position is its index everywhere: the effects table below names rows by number, and the
// exclusion list is compared with the same numbers. Inserting or reordering rows would move
// effects and saved exclusions to other backgrounds; a row added at the end disturbs neither.
constexpr Row kRows[] = {
    {"bg_classic", {0x3046C8, kDark}, {0xE3E3E3, kDeep}, {0x3046C8, kScoreSd}, {0xC7CFC4, kBarSd}, 0x3046C8, {52, 53}, -4, 0, 1},
    {"bg_cityscape", {0x44373C, kDark}, {0xE4C5B4, kDeep}, {0x6040AE, kScoreSd}, {0xBABF89, kBarSd}, 0x6040AE, {33, 34}, -4, -9, 1.1},
    {"bg_beach", {0xB09686, kDark}, {0xB5B5FC, kDeep}, {0x967562, kScoreSd}, {0xA1A5F3, kBarSd}, 0x967562, {29, 30}, -4, 0, 1},
    {"bg_rocky", {0x3C5DD6, kDark}, {0x8DD1EF, kDeep}, {0x3C5DD6, kScoreSd}, {0x97B8F1, kBarSd}, 0x3C5DD6, {55, 56}, 57, 0, 1},
    {"bg_monogreen", {0x30392D, kDark}, {0x475A3E, kDeep}, {0x30392D, kScoreSd}, {0x5C7D4E, kBarSd}, 0x30392D, {50, 51}, -4, 0, 1},
    {"bg_desert", {0xCCE4FF, kDark}, {0x6EA1E8, kDeep}, {0xCCE4FF, kScoreSd}, {0x6697E0, kBarSd}, 0xCCE4FF, {35, 36}, -4, -30, 1.2},
    {"bg_lioncity", {0x3629E6, kDark}, {0xF7F7F7, kDeep}, {0x534BDE, kScoreSd}, {0xBFBDDC, kBarSd}, 0x1A1A1A, {48, 49}, -4, 0, 1.5},
    {"bg_monoblu", {0x3D361E, kDark}, {0x665B32, kDeep}, {0x3D361E, kScoreSd}, {0x7E703E, kBarSd}, 0x3D361E, {50, 51}, -4, 0, 1},
    {"bg_forest", {0xBADDEC, kDark}, {0x8E9864, kDeep}, {0xBADDEC, kScoreSd}, {0x909256, kBarSd}, 0xBADDEC, {43, 44}, -4, 0, 1.2},
    {"bg_holidays", {0xE4E9F2, kDark}, {0x4D3231, kDeep}, {0xC0BDD2, kScoreSd}, {0x5F4441, kBarSd}, 0xE4E9F2, {45, 46}, -4, 0, 1},
    {"bg_starfield", {0x69564A, kDark}, {0x3F3832, kDeep}, {0xC9C7BC, kScoreSd}, {0x4F443B, kBarSd}, 0xC9C7BC, {42, 42}, -4, 0, 1},
    {"bg_underwater", {0xC9C7BC, kDark}, {0xAD8162, kDeep}, {0xC9C7BC, kScoreSd}, {0xA9714B, kBarSd}, 0xC9C7BC, {42, 42}, -4, 0, 1},
    {"bg_candyworld", {0xBC7FCA, kDark}, {0xC1DFF1, kDeep}, {0xD99DD7, kScoreSd}, {0x80C3C3, kBarSd}, 0xC1DFF1, {108, 109}, -4, 0, 1.45},
    {"bg_doggopark", {0xE3E3E3, kDark}, {0xEBC091, kDeep}, {0xE3E3E3, kScoreSd}, {0x34AF5B, kBarSd}, 0xE3E3E3, {183, 184}, -4, 0, 1},
    {"bg_bleakwood", {0x3B3B71, kDark}, {0x7C7C7C, kDeep}, {0x3B3B71, kScoreSd}, {0x6F6F6F, kBarSd}, 0x1A1A1A, {31, 32}, -4, 0, 1},
    {"bg_trainingground", {0x1A1A1A, kDark}, {0xE3E3E3, kDeep}, {0x1A1A1A, kScoreSd}, {0xB4B4B4, 0x182465}, 0x1A1A1A, {63, 64}, 530, 0, 1},
    {"bg_rooftop", {0x3046C8, kDark}, {0xF9F7D4, 0x1E2F83}, {0x3046C8, kScoreSd}, {0xB4B4B4, 0x182465}, 0x3046C8, {58, 59}, -4, 0, 1},
    {"bg_gingerbread", {0x7D92FF, kDark}, {0x7DD4FF, kDeep}, {0x7D92FF, 0x1A1A1A}, {0x7DC9FF, kBarSd}, 0x1A1A1A, {225, 226}, -4, 0, 1},
    {"bg_scoringgauge", {0x3046C8, kDark}, {0x9AB78E, 0x1D2B7B}, {0x3046C8, kScoreSd}, {0xB3C3AC, 0x182465}, 0x3046C8, {42, 42}, -4, 0, 0.35},
    {"bg_dinoplace", {0x244ED3, kDark}, {0x87CEC7, 0x1D2B7B}, {0x244ED3, 0x1A1A1A}, {0x4EB5E0, 0x182465}, 0x87CEC7, {37, 38}, -4, -30, 1},
    {"bg_castle", {0x63627A, kDark}, {0xD8F2DF, 0x1E2F83}, {0x7F88B4, 0x1A1A1A}, {0xCDE1C1, 0x1D2B7B}, 0x7F88B4, {111, 112}, -4, 0, 1},
    {"bg_terra", {0x7A4986, kDark}, {0xE3E3E3, 0x2C2032}, {0x353FA9, 0x1A1A1A}, {0x7B5C59, 0x1D2B7B}, 0x3046C8, {42, 42}, -4, 0, 1},
};
constexpr int32_t kBackgroundCount = static_cast<int32_t>(sizeof(kRows) / sizeof(kRows[0]));

// Makes a new array on each call, so no two members or rows share one and a script changing one
// colour pair leaves the others alone.
Value Pair(double a, double b) {
    Value pair = zk::NewArray();
    zk::Store(pair, 0, a);
    zk::Store(pair, 1, b);
    return pair;
}
// Like Pair, but wraps the ids as sprite values instead of storing plain numbers.
Value SpritePair(const int32_t (&s)[2]) {
    Value pair = zk::NewArray();
    zk::Store(pair, 0, zk::SpriteId{s[0]}.AsValue());
    zk::Store(pair, 1, zk::SpriteId{s[1]}.AsValue());
    return pair;
}

// With 22 rows, 21 gives 21, while 22, 2.5, -4 and NaN give -1. The checks come before the cast
// because casting NaN or an out-of-range double to an integer is undefined in C++.
int32_t IndexOf(const Value& v) {
    const double d = v.Real();
    if (!std::isfinite(d) || d != std::floor(d) || d < 0 || d >= kBackgroundCount) return -1;
    return static_cast<int32_t>(d);
}

// Anything that is not an array counts as empty, so a loop over a list that was never set runs
// zero times.
int32_t Length(zk::Call& fn, const Value& list) {
    return list.Kind() == KIND_ARRAY ? fn.call(fun::array_length, list).Int() : 0;
}

// Starts at -1, which equals no candidate, so the first draw is never rejected. It is not written
// to the save data.
int32_t g_prevBackground = -1;  // the last random background, shared by every caller

}  // namespace

// backgrounds = [22 rows]; each row then gets the sudden-death backdrop and
// arrays of its own for the five checkered tiles and their names; then the
// unit's functions under their global names.
ZK_GLOBAL_SCRIPT(backgrounds) {
    Value rows = zk::NewArray();
    for (int32_t i = 0; i < kBackgroundCount; ++i) {
        const Row& r = kRows[i];
        // All three effect members are set to undefined here, so each row has the same members
        // whether or not the effects table fills them later. A negative tile becomes noone.
        zk::Struct row{{var::key, Value::String(r.key)},
                       {var::cloudColor, Pair(r.cloud[0], r.cloud[1])},
                       {var::bgColor, Pair(r.bg[0], r.bg[1])},
                       {var::bgSprite, SpritePair(r.sprite)},
                       {var::bgTile, r.tile < 0 ? Value(noone) : zk::SpriteId{r.tile}.AsValue()},
                       {var::scoreColor, Pair(r.score[0], r.score[1])},
                       {var::barColor, Pair(r.bar[0], r.bar[1])},
                       {var::warningColor, Value(static_cast<double>(r.warning))},
                       {var::barOffset, Value(r.barOffset)},
                       {var::barScale, Value(r.barScale)},
                       {var::bgFxFunc, Value::Undefined()},
                       {var::bgFxFunc2, Value::Undefined()},
                       {var::bgFxFunc3, Value::Undefined()}};
        zk::Store(rows, i, row);
    }
    const zk::SpriteId tiles[] = {spr::s_BackgroundTilePurple, spr::s_BackgroundTileLime, spr::s_BackgroundTileBrown,
                                  spr::s_BackgroundTileBlue, spr::s_BackgroundTileGreen};
    // Parallel to tiles: entry t must name the colour of sprite t, as in 1 for lime.
    const char* const tileNames[] = {"PURPLE", "LIME", "BROWN", "BLUE", "GREEN"};
    for (int32_t i = 0; i < kBackgroundCount; ++i) {
        Value sprites = zk::NewArray(), names = zk::NewArray();
        for (int32_t t = 0; t < 5; ++t) {
            zk::Store(sprites, t, tiles[t].AsValue());
            zk::Store(names, t, Value::String(tileNames[t]));
        }
        // The struct is written through this handle and is not stored back into rows, so row must
        // refer to the stored struct, not to a copy.
        const Value row = zk::At(rows, i);
        zk::On(row)[var::suddenDeathSprite] = zk::SpriteId{10}.AsValue();
        zk::On(row)[var::checkeredSprites] = sprites;
        zk::On(row)[var::checkeredSpriteNames] = names;
    }
    // The rows' effects (row, member 1 to 3, function).
    struct Effect {
        // The row must be a valid index. A background may appear once per slot, as 11 and 21 do,
        // and slots need not start at 1: row 13 has only slot 3 and row 19 only slot 2, so a
        // reader has to test each member.
        int32_t row, slot;
        CompiledScriptFunction function;
    } effects[] = {{9, 1, zkc_Script_holidays_fx},         {10, 1, zkc_Script_starfield_fx},
                   {11, 1, zkc_Script_underwater_fx},      {11, 2, zkc_Script_underwater_wave_fx},
                   {13, 3, zkc_Script_doggopark_fx},       {16, 1, zkc_Script_rooftop_fx},
                   {18, 1, zkc_Script_scoringgauge_fx},    {19, 2, zkc_Script_dinoplace_fx},
                   {20, 1, zkc_Script_castle_fx},          {21, 1, zkc_Script_terra_planet_fx},
                   {21, 2, zkc_Script_terra_surface_fx}};
    for (const Effect& e : effects) {
        const Value row = zk::At(rows, e.row);
        // Any slot other than 1 or 2 lands in bgFxFunc3. The entry {11, 2, ...} sets bgFxFunc2 of
        // bg_underwater.
        const zk::VariableName& member = e.slot == 1 ? var::bgFxFunc : e.slot == 2 ? var::bgFxFunc2 : var::bgFxFunc3;
        zk::On(row)[member] = zk::MakeMethod(e.function);
    }
    zk::global[var::backgrounds] = rows;
    zk::global[var::get_background_display_name] = zk::MakeMethod(zkc_Script_get_background_display_name);
    zk::global[var::is_random_background_excluded] = zk::MakeMethod(zkc_Script_is_random_background_excluded);
    zk::global[var::are_all_valid_backgrounds_excluded] = zk::MakeMethod(zkc_Script_are_all_valid_backgrounds_excluded);
    zk::global[var::background_get_random_unlocked] = zk::MakeMethod(zkc_Script_background_get_random_unlocked);
    zk::global[var::draw_background] = zk::MakeMethod(zkc_Script_draw_background);
}

// The row's key doubles as its text key: 3 looks up "bg_rocky", while -1 or 22 looks up "random".
ZK_SCRIPT(get_background_display_name) {
    const int32_t index = IndexOf(fn.arg(0));
    if (index < 0) return fn.ret(fn.call(zkc_Script_get_text, ZK_STR("random")));
    fn.ret(fn.call(zkc_Script_get_text, Value::String(kRows[index].key)));
}

// Compares the raw argument with each entry, without passing it through IndexOf. With no list,
// nothing is excluded.
ZK_SCRIPT(is_random_background_excluded) {
    const Value list = zk::On(zk::global[var::saveData].Get())[var::excludedBackgrounds];
    const int32_t n = Length(fn, list);
    for (int32_t i = 0; i < n; ++i)
        if (zk::At(list, i) == fn.arg(0)) return fn.ret(Value::Bool(true));
    fn.ret(Value::Bool(false));
}

// Compares only the lengths, not the entries, so it relies on the excluded list holding distinct,
// unlocked backgrounds. Three excluded against three unlocked gives true, and so do two empty
// lists.
ZK_SCRIPT(are_all_valid_backgrounds_excluded) {
    const Value save = zk::global[var::saveData];
    fn.ret(Value::Bool(Length(fn, zk::On(save)[var::excludedBackgrounds]) >= Length(fn, zk::On(save)[var::unlockedBackgrounds])));
}

// An unlocked, not excluded background at random, never the previous one
// while two or more remain; 0 without drawing when none remains.
ZK_SCRIPT(background_get_random_unlocked) {
    if (fn.call(zkc_Script_are_all_valid_backgrounds_excluded)) return fn.ret(zk::Int64(0));
    std::vector<int32_t> candidates;
    for (int32_t i = 0; i < kBackgroundCount; ++i)
        if (fn.call(zkc_Script_is_background_unlocked, static_cast<double>(i)) &&
            !fn.call(zkc_Script_is_random_background_excluded, static_cast<double>(i)))
            candidates.push_back(i);
    // Still needed after the length test, since the loop asks is_background_unlocked about each
    // index and may keep none. With an empty list, size() - 1 would wrap to a huge unsigned
    // number.
    if (candidates.empty()) return fn.ret(zk::Int64(0));
    // irandom includes its upper bound, so four candidates need n = 3 to draw positions 0 to 3.
    const auto n = static_cast<double>(candidates.size() - 1);
    // Draws a position in candidates, not a background index. With candidates {2, 5} and 5 drawn
    // last time, position 1 is redrawn until 0 comes up. Redrawing keeps the remaining candidates
    // equally likely, and the size test stops a sole candidate that equals the previous one from
    // looping forever.
    int32_t r = fn.call(fun::irandom, n).Int();
    while (candidates.size() > 1 && candidates[r] == g_prevBackground) r = fn.call(fun::irandom, n).Int();
    // Recorded only after a real draw; the early returns of 0 leave the previous choice as it was.
    g_prevBackground = candidates[r];
    fn.ret(zk::Int64(g_prevBackground));
}
