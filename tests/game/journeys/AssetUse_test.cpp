// The run's asset use, as the unused-asset check reads it: a round's first
// frames mark the play room, the player (and its ancestors) and the sprites
// drawn (nine-sliced ones too), and leave the ad-break room and the
// localisation walk untouched; every asset of the marked kinds gets a line.
#include "Base/Debug_AssetUse.h"
#include "content/Game_Assets.h"
#include "game/support/GameHarness.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace {

TEST(HarnessAssetUse, ARoundMarksWhatItUsesAndListsTheRest) {
    testsupport::TempDir dir("zentrik_asset_use");
    const std::string file = dir.String() + "/use.txt";
    AssetUse_SetFile(file.c_str());
    {
        testsupport::GameHarness game({{"ZENTRIK_START_STATE", "GamePlayState 0"}}, "-noaudio");
        ASSERT_TRUE(game.Started()) << game.Error();
        game.Frames(30);
        AssetUse_Write();
        AssetUse_SetFile(nullptr);  // the harness's own end writes nothing more
    }
    std::ifstream in(file);
    std::map<std::string, int> used;  // "kind index" -> 0 or 1
    std::map<std::string, int> count, usedCount;
    int runs = 0;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("# run ", 0) == 0) {
            ++runs;
            continue;
        }
        std::istringstream words(line);
        std::string kind, name;
        int index = -1, flag = -1;
        ASSERT_TRUE(words >> kind >> index >> name >> flag) << line;
        used[kind + " " + std::to_string(index)] = flag;
        ++count[kind];
        usedCount[kind] += flag;
    }
    EXPECT_EQ(runs, 1);
    const struct {
        std::string asset;
        int want;
    } cases[] = {
        {"room 1", 1},                                                  // the play room
        {"room 6", 0},                                                  // the ad-break room
        {"object " + std::to_string(obj::o_Player.index), 1},           //
        {"object " + std::to_string(obj::o_PhysicsEntity.index), 1},    // the player's ancestor
        {"object " + std::to_string(obj::o_LocalizationTest.index), 0}, //
        {"sprite " + std::to_string(spr::s_PanelShape.index), 1},       // drawn nine-sliced (the panel's shadow)
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(used.count(c.asset)) << c.asset << " has no line";
        EXPECT_EQ(used[c.asset], c.want) << c.asset;
    }
    // (no sounds without audio)
    for (const char* kind : {"object", "sprite", "room", "font", "shader"}) EXPECT_GT(count[kind], 0) << kind;
    EXPECT_GT(usedCount["sprite"], 10);
    EXPECT_LT(usedCount["sprite"], count["sprite"] / 2);  // one round shows few of the game's sprites
}

}  // namespace
