// One instance's skeleton: pose, animation state driven in frames (forwards,
// backwards and across the wrap), skins, and the animation events 58 and 59.
//   ---- Skins
//   ---- Construction and copying
//   ---- Animation control
//   ---- Updating
//   ---- Events
#include "Animation/SkeletonAnimation_Class.h"

#include "Animation/SkeletonAnimation_Internal.h"
#include "Animation/SkeletonRuntime.h"
#include "Code/Code_MainArith.h"
#include "Base/Debug_Console.h"
#include "Instance/Instance_Types.h"
#include "Instance/Instance_GC.h"
#include "Object/Object_Class.h"
#include "Object/Object_Event.h"
#include "Base/Run_Main.h"
#include "Sprite/Sprite_Class.h"
#include "Support/Support_Data_StructuresMap.h"
#include "Variable/Variable_BuiltIn.h"

#include <cmath>

// Keeps one instance's skeleton in step with a frame number: Update compares the frame with the
// last one, turns the difference into seconds, moves the animation state by them, applies the pose
// and refreshes the bounds. Setters such as SetFrame and SetAnimationOnTrack mark the state dirty,
// so the next Update applies it even at the same frame. Animation events come back through a
// listener without an instance, so this global must name the instance while Update runs, as
// SyncWithInstance arranges. Custom skins are garbage-collected objects, kept alive as roots while
// some instance uses them.
CInstance* g_pCurrentSkeletonInstance = nullptr;

namespace {
constexpr int32_t OTHER_ANIMATION_EVENT = 59;

void SkeletonAnimation_OnEvent(int32_t track, skel::EventType type, const skel::Event* event);

// Passes on only the track number, the type and the event; which instance is meant comes from
// g_pCurrentSkeletonInstance.
void SkeletonAnimation_Listener(skel::AnimationState*, skel::EventType type, skel::TrackEntry* entry,
                                const skel::Event* event) {
    SkeletonAnimation_OnEvent(entry ? entry->trackIndex : 0, type, event);
}

// The fraction is dropped, so 59.94 counts as 59. A speed below 1 becomes 0, which GetFrame and
// SetFrame test for before they use it.
float GameFramesPerSecond() { return static_cast<float>(std::trunc(FrameClock_GetFPS())); }

// Brings a into the range from 0 up to b. The remainder keeps the sign of a, so -1 with b = 10
// gives -1 and then 9, while 12 gives 2. A length of zero or less returns a as it is.
float WrapPositive(float a, float b) {
    if (b <= 0) return a;
    const float r = std::fmod(a, b);
    return r < 0 ? r + b : r;
}

// Rewinds what the entry mixes from, deepest first.
void SkeletonTrack_RewindMixingFrom(skel::TrackEntry* entry, float step) {
    skel::TrackEntry* from = entry->mixingFrom;
    if (!from) return;
    // Goes down the chain before changing this level, and ends at an entry that mixes from
    // nothing.
    SkeletonTrack_RewindMixingFrom(from, step);
    from->trackTime = std::max(0.0f, from->trackTime + step * from->timeScale);
    // The mix moves forwards even though the animations run backwards: a step of -0.1 takes a
    // mixTime of 0.2 to 0.3, so a fade still comes to its end.
    entry->mixTime += std::fabs(step);
}
}  // namespace

// ---- Skins

SkeletonSkin::SkeletonSkin(skel::Skin* skin) : CObjectBase(0, KIND_UNSET), m_pSkin(skin) {
    m_handle = GCObjectTable::Add(&g_GCObjectTable, this);
    m_generation = GC_GetCurrentGeneration();
    GC_TrackHandle(m_generation, m_handle);
    m_objectKind = OBJECT_KIND_SKELETON_DATA;
}

SkeletonSkin::~SkeletonSkin() {
    // A skin that is not owned is left for its owner to delete.
    if (m_owned) delete m_pSkin;
    m_pSkin = nullptr;
}

