// Track classes.
//   ---- Names of types and properties
//   ---- Ids, construction and marking
//   ---- Links and keyframe counts
//   ---- Frames of sprite-frames tracks
//   ---- Audio tracks and their bus
#include "Sequence/Sequence_Track.h"

#include "Base/VM_ExecError.h"
#include "Base/Debug_Console.h"
#include "Instance/Instance_GC.h"
#include "Sequence/Sequence_AnimCurve.h"
#include "Sequence/Sequence_Struct.h"
#include "Sound/Audio_Interface.h"
#include "Sound/Audio_Structs.h"

#include <algorithm>
#include <cstring>
#include <iterator>

// ---------------------------------------------------------------------------
// Names of types and properties

namespace {

// Turns type and property names into numbers, builds tracks and keeps them findable by id, follows
// links between them and fills the effect slots of audio tracks. SequenceTrack_Create picks the
// class; the base constructor then takes the next id, registers the track in s_tracks, makes a
// keyframe store where the type has one and binds the script class through s_trackPrototypes.
// Links are held as ids and resolved through s_tracks when first needed. Release takes the track
// out of that table again, and the Mark methods must reach each collected object a track refers
// to.
struct TypeName {
    int32_t type;
    const char* name;
};
// SequenceTrack_Create also relies on these rows: a type without a class of its own is created
// only if it has a name here, so a new plain type needs a row.
constexpr TypeName kTypeNames[] = {
    {SEQ_TRACK_GRAPHIC, "GraphicTrack"},
    {SEQ_TRACK_AUDIO, "AudioTrack"},
    {SEQ_TRACK_REAL, "RealTrack"},
    {SEQ_TRACK_COLOUR, "ColourTrack"},
    {SEQ_TRACK_BOOL, "BoolTrack"},
    {SEQ_TRACK_STRING, "StringTrack"},
    {SEQ_TRACK_SEQUENCE, "SequenceTrack"},
    {SEQ_TRACK_CLIPMASK, "ClipMaskTrack"},
    {SEQ_TRACK_CLIPMASK_MASK, "ClipMask_Mask"},
    {SEQ_TRACK_CLIPMASK_SUBJECT, "ClipMask_Subject"},
    {SEQ_TRACK_GROUP, "GroupTrack"},
    {SEQ_TRACK_SPRITEFRAMES, "SpriteFramesTrack"},
    {SEQ_TRACK_INSTANCE, "InstanceTrack"},
    {SEQ_TRACK_TEXT, "TextTrack"},
    {SEQ_TRACK_PARTICLE, "ParticleTrack"},
    {SEQ_TRACK_AUDIOEFFECT, "AudioEffectTrack"},
};

struct PropertyName {
    const char* name;
    int32_t property;
};
// Several spellings may share a number: "rotation" and "image_angle" both give 8. The numbers must
// agree with SequenceTrackProperty, and since the walk uses them as bit positions in a 64-bit
// mask, they must stay below 64.
constexpr PropertyName kPropertyNames[] = {
    {"gain", 5},
    {"pitch", 6},
    {"falloff", 7},
    {"rotation", 8},
    {"image_angle", 8},
    {"blend_add", 9},
    {"blend_multiply", 10},
    {"image_blend", 10},
    {"mask", 12},
    {"subject", 13},
    {"position", 14},
    {"scale", 15},
    {"origin", 16},
    {"image_speed", 17},
    {"image_index", 18},
    {"frameSize", 20},
    {"frame_size", 20},
    {"characterSpacing", 21},
    {"character_spacing", 21},
    {"lineSpacing", 22},
    {"line_spacing", 22},
    {"paragraphSpacing", 23},
    {"paragraph_spacing", 23},
    {"texteffect_thickness", 24},
    {"texteffect_coreColour", 25},
    {"texteffect_glowStart", 26},
    {"texteffect_glowEnd", 27},
    {"texteffect_glowColour", 28},
    {"texteffect_outlineDist", 29},
    {"texteffect_outlineColour", 30},
    {"textEffect_shadowSoftness", 31},
    {"textEffect_shadowOffset", 32},
    {"textEffect_shadowColour", 33},
    {"audioEffect_bus", 34},
    {"audioEffect_bitcrusher", 35},
    {"audioEffect_compressor", 36},
    {"audioEffect_delay", 37},
    {"audioEffect_gain", 38},
    {"audioEffect_hishelf", 39},
    {"audioEffect_hpf2", 40},
    {"audioEffect_loshelf", 41},
    {"audioEffect_lpf2", 42},
    {"audioEffect_peakeq", 43},
    {"audioEffect_reverb1", 44},
    {"audioEffect_tremolo", 45},
};

}  // namespace

