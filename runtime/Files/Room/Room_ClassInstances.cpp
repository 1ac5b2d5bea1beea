// The room's deferred instance work: sweeping destroyed instances, moving
// instances between the active and deactivated lists, deleting instances,
// and the per-step layer scrolling and element animation.
#include "Room/Room_Class.h"

#include "Instance/Instance_Types.h"
#include "Instance/Instance_Collision.h"
#include "Instance/Instance_Commands.h"
#include "Instance/Instance_GC.h"
#include "Instance/Instance_Main.h"
#include "Layer/Layer_Manager.h"
#include "Object/Object_Class.h"
#include "Object/Object_Event.h"
#include "Base/Run_Main.h"
#include "Base/Run_RollbackState.h"
#include "Sequence/Sequence_Class.h"
#include "Sequence/Sequence_Track.h"
#include "Sequence/Sequence_Events.h"
#include "Sprite/Sprite_Class.h"
#include "Animation/SkeletonAnimation_Class.h"
#include "Background/Background_Main.h"
#include "Base/Run_Frame.h"

namespace {

constexpr int32_t kCollisionRebuildLimit = 250;

bool Contains(const RoomInstanceList* list, const CInstance* instance) {
    for (const CInstance* i = list->m_pFirst; i; i = i->m_pNext)
        if (i == instance) return true;
    return false;
}

}  // namespace

void CRoom::RemoveDeadInstances(bool finishAllPending) {
    // Deferred destroys of managed instances end once their frame is below
    // the confirmed frame (or, finishing all, at or below the current one).
    if (m_pendingCount > 0) {
        const int64_t limit = finishAllPending ? Run_GetFrameNumber() + 1 : Run_GetConfirmedFrame();
        for (CInstance* instance = m_active.m_pFirst; instance; instance = instance->m_pNext) {
            if (!(instance->m_Instflags & INSTANCE_DESTROY_PENDING) || instance->m_DestroyFrame >= limit) continue;
            const bool runDestroy = (instance->m_Instflags & INSTANCE_PENDING_RUNS_DESTROY) != 0;
            instance->m_Instflags &= ~(INSTANCE_DESTROY_PENDING | INSTANCE_PENDING_RUNS_DESTROY);
            --m_pendingCount;
            if (runDestroy) {
                Command_Destroy(instance);
            } else {
                Command_CleanUpAndMark(instance);
            }
        }
    }
    // Marks made during the walk leave the next quick sweep to walk again.
    uint64_t marks = g_InstanceDestroyMarks;
    RoomInstanceList* lists[2] = {&m_active, &m_deactivated};
    // Many removals drop the collision tree and rebuild it once afterwards
    // instead of removing entry by entry.
    int32_t destroyed = 0;
    for (RoomInstanceList* list : lists)
        for (CInstance* instance = list->m_pFirst; instance && destroyed <= kCollisionRebuildLimit;
             instance = instance->m_pNext)
            if (instance->m_Instflags & INSTANCE_DESTROYED) ++destroyed;
    const bool rebuild = destroyed > kCollisionRebuildLimit;
    if (rebuild) Collision_DestroyTree();
    for (RoomInstanceList* list : lists) {
        for (CInstance* instance = list->m_pFirst; instance;) {
            CInstance* next = instance->m_pNext;
            if (instance->m_Instflags & INSTANCE_DESTROYED) DeleteInstance(instance, true, true, false);
            instance = next;
        }
    }
    if (rebuild) Collision_RebuildTree(false);
    m_sweptDestroyMarks = marks;
    m_destroyedCount = 0;
}

void CRoom::RemoveDeadInstancesIfMarked() {
    if (m_sweptDestroyMarks == g_InstanceDestroyMarks && m_pendingCount == 0) {
        m_destroyedCount = 0;
        return;
    }
    RemoveDeadInstances();
}

void CRoom::ApplyActivationChanges() {
    for (CInstance* instance = m_deactivated.m_pFirst; instance;) {
        CInstance* next = instance->m_pNext;
        if (!(instance->m_Instflags & INSTANCE_DEACTIVATED)) {
            RoomInstanceList_Unlink(&m_deactivated, instance);
            RoomInstanceList_Append(&m_active, instance);
            instance->m_Instflags &= ~INSTANCE_IN_DEACTIVATED_LIST;
            if (instance->m_pObject) instance->m_pObject->AddInstance(instance);
            CLayerManager::RepositionInstanceElement(this, instance);
        }
        instance = next;
    }
    for (CInstance* instance = m_active.m_pFirst; instance;) {
        CInstance* next = instance->m_pNext;
        if (instance->m_Instflags & INSTANCE_DEACTIVATED) {
            RoomInstanceList_Unlink(&m_active, instance);
            RoomInstanceList_Append(&m_deactivated, instance);
            if (instance->m_pObject) instance->m_pObject->RemoveInstance(instance);
            instance->m_Instflags |= INSTANCE_IN_DEACTIVATED_LIST;
            CLayerManager::RepositionInstanceElement(this, instance);
        }
        instance = next;
    }
}