void SkeletonSkin::Free(uint32_t flags) {
    CObjectBase::Free(flags);
    // The object is gone after this, so nothing may touch a member below it.
    delete this;
}

void SkeletonSkin::FreeDeferred(uint32_t flags, GCReleaseList* list) {
    CObjectBase::FreeDeferred(flags, list);
    delete this;
}

void SkeletonSkin::ClearWeakRefs() {
    CObjectBase::ClearWeakRefs();
    if (m_owned) {
        delete m_pSkin;
        // Set to null so that the destructor, which runs later, does not delete the skin a second
        // time; SetCustomSkin also refuses a wrapper whose skin is null.
        m_pSkin = nullptr;
    }
}

void CSkeletonInstance::ReleaseCustomSkin() {
    if (!m_pCustomSkin) return;
    // The skeleton lets go first, since the skin may be collected once its root is removed.
    if (m_pSkeleton) m_pSkeleton->SetSkin(nullptr);
    if (--m_pCustomSkin->m_refCount == 0) GC_RemoveRoot(m_pCustomSkin);
    m_pCustomSkin = nullptr;
}

void CSkeletonInstance::SetSkin(const char* name) {
    if (!m_pSkeleton) return;
    // Done before the names are compared. Otherwise a custom skin that happened to carry the
    // requested name would pass for it and stay in place.
    ReleaseCustomSkin();
    std::string skin = name ? name : "";
    if (!name) {
        if (!m_pSkeletonData->defaultSkin) return;
        skin = m_pSkeletonData->defaultSkin->name;
    }
    // Leaves the slots alone when the skin is already set, as the reset to the setup pose below
    // would drop attachments chosen since.
    if (m_pSkeleton->skin && m_pSkeleton->skin->name == skin) return;
    m_pSkeleton->SetSkinByName(skin);
    m_pSkeleton->SetSlotsToSetupPose();
}

void CSkeletonInstance::SetCustomSkin(SkeletonSkin* skin) {
    if (!m_pSkeleton || !skin || !skin->m_pSkin) return;
    if (m_pSkeleton->skin == skin->m_pSkin) return;
    ReleaseCustomSkin();
    // Counts the instances that use the wrapper. The first makes it a root and the last to release
    // it removes the root, so with two instances it is rooted once and survives the first release.
    if (skin->m_refCount++ == 0) GC_AddRoot(skin);
    m_pCustomSkin = skin;
    m_pSkeleton->SetSkin(skin->m_pSkin);
    m_pSkeleton->SetSlotsToSetupPose();
}

std::string CSkeletonInstance::GetSkinName() const {
    return m_pSkeleton && m_pSkeleton->skin ? m_pSkeleton->skin->name : std::string();
}

SkeletonSkin* CSkeletonInstance::CreateSkin(const char* name, const std::vector<std::string>& skins) {
    if (!m_pSkeletonData) return nullptr;
    auto* skin = new skel::Skin();
    skin->name = name ? name : "";
    for (const std::string& n : skins) {
        // A name that is not found is reported and skipped, so the new skin holds whatever the
        // other names supplied.
        if (const skel::Skin* found = m_pSkeletonData->FindSkin(n)) skin->AddSkin(*found);
        else Console_Output("Skin %s not found in skeleton\n", n.c_str());
    }
    return new SkeletonSkin(skin);
}

// ---- Construction and copying

CSkeletonInstance::CSkeletonInstance(CSkeletonSprite* sprite) {
    // Without skeleton data the pointers stay unset, and Update and the setters return early.
    if (sprite && sprite->m_pSkeletonData) Init(sprite->m_pSkeletonData);
}

