// The stand-in hub of the customisation screen tests (see
// CustomisationTestSupport.h).
#include "game/customisation/CustomisationTestSupport.h"

#include "content/Game_Assets.h"
#include "customisation/Customisation.h"
#include "framework/Framework.h"
#include "widgets/Widgets.h"

#include <chrono>
#include <thread>

ZK_VARIABLE(gameStateManager)
ZK_VARIABLE(mGachapon)
ZK_VARIABLE(mPages)
ZK_VARIABLE(mLeftButton)
ZK_VARIABLE(mRightButton)
ZK_VARIABLE(mJumpButton)
ZK_VARIABLE(mMovementZone)
ZK_VARIABLE(mSawDisplay)
ZK_VARIABLE(mSawName)
ZK_VARIABLE(mName)
ZK_VARIABLE(hAnchor)
ZK_VARIABLE(vAnchor)
ZK_VARIABLE(offset)
ZK_VARIABLE(OnDraw)
ZK_VARIABLE(OnEvent)
ZK_VARIABLE(OnRoomStart)
ZK_VARIABLE(Update)
ZK_VARIABLE(Draw)
ZK_VARIABLE(PushState)
ZK_VARIABLE(mStates)
ZK_FUNCTION(ds_list_find_value)
ZK_FUNCTION(ds_list_size)
ZK_DECLARE_SCRIPT(UIPageTurner);
ZK_DECLARE_SCRIPT(MovementInputZone);
ZK_DECLARE_SCRIPT(init_basic_buttons);
ZK_DECLARE_SCRIPT(draw_fullscreen_quad);

// The hub's drawing: a light backdrop, the preview and its name; the machine
// is placed but left to the screens that draw it.
ZK_METHOD(TestCustomisationHub, OnDraw) {
    // The quad covers the whole screen, so it has to come before the blade and the name or it
    // would paint over them.
    fn.call(zkc_Script_draw_fullscreen_quad, 0xB0B0B0, 1.0);
    fn.callOn(fn.self[var::mGachapon].Get(), var::Update);
    for (const zk::VariableName* member : {&var::mSawDisplay, &var::mSawName}) {
        const zk::Value element = fn.self[*member];
        fn.callOn(element, var::Update);
        fn.callOn(element, var::Draw);
    }
}
// Passed to the base constructor like the other two handlers, so an event reaching the hub calls a
// method that does nothing.
ZK_METHOD(TestCustomisationHub, OnEvent) {}
ZK_METHOD(TestCustomisationHub, OnRoomStart) {
    fn.call(zkc_Script_init_basic_buttons, fn.self[var::mLeftButton].Get(), fn.self[var::mRightButton].Get(),
            fn.self[var::mJumpButton].Get(), fn.self[var::mMovementZone].Get());
}
ZK_CONSTRUCTOR(TestCustomisationHub) {
    // The base constructor receives the three handlers before this constructor fills in any
    // member.
    fn.constructor(zkc_Script_GameState_code, {{var::OnDraw, zkc_Method_TestCustomisationHub_OnDraw},
                                               {var::OnEvent, zkc_Method_TestCustomisationHub_OnEvent},
                                               {var::OnRoomStart, zkc_Method_TestCustomisationHub_OnRoomStart}});
    fn.self[var::mName] = ZK_STR("TestCustomisationHub");
    // Both anchors are 1 and the horizontal offset is 0, so elements differ only in height: the
    // name at 40 lies 60 units from the blade at -20.
    auto place = [](const zk::Value& element, double y) {
        zk::On(element)[var::hAnchor] = zk::Int64(1);
        zk::On(element)[var::vAnchor] = zk::Int64(1);
        zk::On(element)[var::offset] = widgets::Array({0.0, y});
    };
    const zk::Value machine = zk::New(fn, zkc_Script_GachaponMachine_code);
    place(machine, 40);
    fn.self[var::mGachapon] = machine;
    fn.self[var::mPages] = zk::New(fn, zkc_Script_UIPageTurner_code);
    const zk::Value left = zk::New(fn, zkc_Script_UIButton_code, spr::s_ButtonLeft, spr::s_ButtonLeftDown);
    const zk::Value right = zk::New(fn, zkc_Script_UIButton_code, spr::s_ButtonRight, spr::s_ButtonRightDown);
    fn.self[var::mLeftButton] = left;
    fn.self[var::mRightButton] = right;
    fn.self[var::mJumpButton] = zk::New(fn, zkc_Script_UIButton_code, spr::s_ButtonJump, spr::s_ButtonJumpDown);
    // The zone takes the left and right buttons as arguments, so both must be made before it.
    fn.self[var::mMovementZone] = zk::New(fn, zkc_Script_MovementInputZone_code, 0.0, 0.0, left, right);
    const zk::Value display = zk::New(fn, zkc_Script_SawbladeDisplay_code);
    place(display, -20);
    fn.self[var::mSawDisplay] = display;
    const zk::Value name = zk::New(fn, zkc_Script_NameDisplay_code);
    place(name, 40);
    fn.self[var::mSawName] = name;
}