// Exact, case-sensitive match. A null name and an unknown one both give 0.
int32_t SequenceTrack_TypeOfName(const char* name) {
    if (!name) return 0;
    for (const TypeName& row : kTypeNames)
        if (std::strcmp(row.name, name) == 0) return row.type;
    return 0;
}

// The result is a string literal, so the caller must not free it. Null is how SequenceTrack_Create
// recognises a type that does not exist.
const char* SequenceTrack_NameOfType(int32_t type) {
    for (const TypeName& row : kTypeNames)
        if (row.type == type) return row.name;
    return nullptr;
}

int32_t SequenceTrack_PropertyOfName(const char* name) {
    if (!name) return 0;
    for (const PropertyName& row : kPropertyNames)
        if (std::strcmp(row.name, name) == 0) return row.property;
    return 0;
}

// ---------------------------------------------------------------------------
// Ids, construction and marking

namespace {

// The map holds plain pointers and marks nothing, so being listed does not keep a track alive. An
// entry must go before its track is deleted, which is the work of Release.
struct TrackTable {
    // Only ever counts up, so the id of a dead track is not handed out again and a link to it
    // cannot land on a newer track. The first id is 0, a valid id.
    int32_t nextId = 0;
    SeqIntMap<SequenceTrack*> byId{8};
};
TrackTable s_tracks;

// One slot per script class, not per track type: types without a class of their own, such as audio
// and group, share the slot "track".
struct TrackPrototypes {
    CObjectBase* track = nullptr;
    CObjectBase* real = nullptr;
    CObjectBase* colour = nullptr;
    CObjectBase* clipMask = nullptr;
    CObjectBase* audioEffect = nullptr;
};
TrackPrototypes s_trackPrototypes;

// The range test needs the types from graphic to sequence to stay consecutive; one inserted
// between them gets a store too. For other types m_store stays null, so readers must test it.
bool HasStore(int32_t type) {
    return (type >= SEQ_TRACK_GRAPHIC && type <= SEQ_TRACK_SEQUENCE) || type == SEQ_TRACK_SPRITEFRAMES ||
           type == SEQ_TRACK_INSTANCE || type == SEQ_TRACK_TEXT || type == SEQ_TRACK_PARTICLE ||
           type == SEQ_TRACK_AUDIOEFFECT;
}

}  // namespace

SequenceTrack::SequenceTrack(int32_t type)
    : SequenceBaseObject(OBJECT_KIND_TRACK), m_id(s_tracks.nextId++), m_type(type) {
    s_tracks.byId.Insert(m_id, this);
    if (HasStore(type)) {
        m_store = SequenceKeyframeStore_Create(type);
        GC_WriteBarrier(this, m_store);
    }
    // Within this constructor the virtual call reaches the base version even for a derived class,
    // so the clip mask's constructor calls InitPrototype again. m_type must be set by now, as it
    // selects the rows.
    InitPrototype();
}

// The collector finds a track dead on the main thread (ClearWeakRefs) and
// may delete it on its freeing thread: the track leaves the id map and the
// curve table there, so that the destructor touches no shared table.
void SequenceTrack::Release() {
    // Runs from ClearWeakRefs and again from the destructor; the second call must do nothing.
    if (m_released) return;
    m_released = true;
    Sequence_NoteEdit();  // links to it now lead nowhere
    // Removes the entry only if it is this track's own, so another track under the same id would
    // stay listed.
    if (s_tracks.byId.Get(m_id) == this) s_tracks.byId.Remove(m_id);
    // The list keeps its pointers afterwards, so m_released is what stops the curves from being
    // freed twice.
    for (AnimationCurve* curve : m_ownedCurves) AnimCurveManager::FreeCurve(curve);
}

SequenceTrack::~SequenceTrack() { Release(); }

void SequenceTrack::ClearWeakRefs() {
    Release();
    CObjectBase::ClearWeakRefs();
}

