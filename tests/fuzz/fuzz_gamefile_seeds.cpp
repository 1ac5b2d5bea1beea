// Writes the fuzz target's seed corpus: game data files from the writer,
// each exercising other chunks.
#include "Pack_Assembler.h"
#include "Pack_Game.h"
#include "Pack_Sprite.h"

#include "MemoryManager.h"
#include "Run/Run_PlatformReport.h"
#include "Sequence/Sequence_AnimCurveLayout.h"
#include "Sequence/Sequence_Layout.h"
#include "Sprite/Sprite_Record.h"

#include <functional>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

bool Save(const std::string& path, const Pack::Game& game) {
    std::vector<uint8_t> image;
    std::string error;
    if (!Pack::WriteGameFile(game, &image, &error)) {
        std::fprintf(stderr, "fuzz_gamefile_seeds: %s\n", error.c_str());
        return false;
    }
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    const bool ok = std::fwrite(image.data(), 1, image.size(), file) == image.size();
    return std::fclose(file) == 0 && ok;
}

Pack::Game CodeGame() {
    Pack::Game game;
    game.strings = {"alpha", "beta"};
    Pack::Code code;
    code.name = "zkc_Script_main";
    code.bytecode.assign(48, 0);
    const uint32_t push = 0x40000000u;  // a word with 8 immediate bytes
    std::memcpy(&code.bytecode[24], &push, 4);
    code.locals = 2;
    code.argumentWord = 1;
    game.code.push_back(code);
    Pack::Code child;
    child.name = "zkc_Script_main_child";
    child.parent = 0;
    child.offsetInParent = 8;
    game.code.push_back(child);
    game.variables.push_back({"score", -1, 0, {{0, 0}, {0, 8}}});
    game.variables.push_back({"lives", -1, 1, {{0, 16}}});
    game.globalVariables = 1;
    game.instanceVariables = 1;
    game.maxLocals = 2;
    game.functions.push_back({"abs", {{0, 36}}});
    game.codeLocals.push_back({"zkc_Script_main", {"i", "j"}});
    return game;
}

// Assembled bytecode: branches, strings, calls of a built-in and a script.
Pack::Game BytecodeGame() {
    Pack::Game game;
    int32_t index = 0;
    std::string error;
    Pack::Assemble(".args 1\npush.v arg.argument0\npush.d 1\nsub.d.v\nret.v", "step", &game, &index, &error);
    game.scripts.push_back({"step", index});
    Pack::Assemble("push.d 0\npop.v.d local.i\ntop:\npush.v local.i\npush.d 3\nset.d.v lt\nbf done\n"
                   "push.s \"x\"\nconv.s.v\ncall.i string_length 1\ncall.i step 1\npop.v.v local.i\nb top\n"
                   "done:\npush.v local.i\nret.v",
                   "main", &game, &index, &error);
    return game;
}

Pack::Game AssetGame() {
    Pack::Game game;
    game.header.roomOrder = {0, 2, 1};
    game.features = {"a", "b", "c"};
    game.globalInit = {0, 1};
    game.gameEnd = {1};
    game.textures.resize(3);
    game.textures[0].data = {1, 2, 3, 4, 5};
    game.pageEntries.resize(4);
    for (int i = 0; i < 4; ++i) game.pageEntries[i].texturePage = static_cast<int16_t>(i);
    game.rawChunks.push_back({FormLayout::Tag::DAFL, {0, 0, 0, 0}});
    Pack::Shader shader;
    shader.name = "sh_seed";
    shader.vertex = "void main() {}";
    shader.fragment = "void main() {}";
    shader.otherTexts[0] = "other";
    shader.attributes = {"in_Position", "in_Colour"};
    shader.extended = true;
    shader.data[0] = {1, 2, 3, 4};
    Pack::Shader empty;
    empty.present = false;
    game.shaders = {shader, empty, shader};
    Pack::Sound sound;
    sound.name = "snd_seed";
    sound.data = {'R', 'I', 'F', 'F', 4, 0, 0, 0, 'W', 'A', 'V', 'E'};
    Pack::Sound placeholder;
    placeholder.present = false;
    Pack::Sound streamed;
    streamed.name = "snd_stream";
    streamed.kind = 100;
    streamed.fileName = "music.ogg";
    Pack::Sound grouped = sound;
    grouped.group = 1;
    game.sounds = {sound, placeholder, streamed, grouped, sound};
    game.audioGroups = {{"audiogroup_default"}, {"music"}};
    return game;
}