// customisation_test_push(screen): the screen made from the hub's parts and pushed.
ZK_SCRIPT(customisation_test_push) {
    const zk::Value states = zk::On(zk::global[var::gameStateManager].Get())[var::mStates];
    // Position 0 is the bottom of the stack, so the hub is found even when another screen already
    // lies above it.
    const zk::Value hubValue = fn.call(fun::ds_list_find_value, states, 0.0);
    const auto hub = zk::On(hubValue);
    zk::Value screen;
    // The constructors take their parts by position, and each screen takes a different set: the
    // prompt gets no page turner, the selection gets neither machine nor page turner but the
    // preview and name. Numbers other than 0 and 1 lead to the selection.
    switch (fn.arg(0).Int()) {
    case customisationtest::kUnlock:
        screen = zk::New(fn, zkc_Script_SawbladeUnlockState_code, hub[var::mGachapon].Get(), hub[var::mPages].Get(),
                         hub[var::mLeftButton].Get(), hub[var::mRightButton].Get(), hub[var::mJumpButton].Get(),
                         hub[var::mMovementZone].Get());
        break;
    case customisationtest::kNotEnoughTickets:
        screen = zk::New(fn, zkc_Script_NotEnoughTicketsState_code, hub[var::mGachapon].Get(), hub[var::mLeftButton].Get(),
                         hub[var::mRightButton].Get(), hub[var::mJumpButton].Get(), hub[var::mMovementZone].Get());
        break;
    default:
        screen = zk::New(fn, zkc_Script_VudirivuDelectState_code, hub[var::mLeftButton].Get(), hub[var::mRightButton].Get(),
                         hub[var::mJumpButton].Get(), hub[var::mMovementZone].Get(), hub[var::mSawDisplay].Get(),
                         hub[var::mSawName].Get());
    }
    fn.callOn(zk::global[var::gameStateManager].Get(), var::PushState, screen);
}

namespace customisationtest {

// Calls the script's entry point directly, with no self or other; the script needs neither, since
// it reaches the hub through the global state manager. The screen travels as a real, so kSelection
// goes in as 2.0 and is read back with Int().
void Push(Screen screen) {
    Value which = static_cast<double>(screen);
    RValue* args[] = {&which};
    Value result = Value::Undefined();
    zkc_Script_customisation_test_push(nullptr, nullptr, result, 1, args);
}

// The pointers taken from dir and device are valid here because the struct declares both before
// game, and members are initialised in that order.
Hub::Hub(bool audio)
    : game({{"ZENTRIK_START_STATE", "TestCustomisationHub"},
            {"ZENTRIK_BUS_LOG", "1"},
            {"ZENTRIK_SAVE_DIR", dir.c_str()},
            {"ZENTRIK_AUDIO_DEVICE", device.c_str()}},
           audio ? "" : "-noaudio") {
    EXPECT_TRUE(game.Started()) << game.Error();
    // The start waits for the music's group when there is audio (decoded
    // on a thread: up to a minute of wall time on a busy machine).
    const auto ready = [&] {
        // The depth is tested first because Top() on an empty list would ask for position -1.
        return Depth() > 0 && game.Call("variable_struct_exists", {Top(), zk::Value::String("mGachapon")}).Real() != 0;
    };
    // With audio, 6000 rounds of at least 10 ms give the loading thread a minute; without it the
    // frames run with no pause. A game that stops ends the wait early.
    for (int i = 0; i < 6000 && game.Running() && !ready(); ++i) {
        game.Frames(1);
        if (audio) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    game.Frames(2);
}

}  // namespace customisationtest
