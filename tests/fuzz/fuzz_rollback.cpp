// Fuzz target: any bytes as saved rollback states, read by the summary, by
// the difference report (the input's two halves as the base and the rollback
// state) and as one value on its own. A damaged block must end in a clean
// runtime error, never read outside its bytes or leave a detached instance.
// What a read makes is the collector's, which runs after every input, except
// the animation curves it enters in the game's curve table (every loaded
// curve takes a slot of its own), which the target frees as a game would;
// the objects left after that must not grow from input to input.
#include "FuzzSaveWorld.h"
#include "FuzzSupport.h"

#include "Buffer/IBuffer.h"
#include "Code/Code_Function.h"
#include "Code/VM_ExecException.h"
#include "Code/VM_ExecGC.h"
#include "Instance/Instance_GC.h"
#include "Instance/Instance_GCPtrSet.h"
#include "Instance/Instance_Object.h"
#include "Run/Run_PlatformReport.h"
#include "Script/Script_Main.h"
#include "Sequence/Sequence_AnimCurve.h"
#include "multiplayer/Rollback_Diff.h"
#include "multiplayer/Rollback_Frames.h"
#include "multiplayer/Rollback_State.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// The collector's objects after the first input's collection; later inputs
// may leave a few more (the prototypes and properties a read caches once),
// never a share each. The unbound methods a value read on its own makes are
// counted apart: the method cache keeps one for each function number it was
// asked for, so there are never more of them than a number for each built-in
// and two for each script (its own number and its code's index).
int32_t s_settled = -1;
constexpr int32_t kCachedObjects = 64;

// The curves in the game's table.
std::vector<AnimationCurve*> Curves() {
    std::vector<AnimationCurve*> curves;
    for (int32_t i = 0; i < AnimCurveManager::Capacity(); ++i)
        if (AnimationCurve* curve = AnimCurve_Get(i)) curves.push_back(curve);
    return curves;
}

// An unbound method in the root set, as the method cache keeps them.
bool IsCachedMethod(const CObjectBase* object) {
    if (object->m_objectKind != OBJECT_KIND_METHOD) return false;
    const auto* method = static_cast<const CMethodObject*>(object);
    return KindOf(method->m_boundSelf) != KIND_OBJECT && g_pGCRootSet && g_pGCRootSet->m_set->Contains(object);
}

struct Live {
    int32_t objects = 0;
    int32_t cachedMethods = 0;
};

Live LiveObjects() {
    Live live;
    for (int32_t i = 0; i < g_GCObjectTable.m_capacity; ++i) {
        const CObjectBase* object = g_GCObjectTable.m_slots[i];
        if (!object) continue;
        if (IsCachedMethod(object))
            ++live.cachedMethods;
        else
            ++live.objects;
    }
    return live;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Runner_InstallPlatformReporting();
    fuzz::QuietRuntime();
    g_GC.m_enabled = true;
    if (!fuzz::SaveWorld_Start()) std::abort();
    std::atexit(&fuzz::SaveWorld_End);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    const int32_t length = static_cast<int32_t>(size);
    const std::vector<AnimationCurve*> curvesBefore = Curves();
    try {
        Rollback_PrintStateSummary(data, length);
    } catch (const QBZKCException&) {
    }
    try {
        Rollback_DiffStates(data, length / 2, data + length / 2, length - length / 2);
    } catch (const QBZKCException&) {
    }
    try {
        std::vector<uint8_t> copy(data, data + size);
        CBuffer buffer(0, BUFFER_FIXED, 1);
        buffer.InitFromMemory(copy.data(), length, BUFFER_FIXED, 1, false);
        RollbackDeserializer reader({100001, 100002});
        RValue value;
        RValue_SetUndefined(&value);
        try {
            reader.ReadValue(&buffer, nullptr, nullptr, &value);
        } catch (...) {
            RValue_Free(&value);
            throw;
        }
        RValue_Free(&value);
    } catch (const QBZKCException&) {
    }
    for (AnimationCurve* curve : Curves())
        if (std::find(curvesBefore.begin(), curvesBefore.end(), curve) == curvesBefore.end())
            AnimCurveManager::FreeCurve(curve);
    GC_CollectAll();
    const Live live = LiveObjects();
    if (live.cachedMethods > g_BuiltinFunctionCount + 2 * Script_Count()) std::abort();
    if (s_settled < 0) s_settled = live.objects;
    else if (live.objects > s_settled + kCachedObjects) std::abort();
    return 0;
}
