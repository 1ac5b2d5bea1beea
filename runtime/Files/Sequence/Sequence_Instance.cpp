// Sequence instances and playback: the path stack, the instance table, the
// instance's life (pause, resume, release, marking), the set-up of its
// instance and audio tracks, and the per-step update of a sequence element.
//   ---- The path stack
//   ---- The instance
//   ---- Setting up instance and audio tracks
//   ---- The table
//   ---- The update
#include "Sequence/Sequence_Main.h"

#include "Base/VM_ExecError.h"
#include "Base/Debug_Console.h"
#include "Graphics_API/CommonOpenGL/Graphics_FunctionsM.h"
#include "Instance/Instance_Types.h"
#include "Instance/Instance_Commands.h"
#include "Instance/Instance_GC.h"
#include "Instance/Instance_Lookup.h"
#include "Layer/Layer_Manager.h"
#include "Layer/Layer_Types.h"
#include "Particle/Particle_Main.h"
#include "Room/Room_Types.h"
#include "Base/Run_Main.h"
#include "Sequence/Sequence_AnimCurve.h"
#include "Sequence/Sequence_Class.h"
#include "Sequence/Sequence_EvalNode.h"
#include "Sequence/Sequence_Events.h"
#include "Sequence/Sequence_Track.h"
#include "Sound/Audio_Interface.h"

#include <cmath>
#include <cstring>

// ---------------------------------------------------------------------------
// The path stack

namespace {
// One path shared by all walks. Its contents at a given moment are the key under which instance
// bindings and audio states are stored, so set-up and evaluation have to push the same objects in
// the same order.
SeqTrackPath s_path;
}  // namespace

namespace SequencePathStack {
void Push(const void* object) { s_path.push_back(object); }
void Pop() {
    // Popping an empty path does nothing.
    if (!s_path.empty()) s_path.pop_back();
}
// Compares addresses along the whole path; WalkTracks uses it to notice a sequence that contains
// itself.
bool Contains(const void* object) {
    for (const void* p : s_path)
        if (p == object) return true;
    return false;
}
// Returns the live path, not a snapshot: the reference changes with the next Push or Pop.
const SeqTrackPath& Current() { return s_path; }
int32_t Depth() { return static_cast<int32_t>(s_path.size()); }
}  // namespace SequencePathStack

// ---------------------------------------------------------------------------
// The instance

namespace {
CObjectBase* s_instancePrototype = nullptr;

// Turns a stored id into an instance, giving null for negative ids, unknown ids and instances
// already marked destroyed. Bindings hold ids rather than pointers, so their users go through this
// check each time.
CInstance* LiveInstance(int32_t id) {
    if (id < 0) return nullptr;
    CInstance* instance = Instance_FindById(id);
    return instance && !(instance->m_Instflags & INSTANCE_DESTROYED) ? instance : nullptr;
}
}  // namespace

void Sequence_ForgetInstancePrototype() { s_instancePrototype = nullptr; }

CSequenceInstance::CSequenceInstance() : SequenceBaseObject(OBJECT_KIND_SEQUENCE_INSTANCE) {
    int32_t rows = 0;
    const NativeMethodRow* table = SequenceInstance_Rows(&rows);
    InitNativeStruct(&s_instancePrototype, "SequenceInstance", "SequenceInstancePrototype", table, rows);
}

CSequenceInstance::~CSequenceInstance() {
    // Nodes are collector objects; they go with the instance's last mark.
}

// Keeps alive what the instance refers to: its sequence, its root node, and the bound instances
// with their keyframe data. When the base class returns false, nothing further is marked. The
// sequence and the bound instances are held by number, so they must be looked up before they can
// be marked.
bool CSequenceInstance::Mark(uint32_t* bitmap, int32_t bitCount) {
    if (!CObjectBase::Mark(bitmap, bitCount)) return false;
    if (CSequence* sequence = SequenceManager_GetSequence(m_sequenceIndex)) GC_MarkObject(sequence, false, this, nullptr);
    if (m_root) GC_MarkObject(m_root, false, this, nullptr);
    m_instances.ForEach([&](const SeqTrackPath&, SequenceInstanceBinding& b) {
        if (CInstance* instance = LiveInstance(b.instanceId)) GC_MarkObject(instance, false, this, nullptr);
        if (b.data) GC_MarkObject(b.data, false, this, nullptr);
    });
    return true;
}

