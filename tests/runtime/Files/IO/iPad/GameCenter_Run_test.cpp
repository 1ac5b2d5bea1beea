// The extension probe run headless by the program: the extensions the data
// file declares are bound and initialised, the classes options.ini names are
// made, and the local Game Center service answers as social events; a
// second run finds what the first kept; the first start reports no store
// file missing; a damaged store file gives one message and is kept aside,
// one that cannot be read is reported.
#include "BuildPaths.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

size_t Count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
    return n;
}

bool Has(const std::string& text, const std::string& what) { return text.find(what) != std::string::npos; }

class ExtensionProbeRun : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(m_dir / "games");
        m_game = (m_dir / "games" / "game.ios").string();
        const std::string pack =
            std::string(ZENTRIK_PROBE_PACK_TOOL) + " --extension-probe -o " + m_game + " > /dev/null 2>&1";
        ASSERT_EQ(std::system(pack.c_str()), 0);
    }

    std::string Run() {
        const fs::path log = m_dir / "run.log";
        const std::string command = "ZENTRIK_SAVE_DIR=" + (m_dir / "save").string() +
                                    " ZENTRIK_FIXED_CLOCK=1 timeout -k 5 120 " + ZENTRIK_PROBE_EXECUTABLE +
                                    " -headless -game " + m_game + " > " + log.string() + " 2>&1";
        EXPECT_EQ(std::system(command.c_str()), 0);
        std::ifstream in(log);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

    testsupport::TempDir m_dir{"zentrik_extension_probe"};
    std::string m_game;
};

TEST_F(ExtensionProbeRun, AnswersAreLoggedAndTheNextRunFindsTheFiles) {
    // The packing tool named the extension classes for the runtime.
    std::ifstream ini(m_dir / "games" / "options.ini");
    const std::string options((std::istreambuf_iterator<char>(ini)), std::istreambuf_iterator<char>());
    EXPECT_TRUE(Has(options, "QBNumExtensionClasses=5")) << options;
    EXPECT_TRUE(Has(options, "QBExtensionClass0=GameCenter")) << options;

    const std::string first = Run();
    EXPECT_TRUE(Has(first, "Unable to create extension class GoogleMobileAds")) << first;
    EXPECT_TRUE(Has(first, "Created 4 classes")) << first;
    EXPECT_EQ(Count(first, "extension probe: init ran"), 1u) << first;
    EXPECT_EQ(Count(first, "extension probe: final ran"), 1u) << first;
    EXPECT_TRUE(Has(first, "extension probe: haptics 0")) << first;
    EXPECT_TRUE(Has(first, "extension probe: option probe")) << first;
    EXPECT_TRUE(Has(first, "MobileReview: review requested")) << first;
    EXPECT_TRUE(Has(first, "\"authentication_state\":\"authenticated\"")) << first;
    EXPECT_TRUE(Has(first, "extension probe: load 0")) << first;
    EXPECT_TRUE(Has(first, "extension probe: load 1")) << first;
    EXPECT_EQ(Count(first, "\"type\":\"GameCenter_Leaderboard_Submit\""), 2u) << first;
    EXPECT_TRUE(Has(first, "\"entry_score_0\":30.0")) << first;
    EXPECT_TRUE(Has(first, "\"type\":\"GameCenter_Achievement_Report\"")) << first;
    EXPECT_TRUE(Has(first, "\"data\":\"[]\"")) << first;  // no achievement before the report
    EXPECT_TRUE(Has(first, "\"type\":\"GameCenter_SavedGames_Save\"")) << first;
    EXPECT_TRUE(Has(first, "\"type\":\"GameCenter_SavedGames_Fetch\"")) << first;
    // No saved game before the save: no data answer.
    EXPECT_FALSE(Has(first, "\"type\":\"GameCenter_SavedGames_GetData\"")) << first;
    EXPECT_TRUE(fs::exists(m_dir / "save" / "gamecenter" / "leaderboards.json"));
    // Store files not there yet on a first start are no error to report.
    EXPECT_FALSE(Has(first, "Unable to open file")) << first;

    const std::string second = Run();
    EXPECT_TRUE(Has(second, "\"type\":\"GameCenter_SavedGames_GetData\"")) << second;
    EXPECT_TRUE(Has(second, "{\\\"tickets\\\":5}")) << second;
    EXPECT_TRUE(Has(second, "ach.first_round")) << second;
    EXPECT_FALSE(Has(second, "is damaged")) << second;

    // A damaged leaderboard store: one message, kept aside, the run goes on;
    // an achievement store that cannot be read (a folder in its place) is
    // reported by each read.
    std::ofstream(m_dir / "save" / "gamecenter" / "leaderboards.json") << "{\"grp.classic.alltime\": [";
    fs::remove(m_dir / "save" / "gamecenter" / "achievements.json");
    fs::create_directory(m_dir / "save" / "gamecenter" / "achievements.json");
    const std::string third = Run();
    EXPECT_EQ(Count(third, "is damaged"), 1u) << third;
    EXPECT_TRUE(fs::exists(m_dir / "save" / "gamecenter" / "leaderboards.json.damaged"));
    EXPECT_TRUE(Has(third, "gamecenter/achievements.json (not a regular file)")) << third;
    EXPECT_TRUE(Has(third, "extension probe: final ran")) << third;
}

}  // namespace
