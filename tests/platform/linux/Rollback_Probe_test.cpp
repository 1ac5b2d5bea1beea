// Rollback games end to end, three headless runs of the rollback probe:
// - a three-player sync test over 600 displayed frames, player 0 steered by
//   a playback file written by zentrik-input: every step runs twice, no
//   comparison finds a difference, the room change restarts the game;
// - the same game copying a counter kept outside the managed state: the sync
//   test's report names that variable;
// - two single-player games: the managed-object refusals with their reasons,
//   the read-only seed, the start event, the player instance, the frame
//   counter, the reset, the avatar's pixels and the steps' random numbers.
#include "support/ProbeRun.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct ProbeRun {
    int status = -1;
    std::string log;
};

// Packs the probe and runs it with the extra arguments and settings.
ProbeRun RunRollback(const char* option, const std::string& arguments = "", const std::string& environment = "") {
    const testsupport::TempDir dir{"zentrik_rollback"};
    ProbeRun run;
    if (!testsupport::PackProbe(dir, option)) return run;
    const std::string command = "ZENTRIK_FIXED_CLOCK=1 ZENTRIK_SAVE_DIR=" + (dir / "save").string() + " " +
                                environment + " timeout -k 5 120 " + ZENTRIK_PROBE_EXECUTABLE + " -headless -game " +
                                (dir / "games" / "game.ios").string() + " " + arguments + " > " +
                                (dir / "log").string() + " 2>&1";
    run.status = std::system(command.c_str());
    std::ifstream in(dir / "log");
    run.log.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return run;
}

// The probe's own lines, without their prefix.
std::vector<std::string> ProbeLines(const std::string& log) {
    std::vector<std::string> lines;
    std::istringstream in(log);
    for (std::string line; std::getline(in, line);)
        if (line.rfind("rbprobe: ", 0) == 0) lines.push_back(line.substr(9));
    return lines;
}

bool Has(const std::vector<std::string>& lines, const std::string& line) {
    for (const std::string& l : lines)
        if (l == line) return true;
    return false;
}

struct Image {
    uint32_t width = 0, height = 0;
    std::vector<uint8_t> rgba;
    const uint8_t* At(uint32_t x, uint32_t y) const { return &rgba[(y * width + x) * 4]; }
};

bool ReadPNG(const fs::path& path, Image* image) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, path.c_str())) return false;
    png.format = PNG_FORMAT_RGBA;
    image->width = png.width;
    image->height = png.height;
    image->rgba.resize(PNG_IMAGE_SIZE(png));
    return png_image_finish_read(&png, nullptr, image->rgba.data(), 0, nullptr) != 0;
}

TEST(RollbackProbe, ASyncTestOfThreePlayersRunsEveryStepTwiceAndFindsNoDifference) {
    const testsupport::TempDir input{"zentrik_rollback_input"};
    std::ofstream(static_cast<const fs::path&>(input) / "input.txt") << "# player 0 runs right after the room change and fires\n"
                                          "400 key right down\n"
                                          "420 key right up\n"
                                          "430 press space\n"
                                          "700 end\n";
    const std::string playback = (static_cast<const fs::path&>(input) / "input.rec").string();
    ASSERT_EQ(std::system((std::string(ZENTRIK_INPUT_TOOL) + " " + (static_cast<const fs::path&>(input) / "input.txt").string() + " -o " +
                           playback + " > /dev/null")
                              .c_str()),
              0);
    const ProbeRun run = RunRollback("--rollback-sync-probe", "-playback " + playback);
    ASSERT_EQ(run.status, 0) << run.log;
    EXPECT_NE(run.log.find("Starting in local synctest mode, all events will fire twice.\n"), std::string::npos);
    EXPECT_EQ(run.log.find("Diff"), std::string::npos) << "a sync-test comparison failed";
    EXPECT_EQ(run.log.find("state summary"), std::string::npos);
    EXPECT_NE(run.log.find("Success sync_on_frame: 300, change room to 1.\n"), std::string::npos);
    // Every displayed frame ran its step twice, but for the frame that
    // changed rooms (its step stopped at the change, not simulated again)
    // and the one after it (not simulated again either).
    const std::vector<std::string> expected = {
        "start first_start 1 event_id 0 players 3 frame 0",
        "start first_start 0 event_id 0 players 3 frame 301",
        "sync frame 301 ran 0 steps",
        "sync frame 302 ran 1 steps",
        // Player 0 of the second room ran right for 20 frames of the playback.
        "sync frames 600 steps 1197 current 600 room ref room 1 players 3 first x 72",
    };
    EXPECT_EQ(ProbeLines(run.log), expected) << run.log.substr(0, 4000);
}

