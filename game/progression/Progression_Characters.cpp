// The character catalogue: 45 characters by index (asset name, display
// name, post-draw effect and its timers), the golden glow and particles of
// character 43, the glitch of character 44, and the random choices. An
// index outside the catalogue reads as the random choice (-1).
#include "content/Game_Assets.h"
#include "framework/Framework.h"
#include "progression/Progression.h"
#include "widgets/Widgets.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

ZK_VARIABLE(characters)
ZK_VARIABLE(saveData)
ZK_VARIABLE(excludedCharacters)
ZK_VARIABLE(unlockedCharacters)
ZK_VARIABLE(dt)
ZK_BUILTIN_VARIABLE(x)
ZK_BUILTIN_VARIABLE(y)
ZK_BUILTIN_VARIABLE(sprite_index)
ZK_FUNCTION(irandom)
ZK_FUNCTION(random_range)
ZK_FUNCTION(array_length)
ZK_FUNCTION(array_create)
ZK_FUNCTION(asset_get_index)
ZK_FUNCTION(sprite_get_name)
ZK_FUNCTION(sprite_get_width)
ZK_FUNCTION(sprite_get_uvs)
ZK_FUNCTION(draw_sprite_ext)
ZK_FUNCTION(gpu_set_blendmode_ext_sepalpha)
ZK_FUNCTION(shader_set)
ZK_FUNCTION(shader_get_uniform)
ZK_FUNCTION(shader_set_uniform_f)
ZK_FUNCTION(shader_reset)

using zk::Value;

namespace {

const char* const kNames[] = {
    "GeneralGinger", "Sakana",  "Varaduv",    "SheetMan",   "King",          "Nerd",        "SelfInsert",
    "NinNin",        "Wily",    "BotBot",     "BlockOfWood", "Bakon",        "Monstar",     "Kong",
    "CoderDog",      "MaxDog",  "CheeseLord", "Speedy",     "Skelly",        "Noct",        "Potatoman",
    "Biker",         "Dave",    "ABottleOfWater", "BigMork", "Dribbler",     "FreddyFrog",  "Jerboa",
    "MisterCottons", "MoAye",   "Merlion",    "Pineapple",  "LeFluff",       "Lebooski",    "Santa",
    "Clowny",        "TrunksGuy", "GoodBoi",  "ChilliCrab", "Sunny",         "Deeno",       "McArmor",
    "Tree",          "GoldenGoose", "MrGlitch"};
constexpr int32_t kCount = static_cast<int32_t>(sizeof(kNames) / sizeof(kNames[0]));
constexpr int32_t kGoose = 43, kGlitch = 44;

// The catalogue index the argument names, or -1 (the random choice) for
// anything outside it.
int32_t IndexOf(const Value& v) {
    const double d = v.Real();
    if (!std::isfinite(d) || d != std::floor(d) || d < 0 || d >= kCount) return -1;
    return static_cast<int32_t>(d);
}

Value Entry(int32_t index) { return zk::At(zk::global[var::characters], index); }
void SetEntry(int32_t index, int32_t position, const Value& value) {
    Value entry = Entry(index);
    zk::Store(entry, position, value);
    Value table = zk::global[var::characters];
    zk::Store(table, index, entry);
    zk::global[var::characters] = table;
}

std::string TextOf(const Value& value) {
    return KindOf(value) == KIND_STRING && value.pRefString && value.pRefString->m_text ? value.pRefString->m_text : "";
}

// The state suffix of a sprite of character 44: its name after "s_MrGlitch".
std::string Suffix(zk::Call& fn, const Value& sprite) {
    const std::string name = TextOf(fn.call(fun::sprite_get_name, sprite));
    return name.size() > 10 ? name.substr(10) : std::string();
}

Value SpriteOf(zk::Call& fn, int32_t character, const std::string& suffix) {
    const std::string name = std::string("s_") + kNames[character] + suffix;
    return fn.call(fun::asset_get_index, Value::String(name.c_str()));
}

int32_t Length(zk::Call& fn, const Value& list) {
    return list.Kind() == KIND_ARRAY ? fn.call(fun::array_length, list).Int() : 0;
}

}  // namespace

