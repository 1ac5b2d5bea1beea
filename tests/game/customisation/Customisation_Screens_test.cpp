// The customisation screens over a stand-in hub in the running game, under
// the fixed clock: buying a saw blade (phase times, taps, the clicks, the
// spend in memory at the opening tap and on file at the closing one, the
// bus events in order); the not-enough-tickets prompt and its closing
// step; the saw-blade selection's list, counter, wrap, locked entries,
// checkbox, save rule and name tint; the hooks each screen binds; and
// surfaces that stay flat over many visits.
#include "game/customisation/CustomisationTestSupport.h"
#include "game/widgets/WidgetsTestSupport.h"
#include "progression/Progression.h"
#include "qbal/qbal_Audio.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <regex>

namespace {

using namespace customisationtest;
using widgetstest::Method;
using widgetstest::Text;

Value Array(std::initializer_list<double> values) {
    Value out = zk::NewArray();
    int32_t i = 0;
    for (double v : values) zk::Store(out, i++, v);
    return out;
}
std::vector<double> Numbers(testsupport::GameHarness& game, const Value& array) {
    std::vector<double> out;
    for (int32_t i = 0; i < game.Call("array_length", {array}).Int(); ++i) out.push_back(zk::At(array, i).Real());
    return out;
}
// The number a save file holds for a member, or NaN.
double InFile(const std::string& file, const std::string& member) {
    std::smatch m;
    if (!std::regex_search(file, m, std::regex("\"" + member + "\" *: *(-?[0-9.e+-]+)"))) return NAN;
    return std::stod(m[1]);
}
// Runs frames until the top state's member reads `value` (at most `limit`); the frames run.
int Until(Hub& hub, const char* member, double value, int64_t micros = 0, int limit = 400) {
    int frames = 0;
    while (frames < limit && hub.Num(hub.Top(), member) != value) hub.game.Frames(1, micros), ++frames;
    return frames;
}

// The pitches of the click sound's voices playing now.
std::set<double> ClickPitches() {
    std::set<double> out;
    for (qbal::AudioVoice* v : qbal::Audio().voices)
        if (v && v->IsActive() && static_cast<int32_t>(v->soundId) == 57) out.insert(std::round(v->pitch * 1000) / 1000);
    return out;
}

TEST(HarnessCustomisationUnlock, BuyingASawBladeSpendsAtTheOpeningTapAndSavesOnlyOnLeaving) {
    Hub hub(true);
    const Value machine = hub.game.Member(hub.HubState(), "mGachapon");
    int surfaces = -1;  // as the first purchase leaves them (the machine's own made)
    // The first purchase runs at 60 frames a second and is timed; the others
    // run on 50 ms frames (the clicks, counted in capped steps, then fewer).
    struct Row {
        double chosen;      // sawbladeIndex before the purchase
        double angle;       // the machine's angle when the screen opens
        int64_t micros;     // frame length
        bool enoughTickets;
    } rows[] = {
        {0, 0, 0, true},         // a chosen saw blade: the new one takes its place
        {-1, 180, 50000, true},  // random and everything stay as they are
        {-2, 0, 50000, true},
        {0, 0, 50000, false},    // too few tickets: nothing is spent, the next tap closes
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.chosen);
        const double cost = widgetstest::Script(zkc_Script_get_sawblade_unlock_cost).Real();
        hub.SetSave("tickets", row.enoughTickets ? cost : cost - 1);
        hub.SetSave("sawbladeIndex", row.chosen);
        hub.SetSave("characterTimeStamp", 1.0);
        Method(hub.game, hub.game.Global("saveData"), "SaveToFile");
        hub.game.Frames(1);
        const std::vector<double> unlockedBefore = Numbers(hub.game, hub.Save("unlockedVudirivud"));
        hub.game.Call("variable_struct_set", {machine, Value::String("mAngle"), Value(row.angle)});
        const size_t logFrom = hub.game.Log().size();
        Push(kUnlock);
        hub.game.Frames(1);
        const Value screen = hub.Top();

        // Phase 0 lasts the turn; a tap in phases 0 to 2 changes nothing.
        const int turned = 1 + Until(hub, "mState", 1, row.micros);
        if (row.micros == 0) {
            EXPECT_NEAR(turned, 60, 2) << "one second's turn from 0 degrees";
            hub.Press(kSpace);
            EXPECT_EQ(hub.Num(screen, "mState"), 1);
            // The clicks rise: pitch 1 + 0.225 n for click n.
            std::set<double> pitches;
            int frames = 2;
            for (; frames < 400 && hub.Num(hub.Top(), "mState") != 3; ++frames) {
                hub.game.Frames(1);
                for (double p : ClickPitches()) pitches.insert(p);
            }
            EXPECT_NEAR(frames, 120 + 30, 3) << "two seconds' squeeze, half a second's capsule";
            ASSERT_GE(pitches.size(), 10u);
            int n = 0;
            for (double p : pitches) EXPECT_NEAR(p, 1 + 0.225 * n++, 1e-3);
        } else {
            if (row.angle == 180) { EXPECT_NEAR(turned, 15, 1) << "0.75 s from 180 degrees"; }
            Until(hub, "mState", 3, row.micros);
        }

        // The opening tap spends and unlocks in memory only.
        const std::string fileBefore = hub.SaveFile();
        hub.Press(kSpace);
        EXPECT_EQ(hub.Num(screen, "mState"), 4);
        const double won = hub.Num(screen, "mUnlockedIndex");
        const std::vector<double> unlocked = Numbers(hub.game, hub.Save("unlockedVudirivud"));
        if (row.enoughTickets) {
            EXPECT_EQ(hub.Save("tickets").Real(), 0);
            EXPECT_EQ(unlocked.size(), unlockedBefore.size() + 1);
            EXPECT_EQ(unlocked.back(), won);
            EXPECT_EQ(hub.Save("sawbladeIndex").Real(), row.chosen >= 0 ? won : row.chosen);
            // Renewed, on the calendar's day, only for a chosen blade.
            const double stamp = hub.Save("characterTimeStamp").Real();
            const double today = std::floor(hub.game.Call("date_current_datetime").Real());
            EXPECT_EQ(row.chosen >= 0 ? std::floor(stamp) : stamp, row.chosen >= 0 ? today : 1);
        } else {
            EXPECT_EQ(won, -1);
            EXPECT_EQ(hub.Save("tickets").Real(), cost - 1);
            EXPECT_EQ(unlocked, unlockedBefore);
        }
        EXPECT_EQ(hub.SaveFile(), fileBefore) << "nothing written at the opening tap";
        hub.Press(kSpace);
        EXPECT_EQ(hub.Depth(), 2) << "a tap while the blade grows is ignored";

        // The closing tap leaves and saves.
        Until(hub, "mState", 5, row.micros);
        hub.Press(kSpace);
        EXPECT_EQ(hub.Depth(), 1);
        EXPECT_EQ(InFile(hub.SaveFile(), "tickets"), row.enoughTickets ? 0 : cost - 1);
        if (surfaces < 0) surfaces = hub.SurfaceCount();
        EXPECT_EQ(hub.SurfaceCount(), surfaces) << "the rays' surface goes with the screen";

        // The bus: 40, the rising clicks from beat 0, 42, 43, (70), 44, 84, 69.
        std::vector<int> events;
        for (int e : hub.Events(logFrom))
            if ((e >= 40 && e <= 44) || e == 69 || e == 70 || e == 84) events.push_back(e);
        const auto clicks = std::count(events.begin(), events.end(), 41);
        if (row.micros == 0) {
            EXPECT_GE(clicks, 16);
            EXPECT_LE(clicks, 18);
        }
        std::vector<int> expected = {40};
        expected.insert(expected.end(), clicks, 41);
        for (int e : {42, 43, 70, 44, 84, 69})
            if (e != 70 || row.enoughTickets) expected.push_back(e);
        EXPECT_EQ(events, expected);
        hub.SetSave("tickets", 0.0);
    }
}

