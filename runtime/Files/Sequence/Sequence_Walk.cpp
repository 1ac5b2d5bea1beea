// The track-tree walk of a playing instance and the handlers of the track
// kinds that act beyond their node: graphic (sprite, origin, sprite
// messages), nested sequence, audio, instance, particle and text.
//   ---- Helpers
//   ---- The walk
//   ---- Handlers
#include "Sequence/Sequence_Main.h"

#include "Graphics_API/CommonOpenGL/Graphics_FunctionsM.h"
#include "Instance/Instance_Types.h"
#include "Instance/Instance_GC.h"
#include "Instance/Instance_Lookup.h"
#include "Layer/Layer_Types.h"
#include "Particle/Particle_Main.h"
#include "Base/Run_Main.h"
#include "Sequence/Sequence_Class.h"
#include "Sequence/Sequence_EvalNode.h"
#include "Sequence/Sequence_Events.h"
#include "Sequence/Sequence_Track.h"
#include "Sound/Audio_Interface.h"
#include "Sprite/Sprite_Class.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// ---------------------------------------------------------------------------
// Helpers

namespace {

constexpr uint64_t Bit(int32_t property) { return uint64_t{1} << property; }

// The emitter mode that bursts once rather than streaming.
constexpr int32_t kBurstMode = 1;

// The parameter tracks: their parent's evaluation reads them.
bool PassedOver(int32_t type) {
    switch (type) {
    case SEQ_TRACK_REAL:
    case SEQ_TRACK_COLOUR:
    case SEQ_TRACK_BOOL:
    case SEQ_TRACK_STRING:
    case SEQ_TRACK_AUDIOEFFECT: return true;
    default: return false;
    }
}

bool Skipped(const SequenceTrack* track) {
    return PassedOver(track->m_type) || track->HasModifier(SEQ_MODIFIER_DISABLED);
}

SequenceKeyframeStore* StoreOf(SequenceTrack* track) { return track->LinkChainEnd()->m_store; }

// The end of a keyframe's span, a stretched last one ending at the length.
float KeyEnd(const SequenceKeyframeStore* store, int32_t k, float length) {
    const float span = store->Span(k);
    const float start = store->At(k)->m_frame;
    return span >= SEQ_SPAN_UNBOUNDED ? std::max(length, start) : start + span;
}

// Takes the parent's values by property bit: those only the parent sets are
// copied, those both set combine (colour multiply, gain, pitch, falloff and
// image speed multiply; colour add and image index add).
void MergeParent(SequenceEvalValues& v, const SequenceEvalValues& p) {
    const uint64_t both = v.setMask & p.setMask;
    const uint64_t only = p.setMask & ~v.setMask;
    const auto scalar = [&](int32_t property, float& mine, float theirs, bool add) {
        if (both & Bit(property)) mine = add ? mine + theirs : mine * theirs;
        else if (only & Bit(property)) mine = theirs;
    };
    for (int32_t c = 0; c < 4; ++c) {
        scalar(SEQ_PROP_BLEND_MULTIPLY, v.colourMultiply[c], p.colourMultiply[c], false);
        scalar(SEQ_PROP_BLEND_ADD, v.colourAdd[c], p.colourAdd[c], true);
    }
    scalar(SEQ_PROP_GAIN, v.gain, p.gain, false);
    scalar(SEQ_PROP_PITCH, v.pitch, p.pitch, false);
    scalar(SEQ_PROP_FALLOFF, v.falloff, p.falloff, false);
    scalar(SEQ_PROP_IMAGE_SPEED, v.imageSpeed, p.imageSpeed, false);
    scalar(SEQ_PROP_IMAGE_INDEX, v.imageIndex, p.imageIndex, true);
    v.setMask |= p.setMask;
}

bool Affine2D(const float* m) {
    return m[2] == 0.0f && m[3] == 0.0f && m[6] == 0.0f && m[7] == 0.0f && m[8] == 0.0f && m[9] == 0.0f &&
           m[10] == 1.0f && m[11] == 0.0f && m[14] == 0.0f && m[15] == 1.0f;
}

// out = a x b (row vectors); two 2-D affine matrices take the short way.
void MultiplyInto(float* out, const float* a, const float* b) {
    if (Affine2D(a) && Affine2D(b)) {
        // "+ 0" turns -0 into +0, as the full product's zero terms do.
        const float m0 = a[0] * b[0] + a[1] * b[4] + 0.0f, m1 = a[0] * b[1] + a[1] * b[5] + 0.0f;
        const float m4 = a[4] * b[0] + a[5] * b[4] + 0.0f, m5 = a[4] * b[1] + a[5] * b[5] + 0.0f;
        const float m12 = a[12] * b[0] + a[13] * b[4] + b[12], m13 = a[12] * b[1] + a[13] * b[5] + b[13];
        std::memset(out, 0, 16 * sizeof(float));
        out[0] = m0;
        out[1] = m1;
        out[4] = m4;
        out[5] = m5;
        out[10] = 1.0f;
        out[12] = m12;
        out[13] = m13;
        out[15] = 1.0f;
        return;
    }
    Matrix ma, mb, product;
    std::memcpy(ma.m, a, sizeof ma.m);
    std::memcpy(mb.m, b, sizeof mb.m);
    Matrix_Multiply(&product, ma, mb);
    std::memcpy(out, product.m, sizeof product.m);
}

}  // namespace

