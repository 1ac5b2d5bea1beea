// Rounds of the real play state dressed by the effects, run in the process
// from a playback the input tool makes: the player's own moves take their
// effects from the pools; scoring, a time pickup and the hype mode, posted
// on the bus as the round's pieces post them, give their bursts, pauses,
// trails and orbs; the hit gives the falling flash and the dark burst; the
// phantom mode shows its glitch image from the second scoring landing on.
#include "effects/Effects.h"
#include "game/entities/EntitiesTestSupport.h"

#include "BuildPaths.h"
#include "support/TempDir.h"

#include <cstdlib>
#include <fstream>
#include <map>
#include <regex>

namespace {

using namespace entitiestest;

std::string Playback(const testsupport::TempDir& dir, const std::string& script) {
    const std::string text = dir.String() + "/input.txt", file = dir.String() + "/input.rec";
    std::ofstream(text) << script;
    const std::string command = std::string(ZENTRIK_INPUT_TOOL) + " " + text + " -o " + file + " > /dev/null 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << script;
    return file;
}

// The first frame the log shows the bus event at, from a frame on; -1 when none.
int64_t BusFrame(const std::string& log, int evt, int64_t from = 0) {
    const std::regex line(R"(bus: frame (\d+) event (\d+))");
    for (std::sregex_iterator it(log.begin(), log.end(), line), end; it != end; ++it) {
        const int64_t frame = std::stoll((*it)[1]);
        if (std::stoi((*it)[2]) == evt && frame >= from) return frame;
    }
    return -1;
}

Value Post(GameHarness& game, GameEvent evt, const char* json) {
    return Script(zkc_Script_trigger_event, {Value(static_cast<double>(evt)), game.Call("json_parse", {Value::String(json)})});
}

TEST(HarnessEffectsRound, AClassicRoundDressesMovesScoringPickupsAndTheHit) {
    testsupport::TempDir dir("zentrik_effects_round");
    const std::string file = Playback(dir,
                                      "20 key right down\n60 key right up\n"
                                      "70 key space down\n76 key space up\n"
                                      "84 key space down\n88 key space up\n"  // the double jump
                                      "100 key left down\n160 key left up\n"
                                      "300 end\n");
    GameHarness game({{"ZENTRIK_START_STATE", "GamePlayState 0"}, {"ZENTRIK_BUS_LOG", "1"}}, "-noaudio -playback " + file);
    ASSERT_TRUE(game.Started()) << game.Error();
    // The log of this run only (the process's log holds earlier runs' lines).
    const size_t start = game.Log().size();
    auto runLog = [&] { return game.Log().substr(start); };
    struct Counts {
        int run, jump, doubleJump, land, burst;
    };
    std::map<int64_t, Counts> seen;
    std::map<int64_t, double> flash;
    auto step = [&] {
        game.Frames(1);
        seen[game.FrameCount()] = {game.Count(obj::o_RunFx.index), game.Count(obj::o_JumpFx.index),
                                   game.Count(obj::o_DoubleJumpFx.index), game.Count(obj::o_LandFx.index),
                                   game.Count(obj::o_BurstFx.index)};
        const Value camera = game.Find(obj::o_CameraMan.index);
        if (camera.Real() >= 0) flash[game.FrameCount()] = game.Member(camera, "mAlpha").Real();
    };
    while (game.Running() && game.FrameCount() < 40) step();
    // Scoring one saw: a red burst, a shake, a 0.035 s pause.
    const Value player = game.Find(obj::o_Player.index);
    ASSERT_GE(player.Real(), 0);
    Post(game, GameEvent::SAWS_SCORED, R"({"array": [[60, 120, 0, 0]], "hypeMode": false})");
    step();
    const int64_t scoredAt = game.FrameCount();
    const Value burst = game.Find(obj::o_BurstFx.index);
    ASSERT_GE(burst.Real(), 0);
    EXPECT_EQ(game.Member(burst, "image_blend").Real(), 0x3046C8);
    ASSERT_EQ(game.Count(obj::o_HitPause.index), 1);
    EXPECT_NEAR(game.Member(game.Find(obj::o_HitPause.index), "mDuration").Real(), 0.035, 1e-9);
    const Value camera = game.Find(obj::o_CameraMan.index);
    EXPECT_NEAR(game.Member(camera, "mShakeIntensity").Real(), 0.0065, 1e-9);
    // A time pickup: the sparkle and the trail towards the countdown bar's head.
    Post(game, GameEvent::TIME_PICKUP_COLLECTED, R"({"x": 70, "y": 150})");
    step();
    EXPECT_EQ(game.Count(obj::o_CollectibleFx1.index), 1);
    ASSERT_EQ(game.Count(obj::o_TimeCollectibleTrail.index), 1);
    const Value trail = game.Find(obj::o_TimeCollectibleTrail.index);
    const double targetX = game.Member(trail, "mTargetX").Real(), targetY = game.Member(trail, "mTargetY").Real();
    const double far = std::abs(game.Member(trail, "x").Real() - targetX) + std::abs(game.Member(trail, "y").Real() - targetY);
    step();
    step();
    const double near = std::abs(game.Member(trail, "x").Real() - targetX) + std::abs(game.Member(trail, "y").Real() - targetY);
    EXPECT_LT(near, far);

    while (game.Running() && game.FrameCount() < 300 && BusFrame(runLog(), 13) < 0) step();
    const std::string log = runLog();
    // The log counts the process's frames: the scoring posted above gives
    // the offset to this run's.
    const int64_t offset = BusFrame(log, 10) - scoredAt;
    auto at = [&](int evt) {
        const int64_t frame = BusFrame(log, evt);
        return frame < 0 ? frame : frame - offset;
    };
    // Each move's effect is out of its pool the frame its message is delivered.
    const int64_t ran = at(8), jumped = at(7), doubled = at(12), landed = at(15);
    ASSERT_GT(ran, 0);
    ASSERT_GT(jumped, 0);
    ASSERT_GT(landed, jumped);
    EXPECT_GE(seen.at(ran).run, 1);
    EXPECT_GE(seen.at(jumped).jump, 1);
    if (doubled > 0) { EXPECT_GE(seen.at(doubled).doubleJump, 1); }
    EXPECT_GE(seen.at(landed).land, 2);
    // The hit: the flash starts at 0.75 and falls; a dark burst on the player.
    const int64_t hit = at(13);
    ASSERT_GT(hit, 0) << "the round's saws never hit the player";
    for (int i = 0; i < 5; ++i) step();
    ASSERT_TRUE(flash.count(hit) && flash.count(hit + 5));
    EXPECT_LE(flash.at(hit), 0.75);
    EXPECT_GT(flash.at(hit), 0.7);
    EXPECT_LT(flash.at(hit + 5), flash.at(hit));
    EXPECT_GE(seen.at(hit).burst, 1);
}

TEST(HarnessEffectsRound, ABarrageRoundInHypeModeReleasesOrbsAndTumblingSmokingRemains) {
    GameHarness game({{"ZENTRIK_START_STATE", "GamePlayState 2"}, {"ZENTRIK_BUS_LOG", "1"}}, "-noaudio");
    ASSERT_TRUE(game.Started()) << game.Error();
    for (int i = 0; i < 60 && game.Count(obj::o_Player.index) == 0; ++i) game.Frames(1);
    game.SetGlobal("debugGodMode", Value::Bool(true));
    game.Frames(10);
    Post(game, GameEvent::HYPE_MODE_STARTED, "{}");
    game.Frames(1);
    EXPECT_EQ(game.Count(obj::o_HypeModeActivateFx.index), 1);
    EXPECT_EQ(game.Count(obj::o_HypeModeActivateOrb.index), 12);
    Post(game, GameEvent::SAWS_SCORED, R"({"array": [[70, 100, 0, 0], [40, 90, 0, 0]], "hypeMode": true})");
    game.Frames(1);
    EXPECT_EQ(game.Count(obj::o_DestroyedSawblade.index), 2);
    game.Frames(20);
    EXPECT_GE(game.Count(obj::o_SmokeFx.index), 1);
    game.Frames(60);
    EXPECT_EQ(game.Count(obj::o_HypeModeActivateOrb.index), 0);  // gone after 1.18 s
}

TEST(HarnessEffectsRound, APhantomRoundShowsAGlitchImageFromTheSecondScoringLanding) {
    GameHarness game({{"ZENTRIK_START_STATE", "GamePlayState 1"}, {"ZENTRIK_BUS_LOG", "1"}}, "-noaudio");
    ASSERT_TRUE(game.Started()) << game.Error();
    for (int i = 0; i < 60 && game.Count(obj::o_Player.index) == 0; ++i) game.Frames(1);
    game.SetGlobal("debugGodMode", Value::Bool(true));
    game.Frames(10);
    const size_t begin = game.Log().size();
    const char* scored = R"({"array": [[70, 100, 0, 0]], "hypeMode": false})";
    Post(game, GameEvent::SAWS_SCORED, scored);
    game.Frames(1);
    EXPECT_EQ(game.Count(obj::o_PhantomPlayerFx.index), 0);
    EXPECT_EQ(game.Count(obj::o_PhantomPlayerFadeOut.index), 1);
    game.Frames(5);
    Post(game, GameEvent::SAWS_SCORED, scored);
    game.Frames(1);
    EXPECT_EQ(game.Count(obj::o_PhantomPlayerFx.index), 1);
    // The fade-out ends after two seconds of game time and says so once
    // (the log counts the process's frames; this run's first scoring gives
    // the offset).
    const size_t start = game.Log().size();
    game.Frames(150);
    const std::string log = game.Log();
    const int64_t faded = BusFrame(log.substr(start), 6), first = BusFrame(log.substr(begin), 10);
    EXPECT_GT(faded - first, 110);
    EXPECT_LT(faded - first, 135);
    EXPECT_EQ(game.Count(obj::o_PhantomPlayerFadeOut.index), 0);
}

}  // namespace