void SequenceTrack::InitPrototype() {
    int32_t rows = 0;
    const NativeMethodRow* table = SequenceStruct_TrackRows(m_type, &rows);
    switch (m_type) {
    case SEQ_TRACK_REAL:
        InitNativeStruct(&s_trackPrototypes.real, "SequenceRealTrack", "SequenceRealTrackPrototype", table, rows);
        break;
    case SEQ_TRACK_COLOUR:
        InitNativeStruct(&s_trackPrototypes.colour, "SequenceColourTrack", "SequenceColourPrototype", table, rows);
        break;
    case SEQ_TRACK_AUDIOEFFECT:
        InitNativeStruct(&s_trackPrototypes.audioEffect, "SequenceAudioEffectTrack",
                         "SequenceAudioEffectTrackPrototype", table, rows);
        break;
    default:
        // The shared plain-track class always takes the plain rows: a clip
        // mask passes through here too before it binds its own class.
        table = SequenceStruct_TrackRows(SEQ_TRACK_GROUP, &rows);
        InitNativeStruct(&s_trackPrototypes.track, "SequenceTrack", "SequenceTrackPrototype", table, rows);
        break;
    }
}

void SequenceClipMaskTrack::InitPrototype() {
    int32_t rows = 0;
    const NativeMethodRow* table = SequenceStruct_TrackRows(SEQ_TRACK_CLIPMASK, &rows);
    InitNativeStruct(&s_trackPrototypes.clipMask, "SequenceClipMaskTrack", "SequenceClipMaskTrackPrototype", table,
                     rows);
}

// A reference added to the track must be marked here as well, or the collector may take its object
// while the track still points to it. The siblings m_prev and m_next need no line: they are
// reached through m_parent, whose own Mark walks the whole child list.
bool SequenceTrack::Mark(uint32_t* bitmap, int32_t bitCount) {
    if (!CObjectBase::Mark(bitmap, bitCount)) return false;
    for (AnimationCurve* curve : m_ownedCurves) GC_MarkObject(curve, false, this, nullptr);
    if (m_parent) GC_MarkObject(m_parent, false, this, nullptr);
    for (SequenceTrack* child = m_childHead; child; child = child->m_next) GC_MarkObject(child, false, this, nullptr);
    if (m_store) GC_MarkObject(m_store, false, this, nullptr);
    if (m_linkTarget) GC_MarkObject(m_linkTarget, false, this, nullptr);
    return true;
}

void SequenceTrack::AddModifier(int32_t kind, int32_t targetId) {
    Sequence_NoteEdit();
    // Made on first use: while m_modifiers is null, LinkChainEnd returns the track itself without
    // a search.
    if (!m_modifiers) m_modifiers = std::make_unique<SeqIntMap<TrackModifier>>(8);
    m_modifiers->Insert(kind, TrackModifier{kind, targetId});
}

// Adding A, B and then C gives the list C, B, A, with A as the tail. The child must not be in a
// list already, because its old neighbours are not unlinked.
void SequenceTrack::AddChild(SequenceTrack* child) {
    Sequence_NoteEdit();
    child->m_parent = this;
    child->m_prev = nullptr;
    child->m_next = m_childHead;
    if (m_childHead) m_childHead->m_prev = child;
    m_childHead = child;
    // Only the first child sets the tail; later ones go in front of it.
    if (!m_childTail) m_childTail = child;
    GC_WriteBarrier(this, child);
    // The child now refers to its parent too, so the collector is told of both directions.
    GC_WriteBarrier(child, this);
}

// The track takes ownership and Release frees the curve, so a curve may be added once and to one
// track only.
void SequenceTrack::AddOwnedCurve(AnimationCurve* curve) {
    m_ownedCurves.push_back(curve);
    GC_WriteBarrier(this, curve);
}

// The class must fit the type, because other code casts by m_type alone: AssignEffects treats a
// child of the audio-effect type as a SequenceAudioEffectTrack.
SequenceTrack* SequenceTrack_Create(int32_t type) {
    switch (type) {
    case SEQ_TRACK_REAL: return new SequenceRealTrack();
    case SEQ_TRACK_COLOUR: return new SequenceColourTrack();
    case SEQ_TRACK_AUDIOEFFECT: return new SequenceAudioEffectTrack();
    case SEQ_TRACK_AUDIO: return new SequenceAudioTrack();
    case SEQ_TRACK_CLIPMASK: return new SequenceClipMaskTrack();
    default: return SequenceTrack_NameOfType(type) ? new SequenceTrack(type) : nullptr;
    }
}

SequenceTrack* SequenceTrack_FindById(int32_t id) { return s_tracks.byId.Get(id); }
int32_t SequenceTrack_NextId() { return s_tracks.nextId; }
void Sequence_ForgetTrackPrototypes() { s_trackPrototypes = TrackPrototypes{}; }