// Needs an instance that holds nothing yet, because the new objects replace the old pointers
// without a delete. DrawInstanceCopy therefore builds its copy from a null sprite before it calls
// CopyFrom.
void CSkeletonInstance::Init(skel::SkeletonData* data) {
    if (!data) return;
    m_pSkeletonData = data;
    m_pSkeleton = new skel::Skeleton(data);
    m_pAnimationStateData = new skel::AnimationStateData(data);
    m_pAnimationState = new skel::AnimationState(m_pAnimationStateData);
    m_pAnimationState->userData = this;
    m_pAnimationState->listener = SkeletonAnimation_Listener;
    if (!data->animations.empty()) SetAnimationOnTrack(nullptr, 0, true, nullptr);
    SetSkin(nullptr);
    m_pBounds = new skel::SkeletonBounds();
}

CSkeletonInstance::~CSkeletonInstance() {
    // The order matters: releasing the skin still uses the skeleton, the animation state refers to
    // its state data, the skeleton's slots may point at custom attachments, and those refer to
    // regions in the custom atlases.
    ReleaseCustomSkin();
    delete m_pAnimationState;
    delete m_pAnimationStateData;
    delete m_pBounds;
    delete m_pSkeleton;
    for (skel::RegionAttachment* a : m_customAttachments) delete a;
    for (skel::Atlas* a : m_customAtlases) DisposeCustomAtlas(a);
}

void CSkeletonInstance::CopyFrom(CSkeletonInstance* source) {
    if (!source || !source->m_pSkeletonData) return;
    Init(source->m_pSkeletonData);
    if (!m_pSkeleton) return;
    // Only track 0 is taken over; animations on higher tracks are not copied.
    if (source->m_pAnimationState && !source->m_pAnimationState->tracks.empty())
        SetAnimationOnTrack(source->GetAnimationName(0).c_str(), 0, true, nullptr);
    if (source->m_pCustomSkin) SetCustomSkin(source->m_pCustomSkin);
    else SetSkin(source->GetSkinName().c_str());
    // Built afresh rather than shared, since each instance deletes its own custom attachments. One
    // without a region gets texture -1 and the full range of 0 to 1 for its coordinates.
    for (skel::RegionAttachment* a : source->m_customAttachments) {
        auto* page = a->region ? static_cast<SkeletonPageTexture*>(a->region->page->rendererObject) : nullptr;
        const int32_t w = a->region ? a->region->width : static_cast<int32_t>(a->width);
        const int32_t h = a->region ? a->region->height : static_cast<int32_t>(a->height);
        CreateCustomAttachment(a->name.c_str(), a->region ? a->region->page->name.c_str() : "",
                               page ? page->Texture() : -1, w, h, false, a->region ? a->region->u : 0,
                               a->region ? a->region->v : 0, a->region ? a->region->u2 : 1,
                               a->region ? a->region->v2 : 1, a->x, a->y, a->scaleX, a->scaleY, a->rotation,
                               a->color.r, a->color.g, a->color.b, a->color.a);
    }
    // Follows the custom attachments, so that their names can be found. Both skeletons come from
    // the same data, so a slot index means the same slot in each.
    for (size_t i = 0; i < m_pSkeletonData->slots.size() && source->m_pSkeleton; ++i) {
        const skel::Slot& slot = source->m_pSkeleton->slots[i];
        if (slot.attachment) SetAttachment(slot.data->name.c_str(), slot.attachment->name.c_str(), false);
    }
    for (const auto& mix : source->m_pAnimationStateData->mixes) m_pAnimationStateData->mixes.push_back(mix);
    m_drawCollision = source->m_drawCollision;
    if (source->m_pSkeleton) {
        const skel::Skeleton& s = *source->m_pSkeleton;
        // Makes x differ from the target so that Update sees a move and applies the pose: with a
        // source at 100 the copy starts from -100.
        m_pSkeleton->x = -s.x;
        Update(nullptr, nullptr, source->m_lastPosition, s.x, s.y, s.bones[0].scaleX, s.bones[0].scaleY,
               source->m_lastAngle);
    }
    // Forgets the direction, so the copy's next step is a plain difference and not taken for a
    // wrap.
    m_lastDirection = 0;
    m_dirty = 0;
}