Pack::Game ObjectGame() {
    Pack::Game game;
    game.code.resize(2);
    game.code[0].name = "zkc_Object_o_Base_Step_0";
    game.code[0].bytecode.assign(8, 0);
    game.code[1].name = "zkc_Object_o_Child_Collision_0";
    game.code[1].bytecode.assign(8, 0);
    Pack::Object base;
    base.name = "o_Base";
    base.events = {{3, 0, 0, true}, {2, 1, -1, true}, {0, 0, -1, false}};
    Pack::Object child;
    child.name = "o_Child";
    child.parent = 0;
    child.usesPhysics = true;
    child.vertices = {0.0f, 0.0f, 4.0f, 0.0f, 4.0f, 4.0f};
    child.events = {{4, 0, 1, true}};
    Pack::Object absent;
    absent.present = false;
    game.objects = {base, child, absent, child};
    game.objects[3].parent = 1;
    return game;
}

// Sprites in both layouts on packed pages: cropped frames, masks, a
// nine-slice block, an unversioned record and an absent one.
Pack::Game SpriteGame() {
    Pack::Game game;
    Pack::SpriteSource marks;
    marks.name = "spr_marks";
    marks.precise = true;
    for (int32_t i = 0; i < 3; ++i) {
        Pack::Image frame(12, 10, 0);
        frame.FillRect(2 + i, 1 + i, 5, 4, 0xFF0000FFu);
        marks.frames.push_back(frame);
    }
    Pack::SpriteSource solid;
    solid.name = "spr_solid";
    solid.frames.push_back(Pack::Image(4, 4, 0xFF00FF00u));
    Pack::AddSprites(&game, {marks, solid}, 32, Pack::PageEncoding::PNG);
    game.sprites[1].hasNineSlice = true;
    game.sprites[1].nineSlice.left = 1;
    Pack::Sprite old = game.sprites[0];
    old.versioned = false;
    old.name = "spr_old";
    Pack::Sprite absent;
    absent.present = false;
    game.sprites.push_back(old);
    game.sprites.push_back(absent);
    return game;
}

// Curves of the three channel types with an empty position between them.
Pack::Game CurveGame() {
    Pack::Game game;
    Pack::AnimCurve curve;
    curve.name = "crv_seed";
    curve.channels = {{"linear", 0, 16, {{0, 0}, {1, 1}}},
                      {"catmull", 1, 4, {{0, 0}, {0.5f, 2}, {1, 1}}},
                      {"bezier", 2, 4, {{0, 0, 0, 0, 0.3f, 1}, {1, 1, -0.3f, 0, 0, 0}}}};
    Pack::AnimCurve none;
    none.present = false;
    game.curves = {curve, none, curve};
    return game;
}

// The curve game with the last curve's first channel claiming more points
// than the file holds: the loader refuses it.
bool SaveDamagedCurves(const std::string& path) {
    std::vector<uint8_t> image;
    std::string error;
    if (!Pack::WriteGameFile(CurveGame(), &image, &error)) return false;
    for (uint32_t at = 8; at + 8 <= image.size();) {
        uint32_t tag, size;
        std::memcpy(&tag, &image[at], 4);
        std::memcpy(&size, &image[at + 4], 4);
        if (tag == FormLayout::Tag::ACRV) {
            namespace R = FormLayout::AnimCurveRecord;
            uint32_t record;
            std::memcpy(&record, &image[at + 8 + R::Offsets + 4 * 2], 4);
            const uint32_t points = 0x40000000;
            std::memcpy(&image[record + R::CurveSize + R::ChannelPointCount], &points, 4);
            break;
        }
        at += 8 + size;
    }
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    const bool ok = std::fwrite(image.data(), 1, image.size(), file) == image.size();
    return std::fclose(file) == 0 && ok;
}

// Particle assets: two emitters (one slot left empty) and a system naming
// them; the damaged copy names an emitter past the table.
Pack::Game ParticleGame(int32_t emitterIndex) {
    Pack::Game game;
    Pack::ParticleEmitterAsset burst;
    burst.name = "em_burst";
    burst.mode = 1;
    burst.number = 5;
    burst.width = burst.height = 20;
    Pack::ParticleEmitterAsset none;
    none.present = false;
    Pack::ParticleEmitterAsset stream = burst;
    stream.name = "em_stream";
    stream.mode = 0;
    game.particleEmitters = {burst, none, stream};
    game.particleSystems.push_back({"ps_seed", 4, 8, 0, false, {0, emitterIndex}});
    return game;
}

