// Game controllers reaching the input manager in the running game, as SDL
// virtual controllers: discovery and loss, a pad's buttons through the
// mobile map, and the controller display mode: an "MFi" pad attached over
// the menu switches the tate mode and rebuilds the screens, detaching it
// restores the player's setting; over play only a black screen is pushed.
// Beside a pad, the keyboard and the mouse as a window delivers them.
#include "game/input/InputTestSupport.h"

#include "content/Game_Assets.h"
#include "framework/Framework.h"
#include "IO/IO_Touch.h"
#include "Platform_Input.h"

#include <regex>

ZK_VARIABLE(OnEvent)
ZK_VARIABLE(mName)

ZK_METHOD(TestInputFixtureState, OnEvent) {}
// A screen state the test puts on the stack; named as the test says.
ZK_CONSTRUCTOR(TestInputFixtureState) {
    fn.constructor(zkc_Script_GameState_code, {{var::OnEvent, zkc_Method_TestInputFixtureState_OnEvent}});
    fn.self[var::mName] = ZK_STR("TestInputFixtureState");
}

namespace {

using namespace inputtest;

// The bus messages of the log, "event parameter" each, from the given
// log position on.
std::string BusEvents(const std::string& log, size_t from = 0) {
    static const std::regex line("bus: frame [0-9]+ event ([0-9]+) ([-0-9]+)");
    std::string out;
    for (std::sregex_iterator it(log.begin() + static_cast<std::ptrdiff_t>(from), log.end(), line), end; it != end; ++it)
        if ((*it)[1].str() != "84") out += (*it)[1].str() + " " + (*it)[2].str() + ", ";  // 84: the first launch's save
    return out;
}

std::string StackNames(GameHarness& game) {
    Value states = game.Member(game.Global("gameStateManager"), "mStates");
    std::string names;
    const int32_t n = game.Call("ds_list_size", {states}).Int();
    for (int32_t i = 0; i < n; ++i)
        names += Text(game.Call("instanceof", {game.Call("ds_list_find_value", {states, Value(static_cast<double>(i))})})) + " ";
    return names;
}

bool Tate(GameHarness& game) { return static_cast<bool>(game.Member(game.Find(obj::o_ScreenResizer.index), "mTateMode")); }

TEST(HarnessInputGamepads, APadIsListedWhileAttachedAndDrivesTheButtons) {
    GameHarness game({{"ZENTRIK_BUS_LOG", "1"}}, "-noaudio");
    ASSERT_TRUE(game.Started()) << game.Error();
    game.Frames(2);
    Value manager = game.Global("inputManager");
    EXPECT_FALSE(Method(game, manager, "IsGamepadConnected"));
    EXPECT_EQ(Method(game, manager, "GetGamepadID").Real(), -1);
    {
        Pad pad("Virtual Pad");
        game.Frames(2);
        ASSERT_TRUE(Method(game, manager, "IsGamepadConnected"));
        const Value id = Method(game, manager, "GetGamepadID");
        EXPECT_GE(id.Real(), 0);
        EXPECT_FALSE(Method(game, manager, "IsMFiControllerAttached"));  // an ordinary pad
        pad.Button(SDL_CONTROLLER_BUTTON_A, true);
        game.Frames(1);
        EXPECT_EQ(Buttons(game), "jump:HP- select:HP- any:HP-");
        pad.Button(SDL_CONTROLLER_BUTTON_A, false);
        pad.Button(SDL_CONTROLLER_BUTTON_START, true);
        game.Frames(1);
        EXPECT_EQ(Buttons(game), "jump:--R select:--R pause:HP- any:--R");  // the menu button is not "any" here
        pad.Button(SDL_CONTROLLER_BUTTON_START, false);
        pad.Button(SDL_CONTROLLER_BUTTON_DPAD_LEFT, true);
        game.Frames(1);
        EXPECT_EQ(Buttons(game), "left:HP- pause:--R");
    }
    game.Frames(2);
    EXPECT_FALSE(Method(game, manager, "IsGamepadConnected"));
    EXPECT_EQ(BusEvents(game.Log()), "");  // no MFi controller, no events 89 and 90
}

TEST(HarnessInputGamepads, AnMFiPadOverTheMenuSwitchesTheDisplayAndLosingItRestoresIt) {
    GameHarness game({{"ZENTRIK_BUS_LOG", "1"}, {"ZENTRIK_START_STATE", "MenuState"}}, "-noaudio");
    ASSERT_TRUE(game.Started()) << game.Error();
    game.Frames(3);
    ASSERT_TRUE(game.PushState("TestInputFixtureState"));
    game.Frames(1);
    ASSERT_EQ(StackNames(game), "MenuState TestInputFixtureState ");
    ASSERT_FALSE(Tate(game));
    size_t from = game.Log().size();
    auto pad = std::make_unique<Pad>("MFi");
    game.Frames(62);  // the check runs every 60 steps
    EXPECT_TRUE(Method(game, game.Global("inputManager"), "IsMFiControllerAttached"));
    // The fresh menu asks for the sign-in (59) and its music (2) at its room
    // start; the cloud fetch after the first menu's sign-in finds no copy (87).
    EXPECT_EQ(BusEvents(game.Log(), from), "89 -4, 87 -4, 32 -4, 59 -4, 2 -4, ");
    EXPECT_TRUE(Tate(game));  // the saved controller setting
    EXPECT_EQ(StackNames(game).rfind("MenuState ", 0), 0u) << StackNames(game);
    EXPECT_EQ(StackNames(game).find("TestInputFixtureState"), std::string::npos) << StackNames(game);
    from = game.Log().size();
    pad->Detach();
    game.Frames(62);
    EXPECT_EQ(BusEvents(game.Log(), from), "90 -4, 33 -4, 59 -4, 2 -4, ");
    EXPECT_FALSE(Tate(game));  // the player's own setting
}

TEST(HarnessInputGamepads, OverPlayTheSwitchOnlyCoversTheScreenInBlack) {
    GameHarness game({{"ZENTRIK_BUS_LOG", "1"}, {"ZENTRIK_START_STATE", "TestInputFixtureState"}}, "-noaudio");
    ASSERT_TRUE(game.Started()) << game.Error();
    game.Frames(3);
    Value states = game.Member(game.Global("gameStateManager"), "mStates");
    Value bottom = game.Call("ds_list_find_value", {states, Value(0.0)});
    Set(game, bottom, "mName", Value::String("GamePlayState"));
    ASSERT_TRUE(game.PushState("TestInputFixtureState"));
    game.Frames(1);
    size_t from = game.Log().size();
    Pad pad("mfi");
    // The stack when the black screen (which pops itself after 5 steps) came.
    std::string covered;
    for (int32_t i = 0; i < 62 && covered.empty(); ++i) {
        game.Frames(1);
        if (StackNames(game).find("BlackScreenState") != std::string::npos) covered = StackNames(game);
    }
    EXPECT_EQ(covered, "TestInputFixtureState TestInputFixtureState BlackScreenState ");
    EXPECT_EQ(BusEvents(game.Log(), from), "89 -4, 32 -4, ");
    EXPECT_TRUE(Tate(game));
}

TEST(HarnessInputGamepads, ThePromptStyleFollowsTheDeviceUsedLast) {
    GameHarness game({}, "-noaudio");
    ASSERT_TRUE(game.Started()) << game.Error();
    Pad pad("Virtual Pad");
    game.Frames(2);
    const Value handler = game.Call("instance_create_depth", {Value(0.0), Value(0.0), Value(0.0),
                                                              Value(static_cast<double>(obj::o_DesktopButtonPromptHandler.index))});
    auto mode = [&] { return game.Member(handler, "mMode").Int(); };
    EXPECT_EQ(mode(), 0);  // a gamepad is connected
    game.Call("keyboard_key_press", {Value(65.0)});
    game.Frames(3);  // the pad untouched while the player types
    EXPECT_EQ(mode(), 1);
    game.Call("keyboard_key_release", {Value(65.0)});
    pad.Button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true);
    game.Frames(1);
    EXPECT_EQ(mode(), 0);
    pad.Button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, false);
    game.Call("keyboard_key_press", {Value(32.0)});
    game.Frames(1);
    EXPECT_EQ(mode(), 1);
    game.Call("keyboard_key_release", {Value(32.0)});
    game.Call("room_goto", {Value(static_cast<double>(rm::rm_title.index))});  // the title's room resets it
    game.Frames(2);
    EXPECT_EQ(mode(), 0);
}