void CRoom::DeleteInstance(CInstance* instance, bool dropRoot, bool takeOffLayer, bool checkMembership) {
    if (dropRoot || takeOffLayer) CLayerManager::RemoveInstance(this, instance);
    RoomInstanceList* list = (instance->m_Instflags & INSTANCE_IN_DEACTIVATED_LIST) ? &m_deactivated : &m_active;
    if (checkMembership && !Contains(list, instance)) return;
    Instance_RemoveFromIdTable(instance);
    if (!dropRoot) {
        // Taken out to live on elsewhere: only unlinked.
        RoomInstanceList_Unlink(list, instance);
        return;
    }
    instance->Detach();
    if (g_GC.m_enabled) {
        // The collector frees it once nothing holds it: method values bound
        // to it, weak references and stored ids may outlive the room.
        GC_RemoveRoot(instance);
        RoomInstanceList_Unlink(list, instance);
        return;
    }
    RoomInstanceList_Unlink(list, instance);
    delete instance;
}

void CRoom::TakeOutInstance(CInstance* instance, bool takeOffLayer) { DeleteInstance(instance, false, takeOffLayer, true); }

void CRoom::DeleteActiveInstances() {
    while (CInstance* instance = m_active.m_pFirst) DeleteInstance(instance, true, true, false);
}

void CRoom::RemoveManagedInstances() {
    for (CInstance* instance = m_active.m_pFirst; instance;) {
        CInstance* next = instance->m_pNext;
        if (instance->m_Instflags & INSTANCE_MANAGED) {
            if (instance->m_Instflags & INSTANCE_DESTROY_PENDING) --m_pendingCount;
            instance->m_Instflags &= ~INSTANCE_PERSISTENT;
            DeleteInstance(instance, true, true, false);
        }
        instance = next;
    }
}

void CRoom::DeleteDeactivatedInstances() {
    while (CInstance* instance = m_deactivated.m_pFirst) DeleteInstance(instance, true, true, false);
}

void CRoom::CleanUpPersistent() {
    for (CInstance* instance = m_active.m_pFirst; instance; instance = instance->m_pNext)
        if (instance->m_Instflags & INSTANCE_PERSISTENT) PerformEventOnInstance(instance, instance, EVENT_CLEANUP, 0);
}

int32_t Layer_GetSpriteFrameCount(int32_t spriteIndex) {
    const CSprite* sprite = spriteIndex < 0 ? nullptr : Sprite_Data(spriteIndex);
    if (!sprite) return 0;
    if (sprite->m_type == SPRITE_TYPE_SKELETON) {
        if (!sprite->m_pSkeletonData) return 1;
        // The default animation's length in frames at the sprite's own rate,
        // as a skeleton instance counts its track frames.
        return Skeleton_FrameToInt(Skeleton_FirstAnimationDuration(sprite) * Skeleton_FramesPerSecond(sprite));
    }
    return sprite->m_numb;
}