// ---- Animation control

namespace {
skel::TrackEntry* ValidTrack(const skel::AnimationState* state, int32_t track) {
    return state ? state->GetCurrent(track) : nullptr;
}
}  // namespace

bool CSkeletonInstance::SetAnimation(const char* name, bool loop, CInstance* instance) {
    return SetAnimationOnTrack(name, 0, loop, instance);
}

// Returns true only when an animation on track 0 starts with a mix; a plain start, a failure and
// any other track all give false. A null name means the first animation on track 0, while on other
// tracks it is looked up as an empty name.
bool CSkeletonInstance::SetAnimationOnTrack(const char* name, int32_t track, bool loop, CInstance* instance) {
    if (!m_pSkeletonData || !m_pAnimationState) return false;
    std::string animationName = name ? name : "";
    if (!name && track == 0) {
        if (m_pSkeletonData->animations.empty()) return false;
        animationName = m_pSkeletonData->animations[0]->name;
    }
    skel::Animation* animation = m_pSkeletonData->FindAnimation(animationName);
    if (!animation) return false;
    skel::TrackEntry* current = ValidTrack(m_pAnimationState, track);
    // With no mix time between the two animations, the empty animation cuts the old one off at
    // once.
    if (current && current->animation && m_pAnimationStateData->GetMix(current->animation, animation) == 0) {
        m_pAnimationState->SetEmptyAnimation(track, 0);
        if (instance && instance->i_imagespeed == 0) m_pAnimationState->Update(0.001f);
    }
    skel::TrackEntry* entry = m_pAnimationState->SetAnimation(track, animation, loop);
    // The last position, the dirty flag and m_pCurrentAnimation follow track 0 alone.
    if (track != 0 || !entry) return false;
    // Without a mix the frame count starts again at 0. With one the last position is kept, so the
    // next Update steps on from the current frame.
    if (entry->mixDuration == 0) {
        m_lastPosition = 0;
        m_dirty = 1;
    }
    m_pCurrentAnimation = animation;
    return entry->mixDuration != 0;
}

std::string CSkeletonInstance::GetAnimationName(int32_t track) const {
    const skel::TrackEntry* entry = ValidTrack(m_pAnimationState, track);
    return entry && entry->animation ? entry->animation->name : std::string();
}

void CSkeletonInstance::SetMix(const char* from, const char* to, float seconds) {
    if (m_pAnimationStateData && from && to) m_pAnimationStateData->SetMix(from, to, seconds);
}

void CSkeletonInstance::ClearTrack(int32_t track, bool reset, float mix) {
    if (!m_pAnimationState || track < 0 || static_cast<size_t>(track) >= m_pAnimationState->tracks.size()) return;
    // A reset fades to the empty animation over the mix time, whereas clearing drops the track at
    // once.
    if (reset) m_pAnimationState->SetEmptyAnimation(track, mix);
    else m_pAnimationState->ClearTrack(track);
}

// Gives the length of the track's animation in frames, not the current frame, which is GetFrame's
// task: 2 seconds at 30 frames per second give 60.
float CSkeletonInstance::GetTrackFrame(int32_t track, const CSprite* sprite) const {
    const skel::TrackEntry* entry = ValidTrack(m_pAnimationState, track);
    if (!entry || !entry->animation) return 0;
    return static_cast<float>(entry->animation->duration * Skeleton_FramesPerSecond(sprite));
}

float CSkeletonInstance::GetFrame(int32_t track) const {
    const skel::TrackEntry* entry = ValidTrack(m_pAnimationState, track);
    const float f = GameFramesPerSecond();
    if (!entry || !entry->animation || f < 1) return 0;
    // Uses the game speed rather than the sprite's: at 60, a track time of 2.5 seconds in a 2
    // second animation is frame 150, which wraps to 30.
    return WrapPositive(entry->trackTime * f, entry->animation->duration * f);
}