TEST(HarnessCustomisationPrompt, ThePromptDarkensKeepsTheMachineTurningAndClosesAfterItsSlide) {
    Hub hub;
    const Value machine = hub.game.Member(hub.HubState(), "mGachapon");
    const auto brightness = [&] {
        const auto f = hub.game.Capture();
        double sum = 0;
        for (size_t i = 0; i < f.rgba.size(); i += 4) sum += f.rgba[i] + f.rgba[i + 1] + f.rgba[i + 2];
        return sum / (f.rgba.size() / 4);
    };
    const double before = brightness();
    const std::string file = hub.SaveFile();
    const size_t logFrom = hub.game.Log().size();
    Push(kNotEnoughTickets);
    hub.game.Frames(1);
    const Value prompt = hub.Top();
    hub.Press(kSpace);  // inside the 0.25 s slide: ignored
    EXPECT_EQ(hub.Depth(), 2);
    const double angle = hub.Num(machine, "mAngle");
    hub.game.Frames(30);
    EXPECT_NEAR(std::fmod(hub.Num(machine, "mAngle") - angle + 360, 360), 45, 0.01) << "90 degrees a second";
    EXPECT_LT(brightness(), before * 0.5) << "the view darkens over the machine";
    EXPECT_EQ(hub.Num(prompt, "mTextY"), -24);
    for (double key : {kBackspace, kSpace}) {  // "quit" closes it as "select" does
        if (hub.Depth() == 1) Push(kNotEnoughTickets), hub.game.Frames(20);
        hub.Press(key);
        EXPECT_EQ(hub.Depth(), 1) << key;
    }
    EXPECT_EQ(hub.SaveFile(), file) << "nothing is saved";
    const std::vector<int> events = hub.Events(logFrom);
    EXPECT_EQ(std::count(events.begin(), events.end(), 39), 2);
}

