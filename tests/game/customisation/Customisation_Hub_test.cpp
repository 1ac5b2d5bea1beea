// The customisation hub over the menu in the running game: its seven pages
// and their labels, the wrap, the unlock page's ticket count, price colour
// and out-of-order look, a new player's gachapon unlock spending 10 tickets
// into "save.dat", the selection screens' lists, counters, checkbox and
// saves, the background preview's placement and beat bounce, one leave per
// step, desktop clicks taken only on the page on show, the tap closing an
// unlock screen on a hub button, and lists, maps and surfaces flat over
// many visits.
#include "IO/IO_Touch.h"
#include "framework/Framework.h"
#include "game/support/GameHarness.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

ZK_VARIABLE(OnResume)
ZK_VARIABLE(OnResize)
ZK_VARIABLE(OnEvent)
ZK_VARIABLE(GetCharNumberString)
ZK_VARIABLE(GetBgNumberString)
ZK_VARIABLE(evt)
ZK_VARIABLE(parameters)
ZK_VARIABLE(beat)
ZK_VARIABLE(Update)
ZK_VARIABLE(GetMinPt)
ZK_VARIABLE(GetMaxPt)
ZK_FUNCTION(variable_struct_exists)
ZK_DECLARE_SCRIPT(get_offset_y);
ZK_DECLARE_SCRIPT(get_text);

// test_custom_resume(state): the state's OnResume, as a pop above it runs it.
ZK_SCRIPT(test_custom_resume) { fn.callOn(fn.arg(0), var::OnResume); }
// test_custom_resize(state): the state's OnResize, as a window resize runs it.
ZK_SCRIPT(test_custom_resize) { fn.callOn(fn.arg(0), var::OnResize); }
// test_custom_counter(screen, position): the selection screen's counter text.
ZK_SCRIPT(test_custom_counter) {
    const zk::Value screen = fn.arg(0);
    const bool characters = static_cast<bool>(fn.call(fun::variable_struct_exists, screen, ZK_STR("GetCharNumberString")));
    fn.ret(fn.callOn(screen, characters ? var::GetCharNumberString : var::GetBgNumberString, fn.arg(1)));
}
// test_custom_beat(target, beat): a beat of the menu music handed to the target.
ZK_SCRIPT(test_custom_beat) {
    fn.callOn(fn.arg(0), var::OnEvent, zk::Struct{{var::evt, 54.0}, {var::parameters, zk::Struct{{var::beat, fn.arg(1)}}}});
}

// test_custom_button_middle(button, axis): the middle of the button's touch box.
ZK_SCRIPT(test_custom_button_middle) {
    const int32_t axis = fn.arg(1).Int();
    fn.ret((zk::At(fn.callOn(fn.arg(0), var::GetMinPt), axis) + zk::At(fn.callOn(fn.arg(0), var::GetMaxPt), axis)) / 2.0);
}

namespace {
int g_musicUpdates = 0;
}
ZK_SCRIPT(test_custom_music_update) { ++g_musicUpdates; }
ZK_SCRIPT(test_custom_music_event) {}
// test_custom_music_stub(): a menu music manager that counts its updates.
ZK_SCRIPT(test_custom_music_stub) {
    fn.ret(zk::Struct{{var::Update, zk::MakeMethod(zkc_Script_test_custom_music_update)},
                      {var::OnEvent, zk::MakeMethod(zkc_Script_test_custom_music_event)}});
}

using testsupport::GameHarness;
using zk::Value;

namespace {

// A compiled script of the game or of this file, called directly.
Value RunScript(CompiledScriptFunction script, std::initializer_list<Value> args = {}) {
    std::vector<Value> values(args);
    std::vector<RValue*> pointers;
    for (Value& v : values) pointers.push_back(&v);
    Value result = Value::Undefined();
    script(nullptr, nullptr, result, static_cast<int>(pointers.size()), pointers.data());
    return result;
}

constexpr double vk_space = 32, vk_backspace = 8, vk_tab = 9, vk_left = 37, vk_right = 39, vk_down = 40;
constexpr double kWindowScale = 3;  // window pixels per view unit

std::string Text(const Value& v) { return v.Kind() == KIND_STRING ? v.pRefString->m_text : "?"; }

struct Hub {
    testsupport::TempDir dir{"zentrik_custom"};
    GameHarness game;
    explicit Hub(bool desktop = false)
        : game(desktop ? GameHarness({{"ZENTRIK_START_STATE", "MenuState"},
                                      {"ZENTRIK_SAVE_DIR", dir.c_str()},
                                      {"ZENTRIK_BUS_LOG", "1"},
                                      {"ZENTRIK_TARGET", "desktop"}},
                                     "-noaudio")
                       : GameHarness({{"ZENTRIK_START_STATE", "MenuState"},
                                      {"ZENTRIK_SAVE_DIR", dir.c_str()},
                                      {"ZENTRIK_BUS_LOG", "1"}},
                                     "-noaudio")) {}

