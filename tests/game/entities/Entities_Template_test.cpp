// The template play screen: its room, camera and pools, and one scripted
// round in it, the player steered by a playback file made from an input
// script while the test sends saws and a pick-up from the pools: a saw
// jumped and scored, the pick-up collected, then a hit, the pause and the
// fall, read from the bus's log and the instances.
#include "game/entities/EntitiesTestSupport.h"

#include "BuildPaths.h"
#include "support/TempDir.h"

#include <cstdlib>
#include <fstream>
#include <map>
#include <regex>

ZK_BUILTIN_VARIABLE(room)
ZK_SCRIPT(entities_test_room) { fn.ret(fn.builtin(var::room).Get()); }

namespace {

using namespace entitiestest;

// The bus's log: (frame, event) in order.
std::vector<std::pair<int64_t, int32_t>> BusLog(const std::string& log) {
    std::vector<std::pair<int64_t, int32_t>> out;
    const std::regex line(R"(bus: frame (\d+) event (\d+))");
    for (std::sregex_iterator it(log.begin(), log.end(), line), end; it != end; ++it)
        out.emplace_back(std::stoll((*it)[1]), std::stoi((*it)[2]));
    return out;
}

Value PoolSpawn(GameHarness& game, zk::ObjectId object) {
    return Method(game, game.Call("ds_map_find_value", {game.Global("pools"), object.AsValue()}), "Spawn");
}

TEST(HarnessEntitiesTemplate, ItMakesItsCameraAndPoolsInThePlayRoomAndRemovesThePoolsWhenLeft) {
    GameHarness game({{"ZENTRIK_START_STATE", "TestEntitiesState 0 -1"}, {"ZENTRIK_BUS_LOG", "1"}}, "-noaudio");
    ASSERT_TRUE(game.Started()) << game.Error();
    game.Frames(3);
    ASSERT_NE(Script(zkc_Script_entities_test_room).Real(), rm::rm_play.index);
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(game.PushState("TemplateGamePlayState"));
        game.Frames(2);
        EXPECT_EQ(Script(zkc_Script_entities_test_room).Real(), rm::rm_play.index) << round;
        EXPECT_EQ(game.Count(obj::o_CameraMan.index), 1) << round;
        const Value pools = game.Global("pools");
        ASSERT_TRUE(static_cast<bool>(game.Call("ds_exists", {pools, Value(1.0)}))) << round;  // a map
        EXPECT_FALSE(game.Call("is_undefined", {game.Call("ds_map_find_value", {pools, obj::o_Saw.AsValue()})}).Real());
        // Every physics entity steps (the player counts its time in Update);
        // with none, only the physics runs.
        const Value player = game.Find(obj::o_Player.index);
        const double elapsed = game.Member(player, "mGeneralElapsed").Real();
        game.Frames(3);
        EXPECT_NEAR(game.Member(player, "mGeneralElapsed").Real() - elapsed, 3.0 / 60, 1e-3) << round;
        game.Call("instance_deactivate_object", {obj::o_PhysicsEntity.AsValue()});
        game.Frames(2);
        EXPECT_EQ(game.Count(obj::o_PhysicsEntity.index), 0) << round;
        // Leaving destroys the pools.
        Method(game, game.Global("gameStateManager"), "PopState");
        EXPECT_FALSE(static_cast<bool>(game.Call("ds_exists", {pools, Value(1.0)}))) << round;
        game.Call("room_goto", {rm::rm_menu.AsValue()});
        game.Frames(2);
    }
    EXPECT_EQ(game.Log().find("ERROR"), std::string::npos);
}

}  // namespace