void CSequenceInstance::ClearWeakRefs() {
    // Must come before the clear, because the audio states are where the emitter ids are kept.
    FreeEmitters();
    m_audio.Clear();
}

// Pauses the voices that are playing and detaches the bound instances. A second call returns at
// once.
void CSequenceInstance::Pause() {
    if (m_paused) return;
    m_paused = true;
    m_audio.ForEach([](const SeqTrackPath&, SequenceAudioState& a) {
        if (a.voice >= 0 && !Audio_IsPaused(a.voice)) Audio_PauseSound(a.voice);
    });
    SetInstancesAttached(false);
}

// Resumes the voices only; the attachment of instances that Pause removed is not restored in this
// method.
void CSequenceInstance::Play() {
    if (!m_paused) return;
    m_paused = false;
    m_audio.ForEach([](const SeqTrackPath&, SequenceAudioState& a) {
        if (a.voice >= 0 && Audio_IsPaused(a.voice)) Audio_ResumeSound(a.voice);
    });
}

// The flag and the back pointer are always changed together, so an instance with the flag set also
// has its owner.
void CSequenceInstance::SetInstancesAttached(bool attached) {
    m_instances.ForEach([&](const SeqTrackPath&, SequenceInstanceBinding& b) {
        CInstance* instance = LiveInstance(b.instanceId);
        if (!instance) return;
        if (attached) {
            instance->m_Instflags |= INSTANCE_IN_SEQUENCE;
            instance->m_pSequenceInstance = this;
            // The instance now points to this collector object, so the collector has to be told of
            // the new reference.
            GC_WriteBarrier(instance, this);
        } else {
            instance->m_Instflags &= ~INSTANCE_IN_SEQUENCE;
            instance->m_pSequenceInstance = nullptr;
        }
    });
}

// Ends playback but keeps the emitters: only the voice is reset to -1, so the state can be used
// again. FreeEmitters gives up both.
void CSequenceInstance::StopSounds() {
    m_audio.ForEach([](const SeqTrackPath&, SequenceAudioState& a) {
        if (a.voice >= 0) Audio_StopSound(a.voice);
        if (a.emitter >= 0 && Audio_EmitterExists(a.emitter))
            if (CObjectBase* bus = Audio_GetEmitterBus(a.emitter)) Audio_BusClearEmitters(bus);
        a.voice = -1;
    });
}

// Detaches every bound instance, but destroys only those the sequence created itself; an existing
// instance that was bound in by id lives on.
void CSequenceInstance::ReleaseInstances() {
    m_instances.ForEach([](const SeqTrackPath&, SequenceInstanceBinding& b) {
        CInstance* instance = LiveInstance(b.instanceId);
        if (instance) {
            // The links are cut before the destroy command, so the instance no longer refers to
            // this sequence when it is destroyed.
            instance->m_Instflags &= ~(INSTANCE_IN_SEQUENCE | 0x800000u);
            instance->m_pSequenceInstance = nullptr;
            if (b.created) Command_Destroy(instance);
        }
        // The binding stays in the map without an instance. If it names an object, a later
        // SetupInstanceTracks creates a new one for it.
        b.instanceId = -1;
    });
}

// Stops each voice before freeing the emitter it plays on. The entries stay in the map with both
// ids at -1.
void CSequenceInstance::FreeEmitters() {
    m_audio.ForEach([](const SeqTrackPath&, SequenceAudioState& a) {
        if (a.emitter >= 0 && Audio_EmitterExists(a.emitter)) {
            if (a.voice >= 0) Audio_StopSound(a.voice);
            Audio_FreeEmitter(a.emitter);
        }
        a.voice = -1;
        a.emitter = -1;
    });
}

void CSequenceInstance::FreeParticleSystems() {
    m_particles.ForEach([](int32_t, int32_t system) {
        if (system != -1) ParticleSystem_Destroy(system);
    });
    // Both maps are replaced together, so no key remains for a system that has been destroyed.
    m_particles = SeqIntMap<int32_t>{8};
    m_particleKeys = SeqIntMap<const void*>{8};
}