// Sequences: a track of every kind with curves, links, messages and moments,
// and a sprite that plays through a sequence of its own.
Pack::SeqTrack SeqTrack(const char* type, std::vector<Pack::SeqKeyframe> keys = {}) {
    Pack::SeqTrack t;
    t.type = type;
    t.name = type;
    t.keyframes = std::move(keys);
    return t;
}

Pack::Game SequenceGame() {
    Pack::Game game;
    Pack::Sequence s;
    s.name = "seq_seed";
    s.length = 30;
    s.loopMode = 2;
    Pack::SeqChannel plain, curved, message, moment;
    curved.embedded = true;
    curved.curve = {{"c", 1, 4, {{0, 0}, {0.5f, 2}, {1, 1}}}};
    message.messages = {"m"};
    moment.function = "abs";
    s.messages = {{29.9999f, 3, false, false, {message}}};
    s.moments = {{5, 0, false, false, {moment}}};
    s.eventFunctions = {{0, "abs"}, {9, "abs"}};
    Pack::SeqTrack graphic = SeqTrack("GraphicTrack", {{0, 10, false, false, {plain}}});
    Pack::SeqTrack real = SeqTrack("RealTrack", {{0, 4, false, false, {curved}}, {8, 1, true, false, {plain}}});
    real.subType = 14;
    real.curves = {{true, "", {{"o", 0, 16, {{0, 0}, {1, 1}}}}}};
    Pack::SeqTrack colour = SeqTrack("ColourTrack", {{0, 4, false, false, {curved}}});
    colour.subType = 10;
    graphic.children = {real, colour};
    Pack::SeqTrack audio = SeqTrack("AudioTrack", {{0, 30, false, false, {plain}}});
    Pack::SeqTrack effect = SeqTrack("AudioEffectTrack", {{0, 30, false, false, {plain}}});
    effect.subType = 44;
    audio.children = {effect};
    Pack::SeqTrack clip = SeqTrack("ClipMaskTrack");
    clip.children = {SeqTrack("ClipMask_Mask"), SeqTrack("ClipMask_Subject")};
    s.tracks = {graphic, audio, clip, SeqTrack("GroupTrack")};
    for (const char* type : {"BoolTrack", "StringTrack", "SequenceTrack", "SpriteFramesTrack", "InstanceTrack",
                             "TextTrack", "ParticleTrack"})
        s.tracks.push_back(SeqTrack(type, {{0, 2, false, false, {plain}}, {2, 1, true, false, {plain}}}));
    Pack::Sequence none;
    none.present = false;
    game.sequences = {s, none, s};
    Pack::Sprite sprite;
    sprite.name = "spr_seq";
    sprite.sequence = {s};
    game.sprites = {sprite};
    return game;
}

// Tracks nested 200 deep.
Pack::Game NestingBomb() {
    Pack::Game game;
    Pack::Sequence s;
    Pack::SeqTrack track = SeqTrack("GroupTrack");
    for (int d = 0; d < 200; ++d) {
        Pack::SeqTrack parent = SeqTrack("GroupTrack");
        parent.children = {track};
        track = parent;
    }
    s.tracks = {track};
    game.sequences = {s};
    return game;
}

// 64 frames tracks, track k linked to track id k + 1 (mod 64): a loop of
// links when a process's first load gives them the ids 0 to 63.
Pack::Game LinkLoop() {
    Pack::Game game;
    Pack::Sequence s;
    for (int32_t k = 0; k < 64; ++k) {
        Pack::SeqTrack t = SeqTrack("SpriteFramesTrack", {{0, 1, false, false, {Pack::SeqChannel{}}}});
        t.modifiers = {{0, (k + 1) % 64}};
        s.tracks.push_back(t);
    }
    game.sequences = {s};
    return game;
}

// A written game with one word of a chunk's body changed.
bool SavePatched(const std::string& path, const Pack::Game& game, uint32_t tag,
                 const std::function<uint32_t(const std::vector<uint8_t>&, uint32_t)>& at, uint32_t value) {
    std::vector<uint8_t> image;
    std::string error;
    if (!Pack::WriteGameFile(game, &image, &error)) return false;
    for (uint32_t pos = 8; pos + 8 <= image.size();) {
        uint32_t chunkTag, size;
        std::memcpy(&chunkTag, &image[pos], 4);
        std::memcpy(&size, &image[pos + 4], 4);
        if (chunkTag == tag) {
            const uint32_t where = at(image, pos + 8);
            if (where + 4 <= image.size()) std::memcpy(&image[where], &value, 4);
            break;
        }
        pos += 8 + size;
    }
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    const bool ok = std::fwrite(image.data(), 1, image.size(), file) == image.size();
    return std::fclose(file) == 0 && ok;
}

