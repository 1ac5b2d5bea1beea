// The layer system's collector root: an FX object and a method held only by
// a room layer survive full collections and still run; the layer and camera
// script instances go with their room; a restart of the effects manager adds
// no collector root.
#include "runtime/Files/Instance/Instance_GC_testing.h"

#include "Camera/Camera_Manager.h"
#include "Code/Code_FunctionArgs.h"
#include "Code/VM_ExecCompiled.h"
#include "Instance/Instance_GCPtrSet.h"
#include "Layer/Layer_Manager.h"
#include "Layer/Layer_Types.h"
#include "Object/Object_Main.h"
#include "Room/Room_Types.h"
#include "Run/Run_Draw.h"
#include "Shader/EffectsManager.h"

#include <string>
#include <vector>

using namespace gctest;

namespace {

std::vector<std::string> g_calls;
void LogStep(RValue&, CInstance*, CInstance*, int, RValue*) { g_calls.emplace_back("step"); }

int g_scriptRuns = 0;
RValue& CountRun(CInstance*, CInstance*, RValue& result, int32_t, RValue**) {
    ++g_scriptRuns;
    return result;
}

class LayerRoots : public GCSession {
protected:
    void SetUp() override {
        GCSession::SetUp();
        m_room = new CRoom();
        Run_Room = m_room;
        g_calls.clear();
    }
    void TearDown() override {
        delete m_room;
        Run_Room = nullptr;
        EffectsManager::ClearRegistry();
        GCSession::TearDown();
    }
    CRoom* m_room = nullptr;
};

TEST_F(LayerRoots, AnFxObjectAndAMethodHeldOnlyByALayerSurviveFullCollectionsAndStillRun) {
    CLayer* layer = CLayerManager::AddLayer(m_room, 0, "held");
    CObjectBase* host = NewStruct();
    host->SetVarObject("step", JS_CreateNativeFunction(LogStep, 0, false), 0);
    auto* effect = new EffectObject(host, EffectsManager::GetEffectInfo("effect_held"));
    const int32_t effectHandle = effect->m_handle, hostHandle = host->m_handle;
    RValue fx = ObjectValue(effect);
    EffectsManager::SetLayerEffect(layer, fx);
    m_room->AddLayerWithEffect(layer->m_id);
    RValue method;
    RValue_SetUndefined(&method);
    VM_MakeMethod(&method, CountRun, nullptr);
    CObjectBase* methodObject = method.pObj;
    const int32_t methodHandle = methodObject->m_handle;
    layer->SetBeginScript(method);
    RValue_Free(&method);

    GC_CollectAll();
    GC_CollectAll();
    EXPECT_TRUE(Alive(effect, effectHandle));
    EXPECT_TRUE(Alive(host, hostHandle));
    EXPECT_TRUE(Alive(methodObject, methodHandle));
    EffectsManager::Step(m_room);
    EXPECT_EQ(g_calls, std::vector<std::string>{"step"});
    g_scriptRuns = 0;
    Layer_RunScript(layer->m_id, layer->m_beginScript, 8, 0);
    EXPECT_EQ(g_scriptRuns, 1);

    // Cleared from the layer, the FX object goes with the next collection.
    RValue undefined;
    RValue_SetUndefined(&undefined);
    EffectsManager::SetLayerEffect(layer, undefined);
    GC_CollectAll();
    GC_CollectAll();
    EXPECT_FALSE(Alive(effect, effectHandle));
}

// The instances layer and camera scripts run on go with their room: left to
// the collector while it is in use, else deleted at once.
TEST_F(LayerRoots, TheScriptInstancesOfLayersAndCamerasGoWithTheirRoom) {
    Object_ResetAll();
    Object_CreateInternal();
    const struct {
        const char* name;
        CInstance* (*make)();
        void (*end)(CRoom*);
    } kinds[] = {
        {"layer", [] { Layer_EnsureScriptInstance(); return LayerScriptInstance; },
         [](CRoom* room) { CLayerManager::UnbuildRoomElements(room); }},
        {"camera", [] { CCameraManager::RoomInit(); return CCameraManager::GetScriptInstance(); },
         [](CRoom*) { CCameraManager::RoomCleanup(); }},
    };
    for (const auto& kind : kinds)
        for (const bool collector : {true, false}) {
            SCOPED_TRACE(std::string(kind.name) + (collector ? ", collector in use" : ", no collector"));
            CInstance* instance = kind.make();
            ASSERT_NE(instance, nullptr);
            const int32_t handle = instance->m_handle;
            g_GC.m_enabled = collector;
            kind.end(m_room);
            g_GC.m_enabled = true;
            EXPECT_EQ(Alive(instance, handle), collector);
            GC_CollectAll();
            GC_CollectAll();
            EXPECT_FALSE(Alive(instance, handle));
        }
    Object_Free();
}

TEST_F(LayerRoots, ARestartOfTheEffectsManagerAddsNoCollectorRoot) {
    const int32_t roots = g_pGCRootSet->m_set ? g_pGCRootSet->m_set->m_numUsed : 0;
    for (int cycle = 0; cycle < 3; ++cycle) {
        EffectsManager::Init();
        EffectsManager::Shutdown();
    }
    EXPECT_EQ(g_pGCRootSet->m_set ? g_pGCRootSet->m_set->m_numUsed : 0, roots);
}

}  // namespace
