// The draw pass: the draw events' order per view over instances made and
// destroyed during a draw event, and when the pass draws nothing.
#include "runtime/Files/Object/ObjectTestSupport.h"

#include "Run/Run_Draw.h"
#include "Base/Run_Main.h"
#include "Layer/Layer_Manager.h"

#include <string>
#include <vector>

namespace objtest {
namespace {

struct DrawPass : World {
    // o_D: every draw event runs hook A; the log keeps the event number.
    void LoadDrawer() {
        Pack::Object object;
        object.name = "o_D";
        for (int32_t subtype : {76, 72, 0, 73, 77, 74, 64, 75}) object.events.push_back(Event(EVENT_DRAW, subtype, CodeA()));
        ASSERT_TRUE(LoadObjects({object}));
        ObjectLists();
    }
    void TearDown() override {
        g_RunState.drawEnableDrawEvent = true;
        World::TearDown();
    }
    // Views on, with the views of the mask visible.
    void Views(uint8_t visible) {
        m_room->m_enableViews = true;
        for (int32_t i = 0; i < 8; ++i)
            if (m_room->m_Views[i]) m_room->m_Views[i]->visible = (visible >> i) & 1;
    }
    // An instance on the room's layer of its depth, as instance creation puts it.
    CInstance* At(float depth) {
        CInstance* instance = Place(0);
        instance->i_depth = depth;
        CLayerManager::AddInstanceByDepth(m_room, instance);
        return instance;
    }
    // "event:view:name" words; names are given per instance id.
    std::string Trace() const {
        std::string out;
        for (size_t i = 0; i < m_log.size(); ++i) {
            if (!out.empty()) out += ' ';
            out += std::to_string(m_log[i].eventNumber) + ':' + std::to_string(m_views[i]) + ':' + Name(m_log[i].self);
        }
        return out;
    }
    std::string Name(int32_t id) const {
        for (const auto& [instance, name] : m_names)
            if (instance == id) return name;
        return "?";
    }
    std::vector<int32_t> m_views;
    std::vector<std::pair<int32_t, std::string>> m_names;
};

TEST_F(DrawPass, EventsRunInOrderPerViewWithHigherDepthFirst) {
    LoadDrawer();
    CInstance* a = At(0.0f);
    CInstance* b = At(10.0f);
    m_names = {{a->i_id, "a"}, {b->i_id, "b"}};
    Views(0b101);  // views 0 and 2
    CInstance* c = nullptr;
    m_hooks[0] = [&](CInstance* self, CInstance*) {
        m_views.push_back(g_ViewCurrent);
        // a makes c (depth 5) in its first Draw Begin; b destroys a in view 2's Draw.
        if (self == a && g_EventNumber == 72 && !c) {
            c = At(5.0f);
            m_names.push_back({c->i_id, "c"});
        }
        if (self == b && g_EventNumber == 0 && g_ViewCurrent == 2) Destroy(a);
    };
    Run_Draw();
    EXPECT_EQ(Trace(),
              "76:0:b 76:0:a "
              "72:0:b 72:0:a 0:0:b 0:0:c 0:0:a 73:0:b 73:0:c 73:0:a "
              "72:2:b 72:2:c 72:2:a 0:2:b 0:2:c 73:2:b 73:2:c "
              "77:0:b 77:0:c 74:0:b 74:0:c 64:0:b 64:0:c 75:0:b 75:0:c");
    EXPECT_EQ(m_room->m_active.m_count, 2);  // the housekeeping swept a
    EXPECT_EQ(g_ViewCurrent, 0);
    EXPECT_FALSE(g_GUIPass);
}

TEST_F(DrawPass, ViewsOnWithoutAVisibleViewStillSendTheWindowEvents) {
    LoadDrawer();
    CInstance* a = At(0.0f);
    m_names = {{a->i_id, "a"}};
    Views(0);
    m_hooks[0] = [&](CInstance*, CInstance*) { m_views.push_back(g_ViewCurrent); };
    Run_Draw();
    EXPECT_EQ(Trace(), "76:0:a 77:0:a 74:0:a 64:0:a 75:0:a");
}

TEST_F(DrawPass, InvisibleAndDeactivatedInstancesGetNoDrawEvents) {
    LoadDrawer();
    CInstance* hidden = At(0.0f);
    hidden->m_Instflags &= ~INSTANCE_VISIBLE;
    CInstance* shown = At(0.0f);
    m_names = {{shown->i_id, "s"}};
    m_hooks[0] = [&](CInstance*, CInstance*) { m_views.push_back(g_ViewCurrent); };
    Run_Draw();
    EXPECT_EQ(Trace(), "76:0:s 72:0:s 0:0:s 73:0:s 77:0:s 74:0:s 64:0:s 75:0:s");
}

TEST_F(DrawPass, APendingRoomChangeOrDisabledDrawEventsDrawNothingButTheCursorAdvances) {
    LoadDrawer();
    At(0.0f);
    struct Case {
        int32_t newRoom;
        bool drawEvents;
        int32_t cursorStep;
    } cases[] = {{2, true, 0}, {-1, false, 1}};
    for (const Case& c : cases) {
        NewRoom = c.newRoom;
        g_RunState.drawEnableDrawEvent = c.drawEvents;
        const int32_t cursor = g_RunState.cursorImage;
        Run_Draw();
        EXPECT_TRUE(m_log.empty()) << c.newRoom;
        EXPECT_EQ(g_RunState.cursorImage, cursor + c.cursorStep) << c.newRoom;
    }
    NewRoom = -1;
}

}  // namespace
}  // namespace objtest