uint32_t Word(const std::vector<uint8_t>& image, uint32_t at) {
    uint32_t v;
    std::memcpy(&v, &image[at], 4);
    return v;
}

bool SaveDamagedSequences(const std::string& dir) {
    namespace L = FormLayout::SequenceRecord;
    const Pack::Game game = SequenceGame();
    const auto firstRecord = [](const std::vector<uint8_t>& image, uint32_t body) { return Word(image, body + L::Offsets); };
    bool ok = SavePatched(dir + "/sequences_type", game, FormLayout::Tag::SEQN,
                          [&](const std::vector<uint8_t>& image, uint32_t body) {
                              // The message keyframe (20 + 12 bytes), then the track count and the first track.
                              return firstRecord(image, body) + L::HeadSize + L::KeyHeadSize + 12 + 4 + L::TrackTypeName;
                          },
                          1);
    ok = SavePatched(dir + "/sequences_moment", game, FormLayout::Tag::SEQN,
                     [&](const std::vector<uint8_t>& image, uint32_t body) {
                         // The last record ends with the moment's count and name.
                         return body + Word(image, body - 4) - 8;
                     },
                     7) && ok;
    ok = SavePatched(dir + "/sprite_sequence", game, FormLayout::Tag::SPRT,
                     [&](const std::vector<uint8_t>& image, uint32_t body) {
                         // The name of the record in the sprite's sequence block.
                         return Word(image, Word(image, body + 4) + SprtRecord::SequenceOffset) + L::SpriteBlockRecord;
                     },
                     0xFFFFFFF0u) && ok;
    ok = Save(dir + "/sequences_nesting_bomb", NestingBomb()) && ok;
    return Save(dir + "/sequences_link_loop", LinkLoop()) && ok;
}

// Layer effect definitions: a filter with every parameter kind, an effect,
// a record without a name and one without a description.
Pack::Game EffectGame() {
    Pack::Game game;
    game.effects = {
        {"_filter_seed", R"({"name":"_filter_seed","type":"filter","parameters":[
            {"name":"g_Tint","type":"float","elements":4,"defaults":[1,0.5],"min":[0,0,0,0],"max":1},
            {"name":"g_Count","type":"int","elements":1,"default":3},
            {"name":"g_On","type":"bool","elements":1,"defaults":[true]},
            {"name":"g_Noise","type":"sampler","elements":1,"default":"spr_noise","options":"repeat|filter"},
            {"name":"g_Wave","type":"float","elements":1,"arraysize":3,"convertValueToTimeModulated":1}]})"},
        {"effect_seed", R"({"name":"effect_seed","type":"effect"})"},
        {"", R"({"name":"nameless"})"},
        {"_filter_empty", ""},
    };
    return game;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2 || std::string(argv[1]) == "--help") {
        std::fprintf(argc == 2 ? stdout : stderr,
                     "usage: fuzz_gamefile_seeds DIRECTORY\nWrites the game data loader's seed corpus into DIRECTORY.\n");
        return argc == 2 ? 0 : 2;
    }
    Runner_InstallPlatformReporting();
    MemoryManager::Init();
    const std::string dir = argv[1];
    std::error_code failed;
    std::filesystem::create_directories(dir, failed);
    bool ok = Save(dir + "/header", Pack::Game());
    ok = Save(dir + "/code", CodeGame()) && ok;
    ok = Save(dir + "/bytecode", BytecodeGame()) && ok;
    ok = Save(dir + "/assets", AssetGame()) && ok;
    ok = Save(dir + "/objects", ObjectGame()) && ok;
    ok = Save(dir + "/sprites", SpriteGame()) && ok;
    ok = Save(dir + "/curves", CurveGame()) && ok;
    ok = SaveDamagedCurves(dir + "/curves_damaged") && ok;
    ok = Save(dir + "/particles", ParticleGame(2)) && ok;
    ok = Save(dir + "/particles_damaged", ParticleGame(7)) && ok;
    ok = Save(dir + "/sequences", SequenceGame()) && ok;
    ok = SaveDamagedSequences(dir) && ok;
    ok = Save(dir + "/effects", EffectGame()) && ok;
    return ok ? 0 : 1;
}