// Additive glow pulsing with elapsed; every 0.1 s of drawing a golden
// particle at (x, y - 7) through the bus (event 24).
ZK_SCRIPT(golden_goose_post_draw) {
    const double x = fn.arg(0).Real(), y = fn.arg(1).Real(), xscale = fn.arg(4).Real(), scale = fn.arg(7).Real();
    double timer = zk::At(Entry(kGoose), 3).Real() + zk::global[var::dt].Get().Real();
    if (timer >= 0.1) {
        timer -= 0.1;
        SetEntry(kGoose, 3, timer);
        Post(fn, GameEvent::CHARACTER_STEPPED, zk::Struct{{var::x, x}, {var::y, y - 7}});
    } else {
        SetEntry(kGoose, 3, timer);
    }
    fn.call(fun::gpu_set_blendmode_ext_sepalpha, 5.0, 2.0, 5.0, 11.0);
    fn.call(fun::draw_sprite_ext, fn.arg(2), fn.arg(3), x * scale, y * scale, xscale * scale, std::fabs(xscale) * scale,
            fn.arg(6), c_white, 0.1 * std::sin(5 * fn.arg(5).Real()) + 0.1);
    fn.call(fun::gpu_set_blendmode_ext_sepalpha, 5.0, 6.0, 5.0, 11.0);
}

// Another character in the same pose drawn over character 44 through the
// glitch shader; the other character changes every glitch interval.
ZK_SCRIPT(glitch_post_draw) {
    const double x = fn.arg(0).Real(), y = fn.arg(1).Real(), xscale = fn.arg(4).Real(), scale = fn.arg(7).Real();
    double timer = zk::At(Entry(kGlitch), 3).Real() + zk::global[var::dt].Get().Real();
    const double interval = zk::At(Entry(kGlitch), 4).Real();
    if (timer >= interval) {
        timer -= interval;
        SetEntry(kGlitch, 5, fn.call(fun::irandom, 43.0));
    }
    SetEntry(kGlitch, 3, timer);
    const std::string suffix = Suffix(fn, fn.arg(2));
    const Value reference = zk::SpriteId{219}.AsValue();
    const Value uvs = fn.call(fun::sprite_get_uvs, reference, 0.0);
    const double offset = (zk::At(uvs, 2).Real() - zk::At(uvs, 0).Real()) /
                          (zk::At(uvs, 6).Real() * fn.call(fun::sprite_get_width, reference).Real());
    const Value shader = zk::ShaderId{8}.AsValue();
    fn.call(fun::shader_set, shader);
    fn.call(fun::shader_set_uniform_f, fn.call(fun::shader_get_uniform, shader, ZK_STR("u_fElapsed")), timer);
    fn.call(fun::shader_set_uniform_f, fn.call(fun::shader_get_uniform, shader, ZK_STR("u_fUVOffset")), offset);
    const int32_t other = IndexOf(zk::At(Entry(kGlitch), 5));
    fn.call(fun::draw_sprite_ext, SpriteOf(fn, other < 0 ? 0 : other, suffix), fn.arg(3), x * scale, y * scale,
            xscale * scale, std::fabs(xscale) * scale, fn.arg(6), c_white, 1.0);
    fn.call(fun::shader_reset);
}

// characters = array_create(45), filled by init_character_names.
ZK_GLOBAL_SCRIPT(characters) { zk::global[var::characters] = fn.call(fun::array_create, static_cast<double>(kCount)); }

// characters[i] = [asset name, display name, post-draw or undefined, ...];
// 43 and 44 carry their timers (and 44 its interval and glitch character).
ZK_SCRIPT(init_character_names) {
    Value table = zk::global[var::characters];
    if (table.Kind() != KIND_ARRAY) table = zk::NewArray();
    for (int32_t i = 0; i < kCount; ++i) {
        std::string key = std::string("name_") + kNames[i];
        for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        Value entry = zk::NewArray();
        zk::Store(entry, 0, Value::String(kNames[i]));
        zk::Store(entry, 1, fn.call(zkc_Script_get_text, Value::String(key.c_str())));
        zk::Store(entry, 2, Value::Undefined());
        if (i == kGoose) {
            zk::Store(entry, 3, 0.0);
            zk::Store(entry, 2, zk::MakeMethod(zkc_Script_golden_goose_post_draw));
        } else if (i == kGlitch) {
            zk::Store(entry, 3, 0.0);
            zk::Store(entry, 4, fn.call(fun::random_range, 0.025, 0.05));
            zk::Store(entry, 5, fn.call(fun::irandom, 43.0));
            zk::Store(entry, 2, zk::MakeMethod(zkc_Script_glitch_post_draw));
        }
        zk::Store(table, i, entry);
    }
    zk::global[var::characters] = table;
}

