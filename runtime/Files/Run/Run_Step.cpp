// The game step: phase order, housekeeping, motion and image animation.
#include "Run/Run_Step.h"
#include "Debug/Debug_Overlay.h"
#include "Debug/Profiler.h"

#include "Particle/Particle_Main.h"
#include "Base/Run_Frame.h"
#include "Sprite/Sprite_Class.h"

#include "Code/Code_MainArith.h"
#include "Sequence/Sequence_Class.h"
#include "Sequence/Sequence_Track.h"

#include "IO/IO_Wallpaper.h"
#include "IO/iPad/Http.h"
#include "IO/iPad/VideoPlayback.h"
#include "Instance/Instance_Lookup.h"
#include "Layer/Layer_Manager.h"
#include "Layer/Layer_Types.h"
#include "Object/Object_Class.h"
#include "Object/Object_Event.h"
#include "Object/Object_Main.h"
#include "Physics/PhysicsWorld_Class.h"
#include "Room/Room_Types.h"
#include "Base/Run_Async.h"
#include "Networking/Network_Table.h"
#include "Sequence/Sequence_Events.h"
#include "Shader/EffectsManager.h"
#include "Sound/Audio_Interface.h"
#include "Run/Run_StepWalk.h"
#include "Run/Run_StartUp.h"

#include <algorithm>
#include <cmath>

int64_t Run_DeltaTime = 0;

namespace {

// Animation End (other event 7) unless a room change is pending, the
// instance or the room being persistent excepted. Dispatching to an object
// without the event does nothing; most objects have none, so ask the
// object's event table first.
void AnimationEnd(CInstance* instance) {
    CGameObject* object = Object_Data(instance->i_objectindex);
    if (!object || !object->HasEvent(EVENT_OTHER, OTHER_ANIMATION_END)) return;
    CRoom* room = Run_Room;
    if (NewRoom == -1 || (instance->m_Instflags & INSTANCE_PERSISTENT) || (room && room->m_persistent))
        PerformEventOnInstance(instance, instance, EVENT_OTHER, 7);
}

// Housekeeping, then whether a room change stops the step.
bool PhaseEndStops() {
    UpdateActiveLists();
    return NewRoom != -1;
}

}  // namespace

void UpdateActiveLists() {
    ProfileScope profile(kProfUpdateActiveLists);
    CRoom* room = Run_Room;
    if (room) room->RemoveDeadInstancesIfMarked();
    if (g_ActivationChangeInstances.m_count > 0) {
        if (room) room->ApplyActivationChanges();
        g_ActivationChangeInstances.m_count = 0;
    }
    // Completing an object change may not add to the list, but be safe
    // against entries appended while walking.
    for (int32_t i = 0; i < g_ChangedObjectInstances.m_count; ++i) {
        CInstance* instance = g_ChangedObjectInstances.m_items[i];
        instance->RelinkToObject();
        instance->m_Instflags &= ~INSTANCE_OBJECT_CHANGED;
    }
    g_ChangedObjectInstances.m_count = 0;
    // Instances whose depth changed move to the layer that depth asks for,
    // in the order they were queued. Re-layering queues nothing itself.
    for (int32_t i = 0; i < RelayerList.m_count; ++i) CLayerManager::RelayerInstance(room, RelayerList.m_items[i]);
    RelayerList.m_count = 0;
    ParticleSystem_ApplyPendingDepths();
    Audio_Housekeeping();
}

void Run_ClearPendingLists() {
    g_ChangedObjectInstances.m_count = 0;
    g_ActivationChangeInstances.m_count = 0;
    RelayerList.m_count = 0;
}

