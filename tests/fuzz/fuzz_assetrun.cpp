// Fuzz target: any bytes as a game data file whose sequences, particle
// systems and animation curves then run. A file that loads is prepared and
// started in its first room as the runner starts a game; up to 16 of each
// kind of asset are placed there (each sequence on a layer of its own
// making, each particle system on the same layer), every curve channel is
// evaluated across and beyond [0, 1], and 30 game steps run. A damaged file
// must fail cleanly and a running asset end in at most a runtime error;
// nothing may read or write outside the image or the runtime's blocks, and
// whatever the load made is released after it (the collector runs, as in
// the game, and no object outlives the release).
//
// The target bounds its own work: emitters emit at most 64 particles a
// step, particle types spawn at most 8 per particle and a spawned type
// spawns none (the runtime allows 2^24 an emitter, which a chain of
// spawning types reaches in one step), and the steps stop once 2^17
// particles live.
#include "FuzzSupport.h"

#include "Code/VM_ExecException.h"
#include "IO/IO_Main.h"
#include "Instance/Instance_GC.h"
#include "Layer/Layer_Manager.h"
#include "Layer/Layer_Types.h"
#include "Particle/Particle_Main.h"
#include "Room/Room_Types.h"
#include "Base/Run_Main.h"
#include "Run/Run_PlatformReport.h"
#include "Run/Run_Step.h"
#include "Runner/Runner_Form.h"
#include "Sequence/Sequence_AnimCurve.h"
#include "Sequence/Sequence_Main.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr int32_t kMostAssets = 16;
constexpr int32_t kSteps = 30;
constexpr float kMostEmitted = 64.0f;
constexpr int32_t kMostSpawned = 8;
constexpr int64_t kMostParticles = int64_t{1} << 17;

void BoundParticles() {
    // The emitters every system asset (and so every system made from one) copies.
    for (int32_t a = 0; a < ParticleSystemAsset_Count(); ++a) {
        const ParticleSystemAsset* asset = ParticleSystemAsset_Get(a);
        for (int32_t k = 0; asset != nullptr && k < asset->emitterCount; ++k)
            if (ParticleEmitter* e = ParticleEmitterAsset_Get(asset->emitters[k]))
                e->number = std::clamp(e->number, -kMostEmitted, kMostEmitted);
    }
    // A spawned particle is stepped in the pass that spawned it, so a chain
    // of spawning types fills an emitter to its cap in one step: the types
    // that others spawn spawn nothing themselves.
    const int32_t types = ParticleType_GetCount();
    std::vector<bool> spawned(static_cast<size_t>(types), false);
    for (int32_t i = 0; i < types; ++i) {
        const ParticleType* t = ParticleType_Get(i);
        if (t == nullptr) continue;
        for (int32_t kind : {t->step_number != 0 ? t->step_type : -1, t->death_number != 0 ? t->death_type : -1})
            if (kind >= 0 && kind < types) spawned[static_cast<size_t>(kind)] = true;
    }
    for (int32_t i = 0; i < types; ++i) {
        if (ParticleType* t = ParticleType_Get(i)) {
            const int32_t most = spawned[static_cast<size_t>(i)] ? 0 : kMostSpawned;
            t->death_number = std::clamp(t->death_number, -most, most);
            t->step_number = std::clamp(t->step_number, -most, most);
        }
    }
}

int64_t LiveParticles() {
    int64_t total = 0;
    int32_t highest = -1, allocated = 0;
    ParticleSystem_GetStats(&highest, &allocated);
    for (int32_t s = 0; s <= highest; ++s) total += ParticleSystem_CountParticles(s);
    return total;
}

// The collector's live objects (what a released game leaves, at most what
// the first release left).
int32_t s_settled = -1;
int32_t LiveObjects() {
    int32_t live = 0;
    for (int32_t i = 0; i < g_GCObjectTable.m_capacity; ++i) live += g_GCObjectTable.m_slots[i] != nullptr;
    return live;
}

void Place(CRoom* room) {
    CLayer* layer = CLayerManager::AddLayer(room, 0, "fuzz_assets");
    if (layer == nullptr) return;
    for (int32_t s = 0; s < std::min(SequenceManager_Count(), kMostAssets); ++s) {
        if (SequenceManager_GetSequence(s) == nullptr) continue;
        CLayerSequenceElement* e = CLayerManager::GetNewSequenceElement();
        e->m_sequenceIndex = s;
        e->m_x = 16.0f * static_cast<float>(s);
        CLayerManager::AddElement(room, layer, e, true);
    }
    for (int32_t p = 0; p < std::min(ParticleSystemAsset_Count(), kMostAssets); ++p)
        if (ParticleSystemAsset_Exists(p)) ParticleSystem_Create(p, layer->m_id, false, nullptr);
}

void EvaluateCurves() {
    static const float kAt[] = {-1.0f, 0.0f, 0.25f, 0.5f, 0.999f, 1.0f, 2.0f, NAN};
    for (int32_t c = 0; c < std::min(AnimCurveManager::Capacity(), kMostAssets); ++c) {
        AnimationCurve* curve = AnimCurve_Get(c);
        if (curve == nullptr) continue;
        for (size_t k = 0; k < curve->m_channels.size() && k < static_cast<size_t>(kMostAssets); ++k)
            for (float x : kAt) curve->m_channels[k]->Evaluate(x);
    }
}

void Run(uint8_t* image, uint32_t size) {
    if (!LoadGameHeader(image, size) || !LoadGameChunks(image, size) || !PrepareGame()) return;
    GameRunning = true;
    IO_Init();
    Run_GameInit();
    CRoom* room = Run_Room;
    if (room == nullptr) return;
    BoundParticles();
    Place(room);
    EvaluateCurves();
    const int32_t roomAsked = NewRoom;
    for (int32_t step = 0; step < kSteps && Run_Room == room && NewRoom == roomAsked; ++step) {
        Run_Update();
        if (LiveParticles() > kMostParticles) break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Runner_InstallPlatformReporting();
    fuzz::QuietRuntime();
    fuzz::TempArea("assetrun");
    g_RunnerOptions.noAudio = true;
    // The collector runs as in the game: the release's full collection frees
    // what the game made (with the collector off it frees nothing).
    g_GC.m_enabled = true;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    // An exact-size copy: the passes patch the image in place.
    auto* image = static_cast<uint8_t*>(std::malloc(size ? size : 1));
    if (size != 0) std::memcpy(image, data, size);
    try {
        Run(image, static_cast<uint32_t>(size));
    } catch (const QBZKCException&) {
        // A runtime error the load or a running asset raised (its report is the clean failure).
    }
    if (GameRunning) {
        try {
            Run_GameEnd();
        } catch (const QBZKCException&) {
        }
        IO_End();
        GameRunning = false;
    }
    Runner_ReleaseGame();
    std::free(image);
    // Nothing the game made outlives its release.
    const int32_t live = LiveObjects();
    if (s_settled < 0) s_settled = live;
    else if (live > s_settled) {
        std::fprintf(stderr, "%d objects outlive the game's release (%d after the first)\n", live, s_settled);
        std::abort();
    }
    return 0;
}