// Prints once per instance, since the same cycle would otherwise be reported again on each walk
// that meets it.
void CSequenceInstance::ReportCycle(const CSequence* sequence) {
    if (m_cycleReported) return;
    m_cycleReported = true;
    Console_Output("Sequence instance %d: sequence %d already plays on this path, not entered again\n", m_id,
                   sequence ? sequence->m_index : -1);
}

// ---------------------------------------------------------------------------
// Setting up instance and audio tracks

namespace {

// Calls visit(track) for every track of a list and its sub-tracks, entering
// the sequences that sequence-track keyframes name (never one already on the
// path). The path stack holds each track's path during its visit.
// The data of a keyframe's channels of one type, in the map's order. Taken
// before a visit, which can create instances whose events replace the map.
void DataOfType(const SequenceKeyframe* key, int32_t type, std::vector<SequenceKeyframeData*>* out) {
    // Clears the output first, so callers can reuse one vector from key to key. The pointers are
    // borrowed from the keyframe.
    out->clear();
    key->m_channels.ForEach([&](int32_t, SequenceKeyframeData* data) {
        if (data && data->m_type == type) out->push_back(data);
    });
}

template <class Visit>
void WalkTracks(CSequenceInstance* owner, SequenceTrack* first, Visit&& visit) {
    // Local to each call on purpose: the recursion below runs while this list is being iterated,
    // and a shared list would be overwritten by the inner walk.
    std::vector<SequenceKeyframeData*> nestedData;
    for (SequenceTrack* track = first; track; track = track->m_next) {
        PathScope trackScope(track);
        // The order is the track itself, then the sequences its keyframes name, then its child
        // tracks.
        visit(track);
        if (track->m_type == SEQ_TRACK_SEQUENCE) {
            // A linked track takes its keyframes from the end of its link chain, while the path
            // holds the track itself. Two tracks linked to the same keyframes therefore still get
            // separate bindings.
            SequenceKeyframeStore* store = track->LinkChainEnd()->m_store;
            for (int32_t k = 0; store && k < store->GetKeyframeCount(); ++k) {
                SequenceKeyframe* key = store->At(k);
                DataOfType(key, SEQ_TRACK_SEQUENCE, &nestedData);
                for (SequenceKeyframeData* data : nestedData) {
                    CSequence* nested =
                        SequenceManager_GetSequence(static_cast<SequenceSequenceKeyframeData*>(data)->m_sequenceIndex);
                    if (!nested) continue;
                    // Tested before the nested sequence is pushed. If A holds a track naming B and
                    // B one naming A, the walk enters B, finds A already on the path, reports it
                    // and goes on, which ends the recursion.
                    if (SequencePathStack::Contains(nested)) {
                        owner->ReportCycle(nested);
                        continue;
                    }
                    // Keyframe, data and sequence all join the path, so one sequence named by two
                    // keyframes is set up twice, each time under its own key.
                    PathScope a(key), b(data), c(nested);
                    WalkTracks(owner, nested->m_trackHead, visit);
                }
            }
        }
        // The parent track is still on the path here, so a child's key contains its whole
        // ancestry.
        if (track->m_childHead) WalkTracks(owner, track->m_childHead, visit);
    }
}

// A layer of -1 means there is none, and the instance is created at depth 0 instead. The owner is
// handed to the create command in both cases.
CInstance* CreateFor(int32_t object, int32_t layer, CSequenceInstance* owner) {
    return layer == -1 ? Command_CreateAtDepth(object, 0, owner, nullptr, 0.0f, 0.0f)
                       : Command_CreateOnLayer(object, layer, owner, nullptr, 0.0f, 0.0f);
}

}  // namespace