void Run_SetSequenceHead(CInstance* instance, float position, bool withoutMessages) {
    const CSprite* sprite = Sprite_Data(instance->i_spriteindex);
    const CSequence* sequence = sprite ? sprite->m_pSequence : nullptr;
    if (!sequence) return;
    instance->i_lastSequencePos = instance->i_sequencePos;
    instance->i_sequencePos = position;
    const float sequenceDir = instance->i_sequenceDir;
    float direction = instance->i_sequenceDir * instance->i_imagespeed;
    bool finished = false, wrapped = false;
    Sequence_WrapHeadPosition(sequence, &instance->i_sequencePos, &direction, &finished, &wrapped);
    // A bounce turns the instance's own direction.
    if (wrapped && sequence->m_loopmode == SEQ_PLAY_PINGPONG)
        instance->i_sequenceDir = instance->i_imagespeed < 0.0f ? -direction : direction;
    if (const SequenceTrack* frames = Sprite_FramesTrack(sprite))
        instance->i_imageindex = frames->GetFrameAt(instance->i_sequencePos);
    // The message keyframes the head crossed go out after the Step events,
    // for the instance's element in the current room.
    const SequenceKeyframeStore* messages = sequence->m_messageEventKeyframes;
    if (!withoutMessages && sequence->m_playbackSpeed != 0.0f && messages && messages->GetKeyframeCount() > 0 &&
        Run_Room) {
        const void* element = Run_Room->m_instanceElementMap.Find(instance->i_id);
        if (element)
            SequenceMessages_Collect(const_cast<CSequence*>(sequence),
                                     static_cast<const CLayerElementBase*>(element)->m_id,
                                     static_cast<float>(FrameClock_GetFPS()), instance->i_imagespeed, sequenceDir,
                                     instance->i_lastSequencePos, instance->i_sequencePos);
    }
    if (wrapped) AnimationEnd(instance);
}

float Run_SequencePosForImage(CInstance* instance, float image) {
    const CSprite* sprite = Sprite_Data(instance->i_spriteindex);
    SequenceTrack* frames = Sprite_FramesTrack(sprite);
    const int32_t k = frames ? frames->GetKeyframeCount() : 0;
    if (k < 1) return image;
    const SequenceKeyframeStore* store = frames->LinkChainEnd()->m_store;
    const auto n = static_cast<float>(static_cast<int32_t>(instance->GetImageNumber()));
    float t = n != 0.0f ? image / n : 0.0f;
    t -= std::trunc(t);
    if (t < 0.0f) t += 1.0f;
    const float f = t * static_cast<float>(k);
    auto i = static_cast<int32_t>(f);
    float r = f - static_cast<float>(i);
    if (r + static_cast<float>(g_MathEpsilon) >= 1.0f) {
        ++i;
        r = 0.0f;
    }
    i = std::clamp(i, 0, k - 1);
    const SequenceKeyframe* key = store->At(i);
    return key->m_frame + key->m_length * r;
}

void Run_AnimateInstance(CInstance* instance) {
    // A sprite's own playback speed scales image_speed: frames per game frame
    // as they stand, frames per second by the game clock's rate. A sprite
    // with a sequence of its own moves the instance's head in it instead.
    const CSprite* sprite = instance->i_spriteindex < 0 ? nullptr : Sprite_Data(instance->i_spriteindex);
    if (sprite && sprite->m_pSequence) {
        const CSequence* sequence = sprite->m_pSequence;
        // A script that changed image_index moves the head to that image first.
        if (const SequenceTrack* frames = Sprite_FramesTrack(sprite)) {
            if (const_cast<SequenceTrack*>(frames)->GetKeyframeCount() >= 1 &&
                std::fabs(frames->GetFrameAt(instance->i_sequencePos) - instance->i_imageindex) > g_MathEpsilon)
                Run_SetSequenceHead(instance, Run_SequencePosForImage(instance, instance->i_imageindex), true);
        }
        double speed = sequence->m_playbackSpeed;
        if (sequence->m_playbackSpeedType == 0) {
            const double rate = FrameClock_GetFPS();
            speed = rate != 0.0 ? speed / rate : 0.0;
        }
        Run_SetSequenceHead(instance,
                            instance->i_sequencePos +
                                static_cast<float>(instance->i_sequenceDir * instance->i_imagespeed * speed),
                            false);
        return;
    }
    if (sprite == nullptr) {
        instance->i_imageindex += instance->i_imagespeed;
    } else if (sprite->m_playbackSpeedType == 1) {
        instance->i_imageindex += sprite->m_playbackSpeed * instance->i_imagespeed;
    } else {
        const double rate = FrameClock_GetFPS();
        if (rate != 0.0)
            instance->i_imageindex += static_cast<float>(sprite->m_playbackSpeed / rate) * instance->i_imagespeed;
    }
    // No sprite: no frames, without looking the sprite up.
    const float n = instance->i_spriteindex < 0 ? 0.0f : instance->GetImageNumber();
    if (instance->i_imageindex >= n) {
        instance->i_pendingFrames += n;
        instance->i_imageindex -= n;
    } else if (instance->i_imageindex < 0.0f) {
        instance->i_pendingFrames -= n;
        instance->i_imageindex += n;
    } else {
        return;
    }
    AnimationEnd(instance);
}

