// The input objects in the running game: the virtual joystick's worked
// example, its knob held to the reach and its guard for a reach of 0; the
// desktop prompts for each top state, in both styles, and where they stand.
#include "game/input/InputTestSupport.h"

#include "content/Game_Assets.h"
#include "IO/IO_Touch.h"
#include "framework/Framework.h"
#include "Instance/Instance_Object.h"

#include <cmath>
#include <tuple>

ZK_VARIABLE(testPromptStates)
ZK_FUNCTION(ds_list_create)
ZK_FUNCTION(ds_list_add)

namespace {

using namespace inputtest;

struct Game {
    GameHarness game{{}, "-noaudio"};
    Game() {
        EXPECT_TRUE(game.Started()) << game.Error();
        game.Frames(2);
    }
    Value Create(int32_t object) {
        return game.Call("instance_create_depth", {Value(0.0), Value(0.0), Value(0.0), Value(static_cast<double>(object))});
    }
    void SetMember(const Value& instance, const char* name, const Value& value) {
        game.Call("variable_instance_set", {instance, Value::String(name), value});
    }
    double Real(const Value& instance, const char* name) { return game.Member(instance, name).Real(); }
};

TEST(HarnessInputObjects, TheVirtualJoystickFollowsTheTouchWithinItsReach) {
    Game g;
    Value stick = g.Create(obj::o_VirtualJoystick.index);
    // A GUI layer 1024 wide on a screen 2048 pixels wide at 264 dots per inch.
    g.SetMember(stick, "cRatio", Value(1024 / (2048 / 264.0)));
    g.SetMember(stick, "cMaxDistFromPivot", Value((0.7 - 0.45) * 132));
    EXPECT_NEAR(g.Real(stick, "cRatio"), 132, 1e-9);
    Value radii = Method(g.game, stick, "GetRadii");
    EXPECT_NEAR(zk::At(radii, 0).Real(), 59.4, 1e-9);
    EXPECT_NEAR(zk::At(radii, 1).Real(), 92.4, 1e-9);
    EXPECT_NEAR(g.Real(stick, "cMaxDistFromPivot"), 33, 1e-9);
    struct Case {
        double knobX, knobY, x, y;
    } cases[] = {
        {100, 100, 0, 0},
        {116.5, 100, 0.5, 0},          // half the reach to the right
        {103.3, 100, 0, 0},            // a tenth of the reach: the dead zone, inclusive
        {103.4, 100, 3.4 / 33, 0},     // just beyond it the value jumps
        {100, 83.5, 0, -0.5},          // up is negative
    };
    g.SetMember(stick, "x", Value(100.0));
    g.SetMember(stick, "y", Value(100.0));
    g.SetMember(stick, "active", Value::Bool(false));  // its Begin Step leaves the knob alone
    for (const Case& c : cases) {
        g.SetMember(stick, "mButtonX", Value(c.knobX));
        g.SetMember(stick, "mButtonY", Value(c.knobY));
        EXPECT_NEAR(Method(g.game, stick, "GetJoystickX").Real(), c.x, 1e-9) << c.knobX;
        EXPECT_NEAR(Method(g.game, stick, "GetJoystickY").Real(), c.y, 1e-9) << c.knobY;
    }
    // A display reporting 0 dots per inch leaves a reach of 0: no deflection.
    g.SetMember(stick, "cMaxDistFromPivot", Value(0.0));
    EXPECT_EQ(Method(g.game, stick, "GetJoystickX").Real(), 0);
    EXPECT_EQ(Method(g.game, stick, "GetJoystickY").Real(), 0);
    g.SetMember(stick, "cMaxDistFromPivot", Value(33.0));

    // Put down: the base jumps under the finger, the knob on it.
    g.SetMember(stick, "active", Value::Bool(true));
    Touch_Began(1, 200, 400, 1);
    Touch_Poll();
    g.game.Frames(1);
    EXPECT_TRUE(g.game.Member(stick, "mTouchActive"));
    EXPECT_EQ(Method(g.game, stick, "GetJoystickX").Real(), 0);
    const double baseX = g.Real(stick, "x"), baseY = g.Real(stick, "y");
    // Dragged far at 45 degrees: the knob stays on the reach's circle.
    Touch_Moved(1, 500, 700);
    Touch_Poll();
    g.game.Frames(1);
    EXPECT_NEAR(Method(g.game, stick, "GetJoystickX").Real(), std::sqrt(0.5), 1e-6);
    EXPECT_NEAR(Method(g.game, stick, "GetJoystickY").Real(), std::sqrt(0.5), 1e-6);
    EXPECT_EQ(g.Real(stick, "x"), baseX);
    // Inactive: nothing moves while the finger does.
    g.SetMember(stick, "active", Value::Bool(false));
    const double knobX = g.Real(stick, "mButtonX");
    Touch_Moved(1, 100, 700);
    Touch_Poll();
    g.game.Frames(1);
    EXPECT_EQ(g.Real(stick, "mButtonX"), knobX);
    // Lifted: the knob is back on the base, which stays.
    g.SetMember(stick, "active", Value::Bool(true));
    Touch_Ended(1);
    Touch_Poll();
    g.game.Frames(2);
    EXPECT_FALSE(g.game.Member(stick, "mTouchActive"));
    EXPECT_EQ(g.Real(stick, "mButtonX"), baseX);
    EXPECT_EQ(g.Real(stick, "x"), baseX);
    EXPECT_EQ(g.Real(stick, "y"), baseY);
    EXPECT_EQ(g.game.Log().find("ERROR"), std::string::npos);
}

// A state struct whose constructor name is the given one.
Value FakeState(GameHarness& game, const char* name, bool showTitle = false) {
    Value state = zk::NewStruct();
    CObjectBase::SetConstructorName(state.pObj, name);
    Set(game, state, "mShowTitle", Value::Bool(showTitle));
    return state;
}

TEST(HarnessInputObjects, ThePromptsFollowTheTopStateInEitherStyle) {
    Game g;
    Value handler = g.Create(obj::o_DesktopButtonPromptHandler.index);
    Value manager = g.game.Global("gameStateManager");
    const Value realStates = g.game.Member(manager, "mStates");
    struct Case {
        int mode;  // 0 gamepad, 1 keyboard
        const char* bottom;
        const char* top;  // nullptr: the bottom alone
        bool showTitle;
        const char* expected;
    } cases[] = {
        {1, "MenuState", nullptr, false, "corner0 'CONFIRM [SPACE]'"},
        {0, "MenuState", nullptr, false, "corner0 'CONFIRM' #0"},
        {0, "MenuState", "CharacterSelectState", false, "corner0 'INCLUDE IN RANDOM' #2 corner1 'CONFIRM' #0 corner2 'BACK' #1"},
        {1, "MenuState", "BackgroundSelectState", false, "corner0 'INCLUDE IN RANDOM [TAB]' corner1 'CONFIRM [SPACE]' corner2 'BACK [ESC]'"},
        {1, "MenuState", "TransitInState", false, ""},
        {0, "MenuState", "SawbladeUnlockState", false, ""},
        {1, "GamePlayState", "Tutorial2State", false, "centre 'JUMP [SPACE / W / UP]'"},
        {0, "GamePlayState", "Tutorial3State", false, "centre 'JUMP' #0"},
        {1, "MenuState", "SteamLeaderboardState", false, "corner0 'BACK [ESC]'"},
        {1, "MenuState", "SettingsState", false, "corner0 'BACK [ESC]' corner1 'CONFIRM [SPACE]'"},
        {1, "TitleState", "BlackScreenState", true, "centre 'PLAY [SPACE]'"},
        {1, "TitleState", nullptr, false, ""},
        {1, "GamePlayState", nullptr, false, ""},
        {2, "MenuState", nullptr, false, ""},  // a style of neither kind draws nothing
    };
    // The prompts' labels are the English texts of their keys.
    const Value corners = g.game.Member(handler, "mCornerPrompts");
    const Value centre = zk::At(g.game.Member(handler, "mCenterPrompt"), 0);
    const std::pair<const char*, Value> prompts[] = {{"corner0", zk::At(corners, 0)}, {"corner1", zk::At(corners, 1)},
                                                     {"corner2", zk::At(corners, 2)}, {"centre", centre}};
    for (const Case& c : cases) {
        Value states = g.game.Call("ds_list_create");
        g.game.SetGlobal("testPromptStates", states);
        g.game.Call("ds_list_add", {states, FakeState(g.game, c.bottom, c.showTitle)});
        if (c.top) g.game.Call("ds_list_add", {states, FakeState(g.game, c.top)});
        for (const auto& [name, prompt] : prompts) Set(g.game, prompt, "mText", Value::String(""));
        Set(g.game, manager, "mStates", states);
        g.SetMember(handler, "mMode", zk::Int64(c.mode));
        Method(g.game, handler, "Draw");
        Set(g.game, manager, "mStates", realStates);
        g.game.Call("ds_list_destroy", {states});
        std::string drawn;
        for (const auto& [name, prompt] : prompts) {
            const std::string text = Text(g.game.Member(prompt, "mText"));
            if (text.empty()) continue;
            if (!drawn.empty()) drawn += ' ';
            drawn += std::string(name) + " '" + text + "'";
            Value sprite = g.game.Member(prompt, "mSprite");
            if (sprite.Kind() != KIND_UNDEFINED) {
                EXPECT_EQ(sprite.Real(), spr::s_GamepadButtons.index);
                drawn += " #" + std::to_string(g.game.Member(prompt, "mSpriteImgIndex").Int());
            }
        }
        EXPECT_EQ(drawn, c.expected) << c.mode << " " << c.bottom << " " << (c.top ? c.top : "");
    }
    // Where they stand: the corners 5 from the right edge, 10, 25 and 40
    // above the bottom; the centre prompt 50 above it.
    for (const auto& [name, x, y] : {std::tuple{0, 175.0, 310.0}, {1, 175.0, 295.0}, {2, 175.0, 280.0}}) {
        EXPECT_EQ(g.game.Member(zk::At(corners, name), "x").Real(), x);
        EXPECT_EQ(g.game.Member(zk::At(corners, name), "y").Real(), y);
    }
    EXPECT_EQ(g.game.Member(centre, "x").Real(), 90);
    EXPECT_EQ(g.game.Member(centre, "y").Real(), 270);
}

}  // namespace