void Sequence_WrapInnerHead(const CSequence* sequence, float* head, float* direction) {
    const float length = sequence->m_length;
    if (!(length > 0.0f)) {
        *head = 0.0f;
        return;
    }
    switch (sequence->m_loopmode) {
    case SEQ_PLAY_ONCE: *head = std::clamp(*head, 0.0f, length); break;
    case SEQ_PLAY_LOOP:
        if (*head < 0.0f || *head >= length) {
            float r = std::fmod(*head, length);
            if (r < 0.0f) r += length;
            *head = r >= length ? 0.0f : r;
        }
        break;
    case SEQ_PLAY_PINGPONG: {
        const double a = std::fabs(static_cast<double>(*head));
        const bool odd = std::fmod(std::floor(a / length), 2.0) != 0.0;
        const auto r = static_cast<float>(std::fmod(a, static_cast<double>(length)));
        *head = odd ? length - r : r;
        *direction = odd ? -1.0f : 1.0f;
        break;
    }
    default: break;
    }
}

// ---------------------------------------------------------------------------
// The walk

namespace {

// A track on the path stack, put there only when something reads the path:
// the handlers that keep state by path, nested sequences and the walk of the
// children (a graphic track's own work reads none).
class TrackPath {
public:
    explicit TrackPath(const SequenceTrack* track) : m_track(track) {}
    ~TrackPath() {
        if (m_entered) SequencePathStack::Pop();
    }
    TrackPath(const TrackPath&) = delete;
    TrackPath& operator=(const TrackPath&) = delete;
    void Enter() {
        if (m_entered) return;
        SequencePathStack::Push(m_track);
        m_entered = true;
    }

private:
    const SequenceTrack* m_track;
    bool m_entered = false;
};

struct Walk {
    CSequenceInstance* instance;
    CLayerSequenceElement* element;
    CSequence* sequence;
    float head, previous, direction;
};

// The sprite of the graphic keyframe covering the head.
struct ActiveSprite {
    SequenceKeyframeStore* store = nullptr;
    int32_t k = -1;
    int32_t index = -1;  // -1 when no keyframe covers the head or it names no sprite
    CSprite* sprite = nullptr;
};
const SequenceKeyframeData* FindSpriteKey(const Walk& w, SequenceEvalNode* node, SequenceKeyframeStore* store,
                                          int32_t* k);
inline __attribute__((always_inline)) ActiveSprite FindSprite(const Walk& w, SequenceEvalNode* node,
                                                              SequenceTrack* track) {
    ActiveSprite a;
    a.store = StoreOf(track);
    if (!a.store) return a;
    const SequenceEvalNode::SpriteKey& key = node->m_spriteKey;
    const SequenceKeyframeData* data;
    if (key.stamp == Sequence_ChangeCounter() && key.store == a.store && w.head >= key.from && w.head < key.to) {
        a.k = 0;
        data = key.data;
    } else {
        data = FindSpriteKey(w, node, a.store, &a.k);
        if (a.k < 0) return a;
    }
    if (!data || data->m_type != SEQ_TRACK_GRAPHIC) return a;
    const int32_t index = static_cast<const SequenceGraphicKeyframeData*>(data)->m_spriteIndex;
    a.sprite = index >= 0 ? Sprite_Data(index) : nullptr;
    if (a.sprite) a.index = index;
    return a;
}
void GraphicTrack(const Walk& w, SequenceEvalNode* node, const ActiveSprite& a, bool reevaluated);

// Brings the node's values to the head: kept while the head moves within
// the range where the child tracks hold them and nothing else they rest on
// changed, else replayed from the segments the last evaluation read, else
// evaluated from the child tracks. True when they were made again.
bool BringValues(const Walk& w, SequenceEvalNode* node, SequenceTrack* track, const ActiveSprite& sprite,
                 uint64_t inherit, bool force) {
    SequenceEvalValues& v = node->m_values;
    const float head = w.head;
    const bool reevaluated = force || v.evaluatedHead != head;
    if (!reevaluated) return false;
    // Nothing the last evaluation rested on changed but the head.
    const bool sameBasis = node->m_stillStamp == Sequence_ChangeCounter() && node->m_stillInherit == inherit;
    // A head that moved within the range where the child tracks hold
    // their values keeps the node as it is, unless the sprite changed
    // (a nested sequence's origins follow its keyframes: always again).
    if (!force && sameBasis && head >= v.stillFrom && head < v.stillTo && track->m_type != SEQ_TRACK_SEQUENCE &&
        node->m_stillSprite == sprite.index &&
        (!sprite.sprite || (node->m_stillOriginX == static_cast<float>(sprite.sprite->m_xOrigin) &&
                            node->m_stillOriginY == static_cast<float>(sprite.sprite->m_yOrigin)))) {
        v.evaluatedHead = head;
        return false;
    }
    node->m_stillSprite = sprite.index;
    if (sprite.sprite) {
        node->m_stillOriginX = static_cast<float>(sprite.sprite->m_xOrigin);
        node->m_stillOriginY = static_cast<float>(sprite.sprite->m_yOrigin);
    }
    // Within the segments the last evaluation read, its replay gives
    // the same values without walking the child tracks; beyond them, the
    // same reads at the head do.
    SequenceEvalPlan& plan = node->m_plan;
    if (sameBasis && plan.Covers(head)) {
        plan.Replay(&v, head);
    } else if (!(sameBasis && plan.count >= 0 && plan.Reread(&v, head, w.sequence->m_length))) {
        node->m_stillStamp = Sequence_ChangeCounter();
        node->m_stillInherit = inherit;
        SequenceTrack_EvaluateChildren(track, &v, inherit, head, w.sequence->m_length, &node->m_plan);
    }
    v.evaluatedHead = head;
    return true;
}
void SequenceTrackPass(const Walk& w, SequenceEvalNode* node, SequenceTrack* track, bool originPass,
                       const float* world, bool reevaluated);
void AudioTrack(const Walk& w, SequenceEvalNode* node, SequenceTrack* track, const float* world);
void InstanceTrack(const Walk& w, SequenceEvalNode* node, SequenceTrack* track, const float* world);
void ParticleTrack(const Walk& w, SequenceEvalNode* node, SequenceTrack* track, const float* world);
void TextTrack(const Walk& w, SequenceEvalNode* node, SequenceTrack* track);

}  // namespace

