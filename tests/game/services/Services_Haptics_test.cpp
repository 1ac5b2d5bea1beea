// Haptic feedback: one logged selection tap per button press (bus event 51)
// once room 2 has started, on a device with full support and with haptics
// switched on; none on a device without.
#include "game/entities/EntitiesTestSupport.h"

#include <string>

ZK_VARIABLE(OnEvent)

ZK_METHOD(TestHapticsState, OnEvent) {}
ZK_CONSTRUCTOR(TestHapticsState) {
    fn.constructor(zkc_Script_GameState_code, {{var::OnEvent, zkc_Method_TestHapticsState_OnEvent}});
}

namespace {

using namespace entitiestest;

constexpr const char* kTap = "TapticEngine: selection fired (style 0)";

size_t Taps(const GameHarness& game) {
    const std::string log = game.Log();
    size_t n = 0;
    for (size_t at = log.find(kTap); at != std::string::npos; at = log.find(kTap, at + 1)) ++n;
    return n;
}

void Press(GameHarness& game, double evt = 51) {
    Script(zkc_Script_trigger_event, {Value(evt), Value(-4.0)});
    game.Frames(1);
}

TEST(HarnessServicesHaptics, APressTapsOncePerSubscriptionWhenSupportedAndSwitchedOn) {
    GameHarness game{{{"ZENTRIK_START_STATE", "TestHapticsState"}, {"ZENTRIK_HAPTICS", "2"}}, "-noaudio"};
    ASSERT_TRUE(game.Started()) << game.Error();
    game.Frames(2);
    ASSERT_EQ(game.Count(obj::o_Haptics.index), 1);
    Press(game);
    EXPECT_EQ(Taps(game), 0u);  // not subscribed before room 2 starts
    game.Call("room_goto", {Value(2.0)});
    game.Frames(2);
    struct Row {
        double evt;
        bool useHaptics;
        size_t taps;
    };
    const Value save = game.Global("saveData");
    for (const Row& r : {Row{51, true, 1}, Row{50, true, 0}, Row{74, true, 0}, Row{51, false, 0}, Row{51, true, 1}}) {
        Set(game, save, "useHaptics", Value::Bool(r.useHaptics));
        const size_t before = Taps(game);
        Press(game, r.evt);
        EXPECT_EQ(Taps(game) - before, r.taps) << r.evt << " " << r.useHaptics;
    }
    // Each start of room 2 subscribes again: two starts, two taps a press.
    game.Call("room_restart");
    game.Frames(2);
    const size_t before = Taps(game);
    Press(game);
    EXPECT_EQ(Taps(game) - before, 2u);
}

TEST(HarnessServicesHaptics, ADeviceWithoutHapticsNeverTaps) {
    GameHarness game{{{"ZENTRIK_START_STATE", "TestHapticsState"}}, "-noaudio"};
    ASSERT_TRUE(game.Started()) << game.Error();
    game.Call("room_goto", {Value(2.0)});
    game.Frames(3);
    EXPECT_EQ(game.Member(game.Find(obj::o_Haptics.index), "isHapticsSupported"), Value::Bool(false));
    Press(game);
    EXPECT_EQ(Taps(game), 0u);
    EXPECT_EQ(game.Log().find("SelectionFeedbackGenerator_init"), std::string::npos);
}

}  // namespace
