// Evaluated track nodes: one per track a sequence instance plays, holding
// the track's values at the current head (position, rotation, scale,
// colours, origin, sound parameters, image index and speed, text effects)
// and the matrix built from them. Evaluation fills the values from the
// track's child tracks; scripts read and overwrite them through the node's
// properties.
#pragma once
#include "Sequence/Sequence_Base.h"

#include <cmath>
#include <cstdint>
#include <cstring>

class SequenceTrack;
class SequenceParamTrack;
class CSequence;
class SequenceKeyframeData;

// Evaluation flags.
constexpr uint8_t SEQ_EVAL_ORIGIN_X_SET = 1;
constexpr uint8_t SEQ_EVAL_ORIGIN_Y_SET = 2;
constexpr uint8_t SEQ_EVAL_IMAGE_SPEED_SET = 4;
constexpr uint8_t SEQ_EVAL_IMAGE_INDEX_SET = 8;

struct SequenceTextEffects {
    bool effectsEnabled = false;
    float thickness = 0.0f;
    uint32_t coreColour = 0xFFFFFFFFu;  // 0xAABBGGRR; its alpha is the float beside it
    float coreAlpha = 1.0f;
    bool glowEnabled = false;
    float glowStart = 0.0f;
    float glowEnd = 32.0f;
    uint32_t glowColour = 0xFFFFFFFFu;
    float glowAlpha = 1.0f;
    bool outlineEnabled = false;
    float outlineDist = 1.0f;
    uint32_t outlineColour = 0xFFFFFFFFu;
    float outlineAlpha = 1.0f;
    bool dropShadowEnabled = false;
    float shadowSoftness = 0.0f;
    float shadowOffsetX = 0.0f;
    float shadowOffsetY = 0.0f;
    uint32_t shadowColour = 0xFF000000u;
    float shadowAlpha = 1.0f;
};

// What evaluation writes into a node.
struct SequenceEvalValues {
    float matrix[16] = {};
    float evaluatedHead = -1.0f;
    // The heads [stillFrom, stillTo) at which the child tracks give these
    // same values (empty when that is not known).
    float stillFrom = 0.0f, stillTo = 0.0f;
    int32_t spriteIndex = 0;  // graphic
    uint8_t flags = 0;
    uint64_t appliedMask = 0;  // property bits creation tracks have applied
    uint64_t setMask = 0;      // property bits set in the current evaluation
    float posX = 0.0f, posY = 0.0f;
    float rotation = 0.0f;
    float scaleX = 1.0f, scaleY = 1.0f;
    float colourMultiply[4] = {1.0f, 1.0f, 1.0f, 1.0f};  // red, green, blue, alpha
    float colourAdd[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    float originX = 0.0f, originY = 0.0f;
    float gain = 1.0f, pitch = 1.0f, falloff = 0.0f;
    float imageIndex = 0.0f;
    float imageSpeed = 1.0f;
    float speedAdvancedFrames = 0.0f;
    SequenceTextEffects text;
    // The part of the node's track kind.
    int32_t emitterIndex = 0, soundIndex = 0;  // audio
    int32_t instanceId = 0;  // instance
    CSequence* sequence = nullptr;  // sequence track: the nested sequence and its id
    int32_t sequenceId = 0;
    float frameSizeX = 0.0f, frameSizeY = 0.0f;  // text
    float characterSpacing = 0.0f, lineSpacing = 0.0f, paragraphSpacing = 0.0f;
};

// A replay of the last evaluation of a track's child tracks: the values it
// wrote, each from the point-list segment it read, and what it left in the
// masks and flags. It holds for heads in [from, to) while the change counter
// and the inherit mask are those it was made under; count -1 when the
// evaluation read what a replay cannot give (or wrote one value twice).
// The values come in three kinds, each replayed by a loop of its own: those
// that hold (a colour channel's already turned to its byte / 255), lines,
// and colour channels on lines, written as their byte / 255. Plain lines fill
// `lines` from the front, colour lines from the back.
struct SequenceEvalPlan {
    static constexpr int32_t kMaxOps = 12;
    struct Line {
        float t0, t1, v0, v1;
        uint16_t offset;  // of the float written, in SequenceEvalValues
        bool newPlace;    // on another segment than the line before it in its loop
    };
    struct Held {
        float value;
        uint16_t offset;
    };
    int32_t count = -1;
    int8_t heldCount = 0, lineCount = 0, colourCount = 0;
    float from = 0.0f, to = 0.0f;
    float stillFrom = 0.0f, stillTo = 0.0f;
    uint64_t setMask = 0, keepApplied = 0;
    uint8_t flags = 0;
    Held held[kMaxOps];
    Line lines[kMaxOps];
    // The channel reads the evaluation made, in their order.
    struct Read {
        SequenceParamTrack* track;
        int32_t channel;
        uint16_t offset;
        bool colourByte;
    };
    Read reads[kMaxOps];