// Works in two ways. With object -1 it fills in what is missing: it creates an instance for each
// keyframe data without a binding and for bindings still waiting for one. With an object index it
// rebinds the keyframes that name this object to the replacement, and handles the remaining
// keyframes as in the first way.
void CSequenceInstance::SetupInstanceTracks(SequenceTrack* first, int32_t object, int32_t replacement, int32_t layer) {
    // One list is enough for the whole walk, because WalkTracks enters nested sequences only after
    // a visit has returned.
    std::vector<SequenceKeyframeData*> keyData;
    WalkTracks(this, first, [&](SequenceTrack* track) {
        if (track->m_type != SEQ_TRACK_INSTANCE) return;
        SequenceKeyframeStore* store = track->LinkChainEnd()->m_store;
        for (int32_t k = 0; store && k < store->GetKeyframeCount(); ++k) {
            SequenceKeyframe* key = store->At(k);
            DataOfType(key, SEQ_TRACK_INSTANCE, &keyData);
            for (SequenceKeyframeData* raw : keyData) {
                auto* data = static_cast<SequenceInstanceKeyframeData*>(raw);
                // Data with object -1 names no object and gets no binding.
                if (data->m_objectIndex == -1) continue;
                PathScope a(key), b(data);
                const SeqTrackPath& path = SequencePathStack::Current();
                SequenceInstanceBinding* b0 = m_instances.Find(path);
                if (object != -1 && object == data->m_objectIndex) {
                    if (b0) {
                        // Only an instance the sequence made is destroyed; one supplied from
                        // outside is simply unbound.
                        if (b0->created)
                            if (CInstance* made = LiveInstance(b0->instanceId)) Command_Destroy(made);
                        m_instances.Erase(path);
                    }
                    SequenceInstanceBinding fresh;
                    fresh.data = data;
                    // Values below 10000 are object indices, others are instance ids. A
                    // replacement of 12 stores the object and creates nothing yet; a later call
                    // with object -1 makes the instance. A replacement of 100005 binds that
                    // existing instance directly.
                    if (replacement < 10000) {
                        fresh.objectIndex = replacement;
                        fresh.created = true;
                    } else {
                        fresh.instanceId = replacement;
                    }
                    m_instances.Insert(path, fresh);
                } else if (b0) {
                    // A binding that names an object but has no instance is one left by a
                    // replacement or emptied by ReleaseInstances.
                    if (b0->objectIndex != -1 && b0->instanceId == -1) {
                        if (CInstance* made = CreateFor(b0->objectIndex, layer, this)) {
                            b0 = m_instances.Find(path);  // creation may have run scripts
                            // The binding is looked up again and may be gone, in which case the
                            // new instance is not recorded.
                            if (b0) b0->instanceId = made->i_id;
                            GC_WriteBarrier(this, made);
                        }
                    }
                } else {
                    CInstance* made = CreateFor(data->m_objectIndex, layer, this);
                    SequenceInstanceBinding fresh;
                    fresh.data = data;
                    fresh.instanceId = made ? made->i_id : -1;
                    // Marks the instance as the sequence's own, so ReleaseInstances will destroy
                    // it. The binding is stored even if the creation failed, with instance id -1.
                    fresh.created = true;
                    m_instances.Insert(SequencePathStack::Current(), fresh);
                    if (made) GC_WriteBarrier(this, made);
                }
            }
        }
    });
}

// Reserves one emitter for each audio keyframe data that has a sound, under its full path. No
// sound is started here.
void CSequenceInstance::SetupAudioTracks(SequenceTrack* first) {
    WalkTracks(this, first, [&](SequenceTrack* track) {
        if (track->m_type != SEQ_TRACK_AUDIO) return;
        SequenceKeyframeStore* store = track->LinkChainEnd()->m_store;
        for (int32_t k = 0; store && k < store->GetKeyframeCount(); ++k) {
            SequenceKeyframe* key = store->At(k);
            key->m_channels.ForEach([&](int32_t, SequenceKeyframeData* raw) {
                if (!raw || raw->m_type != SEQ_TRACK_AUDIO) return;
                if (static_cast<SequenceAudioKeyframeData*>(raw)->m_soundIndex == -1) return;
                PathScope a(key), b(raw);
                // A path that already has a state keeps it, so a repeated set-up does not create a
                // second emitter.
                if (m_audio.Find(SequencePathStack::Current())) return;
                const int32_t emitter = Audio_CreateEmitter();
                // Nothing is stored when no emitter could be made, so another set-up call would
                // try this path again.
                if (emitter < 0) return;
                SequenceAudioState state;
                state.emitter = emitter;
                m_audio.Insert(SequencePathStack::Current(), state);
            });
        }
    });
}

// ---------------------------------------------------------------------------
// The table