ZK_SCRIPT(get_character_asset_name) {
    const int32_t index = IndexOf(fn.arg(0));
    if (index < 0) return fn.ret(noone);
    fn.ret(Value::String(kNames[index]));
}

ZK_SCRIPT(get_character_display_name) {
    const int32_t index = IndexOf(fn.arg(0));
    if (index < 0) return fn.ret(fn.call(zkc_Script_get_text, ZK_STR("random")));
    fn.ret(zk::At(Entry(index), 1));
}

// character_post_draw(index, x, y, sprite, subimage, xscale, elapsed, angle, scale)
ZK_SCRIPT(character_post_draw) {
    const int32_t index = IndexOf(fn.arg(0));
    if (index < 0 || zk::global[var::characters].Get().Kind() != KIND_ARRAY) return;
    const Value post = zk::At(Entry(index), 2);
    if (post.Kind() == KIND_UNDEFINED) return;
    fn.callValue(post, fn.arg(1), fn.arg(2), fn.arg(3), fn.arg(4), fn.arg(5), fn.arg(6), fn.arg(7), fn.arg(8));
}

ZK_SCRIPT(is_random_character_excluded) {
    const Value list = zk::On(zk::global[var::saveData].Get())[var::excludedCharacters];
    const int32_t n = Length(fn, list);
    for (int32_t i = 0; i < n; ++i)
        if (zk::At(list, i) == fn.arg(0)) return fn.ret(Value::Bool(true));
    fn.ret(Value::Bool(false));
}

ZK_SCRIPT(are_all_valid_characters_excluded) {
    const Value save = zk::global[var::saveData];
    int32_t unlocked = Length(fn, zk::On(save)[var::unlockedCharacters]);
    unlocked += fn.call(zkc_Script_is_character_unlocked, 43.0) ? 1 : 0;
    unlocked += fn.call(zkc_Script_is_character_unlocked, 44.0) ? 1 : 0;
    fn.ret(Value::Bool(Length(fn, zk::On(save)[var::excludedCharacters]) >= unlocked));
}

namespace {
int32_t g_prevCharacter = -1;  // the last random character, shared by every caller
}

// An unlocked, not excluded character at random, never the previous one
// while two or more remain; 0 without drawing when none remains.
ZK_SCRIPT(character_get_random_unlocked) {
    if (fn.call(zkc_Script_are_all_valid_characters_excluded)) return fn.ret(zk::Int64(0));
    std::vector<int32_t> candidates;
    for (int32_t i = 0; i < kCount; ++i)
        if (fn.call(zkc_Script_is_character_unlocked, static_cast<double>(i)) &&
            !fn.call(zkc_Script_is_random_character_excluded, static_cast<double>(i)))
            candidates.push_back(i);
    if (candidates.empty()) return fn.ret(zk::Int64(0));
    const auto n = static_cast<double>(candidates.size() - 1);
    int32_t r = fn.call(fun::irandom, n).Int();
    while (candidates.size() > 1 && candidates[r] == g_prevCharacter) r = fn.call(fun::irandom, n).Int();
    g_prevCharacter = candidates[r];
    fn.ret(zk::Int64(g_prevCharacter));
}

// The sprite of a random character (0 to 43) in the pose of self's sprite.
ZK_SCRIPT(get_random_character_sprite) {
    const int32_t r = fn.call(fun::irandom, 43.0).Int();
    fn.ret(SpriteOf(fn, r, Suffix(fn, fn.builtin(var::sprite_index))));
}
