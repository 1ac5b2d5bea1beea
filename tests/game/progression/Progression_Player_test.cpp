// The saved character is the one the player is drawn as: character 43 glows
// and sends golden particles over the bus, character 44 glitches into other
// characters. With PROGRESSION_CAPTURE_DIR set, three frames of each are
// saved there for a look.
#include "game/progression/ProgressionTestSupport.h"

#include <cmath>
#include <set>

namespace {

using namespace progressiontest;

TEST(HarnessProgressionPlayer, ThePlayerIsDrawnAsTheSavedCharacterWithItsEffects) {
    for (int character : {43, 44}) {
        TempDir dir;
        dir.Write("save.dat", "{\"sessionCount\":3,\"characterIndex\":" + std::to_string(character) + "}");
        const std::string start = entitiestest::StartState({.step = true, .room = rm::rm_play.index});
        const char* capture = std::getenv("PROGRESSION_CAPTURE_DIR");  // set by hand to look at the frames
        GameHarness game({{"ZENTRIK_START_STATE", start.c_str()},
                          {"ZENTRIK_BUS_LOG", "1"},
                          {"ZENTRIK_SAVE_DIR", dir.path.c_str()}},
                         "-noaudio");
        ASSERT_TRUE(game.Started()) << game.Error();
        std::set<double> glitches;
        for (int i = 0; i < 60; ++i) {
            game.Frames(1);
            glitches.insert(zk::At(zk::At(game.Global("characters"), 44), 5).Real());
            if (capture && i >= 40 && i < 43) {
                const std::string name = "player" + std::to_string(character) + "_" + std::to_string(i) + ".png";
                game.Call("screen_save", {Value::String(name.c_str())});
                std::filesystem::copy_file(dir.File(name), std::string(capture) + "/" + name,
                                           std::filesystem::copy_options::overwrite_existing);
            }
        }
        ASSERT_EQ(game.Count(obj::o_Player.index), 1);
        EXPECT_EQ(game.Member(game.Find(obj::o_Player.index), "mCharIndex").Real(), character);
        EXPECT_EQ(game.Member(Save(game), "sessionCount").Real(), 4);
        // The eyeball saw turns towards the player within 70 units, not beyond.
        const Value player = game.Find(obj::o_Player.index);
        const double px = game.Member(player, "x").Real(), py = game.Member(player, "y").Real();
        for (double distance : {30.0, 90.0}) {
            const Value saw = entitiestest::Create(game, obj::o_Saw, px + distance, py - 10);
            entitiestest::Set(game, saw, "image_angle", Value(0.0));
            entitiestest::Set(game, saw, "mRotationSpeed", Value(0.0));
            game.SetGlobal("dt", Value(1.0 / 60));
            const double target = game.Call("point_direction", {Value(px + distance), Value(py - 10), Value(px), Value(py - 10)}).Real() + 90;
            Script(zkc_Script_sawblade_eyeball_update, {saw});
            const double angle = game.Member(saw, "image_angle").Real();
            if (distance > 70) EXPECT_EQ(angle, 0);
            else EXPECT_NEAR(angle, game.Call("angle_difference", {Value(target), Value(0.0)}).Real() / 60 * (25 - 4.0 * 20 / 54), 1e-6);
            game.Call("instance_destroy", {saw});
        }
        // Exactly: the spin undone is stored (a 32-bit float) and the turn
        // works from the stored angle at the rate map_range gives. Rows that
        // leave the start angle (NAN) or dt (0) open take the one that turns
        // the saw back to about 0, where a stored angle or a rate one bit off
        // shows.
        struct Gaze {
            double distance, angle, spin, vx, dt;
        } gazes[] = {{40, 0.1, 800, 30, 1.0 / 60},
                     {40, NAN, 800, 30, 1.0 / 60},
                     {31.75, NAN, 700, -30, 1.0 / 50},
                     {31.75, 10, 0, 0, 0},
                     {53.5, 10, 0, 0, 0}};
        for (const Gaze& g : gazes) {
            const Value saw = entitiestest::Create(game, obj::o_Saw, px + g.distance, py - 10);
            entitiestest::Set(game, saw, "mRotationSpeed", Value(g.spin));
            entitiestest::SetVec(game, saw, "mVel", g.vx, 0);
            const double sx = game.Member(saw, "x").Real(), sy = game.Member(saw, "y").Real();
            const double ax = game.Member(player, "x").Real(), ay = game.Member(player, "y").Real() - 10;
            const double d = game.Call("point_distance", {Value(ax), Value(ay), Value(sx), Value(sy)}).Real();
            const double k = Script(zkc_Script_map_range, {Value(26.0), Value(80.0), Value(25.0), Value(5.0),
                                                           Value(std::fmin(80.0, std::fmax(26.0, d)))})
                                 .Real();
            const double target = game.Call("point_direction", {Value(sx), Value(sy), Value(ax), Value(ay)}).Real() + 90;
            auto turn = [&](double angle) { return game.Call("angle_difference", {Value(target), Value(angle)}).Real(); };
            const double direction = g.vx > 0 ? 1.0 : g.vx < 0 ? -1.0 : 0.0;
            double angle = g.angle;
            if (std::isnan(angle)) angle = -turn(0) * g.dt * k / (1 - g.dt * k) - g.dt * g.spin * direction;
            entitiestest::Set(game, saw, "image_angle", Value(angle));
            const double start = game.Member(saw, "image_angle").Real();
            const double dt = g.dt > 0 ? g.dt : -start / (turn(start) * k);
            const double stored = static_cast<float>(start - dt * g.spin * -direction);
            const double expected = static_cast<float>(stored + turn(stored) * dt * k);
            game.SetGlobal("dt", Value(dt));
            Script(zkc_Script_sawblade_eyeball_update, {saw});
            EXPECT_EQ(game.Member(saw, "image_angle").Real(), expected) << g.distance << " " << start << " " << dt;
            game.Call("instance_destroy", {saw});
        }
        if (character == 43) {
            const auto particles = entitiestest::MessagesOf(24);
            EXPECT_GE(particles.size(), 3u);
            EXPECT_NE(Count(game.Log(), " event 24 "), 0u);
        } else {
            EXPECT_GT(glitches.size(), 3u);  // the glitch character keeps changing while drawn
        }
    }
}

}  // namespace
