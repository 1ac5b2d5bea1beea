// Gesture recognition from touch sequences under a fixed 60 fps clock: each
// case is a table of frames (touches begun, moved and ended) with the gesture
// events that frame's mouse phase sent and what their event_data maps held.
// 163 dots per inch: 0.1 inch is 16.3 pixels.
#include "runtime/Files/Object/ObjectTestSupport.h"

#include "Code/Code_Function.h"
#include "Graphics/Graphics_Surface.h"
#include "Graphics_API/CommonOpenGL/Graphics_FunctionsM.h"
#include "Hash.h"
#include "IO/IO_Gesture.h"
#include "IO/IO_Main.h"
#include "IO/IO_Touch.h"
#include "Run/Run_GUI.h"
#include "Runner/Runner_Form.h"
#include "Sprite/Sprite_Class.h"
#include "Support/Support_Data_StructuresMap.h"
#include "Timing.h"
#include "Variable/Variable_BuiltIn.h"

#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace objtest {
namespace {

std::atomic<int64_t> g_now{0};
int64_t FixedClock() { return g_now.load(); }

double MapNumber(int32_t map, const char* key) {
    CDS_Map* found = DS_MapGet(map);
    if (!found) return NAN;
    RValue k;
    RValue_InitString(&k, key);
    CHashEntry* entry = found->Find(&k);
    RValue_Free(&k);
    return entry ? entry->m_value.val : NAN;
}

// A frame's input: touches begun, moved or ended (id, x, y).
struct Touch {
    char what;  // 'b' begin, 'm' move, 'e' end
    int64_t id;
    int32_t x = 0, y = 0;
};

struct Gestures : World {
    void SetUp() override {
        World::SetUp();
        // Window pixels are GUI pixels: no application surface (a game an
        // earlier test loaded gave it the size of its header).
        AppSurface_SetDefaults();
        GUI_UpdateMatrices();
        g_Graphics.keepAspect = false;  // no letterbox bars
        g_now = 1000000;
        Timing_SetClock(&FixedClock);
        IO_Init();
        Touch_Reset();
        // A second touch within 0.3 s would otherwise report the right button.
        IO_State.doubleClickEnabled = false;
        g_GestureSettings = GestureSettings{};
        Gesture_Reset();
    }
    void TearDown() override {
        Gesture_Reset();
        g_GestureSettings = GestureSettings{};
        Touch_Reset();
        IO_Init();
        Timing_SetClock(nullptr);
        DS_FreeAll();
        World::TearDown();
    }

    // o_G: every local gesture event (0..12) runs hook A; its one instance's
    // box covers the window area the cases use. o_W: the global tap only.
    void LoadGestureObjects(bool withEvents = true) {
        Pack::Object g;
        g.name = "o_G";
        Pack::Object w;
        w.name = "o_W";
        if (withEvents) {
            for (int32_t s = 0; s < GESTURE_SUBTYPE_COUNT; ++s) g.events.push_back(Event(EVENT_GESTURE, s, CodeA()));
            w.events.push_back(Event(EVENT_GESTURE, GESTURE_GLOBAL + GESTURE_TAP, CodeA()));
        }
        ASSERT_TRUE(LoadObjects({g, w}));
        ObjectLists();
        // Without views a window pixel maps to a room pixel when both are the
        // same size (reading the file set the window's).
        m_room->m_width = g_WindowWidth;
        m_room->m_height = g_WindowHeight;
        CSprite* sprite = Sprite_Data(Sprite_AddEmpty());
        sprite->m_numb = 1;
        sprite->m_width = sprite->m_height = 400;
        sprite->m_bboxRight = sprite->m_bboxBottom = 399;
        CInstance* instance = Place(0, 0, 0);
        instance->i_spriteindex = 0;
        instance->m_Instflags |= INSTANCE_BBOX_DIRTY;
        Place(1, 1000, 1000);
        m_hooks[0] = [this](CInstance* self, CInstance*) {
            const int32_t map = g_EventDataMap;
            std::string word = std::to_string(g_EventNumber);
            if (self->i_objectindex == 1) word = "W" + word;
            auto add = [&](const char* key, const char* shown) {
                const double v = MapNumber(map, key);
                if (std::isnan(v)) return;
                char text[48];
                std::snprintf(text, sizeof text, " %s%g", shown, std::round(v * 100.0) / 100.0);
                word += text;
            };
            add("tapcount", "c");
            add("isflick", "f");
            add("relativescale", "r");
            add("absolutescale", "a");
            m_events.push_back(word);
            m_maps.push_back(map);
            m_angles.push_back({MapNumber(map, "relativeangle"), MapNumber(map, "absoluteangle")});
        };
    }