namespace {
// The position in this table is the instance's id, and a null entry is a free slot. Entries are
// never moved, since that would change ids held by layer elements.
std::vector<CSequenceInstance*> s_instances;  // capacity = size
int32_t s_liveInstances = 0;
}  // namespace

CSequenceInstance* SequenceManager::NewInstance() {
    auto* instance = new CSequenceInstance();
    // Grows only when every slot is taken, doubling from 1 to 2, 4, 8. With four live instances in
    // four slots, the fifth enlarges the table to 8 and gets id 4.
    if (s_liveInstances == static_cast<int32_t>(s_instances.size()))
        s_instances.resize(s_instances.empty() ? 1 : s_instances.size() * 2, nullptr);
    for (size_t slot = 0; slot < s_instances.size(); ++slot) {
        // The lowest free slot is taken, so the id of a freed instance is given out again.
        if (s_instances[slot]) continue;
        s_instances[slot] = instance;
        instance->m_id = static_cast<int32_t>(slot);
        ++s_liveInstances;
        // As a root the instance survives collection until FreeInstance or FreeAll removes it.
        GC_AddRoot(instance);
        return instance;
    }
    // Reached only if the live count and the table disagree, as the growth above otherwise leaves
    // a free slot.
    delete instance;
    return nullptr;
}

// Releases what the instance holds, then its slot, and last its root. The object itself is not
// deleted here but left to the collector, so pointers to it can outlast this call; they see an id
// of -1.
void SequenceManager::FreeInstance(CSequenceInstance* instance) {
    if (!instance) return;
    instance->ReleaseInstances();
    instance->FreeEmitters();
    instance->FreeParticleSystems();
    for (CSequenceInstance*& slot : s_instances) {
        if (slot != instance) continue;
        slot = nullptr;
        --s_liveInstances;
        break;
    }
    instance->m_id = -1;
    GC_RemoveRoot(instance);
}

// Negative ids, ids past the table and freed slots all give null, so an element without an
// instance can pass its -1 directly.
CSequenceInstance* SequenceManager::GetInstance(int32_t id) {
    return id >= 0 && static_cast<size_t>(id) < s_instances.size() ? s_instances[static_cast<size_t>(id)] : nullptr;
}

int32_t SequenceManager::InstanceCapacity() { return static_cast<int32_t>(s_instances.size()); }

void SequenceManager::AttachSequence(CSequenceInstance* instance, CSequence* sequence) {
    if (!instance || !sequence) return;
    instance->m_sequenceIndex = sequence->m_index;
    // Only an index is stored, yet Mark follows it to the sequence, so for the collector this is a
    // reference like any other.
    GC_WriteBarrier(instance, sequence);
}

// Empties the instance table before the sequence assets, so no table entry is left that names a
// freed sequence. After it, ids start from 0 again.
void SequenceManager::FreeAll() {
    for (CSequenceInstance*& slot : s_instances) {
        if (!slot) continue;
        slot->m_id = -1;
        GC_RemoveRoot(slot);
        slot = nullptr;
    }
    s_instances.clear();
    s_liveInstances = 0;
    SequenceAssets::FreeAll();
}

void SequenceManager::Shutdown() {
    FreeAll();
    AnimCurveManager::FreeAll();
}

// Adds one layer at depth 0 holding an element for each index that has a sequence; other indices
// are passed over.
void SequenceManager::AddRoomSequenceElements(CRoom* room, const int32_t* indices, int32_t count) {
    if (!room || count <= 0) return;
    CLayer* layer = CLayerManager::AddLayer(room, 0, "Sequence");
    if (!layer) return;
    CLayerManager::SetDataMaxLayerId(layer->m_id);
    for (int32_t i = 0; i < count; ++i) {
        const int32_t index = indices[i];
        if (!SequenceManager_GetSequence(index)) continue;
        CLayerSequenceElement* element = CLayerManager::GetNewSequenceElement();
        element->m_sequenceIndex = index;
        // No instance exists yet. UpdateOnLayer does nothing for the element until it is given
        // one.
        element->m_instanceIndex = -1;
        CLayerManager::AddElement(room, layer, element, false);
    }
}

// ---------------------------------------------------------------------------
// The update

namespace {
void UpdateOnLayer(CLayerSequenceElement* element, CLayer* layer, int32_t flags);
}  // namespace

