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
#include "Code/VM_ExecException.h"
#include "Code/VM_ExecGC.h"
#include "Instance/Instance_GC.h"
#include "Run/Run_PlatformReport.h"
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
// never a share each.
int32_t s_settled = -1;
constexpr int32_t kCachedObjects = 64;

// The curves in the game's table.
std::vector<AnimationCurve*> Curves() {
    std::vector<AnimationCurve*> curves;
    for (int32_t i = 0; i < AnimCurveManager::Capacity(); ++i)
        if (AnimationCurve* curve = AnimCurve_Get(i)) curves.push_back(curve);
    return curves;
}

int32_t LiveObjects() {
    int32_t live = 0;
    for (int32_t i = 0; i < g_GCObjectTable.m_capacity; ++i) live += g_GCObjectTable.m_slots[i] != nullptr;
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
    const int32_t live = LiveObjects();
    if (s_settled < 0) s_settled = live;
    else if (live > s_settled + kCachedObjects) std::abort();
    return 0;
}