// ---------------------------------------------------------------------------
// Links and keyframe counts

SequenceTrack* SequenceTrack::GetLinkedTrack() {
    if (!m_modifiers) return nullptr;
    const TrackModifier* link = m_modifiers->Find(SEQ_MODIFIER_LINK);
    if (!link) return nullptr;
    // The cached target counts only while its id matches the modifier, so a changed link leads to
    // a new lookup.
    if (m_linkTarget && m_linkTarget->m_id == link->targetId) return m_linkTarget;
    // A miss is not remembered: the lookup is repeated on each call, so a link may be set before
    // its target exists and starts to work once the target is registered.
    m_linkTarget = SequenceTrack_FindById(link->targetId);
    if (m_linkTarget) GC_WriteBarrier(this, m_linkTarget);
    return m_linkTarget;
}

// With links 3 to 5 to 9 the result is track 9. A link whose target is not found ends the chain at
// the track holding it. Any loop gives the starting track, even one it is not part of: 3 to 5 to 9
// to 5 returns 3.
SequenceTrack* SequenceTrack::FollowLinks() {
    // The tracks met so far: a chain is short, so a small array serves and
    // longer chains spill into a list.
    SequenceTrack* metSmall[16];
    int32_t metCount = 0;
    std::vector<SequenceTrack*> metLarge;
    const auto met = [&](const SequenceTrack* track) {
        // metCount goes on past 16, so it is capped here; below 16 it keeps the search out of the
        // unset entries.
        const int32_t small = std::min(metCount, 16);
        return track == this || std::find(metSmall, metSmall + small, track) != metSmall + small ||
               std::find(metLarge.begin(), metLarge.end(), track) != metLarge.end();
    };
    for (SequenceTrack* at = this;;) {
        SequenceTrack* next = at->GetLinkedTrack();
        if (!next) return at;
        if (met(next)) {
            if (!m_loopLogged) {
                m_loopLogged = true;
                LogConsole.Output("Sequence track %d: its links come back on themselves; it uses its own keyframes\n",
                                  m_id);
            }
            return this;
        }
        if (metCount < 16)
            metSmall[metCount] = next;
        else
            metLarge.push_back(next);
        ++metCount;
        at = next;
    }
}

int32_t SequenceTrack::GetKeyframeCount() {
    const SequenceTrack* end = LinkChainEnd();
    // The chain's end is never null but may be a track without a store, which counts as no
    // keyframes.
    return end->m_store ? end->m_store->GetKeyframeCount() : 0;
}

// ---------------------------------------------------------------------------
// Frames of sprite-frames tracks

float SequenceTrack::GetFrameAt(float head) const {
    const SequenceKeyframeStore* store = m_store;
    if (!store || store->GetKeyframeCount() == 0) return -1.0f;
    const int32_t n = store->GetKeyframeCount();
    int32_t low = 0;
    int32_t found = -1;
    if (n > 1) {
        int32_t high = n, mid = n / 2;
        for (;;) {
            if (store->Covers(mid, head)) {
                found = mid;
                break;
            }
            // With starts 0, 10 and 20 and lengths of 5, head 22 tries keyframe 1, moves low to 1
            // and finds keyframe 2. Head 7 moves high to 1 and leaves the loop with low at 0.
            if (store->At(mid)->m_frame > head)
                high = mid;
            else
                low = mid;
            mid = (low + high) / 2;
            if (mid == low) break;
        }
    }
    if (found < 0) {
        // Keyframe 0 may not have been tried yet, either because it is the only one or because the
        // loop stopped on reaching low. For head 7 above it does not cover the head, so the result
        // is -1.
        if (!store->Covers(low, head)) return -1.0f;
        found = low;
    }
    const SequenceKeyframe* k = store->At(found);
    const SequenceKeyframe* next = found + 1 < n ? store->At(found + 1) : nullptr;
    // A keyframe without an occupied channel counts as one without data.
    const auto* a = static_cast<const SequenceSpriteFramesKeyframeData*>(k->FirstChannel());
    const auto* b = next ? static_cast<const SequenceSpriteFramesKeyframeData*>(next->FirstChannel()) : nullptr;
    if (!a) return b ? static_cast<float>(b->m_imageIndex) : -1.0f;
    const auto ia = static_cast<float>(a->m_imageIndex);
    // Keyframes at 10 and 20 with images 2 and 6 give, at head 15, 2 + 5 / 10 * 4 = 4.
    if (b) return ia + (head - k->m_frame) / (next->m_frame - k->m_frame) * (static_cast<float>(b->m_imageIndex) - ia);
    float end = k->m_frame + k->m_length;
    // Without a next image the index rises by one over the keyframe's length: start 10, length 4
    // and image 2 give 2.75 at head 13. A length of zero counts as 1, which avoids a division by
    // zero.
    if (end == k->m_frame) end = k->m_frame + 1.0f;
    return ia + (head - k->m_frame) / (end - k->m_frame);
}