// The step in which "select" closes the prompt still updates the jump
// button: a touch that lands on it in that step presses it (event 51).
TEST(HarnessCustomisationPrompt, TheClosingStepStillUpdatesTheJumpButton) {
    Hub hub;
    using widgetstest::detail::Replace;
    Replace("device_mouse_x", widgetstest::detail::MouseX);
    Replace("device_mouse_y", widgetstest::detail::MouseY);
    Replace("device_mouse_check_button", widgetstest::detail::Held);
    Replace("device_mouse_check_button_pressed", widgetstest::detail::Pressed);
    Replace("device_mouse_check_button_released", widgetstest::detail::Released);
    widgetstest::g_devices = widgetstest::Devices{};
    Push(kNotEnoughTickets);
    hub.game.Frames(20);  // past the slide
    ASSERT_EQ(hub.Depth(), 2);
    const Value jump = hub.game.Member(hub.HubState(), "mJumpButton");
    const Value min = Method(hub.game, jump, "GetMinPt"), max = Method(hub.game, jump, "GetMaxPt");
    widgetstest::g_devices.Hold(0, (zk::At(min, 0).Real() + zk::At(max, 0).Real()) / 2,
                                (zk::At(min, 1).Real() + zk::At(max, 1).Real()) / 2, true);
    const size_t logFrom = hub.game.Log().size();
    hub.game.Call("keyboard_key_press", {Value(kSpace)});
    hub.game.Frames(1);
    EXPECT_EQ(hub.Depth(), 1) << "the key closes the prompt";
    EXPECT_TRUE(static_cast<bool>(hub.game.Member(jump, "isPressed"))) << "and the touch presses the button";
    hub.game.Call("keyboard_key_release", {Value(kSpace)});
    widgetstest::g_devices = widgetstest::Devices{};
    hub.game.Frames(1);
    const std::vector<int> events = hub.Events(logFrom);
    EXPECT_EQ(std::count(events.begin(), events.end(), 51), 1);
}