// Moves and evaluates all playing sequences first and runs the collected handlers afterwards,
// messages before moments. Handlers therefore see every head already at its new position. Without
// a room the lists are just emptied.
void SequenceManager::UpdateAll(CRoom* room) {
    SequenceEvents_BeginUpdate();
    if (room) {
        // The count is read on each pass, because setting up a sequence can run scripts that
        // change the list.
        for (int32_t i = 0; i < room->m_playingSequences.m_count; ++i) {
            CLayer* layer = nullptr;
            CLayerElementBase* e = CLayerManager::GetElementFromID(room, room->m_playingSequences.m_items[i], &layer);
            if (e && e->m_type == LAYER_ELEMENT_SEQUENCE)
                UpdateOnLayer(static_cast<CLayerSequenceElement*>(e), layer, 0);
        }
    }
    SequenceEvents_DispatchMessages();
    SequenceEvents_DispatchMoments();
}

// Updates one element outside the room's loop. It neither empties nor sends the event lists; that
// belongs to UpdateAll.
void SequenceManager::UpdateElement(CRoom* room, CLayerSequenceElement* element, int32_t flags) {
    CLayer* layer = nullptr;
    if (room && element) CLayerManager::GetElementFromID(room, element->m_id, &layer);
    UpdateOnLayer(element, layer, flags);
}