// ---------------------------------------------------------------------------
// Audio tracks and their bus

SequenceAudioTrack::SequenceAudioTrack() : SequenceTrack(SEQ_TRACK_AUDIO) {}

bool SequenceAudioTrack::Mark(uint32_t* bitmap, int32_t bitCount) {
    if (!SequenceTrack::Mark(bitmap, bitCount)) return false;
    if (m_bus) GC_MarkObject(m_bus, false, this, nullptr);
    return true;
}

bool SequenceAudioTrack::EnsureBus() {
    // After a failed creation m_bus stays null, so the next call tries again.
    if (!m_bus) {
        m_bus = static_cast<AudioBus*>(Audio_CreateBus());
        if (m_bus) GC_WriteBarrier(this, m_bus);
    }
    return m_bus != nullptr;
}

void SequenceAudioTrack::PushEffect(AudioEffectStruct* effect) {
    if (!EnsureBus()) return;
    for (int32_t slot = AUDIO_BUS_SLOT_COUNT - 1; slot >= 0; --slot) {
        if (!m_bus->GetEffect(slot)) {
            m_bus->SetEffect(slot, effect);
            return;
        }
    }
    RuntimeError_Printf(
        "Failed to push effect to bus. Audio tracks cannot hold more than %d audio effect tracks\n",
        AUDIO_BUS_SLOT_COUNT);
}

// Walks from the last child to the first, passing over other types and tracks without an effect.
// If the second of three effect tracks has none, the third goes to slot 7, the first to slot 6,
// and slots 5 to 0 are emptied.
void SequenceAudioTrack::AssignEffects() {
    if (!EnsureBus()) return;
    int32_t slot = AUDIO_BUS_SLOT_COUNT - 1;
    for (SequenceTrack* child = m_childTail; child; child = child->m_prev) {
        if (child->m_type != SEQ_TRACK_AUDIOEFFECT) continue;
        AudioEffectStruct* effect = static_cast<SequenceAudioEffectTrack*>(child)->m_effect;
        if (!effect) continue;
        // Tested only once another effect is found, so exactly eight pass without an error. On the
        // ninth, the eight already placed stay.
        if (slot < 0) {
            RuntimeError_Printf(
                "Failed to assign effect to bus. Audio tracks cannot hold more than %d audio effect tracks\n",
                AUDIO_BUS_SLOT_COUNT);
            return;
        }
        // The walk calls this at each step of a playing sound, so a slot that already holds the
        // right effect is left alone.
        if (m_bus->GetEffect(slot) != effect) m_bus->SetEffect(slot, effect);
        --slot;
    }
    for (; slot >= 0; --slot)
        if (m_bus->GetEffect(slot)) m_bus->SetEffect(slot, nullptr);
}

SequenceAudioEffectTrack::SequenceAudioEffectTrack() : SequenceParamTrack(SEQ_TRACK_AUDIOEFFECT) {}
SequenceAudioEffectTrack::~SequenceAudioEffectTrack() = default;

bool SequenceAudioEffectTrack::Mark(uint32_t* bitmap, int32_t bitCount) {
    // SequenceParamTrack has no Mark of its own; if it gains one, this call must go there instead,
    // or that class's references would be missed.
    if (!SequenceTrack::Mark(bitmap, bitCount)) return false;
    if (m_effect) GC_MarkObject(m_effect, false, this, nullptr);
    return true;
}

SequenceRealTrack::SequenceRealTrack() : SequenceParamTrack(SEQ_TRACK_REAL) {}
// m_holdEnd belongs to the base class, so it is assigned in the body; an initialiser list cannot
// name it.
SequenceColourTrack::SequenceColourTrack() : SequenceParamTrack(SEQ_TRACK_COLOUR) { m_holdEnd = 1.0f; }