    bool Covers(float head) const { return count >= 0 && head >= from && head < to; }
    // What the evaluation would write at the head.
    void Replay(SequenceEvalValues* values, float head) const;
    // For a head beyond the segments (count not -1, the same change counter
    // and inherit mask): makes the same reads at the head, writes what the
    // evaluation would write and becomes the plan of the segments found.
    // False (count -1, values partly written) when a read cannot be replayed:
    // the caller evaluates.
    bool Reread(SequenceEvalValues* values, float head, float length);
};

class SequenceEvalNode : public SequenceBaseObject {
public:
    SequenceEvalNode();
    bool Mark(uint32_t* bitmap, int32_t bitCount) override;
    // Resets the matrix to the identity and builds it from the node's values.
    inline void RebuildMatrix();
    // Builds the matrix if the walk left it to whatever reads it next (the
    // drawing, the script property, the world matrix of a walk): its values
    // are those it is built from until then, as every script write of them
    // builds it at once.
    void EnsureMatrix() {
        if (m_matrixDue) RebuildMatrix();
    }
    // matrix = matrix x T(-origin) x S(scale) x R(rotation) x T(position).
    static void BuildMatrix(float matrix[16], float posX, float posY, float scaleX, float scaleY, float rotation,
                            float originX, float originY);

    // What every step reads comes first, close together.
    SequenceTrack* m_track = nullptr;
    SequenceEvalNode* m_next = nullptr;
    SequenceEvalNode* m_parent = nullptr;
    SequenceEvalNode* m_firstChild = nullptr;
    // What the last evaluation of the child tracks rested on besides the
    // head: the module's change counter, the inherit mask and, for a graphic
    // track, the sprite and its origin. While all hold and the head stays in
    // [stillFrom, stillTo), evaluating again would give the same values.
    int64_t m_stillStamp = -1;
    uint64_t m_stillInherit = 0;
    int32_t m_stillSprite = -1;
    float m_stillOriginX = 0.0f, m_stillOriginY = 0.0f;
    // A graphic track's store of one keyframe, its span [from, to) and the
    // keyframe's first channel, as of the change counter `stamp`.
    struct SpriteKey {
        int64_t stamp = -1;
        const void* store = nullptr;
        float from = 0.0f, to = 0.0f;
        const SequenceKeyframeData* data = nullptr;
    } m_spriteKey;
    // The first child of the track that the walk enters (null for none), as
    // of the change counter `stamp`.
    struct WalkChild {
        int64_t stamp = -1;
        const SequenceTrack* track = nullptr;
        SequenceTrack* child = nullptr;
    } m_walkChild;
    SequenceEvalValues m_values;
    bool m_matrixDue = false;  // the values moved since the matrix was built
    SequenceEvalPlan m_plan;
};

// From the identity the product is one 2-D affine matrix: the linear part
// S x R and the translation -origin x S x R + position. Each element is
// rounded as the four products round it (for finite values): the same
// products in the same order, and the zero terms' + 0, which turns a -0
// into +0.
inline void SequenceEvalNode::RebuildMatrix() {
    m_matrixDue = false;
    SequenceEvalValues& v = m_values;
    const float a = v.rotation * 0.017453292f;
    const float c = std::cos(a), s = std::sin(a);
    float* m = v.matrix;
    std::memset(m, 0, sizeof v.matrix);
    m[0] = v.scaleX * c + 0.0f;
    m[1] = v.scaleX * -s + 0.0f;
    m[4] = v.scaleY * s + 0.0f;
    m[5] = v.scaleY * c + 0.0f;
    m[10] = 1.0f;
    m[15] = 1.0f;
    const float ox = -v.originX * v.scaleX, oy = -v.originY * v.scaleY;
    m[12] = (ox * c + oy * s + 0.0f) + v.posX;
    m[13] = (ox * -s + oy * c + 0.0f) + v.posY;
}

// Evaluates the child tracks of a track at a head position into the values
// of the track's node; inheritMask is the parent node's applied mask OR the
// complement of its set mask (all ones without a parent).
// A plan, when given, takes the replay of this evaluation.
void SequenceTrack_EvaluateChildren(SequenceTrack* track, SequenceEvalValues* values, uint64_t inheritMask,
                                    float head, float length, SequenceEvalPlan* plan = nullptr);
void Sequence_ForgetNodePrototypes();
// The node's 50 script properties.
struct NativeMethodRow;
const NativeMethodRow* SequenceEvalNode_Rows(int32_t* count);
