// The script properties of keyframes and keyframe data: timing and channels
// of a keyframe, and the payload of each data type (sprite, object, sound,
// text, value, colour, curve, nested sequence, messages). Every write moves
// the written object's change stamp, so that tracks that cached points from
// it build them again at the next evaluation.
//   ---- Keyframes
//   ---- Keyframe data
//   ---- The classes
#include "Sequence/Sequence_AnimCurve.h"
#include "Sequence/Sequence_Class.h"
#include "Sequence/Sequence_Keyframe.h"
#include "Sequence/Sequence_Main.h"
#include "Sequence/Sequence_Property.h"
#include "Sequence/Sequence_Struct.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>
#include <vector>

namespace {

using namespace seqprop;

// ---------------------------------------------------------------------------
// Keyframes

SequenceKeyframe* Key(CInstance* self) { return Self<SequenceKeyframe>(self); }

// The field is a template argument, so each row of kKeyframeRows gets a plain function pointer of
// its own without a hand-written getter. Getters take the index from args[0].
template <float SequenceKeyframe::*F>
SEQ_PROPERTY(GetKeyFloat) {
    // When the index is refused, result stays as the caller passed it, because nothing is written
    // to it here.
    if (!RefuseIndex(IndexOf(args, 0))) Result_SetReal(result, Key(self)->*F);
    return result;
}
// Setters take the new value in args[0] and the index in args[1], one place later than the
// getters. A refused index returns before the field or the stamp changes.
template <float SequenceKeyframe::*F>
SEQ_PROPERTY(SetKeyFloat) {
    if (RefuseIndex(IndexOf(args, 1))) return result;
    Key(self)->*F = ToFloat(args[0]);
    Key(self)->Touch();
    return result;
}
// Flags go to scripts as the numbers 1 and 0, while SetKeyFlag accepts whatever RValue_ToBool can
// turn into a bool.
template <bool SequenceKeyframe::*F>
SEQ_PROPERTY(GetKeyFlag) {
    if (!RefuseIndex(IndexOf(args, 0))) Result_SetReal(result, Key(self)->*F ? 1.0 : 0.0);
    return result;
}
template <bool SequenceKeyframe::*F>
SEQ_PROPERTY(SetKeyFlag) {
    if (RefuseIndex(IndexOf(args, 1))) return result;
    Key(self)->*F = RValue_ToBool(args[0]);
    Key(self)->Touch();
    return result;
}

// Gathers the data objects from the channel map, skips null entries and puts them in channel
// order, so that scripts don't see the map's own order.
SEQ_PROPERTY(GetChannels) {
    std::vector<SequenceKeyframeData*> data;
    Key(self)->m_channels.ForEach([&](int32_t, SequenceKeyframeData* d) {
        if (d) data.push_back(d);
    });
    // The order comes from each object's m_channel and not from its key in the map. Scripts can
    // write m_channel through the "channel" row, so two entries may compare equal; the stable sort
    // then keeps the order in which the map gave them.
    std::stable_sort(data.begin(), data.end(),
                     [](const SequenceKeyframeData* a, const SequenceKeyframeData* b) { return a->m_channel < b->m_channel; });
    ListResult(result, data, IndexOf(args, 0));
    return result;
}

// Works in two passes: every entry is checked and collected first, and only then is the keyframe's
// map replaced. One bad entry therefore leaves the old channels and the stamp as they were.
SEQ_PROPERTY(SetChannels) {
    if (!Whole(IndexOf(args, 1))) {
        RuntimeError_Printf("Can't currently set an individual element of the channels property");
        return result;
    }
    const RValue* value = args[0];
    // A value that is not an array is ignored without a message.
    if (KindOf(*value) != KIND_ARRAY || !value->pArray) return result;
    const RValueArray* array = value->pArray;
    // A missing element block is an error only when the length is above 0. An empty array passes
    // and leaves the keyframe with no channels.
    if (array->m_length > 0 && !array->m_pArray) {
        RuntimeError_Printf("Invalid array passed to channels property");
        return result;
    }
    std::vector<SequenceKeyframeData*> data;
    for (int32_t i = 0; i < array->m_length; ++i) {
        CObjectBase* object = ObjectOfKind(&array->m_pArray[i], OBJECT_KIND_KEYFRAME_DATA);
        if (!object) {
            RuntimeError_Printf("Entry %d in array passed to channels property is not an keyframe channel", i);
            return result;
        }
        data.push_back(static_cast<SequenceKeyframeData*>(object));
    }
    SequenceKeyframe* key = Key(self);
    // A fresh map drops the old entries in one step. It takes over the old capacity, with a floor
    // of 1 for a map that had none.
    key->m_channels = KeyframeChannelMap(std::max(key->m_channels.Capacity(), 1));
    for (SequenceKeyframeData* d : data) {
        // The key is the channel number that the data object holds at this moment.
        key->m_channels.Insert(d->m_channel, d);
        // The keyframe now refers to an object that may have been made at another time, so the
        // collector is told of each new reference.
        GC_WriteBarrier(key, d);
    }
    key->Touch();
    return result;
}

// ---------------------------------------------------------------------------
// Keyframe data

template <class D>
D* Data(CInstance* self) {
    return Self<D>(self);
}

// D is the class whose field is read. For "channel" it is the shared base class, so one
// instantiation serves the rows of every data type.
template <class D, int32_t D::*F>
SEQ_PROPERTY(GetInt) {
    if (!RefuseIndex(IndexOf(args, 0))) Result_SetReal(result, Data<D>(self)->*F);
    return result;
}
template <class D, int32_t D::*F>
SEQ_PROPERTY(SetInt) {
    if (RefuseIndex(IndexOf(args, 1))) return result;
    // The value is converted to a whole number and stored without a range check, so indices such
    // as -1 are kept as given.
    Data<D>(self)->*F = RValue_ToInt32(args[0]);
    Data<D>(self)->Touch();
    return result;
}
template <class D, bool D::*F>
SEQ_PROPERTY(GetFlag) {
    if (!RefuseIndex(IndexOf(args, 0))) Result_SetReal(result, Data<D>(self)->*F ? 1.0 : 0.0);
    return result;
}
template <class D, bool D::*F>
SEQ_PROPERTY(SetFlag) {
    if (RefuseIndex(IndexOf(args, 1))) return result;
    Data<D>(self)->*F = RValue_ToBool(args[0]);
    Data<D>(self)->Touch();
    return result;
}
// The previous content of result is released before the string is put in. Numbers need no such
// step in the getters above.
template <class D, std::string D::*F>
SEQ_PROPERTY(GetText) {
    if (RefuseIndex(IndexOf(args, 0))) return result;
    RValue_Free(&result);
    RValue_InitString(&result, (Data<D>(self)->*F).c_str());
    return result;
}
template <class D, std::string D::*F>
SEQ_PROPERTY(SetText) {
    if (RefuseIndex(IndexOf(args, 1))) return result;
    const char* text = QBGetString(1, args[0], 0);
    // A std::string can't be assigned from a null pointer, so a null text is stored as an empty
    // one.
    Data<D>(self)->*F = text ? text : "";
    Data<D>(self)->Touch();
    return result;
}

using Base = SequenceKeyframeData;
using Text = SequenceTextKeyframeData;

// Both alignments share one word: the horizontal one is the low byte and the vertical one sits
// above it. An m_alignment of 0x0102 reads as vertical 1 and horizontal 2.
SEQ_PROPERTY(GetAlignmentV) {
    if (!RefuseIndex(IndexOf(args, 0))) SetInt32(result, Data<Text>(self)->m_alignment >> 8);
    return result;
}
SEQ_PROPERTY(SetAlignmentV) {
    if (RefuseIndex(IndexOf(args, 1))) return result;
    Text* t = Data<Text>(self);
    // Keeps the low byte and replaces the rest. With 0x0102 stored, a vertical value of 2 gives
    // 0x02 | 0x0200 = 0x0202. The mask keeps a large or negative input from spilling past bits 8
    // to 15.
    t->m_alignment = (t->m_alignment & 0xFF) | ((RValue_ToInt32(args[0]) & 0xFF) << 8);
    t->Touch();
    return result;
}
SEQ_PROPERTY(GetAlignmentH) {
    if (!RefuseIndex(IndexOf(args, 0))) SetInt32(result, Data<Text>(self)->m_alignment & 0xFF);
    return result;
}
SEQ_PROPERTY(SetAlignmentH) {
    if (RefuseIndex(IndexOf(args, 1))) return result;
    Text* t = Data<Text>(self);
    // Clears only the low byte, so the vertical part and any bits above it survive. With 0x0102
    // stored, a horizontal value of 0 gives 0x0100.
    t->m_alignment = (t->m_alignment & ~0xFF) | (RValue_ToInt32(args[0]) & 0xFF);
    t->Touch();
    return result;
}

// Puts the data back to having no curve. All three fields go together, because GetCurve looks at
// the embedded pointer first and then at the index; a leftover in either would bring the old curve
// back.
void ClearCurve(SequenceCurveKeyframeData* d) {
    d->m_embedded = false;
    d->m_curveIndex = -1;
    d->m_curve = nullptr;
}

// Real and audio-effect values drop their curve when assigned.
template <class D>
SEQ_PROPERTY(GetValue) {
    if (!RefuseIndex(IndexOf(args, 0))) Result_SetReal(result, Data<D>(self)->m_value);
    return result;
}
template <class D>
SEQ_PROPERTY(SetValue) {
    if (RefuseIndex(IndexOf(args, 1))) return result;
    D* d = Data<D>(self);
    d->m_value = ToFloat(args[0]);
    // Must run before the stamp moves, so that whoever sees the new stamp finds the value and the
    // missing curve together.
    ClearCurve(d);
    d->Touch();
    return result;
}

using Colour = SequenceColourKeyframeData;
// Script arrays list alpha first, while the stored word has red in its lowest byte. Opaque red is
// thus 0xFF0000FF in the word and [1, 1, 0, 0] in the array.
constexpr int32_t kColourShift[4] = {24, 0, 8, 16};  // alpha, red, green, blue

// Unlike the simple properties, this one can be read one element at a time, so the index is
// examined here and not passed to RefuseIndex.
SEQ_PROPERTY(GetColour) {
    const int64_t index = IndexOf(args, 0);
    const uint32_t c = Data<Colour>(self)->m_colour;
    // Maps a byte of 0 to 255 onto 0 to 1; a stored 128 reads as about 0.502.
    const auto part = [&](int32_t i) { return static_cast<float>((c >> kColourShift[i]) & 0xFFu) / 255.0f; };
    if (!Whole(index)) {
        // An index outside 0 to 3 reports an error and leaves result untouched.
        if (index < 0 || index > 3)
            RuntimeError_Printf("trying to access index %d from an array with 4 elements", static_cast<int32_t>(index));
        else
            Result_SetReal(result, part(static_cast<int32_t>(index)));
        return result;
    }
    // A new array is built on each read, so a script that edits it has to assign it back to change
    // the keyframe.
    RValueArray* array = Array_New(4);
    for (int32_t i = 0; i < 4; ++i) {
        array->m_pArray[i].v64 = 0;
        array->m_pArray[i].val = part(i);
        array->m_pArray[i].flags = 0;
        array->m_pArray[i].kind = KIND_NUMBER;
    }
    Array_SetResult(result, array);
    return result;
}
// Takes either an array of four parts from 0 to 1 or a single number that is already the packed
// word. A malformed array is refused before anything is stored.
SEQ_PROPERTY(SetColour) {
    if (RefuseIndex(IndexOf(args, 1))) return result;
    Colour* d = Data<Colour>(self);
    const RValue* value = args[0];
    if (KindOf(*value) == KIND_ARRAY) {
        const RValueArray* array = value->pArray;
        if (!array || !array->m_pArray || array->m_length != 4) {
            RuntimeError_Printf("Invalid array passed to color property");
            return result;
        }
        uint32_t c = 0;
        for (int32_t i = 0; i < 4; ++i) {
            // The conversion below cuts off the fraction: 0.5 becomes 127.5 and is stored as 127,
            // which reads back as about 0.498.
            const double v = RValue_ToReal(&array->m_pArray[i]) * 255.0;
            // The range test comes before the cast because converting a double outside the range
            // of uint32_t is undefined. Negative numbers and NaN fail it and give 0. Parts above 1
            // keep just their low byte: 2.0 gives 510, stored as 254.
            const uint32_t byte = v > 0.0 && v < 4294967296.0 ? static_cast<uint32_t>(v) & 0xFFu : 0u;
            c |= byte << kColourShift[i];
        }
        d->m_colour = c;
    } else {
        // The number is taken bit for bit in the layout of kColourShift, with alpha in the top
        // byte.
        d->m_colour = static_cast<uint32_t>(RValue_ToInt32(value));
    }
    ClearCurve(d);
    d->Touch();
    return result;
}

// A curve is held either by pointer, when it is embedded, or by its index in the curve table. The
// pointer wins if the flag and the pointer are both set; otherwise the table is asked, and -1 is
// returned when it has nothing.
SEQ_PROPERTY(GetCurve) {
    if (RefuseIndex(IndexOf(args, 0))) return result;
    const auto* d = Data<SequenceCurveKeyframeData>(self);
    AnimationCurve* curve = d->m_embedded && d->m_curve ? d->m_curve : AnimCurve_Get(d->m_curveIndex);
    if (curve) SetObject(result, curve);
    else Result_SetReal(result, -1);
    return result;
}
// Accepts a curve object or the index of one in the table, and sets the flag, pointer and index to
// match.
SEQ_PROPERTY(SetCurve) {
    if (RefuseIndex(IndexOf(args, 1))) return result;
    auto* d = Data<SequenceCurveKeyframeData>(self);
    const RValue* value = args[0];
    AnimationCurve* curve = nullptr;
    if (CObjectBase* object = ObjectOfKind(value, OBJECT_KIND_ANIMCURVE)) {
        curve = static_cast<AnimationCurve*>(object);
        // An m_index of -1 marks a curve that the table doesn't hold, so only a pointer can reach
        // it. A curve with an index is referred to by that index alone.
        d->m_embedded = curve->m_index == -1;
        d->m_curve = d->m_embedded ? curve : nullptr;
    } else {
        curve = AnimCurve_Get(RValue_ToInt32(value));
        // This check stands before any write, so an unknown index leaves the old curve in place.
        if (!curve) {
            RuntimeError_Printf("Invalid curve passed to curve property of keyframe channel");
            return result;
        }
        d->m_embedded = false;
        d->m_curve = nullptr;
    }
    // Stores -1 for an embedded curve and the table index for any other, which is what GetCurve
    // looks up later.
    d->m_curveIndex = curve->m_index;
    GC_WriteBarrier(d, curve);
    d->Touch();
    return result;
}

using Nested = SequenceSequenceKeyframeData;

// The sequence is looked up at each read, so the result is -1 when the stored index no longer
// names one.
SEQ_PROPERTY(GetNested) {
    if (RefuseIndex(IndexOf(args, 0))) return result;
    if (CSequence* s = SequenceManager_GetSequence(Data<Nested>(self)->m_sequenceIndex)) SetObject(result, s);
    else Result_SetReal(result, -1);
    return result;
}
// Only an index is stored, never a pointer. A sequence object is reduced to its m_index, and that
// index must resolve through the manager just like a plain number, or the old one stays.
SEQ_PROPERTY(SetNested) {
    if (RefuseIndex(IndexOf(args, 1))) return result;
    const RValue* value = args[0];
    int32_t index;
    if (CObjectBase* object = ObjectOfKind(value, OBJECT_KIND_SEQUENCE)) index = static_cast<CSequence*>(object)->m_index;
    else index = RValue_ToInt32(value);
    if (!SequenceManager_GetSequence(index)) {
        RuntimeError_Printf("Invalid sequence passed to sequence property of keyframe channel");
        return result;
    }
    Data<Nested>(self)->m_sequenceIndex = index;
    Data<Nested>(self)->Touch();
    return result;
}

using Messages = SequenceMessageEventKeyframeData;

// Reads one text when an index is given, or a new array of all texts otherwise. An index below 0
// or at the count and beyond reports an error and leaves result untouched.
SEQ_PROPERTY(GetEvents) {
    const int64_t index = IndexOf(args, 0);
    const std::vector<std::string>& events = Data<Messages>(self)->m_events;
    const auto count = static_cast<int32_t>(events.size());
    if (!Whole(index)) {
        if (index < 0 || index >= count) {
            RuntimeError_Printf("Trying to access entry %d in an array with %d elements", static_cast<int32_t>(index),
                                count);
        } else {
            RValue_Free(&result);
            RValue_InitString(&result, events[static_cast<size_t>(index)].c_str());
        }
        return result;
    }
    RValueArray* array = Array_New(count);
    for (int32_t i = 0; i < count; ++i) RValue_InitString(&array->m_pArray[i], events[static_cast<size_t>(i)].c_str());
    Array_SetResult(result, array);
    return result;
}
// Checks and collects every text before touching the data, as SetChannels does, so that a bad
// entry changes nothing.
SEQ_PROPERTY(SetEvents) {
    if (!Whole(IndexOf(args, 1))) {
        RuntimeError_Printf("Can't currently set an individual element of the events property");
        return result;
    }
    const RValue* value = args[0];
    if (KindOf(*value) != KIND_ARRAY || !value->pArray) return result;
    const RValueArray* array = value->pArray;
    if (array->m_length > 0 && !array->m_pArray) {
        RuntimeError_Printf("Invalid array passed to events property");
        return result;
    }
    std::vector<std::string> texts;
    for (int32_t i = 0; i < array->m_length; ++i) {
        const RValue* e = &array->m_pArray[i];
        // Numbers and other kinds are refused here, not turned into text.
        if (KindOf(*e) != KIND_STRING) {
            RuntimeError_Printf("Entry %d in array passed to events property is not a string", i);
            return result;
        }
        texts.emplace_back(QBGetString(1, e, 0));
    }
    Messages* d = Data<Messages>(self);
    d->m_events = std::move(texts);
    // m_eventPresent runs parallel to m_events and must have the same length. Texts set by scripts
    // all count as present; the record reader marks those with offset 0 as absent. The size is
    // taken from m_events because the move has already emptied the local list of its content.
    d->m_eventPresent.assign(d->m_events.size(), true);
    d->Touch();
    return result;
}

// ---------------------------------------------------------------------------
// The classes

#define CHANNEL {"channel", GetInt<Base, &Base::m_channel>, SetInt<Base, &Base::m_channel>}
// Takes the bare field name and adds the class itself, so the getter and setter of a row can't end
// up on different fields.
#define INT_ROW(name, D, field) {name, GetInt<D, &D::field>, SetInt<D, &D::field>}

// Each row holds a script name, a getter and a setter, handed out by SequenceStruct_KeyframeRows.
const NativeMethodRow kKeyframeRows[] = {
    {"frame", GetKeyFloat<&SequenceKeyframe::m_frame>, SetKeyFloat<&SequenceKeyframe::m_frame>},
    {"length", GetKeyFloat<&SequenceKeyframe::m_length>, SetKeyFloat<&SequenceKeyframe::m_length>},
    {"stretch", GetKeyFlag<&SequenceKeyframe::m_stretch>, SetKeyFlag<&SequenceKeyframe::m_stretch>},
    {"disabled", GetKeyFlag<&SequenceKeyframe::m_disabled>, SetKeyFlag<&SequenceKeyframe::m_disabled>},
    {"channels", GetChannels, SetChannels},
};

using Graphic = SequenceGraphicKeyframeData;
using Instance = SequenceInstanceKeyframeData;
using Particle = SequenceParticleKeyframeData;
using Audio = SequenceAudioKeyframeData;
using Frames = SequenceSpriteFramesKeyframeData;
using Bool = SequenceBoolKeyframeData;
using String = SequenceStringKeyframeData;
using Real = SequenceRealKeyframeData;
using Effect = SequenceAudioEffectKeyframeData;

// Used for every type that has no case in SequenceStruct_DataRows, so those offer just the channel
// number.
const NativeMethodRow kBaseRows[] = {CHANNEL};
const NativeMethodRow kGraphicRows[] = {CHANNEL, INT_ROW("spriteIndex", Graphic, m_spriteIndex)};
const NativeMethodRow kInstanceRows[] = {CHANNEL, INT_ROW("objectIndex", Instance, m_objectIndex)};
const NativeMethodRow kParticleRows[] = {CHANNEL, INT_ROW("particleSystemIndex", Particle, m_particleSystemIndex)};
const NativeMethodRow kSequenceRows[] = {CHANNEL, {"sequence", GetNested, SetNested}};
const NativeMethodRow kAudioRows[] = {CHANNEL, INT_ROW("soundIndex", Audio, m_soundIndex),
                                      INT_ROW("emitterIndex", Audio, m_emitterIndex),
                                      INT_ROW("playbackMode", Audio, m_playbackMode)};
const NativeMethodRow kTextRows[] = {CHANNEL,
                                     {"text", GetText<Text, &Text::m_text>, SetText<Text, &Text::m_text>},
                                     {"wrap", GetFlag<Text, &Text::m_wrap>, SetFlag<Text, &Text::m_wrap>},
                                     {"alignmentV", GetAlignmentV, SetAlignmentV},
                                     {"alignmentH", GetAlignmentH, SetAlignmentH},
                                     INT_ROW("fontIndex", Text, m_fontIndex)};
const NativeMethodRow kFramesRows[] = {CHANNEL, INT_ROW("imageIndex", Frames, m_imageIndex)};
const NativeMethodRow kBoolRows[] = {CHANNEL, {"value", GetFlag<Bool, &Bool::m_value>, SetFlag<Bool, &Bool::m_value>}};
const NativeMethodRow kStringRows[] = {CHANNEL,
                                       {"value", GetText<String, &String::m_value>, SetText<String, &String::m_value>}};
// Both spellings lead to the same functions and the same stored word.
const NativeMethodRow kColourRows[] = {
    CHANNEL, {"color", GetColour, SetColour}, {"colour", GetColour, SetColour}, {"curve", GetCurve, SetCurve}};
const NativeMethodRow kRealRows[] = {CHANNEL, {"value", GetValue<Real>, SetValue<Real>}, {"curve", GetCurve, SetCurve}};
const NativeMethodRow kEffectRows[] = {CHANNEL, {"value", GetValue<Effect>, SetValue<Effect>}, {"curve", GetCurve, SetCurve}};
const NativeMethodRow kMessageRows[] = {CHANNEL, {"events", GetEvents, SetEvents}};

#undef CHANNEL
#undef INT_ROW

// N is deduced from the array itself, so the count follows when a row is added to a table or taken
// away.
template <size_t N>
const NativeMethodRow* Rows(const NativeMethodRow (&rows)[N], int32_t* count) {
    *count = static_cast<int32_t>(N);
    return rows;
}

}  // namespace