namespace {

using namespace entitiestest;

// A playback file made from the script by zentrik-input.
std::string Playback(const testsupport::TempDir& dir, const std::string& script) {
    const std::string text = dir.String() + "/input.txt", file = dir.String() + "/input.rec";
    std::ofstream(text) << script;
    const std::string command = std::string(ZENTRIK_INPUT_TOOL) + " " + text + " -o " + file + " > /dev/null 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << script;
    return file;
}

TEST(HarnessEntitiesTemplate, ARoundJumpsScoresCollectsAndIsHit) {
    testsupport::TempDir dir("zentrik_entities_template");
    // Script frame n is engine frame n + 1.
    const std::string file = Playback(dir,
                                      "54 key space down\n"  // over the first saw
                                      "64 key space up\n"
                                      "110 key right down\n"  // to the pick-up
                                      "125 key right up\n"
                                      "300 end\n");
    GameHarness game({{"ZENTRIK_START_STATE", "TestEntitiesState 0 -1"}, {"ZENTRIK_BUS_LOG", "1"}},
                     "-noaudio -playback " + file);
    ASSERT_TRUE(game.Started()) << game.Error();
    game.Frames(4);
    ASSERT_TRUE(game.PushState("TemplateGamePlayState"));
    // What the test sends, at engine frames: two saws rolling right along
    // the floor and a pick-up resting ahead of the player.
    auto sendSaw = [&] {
        Value saw = PoolSpawn(game, obj::o_Saw);
        Set(game, saw, "x", Value(10.0));
        Set(game, saw, "y", Value(178.0));
        Set(game, saw, "sprite_index", spr::s_SawSawblade.AsValue());
        SetVec(game, saw, "mVel", 100, 0);
        return saw;
    };
    Value firstSaw, secondSaw, pickup, player;
    bool scoredSawPooled = false;
    std::map<int64_t, std::string> states;
    while (game.Running() && game.FrameCount() < 300) {
        game.Frames(1);
        const int64_t f = game.FrameCount();
        if (f == 40) firstSaw = sendSaw();
        if (f == 100) {
            pickup = PoolSpawn(game, obj::o_TimeCollectible);
            Set(game, pickup, "x", Value(90.0));
            Set(game, pickup, "y", Value(184.0));
        }
        if (f == 99) scoredSawPooled = !game.Call("instance_exists", {firstSaw});
        if (f == 150) secondSaw = sendSaw();
        player = game.Find(obj::o_Player.index);
        if (player.Real() >= 0) states[f] = Text(game.Member(game.Member(player, "mFSM"), "mState"));
    }
    ASSERT_EQ(game.FrameCount(), 300);

    // The bus, in order (runs and jumps aside): the saw passed over, the
    // landing scoring it, the pick-up, the hit and, after the pause, the fall
    // (and the first launch's save notice aside).
    std::vector<int32_t> ids;
    std::map<int32_t, int64_t> at;
    for (auto [frame, evt] : BusLog(game.Log())) {
        if (evt == 7 || evt == 8 || evt == 19 || evt == 84) continue;
        ids.push_back(evt);
        at.emplace(evt, frame);
    }
    EXPECT_EQ(ids, (std::vector<int32_t>{9, 15, 10, 16, 13, 14}));
    EXPECT_GT(at[16], 100);
    EXPECT_GT(at[13], 150);
    EXPECT_NEAR(at[14] - at[13], 31, 2);  // the half-second pause
    EXPECT_EQ(states.at(60), "JUMP");
    EXPECT_EQ(states.at(120), "RUN");
    EXPECT_EQ(states.at(299), "DEATH");

    // The instances: the scored saw and the pick-up back in their pools (the
    // saw's pool sends the same one again), the player dead and fallen
    // through the floor, the camera in place.
    EXPECT_TRUE(scoredSawPooled);
    EXPECT_EQ(secondSaw.Real(), firstSaw.Real());
    EXPECT_FALSE(static_cast<bool>(game.Call("instance_exists", {pickup})));
    EXPECT_TRUE(static_cast<bool>(game.Call("instance_exists", {secondSaw})));
    EXPECT_LE(game.Member(player, "mHealth").Real(), 0);
    EXPECT_GT(game.Member(player, "y").Real(), 200);
    EXPECT_EQ(game.Count(obj::o_CameraMan.index), 1);
    EXPECT_EQ(game.Log().find("ERROR"), std::string::npos);
}

}  // namespace
