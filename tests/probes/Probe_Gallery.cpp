// The gallery: the game's own content shown in one room before the game's
// rooms, for the headless capture test and the windowed run
// (`zentrik_probe_pack --gallery` writes the real content with this room
// first). Its object draws the play arena of room 1 over the scenery of
// background row 0, itself as character 0 idling on the floor, and a row of
// catalogue blades spinning above; it starts the round music (sound 0) once
// its audio group has loaded (and, when GALLERY_MUSIC_STEPS is set, ends the
// game that many steps later, so that a test hears a known stretch of music
// however long the group took to load). The room's view shows the play area where the
// game's panel sits (x 20, y 26 of the 180 x 320 design view).
#include "Code/ZK_Kit.h"

// The gallery is a game of its own, joined with the game's content.
#undef ZK_EVENT_GROUP
#define ZK_EVENT_GROUP "gallery"

ZK_BUILTIN_VARIABLE(x)
ZK_BUILTIN_VARIABLE(y)
ZK_BUILTIN_VARIABLE(sprite_index)
ZK_BUILTIN_VARIABLE(image_index)
ZK_BUILTIN_VARIABLE(image_xscale)
ZK_BUILTIN_VARIABLE(image_yscale)
ZK_VARIABLE(mSteps)
ZK_VARIABLE(mMusic)
ZK_VARIABLE(mMusicSteps)
ZK_VARIABLE(mMusicLength)
ZK_FUNCTION(asset_get_index)
ZK_FUNCTION(draw_sprite)
ZK_FUNCTION(draw_sprite_ext)
ZK_FUNCTION(audio_group_load)
ZK_FUNCTION(audio_group_is_loaded)
ZK_FUNCTION(audio_exists)
ZK_FUNCTION(audio_play_sound)
ZK_FUNCTION(environment_get_variable)
ZK_FUNCTION(real)
ZK_FUNCTION(game_end)

namespace {

// Background row 0's scenery: normal and sudden death; frame 1 the far
// layer, frame 0 the near one, both standing on the floor (y 190).
constexpr zk::SpriteId kScenery{52};
constexpr zk::SpriteId kSceneryOfSuddenDeath{53};
constexpr double kFloor = 190;
// The first ten blades of the saw catalogue.
constexpr int32_t kBlades[] = {456, 201, 185, 518, 27, 410, 198, 383, 409, 195};
// The sudden-death scenery takes over after this many steps.
constexpr double kSuddenDeathStep = 180;
constexpr double kSpin = 6;  // degrees a step
constexpr zk::AudioGroupId kMusicGroup{1};
constexpr zk::SoundId kRoundMusic{0};

}  // namespace

ZK_EVENT(o_Gallery, Create) {
    fn.self[var::mSteps] = 0;
    fn.self[var::mMusic] = zk::Value::Bool(false);
    fn.self[var::mMusicSteps] = 0;
    const zk::Value length = fn.call(fun::environment_get_variable, ZK_STR("GALLERY_MUSIC_STEPS"));
    fn.self[var::mMusicLength] = length == ZK_STR("") ? zk::Value(-1.0) : fn.call(fun::real, length);
    fn.call(fun::audio_group_load, kMusicGroup);
}

ZK_EVENT(o_Gallery, Step) {
    fn.self[var::mSteps] += 1;
    if (!zk::Value(fn.self[var::mMusic]) && fn.call(fun::audio_group_is_loaded, kMusicGroup) &&
        fn.call(fun::audio_exists, kRoundMusic)) {
        fn.call(fun::audio_play_sound, kRoundMusic, 500.0, zk::Value::Bool(true));
        fn.self[var::mMusic] = zk::Value::Bool(true);
    } else if (zk::Value(fn.self[var::mMusic])) {
        fn.self[var::mMusicSteps] += 1;
        if (fn.self[var::mMusicLength] >= 0 && fn.self[var::mMusicSteps] >= fn.self[var::mMusicLength])
            fn.call(fun::game_end);
    }
}

ZK_EVENT(o_Gallery, Draw) {
    const zk::SpriteId scenery = fn.self[var::mSteps] < kSuddenDeathStep ? kScenery : kSceneryOfSuddenDeath;
    fn.call(fun::draw_sprite, scenery, 1.0, 0.0, kFloor);
    fn.call(fun::draw_sprite, scenery, 0.0, 0.0, kFloor);
    // The walls of the arena, which do not draw themselves:
    // with (o_Wall) draw_sprite_ext(sprite_index, 0, x, y, image_xscale, image_yscale, 0, c_white, 1);
    const zk::Value wall = fn.call(fun::asset_get_index, ZK_STR("o_Wall"));
    if (wall >= 0) {
        ZK_WITH(wall) {
            fn.call(fun::draw_sprite_ext, fn.self[var::sprite_index], 0.0, fn.self[var::x], fn.self[var::y],
                    fn.self[var::image_xscale], fn.self[var::image_yscale], 0.0, c_white, 1.0);
        }
    }
    fn.call(fun::draw_sprite, fn.self[var::sprite_index], fn.self[var::image_index], fn.self[var::x], fn.self[var::y]);
    const zk::Value angle = fn.self[var::mSteps] * -kSpin;
    for (int32_t i = 0; i < 10; ++i)
        fn.call(fun::draw_sprite_ext, zk::SpriteId{kBlades[i]}, 0.0, 20.0 + (i % 5) * 25.0, 40.0 + (i / 5) * 30.0, 1.0,
                1.0, angle, c_white, 1.0);
}