namespace {

// An image index of n or more loses n once; a negative one gains n once.
void WrapImage(float* index, int32_t frames) {
    const auto n = static_cast<float>(frames);
    if (*index >= n)
        *index -= n;
    else if (*index < 0.0f)
        *index += n;
}

void StepBackground(CLayerBackgroundData* b, double rate) {
    if (!b) return;
    if (b->speedType == 1)
        b->imageIndex += b->imageSpeed;
    else if (rate != 0.0)
        b->imageIndex += static_cast<float>(b->imageSpeed / rate);
    WrapImage(&b->imageIndex, Layer_GetSpriteFrameCount(b->spriteIndex));
}

void StepTilemap(CLayerTilemapElement* e, double rate) {
    const CBackground* tileset = Background_Get(e->m_backgroundIndex);
    // A tile set without animation (no frames or no frame time) stays put.
    if (!tileset || tileset->m_frameLength <= 0 || tileset->m_framesPerTile <= 0 || rate == 0.0) return;
    const double step = (1000000.0 / static_cast<double>(tileset->m_frameLength)) / rate;
    e->m_animationFrame = static_cast<float>(
        std::fmod(static_cast<double>(e->m_animationFrame) + step, static_cast<double>(tileset->m_framesPerTile)));
}

// A sprite element whose sprite plays through its own sequence: the head
// moves by the sprite's speed and is wrapped by the sequence's mode; the
// image is that of the frames keyframe covering the head, -1 for none.
void StepSpriteSequence(CLayerSpriteElement* e) {
    const CSprite* sprite = Sprite_Data(e->m_spriteIndex);
    const CSequence* sequence = sprite ? sprite->m_pSequence : nullptr;
    if (!sequence) return;
    double rate = sprite->m_playbackSpeed;
    const double fps = FrameClock_GetFPS();
    if (sprite->m_playbackSpeedType != 1) rate = fps != 0.0 ? rate / fps : 0.0;
    const float previous = e->m_sequencePos;
    const float direction = e->m_sequenceDir;
    e->m_sequencePos += static_cast<float>(e->m_sequenceDir * rate * e->m_imageSpeed);
    bool finished = false, wrapped = false;
    Sequence_WrapHeadPosition(sequence, &e->m_sequencePos, &e->m_sequenceDir, &finished, &wrapped);
    if (SequenceTrack* frames = Sprite_FramesTrack(sprite)) {
        const SequenceKeyframeStore* store = frames->LinkChainEnd()->m_store;
        const int32_t k = store ? store->FindKeyframeAt(e->m_sequencePos, sequence->m_length) : -1;
        const auto* data =
            k >= 0 ? static_cast<const SequenceSpriteFramesKeyframeData*>(store->At(k)->FirstChannel()) : nullptr;
        e->m_imageIndex = data ? static_cast<float>(data->m_imageIndex) : -1.0f;
    }
    // The message keyframes the head crossed are sent after the Step events.
    SequenceMessages_Collect(const_cast<CSequence*>(sequence), e->m_id, static_cast<float>(fps), e->m_imageSpeed,
                             direction, previous, e->m_sequencePos);
}

// A plain sprite element: its image moves by the sprite's speed, per
// second divided by the game clock's rate, and wraps by its frame count.
void StepSprite(CLayerSpriteElement* e, double rate) {
    const CSprite* sprite = Sprite_Data(e->m_spriteIndex);
    if (!sprite) return;
    if (sprite->m_pSequence) {
        StepSpriteSequence(e);
        return;
    }
    if (rate == 0.0) return;
    const double speed = sprite->m_playbackSpeedType == 1 ? sprite->m_playbackSpeed : sprite->m_playbackSpeed / rate;
    e->m_imageIndex += static_cast<float>(speed * e->m_imageSpeed);
    WrapImage(&e->m_imageIndex, sprite->m_numb);
}

}  // namespace

void CRoom::StepLayers() {
    const double rate = FrameClock_GetFPS();
    for (CLayer* layer = m_pFirstLayer; layer; layer = layer->m_pNext) {
        layer->m_xoffset += layer->m_hspeed;
        layer->m_yoffset += layer->m_vspeed;
        for (CLayerElementBase* e = layer->m_pFirstElement; e; e = e->m_pNext) {
            if (e->m_type == LAYER_ELEMENT_INSTANCE) {
                // A deactivated instance ends this layer's walk for the step.
                const CInstance* instance = static_cast<CLayerInstanceElement*>(e)->m_pInstance;
                if (instance && (instance->m_Instflags & INSTANCE_DEACTIVATED)) break;
            } else if (e->m_type == LAYER_ELEMENT_BACKGROUND) {
                StepBackground(static_cast<CLayerBackgroundElement*>(e)->m_pBackground, rate);
            } else if (e->m_type == LAYER_ELEMENT_SPRITE) {
                StepSprite(static_cast<CLayerSpriteElement*>(e), rate);
            } else if (e->m_type == LAYER_ELEMENT_TILEMAP) {
                StepTilemap(static_cast<CLayerTilemapElement*>(e), rate);
            }
        }
    }
}

void RoomInstanceList_Append(RoomInstanceList* list, CInstance* instance) {
    instance->m_pNext = nullptr;
    instance->m_pPrev = list->m_pLast;
    (list->m_pLast ? list->m_pLast->m_pNext : list->m_pFirst) = instance;
    list->m_pLast = instance;
    ++list->m_count;
    list->m_order.Appended(instance);
}

void RoomInstanceList_Prepend(RoomInstanceList* list, CInstance* instance) {
    instance->m_pPrev = nullptr;
    instance->m_pNext = list->m_pFirst;
    (list->m_pFirst ? list->m_pFirst->m_pPrev : list->m_pLast) = instance;
    list->m_pFirst = instance;
    ++list->m_count;
    list->m_order.Changed();
}

void RoomInstanceList_Unlink(RoomInstanceList* list, CInstance* instance) {
    (instance->m_pPrev ? instance->m_pPrev->m_pNext : list->m_pFirst) = instance->m_pNext;
    (instance->m_pNext ? instance->m_pNext->m_pPrev : list->m_pLast) = instance->m_pPrev;
    instance->m_pNext = instance->m_pPrev = nullptr;
    --list->m_count;
    list->m_order.Changed();
}
