// The player in whole runs of the game: its Draw read back (the flash, the
// alpha, hidden), and a run steered by a playback file that zentrik-input
// makes from a script, stepped as the play state will and captured.
#include "game/entities/EntitiesTestSupport.h"

#include "BuildPaths.h"
#include "support/TempDir.h"

#include <cstdlib>
#include <fstream>
#include <map>

namespace {

using namespace entitiestest;

// The player's picture: its 16 x 16 sprite over its feet, three times.
struct Ink {
    int drawn = 0;
    long distance = 0;  // from the ground's grey, summed
    long light = 0;     // the drawn pixels' channels, summed
};
Ink InkAround(const GameHarness::Frame& f, double x, double y) {
    Ink ink;
    const int cx = static_cast<int>(x * 3), bottom = static_cast<int>(y * 3);
    for (int py = bottom - 54; py < bottom; ++py)
        for (int px = cx - 27; px < cx + 27; ++px) {
            if (px < 0 || py < 0 || px >= f.width || py >= f.height) continue;
            const uint8_t* p = f.At(px, py);
            const int d = std::abs(p[0] - 64) + std::abs(p[1] - 64) + std::abs(p[2] - 64);
            ink.distance += d;
            ink.drawn += d > 30;
            if (d > 30) ink.light += p[0] + p[1] + p[2];
        }
    return ink;
}

TEST(HarnessEntitiesRun, DrawFlashesWhiteDrawsAtItsAlphaAndNothingWhenHidden) {
    GameHarness game({{"ZENTRIK_START_STATE", "TestEntitiesState 0 1"}, {"ZENTRIK_BUS_LOG", "1"}}, "-noaudio");
    ASSERT_TRUE(game.Started()) << game.Error();
    for (int i = 0; i < 20 && game.Count(obj::o_Player.index) == 0; ++i) game.Frames(1);
    Value player = game.Find(obj::o_Player.index);
    ASSERT_GE(player.Real(), 0);
    auto draw = [&](double flash, double alpha, bool visible) {
        Set(game, player, "mFlashElapsed", Value(flash));
        Set(game, player, "image_alpha", Value(alpha));
        Set(game, player, "mVisible", Value::Bool(visible));
        game.Frames(1);
        return InkAround(game.Capture(), 70, 190);
    };
    const Ink plain = draw(0, 1, true), faint = draw(0, 0.3, true), flash = draw(0.5, 1, true);
    const Ink flashFaint = draw(0.5, 0.3, true), hidden = draw(0.5, 1, false);
    EXPECT_GT(plain.drawn, 300);
    EXPECT_GT(flash.light, plain.light + 100L * plain.drawn);  // half way to white
    EXPECT_EQ(flash.drawn, plain.drawn);            // the same shape
    EXPECT_LT(faint.distance * 2, plain.distance);  // drawn at image_alpha
    EXPECT_EQ(flashFaint.distance, flash.distance); // the flash draws at alpha 1
    EXPECT_EQ(hidden.drawn, 0);
}

// A playback file made from the script by zentrik-input.
std::string Playback(const testsupport::TempDir& dir, const std::string& script) {
    const std::string text = dir.String() + "/input.txt", file = dir.String() + "/input.rec";
    std::ofstream(text) << script;
    const std::string command = std::string(ZENTRIK_INPUT_TOOL) + " " + text + " -o " + file + " > /dev/null 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << script;
    return file;
}

TEST(HarnessEntitiesRun, ThePlayerRunsJumpsDoubleJumpsAndLandsInsideTheArena) {
    testsupport::TempDir dir("zentrik_entities_run");
    // Script frame n is engine frame n + 1.
    const std::string file = Playback(dir,
                                      "30 key right down\n"
                                      "60 key right up\n"
                                      "70 key a down\n"
                                      "100 key a up\n"
                                      "120 key space down\n"  // jump, held
                                      "135 key space up\n"
                                      "140 key space down\n"  // double jump
                                      "146 key space up\n"
                                      "230 end\n");
    GameHarness game({{"ZENTRIK_START_STATE", "TestEntitiesState 1 1"}, {"ZENTRIK_BUS_LOG", "1"}},
                     "-noaudio -playback " + file);
    ASSERT_TRUE(game.Started()) << game.Error();
    struct Seen {
        double x, y, xscale, sprite;
        std::string state;
    };
    std::map<int64_t, Seen> seen;
    std::map<int64_t, GameHarness::Frame> frames;
    while (game.Running() && game.FrameCount() < 230) {
        game.Frames(1);
        Value player = game.Find(obj::o_Player.index);
        if (player.Real() < 0) continue;
        auto get = [&](const char* name) { return game.Member(player, name).Real(); };
        seen[game.FrameCount()] = {get("x"), get("y"), get("image_xscale"), get("sprite_index"),
                                   Text(game.Member(game.Member(player, "mFSM"), "mState"))};
        if (game.FrameCount() % 5 == 0) frames[game.FrameCount()] = game.Capture();
    }
    ASSERT_GE(seen.size(), 200u);
    // Always inside the arena, never below the floor.
    for (const auto& [frame, s] : seen) {
        EXPECT_GE(s.x, 5) << frame;
        EXPECT_LE(s.x, 135) << frame;
        EXPECT_LE(s.y, 190.01) << frame;
    }
    const Seen standing = seen.at(25), right = seen.at(60), left = seen.at(100);
    EXPECT_EQ(standing.state, "IDLE");
    EXPECT_EQ(right.state, "RUN");
    EXPECT_EQ(right.xscale, 1);
    EXPECT_GT(right.x, standing.x + 40);
    EXPECT_EQ(left.state, "RUN");
    EXPECT_EQ(left.xscale, -1);
    EXPECT_LT(left.x, right.x - 40);
    // Jump, double jump, and the landing.
    int64_t top = 0;
    for (const auto& [frame, s] : seen)
        if (s.y < (top ? seen.at(top).y : 1e9)) top = frame;
    EXPECT_GT(top, 140);
    EXPECT_LT(seen.at(top).y, 190 - 40);
    EXPECT_EQ(seen.at(125).state, "JUMP");
    EXPECT_EQ(seen.at(145).state, "DOUBLEJUMP");
    const Seen landed = seen.rbegin()->second;
    EXPECT_EQ(landed.state, "IDLE");
    EXPECT_NEAR(landed.y, 190, 0.01);

    // The bus, in order: run right, run left, jump, double jump, landing.
    std::vector<int32_t> ids;
    for (const Message& m : Messages())
        if (m.evt != 84) ids.push_back(m.evt);  // the first launch's save notice
    EXPECT_EQ(ids, (std::vector<int32_t>{8, 8, 7, 12, 15}));
    EXPECT_EQ(MessagesOf(8).size(), 2u);
    if (MessagesOf(8).size() == 2) {
        EXPECT_NE(MessagesOf(8)[0].text.find(R"("facing":1.0)"), std::string::npos);
        EXPECT_NE(MessagesOf(8)[1].text.find(R"("facing":-1.0)"), std::string::npos);
    }
    ASSERT_EQ(MessagesOf(15).size(), 1u);
    EXPECT_EQ(MessagesOf(15)[0].text, R"({"sawCount":0.0})");

    // The pictures: the player where the state says, standing, running, in the air.
    for (int64_t frame : {int64_t{25}, int64_t{60}, int64_t{100}, top - top % 5}) {
        ASSERT_TRUE(frames.count(frame)) << frame;
        const Seen& s = seen.at(frame);
        EXPECT_GT(InkAround(frames.at(frame), s.x, s.y).drawn, 250) << frame;
        EXPECT_LT(InkAround(frames.at(frame), s.x < 70 ? s.x + 40 : s.x - 40, s.y).drawn, 20) << frame;
    }
    EXPECT_EQ(game.Log().find("ERROR"), std::string::npos);
}

}  // namespace