void CSequenceInstance::EvaluateTracks(CLayerSequenceElement* element, CSequence* sequence, SequenceEvalNode** slot,
                                       CObjectBase* parent, const float matrix[16], SequenceTrack* parentTrack,
                                       float head, float previous, float direction, SequenceTrack* first, bool force) {
    // The parent is the instance itself at the top, else a node (told apart
    // without reading the parent).
    SequenceEvalNode* parentNode = parent && parent != this ? static_cast<SequenceEvalNode*>(parent) : nullptr;
    CObjectBase* holder = parent;
    const Walk w{this, element, sequence, head, previous, direction};
    // Whether the top-level list holds only graphic tracks without
    // modifiers or walked children (and the parameter tracks passed over).
    const bool top = parent == this;
    bool leaves = top && !force;
    for (SequenceTrack* track = first; track; track = track->m_next) {
        if (Skipped(track)) {
            leaves = leaves && PassedOver(track->m_type);
            continue;
        }
        TrackPath path(track);
        SequenceEvalNode* node = *slot;
        if (!node) {
            node = new SequenceEvalNode();
            node->m_parent = parentNode;
            *slot = node;
            GC_WriteBarrier(holder, node);
        }
        SequenceEvalValues& v = node->m_values;
        if (node->m_track != track) {
            node->m_track = track;
            v.evaluatedHead = -1.0f;
            v.stillTo = v.stillFrom;
            node->m_plan.count = -1;
            GC_WriteBarrier(node, track);
        }
        const uint64_t inherit =
            parentNode ? (parentNode->m_values.appliedMask | ~parentNode->m_values.setMask) : ~uint64_t{0};
        const bool graphic = track->m_type == SEQ_TRACK_GRAPHIC;
        const ActiveSprite sprite = graphic ? FindSprite(w, node, track) : ActiveSprite{};
        const bool reevaluated = BringValues(w, node, track, sprite, inherit, force);
        // Origins join the node's own only after a re-evaluation, which
        // reset them; the matrix is rebuilt only then as well.
        if (graphic) GraphicTrack(w, node, sprite, reevaluated);
        if (track->m_type == SEQ_TRACK_SEQUENCE && reevaluated) {
            path.Enter();
            SequenceTrackPass(w, node, track, true, matrix, false);
        }
        if (reevaluated) {
            node->RebuildMatrix();
            if (parentNode) {
                if (!(parentTrack && (parentTrack->m_traits & 1))) {
                    // Times a translation by the parent's origin.
                    const float ox = parentNode->m_values.originX, oy = parentNode->m_values.originY;
                    for (int32_t row = 0; row < 4; ++row) {
                        v.matrix[4 * row] += v.matrix[4 * row + 3] * ox;
                        v.matrix[4 * row + 1] += v.matrix[4 * row + 3] * oy;
                    }
                }
                MergeParent(v, parentNode->m_values);
            }
        }
        // The node's world matrix, made only for what reads it: the handlers
        // that place something and the walk of the children (a graphic track
        // whose children are all parameter tracks needs none).
        float world[16];
        bool worldMade = false;
        const auto made = [&]() -> float* {
            if (!worldMade) {
                node->EnsureMatrix();
                MultiplyInto(world, v.matrix, matrix);
            }
            worldMade = true;
            return world;
        };
        if (track->m_type != SEQ_TRACK_GRAPHIC) path.Enter();
        switch (track->m_type) {
        case SEQ_TRACK_AUDIO: AudioTrack(w, node, track, made()); break;
        case SEQ_TRACK_SEQUENCE: SequenceTrackPass(w, node, track, false, made(), reevaluated); break;
        case SEQ_TRACK_INSTANCE: InstanceTrack(w, node, track, made()); break;
        case SEQ_TRACK_TEXT: TextTrack(w, node, track); break;
        case SEQ_TRACK_PARTICLE: ParticleTrack(w, node, track, made()); break;
        default: break;
        }
        // Children the walk passes over (the parameter tracks) need no call;
        // the first it walks is found again only after a change.
        SequenceEvalNode::WalkChild& first = node->m_walkChild;
        if (first.stamp != Sequence_ChangeCounter() || first.track != track) {
            SequenceTrack* child = track->m_childHead;
            while (child && Skipped(child)) child = child->m_next;
            first = {Sequence_ChangeCounter(), track, child};
        }
        SequenceTrack* const child = first.child;
        leaves = leaves && graphic && !track->m_modifiers && !child;
        if (child) {
            path.Enter();
            EvaluateTracks(element, sequence, &node->m_firstChild, node, made(), track, head, previous, direction,
                           child, reevaluated);
        }
        slot = &node->m_next;
        holder = node;
    }
    if (top) m_leaves = {leaves ? Sequence_ChangeCounter() : -1, first};
}

