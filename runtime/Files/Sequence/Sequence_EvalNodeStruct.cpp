// The script properties of evaluated track nodes: the transform, sound and
// image values (each write rebuilds the matrix or marks its property bit),
// the matrix and colours as arrays, the part of the node's track kind, the
// text effects of text nodes, and the node's track, parent and children.
//   ---- Helpers
//   ---- Scalar values
//   ---- Matrix and colours
//   ---- Kind-specific values, text effects and links
//   ---- The class
#include "Code/Code_MainArray.h"
#include "Code/Code_MainConvert.h"
#include "Base/VM_ExecError.h"
#include "Base/Function_Result.h"
#include "Instance/Instance_GC.h"
#include "Sequence/Sequence_Class.h"
#include "Sequence/Sequence_EvalNode.h"
#include "Sequence/Sequence_Property.h"
#include "Sequence/Sequence_Track.h"

#include <algorithm>
#include <iterator>
#include <vector>

namespace {

using namespace seqprop;

// ---------------------------------------------------------------------------
// Helpers

SequenceEvalNode* Node(CInstance* self) {
    // The cast goes through CObjectBase so that static_cast can apply any base offset. Nothing
    // here tests the kind of object: self must be an evaluated node.
    return static_cast<SequenceEvalNode*>(reinterpret_cast<CObjectBase*>(self));
}
// Also false for a node without a track, so the text accessors need no null test of their own.
bool IsText(const SequenceEvalNode* node) { return node->m_track && node->m_track->m_type == SEQ_TRACK_TEXT; }
int32_t TrackType(const SequenceEvalNode* node) { return node->m_track ? node->m_track->m_type : 0; }

// Builds a new array and copies the floats into it, so a script that changes the array it got does
// not change the node.
void SetArray(RValue& result, const float* values, int32_t count) {
    RValueArray* array = Array_New(count);
    for (int32_t i = 0; i < count; ++i) {
        RValue* cell = &array->m_pArray[i];
        cell->v64 = 0;
        cell->val = values[i];
        cell->flags = 0;
        cell->kind = KIND_NUMBER;
    }
    Array_SetResult(result, array);
}

// The numbers of an array value of exactly count elements; false otherwise.
bool ReadNumbers(const RValue* value, int32_t count, float* out) {
    // The length must match exactly, neither shorter nor longer. The test comes before the first
    // write, so out is untouched when this returns false.
    if (KindOf(*value) != KIND_ARRAY || !value->pArray || value->pArray->m_length != count) return false;
    for (int32_t i = 0; i < count; ++i) out[i] = static_cast<float>(RValue_ToReal(&value->pArray->m_pArray[i]));
    return true;
}

// The one is widened to 64 bits before the shift, since the masks are uint64_t and a plain int
// could not reach properties from 32 up. The property must lie in 0 to 63.
constexpr uint64_t Bit(int32_t property) { return uint64_t{1} << property; }

// The signature shared by the accessors below. A getter finds the index in args[0]; a setter finds
// the value in args[0] and the index in args[1].
#define PROPERTY(name) RValue& name(CInstance* self, CInstance*, RValue& result, int32_t, RValue** args)

// ---------------------------------------------------------------------------
// Scalar values

// What a scalar write does besides storing the value.
enum class After { Matrix, OriginX, OriginY, ImageIndex, ImageSpeed, Nothing };

// The field is a template argument, so each property gets a function of its own whose address fits
// a table row, with no lookup by name at run time.
template <float SequenceEvalValues::*F>
PROPERTY(GetScalar) {
    // A refused index leaves result as it came in.
    if (!RefuseIndex(IndexOf(args, 0))) Result_SetReal(result, Node(self)->m_values.*F);
    return result;
}

template <float SequenceEvalValues::*F, int32_t Property, After A>
PROPERTY(SetScalar) {
    // Runs ahead of the index check, so a refused write is noted as well. The other setters keep
    // the same order.
    Sequence_NoteEdit();
    if (RefuseIndex(IndexOf(args, 1))) return result;
    SequenceEvalNode* node = Node(self);
    SequenceEvalValues& v = node->m_values;
    v.*F = static_cast<float>(RValue_ToReal(args[0]));
    // Both origin axes share the one bit SEQ_PROP_ORIGIN in setMask, so these flags are what tells
    // which axis a script has written.
    if (A == After::OriginX) v.flags |= SEQ_EVAL_ORIGIN_X_SET;
    if (A == After::OriginY) v.flags |= SEQ_EVAL_ORIGIN_Y_SET;
    if (A == After::ImageIndex) v.flags |= SEQ_EVAL_IMAGE_INDEX_SET;
    if (A == After::ImageSpeed) v.flags |= SEQ_EVAL_IMAGE_SPEED_SET;
    // Must follow the store above, as the rebuild reads the fields. It starts from a cleared
    // matrix, so elements written earlier through the matrix property are replaced: after a script
    // sets matrix, a write to posx gives a matrix made from position, rotation, scale and origin
    // alone.
    if (A == After::Matrix || A == After::OriginX || A == After::OriginY) node->RebuildMatrix();
    // The bit stands for the whole property: posx and posy both set SEQ_PROP_POSITION, so writing
    // one axis marks the pair.
    v.setMask |= Bit(Property);
    return result;
}

// ---------------------------------------------------------------------------
// Matrix and colours

PROPERTY(GetMatrix) {
    const int64_t index = IndexOf(args, 0);
    // The walk may have left the matrix unbuilt; without this call the read could return elements
    // that belong to earlier values.
    Node(self)->EnsureMatrix();
    const float* m = Node(self)->m_values.matrix;
    if (Whole(index)) {
        SetArray(result, m, 16);
    } else if (index < 0 || index >= 16) {
        RuntimeError_Printf("trying to access index %d from an array with 16 elements", static_cast<int32_t>(index));
    } else {
        Result_SetReal(result, m[index]);
    }
    return result;
}

PROPERTY(SetMatrix) {
    Sequence_NoteEdit();
    const int64_t index = IndexOf(args, 1);
    // It also clears m_matrixDue. Were that still set, the next read would rebuild the matrix and
    // lose what is written here.
    Node(self)->EnsureMatrix();  // a single element joins the rest
    SequenceEvalValues& v = Node(self)->m_values;
    if (Whole(index)) {
        // The numbers go to a local array first, so a refused value leaves the node's matrix as it
        // was.
        float m[16];
        if (!ReadNumbers(args[0], 16, m)) {
            RuntimeError_Printf("Invalid array passed to matrix property");
            return result;
        }
        std::copy(m, m + 16, v.matrix);
    } else if (index < 0 || index >= 16) {
        RuntimeError_Printf("Trying to access index %d from an array with 16 elements", static_cast<int32_t>(index));
        return result;
    } else {
        v.matrix[index] = static_cast<float>(RValue_ToReal(args[0]));
    }
    // A written matrix stands for position, rotation and scale together, so all three bits are
    // set, even for a single element. The fields posX, rotation, scaleX and so on are not derived
    // back from it and keep their values.
    v.setMask |= Bit(SEQ_PROP_POSITION) | Bit(SEQ_PROP_ROTATION) | Bit(SEQ_PROP_SCALE);
    return result;
}

// Colour add and multiply are stored red, green, blue, alpha; scripts see
// alpha, red, green, blue.
constexpr int32_t kScriptOrder[4] = {3, 0, 1, 2};

template <bool Multiply>
PROPERTY(GetBlend) {
    const int64_t index = IndexOf(args, 0);
    const float* c = Multiply ? Node(self)->m_values.colourMultiply : Node(self)->m_values.colourAdd;
    // Puts alpha first for the script: stored {0.2, 0.4, 0.6, 1} reads as [1, 0.2, 0.4, 0.6], and
    // index 0 gives the alpha of 1.
    const float ordered[4] = {c[3], c[0], c[1], c[2]};
    if (Whole(index))
        SetArray(result, ordered, 4);
    else if (index < 0 || index >= 4)
        RuntimeError_Printf("trying to access index %d from an array with 4 elements", static_cast<int32_t>(index));
    else
        Result_SetReal(result, ordered[index]);
    return result;
}

template <bool Multiply>
PROPERTY(SetBlend) {
    Sequence_NoteEdit();
    const int64_t index = IndexOf(args, 1);
    SequenceEvalValues& v = Node(self)->m_values;
    float* c = Multiply ? v.colourMultiply : v.colourAdd;
    if (!Whole(index)) {
        if (index < 0 || index >= 4) {
            RuntimeError_Printf("Trying to access index %d from an array with 4 elements", static_cast<int32_t>(index));
            return result;
        }
        // The script index is mapped to the stored place: index 0 writes c[3], the alpha, and
        // index 1 writes c[0], the red.
        c[kScriptOrder[index]] = static_cast<float>(RValue_ToReal(args[0]));
        return result;
    }
    if (KindOf(*args[0]) == KIND_ARRAY) {
        // Read in script order into a local, so that an array of the wrong length changes no
        // channel.
        float argb[4];
        if (!ReadNumbers(args[0], 4, argb)) {
            RuntimeError_Printf(Multiply ? "Invalid array passed to colorMultiply property"
                                         : "Invalid array passed to colorAdd property");
            return result;
        }
        for (int32_t i = 0; i < 4; ++i) c[kScriptOrder[i]] = argb[i];
    } else {
        // A number is 0xAARRGGBB.
        const auto packed = static_cast<uint32_t>(RValue_ToInt64(args[0]));
        // The value is unsigned, so the shift brings in zeros and the alpha byte stays in 0 to
        // 255. For example 0x80FF0000 gives alpha 128 / 255, about 0.502, red 1, and green and
        // blue 0.
        c[3] = static_cast<float>(packed >> 24) / 255.0f;
        c[0] = static_cast<float>((packed >> 16) & 0xFFu) / 255.0f;
        c[1] = static_cast<float>((packed >> 8) & 0xFFu) / 255.0f;
        c[2] = static_cast<float>(packed & 0xFFu) / 255.0f;
    }
    v.setMask |= Bit(Multiply ? SEQ_PROP_BLEND_MULTIPLY : SEQ_PROP_BLEND_ADD);
    return result;
}

// ---------------------------------------------------------------------------
// Kind-specific values, text effects and links

template <int32_t Kind, int32_t SequenceEvalValues::*F, int32_t Otherwise>
PROPERTY(GetKindInt) {
    if (RefuseIndex(IndexOf(args, 0))) return result;
    const SequenceEvalNode* node = Node(self);
    // The field has meaning for one track kind only, so other nodes, and those without a track,
    // answer with Otherwise. Reading spriteIndex on an audio track gives -1; instanceID uses -4
    // instead.
    Result_SetReal(result, TrackType(node) == Kind ? node->m_values.*F : Otherwise);
    return result;
}

PROPERTY(GetSequence) {
    if (RefuseIndex(IndexOf(args, 0))) return result;
    const SequenceEvalNode* node = Node(self);
    // Either test failing gives -1, so a script sees an object or a number and has to tell them
    // apart.
    if (TrackType(node) == SEQ_TRACK_SEQUENCE && node->m_values.sequence)
        SetObject(result, node->m_values.sequence);
    else
        Result_SetReal(result, -1);
    return result;
}

template <float SequenceEvalValues::*F, int32_t Otherwise>
PROPERTY(GetTextValue) {
    if (RefuseIndex(IndexOf(args, 0))) return result;
    const SequenceEvalNode* node = Node(self);
    // Otherwise is an int32_t because a float cannot be a template argument before C++20; the
    // conditional turns it into a float.
    Result_SetReal(result, IsText(node) ? node->m_values.*F : Otherwise);
    return result;
}

template <float SequenceEvalValues::*F, int32_t Property>
PROPERTY(SetTextValue) {
    Sequence_NoteEdit();
    if (RefuseIndex(IndexOf(args, 1))) return result;
    SequenceEvalNode* node = Node(self);
    // On a node that is not text the write is dropped without an error, and the mask bit stays as
    // it was.
    if (!IsText(node)) return result;
    node->m_values.*F = static_cast<float>(RValue_ToReal(args[0]));
    node->m_values.setMask |= Bit(Property);
    return result;
}

template <float SequenceTextEffects::*F>
PROPERTY(GetEffect) {
    if (RefuseIndex(IndexOf(args, 0))) return result;
    const SequenceEvalNode* node = Node(self);
    // Effects fall back to 0 on other nodes, unlike the frame size and spacing values, which fall
    // back to -1.
    Result_SetReal(result, IsText(node) ? node->m_values.text.*F : 0.0f);
    return result;
}

template <float SequenceTextEffects::*F, int32_t Property>
PROPERTY(SetEffect) {
    Sequence_NoteEdit();
    if (RefuseIndex(IndexOf(args, 1))) return result;
    SequenceEvalNode* node = Node(self);
    if (!IsText(node)) return result;
    node->m_values.text.*F = static_cast<float>(RValue_ToReal(args[0]));
    node->m_values.setMask |= Bit(Property);
    return result;
}

template <bool SequenceTextEffects::*F>
PROPERTY(GetFlag) {
    if (RefuseIndex(IndexOf(args, 0))) return result;
    const SequenceEvalNode* node = Node(self);
    // Scripts get the flag as the number 1 or 0, and 0 when the node is not a text node.
    Result_SetReal(result, IsText(node) && node->m_values.text.*F ? 1.0 : 0.0);
    return result;
}

template <bool SequenceTextEffects::*F>
PROPERTY(SetFlag) {
    Sequence_NoteEdit();
    if (RefuseIndex(IndexOf(args, 1))) return result;
    SequenceEvalNode* node = Node(self);
    if (IsText(node)) node->m_values.text.*F = RValue_ToBool(args[0]);
    return result;
}

// A text-effect colour: red, green, blue in the packed field, alpha beside it.
template <uint32_t SequenceTextEffects::*C, float SequenceTextEffects::*A>
PROPERTY(GetEffectColour) {
    const int64_t index = IndexOf(args, 0);
    const SequenceEvalNode* node = Node(self);
    // The zeros are the answer for nodes that are not text. The index is still checked for them,
    // so a wrong index reports an error on any node.
    float argb[4] = {0, 0, 0, 0};
    if (IsText(node)) {
        const uint32_t c = node->m_values.text.*C;
        argb[0] = node->m_values.text.*A;
        // Red is the lowest byte: 0xFF0000FF reads as red 1, green 0, blue 0. The top byte is not
        // read, since alpha comes from the float beside the colour.
        argb[1] = static_cast<float>(c & 0xFFu) / 255.0f;
        argb[2] = static_cast<float>((c >> 8) & 0xFFu) / 255.0f;
        argb[3] = static_cast<float>((c >> 16) & 0xFFu) / 255.0f;
    }
    if (Whole(index))
        SetArray(result, argb, 4);
    else if (index < 0 || index >= 4)
        RuntimeError_Printf("trying to access index %d from an array with 4 elements", static_cast<int32_t>(index));
    else
        Result_SetReal(result, argb[index]);
    return result;
}

template <uint32_t SequenceTextEffects::*C, float SequenceTextEffects::*A, int32_t Property>
PROPERTY(SetEffectColour) {
    Sequence_NoteEdit();
    const int64_t index = IndexOf(args, 1);
    SequenceEvalNode* node = Node(self);
    // Stands before the text test, so a wrong index is reported for every kind of node. Past this
    // point an index that is not whole lies in 0 to 3, which the shift further down relies on.
    if (!Whole(index) && (index < 0 || index >= 4)) {
        RuntimeError_Printf("Trying to access index %d from an array with 4 elements", static_cast<int32_t>(index));
        return result;
    }
    float argb[4];
    // An array counts only when the whole colour is written; for a single element the value is
    // converted to a number.
    const bool isArray = Whole(index) && KindOf(*args[0]) == KIND_ARRAY;
    // Fills argb as a side effect of the test, and only for arrays; the branches for a single
    // element and for a packed number must not read it.
    if (isArray && !ReadNumbers(args[0], 4, argb)) {
        RuntimeError_Printf("Invalid array passed to colour property");
        return result;
    }
    if (!IsText(node)) return result;
    SequenceTextEffects& t = node->m_values.text;
    // The clamp keeps each channel within its byte, so a value above 1 cannot spill into the next
    // channel when shifted. The cast cuts off the fraction: 0.5 * 255 = 127.5 becomes 127 and
    // reads back as about 0.498. Alpha does not pass through here and is stored as a float.
    const auto byte = [](float v) { return static_cast<uint32_t>(std::min(std::max(v, 0.0f), 1.0f) * 255.0f); };
    if (!Whole(index)) {
        const float value = static_cast<float>(RValue_ToReal(args[0]));
        if (index == 0) {
            t.*A = value;
        } else {
            // Index 1, 2 or 3 gives a shift of 0, 8 or 16. Writing 0.5 at index 2 into 0xFFFFFFFF
            // clears the green byte to 0xFFFF00FF and then puts in 0x7F, giving 0xFFFF7FFF.
            const uint32_t shift = 8 * static_cast<uint32_t>(index - 1);
            t.*C = (t.*C & ~(0xFFu << shift)) | (byte(value) << shift);
        }
    } else if (isArray) {
        t.*A = argb[0];
        // The top byte of the packed field is kept as it is; only the three colour bytes are
        // replaced.
        t.*C = (t.*C & 0xFF000000u) | byte(argb[1]) | byte(argb[2]) << 8 | byte(argb[3]) << 16;
    } else {
        // A number is 0xAARRGGBB.
        const auto packed = static_cast<uint32_t>(RValue_ToInt64(args[0]));
        t.*A = static_cast<float>(packed >> 24) / 255.0f;
        // Red and blue change places between the script's number and the field, while green stays
        // in the middle byte. 0x80FF8000 gives alpha 128 / 255 and the lower three bytes 0x0080FF.
        t.*C = (t.*C & 0xFF000000u) | ((packed >> 16) & 0xFFu) | (packed & 0xFF00u) | (packed & 0xFFu) << 16;
    }
    // One bit covers the packed colour and its alpha, whichever of them was written.
    node->m_values.setMask |= Bit(Property);
    return result;
}

PROPERTY(GetTrack) {
    if (RefuseIndex(IndexOf(args, 0))) return result;
    SequenceEvalNode* node = Node(self);
    // An absent track reads as the number -1, not as an object.
    if (node->m_track)
        SetObject(result, node->m_track);
    else
        Result_SetReal(result, -1);
    return result;
}

PROPERTY(GetParent) {
    if (RefuseIndex(IndexOf(args, 0))) return result;
    SequenceEvalNode* node = Node(self);
    // The parent link may be null, and then the answer is -1 as well.
    if (node->m_parent)
        SetObject(result, node->m_parent);
    else
        Result_SetReal(result, -1);
    return result;
}

PROPERTY(GetActiveTracks) {
    const int64_t index = IndexOf(args, 0);
    std::vector<SequenceEvalNode*> children;
    // The children form a linked list with no stored count, so every read walks all of it, even
    // for one element. The order of the result is the order of the m_next links.
    for (SequenceEvalNode* child = Node(self)->m_firstChild; child; child = child->m_next) children.push_back(child);
    const auto count = static_cast<int32_t>(children.size());
    if (!Whole(index)) {
        // With no children count is 0 and every single index is refused, while reading the whole
        // property gives an empty array.
        if (index < 0 || index >= count)
            RuntimeError_Printf("trying to access index %d from an array with %d elements", static_cast<int32_t>(index),
                                count);
        else
            SetObject(result, children[static_cast<size_t>(index)]);
        return result;
    }
    RValueArray* array = Array_New(count);
    for (int32_t i = 0; i < count; ++i) {
        RValue* cell = &array->m_pArray[i];
        cell->v64 = 0;
        // The cell refers to the child node itself, not to a copy, so a script that writes through
        // an element changes the live node.
        cell->pObj = children[static_cast<size_t>(i)];
        cell->flags = 0;
        cell->kind = KIND_OBJECT;
        // The pointer is put into the cell directly, so the collector has to be told here that the
        // array's holder now refers to this node.
        GC_WriteBarrier(array->m_pHolder, children[static_cast<size_t>(i)]);
    }
    Array_SetResult(result, array);
    return result;
}

// ---------------------------------------------------------------------------
// The class

using V = SequenceEvalValues;
using T = SequenceTextEffects;

// The getter and setter are made from one field name, so a row cannot read one field and write
// another.
#define SCALAR(name, field, property, after) \
    {name, &GetScalar<&V::field>, &SetScalar<&V::field, property, After::after>}
#define TEXT_VALUE(name, field, property) {name, &GetTextValue<&V::field, -1>, &SetTextValue<&V::field, property>}
#define EFFECT(name, field, property) {name, &GetEffect<&T::field>, &SetEffect<&T::field, property>}
// Ties a packed colour to its alpha float; both accessors must be given the same pair, as neither
// holds the full colour alone.
#define EFFECT_COLOUR(name, colour, alpha, property) \
    {name, &GetEffectColour<&T::colour, &T::alpha>, &SetEffectColour<&T::colour, &T::alpha, property>}
#define FLAG(name, field) {name, &GetFlag<&T::field>, &SetFlag<&T::field>}

// Each row is a name, a getter and a setter; a null setter goes with the properties that have no
// write function here. The color and colour spellings are separate rows with the same accessors,
// so a change to one spelling has to be made to the other too.
const NativeMethodRow kNodeRows[] = {
    SCALAR("posx", posX, SEQ_PROP_POSITION, Matrix),
    SCALAR("posy", posY, SEQ_PROP_POSITION, Matrix),
    SCALAR("rotation", rotation, SEQ_PROP_ROTATION, Matrix),
    SCALAR("scalex", scaleX, SEQ_PROP_SCALE, Matrix),
    SCALAR("scaley", scaleY, SEQ_PROP_SCALE, Matrix),
    SCALAR("xorigin", originX, SEQ_PROP_ORIGIN, OriginX),
    SCALAR("yorigin", originY, SEQ_PROP_ORIGIN, OriginY),
    SCALAR("gain", gain, SEQ_PROP_GAIN, Nothing),
    SCALAR("pitch", pitch, SEQ_PROP_PITCH, Nothing),
    SCALAR("falloff", falloff, SEQ_PROP_FALLOFF, Nothing),
    SCALAR("imageindex", imageIndex, SEQ_PROP_IMAGE_INDEX, ImageIndex),
    SCALAR("imagespeed", imageSpeed, SEQ_PROP_IMAGE_SPEED, ImageSpeed),
    {"matrix", &GetMatrix, &SetMatrix},
    {"colormultiply", &GetBlend<true>, &SetBlend<true>},
    {"colourmultiply", &GetBlend<true>, &SetBlend<true>},
    {"coloradd", &GetBlend<false>, &SetBlend<false>},
    {"colouradd", &GetBlend<false>, &SetBlend<false>},
    {"spriteIndex", &GetKindInt<SEQ_TRACK_GRAPHIC, &V::spriteIndex, -1>, nullptr},
    {"emitterIndex", &GetKindInt<SEQ_TRACK_AUDIO, &V::emitterIndex, -1>, nullptr},
    {"soundIndex", &GetKindInt<SEQ_TRACK_AUDIO, &V::soundIndex, -1>, nullptr},
    {"instanceID", &GetKindInt<SEQ_TRACK_INSTANCE, &V::instanceId, -4>, nullptr},
    {"sequenceID", &GetKindInt<SEQ_TRACK_SEQUENCE, &V::sequenceId, -1>, nullptr},
    {"sequence", &GetSequence, nullptr},
    TEXT_VALUE("frameSizeX", frameSizeX, SEQ_PROP_FRAME_SIZE),
    TEXT_VALUE("frameSizeY", frameSizeY, SEQ_PROP_FRAME_SIZE),
    TEXT_VALUE("characterSpacing", characterSpacing, SEQ_PROP_CHARACTER_SPACING),
    TEXT_VALUE("lineSpacing", lineSpacing, SEQ_PROP_LINE_SPACING),
    TEXT_VALUE("paragraphSpacing", paragraphSpacing, SEQ_PROP_PARAGRAPH_SPACING),
    EFFECT("thickness", thickness, SEQ_PROP_TEXT_THICKNESS),
    EFFECT("glowStart", glowStart, SEQ_PROP_TEXT_GLOW_START),
    EFFECT("glowEnd", glowEnd, SEQ_PROP_TEXT_GLOW_END),
    EFFECT("outlineDist", outlineDist, SEQ_PROP_TEXT_OUTLINE_DIST),
    EFFECT("shadowSoftness", shadowSoftness, SEQ_PROP_TEXT_SHADOW_SOFTNESS),
    EFFECT("shadowOffsetX", shadowOffsetX, SEQ_PROP_TEXT_SHADOW_OFFSET),
    EFFECT("shadowOffsetY", shadowOffsetY, SEQ_PROP_TEXT_SHADOW_OFFSET),
    EFFECT_COLOUR("coreColor", coreColour, coreAlpha, SEQ_PROP_TEXT_CORE_COLOUR),
    EFFECT_COLOUR("coreColour", coreColour, coreAlpha, SEQ_PROP_TEXT_CORE_COLOUR),
    EFFECT_COLOUR("glowColor", glowColour, glowAlpha, SEQ_PROP_TEXT_GLOW_COLOUR),
    EFFECT_COLOUR("glowColour", glowColour, glowAlpha, SEQ_PROP_TEXT_GLOW_COLOUR),
    EFFECT_COLOUR("outlineColor", outlineColour, outlineAlpha, SEQ_PROP_TEXT_OUTLINE_COLOUR),
    EFFECT_COLOUR("outlineColour", outlineColour, outlineAlpha, SEQ_PROP_TEXT_OUTLINE_COLOUR),
    EFFECT_COLOUR("shadowColor", shadowColour, shadowAlpha, SEQ_PROP_TEXT_SHADOW_COLOUR),
    EFFECT_COLOUR("shadowColour", shadowColour, shadowAlpha, SEQ_PROP_TEXT_SHADOW_COLOUR),
    FLAG("effectsEnabled", effectsEnabled),
    FLAG("glowEnabled", glowEnabled),
    FLAG("outlineEnabled", outlineEnabled),
    FLAG("dropShadowEnabled", dropShadowEnabled),
    {"track", &GetTrack, nullptr},
    {"parent", &GetParent, nullptr},
    {"activeTracks", &GetActiveTracks, nullptr},
};
// Stops the build when a row is added or removed without changing the number here and in the
// header's comment.
static_assert(std::size(kNodeRows) == 50);

}  // namespace

// The node's constructor calls this and hands the table and its length on to InitNativeStruct.
const NativeMethodRow* SequenceEvalNode_Rows(int32_t* count) {
    *count = static_cast<int32_t>(std::size(kNodeRows));
    // The table has static storage, so the pointer stays valid for the whole run and the caller
    // must not free it.
    return kNodeRows;
}