// Each screen's own hooks (sorted by name); the others are the base state's.
TEST(HarnessCustomisationPrompt, ScreensBindTheirOwnHooksOnly) {
    Hub hub;
    struct Row {
        Screen screen;
        std::vector<std::string> hooks;
    } rows[] = {
        {kNotEnoughTickets, {"OnDraw", "OnEnter", "OnEvent", "OnExit", "OnPause", "OnResume", "OnUpdate"}},
        {kSelection,
         {"ChangeSawblade", "GetSawNumberString", "IsSawbladeExcluded", "OnDraw", "OnEnter", "OnEvent", "OnExit", "OnPause",
          "OnResize", "OnResume", "OnUpdate"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.screen);
        Push(row.screen);
        hub.game.Frames(1);
        const Value own = hub.game.Call("variable_struct_get_names", {hub.game.Call("static_get", {hub.Top()})});
        std::vector<std::string> names;
        for (int32_t i = 0; i < hub.game.Call("array_length", {own}).Int(); ++i) names.push_back(Text(zk::At(own, i)));
        std::sort(names.begin(), names.end());  // the names come unordered
        EXPECT_EQ(names, row.hooks);
        hub.game.Frames(20);
        hub.Press(kSpace);
        hub.game.Frames(20);
        ASSERT_EQ(hub.Depth(), 1);
    }
}

// The saw blade's name takes a new light tint each step, its channels drawn
// red, green, blue in turn.
TEST(HarnessCustomisationSelection, TheNameTintDrawsRedGreenBlueInTurn) {
    Hub hub;
    hub.SetSave("unlockedVudirivud", Array({0, 3}));
    hub.SetSave("sawbladeIndex", 3.0);
    Push(kSelection);
    hub.game.Frames(20);
    const Value screen = hub.Top();
    for (double seed : {5.0, 31337.0}) {
        hub.game.Call("random_set_seed", {Value(seed)});
        const Value r = hub.game.Call("irandom_range", {Value(150.0), Value(210.0)});
        const Value g = hub.game.Call("irandom_range", {Value(150.0), Value(210.0)});
        const Value b = hub.game.Call("irandom_range", {Value(150.0), Value(210.0)});
        hub.game.Call("random_set_seed", {Value(seed)});
        Method(hub.game, screen, "OnUpdate");
        EXPECT_EQ(hub.Num(hub.game.Member(screen, "mSawName"), "mColor"), hub.game.Call("make_colour_rgb", {r, g, b}).Real()) << seed;
    }
}

TEST(HarnessCustomisationSelection, TheListWrapsHidesLockedBladesAndSavesOnlyAfterAMove) {
    Hub hub;
    hub.SetSave("unlockedVudirivud", Array({0, 3, 7}));
    hub.SetSave("excludedVudirivud", Array({}));
    hub.SetSave("sawbladeIndex", 0.0);
    hub.SetSave("characterTimeStamp", 1.0);

    // Entering and confirming without a move writes nothing.
    const std::string file = hub.SaveFile();
    Push(kSelection);
    hub.game.Frames(20);
    hub.Press(kSpace);
    hub.game.Frames(20);
    EXPECT_EQ(hub.Depth(), 1);
    EXPECT_EQ(hub.SaveFile(), file);

    Push(kSelection);
    hub.game.Frames(1);
    const Value screen = hub.Top();
    const Value display = hub.game.Member(screen, "mSawDisplay"), name = hub.game.Member(screen, "mSawName");
    const Value box = hub.game.Member(screen, "mRandomChkBox"), confirm = hub.game.Member(screen, "mConfirmButton");
    EXPECT_EQ(hub.game.Call("array_length", {hub.game.Member(screen, "mSawSelectArray")}).Real(), 47);
    EXPECT_EQ(Text(hub.game.Member(hub.game.Member(screen, "mSawNumber"), "mText")), "1/45");
    const auto text = [&](const char* key) { return Text(widgetstest::Script(zkc_Script_get_text, {Value::String(key)})); };
    struct Row {
        double key;
        double entry;
        const char* counter;
        std::string name;
        bool confirmable, checkbox;
    } rows[] = {
        {kLeft, -1, "0/45", text("random"), true, false},  // left of the first entry: the last
        {kLeft, -2, "0/45", text("everything"), true, false},
        {kRight, -1, "0/45", text("random"), true, false},
        {kRight, 0, "1/45", "", true, true},               // right of the last: the first
        {kRight, 3, "2/45", "", true, true},               // then the unlocked ones
        {kRight, 7, "3/45", "", true, true},
        {kRight, 1, "4/45", "???", false, false},          // then the locked ones, black
        {kRight, 2, "5/45", "???", false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.entry);
        hub.Press(row.key);
        EXPECT_EQ(hub.Save("sawbladeIndex").Real(), row.entry);
        EXPECT_EQ(Text(hub.game.Member(hub.game.Member(screen, "mSawNumber"), "mText")), row.counter);
        if (!row.name.empty()) { EXPECT_EQ(Text(hub.game.Member(name, "mText")), row.name); }
        EXPECT_EQ(hub.Num(display, "mColor"), row.confirmable ? 0xFFFFFF : 0);
        EXPECT_EQ(static_cast<bool>(hub.game.Member(confirm, "visible")), row.confirmable);
        EXPECT_EQ(static_cast<bool>(hub.game.Member(box, "visible")), row.checkbox);
    }
    hub.Press(kSpace);
    EXPECT_EQ(hub.Depth(), 2) << "a locked saw blade cannot be confirmed";

    // The checkbox on saw blade 7: out of the random choices, then back in.
    for (int i = 0; i < 2; ++i) hub.Press(kLeft);
    ASSERT_EQ(hub.Save("sawbladeIndex").Real(), 7);
    const size_t logFrom = hub.game.Log().size();
    // A tap on the box: it flips and calls its select handler.
    const auto tap = [&] {
        Method(hub.game, box, "SetSelected", {Value::Bool(!hub.game.Member(box, "isSelected"))});
        Method(hub.game, box, "OnSelect");
        hub.game.Frames(1);
    };
    tap();
    EXPECT_EQ(Numbers(hub.game, hub.Save("excludedVudirivud")), std::vector<double>{7});
    tap();
    EXPECT_EQ(Numbers(hub.game, hub.Save("excludedVudirivud")), std::vector<double>{});
    const std::vector<int> events = hub.Events(logFrom);
    ASSERT_GE(events.size(), 2u);
    EXPECT_EQ(events[events.size() - 2], 50);
    EXPECT_EQ(events.back(), 49);

    // Confirmed: the choice and a new time stamp reach the file.
    hub.Press(kSpace);
    hub.game.Frames(20);
    EXPECT_EQ(hub.Depth(), 1);
    EXPECT_EQ(InFile(hub.SaveFile(), "sawbladeIndex"), 7);
    EXPECT_NE(InFile(hub.SaveFile(), "characterTimeStamp"), 1);
    EXPECT_EQ(hub.Num(display, "mColor"), 0xFFFFFF);
}

TEST(HarnessCustomisationPrompt, SurfacesStayFlatOverFiftyVisits) {
    Hub hub;
    hub.game.Frames(2);
    const int surfaces = hub.SurfaceCount();
    for (int visit = 0; visit < 50; ++visit) {
        Push(visit % 2 ? kNotEnoughTickets : kSelection);
        hub.game.Frames(18);
        hub.Press(kSpace);
        hub.game.Frames(18);
        ASSERT_EQ(hub.Depth(), 1) << visit;
    }
    EXPECT_EQ(hub.SurfaceCount(), surfaces);
}

}  // namespace