namespace {

// The matrix that places the sequence's origin at the element (its scale,
// angle and position, and the layer's offset): the identity when none of
// them moves it, else `placed`, made there.
const Matrix* RootMatrix(Matrix* placed, const CSequence* sequence, const CLayerSequenceElement* element, float lx,
                         float ly) {
    static const Matrix kIdentity = [] {
        Matrix m;
        Matrix_Identity(&m);
        return m;
    }();
    if (sequence->m_xorigin == 0.0f && sequence->m_yorigin == 0.0f && element->m_x == 0.0f && element->m_y == 0.0f &&
        element->m_angle == 0.0f && element->m_xscale == 1.0f && element->m_yscale == 1.0f && lx == 0.0f &&
        ly == 0.0f)
        return &kIdentity;
    // The order matters: move the origin to zero, scale, rotate, then move to the element plus the
    // layer offset. With origin x 10, scale 2, no angle, element x 100 and layer offset 5, the
    // point x 15 becomes 5, then 10, then 115, and the origin itself lands on 105.
    Matrix step, product;
    Matrix_Identity(&step);
    step.m[12] = -sequence->m_xorigin;
    step.m[13] = -sequence->m_yorigin;
    Matrix scale;
    Matrix_Identity(&scale);
    scale.m[0] = element->m_xscale;
    scale.m[5] = element->m_yscale;
    Matrix_Multiply(&product, step, scale);
    Matrix rotation;
    Matrix_BuildRotationZ(&rotation, element->m_angle);
    Matrix_Multiply(placed, product, rotation);
    Matrix_Identity(&step);
    step.m[12] = element->m_x + lx;
    step.m[13] = element->m_y + ly;
    Matrix_Multiply(&product, *placed, step);
    *placed = product;
    return placed;
}

// UpdateElement with the element's layer already found (null for none).
void UpdateOnLayer(CLayerSequenceElement* element, CLayer* layer, int32_t flags) {
    CSequenceInstance* instance = element ? SequenceManager::GetInstance(element->m_instanceIndex) : nullptr;
    if (!instance) return;
    const bool evaluateOnly = (flags & 1) != 0;
    // Skips an unchanged element that would not move. A paused instance that has not started still
    // passes, so that its tracks are set up. A nonzero change mask forces an evaluation even when
    // paused or finished, but the head then stays where it is.
    if (element->m_changedMask == 0 &&
        (evaluateOnly || (instance->m_paused && instance->m_started) || instance->m_finished))
        return;
    // The frame rate is read once, and only where it is needed.
    double fps = -1.0;
    const auto rate = [&fps] {
        if (fps < 0.0) fps = FrameClock_GetFPS();
        return fps;
    };
    instance->m_wrapped = false;
    CSequence* sequence = SequenceManager::GetSequence(instance->m_sequenceIndex);
    if (!instance->m_started) {
        if (sequence) {
            // The sequence is the first path entry here just as it is for EvaluateTracks below, so
            // that the stored keys match. It also lets the walk notice a nested track naming this
            // same sequence.
            PathScope scope(sequence);
            instance->SetupInstanceTracks(sequence->m_trackHead, -1, -1, layer ? layer->m_id : -1);
            instance->SetupAudioTracks(sequence->m_trackHead);
        }
        // Set even when there is no sequence, so the set-up happens once per instance.
        instance->m_started = true;
        // Making instances may have run scripts.
        sequence = SequenceManager::GetSequence(instance->m_sequenceIndex);
    }
    if (!sequence) return;
    // Saved before the head moves: the keyframes crossed in this step lie between this value and
    // the new head. If the head does not advance, both start out equal.
    instance->m_lastHeadPosition = instance->m_headPosition;
    const bool advance = !evaluateOnly && !instance->m_paused && !instance->m_finished;
    if (advance) {
        const float step = sequence->m_playbackSpeedType == 1
                               ? sequence->m_playbackSpeed
                               : static_cast<float>(sequence->m_playbackSpeed / (rate() > 0.0 ? rate() : 1.0));
        // Direction and speed scale multiply the step. From head 10, with direction -1, scale 2
        // and a step of 0.5, the new head is 9. The fused form rounds once, so a separate multiply
        // and add could give slightly different heads.
        instance->m_headPosition =
            std::fma(instance->m_headDirection * instance->m_speedScale, step, instance->m_headPosition);
    }
    bool finished = false, wrapped = false;
    // A looping head within the length needs no wrap.
    const float length = sequence->m_length;
    // Everything else goes through the wrap: other loop modes, a length of zero and heads outside
    // the range. With length 60, a head of 59.5 skips it and one of exactly 60 does not.
    if (!(sequence->m_loopmode == SEQ_PLAY_LOOP && length > 0.0f && instance->m_headPosition >= 0.0f &&
          instance->m_headPosition < length))
        Sequence_WrapHeadPosition(sequence, &instance->m_headPosition, &instance->m_headDirection, &finished,
                                  &wrapped);
    instance->m_wrapped = wrapped;

    instance->m_element = element;
    // True only on a step that moves the head, which is also the condition for collecting events
    // below.
    instance->m_collecting = advance;
    const float lx = layer ? layer->m_xoffset : 0.0f, ly = layer ? layer->m_yoffset : 0.0f;
    instance->m_layerOffset = lx != 0.0f || ly != 0.0f;
    // In this case the evaluation needs neither the path nor a root matrix, and both are left out.
    if (instance->LeavesOnly(sequence->m_trackHead)) {
        instance->EvaluateLeaves(element, sequence, instance->m_headPosition, instance->m_lastHeadPosition,
                                 instance->m_headDirection);
    } else {
        PathScope scope(sequence);
        Matrix placed;
        const Matrix* root = RootMatrix(&placed, sequence, element, lx, ly);
        instance->EvaluateTracks(element, sequence, &instance->m_root, instance, root->m, nullptr,
                                 instance->m_headPosition, instance->m_lastHeadPosition, instance->m_headDirection,
                                 sequence->m_trackHead, false);
    }
    // A sequence without message or moment keyframes has nothing to collect.
    const auto hasKeys = [](const SequenceKeyframeStore* store) { return store && store->GetKeyframeCount() > 0; };
    // A paused or merely re-evaluated sequence does not collect, so no keyframe fires again while
    // the head stands still.
    if (advance && hasKeys(sequence->m_messageEventKeyframes))
        SequenceEvents_CollectMessages(instance, sequence, element->m_id, static_cast<float>(rate()));
    if (advance && hasKeys(sequence->m_momentKeyframes))
        SequenceEvents_CollectMoments(instance, sequence, static_cast<float>(rate()));
    // Comes after collecting, so keyframes crossed on the last step are still sent. The emitters
    // are kept; only the voices stop.
    if (finished) {
        instance->SetInstancesAttached(false);
        instance->StopSounds();
    }
    // Stored last, so the finishing step is evaluated in full. From then on DispatchEvent passes
    // the instance over, and updates return early unless the element changes.
    instance->m_finished = finished;
    element->m_changedMask = 0;
}

}  // namespace