// The window's three devices, each through the events a window delivers
// (SDL's keyboard and mouse events through the platform's input pump, a
// controller through SDL's controller poll), drive the same logical button.
TEST(HarnessInputGamepads, KeyboardMouseAndPadDriveTheSameButtons) {
    GameHarness game({{"ZENTRIK_START_STATE", "TestInputControlsState"}}, "-noaudio");
    ASSERT_TRUE(game.Started()) << game.Error();
    Pad pad("Virtual Pad");
    game.Frames(4);
    auto tick = [&](std::initializer_list<SDL_Event> events) {
        Input_HandleEvents(std::data(events), events.size());
        Touch_Poll();
        game.Frames(1);
        return Text(game.Global("testButtonLine"));
    };
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.scancode = SDL_SCANCODE_A;
    key.key.keysym.sym = SDLK_a;
    EXPECT_EQ(tick({key}), "left:HP-");
    key.type = SDL_KEYUP;
    EXPECT_EQ(tick({key}), "left:--R");
    // The left mouse button on the left arrow (26, 280 in the view, three
    // window points to the unit) is a touch.
    SDL_Event mouse{};
    mouse.type = SDL_MOUSEBUTTONDOWN;
    mouse.button.button = SDL_BUTTON_LEFT;
    mouse.button.x = 78;
    mouse.button.y = 840;
    EXPECT_EQ(tick({mouse}), "left:HP- up:HP- any:HP-");
    mouse.type = SDL_MOUSEBUTTONUP;
    tick({mouse});
    EXPECT_EQ(tick({}), "");
    pad.Button(SDL_CONTROLLER_BUTTON_DPAD_LEFT, true);
    EXPECT_EQ(tick({}), "left:HP-");
    pad.Button(SDL_CONTROLLER_BUTTON_DPAD_LEFT, false);
    EXPECT_EQ(tick({}), "left:--R");
}

}  // namespace
