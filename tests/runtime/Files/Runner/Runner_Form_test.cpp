// The game data file's container, header pass and chunk pass, on files the
// packing tool writes.
#include "Runner_FormTestSupport.h"

#include "Code/Code_Variable.h"
#include "Code/VM_ExecException.h"
#include "Base/Debug_Console.h"
#include "Base/Run_Main.h"
#include "Base/VM_ExecError.h"
#include "Graphics/Graphics_Surface.h"
#include "Instance/Instance_Object.h"
#include "MemoryManager.h"
#include "Run/Run_StartUp.h"
#include "Base/Runner_FormView.h"
#include "Runner/Runner_FormWorkers.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <iterator>
#include <string>
#include <tuple>
#include <vector>

using namespace formtest;
namespace Tag = FormLayout::Tag;

namespace {

// The small file most tests here start from. HeaderAndChunkPassesReadWhatTheToolWrote checks these
// values one by one, so a change here needs the same change there. The mask has bits 57 and 0 set,
// one in each 32-bit half, so a reader that loses a half or swaps them is caught.
Pack::Game SmallGame() {
    Pack::Game game;
    game.header.configName = "Release";
    game.header.projectName = "Saws";
    game.header.displayName = "Saw Arena";
    game.header.gameId = 0x12345678;
    game.header.windowWidth = 1280;
    game.header.windowHeight = 720;
    game.header.featureMask = 0x0200000000000001ull;
    game.header.roomOrder = {3, 1, 2};
    game.header.gameSpeed = 50.0f;
    // Byte i holds i + 1, so no byte is zero and the last one, at index 15, must read back as 16.
    for (int i = 0; i < 16; ++i) game.header.guid[i] = static_cast<uint8_t>(i + 1);
    game.strings = {"hello", "world"};
    game.features = {"feature_a", "feature_b"};
    // The two code lists differ in length and content, so a loader that mixed them up would fail
    // the checks. The numbers need no code entries behind them, as this game has none and still
    // loads.
    game.globalInit = {4, 7};
    game.gameEnd = {9};
    return game;
}

using FormLoad = LoaderTest;

TEST_F(FormLoad, HeaderAndChunkPassesReadWhatTheToolWrote) {
    // The application surface is process-wide state that another test may have changed. It starts
    // from its defaults here and goes back to them once the size has been checked, so the 1280 by
    // 720 of this file does not reach later tests.
    AppSurface_SetDefaults();
    ASSERT_TRUE(Load(Write(SmallGame()))) << Error();
    // The application surface, not made yet, has the header's window size.
    EXPECT_EQ(g_ApplicationSurface.id, kApplicationSurfaceNone);
    EXPECT_EQ(Surface_GetWidth(kApplicationSurfaceNone), 1280);
    EXPECT_EQ(Surface_GetHeight(kApplicationSurfaceNone), 720);
    AppSurface_SetDefaults();
    EXPECT_EQ(g_GameFileVersion, FormLayout::kCurrentVersion);
    EXPECT_TRUE(g_NewCodeLayout);
    EXPECT_STREQ(g_pConfigName, "Release");
    EXPECT_STREQ(g_pProjectName, "Saws");
    EXPECT_STREQ(g_pDisplayName, "Saw Arena");
    EXPECT_EQ(g_GameId, 0x12345678u);
    EXPECT_EQ(g_InitialWindowWidth, 1280);
    EXPECT_EQ(g_WindowHeight, 720);
    EXPECT_EQ(g_FeatureMask, 0x0200000000000001ll);
    EXPECT_EQ(g_GameGuid[15], 16);
    EXPECT_DOUBLE_EQ(g_GameSpeed, 50.0);
    EXPECT_TRUE(g_GEN8Loaded);
    // The header pass registered the built-ins.
    EXPECT_GT(g_BuiltinFunctionCount, 0);

    // The counts are asserted, not just expected, because the lines after them index the tables,
    // and a short table would make those reads go outside it.
    ASSERT_EQ(g_StringCount, 2u);
    EXPECT_STREQ(GameFile_GetString(0), "hello");
    EXPECT_STREQ(GameFile_GetString(1), "world");
    // Two strings take the indexes 0 and 1, so index 2 is the first one past the table and must
    // give null.
    EXPECT_EQ(GameFile_GetString(2), nullptr);
    ASSERT_EQ(g_FeatureCount, 2u);
    EXPECT_STREQ(g_ppFeatureNames[1], "feature_b");
    ASSERT_EQ(g_GlobalInitCount, 2);
    EXPECT_EQ(GameFile_ListEntry(g_pGlobalInitCodes, 1), 7);
    ASSERT_EQ(g_GameEndCount, 1);
    EXPECT_EQ(GameFile_ListEntry(g_pGameEndCodes, 0), 9);

    ASSERT_NE(g_pGlobal, nullptr);
    EXPECT_TRUE(g_pGlobal->HasVariable("@@ObjectContainer@@"));
    EXPECT_EQ(g_pGlobal->m_generation, 4);
    EXPECT_EQ(GC_GetCurrentGeneration(), 0);
    // The range is half open. The byte at offset 8, just after the container header, belongs to
    // the image, while the address one past the last byte does not.
    EXPECT_TRUE(GameData_Contains(m_image->data() + 8));
    EXPECT_FALSE(GameData_Contains(m_image->data() + m_image->size()));
}

TEST_F(FormLoad, AbsentNamesTakeTheirDefaults) {
    Pack::Game game;
    // The names are cleared explicitly, so the test does not depend on what a new header starts
    // with. Only the project name stays empty after loading; the other two get a default text.
    game.header.configName.clear();
    game.header.projectName.clear();
    game.header.displayName.clear();
    ASSERT_TRUE(Load(Write(game))) << Error();
    EXPECT_STREQ(g_pConfigName, "Default");
    EXPECT_STREQ(g_pProjectName, "");
    EXPECT_STREQ(g_pDisplayName, "Made with Zentrik");
}

TEST_F(FormLoad, EightByteFileHasNoChunksAndLoads) {
    // The container's size word counts the bytes after the first 8, so a file that is nothing but
    // its header has the size 0.
    const std::vector<uint8_t> image = {'F', 'O', 'R', 'M', 0, 0, 0, 0};
    EXPECT_TRUE(Load(image)) << Error();
}

TEST_F(FormLoad, ZeroSizeChunkIsSkippedEvenWithAnUnknownTag) {
    Pack::Game game;
    // The same tag with four bytes of content is refused in
    // UnknownChunkFailsTheChunkPassAfterTheWalk, so it is the zero size that lets this one
    // through.
    game.rawChunks.push_back({FormLayout::TagOf("ABCD"), {}});
    EXPECT_TRUE(Load(Write(game))) << Error();
}

TEST_F(FormLoad, UnknownChunkFailsTheChunkPassAfterTheWalk) {
    Pack::Game game = SmallGame();
    game.rawChunks.push_back({FormLayout::TagOf("ABCD"), {1, 2, 3, 4}});
    std::vector<uint8_t> image = Write(game);
    m_image = std::make_unique<ExactImage>(image);
    // The passes are called one by one instead of through Load, which gives a single answer for
    // both. The header pass must accept the file, so that the failure is known to come from the
    // chunk pass.
    EXPECT_TRUE(LoadGameHeader(m_image->data(), m_image->size()));
    EXPECT_FALSE(LoadGameChunks(m_image->data(), m_image->size()));
    EXPECT_NE(Error().find("unknown chunk ABCD"), std::string::npos) << Error();
}

// ---------------------------------------------------------------------------
// Loading and releasing, again and again in one process (as a restart or a
// long fuzz run does), in a child process of its own: the release takes the
// process's tables with it.

// A damaged file a long fuzz run found: its room's effect layer is read and
// the room then fails.
const uint8_t kDamagedEffectRoom[] = {
    0x46, 0x4f, 0x52, 0x4d, 0x32, 0x02, 0x00, 0x00, 0x47, 0x45, 0x4e, 0x38, 0xb0, 0x00, 0x00, 0x00,
    0x00, 0x11, 0x00, 0x00, 0xb4, 0x01, 0x00, 0x00, 0xbd, 0x01, 0x00, 0x00, 0xa0, 0x86, 0x01, 0x00,
    0x80, 0x96, 0x98, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xc9, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x48, 0x00, 0x00, 0x00,
    0xe0, 0x01, 0x10, 0x00, 0x02, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0x00, 0x04, 0xbb, 0xbe, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x40,
    0x00, 0x00, 0x00, 0x00, 0xc9, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xf6, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xec, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x70, 0x00, 0x42,
    0x52, 0x4f, 0x4f, 0x4d, 0x64, 0x00, 0x00, 0x00, 0x18, 0x00, 0x00, 0x00, 0xd4, 0x00, 0x00, 0x00,
    0xe8, 0x00, 0x00, 0x00, 0xe8, 0x00, 0x00, 0x00, 0x30, 0x00, 0x00, 0x00, 0x02, 0x00, 0x01, 0x00,
    0x1c, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xfc, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00, 0x08, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x25, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xb9, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x40, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x56, 0x52, 0x41, 0x00, 0x00, 0x00, 0x00, 0x49,
    0x34, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00,
    0x16, 0x02, 0x00, 0x00, 0xff, 0xff, 0xff, 0xff, 0x00, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00,
    0xfc, 0x00, 0x00, 0x00, 0x20, 0x02, 0x00, 0x00, 0xff, 0xff, 0xff, 0xff, 0x01, 0x00, 0x00, 0x00,
    0x01, 0x00, 0x00, 0x00, 0x0c, 0x01, 0x00, 0x00, 0x46, 0x55, 0x4e, 0x3b, 0x2c, 0x00, 0x00, 0x00,
    0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x93, 0x71, 0x00, 0x4a, 0x24, 0x01, 0x00, 0x00,
    0x01, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0xe8, 0x01, 0x00, 0xff, 0xfc, 0x00, 0x01, 0x00,
    0x31, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00, 0x38, 0x02, 0x00, 0x00, 0x53, 0x54, 0x52, 0x47,
    0x96, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0xd1, 0x01, 0x00, 0x00, 0xdb, 0x01, 0x00, 0x00,
    0x04, 0x00, 0x00, 0x00, 0x67, 0x61, 0x6d, 0x65, 0x00, 0x07, 0x00, 0x00, 0x00, 0x44, 0x65, 0x66,
    0x61, 0x75, 0x6c, 0x74, 0x00, 0x07, 0x00, 0x00, 0x00, 0x5a, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xc9, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0xff, 0xff, 0xff, 0xff, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x70, 0x42, 0x52, 0x4f,
    0x4f, 0x4d, 0x64, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x2b, 0x00, 0x00, 0x00, 0x3f, 0x00,
    0x00, 0x1c, 0x00, 0x00, 0x00, 0x00, 0x00, 0x64, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0xd4,
    0x00, 0x00, 0x00, 0xe8, 0x01, 0x00, 0x00, 0x00, 0x6a, 0x00,
};

// Loads and releases one image four times and ends the process with 0 when the memory in use is
// the same after the last round as after the first, else with 3. A loss of 16 bytes a round would
// show as left=48, since the first round is the baseline and three follow it. A negative
// difference fails as well.
[[noreturn]] void LoadAndReleaseAgainAndAgain(const std::vector<uint8_t>& image, const char* name) {
    // The console's output is dropped, so the report printed at the end is not buried in what
    // eight passes over the file may log.
    Console_SetSystemLog([](const char*) {});
    int64_t settled = 0;
    for (int32_t round = 0; round < 4; ++round) {
        {
            // The copy comes from MemoryManager too, so it would count as memory in use. The inner
            // scope frees it before the figure is read, but only after the release has run with
            // the image still in place.
            ExactImage copy(image);
            try {
                // The chunk pass needs what the header pass set up, so it runs only when that one
                // succeeded. The answers are ignored on purpose: a load that fails or throws part
                // way must be released as completely as a whole one.
                if (LoadGameHeader(copy.data(), copy.size())) LoadGameChunks(copy.data(), copy.size());
            } catch (const QBZKCException&) {
            }
            Runner_ReleaseGame();
        }
        // The message of a failed load is dropped before the memory is counted, so each round
        // starts and is measured in the same state.
        GameFile_ClearError();
        // The first round makes what lives as long as the process.
        if (round == 0) settled = MemoryManager::GetStats().bytesInUse;
    }
    const int64_t left = MemoryManager::GetStats().bytesInUse - settled;
    std::fprintf(stderr, "%s left=%lld\n", name, static_cast<long long>(left));
    // _Exit runs no static destructors and no atexit handlers, so nothing after the count can
    // change the exit code or trip over tables the release has already taken down.
    std::_Exit(left == 0 ? 0 : 3);
}

using FormLoadDeathTest = FormLoad;

TEST_F(FormLoadDeathTest, LoadingAGameAndReleasingItLeavesNothingBehind) {
    // In this style the child starts the test program anew and runs this test up to the death
    // statement, instead of forking a process that may already have threads. The release then
    // takes down the child's tables, not those the other tests use.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    Pack::Game game = SmallGame();
    Pack::Room room;
    room.name = "r_effects";
    // The layer carries an effect type and three properties, so the whole file goes through the
    // effect reading that the damaged file enters as well. The plain second layer lets the room
    // hold more than one layer type.
    Pack::RoomLayer effect;
    effect.name = "Effect";
    effect.type = 6;
    effect.effectType = "_filter_tint";
    effect.properties = {{0, "g_Intensity", "0.5"}, {1, "g_Tint", "#FF00FF80"}, {2, "g_Noise", "noise"}};
    Pack::RoomLayer instances;
    instances.name = "Instances";
    instances.id = 1;
    instances.type = 2;
    instances.depth = 100;
    room.layers = {effect, instances};
    game.rooms = {room};
    const std::vector<uint8_t> whole = Write(game);
    // Both the exit code and the printed text must match. The text puts the number of bytes left
    // into the failure output, which the code 3 alone would not tell.
    EXPECT_EXIT(LoadAndReleaseAgainAndAgain(whole, "whole"), ::testing::ExitedWithCode(0), "whole left=0");
    const std::vector<uint8_t> damaged(std::begin(kDamagedEffectRoom), std::end(kDamagedEffectRoom));
    EXPECT_EXIT(LoadAndReleaseAgainAndAgain(damaged, "damaged"), ::testing::ExitedWithCode(0), "damaged left=0");
}

TEST_F(FormLoad, OldHeaderTagIsAHeaderOnlyToTheHeaderPass) {
    std::vector<uint8_t> image = Write(SmallGame());
    // The header is the first chunk of a written file, so its tag is the first word after the
    // container header. Only the tag changes, and the body is still read with the current
    // version's fields.
    WriteU32(image, FormLayout::kContainerHeaderSize, Tag::GEN7);
    m_image = std::make_unique<ExactImage>(image);
    ASSERT_TRUE(LoadGameHeader(m_image->data(), m_image->size())) << Error();
    EXPECT_EQ(g_GameFileVersion, FormLayout::kCurrentVersion);
    EXPECT_STREQ(g_pConfigName, "Release");
    EXPECT_FALSE(LoadGameChunks(m_image->data(), m_image->size()));
    EXPECT_NE(Error().find("unknown chunk GEN7"), std::string::npos) << Error();
}

TEST_F(FormLoad, Version13ReadsTheRoomOrderAt124AndNoGameSpeed) {
    std::vector<uint8_t> image = Write(SmallGame());
    const uint32_t header = ChunkBody(image, Tag::GEN8);
    image[header + FormLayout::Gen8::Version] = 13;
    // The speed is set to 0 beforehand, so a reader that took the field anyway would show the 50
    // that the file still holds. Only the version byte was changed, and the rest of the header is
    // as the tool wrote it.
    g_GameSpeed = 0.0;
    ASSERT_TRUE(Load(image)) << Error();
    EXPECT_FALSE(g_NewCodeLayout);
    EXPECT_EQ(g_GameSpeed, 0.0);
    // At 124 the count must fit what follows it.
    WriteU32(image, header + 124, 1000);
    // Load works on a fresh copy of the bytes, so the first load leaves nothing in this image and
    // the new count is the only difference.
    EXPECT_FALSE(Load(image));
    EXPECT_NE(Error().find("room order of 1000 rooms"), std::string::npos) << Error();
}

TEST_F(FormLoad, TexturePageEntriesBecomeTextureIds) {
    Pack::Game game;
    // Five textures have the indexes 0 to 4. The page entries below name one inside that range,
    // the first index past it and -1, and only the first of the three may be replaced by a texture
    // id.
    game.textures.resize(5);
    game.textures[1].data = {0x89, 'P', 'N', 'G'};
    game.pageEntries.resize(3);
    game.pageEntries[0].texturePage = 2;
    game.pageEntries[1].texturePage = 5;  // names no record: left as it is
    game.pageEntries[2].texturePage = -1;
    ASSERT_TRUE(Load(Write(game))) << Error();
    ASSERT_EQ(g_TextureIdCount, 5u);
    const uint32_t list = static_cast<uint32_t>(g_pTPAGList - g_pGameFileBase);
    // Reads the page field of entry i from the loaded image. The list is a count word followed by
    // one file offset for each entry, so the offset of entry 2 stands at list + 4 + 8. The field
    // is read as a signed 16-bit value, which keeps -1 as -1.
    auto page = [&](int i) {
        const uint8_t* entry = g_pGameFileBase + ReadU32(g_pGameFileBase + list + 4 + 4 * i);
        return FormView::I16(entry + FormLayout::Tpe::TexturePage);
    };
    // The loader stores the id in the same 16-bit field, so the expected id is narrowed the same
    // way before the two are compared.
    EXPECT_EQ(page(0), static_cast<int16_t>(g_pTextureIds[2]));
    EXPECT_EQ(page(1), 5);
    EXPECT_EQ(page(2), -1);
}

// ---------------------------------------------------------------------------
// Damaged files: each is written by the tool and then corrupted. The load
// fails with one message naming the problem and reads nothing outside the
// image (the image is an exact-size block, so the sanitizer sees any stray
// read).

struct Damage {
    // Becomes the last part of the test's name, so it may hold only letters, digits and
    // underscores and must differ from the other rows' names.
    const char* name;
    std::function<void(Pack::Game&)> describe;  // extra content the damage needs
    // Runs on the written bytes, so it works with file offsets and has to keep the container's
    // size word right itself when it changes the length.
    std::function<void(std::vector<uint8_t>&)> corrupt;
    // A part of the expected message, looked up with find. It should be specific enough that an
    // earlier check with another message cannot satisfy it.
    const char* message;
};

// SmallGame with at least one entry in each table the damages aim at. The references sit at 0, 8
// and 16 of a 32-byte code, each taking an instruction word and the word after it. The caller must
// register test_builtin first, because the fixture empties the function table and the load stops
// at a function it cannot find.
Pack::Game GameWithCode() {
    Pack::Game game = SmallGame();
    Pack::Code code;
    code.name = "zkc_Script_main";
    code.bytecode.assign(32, 0);
    game.code.push_back(code);
    game.variables.push_back({"score", -1, 0, {{0, 0}, {0, 8}}});
    game.functions.push_back({"test_builtin", {{0, 16}}});
    game.globalVariables = 1;
    game.instanceVariables = 1;
    game.textures.resize(1);
    game.pageEntries.resize(1);
    return game;
}

// The answer is 0 for a chunk that is not in the file, and the offsets computed from it would then
// hit unrelated bytes. A row may therefore name only chunks that GameWithCode fills.
uint32_t Body(const std::vector<uint8_t>& image, uint32_t tag) { return ChunkBody(image, tag); }

const Damage kDamages[] = {
    {"SizeWordTooLarge", nullptr, [](auto& f) { WriteU32(f, 4, ReadU32(f, 4) + 1); }, "unexpected size"},
    {"FileCutShort", nullptr,
     [](auto& f) {
         // The last chunk now claims three bytes more than are left. The size word is brought in
         // line with the new length, otherwise the load would stop at the container check and
         // never reach the chunk.
         f.resize(f.size() - 3);
         WriteU32(f, 4, static_cast<uint32_t>(f.size() - 8));
     },
     "but only"},
    {"TruncatedChunkHeader", nullptr,
     [](auto& f) {
         // Three bytes are fewer than the 8 that a tag and a size take, so the walk finds the
         // start of a chunk header but not a whole one.
         f.insert(f.end(), {'Z', 'K', 'E'});
         WriteU32(f, 4, static_cast<uint32_t>(f.size() - 8));
     },
     "truncated chunk header"},
    {"ChunkSizePastTheEnd", nullptr, [](auto& f) { WriteU32(f, Body(f, Tag::FEAT) - 4, 0x7FFFFFF0); }, "but only"},
    {"UnknownTag", nullptr, [](auto& f) { WriteU32(f, Body(f, Tag::FEAT) - 8, FormLayout::TagOf("QQQQ")); },
     "unknown chunk QQQQ"},
    {"HeaderShorterThanItsVersion", nullptr,
     [](auto& f) { f[Body(f, Tag::GEN8) + FormLayout::Gen8::Version] = 200; /* room order far away */
                   WriteU32(f, Body(f, Tag::GEN8) + 128, 0x40000000); },
     "room order"},
    {"TextOffsetPastTheEnd", nullptr,
     [](auto& f) { WriteU32(f, Body(f, Tag::GEN8) + FormLayout::Gen8::ConfigName, static_cast<uint32_t>(f.size())); },
     "lies outside the file"},
    {"TextWithoutTerminator", [](Pack::Game& g) { g.gameEnd = {0x01010101}; },  // the file ends in nonzero bytes
     [](auto& f) { WriteU32(f, Body(f, Tag::GEN8) + FormLayout::Gen8::ProjectName, static_cast<uint32_t>(f.size() - 4)); },
     "has no terminator"},
    {"StringTableCountTooLarge", nullptr, [](auto& f) { WriteU32(f, Body(f, Tag::STRG), 0x10000000); },
     "string table count"},
    {"StringOffsetPastTheEnd", nullptr, [](auto& f) { WriteU32(f, Body(f, Tag::STRG) + 4, 0xFFFFFFF0); },
     "string 0"},
    {"GlobalCodeCountTooLarge", nullptr, [](auto& f) { WriteU32(f, Body(f, Tag::GLOB), 0xFFFFFFFF); },
     "global-initialisation code list count"},
    {"FeatureCountTooLarge", nullptr, [](auto& f) { WriteU32(f, Body(f, Tag::FEAT), 1u << 30); },
     "feature list count"},
    {"CodeCountTooLarge", nullptr, [](auto& f) { WriteU32(f, Body(f, Tag::CODE), 1000); }, "code count"},
    {"BytecodeOutsideTheFile", nullptr,
     [](auto& f) {
         // The chunk starts with its count, so the word at 4 is the file offset of the first
         // entry. The new length is 15,728,640 bytes, far more than the file has after the
         // bytecode's start.
         const uint32_t entry = ReadU32(f, Body(f, Tag::CODE) + 4);
         WriteU32(f, entry + FormLayout::Code::Length, 0x00F00000);
     },
     "bytecode of code zkc_Script_main"},
    {"VariableChainLeavesTheFile", nullptr,
     [](auto& f) {
         // Only six bytes remain from the new offset. The instruction word fits, but the word
         // after it, which holds the link and gets patched, would end two bytes past the file.
         const uint32_t entry = Body(f, Tag::VARI) + FormLayout::Vari::HeaderSize;
         WriteU32(f, entry + FormLayout::Vari::EntryFirstOccurrence, static_cast<uint32_t>(f.size() - 6));
     },
     "reference 0 to variable score"},
    {"VariableChainJumpsOut", nullptr,
     [](auto& f) {
         // The first reference stays valid, and the word after its instruction is made to point
         // 134,217,712 bytes ahead. The message must therefore name reference 1, the one reached
         // through that link.
         const uint32_t entry = Body(f, Tag::VARI) + FormLayout::Vari::HeaderSize;
         const uint32_t first = ReadU32(f, entry + FormLayout::Vari::EntryFirstOccurrence);
         WriteU32(f, first + 4, 0x07FFFFF0);  // distance to the next reference
     },
     "reference 1 to variable score"},
    // Chains that meet: the later entry reads the word as the earlier one
    // patched it (a user slot, far past the code).
    {"VariableChainsThatMeet",
     [](Pack::Game& g) {
         // The default 32 bytes end where the first reference of late begins. With 64 bytes both
         // of its references, at 32 and 40, fit, and the undamaged file still loads.
         g.code[0].bytecode.assign(64, 0);
         g.variables.push_back({"late", -1, 1, {{0, 32}, {0, 40}}});
     },
     [](auto& f) {
         const uint32_t entries = Body(f, Tag::VARI) + FormLayout::Vari::HeaderSize;
         WriteU32(f, entries + FormLayout::Vari::EntrySize + FormLayout::Vari::EntryFirstOccurrence,
                  ReadU32(f, entries + FormLayout::Vari::EntryFirstOccurrence));
     },
     "reference 1 to variable late"},
    // An earlier entry's damage is reported before a later entry's.
    {"EarlierVariableDamageFirst",
     [](Pack::Game& g) {
         g.code[0].bytecode.assign(64, 0);
         g.variables.push_back({"late", -1, 1, {{0, 32}}});
     },
     [](auto& f) {
         // Two damages at once: the link from the first reference of score, in entry 0, and the
         // name offset of late, in entry 1. A loader that read all names before following any
         // chain would report the wrong one.
         const uint32_t entries = Body(f, Tag::VARI) + FormLayout::Vari::HeaderSize;
         WriteU32(f, ReadU32(f, entries + FormLayout::Vari::EntryFirstOccurrence) + 4, 0x07FFFFF0);
         WriteU32(f, entries + FormLayout::Vari::EntrySize + FormLayout::Vari::EntryName, 0xFFFFFFF0);
     },
     "reference 1 to variable score"},
    {"VariableReferenceOutsideTheCode", nullptr,
     [](auto& f) {
         // The offset is inside the file, so a check against the file's size alone would let it
         // through and the loader would patch the string table. The check against the code's range
         // has to catch it.
         const uint32_t entry = Body(f, Tag::VARI) + FormLayout::Vari::HeaderSize;
         WriteU32(f, entry + FormLayout::Vari::EntryFirstOccurrence, Body(f, Tag::STRG));
     },
     "lies outside the code"},
    {"VariableOccurrencesCannotFit", nullptr,
     [](auto& f) {
         // The count alone shows the damage, as no file of this size holds 4,294,967,295
         // references. The message names the count, not one of the references, so the chain is not
         // what gives it away.
         WriteU32(f, Body(f, Tag::VARI) + FormLayout::Vari::HeaderSize + FormLayout::Vari::EntryOccurrences,
                  0xFFFFFFFF);
     },
     "references to score cannot fit"},
    {"VariableCountsTooLarge", nullptr,
     [](auto& f) { WriteU32(f, Body(f, Tag::VARI) + FormLayout::Vari::GlobalCount, 0x7FFFFFFF); },
     "variable counts"},
    {"FunctionChainLeavesTheFile", nullptr,
     [](auto& f) {
         // The game has one function with one reference, so the count is raised to 2 to make the
         // walk follow a link at all. Unlike a variable's, a function's first occurrence is the
         // offset of the linked word itself, not of the instruction before it, so the distance is
         // written at first and not at first + 4.
         const uint32_t entry = Body(f, Tag::FUNC) + 4;
         const uint32_t first = ReadU32(f, entry + FormLayout::Func::EntryFirstOccurrence);
         WriteU32(f, entry + FormLayout::Func::EntryOccurrences, 2);
         WriteU32(f, first, 0x7FFFFFFF);
     },
     "reference 1 to function test_builtin"},
    {"FunctionCountTooLarge", nullptr, [](auto& f) { WriteU32(f, Body(f, Tag::FUNC), 0x01000000); },
     "function count"},
    {"FunctionNotFound", nullptr,
     [](auto& f) {
         // The entry's name offset points at the first character of the text, so test_builtin
         // becomes Xest_builtin. The length stays right, and only the lookup of the name can fail.
         const uint32_t name = ReadU32(f, Body(f, Tag::FUNC) + 4 + FormLayout::Func::EntryName);
         f[name] = 'X';
     },
     "Unable to find function Xest_builtin"},
    {"LocalsTableCannotFit", nullptr,
     [](auto& f) {
         // The locals table follows the function entries, so this skips the count word and one
         // entry. It holds only while the game has exactly one function.
         const uint32_t locals = Body(f, Tag::FUNC) + 4 + FormLayout::Func::EntrySize;
         WriteU32(f, locals, 0x00FFFFFF);
     },
     "code locals table"},
    {"TextureRecordPastTheEnd", nullptr,
     [](auto& f) { WriteU32(f, Body(f, Tag::TXTR) + 4, static_cast<uint32_t>(f.size() - 10)); },
     "texture record"},
    {"PageEntryPastTheEnd", nullptr,
     [](auto& f) { WriteU32(f, Body(f, Tag::TPAG) + 4, static_cast<uint32_t>(f.size() - 4)); },
     "texture page entry 0"},
    {"PageEntryOutsideItsChunk", nullptr, [](auto& f) { WriteU32(f, Body(f, Tag::TPAG) + 4, Body(f, Tag::STRG)); },
     "lies outside its chunk"},
};

// More variables than are walked together, with chains that cross: every
// reference gets its own variable's slot and every call the function's id.
TEST_F(FormLoad, EveryReferenceOfManyVariablesIsPatched) {
    RegisterBuiltinFunction("test_builtin", &TestBuiltin, 0);
    Pack::Game game = GameWithCode();
    // Here words counts pairs of an instruction and the word after it, 8 bytes each: two for every
    // variable and two for the calls, 82 pairs or 656 bytes in all.
    const uint32_t variables = 40, words = 2 * variables + 2;
    // A reference into the first code, so nothing may be added to game.code while it is in use: a
    // growing vector would move the entry.
    std::vector<uint8_t>& bytecode = game.code[0].bytecode;
    bytecode.assign(8 * words, 0);
    auto instruction = [&](uint32_t at, uint32_t word) { std::memcpy(&bytecode[at], &word, 4); };
    game.variables.clear();
    for (uint32_t v = 0; v < variables; ++v) {
        // The two references of a variable lie mirrored around the middle. Variable 0 has 0 and
        // 632, variable 39 has 312 and 320, so each chain encloses all the later ones and a link
        // followed wrongly ends at another variable's word.
        const uint32_t first = 8 * v, second = 8 * (2 * variables - 1 - v);
        instruction(first, 0x40050000u);  // push of a variable (no index, its target in the word)
        instruction(first + 4, 0xA0000000u);
        instruction(second, 0x40050000u);
        instruction(second + 4, 0xA0000000u);
        game.variables.push_back({"v" + std::to_string(v), -1, static_cast<int32_t>(v), {{0, first}, {0, second}}});
    }
    // The calls take the last two pairs, at 640 and 648, behind all the pushes.
    instruction(8 * (words - 2), 0x59020000u);  // calls by id
    instruction(8 * (words - 1), 0x59020000u);
    game.functions = {{"test_builtin", {{0, 8 * (words - 2)}, {0, 8 * (words - 1)}}}};
    game.globalVariables = static_cast<int32_t>(variables);
    ASSERT_TRUE(Load(Write(game))) << Error();
    FormCodeEntry code;
    ASSERT_TRUE(Form_GetCodeEntry(0, &code));
    for (uint32_t v = 0; v < variables; ++v) {
        // The slot is looked up by name after the load, so the test does not rely on the order in
        // which slots are given out.
        const uint32_t slot = static_cast<uint32_t>(FindVariableSlot(("v" + std::to_string(v)).c_str()));
        for (const Pack::Reference& r : game.variables[v].references)
            EXPECT_EQ(ReadU32(code.m_bytecode + r.offset + 4) & FormLayout::Bytecode::VariableSlotMask, slot) << v;
    }
    int id = -1;
    // The function's id takes up the whole word, so it is compared without the mask that the
    // variable words need for the flags in their top bits.
    ASSERT_TRUE(FindFunctionId("test_builtin", &id));
    for (const Pack::Reference& r : game.functions[0].references)
        EXPECT_EQ(ReadU32(code.m_bytecode + r.offset + 4), static_cast<uint32_t>(id));
}

// A function's id patched over a variable push's reference gives it other
// flags: the push now takes an index the stack does not hold. The references
// run backwards, so the word held the distance -8 (every flag set: a push
// that takes nothing) when the code was walked.
TEST_F(FormLoad, AFunctionIdOverAVariablesFlagsIsCheckedAsPatched) {
    RegisterBuiltinFunction("test_builtin", &TestBuiltin, 0);
    Pack::Game game = GameWithCode();
    // The call is at 0 with its word at 4, and the push is at 8 with its word at 12. The push has
    // no variable entry behind it, since the test clears the variables.
    const uint32_t words[] = {0x59020000u, 0, 0x40050000u, 0};  // call.i test_builtin 0, push.v
    std::vector<uint8_t>& bytecode = game.code[0].bytecode;
    bytecode.assign(sizeof words, 0);
    std::memcpy(bytecode.data(), words, sizeof words);
    game.variables.clear();
    // The order of this list is the order of the chain. The reference at 8 comes first and links
    // back to the one at 0, so the word at 12 holds 0 - 8, or 0xFFFFFFF8, until the function's id
    // replaces it and clears the top bits.
    game.functions = {{"test_builtin", {{0, 8}, {0, 0}}}};
    EXPECT_FALSE(Load(Write(game)));
    EXPECT_NE(Error().find("the instruction at 8 takes an item of another kind"), std::string::npos) << Error();
}

class DamagedFile : public LoaderTest, public ::testing::WithParamInterface<Damage> {};

// Each row runs as a test of its own: the game gets its extra content, is written, loads whole, is
// damaged and must then fail. The function table is empty at the start of each, so the function
// that the game names is registered every time.
TEST_P(DamagedFile, FailsWithOneMessageNamingTheProblem) {
    RegisterBuiltinFunction("test_builtin", &TestBuiltin, 0);
    Pack::Game game = GameWithCode();
    // Gives the function chunk a locals table with an entry in it, whose count the
    // LocalsTableCannotFit row overwrites.
    game.codeLocals.push_back({"zkc_Script_main", {"i"}});
    // Most rows leave this empty, and calling an empty std::function throws.
    if (GetParam().describe) GetParam().describe(game);
    std::vector<uint8_t> image = Write(game);
    // The undamaged file loads.
    ASSERT_TRUE(Load(image)) << Error();
    GetParam().corrupt(image);
    // A wrong container size is shown as a runtime error, which ends the
    // game: the error state goes back as it was for the tests after.
    const bool fatal = g_ErrorFatal, occurred = g_ErrorOccurred;
    const int32_t room = NewRoom;
    // These checks do not stop the test when they fail, so the saved error state below is put back
    // in that case too.
    EXPECT_FALSE(Load(image));
    EXPECT_NE(Error().find(GetParam().message), std::string::npos) << Error();
    g_ErrorFatal = fatal;
    g_ErrorOccurred = occurred;
    NewRoom = room;
}

INSTANTIATE_TEST_SUITE_P(Corruptions, DamagedFile, ::testing::ValuesIn(kDamages),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// The split load: codes walked and reference chains patched in parts on
// several threads. Every file, whole or damaged, loads as on one thread: the
// same answer, the same message and the same image after.

// Twelve codes of 8 blocks: a variable push (its target in the word), a
// call, a string push, a branch to the next block over a plain instruction
// (32 bytes a block).
constexpr uint32_t kSplitCodes = 12, kBlock = 32;

// Each code has 8 blocks and there are 6 variables, so every variable occurs in every code and its
// chain runs through all twelve. The 96 blocks give each variable 16 references and each function
// 48. A split by codes or by variables therefore has to share the same stretches of bytecode.
Pack::Game ManyCodes() {
    Pack::Game game = SmallGame();
    for (int v = 0; v < 6; ++v) game.variables.push_back({"v" + std::to_string(v), -1, v, {}});
    game.functions = {{"test_builtin", {}}, {"other_builtin", {}}};
    for (uint32_t c = 0; c < kSplitCodes; ++c) {
        Pack::Code code;
        code.name = "zkc_Script_code" + std::to_string(c);
        code.bytecode.assign(8 * kBlock, 0);
        for (uint32_t k = 0; k < 8; ++k) {
            const uint32_t at = k * kBlock;
            // Within a block the variable push is at 0, the call at 8, the string push at 16 with
            // its index at 20, and the branch at 24. The branch counts in words: 2 words from 24
            // is 32, the start of the next block. The damages below rely on these offsets.
            const uint32_t words[] = {0x40050000u, 0xA0000000u, 0x59020000u, 0, 0x40060000u, 1, 0x36000002u, 0};
            std::memcpy(&code.bytecode[at], words, sizeof words);
            const auto index = static_cast<int32_t>(c);
            // References are added by rising code and offset, so the chains run forwards through
            // the file. Block 5 of code 0 goes to v5 and block 6 to v0 again, while the functions
            // simply alternate.
            game.variables[(c + k) % 6].references.push_back({index, at});
            game.functions[k % 2].references.push_back({index, at + 8});
        }
        game.code.push_back(code);
    }
    game.globalVariables = 6;
    game.instanceVariables = 6;
    return game;
}

// The file offset of code c's bytecode.
uint32_t CodeBytes(const std::vector<uint8_t>& f, uint32_t c) {
    const uint32_t entry = ReadU32(f, Body(f, Tag::CODE) + 4 + 4 * c) + FormLayout::Code::BytecodeOffset;
    return entry + ReadU32(f, entry);
}

uint32_t VariableEntry(const std::vector<uint8_t>& f, uint32_t v) {
    return Body(f, Tag::VARI) + FormLayout::Vari::HeaderSize + FormLayout::Vari::EntrySize * v;
}

struct SplitCase {
    const char* name;
    std::function<void(std::vector<uint8_t>&)> corrupt;
    const char* message;  // empty: the file loads
};

const SplitCase kSplitCases[] = {
    {"Whole", nullptr, ""},
    // A walk leaving a later code outranks an earlier code's operand fault.
    {"LaterCodeRunsPast",
     [](auto& f) {
         // The string index of the first block in code 2 is made invalid, and the last word of
         // code 9, at 256 - 4 = 252, announces data that would lie beyond its code. The second is
         // reported although its code comes later.
         WriteU32(f, CodeBytes(f, 2) + 20, 999);
         WriteU32(f, CodeBytes(f, 9) + 8 * kBlock - 4, 0x40000000u);
     },
     "code zkc_Script_code9: instruction at 252 runs past"},
    // Operand faults in two codes: the first code's is reported.
    {"FirstCodesFaultReported",
     [](auto& f) {
         // In code 7 the branch of the second block now goes one word and reaches the plain
         // instruction it used to skip. In code 3 the string index of the third block, at 84, is
         // out of range, which the message reports at its instruction, 80. The later code is
         // damaged first, but the order of the writes has no effect.
         WriteU32(f, CodeBytes(f, 7) + kBlock + 24, 0x36000001u);
         WriteU32(f, CodeBytes(f, 3) + 2 * kBlock + 20, 999);
     },
     "code zkc_Script_code3: the instruction at 80 names a string past the string table (999)"},
    // Codes out of order in the chunk: from there on the operand check walks
    // each code again.
    {"CodesOutOfOrder",
     [](auto& f) {
         // The offsets 16 and 20 in the list belong to codes 4 and 5, counted from 0. Only these
         // two list words change places. The entries and bytecode stay where they are, so the
         // reference chains remain right and the file must load.
         const uint32_t list = Body(f, Tag::CODE) + 4;
         const uint32_t fourth = ReadU32(f, list + 16);
         WriteU32(f, list + 16, ReadU32(f, list + 20));
         WriteU32(f, list + 20, fourth);
     },
     ""},
    // Chains of two variables far apart in the table meet: the one-thread
    // order decides what the later one reads.
    {"VariableChainsMeet",
     [](auto& f) {
         WriteU32(f, VariableEntry(f, 5) + FormLayout::Vari::EntryFirstOccurrence,
                  ReadU32(f, VariableEntry(f, 0) + FormLayout::Vari::EntryFirstOccurrence));
     },
     "to variable v5"},
    // A variable's chain claims one reference more than it has: its walk
    // meets its own last word again after patching the rest, which must be
    // put back before the table goes the one-thread way (which patches that
    // word twice and loads).
    {"VariableChainLongerThanItsReferences",
     [](auto& f) {
         // Variable v3 has 16 references, and the count now says 17.
         const uint32_t count = VariableEntry(f, 3) + FormLayout::Vari::EntryOccurrences;
         WriteU32(f, count, ReadU32(f, count) + 1);
     },
     ""},
    // A later variable's name cannot be read: the earlier ones are patched.
    {"LaterVariableNameOutsideTheFile",
     [](auto& f) { WriteU32(f, VariableEntry(f, 4) + FormLayout::Vari::EntryName, 0xFFFFFFF0u); },
     "variable name text at offset 4294967280 lies outside the file"},
    // A function reference lands on the word after another one's, so that
    // its marker word is a reference the one-thread order patches first.
    {"FunctionMarkerIsAReference",
     [](auto& f) {
         // The first call's word is at 12 of code 0, so the single reference left to other_builtin
         // is put at 16. Its own calls then lie on no chain and stay unpatched. The first of them,
         // in the second block at 32 + 8 = 40, still holds a link where the id belongs, and that
         // is the fault reported.
         const uint32_t second = Body(f, Tag::FUNC) + 4 + FormLayout::Func::EntrySize;
         WriteU32(f, second + FormLayout::Func::EntryOccurrences, 1);
         WriteU32(f, second + FormLayout::Func::EntryFirstOccurrence,
                  ReadU32(f, Body(f, Tag::FUNC) + 4 + FormLayout::Func::EntryFirstOccurrence) + 4);
     },
     "code zkc_Script_code0: the instruction at 40 calls a function id that names nothing"},
};

class SplitLoad : public LoaderTest, public ::testing::WithParamInterface<SplitCase> {
protected:
    // The grain outlives the test, and the first load of the next one counts on 0 to run on one
    // thread. With the 1 left in place, that test would compare a split load with another split
    // load.
    void TearDown() override {
        FormWorkers::SetGrain(0);
        LoaderTest::TearDown();
    }
    // Loads a copy and keeps the answer, the message and the bytes as the load left them. The
    // bytes are copied out because the next load replaces m_image. They are taken after a failed
    // load too, so references patched before the failure are compared as well.
    std::tuple<bool, std::string, std::vector<uint8_t>> LoadCopy(const std::vector<uint8_t>& image) {
        const bool ok = Load(image);
        return {ok, Error(), std::vector<uint8_t>(m_image->data(), m_image->data() + m_image->size())};
    }
};

TEST_P(SplitLoad, AnswersReportsAndPatchesAsOnOneThread) {
    RegisterBuiltinFunction("test_builtin", &TestBuiltin, 0);
    RegisterBuiltinFunction("other_builtin", &TestBuiltin, 0);
    std::vector<uint8_t> image = Write(ManyCodes());
    if (GetParam().corrupt) GetParam().corrupt(image);
    // Both loads start from the same unpatched image, since Load never changes the bytes it is
    // given. Only the grain differs between them.
    const auto one = LoadCopy(image);
    FormWorkers::SetGrain(1);
    const auto split = LoadCopy(image);
    EXPECT_EQ(std::get<0>(split), std::get<0>(one));
    EXPECT_EQ(std::get<1>(split), std::get<1>(one));
    // Compared with == inside EXPECT_TRUE, so a difference does not print two whole images.
    EXPECT_TRUE(std::get<2>(split) == std::get<2>(one));
    // Only the one-thread result is held against the expected message. The split result has just
    // been compared with it, so it needs no check of its own.
    if (GetParam().message[0] == '\0') {
        EXPECT_TRUE(std::get<0>(one)) << std::get<1>(one);
    } else {
        EXPECT_FALSE(std::get<0>(one));
        EXPECT_NE(std::get<1>(one).find(GetParam().message), std::string::npos) << std::get<1>(one);
    }
}

INSTANTIATE_TEST_SUITE_P(Files, SplitLoad, ::testing::ValuesIn(kSplitCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
