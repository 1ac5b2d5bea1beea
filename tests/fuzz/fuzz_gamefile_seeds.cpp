// Writes the fuzz target's seed corpus: game data files from the writer,
// each exercising other chunks.
#include "Pack_Game.h"
#include "Pack_Sprite.h"

#include "MemoryManager.h"
#include "Run/Run_PlatformReport.h"
#include "Sequence/Sequence_AnimCurveLayout.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Builds the whole image in memory before opening the file, so a game the writer refuses leaves no
// file behind and its reason goes to stderr.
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
    // Closing comes first in the expression, so the file is closed after a short write too and a
    // failed flush makes the result false.
    return std::fclose(file) == 0 && ok;
}

// A code entry with variable and function references into its bytes, and a child entry that has no
// bytecode of its own but points 8 bytes into its parent.
Pack::Game CodeGame() {
    Pack::Game game;
    game.strings = {"alpha", "beta"};
    Pack::Code code;
    code.name = "zkc_Script_main";
    code.bytecode.assign(48, 0);
    const uint32_t push = 0x40000000u;  // a word with 8 immediate bytes
    // This word and its 8 immediate bytes fill offsets 24 to 35, so the next word is at 36, the
    // offset given for "abs" below.
    std::memcpy(&code.bytecode[24], &push, 4);
    code.locals = 2;
    code.argumentWord = 1;
    game.code.push_back(code);
    Pack::Code child;
    child.name = "zkc_Script_main_child";
    // The index of the entry pushed just before; the parent has to stay first in the list for 0 to
    // name it.
    child.parent = 0;
    child.offsetInParent = 8;
    game.code.push_back(child);
    game.variables.push_back({"score", -1, 0, {{0, 0}, {0, 8}}});
    game.variables.push_back({"lives", -1, 1, {{0, 16}}});
    game.globalVariables = 1;
    game.instanceVariables = 1;
    game.maxLocals = 2;
    game.functions.push_back({"abs", {{0, 36}}});
    // The name repeats that of the code entry, and the two names i and j agree with its locals
    // count of 2.
    game.codeLocals.push_back({"zkc_Script_main", {"i", "j"}});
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
    // An entry that is not present still takes up a position, so the shader after it has index 2,
    // not 1.
    Pack::Shader empty;
    empty.present = false;
    game.shaders = {shader, empty, shader};
    Pack::Sound sound;
    sound.name = "snd_seed";
    // The smallest RIFF header: the size 4, lowest byte first, counts just the WAVE tag after it,
    // and no sound data follows.
    sound.data = {'R', 'I', 'F', 'F', 4, 0, 0, 0, 'W', 'A', 'V', 'E'};
    Pack::Sound placeholder;
    placeholder.present = false;
    Pack::Sound streamed;
    streamed.name = "snd_stream";
    streamed.kind = 100;
    streamed.fileName = "music.ogg";
    // A copy of the first sound, moved to group 1, which is "music" in the audio groups below.
    Pack::Sound grouped = sound;
    grouped.group = 1;
    game.sounds = {sound, placeholder, streamed, grouped, sound};
    game.audioGroups = {{"audiogroup_default"}, {"music"}};
    return game;
}

// Objects that inherit from each other, with events that point at the two code entries by index.
Pack::Game ObjectGame() {
    Pack::Game game;
    game.code.resize(2);
    game.code[0].name = "zkc_Object_o_Base_Step_0";
    game.code[0].bytecode.assign(8, 0);
    game.code[1].name = "zkc_Object_o_Child_Collision_0";
    game.code[1].bytecode.assign(8, 0);
    Pack::Object base;
    base.name = "o_Base";
    // The third number is the index of the event's code: 0 is the Step entry above, and -1 names
    // none.
    base.events = {{3, 0, 0, true}, {2, 1, -1, true}, {0, 0, -1, false}};
    Pack::Object child;
    child.name = "o_Child";
    child.parent = 0;
    child.usesPhysics = true;
    // Three x, y pairs: a triangle with the corners (0, 0), (4, 0) and (4, 4).
    child.vertices = {0.0f, 0.0f, 4.0f, 0.0f, 4.0f, 4.0f};
    child.events = {{4, 0, 1, true}};
    Pack::Object absent;
    absent.present = false;
    game.objects = {base, child, absent, child};
    // The copy at index 3 gets the first child as its parent, which makes a chain of three: 3 to 1
    // to 0. The absent object keeps index 2.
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
        // The filled area starts at (2, 1), (3, 2) and (4, 3) in turn, so each frame has its empty
        // border in another place.
        frame.FillRect(2 + i, 1 + i, 5, 4, 0xFF0000FFu);
        marks.frames.push_back(frame);
    }
    Pack::SpriteSource solid;
    solid.name = "spr_solid";
    solid.frames.push_back(Pack::Image(4, 4, 0xFF00FF00u));
    // This has to come before the lines below, which change and copy the sprite records it adds to
    // the game.
    Pack::AddSprites(&game, {marks, solid}, 32, Pack::PageEncoding::PNG);
    game.sprites[1].hasNineSlice = true;
    game.sprites[1].nineSlice.left = 1;
    // A copy of the finished record, so its images are not packed onto the pages a second time.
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
    // The damaged copy relies on this order: it changes the curve at index 2.
    game.curves = {curve, none, curve};
    return game;
}