    // One frame: the touches, the poll, the input step and the mouse phase's
    // gesture step; the gesture events it sent, space separated.
    std::string Frame(const std::vector<Touch>& touches = {}) {
        for (const Touch& t : touches) {
            if (t.what == 'b') Touch_Began(t.id, t.x, t.y, 1);
            else if (t.what == 'm') Touch_Moved(t.id, t.x, t.y);
            else Touch_Ended(t.id);
        }
        Touch_Poll();
        IO_Update();
        m_events.clear();
        Gesture_Process();
        g_now += 16666;
        std::string out;
        for (const std::string& e : m_events) out += (out.empty() ? "" : " | ") + e;
        return out;
    }
    // Frames with no input until the events are not empty (at most n).
    std::string Idle(int n) {
        std::string out;
        for (int i = 0; i < n && out.empty(); ++i) out = Frame();
        return out;
    }

    std::vector<std::string> m_events;
    std::vector<int32_t> m_maps;
    std::vector<std::pair<double, double>> m_angles;
};

// Each row: the frame's touches and the events expected ("" for none).
struct Step {
    std::vector<Touch> touches;
    const char* events;
};

void RunSteps(Gestures& g, const std::vector<Step>& steps, const char* name) {
    int frame = 0;
    for (const Step& s : steps) {
        EXPECT_EQ(g.Frame(s.touches), s.events) << name << ", frame " << frame;
        ++frame;
    }
}

TEST_F(Gestures, OneTouchSequences) {
    LoadGestureObjects();
    const struct {
        const char* name;
        bool tapCounting;
        std::vector<Step> steps;
    } cases[] = {
        {"a quick tap",
         true,
         {{{{'b', 1, 50, 60}}, ""}, {{}, ""}, {{{'e', 1}}, "0 c1 | W64 c1"}, {{}, ""}, {{}, ""}}},
        {"a double tap: the second tap counts 2, then the double tap",
         true,
         {{{{'b', 1, 50, 60}}, ""},
          {{{'e', 1}}, "0 c1 | W64 c1"},
          {{}, ""},
          {{{'b', 2, 52, 61}}, ""},
          {{{'e', 2}}, "0 c2 | W64 c2 | 1"}}},
        {"counted taps: three taps, one double tap",
         true,
         {{{{'b', 1, 50, 60}}, ""},
          {{{'e', 1}}, "0 c1 | W64 c1"},
          {{{'b', 2, 50, 60}}, ""},
          {{{'e', 2}}, "0 c2 | W64 c2 | 1"},
          {{{'b', 3, 51, 60}}, ""},
          {{{'e', 3}}, "0 c3 | W64 c3"}}},
        {"a second press too far away is a new tap",
         true,
         {{{{'b', 1, 50, 60}}, ""},
          {{{'e', 1}}, "0 c1 | W64 c1"},
          {{{'b', 2, 90, 60}}, ""},
          {{{'e', 2}}, "0 c1 | W64 c1"}}},
        {"counting off: a double tap posts no tap",
         false,
         {{{{'b', 1, 50, 60}}, ""},
          {{{'e', 1}}, ""},
          {{{'b', 2, 52, 61}}, ""},
          {{{'e', 2}}, "1"}}},
        {"counting off: a lone tap once the double-tap time has passed",
         false,
         {{{{'b', 1, 50, 60}}, ""},
          {{{'e', 1}}, ""},
          {{}, ""}, {{}, ""}, {{}, ""}, {{}, ""}, {{}, ""}, {{}, ""},
          {{}, "0 c1 | W64 c1"}}},
    };
    for (const auto& c : cases) {
        g_GestureSettings.tapCounting = c.tapCounting;
        RunSteps(*this, c.steps, c.name);
        // Quiet until every recogniser has finished.
        for (int i = 0; i < 20; ++i) EXPECT_EQ(Frame(), "") << c.name;
        EXPECT_TRUE(Gesture_Recognizers().empty()) << c.name;
    }
}

TEST_F(Gestures, TheTapMapHoldsItsPositions) {
    LoadGestureObjects();
    Frame({{'b', 1, 50, 60}});
    EXPECT_EQ(Frame({{'e', 1}}), "0 c1 | W64 c1");
    const int32_t map = m_maps[0];
    EXPECT_EQ(MapNumber(map, "rawposX"), 50.0);
    EXPECT_EQ(MapNumber(map, "rawposY"), 60.0);
    EXPECT_EQ(MapNumber(map, "posX"), 50.0);
    EXPECT_EQ(MapNumber(map, "guiposY"), 60.0);
    EXPECT_EQ(MapNumber(map, "rawdiffX"), 50.0);  // against (0, 0): a new recogniser's previous point
    EXPECT_EQ(MapNumber(map, "rawstartposX"), 50.0);
    EXPECT_EQ(MapNumber(map, "touch"), 0.0);
    EXPECT_EQ(DS_MapGet(map)->Size(), 21);  // 20 keys and the tap count
    EXPECT_EQ(g_EventDataMap, -1);
    Frame();
    EXPECT_EQ(DS_MapGet(map), nullptr);  // a map lives until the next step
}

TEST_F(Gestures, DragsAndFlicks) {
    LoadGestureObjects();
    // Held still for more than 0.16 s: a drag starts at the press point.
    std::vector<Step> hold = {{{{'b', 1, 100, 100}}, ""}};
    for (int i = 0; i < 9; ++i) hold.push_back({{}, ""});
    hold.push_back({{}, "2"});
    hold.push_back({{{'m', 1, 103, 100}}, "3"});
    hold.push_back({{}, ""});
    hold.push_back({{{'e', 1}}, "4 f0"});
    RunSteps(*this, hold, "hold to drag");
    EXPECT_EQ(MapNumber(m_maps[0], "rawposX"), 103.0);  // the drag end's map: the last point seen held
    Idle(30);

    // Moving 30 pixels at once starts a drag at the press point; then
    // 9 pixels a frame (540 px/s, 3.3 in/s) and a release: a flick.
    RunSteps(*this,
             {{{{'b', 2, 100, 100}}, ""},
              {{{'m', 2, 130, 100}}, "2"},
              {{{'m', 2, 139, 100}}, "3"},
              {{{'m', 2, 148, 100}}, "3"},
              {{{'e', 2}}, "4 f1 | 5"}},
             "flick");
    // A slow release (1 pixel a frame, 60 px/s) is no flick.
    Idle(30);
    RunSteps(*this,
             {{{{'b', 3, 100, 100}}, ""},
              {{{'m', 3, 130, 100}}, "2"},
              {{{'m', 3, 131, 100}}, "3"},
              {{{'e', 3}}, "4 f0"}},
             "slow release");
    // A release seen with no time since the last step has no speed: no
    // flick, however far the last step moved.
    Idle(30);
    Frame({{'b', 4, 100, 100}});
    EXPECT_EQ(Frame({{'m', 4, 130, 100}}), "2");
    EXPECT_EQ(Frame({{'m', 4, 190, 100}}), "3");
    g_now -= 16666;
    EXPECT_EQ(Frame({{'e', 4}}), "4 f0");
}

TEST_F(Gestures, PinchOutAndEnd) {
    LoadGestureObjects();
    Frame({{'b', 1, 150, 200}, {'b', 2, 250, 200}});
    // Spreading 4 pixels a frame each: pinch start once one touch has moved
    // more than 0.1 inch from its start, then pinch out every frame.
    std::vector<std::string> pinch;
    for (int i = 1; i <= 10; ++i) {
        const std::string events = Frame({{'m', 1, 150 - 4 * i, 200}, {'m', 2, 250 + 4 * i, 200}});
        size_t at = 0;
        while ((at = events.find_first_of("6789", at)) != std::string::npos) {
            // Only the pinch subtypes (whole words).
            if ((at == 0 || events[at - 1] == ' ') && (at + 1 == events.size() || events[at + 1] == ' ')) {
                const size_t end = events.find(" |", at);
                pinch.push_back(events.substr(at, end == std::string::npos ? std::string::npos : end - at));
            }
            ++at;
        }
    }
    ASSERT_GE(pinch.size(), 3u);
    EXPECT_EQ(pinch[0], "6 r1 a1");
    for (size_t i = 1; i < pinch.size(); ++i) EXPECT_EQ(pinch[i].substr(0, 4), "8 r1") << pinch[i];
    // Lifting one finger ends the pinch with both scales 1.
    const std::string end = Frame({{'e', 2}});
    EXPECT_NE(end.find("9 r1 a1"), std::string::npos) << end;
    Frame({{'e', 1}});
}

TEST_F(Gestures, RotationAcrossZeroReportsSmallChanges) {
    LoadGestureObjects();
    // Two fingers on a circle of radius 50 about (200, 200), the line between
    // them at -21 degrees, held still; then turning 3 degrees a frame to +21.
    auto at = [](double degrees, int sign) {
        const double r = degrees * 3.14159265358979 / 180.0;
        return std::make_pair(static_cast<int32_t>(std::lround(200 + sign * 50 * std::sin(r))),
                              static_cast<int32_t>(std::lround(200 + sign * 50 * std::cos(r))));
    };
    auto fingers = [&](char what, double degrees) {
        const auto a = at(degrees, -1), b = at(degrees, 1);
        return std::vector<Touch>{{what, 1, a.first, a.second}, {what, 2, b.first, b.second}};
    };
    Frame(fingers('b', -21));
    for (int i = 0; i < 12; ++i) Frame(fingers('m', -21));
    bool started = false;
    std::vector<double> relative;
    std::vector<std::string> seen;
    for (int d = -18; d <= 21; d += 3) {
        m_angles.clear();
        const std::string events = Frame(fingers('m', d));
        seen.push_back(events);
        started = started || events.find("10") != std::string::npos;
        for (size_t i = 0; i < m_angles.size(); ++i)
            if (!std::isnan(m_angles[i].first) && m_angles[i].first != 0.0) relative.push_back(m_angles[i].first);
    }
    EXPECT_TRUE(started);
    ASSERT_GE(relative.size(), 5u);
    for (double r : relative) {
        EXPECT_GT(r, 0.0);
        EXPECT_LT(r, 10.0);  // never near 360 across the angle 0
    }
    Frame({{'e', 1}});
    EXPECT_NE(m_events.empty() ? std::string() : m_events.back(), "");
    bool ended = false;
    for (const std::string& e : m_events) ended = ended || e.rfind("12", 0) == 0;
    EXPECT_TRUE(ended);
    Frame({{'e', 2}});
}

TEST_F(Gestures, StillFingersAndATwoFingerPanMakeNoPinchOrRotation) {
    LoadGestureObjects();
    auto twoTouch = [](const std::string& events) {
        for (const char* s : {"6", "7", "8", "9", "10", "11", "12"})
            for (size_t at = events.find(s); at != std::string::npos; at = events.find(s, at + 1))
                if ((at == 0 || events[at - 1] == ' ') && (at + std::strlen(s) == events.size() || events[at + std::strlen(s)] == ' '))
                    return true;
        return false;
    };
    Frame({{'b', 1, 150, 200}, {'b', 2, 250, 200}});
    for (int i = 0; i < 40; ++i) EXPECT_FALSE(twoTouch(Frame())) << i;
    for (int i = 1; i <= 20; ++i) EXPECT_FALSE(twoTouch(Frame({{'m', 1, 150 + 4 * i, 200}, {'m', 2, 250 + 4 * i, 200}}))) << i;
    Frame({{'e', 1}, {'e', 2}});
}

TEST_F(Gestures, AGameWithoutGestureEventsDoesNoGestureWork) {
    LoadGestureObjects(false);
    Frame({{'b', 1, 50, 60}});
    Frame({{'m', 1, 90, 60}});
    EXPECT_TRUE(Gesture_Recognizers().empty());
    Frame({{'e', 1}});
    EXPECT_TRUE(Gesture_Recognizers().empty());
}

TEST_F(Gestures, TheBuiltinsSetAndReadTheThresholds) {
    // The fixture's table holds the interaction built-ins, the gesture ones last.
    auto call = [](const char* name, double arg, bool withArg) {
        int32_t row = -1;
        for (int32_t i = 0; i < g_BuiltinFunctionCount; ++i)
            if (std::string(g_BuiltinFunctions[i].m_name) == name) row = i;
        EXPECT_GE(row, 0) << name;
        if (row < 0) return std::nan("");
        RValue result{};
        RValue a{};
        a.val = arg;
        a.kind = KIND_NUMBER;
        CallBuiltinRow(row, result, nullptr, nullptr, withArg ? 1 : 0, &a);
        return result.val;
    };
    const double kMaxSeconds = static_cast<double>(INT64_MAX) / 1000000.0;
    const struct {
        const char* set;
        const char* get;
        double value, read;
    } cases[] = {
        {"gesture_drag_time", "gesture_get_drag_time", 0.25, 0.25},
        {"gesture_drag_distance", "gesture_get_drag_distance", 0.5, 0.5},
        {"gesture_flick_speed", "gesture_get_flick_speed", 3.0, 3.0},
        {"gesture_double_tap_time", "gesture_get_double_tap_time", 0.0000015, 0.000001},  // whole microseconds
        {"gesture_double_tap_distance", "gesture_get_double_tap_distance", 0.25, 0.25},
        {"gesture_pinch_distance", "gesture_get_pinch_distance", 0.125, 0.125},
        {"gesture_pinch_angle_towards", "gesture_get_pinch_angle_towards", 30.0, 30.0},
        {"gesture_pinch_angle_away", "gesture_get_pinch_angle_away", 60.0, 60.0},
        {"gesture_rotate_time", "gesture_get_rotate_time", 0.5, 0.5},
        {"gesture_rotate_angle", "gesture_get_rotate_angle", 10.0, 10.0},
        {"gesture_tap_count", "gesture_get_tap_count", 0.0, 0.0},
        // Times beyond the microsecond range saturate; NaN is 0.
        {"gesture_drag_time", "gesture_get_drag_time", INFINITY, kMaxSeconds},
        {"gesture_drag_time", "gesture_get_drag_time", -INFINITY, -kMaxSeconds},
        {"gesture_double_tap_time", "gesture_get_double_tap_time", NAN, 0.0},
        {"gesture_double_tap_time", "gesture_get_double_tap_time", 1e300, kMaxSeconds},
        {"gesture_rotate_time", "gesture_get_rotate_time", -1e300, -kMaxSeconds},
        {"gesture_rotate_time", "gesture_get_rotate_time", NAN, 0.0},
    };
    EXPECT_EQ(call("gesture_get_drag_time", 0, false), 0.16);
    EXPECT_EQ(call("gesture_get_tap_count", 0, false), 1.0);
    for (const auto& c : cases) {
        call(c.set, c.value, true);
        EXPECT_DOUBLE_EQ(call(c.get, 0, false), c.read) << c.set;
    }
}

}  // namespace
}  // namespace objtest