const NativeMethodRow* SequenceStruct_KeyframeRows(int32_t* count) { return Rows(kKeyframeRows, count); }

// The type picks the table, and the getters in it cast the object to the matching data class
// without looking at the type again. A type must therefore never be paired with the rows of
// another class.
const NativeMethodRow* SequenceStruct_DataRows(int32_t type, int32_t* count) {
    switch (type) {
    case SEQ_TRACK_GRAPHIC: return Rows(kGraphicRows, count);
    case SEQ_TRACK_AUDIO: return Rows(kAudioRows, count);
    case SEQ_TRACK_REAL: return Rows(kRealRows, count);
    case SEQ_TRACK_COLOUR: return Rows(kColourRows, count);
    case SEQ_TRACK_BOOL: return Rows(kBoolRows, count);
    case SEQ_TRACK_STRING: return Rows(kStringRows, count);
    case SEQ_TRACK_SEQUENCE: return Rows(kSequenceRows, count);
    case SEQ_TRACK_SPRITEFRAMES: return Rows(kFramesRows, count);
    case SEQ_TRACK_INSTANCE: return Rows(kInstanceRows, count);
    case SEQ_KEYS_MESSAGE: return Rows(kMessageRows, count);
    case SEQ_TRACK_TEXT: return Rows(kTextRows, count);
    case SEQ_TRACK_PARTICLE: return Rows(kParticleRows, count);
    case SEQ_TRACK_AUDIOEFFECT: return Rows(kEffectRows, count);
    default: return Rows(kBaseRows, count);
    }
}