void CSkeletonInstance::SetFrame(int32_t track, float frame) {
    skel::TrackEntry* entry = ValidTrack(m_pAnimationState, track);
    const float f = GameFramesPerSecond();
    if (!entry || !entry->animation || f < 1) return;
    // A frame that is not a finite number is frame 0.
    if (!std::isfinite(frame)) frame = 0;
    // The reverse of GetFrame: at speed 60 in a 2 second animation, frame 130 wraps to 10 and is
    // stored as a sixth of a second.
    entry->trackTime = WrapPositive(frame, entry->animation->duration * f) / f;
    m_dirty = 1;
}

bool CSkeletonInstance::IsLooping(int32_t track) const {
    const skel::TrackEntry* entry = ValidTrack(m_pAnimationState, track);
    return entry && entry->loop;
}

bool CSkeletonInstance::IsFinished(int32_t track) const {
    const skel::TrackEntry* entry = ValidTrack(m_pAnimationState, track);
    // A looping track never counts as finished, however long it has run.
    return entry && !entry->loop && entry->animation && entry->trackTime >= entry->animation->duration;
}

double CSkeletonInstance::GetAnimationDuration(const char* name) const {
    const skel::Animation* a = m_pSkeletonData && name ? m_pSkeletonData->FindAnimation(name) : nullptr;
    if (!a) {
        Console_Output("WARNING: Could not find animation \"%s\"\n", name ? name : "");
        return 0;
    }
    return a->duration;
}

int32_t CSkeletonInstance::GetAnimationFrames(const char* name) const {
    const skel::Animation* a = m_pSkeletonData && name ? m_pSkeletonData->FindAnimation(name) : nullptr;
    if (!a) {
        Console_Output("WARNING: Could not find animation \"%s\"\n", name ? name : "");
        return 0;
    }
    return Skeleton_FrameToInt(GameFramesPerSecond() * a->duration + 0.5f);
}

std::vector<float> CSkeletonInstance::GetEventFrames(const char* animation, const char* event) const {
    const std::string a = animation ? animation : "", e = event ? event : "";
    const skel::Animation* found = m_pSkeletonData ? m_pSkeletonData->FindAnimation(a) : nullptr;
    if (!found) {
        Console_Output("WARNING: Could not find animation \"%s\"\n", a.c_str());
        return {};
    }
    if (found->timelines.empty()) {
        Console_Output("WARNING: Animation \"%s\" has no timelines\n", a.c_str());
        return {};
    }
    const skel::Timeline* events = nullptr;
    // The search stops at the first event timeline; keys in a further one are not looked at.
    for (const skel::Timeline& t : found->timelines)
        if (t.kind == skel::TIMELINE_EVENT) {
            events = &t;
            break;
        }
    if (!events) {
        Console_Output("WARNING: Could not find any events in animation \"%s\"\n", a.c_str());
        return {};
    }
    std::vector<float> frames;
    // Here the game speed keeps its fraction, unlike in GetFrame, so the frames returned need not
    // be whole numbers.
    const float f = static_cast<float>(FrameClock_GetFPS());
    for (const skel::Event& key : events->events)
        if (key.data->name == e) frames.push_back(key.time * f);
    if (frames.empty())
        Console_Output("WARNING: Could not find event with name \"%s\" in animation \"%s\"\n", e.c_str(), a.c_str());
    return frames;
}

// ---- Updating

void CSkeletonInstance::RefreshBounds() {
    // Must come before the bounds, which are computed from the bones' world transforms.
    m_pSkeleton->UpdateWorldTransform();
    if (m_pBounds) {
        m_pBounds->Update(*m_pSkeleton, true);
        // The pose does not contain the angle, so the polygons are turned here to match the turn
        // DrawSkeleton gives the triangles.
        SkeletonBounds_Rotate(m_pBounds, -m_lastAngle, m_pSkeleton->x, m_pSkeleton->y);
    }
}