bool HandleInstanceMovement(bool anyPath) {
    ProfileScope profile(kProfHandleInstanceMovement);
    CRoom* room = Run_Room;
    if (!room) return false;
    if (room->m_pPhysicsWorld) {
        room->m_pPhysicsWorld->Update(static_cast<int32_t>(FrameClock_GetFPS()), anyPath);
        return true;
    }
    const int64_t stamp = Run_TakeStepStamp();
    // A path given since the step began is stepped in this step too.
    anyPath = anyPath || g_PathGiven;
    const auto move = [anyPath, stamp](CInstance* instance) {
        instance->ApplyFrictionAndGravity();
        // A path step that left nothing for the move by speed leaves it out.
        const int32_t path = anyPath ? instance->StepPath() : PATH_STEP_MOVE;
        if (path == PATH_STEP_ENDED && instance->m_CreateCounter <= stamp)
            PerformEventOnInstance(instance, instance, EVENT_OTHER, 8);
        if (path != PATH_STEP_STILL)
            instance->SetPosition(instance->i_x + instance->i_hspeed, instance->i_y + instance->i_vspeed);
    };
    // Without paths the walk reads only the first hot line of each instance.
    if (anyPath)
        Run_WalkRoomInstances(&room->m_active, move);
    else
        Run_WalkRoomInstances(&room->m_active, move, [](const CInstance* i) { Run_WarmInstanceFirstLine(i); });
    return false;
}

void Run_Update() {
    DebugOverlayBar bar(kBarUpdate, "Update");
    CRoom* room = Run_Room;
    if (!room) return;
    bool anyPath = false;
    bool anyTimeline = false;
    g_PathGiven = false;
    Run_WalkRoomInstances(&room->m_active, [&anyPath, &anyTimeline](CInstance* instance) {
        instance->i_xprevious = instance->i_x;
        instance->i_yprevious = instance->i_y;
        if (instance->pPath) {
            instance->pPath->i_pathpositionprevious = instance->pPath->i_pathposition;
            anyPath = anyPath || instance->pPath->i_pathindex >= 0;
        }
        anyTimeline = anyTimeline || (instance->m_Instflags & INSTANCE_TIMELINE_RUNNING);
        Run_AnimateInstance(instance);
    });
    room->StepLayers();

    SequenceManager_DispatchEvent(room, EVENT_STEP, 1);
    HandleStep(1);
    if (PhaseEndStops()) return;
    Network_Poll();
    if (PhaseEndStops()) return;
    if (anyTimeline) HandleTimelines();
    if (PhaseEndStops()) return;
    HandleTimeSources();
    if (PhaseEndStops()) return;
    HandleAlarm();
    if (PhaseEndStops()) return;
    HandleKeyboard();
    if (PhaseEndStops()) return;
    HandleJoystick();
    if (PhaseEndStops()) return;
    HandleMouse();
    if (PhaseEndStops()) return;
    LayerEffects_Step();
    SequenceManager_Update(room);
    SequenceManager_DispatchEvent(room, EVENT_STEP, 0);
    HandleStep(0);
    if (PhaseEndStops()) return;
    Sequence_DispatchSpriteMessages();
    Sequence_ClearMessages();
    const bool physics = HandleInstanceMovement(anyPath);
    if (PhaseEndStops()) return;
    HandleOther();
    if (PhaseEndStops()) return;
    Video_Update();
    Http_Poll();
    HandleAsync();
    if (PhaseEndStops()) return;
    if (!physics) HandleCollision();
    if (PhaseEndStops()) return;
    SequenceManager_DispatchEvent(room, EVENT_STEP, 2);
    HandleStep(2);
    if (PhaseEndStops()) return;
    {
        ProfileScope profile(kProfParticleSystemUpdateAll);
        ParticleSystem_UpdateAll();
    }
    if (g_RunnerOptions.wallpaper) NetworkManager_Process();
}