// The walk's work on such a list: per graphic track its sprite and its
// values (no path, no world matrix: nothing here reads them). The matrix of
// values made again is left to its first reader.
void CSequenceInstance::EvaluateLeaves(CLayerSequenceElement* element, CSequence* sequence, float head,
                                       float previous, float direction) {
    const Walk w{this, element, sequence, head, previous, direction};
    SequenceEvalNode* node = m_root;
    for (SequenceTrack* track = sequence->m_trackHead; track; track = track->m_next) {
        if (track->m_type != SEQ_TRACK_GRAPHIC) continue;
        const ActiveSprite sprite = FindSprite(w, node, track);
        const bool reevaluated = BringValues(w, node, track, sprite, ~uint64_t{0}, false);
        GraphicTrack(w, node, sprite, reevaluated);
        if (reevaluated) node->m_matrixDue = true;
        node = node->m_next;
    }
}

// ---------------------------------------------------------------------------
// Handlers

namespace {

// The first channel of the keyframe covering the head (its index in *k),
// null for none: FindSprite's search when the kept keyframe does not serve.
const SequenceKeyframeData* FindSpriteKey(const Walk& w, SequenceEvalNode* node, SequenceKeyframeStore* store,
                                          int32_t* k) {
    *k = store->FindKeyframeAt(w.head, w.sequence->m_length);
    if (*k < 0) return nullptr;
    const SequenceKeyframeData* data = store->At(*k)->FirstChannel();
    // A store of one keyframe gives that keyframe wherever it covers the
    // head: kept for the next steps while nothing changes.
    if (store->GetKeyframeCount() == 1 && store->Covers(0, w.head)) {
        SequenceEvalNode::SpriteKey& key = node->m_spriteKey;
        key.stamp = Sequence_ChangeCounter();
        key.store = store;
        key.from = store->At(0)->m_frame;
        key.to = key.from + store->Span(0);
        key.data = data;
    }
    return data;
}

void GraphicTrack(const Walk& w, SequenceEvalNode* node, const ActiveSprite& a, bool reevaluated) {
    SequenceEvalValues& v = node->m_values;
    v.spriteIndex = -1;
    if (!a.sprite) return;
    SequenceKeyframeStore* store = a.store;
    const float length = w.sequence->m_length;
    const int32_t k = a.k;
    CSprite* sprite = a.sprite;
    const int32_t index = a.index;
    v.spriteIndex = index;
    if (reevaluated) {
        if (!(v.flags & SEQ_EVAL_ORIGIN_X_SET)) v.originX += static_cast<float>(sprite->m_xOrigin);
        if (!(v.flags & SEQ_EVAL_ORIGIN_Y_SET)) v.originY += static_cast<float>(sprite->m_yOrigin);
    }
    CSequence* frames = sprite->m_pSequence;
    // Sprite messages are collected while the instance advances, never by a
    // drawing's re-evaluation (they would be sent twice).
    if (!frames || !w.instance->m_collecting || (v.flags & SEQ_EVAL_IMAGE_INDEX_SET) || sprite->m_numb < 2) return;
    const float start = store->At(k)->m_frame;
    float end = store->At(k)->m_stretch ? (k + 1 < store->GetKeyframeCount() ? store->At(k + 1)->m_frame : length) - 1.0f
                                        : start + store->At(k)->m_length;
    end = std::max(end, start);
    float t = std::clamp(w.head, start, end) - start;
    if ((v.flags & SEQ_EVAL_IMAGE_SPEED_SET) && v.speedAdvancedFrames >= 0.0f) t = v.speedAdvancedFrames;
    if (frames->m_playbackSpeedType == 1) t *= static_cast<float>(FrameClock_GetFPS());
    float ignored = 1.0f;
    Sequence_WrapInnerHead(frames, &t, &ignored);
    const SequenceTrack* first = frames->m_trackHead;
    if (first && first->m_type == SEQ_TRACK_SPRITEFRAMES)
        SequenceMessages_Collect(frames, w.instance->m_id, static_cast<float>(FrameClock_GetFPS()),
                                 frames->m_playbackSpeed, w.direction, w.previous, t);
}

// The keyframe of a sequence track covering the head truncated to a frame,
// with its nested sequence; false when none.
bool ActiveNested(const Walk& w, SequenceTrack* track, SequenceKeyframeStore** store, int32_t* k,
                  SequenceSequenceKeyframeData** data, CSequence** nested) {
    *store = StoreOf(track);
    if (!*store) return false;
    *k = (*store)->FindKeyframeAt(std::trunc(w.head), w.sequence->m_length);
    if (*k < 0) return false;
    SequenceKeyframeData* raw = (*store)->At(*k)->FirstChannel();
    if (!raw || raw->m_type != SEQ_TRACK_SEQUENCE) return false;
    *data = static_cast<SequenceSequenceKeyframeData*>(raw);
    *nested = SequenceManager_GetSequence((*data)->m_sequenceIndex);
    return *nested != nullptr;
}

void SequenceTrackPass(const Walk& w, SequenceEvalNode* node, SequenceTrack* track, bool originPass,
                       const float* world, bool reevaluated) {
    SequenceEvalValues& v = node->m_values;
    v.sequenceId = -1;
    v.sequence = nullptr;
    SequenceKeyframeStore* store;
    int32_t k;
    SequenceSequenceKeyframeData* data;
    CSequence* nested;
    if (!ActiveNested(w, track, &store, &k, &data, &nested)) return;
    if (SequencePathStack::Contains(nested)) {
        w.instance->ReportCycle(nested);
        return;
    }
    SequenceKeyframe* key = store->At(k);
    PathScope a(key), b(data), c(nested);
    if (originPass) {
        if (!(v.flags & SEQ_EVAL_ORIGIN_X_SET)) v.originX += nested->m_xorigin;
        if (!(v.flags & SEQ_EVAL_ORIGIN_Y_SET)) v.originY += nested->m_yorigin;
        return;
    }
    v.sequenceId = nested->m_index;
    v.sequence = nested;
    GC_WriteBarrier(node, nested);
    const CSequence* outer = w.sequence;
    float ratio = 1.0f;
    if (outer->m_playbackSpeed != 0.0f)
        ratio = outer->m_playbackSpeedType == 0 ? nested->m_playbackSpeed / outer->m_playbackSpeed
                                                : nested->m_playbackSpeed;
    const float start = key->m_frame;
    const float end = KeyEnd(store, k, outer->m_length);
    float inner = (std::clamp(w.head, start, end) - start) * ratio;
    const float innerPrevious = (std::clamp(w.previous, start, end) - start) * ratio;
    float direction = w.previous > w.head ? -1.0f : 1.0f;
    Sequence_WrapInnerHead(nested, &inner, &direction);
    w.instance->EvaluateTracks(w.element, nested, &node->m_firstChild, node, world, track, inner, innerPrevious,
                               direction, nested->m_trackHead, reevaluated);
}

void AudioTrack(const Walk& w, SequenceEvalNode* node, SequenceTrack* track, const float* world) {
    CSequenceInstance* instance = w.instance;
    SequenceKeyframeStore* store = StoreOf(track);
    if (!store) return;
    const bool silent = instance->m_finished || instance->m_paused || track->HasModifier(SEQ_MODIFIER_HIDDEN);
    const int32_t active = silent ? -1 : store->FindKeyframeAt(w.head, w.sequence->m_length);
    auto* audioTrack = static_cast<SequenceAudioTrack*>(track);
    const auto clearBus = [&] {
        if (audioTrack->m_bus) Audio_BusClearEmitters(reinterpret_cast<CObjectBase*>(audioTrack->m_bus));
    };
    for (int32_t k = 0; k < store->GetKeyframeCount(); ++k) {
        SequenceKeyframe* key = store->At(k);
        key->m_channels.ForEach([&](int32_t, SequenceKeyframeData* raw) {
            if (!raw || raw->m_type != SEQ_TRACK_AUDIO) return;
            PathScope a(key), b(raw);
            SequenceAudioState* state = instance->m_audio.Find(SequencePathStack::Current());
            if (!state) return;
            if (k != active) {
                if (state->voice >= 0) {
                    Audio_StopSound(state->voice);
                    state->voice = -1;
                    clearBus();
                }
                return;
            }
            const auto* data = static_cast<const SequenceAudioKeyframeData*>(raw);
            const float direction = instance->m_headDirection;
            const bool keeps = state->voice >= 0 && static_cast<float>(state->startDirection) * direction > 0.0f &&
                               (w.head - w.previous) * static_cast<float>(state->startDirection) > 0.0f;
            if (!keeps) {
                if (state->voice >= 0) {
                    Audio_StopSound(state->voice);
                    state->voice = -1;
                    clearBus();
                }
                state->startDirection = direction < 0.0f ? -1 : 1;
                if (audioTrack->m_bus && Audio_EmitterExists(state->emitter))
                    Audio_SetEmitterBus(state->emitter, reinterpret_cast<CObjectBase*>(audioTrack->m_bus));
                SoundPlayParams params;
                params.mode = 2;
                params.sound = data->m_soundIndex;
                params.emitter = state->emitter;
                params.loop = data->m_playbackMode == 0;
                state->voice = Audio_PlaySound(params);
                float offset = w.head - key->m_frame;
                if (state->startDirection < 1) offset = std::max(0.0f, key->m_frame + key->m_length - 1.0f - w.head);
                float rate = w.sequence->m_playbackSpeed * instance->m_speedScale;
                if (!(rate > 0.0f)) rate = 1.0f;
                if (state->voice >= 0) Audio_SetTrackPosition(state->voice, offset / rate);
            }
            if (Audio_EmitterExists(state->emitter)) {
                const SequenceEvalValues& v = node->m_values;
                Audio_SetEmitterGain(state->emitter, v.gain * instance->m_volume * w.sequence->m_volume);
                Audio_SetEmitterPitch(state->emitter, v.pitch);
                Audio_SetEmitterPosition(state->emitter, world[12], world[13], 0.0f);
                if (audioTrack->m_bus) {
                    audioTrack->AssignEffects();
                    auto* bus = reinterpret_cast<CObjectBase*>(audioTrack->m_bus);
                    if (Audio_GetEmitterBus(state->emitter) != bus) Audio_SetEmitterBus(state->emitter, bus);
                }
            }
            node->m_values.emitterIndex = state->emitter;
            node->m_values.soundIndex = state->voice;
        });
    }
}

// An instance whose image speed a track drives, and whose sprite plays
// through a frame sequence, shows the frame that sequence reaches after the
// frames the image speed advanced (scaled from the outer sequence's speed to
// the frame sequence's); -1 when no frame keyframe covers it.
void FrameFromSpriteSequence(const CSequence* outer, float advanced, CInstance* target) {
    const CSprite* sprite = target->i_spriteindex >= 0 ? Sprite_Data(target->i_spriteindex) : nullptr;
    const CSequence* frames = sprite ? sprite->m_pSequence : nullptr;
    if (!frames) return;
    const float outerSpeed = outer->m_playbackSpeed != 0.0f ? outer->m_playbackSpeed : 1.0f;
    float r = frames->m_playbackSpeed / outerSpeed;
    if (frames->m_playbackSpeedType == 1) r *= static_cast<float>(FrameClock_GetFPS());
    float position = advanced * r;
    float direction = 1.0f;
    Sequence_WrapInnerHead(frames, &position, &direction);
    SequenceTrack* first = frames->m_trackHead;
    if (first && first->m_type == SEQ_TRACK_SPRITEFRAMES) target->i_imageindex = first->GetFrameAt(position);
}

void InstanceTrack(const Walk& w, SequenceEvalNode* node, SequenceTrack* track, const float* m) {
    SequenceEvalValues& v = node->m_values;
    v.instanceId = -4;
    SequenceKeyframeStore* store = StoreOf(track);
    if (!store) return;
    float angle = -std::atan2(m[1], m[0]) * 57.295776f;
    float sx = std::sqrt(m[0] * m[0] + m[1] * m[1]);
    float sy = std::sqrt(m[4] * m[4] + m[5] * m[5]);
    if (m[0] * m[5] - m[4] * m[1] < 0.0f) {
        if (std::fabs(angle - v.rotation) <= 0.0001f) {
            sy = -sy;
        } else {
            angle -= 180.0f;
            sx = -sx;
        }
    }
    const int32_t active = store->FindKeyframeAt(w.head, w.sequence->m_length);
    CLayerSequenceElement* e = w.element;
    const uint64_t changed = e ? e->m_changedMask : 0;
    const uint32_t elementBlend = e ? (e->m_blend & 0xFFFFFFu) : 0xFFFFFFu;
    const float elementAlpha = e ? e->m_alpha : 1.0f;
    for (int32_t k = 0; k < store->GetKeyframeCount(); ++k) {
        SequenceKeyframe* key = store->At(k);
        key->m_channels.ForEach([&](int32_t, SequenceKeyframeData* raw) {
            if (!raw || raw->m_type != SEQ_TRACK_INSTANCE) return;
            PathScope a(key), b(raw);
            SequenceInstanceBinding* binding = w.instance->m_instances.Find(SequencePathStack::Current());
            if (!binding || binding->instanceId < 0) return;
            CInstance* target = Instance_FindById(binding->instanceId);
            if (!target || (target->m_Instflags & INSTANCE_DESTROYED)) return;
            target->m_Instflags |= INSTANCE_IN_SEQUENCE | 0x800000u;
            target->m_pSequenceInstance = w.instance;
            GC_WriteBarrier(target, w.instance);
            if (k != active) {
                target->m_Instflags &= ~INSTANCE_VISIBLE;
                return;
            }
            v.instanceId = target->i_id;
            target->m_Instflags |= INSTANCE_VISIBLE;
            if ((v.setMask & Bit(SEQ_PROP_POSITION)) || (changed & 0x4000u) || w.instance->m_layerOffset)
                target->SetPosition(m[12], m[13]);
            if ((v.setMask & Bit(SEQ_PROP_ROTATION)) || (changed & 0x100u)) target->i_imageangle = angle;
            if ((v.setMask & Bit(SEQ_PROP_SCALE)) || (changed & 0x8000u)) {
                target->i_imagescalex = sx;
                target->i_imagescaley = sy;
            }
            if ((v.setMask & Bit(SEQ_PROP_BLEND_MULTIPLY)) || elementBlend != 0xFFFFFFu || elementAlpha != 1.0f) {
                uint32_t blend = 0;
                for (int32_t c = 0; c < 3; ++c) {
                    const float element = static_cast<float>((elementBlend >> (8 * c)) & 0xFFu) / 255.0f;
                    const float value = std::clamp(element * v.colourMultiply[c], 0.0f, 1.0f);
                    blend |= static_cast<uint32_t>(std::lround(value * 255.0f)) << (8 * c);
                }
                target->i_imageblend = blend;
                target->i_imagealpha = v.colourMultiply[3] * elementAlpha;
            }
            const bool simple = target->i_imagescalex == 1.0f && target->i_imagescaley == 1.0f &&
                                target->i_imageangle == 0.0f && target->i_imageblend == 0xFFFFFFu &&
                                target->i_imagealpha == 1.0f;
            if (simple) target->m_Instflags |= INSTANCE_SIMPLE_DRAW;
            else target->m_Instflags &= ~INSTANCE_SIMPLE_DRAW;
            if (v.setMask & Bit(SEQ_PROP_IMAGE_SPEED)) {
                target->i_imagespeed = v.imageSpeed;
                if (!(v.setMask & Bit(SEQ_PROP_IMAGE_INDEX)) && v.speedAdvancedFrames >= 0.0f)
                    FrameFromSpriteSequence(w.sequence, v.speedAdvancedFrames, target);
            }
            if (v.setMask & Bit(SEQ_PROP_IMAGE_INDEX)) target->i_imageindex = v.imageIndex;
        });
    }
}

void ParticleTrack(const Walk& w, SequenceEvalNode*, SequenceTrack* track, const float* world) {
    SequenceKeyframeStore* store = StoreOf(track);
    const int32_t k = store ? store->FindKeyframeAt(w.head, w.sequence->m_length) : -1;
    if (k < 0 || !store->At(k)->FirstChannel()) return;
    const int32_t* system = w.instance->m_particles.Find(track->m_id);
    if (!system || *system == -1 || !ParticleSystem_Exists(*system)) return;
    ParticleSystem_SetMatrix(*system, world);
    // A wrap restarts the system's delays; burst emitters whose delay is
    // over burst again.
    if (w.instance->m_wrapped) {
        ParticleSystem* ps = ParticleSystem_Get(*system);
        for (int32_t i = 0; ps && i < ps->emitterCount; ++i) {
            ParticleEmitter* e = ps->emitters[i];
            if (!e || !e->inUse) continue;
            ParticleEmitter_ResetDelay(e);
            if (e->enabled && e->type >= 0 && e->mode == kBurstMode && e->delayRemaining <= 0.0)
                ParticleEmitter_Emit(*system, i, e->shape, e->distribution, e->type, e->xmin, e->ymin, e->xmax - e->xmin,
                                     e->ymax - e->ymin, e->number);
        }
    }
    ParticleSystem_Update(*system);
}

void TextTrack(const Walk& w, SequenceEvalNode* node, SequenceTrack* track) {
    SequenceKeyframeStore* store = StoreOf(track);
    if (!store || store->FindKeyframeAt(w.head, w.sequence->m_length) < 0) return;
    SequenceEvalValues& v = node->m_values;
    SequenceTextEffects& t = v.text;
    const auto set = [&](int32_t property) { return (v.setMask & Bit(property)) != 0; };
    t.effectsEnabled = false;
    const uint64_t textBits = (Bit(SEQ_PROP_TEXT_SHADOW_COLOUR + 1) - 1) & ~(Bit(SEQ_PROP_TEXT_THICKNESS) - 1);
    if (v.setMask & textBits) {
        t.glowEnabled = (set(SEQ_PROP_TEXT_GLOW_START) && t.glowStart != 0.0f) ||
                        (set(SEQ_PROP_TEXT_GLOW_END) && t.glowEnd != 0.0f);
        t.outlineEnabled = set(SEQ_PROP_TEXT_OUTLINE_DIST) && t.outlineDist != 0.0f;
        t.dropShadowEnabled = (set(SEQ_PROP_TEXT_SHADOW_SOFTNESS) && t.shadowSoftness != 0.0f) ||
                              (set(SEQ_PROP_TEXT_SHADOW_OFFSET) && (t.shadowOffsetX != 0.0f || t.shadowOffsetY != 0.0f));
    }
    const bool coreSet = set(SEQ_PROP_TEXT_CORE_COLOUR) && ((t.coreColour & 0xFFFFFFu) != 0xFFFFFFu || t.coreAlpha != 1.0f);
    t.effectsEnabled = (set(SEQ_PROP_TEXT_THICKNESS) && t.thickness != 0.0f) || coreSet || t.glowEnabled ||
                       t.outlineEnabled || t.dropShadowEnabled;
}

}  // namespace