// The curve game with the last curve's first channel claiming more points
// than the file holds: the loader refuses it.
bool SaveDamagedCurves(const std::string& path) {
    std::vector<uint8_t> image;
    std::string error;
    if (!Pack::WriteGameFile(CurveGame(), &image, &error)) return false;
    // Chunks start after the file's own tag and size, 8 bytes. Each has a 4-byte tag, a 4-byte
    // size and then its data, so the next one is 8 + size further on; the condition keeps both
    // words inside the image.
    for (uint32_t at = 8; at + 8 <= image.size();) {
        uint32_t tag, size;
        std::memcpy(&tag, &image[at], 4);
        std::memcpy(&size, &image[at + 4], 4);
        if (tag == FormLayout::Tag::ACRV) {
            namespace R = FormLayout::AnimCurveRecord;
            uint32_t record;
            // Entry 2 of the chunk's offset table, the last curve. The value counts from the start
            // of the file, so it indexes the image directly.
            std::memcpy(&record, &image[at + 8 + R::Offsets + 4 * 2], 4);
            // Multiplied by a record size that is a multiple of 4, this count gives 0 in 32 bits,
            // so a bounds test has to work in a wider type or divide.
            const uint32_t points = 0x40000000;
            // The first channel follows the curve's fixed part directly. Only these four bytes
            // change, so the chunk sizes still add up and the walk over the chunks is unaffected.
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
    // Takes the number and size from burst; only the name and the mode differ.
    Pack::ParticleEmitterAsset stream = burst;
    stream.name = "em_stream";
    stream.mode = 0;
    game.particleEmitters = {burst, none, stream};
    // The system names emitter 0 and the one passed in. The table has three slots, so 2 is the
    // stream emitter, while 7 lies past the end.
    game.particleSystems.push_back({"ps_seed", 4, 8, 0, false, {0, emitterIndex}});
    return game;
}

}  // namespace

int main(int argc, char** argv) {
    // The count is tested first, so argv[1] is read only when it exists.
    if (argc != 2 || std::string(argv[1]) == "--help") {
        // With one argument this can only be --help, so the usage goes to stdout and the result is
        // 0; a wrong count sends it to stderr and returns 2.
        std::fprintf(argc == 2 ? stdout : stderr,
                     "usage: fuzz_gamefile_seeds DIRECTORY\nWrites the game data loader's seed corpus into DIRECTORY.\n");
        return argc == 2 ? 0 : 2;
    }
    Runner_InstallPlatformReporting();
    MemoryManager::Init();
    const std::string dir = argv[1];
    std::error_code failed;
    std::filesystem::create_directories(dir, failed);
    // A game with nothing filled in gives the smallest seed.
    bool ok = Save(dir + "/header", Pack::Game());
    // Save is called before ok is looked at, so one failed seed does not keep the later ones from
    // being written, and the result is still 1.
    ok = Save(dir + "/code", CodeGame()) && ok;
    ok = Save(dir + "/assets", AssetGame()) && ok;
    ok = Save(dir + "/objects", ObjectGame()) && ok;
    ok = Save(dir + "/sprites", SpriteGame()) && ok;
    ok = Save(dir + "/curves", CurveGame()) && ok;
    ok = SaveDamagedCurves(dir + "/curves_damaged") && ok;
    ok = Save(dir + "/particles", ParticleGame(2)) && ok;
    ok = Save(dir + "/particles_damaged", ParticleGame(7)) && ok;
    return ok ? 0 : 1;
}