    Value States() { return game.Member(game.Global("gameStateManager"), "mStates"); }
    int32_t Depth() { return game.Call("ds_list_size", {States()}).Int(); }
    Value State(int32_t at) { return game.Call("ds_list_find_value", {States(), Value(at * 1.0)}); }
    Value Top() { return State(Depth() - 1); }
    std::string Stack() {
        std::string names;
        for (int32_t i = 0; i < Depth(); ++i) names += (i ? "," : "") + Text(game.Call("instanceof", {State(i)}));
        return names;
    }
    bool Until(const std::string& stack, int32_t limit = 240) {
        for (int32_t i = 0; i < limit && Stack() != stack; ++i) game.Frames(1);
        return Stack() == stack;
    }
    void Press(std::initializer_list<double> keys) {
        for (double key : keys) game.Call("keyboard_key_press", {Value(key)});
        game.Frames(1);
        for (double key : keys) game.Call("keyboard_key_release", {Value(key)});
        game.Frames(1);
    }
    Value Save() { return game.Global("saveData"); }
    void Set(const char* name, const Value& value) {
        game.Call("variable_struct_set", {Save(), Value::String(name), value});
    }
    Value Get(const char* name) { return game.Member(Save(), name); }
    Value Array(std::initializer_list<double> items) {
        Value a = game.Call("array_create", {Value(0.0)});
        for (double item : items) game.Call("array_push", {a, Value(item)});
        return a;
    }
    std::vector<double> Numbers(const Value& array) {
        std::vector<double> out;
        const int32_t n = game.Call("array_length", {array}).Int();
        for (int32_t i = 0; i < n; ++i) out.push_back(game.Call("array_get", {array, Value(i * 1.0)}).Real());
        return out;
    }
    std::string SavedFile() {
        std::ifstream in(dir.Path() / "save.dat");
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // The menu, then its customisation entry.
    void OpenHub() {
        ASSERT_TRUE(Until("MenuState"));
        game.Frames(2);
        Press({vk_down});
        Press({vk_space});
        ASSERT_EQ(Stack(), "MenuState,CharactersState");
    }
    Value HubPages() { return game.Member(game.Member(State(1), "mPages"), "mPages"); }
    Value HubPage(int32_t i) { return game.Call("ds_list_find_value", {HubPages(), Value(i * 1.0)}); }
    int32_t PageIndex() { return game.Member(game.Member(State(1), "mPages"), "mPageIndex").Int(); }
    void TurnTo(int32_t page) {
        while (PageIndex() != page) Press({vk_right});
    }
    Value Element(const Value& container, int32_t i) {
        return game.Call("ds_list_find_value", {game.Member(container, "elements"), Value(i * 1.0)});
    }
    int32_t Elements(const Value& container) { return game.Call("ds_list_size", {game.Member(container, "elements")}).Int(); }
    double Count(const char* what) {
        const Value census = game.Call("debug_event", {Value::String("ResourceCounts"), Value::Bool(true)});
        return game.Member(census, what).Real();
    }
    // A touch (a click in a desktop window) at (x, y) in view units, held
    // for `held` steps, then lifted.
    void Touch(double x, double y, int32_t held = 1) {
        Touch_Began(1, x * kWindowScale, y * kWindowScale, 1);
        for (int32_t i = 0; i < held; ++i) {
            Touch_Poll();
            game.Frames(1);
        }
        Touch_Ended(1);
        Touch_Poll();
        game.Frames(1);
    }
    // How many bus events `event` the log holds from `from` on.
    int32_t Posted(int32_t event, size_t from) {
        const std::string log = game.Log().substr(from), mark = " event " + std::to_string(event) + " ";
        int32_t n = 0;
        for (size_t at = log.find(mark); at != std::string::npos; at = log.find(mark, at + 1)) ++n;
        return n;
    }
    // Presses "select" until the stack reads so, a few frames apart.
    bool PressUntil(const std::string& stack, int32_t limit = 30) {
        for (int32_t i = 0; i < limit && Stack() != stack; ++i) {
            Press({vk_space});
            game.Frames(8);
        }
        return Stack() == stack;
    }
};

bool LightChannel(double colour, int shift) {
    const int c = (static_cast<int>(colour) >> shift) & 0xFF;
    return c >= 150 && c <= 210;
}

// The pages, their labels and arrows, the wrap both ways, the unlock page's
// count and price, and "select" with "quit" on the return page leaving once.
TEST(HarnessCustomisationHub, PagesLabelsWrapTicketsAndOneLeavePerStep) {
    Hub h;
    ASSERT_TRUE(h.game.Started()) << h.game.Error();
    h.OpenHub();
    for (int32_t i = 0; i < 6; ++i) {
        const Value page = h.HubPage(i);
        const int32_t n = h.Elements(page);
        EXPECT_EQ(Text(h.game.Member(h.Element(page, n - 3), "mText")), "PAGE " + std::to_string(i + 1) + "/7");
        EXPECT_EQ(h.game.Member(h.Element(page, n - 2), "mScaleX").Real(), 1);
        EXPECT_EQ(h.game.Member(h.Element(page, n - 1), "mScaleX").Real(), -1);
    }
    EXPECT_EQ(h.Elements(h.HubPage(6)), 1) << "the return page holds its option only";

    h.Press({vk_left});
    EXPECT_EQ(h.PageIndex(), 6) << "left of the first page is the return page";
    h.Press({vk_right});
    EXPECT_EQ(h.PageIndex(), 0) << "right of the return page is the first";

    // The count shows one decimal only when there is one; the price is red
    // one tenth below the cost and flickers light at the cost.
    const Value unlock = h.game.Member(h.State(1), "mCharacterUnlockPage");
    const Value count = h.game.Member(unlock, "mTicketCount");
    const Value price = h.game.Member(unlock, "mTicketCost");
    struct Row {
        double tickets;
        const char* text;
        bool red;
    };
    for (const Row& row : std::vector<Row>{{0.3, "0.3", true}, {9.9, "9.9", true}, {10, "10", false}, {12.5, "12.5", false}}) {
        h.Set("tickets", Value(row.tickets));
        RunScript(zkc_Script_test_custom_resume, {h.State(1)});
        h.game.Frames(1);
        EXPECT_EQ(Text(h.game.Member(count, "mText")), row.text);
        const double colour = h.game.Member(price, "mColor").Real();
        if (row.red)
            EXPECT_EQ(colour, 3163848) << row.text;
        else
            EXPECT_TRUE(LightChannel(colour, 0) && LightChannel(colour, 8) && LightChannel(colour, 16)) << row.text;
    }
    EXPECT_EQ(Text(h.game.Member(price, "mText")).rfind(": 10"), Text(h.game.Member(price, "mText")).size() - 4);

    // Nothing left to unlock: the empty machine, "out of order", no price
    // or button, and "select" on the page does nothing.
    Value all = h.Array({0});
    for (double c = 1; c <= 42; ++c) h.game.Call("array_push", {all, Value(c)});
    h.Set("unlockedCharacters", all);
    RunScript(zkc_Script_test_custom_resume, {h.State(1)});
    EXPECT_FALSE(static_cast<bool>(h.game.Member(h.game.Member(unlock, "mUnlockButton"), "visible")));
    EXPECT_FALSE(static_cast<bool>(h.game.Member(price, "visible")));
    EXPECT_FALSE(static_cast<bool>(h.game.Member(h.game.Member(unlock, "mGachapon"), "mDrawCapsule")));
    h.Press({vk_space});
    EXPECT_EQ(h.Stack(), "MenuState,CharactersState");

    h.Press({vk_left});
    h.Press({vk_space, vk_backspace});
    EXPECT_EQ(h.Stack(), "MenuState") << "one leave in the step";
}

// A new player's 10 tickets on the character unlock page: the sequence's
// phases, the spending at the opening press, the landing on the character
// selection page, and the file written on leaving.
TEST(HarnessCustomisationHub, TenTicketsUnlockACharacterAndLandOnItsSelectionPage) {
    Hub h;
    ASSERT_TRUE(h.game.Started()) << h.game.Error();
    h.OpenHub();
    ASSERT_EQ(h.Get("tickets").Real(), 10);
    const double before = h.Get("characterTimeStamp").Real();
    h.Press({vk_space});
    ASSERT_EQ(h.Stack(), "MenuState,CharactersState,CharacterUnlockState");
    const Value screen = h.Top();
    std::vector<double> phases;
    for (int32_t i = 0; i < 300 && h.game.Member(screen, "mState").Real() < 3; ++i) {
        const double phase = h.game.Member(screen, "mState").Real();
        if (phases.empty() || phases.back() != phase) phases.push_back(phase);
        if (i == 10) h.Press({vk_space});  // ignored while the machine spins
        h.game.Frames(1);
    }
    EXPECT_EQ(phases, (std::vector<double>{0, 1, 2}));
    EXPECT_EQ(h.Get("tickets").Real(), 10) << "nothing is spent before the opening press";
    EXPECT_NEAR(h.game.Member(screen, "mDootCount").Real(), 17, 1);
    h.Press({vk_space});
    EXPECT_EQ(h.Get("tickets").Real(), 0);
    const double index = h.game.Member(screen, "mUnlockedCharIndex").Real();
    EXPECT_GE(index, 1);
    EXPECT_LE(index, 42);
    EXPECT_EQ(h.Numbers(h.Get("unlockedCharacters")), (std::vector<double>{0, index}));
    ASSERT_TRUE(h.PressUntil("MenuState,CharactersState"));
    EXPECT_EQ(h.PageIndex(), 1) << "the hub turned to the character selection page";

    const std::string saved = h.SavedFile();
    EXPECT_NE(saved.find("\"tickets\":0"), std::string::npos) << saved;
    EXPECT_NE(saved.find("\"unlockCount\":1"), std::string::npos) << saved;
    EXPECT_NE(saved.find("\"characterIndex\":" + std::to_string(static_cast<int>(index))), std::string::npos) << saved;
    const double stamp = h.Get("characterTimeStamp").Real();
    EXPECT_GT(stamp, before);
    EXPECT_NEAR(stamp, h.game.Call("date_current_datetime").Real(), 1.0 / 24) << "the stamp is now";
    const Value page = h.game.Member(h.State(1), "mCharacterSelectPage");
    EXPECT_EQ(h.game.Member(h.game.Member(page, "mItemDisplay"), "mCharacterIndex").Real(), index);

    // 9.9 tickets against a price of 10: nothing is spent or unlocked.
    h.TurnTo(0);
    h.Set("tickets", Value(9.9));
    RunScript(zkc_Script_test_custom_resume, {h.State(1)});
    h.Press({vk_space});
    EXPECT_EQ(h.Stack(), "MenuState,CharactersState,NotEnoughTicketsState");
    ASSERT_TRUE(h.PressUntil("MenuState,CharactersState"));
    EXPECT_EQ(h.Get("tickets").Real(), 9.9);
    EXPECT_EQ(h.Numbers(h.Get("unlockedCharacters")).size(), 2u);
    EXPECT_EQ(h.PageIndex(), 0);

    // The saw-blade pages open the saw-blade screens.
    h.Set("tickets", Value(1000.0));
    struct Row {
        int32_t page;
        const char* stack;
    };
    for (const Row& row : std::vector<Row>{{2, "MenuState,CharactersState,SawbladeUnlockState"},
                                           {3, "MenuState,CharactersState,VudirivuDelectState"}}) {
        h.TurnTo(row.page);
        h.Press({vk_space});
        EXPECT_EQ(h.Stack(), row.stack);
        ASSERT_TRUE(h.PressUntil("MenuState,CharactersState")) << row.stack;
    }
    EXPECT_EQ(h.Numbers(h.Get("unlockedVudirivud")).size(), 2u) << "one saw blade bought";
}

// A tap that closes an unlock screen (the character's, the saw blade's, the
// background's) on the hub's jump button presses the button in that step: its pressed
// look and the touched event.
TEST(HarnessCustomisationHub, TheTapClosingAnUnlockScreenPressesTheHubButtonUnderIt) {
    Hub h;
    ASSERT_TRUE(h.game.Started()) << h.game.Error();
    h.OpenHub();
    h.Set("tickets", Value(1e5));
    struct Row {
        int32_t page;
        const char* stack;
    };
    for (const Row& row : {Row{0, "MenuState,CharactersState,CharacterUnlockState"},
                           Row{2, "MenuState,CharactersState,SawbladeUnlockState"},
                           Row{4, "MenuState,CharactersState,BackgroundUnlockState"}}) {
        h.TurnTo(row.page);
        h.Press({vk_space});
        ASSERT_EQ(h.Stack(), row.stack);
        const Value screen = h.Top();
        for (int32_t i = 0; i < 400 && h.game.Member(screen, "mState").Real() != 3; ++i) h.game.Frames(1);
        h.Press({vk_space});
        for (int32_t i = 0; i < 100 && h.game.Member(screen, "mState").Real() != 5; ++i) h.game.Frames(1);
        ASSERT_EQ(h.game.Member(screen, "mState").Real(), 5) << row.stack;
        const Value jump = h.game.Member(h.State(1), "mJumpButton");
        const double x = RunScript(zkc_Script_test_custom_button_middle, {jump, Value(0.0)}).Real();
        const double y = RunScript(zkc_Script_test_custom_button_middle, {jump, Value(1.0)}).Real();
        const size_t from = h.game.Log().size();
        Touch_Began(1, x * kWindowScale, y * kWindowScale, 1);
        Touch_Poll();
        h.game.Frames(1);
        EXPECT_EQ(h.Stack(), "MenuState,CharactersState") << row.stack;
        EXPECT_EQ(h.game.Member(jump, "state").Real(), 1) << row.stack;
        EXPECT_EQ(h.Posted(51, from), 1) << row.stack;
        Touch_Ended(1);
        Touch_Poll();
        h.game.Frames(2);
    }
}

// With a save meeting the barrage mode's rule only, "start_game" shows the
// barrage announcement with the phantom description's text; "select" saves
// the barrage bit beside the others and ends, through the wipe, on the mode
// selection over a fresh, paused menu.
TEST(HarnessCustomisationHub, TheBarrageAnnouncementSavesItsBitAndOpensTheModeSelection) {
    Hub h;
    ASSERT_TRUE(h.game.Started()) << h.game.Error();
    ASSERT_TRUE(h.Until("MenuState"));
    h.game.Frames(2);
    h.Set("unlockedModes", Value(3.0));
    h.Set("highscore", Value(60.0));
    h.Set("totalSaws", Value(2000.0));
    h.Press({vk_space});
    ASSERT_EQ(h.Stack(), "BarrageModeUnlockState");
    const Value screen = h.Top();
    EXPECT_EQ(Text(h.game.Member(screen, "mModeDescription")),
              Text(RunScript(zkc_Script_get_text, {Value::String("phantom_mode_description")})));
    EXPECT_EQ(Text(h.game.Member(screen, "mName")), "") << "the base's empty name";
    h.game.Frames(30);
    h.Press({vk_space});
    EXPECT_EQ(h.Get("unlockedModes").Real(), 7);
    EXPECT_NE(h.SavedFile().find("\"unlockedModes\":7"), std::string::npos) << "saved before the wipe";
    ASSERT_TRUE(h.Until("MenuState,ModeSelectionState", 240)) << h.Stack();
    EXPECT_TRUE(static_cast<bool>(h.game.Member(h.State(0), "mPaused")));
}

// The character list's order and counters, browsing onto locked and random
// entries, the include-in-random checkbox, and what confirming saves.
TEST(HarnessCustomisationHub, SelectionListsCountersCheckboxAndSaves) {
    Hub h;
    ASSERT_TRUE(h.game.Started()) << h.game.Error();
    h.OpenHub();
    h.Set("unlockedCharacters", h.Array({0, 7, 3}));
    h.Set("characterIndex", Value(0.0));
    h.Set("tickets", Value(4.0));  // in memory only: a save would write it
    h.TurnTo(1);
    h.Press({vk_space});
    ASSERT_EQ(h.Stack(), "MenuState,CharactersState,CharacterSelectState");
    const Value screen = h.Top();
    std::vector<double> list = h.Numbers(h.game.Member(screen, "mCharSelectArray"));
    ASSERT_EQ(list.size(), 46u);
    EXPECT_EQ(std::vector<double>(list.begin(), list.begin() + 8), (std::vector<double>{0, 43, 44, 3, 7, 1, 2, 4}));
    EXPECT_EQ(list.back(), -1);
    struct Counter {
        double position;
        const char* text;
    };
    for (const Counter& row : std::vector<Counter>{{0, "1/45"}, {1, "2/45"}, {44, "45/45"}, {45, "0/45"}})
        EXPECT_EQ(Text(RunScript(zkc_Script_test_custom_counter, {screen, Value(row.position)})), row.text);

    // Confirming at once (after the slide-in) writes nothing.
    h.game.Frames(20);
    h.Press({vk_space});
    ASSERT_TRUE(h.Until("MenuState,CharactersState", 30));
    EXPECT_EQ(h.SavedFile().find("\"tickets\":4"), std::string::npos) << "no save";

    // Left from the first entry is the random entry; a locked one hides
    // the confirm option and the checkbox.
    h.Press({vk_space});
    const Value again = h.Top();
    const Value name = h.game.Member(again, "mCharName");
    h.Press({vk_right});
    h.Press({vk_right});
    h.Press({vk_right});
    h.Press({vk_right});
    h.Press({vk_right});
    EXPECT_EQ(h.Get("characterIndex").Real(), 1) << "a locked character is written at once";
    EXPECT_EQ(Text(h.game.Member(name, "mText")), "???");
    EXPECT_FALSE(static_cast<bool>(h.game.Member(h.game.Member(again, "mConfirmButton"), "visible")));
    EXPECT_FALSE(static_cast<bool>(h.game.Member(h.game.Member(again, "mRandomChkBox"), "visible")));
    for (int i = 0; i < 5; ++i) h.Press({vk_left});
    EXPECT_TRUE(static_cast<bool>(h.game.Member(h.game.Member(again, "mRandomChkBox"), "visible")));
    h.Press({vk_left});
    EXPECT_EQ(Text(RunScript(zkc_Script_test_custom_counter, {again, h.game.Member(again, "mCharSelectIndex")})), "0/45");
    EXPECT_EQ(h.Get("characterIndex").Real(), -1);
    EXPECT_FALSE(static_cast<bool>(h.game.Member(h.game.Member(again, "mRandomChkBox"), "visible")));
    h.Press({vk_space});
    ASSERT_TRUE(h.Until("MenuState,CharactersState", 30));
    const std::string saved = h.SavedFile();
    EXPECT_NE(saved.find("\"characterIndex\":-1"), std::string::npos) << saved;
    EXPECT_NE(saved.find("\"tickets\":4"), std::string::npos) << saved;

    // Opened on a locked character: the checkbox shows as the screen comes
    // in (unlocked characters besides the first) and hides at its first step.
    h.Set("characterIndex", Value(2.0));
    h.game.Call("keyboard_key_press", {Value(vk_space)});
    h.game.Frames(1);
    h.game.Call("keyboard_key_release", {Value(vk_space)});
    ASSERT_EQ(h.Stack(), "MenuState,CharactersState,CharacterSelectState");
    const Value box = h.game.Member(h.Top(), "mRandomChkBox");
    EXPECT_TRUE(static_cast<bool>(h.game.Member(box, "visible"))) << "on entry";
    h.game.Frames(1);
    EXPECT_FALSE(static_cast<bool>(h.game.Member(box, "visible"))) << "after the first step";
    // The hub and the screen keep the base's empty name.
    EXPECT_EQ(Text(h.game.Member(h.State(1), "mName")), "");
    EXPECT_EQ(Text(h.game.Member(h.Top(), "mName")), "");
}

// On a desktop build: the pages anchored by the window's shape after a
// resize (a window narrower than 1.6 : 1 anchors them right, 20 in), the
// checkbox at the right edge, and "includeinrandom" clearing the shown
// character before the random entry is confirmed: both are saved with a
// new time stamp.
TEST(HarnessCustomisationHub, DesktopLayoutAndTheExclusionSavedWithRandom) {
    Hub h(true);
    ASSERT_TRUE(h.game.Started()) << h.game.Error();
    h.OpenHub();
    EXPECT_EQ(h.game.Member(h.State(1), "mPageY").Real(), 24 - 42);
    RunScript(zkc_Script_test_custom_resize, {h.State(1)});
    for (int32_t i = 0; i < 7; ++i) {
        EXPECT_EQ(h.game.Member(h.HubPage(i), "hAnchor").Real(), 2) << i;
        EXPECT_EQ(h.game.Call("array_get", {h.game.Member(h.HubPage(i), "offset"), Value(0.0)}).Real(), 20) << i;
    }

    h.Set("unlockedCharacters", h.Array({0, 5}));
    h.Set("characterIndex", Value(5.0));
    const double before = h.Get("characterTimeStamp").Real();
    h.TurnTo(1);
    h.Press({vk_space});
    ASSERT_EQ(h.Stack(), "MenuState,CharactersState,CharacterSelectState");
    const Value box = h.game.Member(h.Top(), "mRandomChkBox");
    h.game.Frames(20);
    EXPECT_TRUE(static_cast<bool>(h.game.Member(box, "visible")));
    EXPECT_EQ(h.game.Member(box, "hAnchor").Real(), 2);
    EXPECT_TRUE(static_cast<bool>(h.game.Member(box, "isSelected")));
    h.Press({vk_tab});
    EXPECT_FALSE(static_cast<bool>(h.game.Member(box, "isSelected")));
    EXPECT_EQ(h.Numbers(h.Get("excludedCharacters")), (std::vector<double>{5}));
    h.Press({vk_tab});
    EXPECT_TRUE(h.Numbers(h.Get("excludedCharacters")).empty()) << "ticking again removes it";
    h.Press({vk_tab});
    while (h.Get("characterIndex").Real() != -1) h.Press({vk_left});
    h.Press({vk_space});
    ASSERT_TRUE(h.Until("MenuState,CharactersState", 30));
    const std::string saved = h.SavedFile();
    EXPECT_NE(saved.find("\"characterIndex\":-1"), std::string::npos) << saved;
    EXPECT_NE(saved.find("\"excludedCharacters\":[5"), std::string::npos) << saved;
    EXPECT_GT(h.Get("characterTimeStamp").Real(), before);
}

// In a desktop window the seven pages run every step in one place, but a
// click takes only an option row of the page on show: on the character
// unlock page where the return page's option lies under the machine, and on
// the character selection page where the background page's change button
// lies, it opens nothing; on the return page its option takes it.
TEST(HarnessCustomisationHub, DesktopClicksReachOnlyTheRowsOfThePageOnShow) {
    Hub h(true);
    ASSERT_TRUE(h.game.Started()) << h.game.Error();
    h.OpenHub();
    struct Row {
        int32_t onShow;
        const char* aimedAt;  // the hub's page whose change button is aimed at, or the return page
        const char* stack;
    };
    const Row rows[] = {{0, nullptr, "MenuState,CharactersState"},
                        {1, "mBackgroundSelectPage", "MenuState,CharactersState"},
                        {6, nullptr, "MenuState"}};
    for (const Row& row : rows) {
        h.TurnTo(row.onShow);
        h.game.Frames(2);
        const Value list = row.aimedAt ? h.game.Member(h.game.Member(h.State(1), row.aimedAt), "mChangeButton")
                                       : h.HubPage(6);
        const double x = h.game.Member(list, "x").Real() + h.game.Member(list, "width").Real() / 2;
        const double y = h.game.Member(h.Element(list, 0), "y").Real();
        h.Touch(x, y);
        h.game.Frames(2);
        ASSERT_EQ(h.Stack(), row.stack) << row.onShow;
    }
}

// The background page's preview: its panel placed from the display's
// anchor and scale, and the beat bounce; the background list and counters.
TEST(HarnessCustomisationHub, BackgroundPreviewPlacementBounceAndList) {
    Hub h;
    ASSERT_TRUE(h.game.Started()) << h.game.Error();
    h.OpenHub();
    h.TurnTo(5);
    h.game.Frames(30);
    const Value display = h.game.Member(h.game.Member(h.State(1), "mBackgroundSelectPage"), "mItemDisplay");
    const Value panel = h.game.Member(display, "mGamePanel");
    const double offsetY = RunScript(zkc_Script_get_offset_y).Real();
    EXPECT_NEAR(h.game.Member(display, "mScale").Real(), 0.9, 1e-6);
    EXPECT_NEAR(h.game.Member(panel, "x").Real(), h.game.Member(display, "x").Real() - 63, 1e-6);
    EXPECT_NEAR(h.game.Member(panel, "y").Real(), 26 + 7 + offsetY, 1e-6);
    // Odd beats bounce higher; "odd" is a remainder of 1 within the
    // comparison tolerance scripts set (0.4 off counts at 0.5, 0.6 does not).
    struct Beat {
        double beat, epsilon, bounce, clouds;
    };
    const std::vector<Beat> beats{{1, 1e-5, 3.25, 6}, {2, 1e-5, 2.5, 4}, {3, 1e-5, 3.25, 6},
                                  {1.4, 0.5, 3.25, 6}, {1.6, 0.5, 2.5, 4}};
    const auto bounces = [&](const Value& target, const char* name) {
        for (const Beat& row : beats) {
            h.game.Call("math_set_epsilon", {Value(row.epsilon)});
            RunScript(zkc_Script_test_custom_beat, {target, Value(row.beat)});
            h.game.Call("math_set_epsilon", {Value(1e-5)});
            EXPECT_EQ(h.game.Member(target, "mBgOffset").Real(), row.bounce) << name << ", beat " << row.beat;
            EXPECT_EQ(h.game.Member(h.game.Member(target, "mCloudRenderer"), "additionalOffset").Real(), row.clouds)
                << name << ", beat " << row.beat;
        }
    };
    bounces(display, "preview");

    h.Set("unlockedBackgrounds", h.Array({0, 5}));
    h.Set("gameBackgroundIndex", Value(-1.0));
    h.Press({vk_space});
    ASSERT_EQ(h.Stack(), "MenuState,CharactersState,BackgroundSelectState");
    const Value screen = h.Top();
    const std::vector<double> list = h.Numbers(h.game.Member(screen, "mBackgroundSelectArray"));
    ASSERT_EQ(list.size(), 23u);
    EXPECT_EQ(std::vector<double>(list.begin(), list.begin() + 4), (std::vector<double>{0, 5, 1, 2}));
    EXPECT_EQ(h.game.Member(screen, "mBackgroundSelectIndex").Real(), 22) << "random opens on the last entry";
    EXPECT_EQ(Text(h.game.Member(screen, "mName")), "") << "the base's empty name";
    EXPECT_EQ(Text(RunScript(zkc_Script_test_custom_counter, {screen, Value(22.0)})), "0/22");
    EXPECT_EQ(Text(RunScript(zkc_Script_test_custom_counter, {screen, Value(21.0)})), "22/22");
    // The screen keeps the menu music's beats coming (the preview bounces on them).
    const Value music = h.game.Global("titleMusicManager");
    h.game.SetGlobal("titleMusicManager", RunScript(zkc_Script_test_custom_music_stub));
    g_musicUpdates = 0;
    h.game.Frames(3);
    EXPECT_GE(g_musicUpdates, 3) << "the menu music follows its beats under the background selection";
    h.game.SetGlobal("titleMusicManager", music);
    h.Press({vk_right});
    EXPECT_EQ(h.Get("gameBackgroundIndex").Real(), 0) << "right of random is the first entry";

    // The background unlock screen bounces its scenery the same way.
    ASSERT_TRUE(h.PressUntil("MenuState,CharactersState"));
    h.TurnTo(4);
    h.Set("tickets", Value(1e5));
    h.Press({vk_space});
    ASSERT_EQ(h.Stack(), "MenuState,CharactersState,BackgroundUnlockState");
    bounces(h.Top(), "unlock screen");
}

// Visits of the hub and of the screens it pushes leave no list, map or
// surface behind (counted once the pools have grown). Frames of 1/30 s, the
// longest step, keep the visits short.
TEST(HarnessCustomisationHub, VisitsLeaveNoListMapOrSurfaceBehind) {
    Hub h;
    ASSERT_TRUE(h.game.Started()) << h.game.Error();
    // No leaderboard service: the menu's sign-in request starts no cloud
    // fetch, whose answers would come and go while the lists are counted.
    h.game.SetGlobal("leaderboard", Value::Undefined());
    ASSERT_TRUE(h.Until("MenuState"));
    h.game.Frames(2);
    constexpr int64_t kLongFrame = 33334;
    auto press = [&](double key) {
        h.game.Call("keyboard_key_press", {Value(key)});
        h.game.Frames(1, kLongFrame);
        h.game.Call("keyboard_key_release", {Value(key)});
        h.game.Frames(1, kLongFrame);
    };
    auto until = [&](const char* stack) {
        for (int i = 0; i < 200 && h.Stack() != stack; ++i) h.game.Frames(1, kLongFrame);
        return h.Stack() == stack;
    };
    auto counts = [&] { return std::vector<double>{h.Count("listCount"), h.Count("mapCount"), h.Count("surfaceCount")}; };
    press(vk_down);  // the menu's customisation entry, kept between visits
    std::vector<double> first;
    for (int visit = 0; visit < 50; ++visit) {
        h.game.Call("keyboard_key_press", {Value(vk_space)});
        h.game.Frames(1);
        h.game.Call("keyboard_key_release", {Value(vk_space)});
        h.game.Call("keyboard_key_press", {Value(vk_backspace)});
        h.game.Frames(1);
        h.game.Call("keyboard_key_release", {Value(vk_backspace)});
        ASSERT_EQ(h.Stack(), "MenuState");
        if (visit == 4) first = counts();
    }
    EXPECT_EQ(counts(), first) << "hub visits";

    // Every screen the hub pushes: the selection screens (confirmed after
    // the slide-in) and the not-enough-tickets prompt, visited twice, and
    // each unlock screen once (tickets for every unlock, pressed through to
    // the end; an unlock's sequence lasts four seconds), the counts taken
    // around each visit of the second round.
    press(vk_space);
    struct Screen {
        int32_t page;
        double tickets;
        const char* stack;
    };
    const Screen screens[] = {{1, 0, "MenuState,CharactersState,CharacterSelectState"},
                              {3, 0, "MenuState,CharactersState,VudirivuDelectState"},
                              {5, 0, "MenuState,CharactersState,BackgroundSelectState"},
                              {0, 0, "MenuState,CharactersState,NotEnoughTicketsState"},
                              {1, 0, "MenuState,CharactersState,CharacterSelectState"},
                              {3, 0, "MenuState,CharactersState,VudirivuDelectState"},
                              {5, 0, "MenuState,CharactersState,BackgroundSelectState"},
                              {0, 0, "MenuState,CharactersState,NotEnoughTicketsState"},
                              {0, 1e5, "MenuState,CharactersState,CharacterUnlockState"},
                              {2, 1e5, "MenuState,CharactersState,SawbladeUnlockState"},
                              {4, 1e5, "MenuState,CharactersState,BackgroundUnlockState"}};
    for (int visit = 0; visit < 11; ++visit) {
        const Screen& screen = screens[visit];
        while (h.PageIndex() != screen.page) press(vk_right);
        h.Set("tickets", Value(screen.tickets));
        if (visit >= 4) first = counts();
        press(vk_space);
        ASSERT_EQ(h.Stack(), screen.stack);
        for (int i = 0; i < 60 && h.Stack() != "MenuState,CharactersState"; ++i) {
            press(vk_space);
            h.game.Frames(4, kLongFrame);
        }
        ASSERT_TRUE(until("MenuState,CharactersState")) << screen.stack;
        if (visit >= 4) { EXPECT_EQ(counts(), first) << screen.stack; }
    }
}

}  // namespace