// Returns true only if the pose was applied. Callers that need just the pose pass a null instance;
// with an instance the update event is raised as well, whether or not anything changed.
bool CSkeletonInstance::Update(CInstance* instance, const CSprite* sprite, float frame, float x, float y,
                               float xscale, float yscale, float angle) {
    if (!m_pSkeleton || !m_pAnimationState) return false;
    // An infinite position is frame 0; one that is not a number fails both
    // comparisons below and leaves the pose where it is.
    if (std::isinf(frame)) frame = 0;
    const double epsilon = g_MathEpsilon;
    const bool moved = std::fabs(static_cast<double>(m_lastPosition) - frame) > epsilon;
    const bool applies = m_dirty || moved || x != m_pSkeleton->x || y != m_pSkeleton->y ||
                         xscale != m_pSkeleton->scaleX || yscale != m_pSkeleton->scaleY || angle != m_lastAngle;
    bool result = false;
    if (!applies && !instance) return false;
    if (applies) {
        if (instance && !sprite) sprite = Sprite_Data(instance->i_spriteindex);
        const skel::TrackEntry* first = m_pAnimationState->GetCurrent(0);
        const float n = first && first->animation ? static_cast<float>(first->animation->duration *
                                                                       Skeleton_FramesPerSecond(sprite))
                                                  : 0.0f;
        const float fps = static_cast<float>(Skeleton_FramesPerSecond(sprite));
        // An animation without length has no frames to count, so a fixed second moves the state on
        // instead.
        if (m_dirty && n == 0) {
            m_pAnimationState->Update(1.0f);
        } else if (moved && frame != m_lastPosition) {
            const float last = m_lastPosition, span = std::fabs(frame - last);
            // A jump of half the length or more could be a wrap and leaves no direction: with n =
            // 60, going from 10 to 14 gives 1, but from 58 to 2 gives 0.
            const int32_t direction = span < n / 2 ? (frame > last ? 1 : (frame < last ? -1 : 0)) : 0;
            float step;
            // A frame that goes against the last direction is taken as a wrap. With n = 60, from
            // 58 to 2 while running forwards is 60 + 2 - 58 = 4 frames on; from 2 to 58 while
            // running backwards is 58 - 62 = -4.
            if (m_lastDirection > 0 && frame < last) step = n + frame - last;
            else if (m_lastDirection < 0 && last < frame) step = frame - (last + n);
            else step = frame - last;
            const float seconds = fps != 0 ? step / fps : 0.0f;
            // Backward steps are put into the track times by hand, followed by an Update of zero
            // seconds, so the animation state is never given a negative time.
            if (seconds < 0 || std::isnan(seconds)) {
                for (skel::TrackEntry* entry : m_pAnimationState->tracks) {
                    if (!entry) continue;
                    entry->trackTime += seconds;
                    SkeletonTrack_RewindMixingFrom(entry, seconds);
                    if (entry->trackTime < 0 || std::isnan(entry->trackTime)) {
                        const float d = entry->animation ? entry->animation->duration : 0.0f;
                        // A looping track re-enters from its end: with a duration of 2, a time of
                        // -0.5 becomes 1.5. A track that does not loop stops at 0.
                        entry->trackTime = entry->loop && d > 0 && !std::isnan(entry->trackTime)
                                               ? d - std::fmod(-entry->trackTime, d)
                                               : 0.0f;
                    }
                }
                m_pAnimationState->Update(0);
            } else {
                m_pAnimationState->Update(seconds);
            }
            // Stored within the animation's length, so frame 62 of 60 is remembered as 2.
            m_lastPosition = WrapPositive(frame, n);
            m_lastDirection = direction;
        } else if (m_dirty && frame == m_lastPosition) {
            m_pAnimationState->Update(0);
        }
        m_pAnimationState->Apply(*m_pSkeleton);
        m_pSkeleton->x = x, m_pSkeleton->y = y, m_pSkeleton->scaleX = xscale, m_pSkeleton->scaleY = yscale;
        m_lastAngle = angle;
        // Cleared before the event below, so a frame or animation that a script sets there stays
        // marked for the next Update.
        m_dirty = 0;
        result = true;
    }
    if (instance && instance->m_objectKind == OBJECT_KIND_INSTANCE)
        PerformEventOnInstance(instance, instance, EVENT_OTHER, OTHER_ANIMATION_UPDATE);
    // Runs even if no pose was applied, because the event may have moved bones.
    RefreshBounds();
    return result;
}

