// Interface operations that pass calls on: the emitter's bus, the buses'
// emitters, the two level conversions and the audio debug views.
#include "Sound/Audio_Interface.h"

#include "Base/VM_ExecError.h"
#include "Base/GameFile.h"
#include "Sound/Audio_InterfaceInternal.h"
#include "qbal/qbal_System.h"

#include <cmath>
#include <limits>

// Bridges engine calls on emitters, buses and levels to the qbal library, turning bus structs into
// numeric ids and back through Audio_BusIdOf and Audio_FindBus. Most operations test Audio_IsOff
// first and then do nothing or give a fixed answer; the source snapshot and the emitter count do
// not consult it. A nonzero library result for an emitter's bus is followed up by the emitter
// check or a runtime error.
CObjectBase* Audio_GetEmitterBus(int32_t id) {
    if (Audio_IsOff()) return nullptr;
    int32_t busId = 0;
    if (qbal::QBAL_EmitterGetBus(id, &busId) != 0) {
        Audio_CheckEmitter(id);
        return nullptr;
    }
    return Audio_FindBus(busId);
}

void Audio_SetEmitterBus(int32_t id, CObjectBase* bus) {
    if (Audio_IsOff() || !Audio_CheckEmitter(id)) return;  // an id outside the table warns first
    if (qbal::QBAL_EmitterSetBus(id, Audio_BusIdOf(bus)) != 0)
        RuntimeError_Printf("Audio emitter with index %d does not exist!\n", id);
}

std::vector<int32_t> Audio_GetBusEmitters(CObjectBase* bus) {
    std::vector<int32_t> ids;
    if (Audio_IsOff()) return ids;
    const int32_t busId = Audio_BusIdOf(bus);
    const int32_t count = qbal::QBAL_BusGetEmitterCount(busId);
    if (count <= 0) return ids;
    // Filled with -1 so that trailing slots the library leaves unwritten can be trimmed below: {4,
    // 7, -1} becomes {4, 7}.
    ids.assign(static_cast<size_t>(count), -1);
    qbal::QBAL_BusGetEmitters(busId, ids.data());
    while (!ids.empty() && ids.back() == -1) ids.pop_back();
    return ids;
}

void Audio_BusClearEmitters(CObjectBase* bus) {
    if (!Audio_IsOff()) qbal::QBAL_BusClearEmitters(Audio_BusIdOf(bus));
}

// 0.5 gives about -6.02 dB; zero gives minus infinity, the same answer as audio off.
double Audio_LinearToDb(double x) {
    return Audio_IsOff() ? -std::numeric_limits<double>::infinity() : 20.0 * std::log10(x);
}

double Audio_DbToLinear(double x) { return Audio_IsOff() ? 0.0 : std::pow(10.0, x / 20.0); }

void Audio_SetDebug(bool on) {
    if (!Audio_IsOff()) g_RuntimeDebugFlags = on ? 0x40000010u : 0u;
}

std::vector<qbal::SourceDebugInfo> Audio_GetSourceDebugInfo() { return qbal::Audio_SnapshotSources(); }

// A slot can be filled without being in use: with 4 slots, 0 and 2 filled and only 0 in use, this
// returns 1 with highest 2 and length 4.
int32_t Audio_CountEmitters(int32_t* highest, int32_t* tableLength) {
    const auto& emitters = qbal::Audio().emitters;
    int32_t inUse = 0;
    *highest = -1;
    for (size_t i = 0; i < emitters.size(); ++i) {
        if (!emitters[i]) continue;
        *highest = static_cast<int32_t>(i);
        if (emitters[i]->inUse) ++inUse;
    }
    *tableLength = static_cast<int32_t>(emitters.size());
    return inUse;
}
