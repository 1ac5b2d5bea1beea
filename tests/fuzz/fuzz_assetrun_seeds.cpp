// Writes the asset-run fuzz target's seed corpus: games of one room with an
// assets layer that plays a sequence and a particle system, holding a
// sequence with a track of every kind (curves embedded and owned, messages,
// moments, a nested sequence, an instance of an object), particle emitters
// of both modes with secondary particles, and curves of the three channel
// types; once with the sequence looping and once bouncing backwards with the
// emitters streaming.
#include "FuzzSeeds.h"
#include "Pack_Game.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace {

// The type doubles as the track's name. Without keyframes the track serves as a plain parent or an
// empty track.
Pack::SeqTrack Track(const char* type, std::vector<Pack::SeqKeyframe> keys = {}) {
    Pack::SeqTrack t;
    t.type = type;
    t.name = type;
    t.keyframes = std::move(keys);
    return t;
}

// Assets refer to each other by their position in the lists filled here, so reordering a list
// changes what an index elsewhere means. The three parameters are all that differs between the two
// seeds.
Pack::Game Game(int32_t loopMode, float speed, int32_t emitterMode) {
    Pack::Game game;
    game.header.roomOrder = {0};
    Pack::Object object;  // what the instance track makes
    object.name = "o_seed";
    game.objects = {object};

    Pack::AnimCurve curve;
    curve.name = "crv_seed";
    curve.channels = {{"linear", 0, 16, {{0, 0}, {1, 1}}},
                      {"catmull", 1, 4, {{0, 0}, {0.5f, 2}, {1, 1}}},
                      {"bezier", 2, 4, {{0, 0, 0, 0, 0.3f, 1}, {1, 1, -0.3f, 0, 0, 0}}}};
    game.curves = {curve};

    Pack::ParticleEmitterAsset emitter;
    emitter.name = "em_seed";
    emitter.mode = emitterMode;
    emitter.number = 4;
    emitter.width = emitter.height = 20;
    emitter.lifeMin = 5;
    emitter.lifeMax = 20;
    emitter.speed[0] = 1;
    emitter.speed[1] = 3;
    emitter.deathType = 0;
    emitter.deathNumber = 2;
    // A copy, so it keeps the count, life, speed and death settings. Its mode is the opposite one
    // (1 gives 0, 0 gives 1), so each seed holds both modes whatever the parameter.
    Pack::ParticleEmitterAsset other = emitter;
    other.name = "em_other";
    other.mode = 1 - emitterMode;
    other.shape = 1;
    other.distribution = 1;
    game.particleEmitters = {emitter, other};
    // The closing list names both emitters by index.
    game.particleSystems.push_back({"ps_seed", 4, 8, 0, false, {0, 1}});

    Pack::Sequence s;
    s.name = "seq_seed";
    s.length = 30;
    s.loopMode = loopMode;
    s.playbackSpeed = speed;
    s.playbackSpeedType = 1;
    Pack::SeqChannel plain, curved, owned, message, moment, nested, particles;
    // This key carries its curve inside itself, while the next one holds only an index, which
    // RealTrack's own single curve below answers as entry 0.
    curved.embedded = true;
    curved.curve = {{"c", 1, 4, {{0, 0}, {0.5f, 2}, {1, 1}}}};
    curved.value = 3;
    owned.curveIndex = 0;
    message.messages = {"m"};
    moment.function = "random_get_seed";
    // Index 1 is seq_inner, the second entry of game.sequences. It has no sequence track itself,
    // so the nesting stops there.
    nested.index = 1;
    particles.index = 0;
    // Starting at 29.5 with a length of 3, this key reaches 32.5, past the sequence's end at 30.
    // The moment below has length 0.
    s.messages = {{29.5f, 3, false, false, {message}}};
    s.moments = {{5, 0, false, false, {moment}}};
    Pack::SeqTrack graphic = Track("GraphicTrack", {{0, 10, false, false, {plain}}});
    // The first key covers 0 to 4 and the second starts at 8, which leaves a gap with no key
    // between them.
    Pack::SeqTrack real = Track("RealTrack", {{0, 4, false, false, {curved}}, {8, 1, true, false, {owned}}});
    real.subType = 14;
    real.curves = {{true, "", {{"o", 0, 16, {{0, 0}, {1, 1}}}}}};
    Pack::SeqTrack colour = Track("ColourTrack", {{0, 4, false, false, {curved}}});
    colour.subType = 10;
    graphic.children = {real, colour};
    Pack::SeqTrack clip = Track("ClipMaskTrack");
    clip.children = {Track("ClipMask_Mask"), Track("ClipMask_Subject")};
    s.tracks = {graphic, clip, Track("GroupTrack"),
                Track("SequenceTrack", {{0, 20, false, false, {nested}}}),
                Track("ParticleTrack", {{2, 20, false, false, {particles}}})};
    // Two keys that meet without a gap (0 to 2, then 2 to 3), both with a default channel, cover
    // the remaining track types.
    for (const char* type : {"BoolTrack", "StringTrack", "SpriteFramesTrack", "InstanceTrack", "TextTrack"})
        s.tracks.push_back(Track(type, {{0, 2, false, false, {plain}}, {2, 1, true, false, {plain}}}));
    Pack::Sequence inner;
    inner.name = "seq_inner";
    // Shorter than the 20 frames of the key that plays it, so with loopMode 1 it can come round
    // again within that key.
    inner.length = 7;
    inner.loopMode = 1;
    inner.tracks = {Track("RealTrack", {{0, 7, false, false, {curved}}})};
    game.sequences = {s, inner};

    Pack::Room room;
    room.name = "rm_seed";
    Pack::RoomLayer assets;
    assets.name = "Assets";
    assets.id = 1;
    assets.type = 3;
    // Index 0 is seq_seed here and ps_seed in the line below, so the room starts both through its
    // layer.
    assets.sequences = {{"seq_on_layer", 0, 32, 32}};
    assets.particles = {{"ps_on_layer", 0, 64, 64}};
    room.layers = {assets};
    game.rooms = {room};
    return game;
}

// An empty string stands for a failed write; main tests for it so that no empty seed file is made.
std::string Image(const Pack::Game& game) {
    std::vector<uint8_t> image;
    std::string error;
    if (!Pack::WriteGameFile(game, &image, &error)) return {};
    return std::string(image.begin(), image.end());
}

}  // namespace

int main(int argc, char** argv) {
    int status = 0;
    const std::string dir = fuzz::SeedFolder(argc, argv, "assetrun", &status);
    if (dir.empty()) return status;
    const std::string looping = Image(Game(1, 1.0f, 1)), bouncing = Image(Game(2, -2.5f, 0));
    bool ok = !looping.empty() && fuzz::WriteSeed(dir, "looping", looping);
    // The check of ok comes last, so this seed is still written when the first one failed, and the
    // exit code reports either failure.
    ok = !bouncing.empty() && fuzz::WriteSeed(dir, "bouncing", bouncing) && ok;
    return ok ? 0 : 1;
}