void CSkeletonInstance::SyncWithInstance(CInstance* instance) {
    if (!instance) return;
    const float frame = instance->GetImageIndex() + instance->i_pendingFrames;
    // The pending frames are already counted in above; clearing them keeps the next call from
    // adding them again.
    instance->i_pendingFrames = 0;
    CInstance* previous = g_pCurrentSkeletonInstance;
    // Animation events raised during Update find their instance here. The previous value is put
    // back afterwards, so a call made while another instance is current does not disturb it.
    g_pCurrentSkeletonInstance = instance;
    Update(nullptr, Sprite_Data(instance->i_spriteindex), frame, instance->i_x, instance->i_y,
           instance->i_imagescalex, instance->i_imagescaley, instance->i_imageangle);
    g_pCurrentSkeletonInstance = previous;
}

bool CSkeletonInstance::GetBoundingBox(InstanceBBox* box, float frame, float x, float y, float xscale, float yscale,
                                       float angle) {
    const CSprite* sprite =
        g_pCurrentSkeletonInstance ? Sprite_Data(g_pCurrentSkeletonInstance->i_spriteindex) : nullptr;
    // Moves the state to the given frame and position, and leaves it there, before the box is
    // read.
    Update(nullptr, sprite, frame, x, y, xscale, yscale, angle);
    // With no polygons the box is left unwritten, so the caller must check the result.
    if (!m_pBounds || m_pBounds->polygons.empty()) return false;
    *box = InstanceBBox{m_pBounds->minX, m_pBounds->minY, m_pBounds->maxX, m_pBounds->maxY};
    return true;
}

// ---- Events

namespace {
void SkeletonAnimation_OnEvent(int32_t track, skel::EventType type, const skel::Event* event) {
    // Only events keyed in the animation go further, and only while an instance is current; others
    // are dropped.
    if (type != skel::EVENT_EVENT || !event || !event->data || !g_pCurrentSkeletonInstance) return;
    // The string on the key itself comes before the default in the event's data, and an empty
    // string stands in when neither has one.
    const std::string text = event->hasString ? event->stringValue
                             : event->data->hasString ? event->data->stringValue
                                                      : std::string();
    const int32_t map = DS_MapCreateFromPairs(5, "name", 0.0, event->data->name.c_str(), "track",
                                              static_cast<double>(track), nullptr, "integer",
                                              static_cast<double>(event->intValue), nullptr, "float",
                                              static_cast<double>(event->floatValue), nullptr, "string", 0.0,
                                              text.c_str());
    // A map's serial is unique for the run, so a new map that took the index
    // (even at the same address) after the script destroyed this one is told
    // apart from the event's own map.
    const CDS_Map* made = DS_MapGet(map);
    const uint64_t serial = made ? made->m_serial : 0;
    // The script can read the map only while the event runs; it is set back to -1 at the end.
    g_EventDataMap = map;
    CInstance* instance = g_pCurrentSkeletonInstance;
    PerformEventOnInstance(instance, instance, EVENT_OTHER, OTHER_ANIMATION_EVENT);
    if (made) {
        DS_LockGuard lock;
        const CDS_Map* now = g_DSMaps.At(map);
        // The script may have destroyed the map itself, so it is destroyed here only if the index
        // still holds the map made above.
        if (now && now->m_serial == serial) DS_MapDestroyIndex(map);
    }
    g_EventDataMap = -1;
}
}  // namespace