TEST(RollbackProbe, AVariableFedFromOutsideTheManagedStateIsReportedByPath) {
    const ProbeRun run = RunRollback("--rollback-leak-probe");
    ASSERT_EQ(run.status, 0) << run.log.substr(0, 4000);
    EXPECT_NE(run.log.find("** state summary **"), std::string::npos);
    EXPECT_NE(run.log.find("============= Diff ============="), std::string::npos);
    EXPECT_NE(run.log.find("Instance 0 (o_rb_player) diff in varMap.mFed: 0.000000 1.000000"), std::string::npos)
        << run.log.substr(0, 4000);
    EXPECT_EQ(run.log.find("diff in varMap.mState"), std::string::npos) << "only the fed variable differs";
}

TEST(RollbackProbe, SinglePlayerGamesRefuseManagedChangesWhereTheyMust) {
    const testsupport::TempDir frames{"zentrik_rollback_frames"};
    const ProbeRun run = RunRollback("--rollback-edge-probe", "",
                                "ZENTRIK_CAPTURE_DIR=" + static_cast<const fs::path&>(frames).string() + " ZENTRIK_CAPTURE_FRAMES=8");
    ASSERT_EQ(run.status, 0) << run.log;
    const std::vector<std::string> lines = ProbeLines(run.log);
    const char* const before = "Managed object can't be changed before the game has started";
    const char* const draw = "Managed object can't be changed during the draw event";
    const std::string expected[] = {
        std::string("step write: Writing to variable 'mTouched' in managed object 'o_rb_edge_managed' which is "
                    "read-only. ") + before,
        "step seed: The random number seed is set to be read-only",
        "frame 4 current 0 running 0",
        "start first_start 1 event_id 0 players 1 frame 0",
        "player 0 name player 0 local 1 type User avatar 64x64",
        "step write kept at frame 5",
        "frame 5 current 1 running 1",
        std::string("draw write: Writing to variable 'mTouched' in managed object 'o_rb_edge_managed' which is "
                    "read-only. ") + draw,
        std::string("draw create: Unable to create managed object during draw or destroy event and before the "
                    "rollback start event. ") + draw,
        "draw destroy: Unable to destroy managed object during draw or destroy event and before the rollback start "
        "event.",
        "draw seed accepted",
        "frame 6 current 2 running 1",
        "left at current 7",
        "frame 12 current 7 running 0",
        "frame 13 current 0 running 0",
    };
    for (const std::string& line : expected) EXPECT_TRUE(Has(lines, line)) << line << "\n" << run.log;
    // The player information struct, whose members print in the name
    // table's order.
    std::string info;
    for (const std::string& l : lines)
        if (l.rfind("info { ", 0) == 0) info = l;
    for (const char* member : {"player_avatar_url : \"\"", "player_type : \"User\"", "player_user_id : \"\"",
                               "player_avatar_sprite : 1", "player_name : \"player 0\""})
        EXPECT_NE(info.find(member), std::string::npos) << member << "\n" << info;
    EXPECT_NE(run.log.find("Resetting the game state\n"), std::string::npos);
    // The steps draw the same numbers in both games: each start seeds the
    // game's generator with 0, and the first game's draws of its own do not
    // reach it.
    std::vector<std::string> first, second;
    for (const std::string& l : lines) {
        if (l.rfind("game 1 step random ", 0) == 0) first.push_back(l.substr(19));
        if (l.rfind("game 2 step random ", 0) == 0) second.push_back(l.substr(19));
    }
    EXPECT_GE(first.size(), 6u);
    EXPECT_EQ(first, second);
    // The avatar, drawn at (200, 100): a 64 x 64 circle in the draw colour
    // of its making, nothing in its corners.
    Image frame;
    ASSERT_TRUE(ReadPNG(static_cast<const fs::path&>(frames) / "frame_000008.png", &frame));
    const uint8_t* centre = frame.At(232, 132);
    EXPECT_EQ(centre[0], 0xF0);
    EXPECT_EQ(centre[1], 0xC0);
    EXPECT_EQ(centre[2], 0x30);
    const uint8_t* corner = frame.At(202, 102);
    const uint8_t* outside = frame.At(300, 220);
    EXPECT_EQ(std::vector<uint8_t>(corner, corner + 3), std::vector<uint8_t>(outside, outside + 3));
}

}  // namespace
