/*
 * Writes instances and script values to a flat byte block and reads them back, so that a game
 * state can be saved and restored. The writer puts an instance's built-in fields first and its
 * variables last, descending through arrays, structs, methods and curves; the reader takes the
 * same fields in the same order, so the two halves must change together. An object met twice is
 * stored once: the writer numbers it in m_ids, the reader keeps what it made in m_objects. Helpers
 * report trouble by throwing RollbackAbandoned, which WriteInstance, WriteValue, ReadInstance and
 * ReadValue turn into false. Instances that can't be found while reading wait in m_pending until
 * ResolvePendingInstances runs.
 */
#include "multiplayer/Rollback_State.h"

#include "Buffer/Buffer_Fields.h"
#include "Buffer/IBuffer.h"
#include "Code/Code_Function.h"
#include "Code/Code_MainArray.h"
#include "Code/Code_Variable.h"
#include "Code/VM_ExecCompiled.h"
#include "Base/VM_ExecError.h"
#include "Function/Function_MathMethod.h"
#include "Instance/Instance_Types.h"
#include "Instance/Instance_GC.h"
#include "Instance/Instance_Lookup.h"
#include "Instance/Instance_Object.h"
#include "Sequence/Sequence_AnimCurve.h"
#include "Sequence/Sequence_Struct.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>

namespace {

using Abandon = RollbackAbandoned;

// Prints the text, then unwinds with an exception, so the recursive readers and writers need no
// error result at each level. Code that holds an RValue across a call that may raise has to free
// it in a catch block and rethrow.
[[noreturn]] void Raise(const char* text) {
    RuntimeError_Print(text);
    throw Abandon{};
}

// Text beyond 511 characters is cut by snprintf. The values go through a C variable argument list,
// so each must match its format specifier in type.
template <class... A>
[[noreturn]] void RaiseF(const char* format, A... values) {
    char text[512];
    std::snprintf(text, sizeof text, format, values...);
    Raise(text);
}

// Flag bits that say where an instance sits now rather than what state it is in. The writer masks
// them out and the reader keeps the live instance's own bits, so restoring a state can't claim a
// membership that doesn't hold.
constexpr uint32_t kNotWritten = INSTANCE_ON_LAYER | INSTANCE_IN_TREE;
constexpr int32_t kMaxFunctionNumber = 0xFFFFFF;

CInstance* AsInstance(CObjectBase* object) { return reinterpret_cast<CInstance*>(object); }
CObjectBase* AsObject(CInstance* instance) { return reinterpret_cast<CObjectBase*>(instance); }

// Overwrites the value without releasing what it held, so it is meant for values that own nothing
// yet. A null object is allowed and gives an object value that points nowhere.
void SetObjectValue(RValue* out, CObjectBase* object) {
    out->pObj = object;
    out->flags = 0;
    out->kind = KIND_OBJECT;
}

// Also a bare overwrite: whatever the value held must be freed before the call.
void SetUnset(RValue* value) {
    value->v64 = 0;
    value->flags = 0;
    value->kind = KIND_UNSET;
}

// Tells the collector that container now refers to made. Does nothing if either is null, which
// lets callers pass the null container of a value read on its own.
void Barrier(CObjectBase* container, CObjectBase* made) {
    if (container && made) GC_WriteBarrier(container, made);
}

// The own variables of an object that are set, by ascending slot.
std::vector<std::pair<int32_t, const RValue*>> SetVariables(CObjectBase* object) {
    // The pointers lead into the object's own cells, so the list is good only while its variables
    // aren't added to or removed.
    std::vector<std::pair<int32_t, const RValue*>> pairs;
    const ObjectMemberMap* map = object ? object->m_members : nullptr;
    if (!map) return pairs;
    for (int32_t i = 0; i < map->m_curSize; ++i) {
        const ObjectMemberMap::Element& e = map->m_elements[i];
        // A zero hash marks an empty place in the map's element table.
        if (e.hash == 0) continue;
        const RValue* cell = object->FindOwnVar(static_cast<int32_t>(e.k));
        if (cell && KindOf(*cell) != KIND_UNSET) pairs.emplace_back(static_cast<int32_t>(e.k), cell);
    }
    // Sorting by slot makes the output independent of how the hash table happens to be laid out.
    std::sort(pairs.begin(), pairs.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    return pairs;
}

}  // namespace

// The upper 32 bits of a reference hold its type and the lower 32 bits the id, so the type is
// found by shifting the id away.
bool Rollback_IsInstanceRef(const RValue& value) {
    return KindOf(value) == KIND_REF && static_cast<int32_t>(static_cast<uint64_t>(value.v64) >> 32) == REFTYPE_INSTANCE;
}

// ---------------------------------------------------------------------------
// Fields

namespace rollback_io {

namespace {
// Fetches one fixed-size field as raw bytes. The size is checked first, so a field that is cut off
// raises an error and is never returned half filled: an int32 with 3 bytes left is refused before
// anything is read.
template <class T>
T Get(IBuffer* buffer) {
    T value{};
    if (Remaining(buffer) < static_cast<int64_t>(sizeof value)) Malformed("the block ends inside a field");
    buffer->ReadBytes(&value, 1, static_cast<int32_t>(sizeof value));
    return value;
}
}  // namespace

// Writes the text with its closing NUL, so "hp" takes 3 bytes. A null pointer becomes the
// one-character text "\x04", which keeps a missing name apart from an empty one; SetName turns it
// back when curve and channel names are read.
void PutText(IBuffer* buffer, const char* text) {
    if (!text) text = "\x04";
    const size_t length = std::strlen(text) + 1;
    Buffer_Reserve(buffer, static_cast<int64_t>(length));
    buffer->WriteBytes(text, 1, static_cast<int32_t>(length));
}
uint8_t GetU8(IBuffer* buffer) { return Get<uint8_t>(buffer); }
int16_t GetS16(IBuffer* buffer) { return Get<int16_t>(buffer); }
int32_t GetS32(IBuffer* buffer) { return Get<int32_t>(buffer); }
uint32_t GetU32(IBuffer* buffer) { return Get<uint32_t>(buffer); }
uint64_t GetU64(IBuffer* buffer) { return Get<uint64_t>(buffer); }
float GetF32(IBuffer* buffer) { return Get<float>(buffer); }
double GetF64(IBuffer* buffer) { return Get<double>(buffer); }

// Looks for the NUL only within the bytes left, so a text without an end raises an error instead
// of running past the block. The position moves over the NUL as well: reading "hp" advances it by
// 3. The result is true whenever the call returns at all.
bool GetText(IBuffer* buffer, std::string* text) {
    const int64_t left = Remaining(buffer);
    const uint8_t* at = buffer->m_pData + buffer->m_Position;
    const void* end = left > 0 ? std::memchr(at, 0, static_cast<size_t>(left)) : nullptr;
    if (!end) Malformed("a text runs past the end of the block");
    const size_t length = static_cast<size_t>(static_cast<const uint8_t*>(end) - at);
    text->assign(reinterpret_cast<const char*>(at), length);
    buffer->m_Position += static_cast<int32_t>(length + 1);
    return true;
}

// Never negative: a position below zero counts as zero, and one at or past the end leaves 0 bytes.
// The size checks of the readers rest on this.
int64_t Remaining(const IBuffer* buffer) {
    const int64_t position = buffer->m_Position > 0 ? buffer->m_Position : 0;
    return buffer->m_Size > position ? buffer->m_Size - position : 0;
}

// Doesn't return, since RaiseF throws; callers rely on that and go straight on to use what they
// have just checked.
void Malformed(const char* what) { RaiseF("Rollback state is malformed: %s.", what); }

}  // namespace rollback_io

using namespace rollback_io;

// ---------------------------------------------------------------------------
// Writing

RollbackSerializer::RollbackSerializer(const std::vector<CInstance*>& instances) {
    // Maps each instance id to its index in the list, so that references can be written as
    // positions. If an id occurs twice, emplace keeps the first index. An empty list turns the
    // mapping off, and ids are then written as they are.
    for (size_t i = 0; i < instances.size(); ++i)
        m_positions.emplace(instances[i]->i_id, static_cast<int32_t>(i));
}

// The block carries no field names, so the order and width of every write here must match
// ReadInstance. On false, the bytes written up to the failure stay in the buffer. Object ids in
// m_ids aren't cleared between calls, so a later record may refer to an object stored in an
// earlier one; the reader then needs one deserializer that reads the records in the same order.
bool RollbackSerializer::WriteInstance(IBuffer* buffer, CInstance* instance) {
    try {
        // The box is brought up to date before the flags are copied, so that the flags word and
        // the four box edges written further down belong together.
        if (instance->m_Instflags & INSTANCE_BBOX_DIRTY) Compute_BoundingBox(instance, true);
        const uint32_t flags = instance->m_Instflags;
        Buffer_PutU32(buffer, flags & ~kNotWritten);
        Buffer_PutS32(buffer, instance->i_objectindex);
        Buffer_PutS32(buffer, instance->i_spriteindex);
        for (float f : {instance->i_sequencePos, instance->i_lastSequencePos, instance->i_sequenceDir,
                        instance->i_imageindex, instance->i_imagespeed, instance->i_imagescalex,
                        instance->i_imagescaley, instance->i_imageangle, instance->i_imagealpha})
            Buffer_PutF32(buffer, f);
        Buffer_PutU32(buffer, instance->i_imageblend);
        Buffer_PutS32(buffer, instance->i_maskindex);
        // The direction is fetched through GetDirection() and not from the field. ReadInstance
        // stores it straight into i_direction and clears directionPending, so the number written
        // here is the one that counts after a restore.
        for (float f : {instance->i_depth, instance->i_x, instance->i_y, instance->i_xstart, instance->i_ystart,
                        instance->i_xprevious, instance->i_yprevious, instance->GetDirection(), instance->i_speed,
                        instance->i_friction, instance->i_gravitydir, instance->i_gravity, instance->i_hspeed,
                        instance->i_vspeed, instance->i_bbox.left, instance->i_bbox.right, instance->i_bbox.top,
                        instance->i_bbox.bottom})
            Buffer_PutF32(buffer, f);
        // Persistence is also part of the flags word; the reader lets this separate field decide.
        Buffer_PutS32(buffer, (flags & INSTANCE_PERSISTENT) ? 1 : 0);
        for (int32_t alarm : instance->timer) Buffer_PutS32(buffer, alarm);
        // A 1 or 0 tells the reader whether a path block follows. The block is 13 fields of 4
        // bytes, 52 bytes in all.
        const InstancePath* path = instance->pPath;
        Buffer_PutS32(buffer, path ? 1 : 0);
        if (path) {
            Buffer_PutS32(buffer, path->i_pathindex);
            for (float f : {path->i_pathposition, path->i_pathpositionprevious, path->i_pathspeed, path->i_pathscale,
                            path->i_pathorientation})
                Buffer_PutF32(buffer, f);
            Buffer_PutS32(buffer, path->i_pathend);
            Buffer_PutF32(buffer, path->i_pathxstart);
            Buffer_PutF32(buffer, path->i_pathystart);
            Buffer_PutS32(buffer, path->i_timelineindex);
            Buffer_PutF32(buffer, path->i_timelineprevposition);
            Buffer_PutF32(buffer, path->i_timelineposition);
            Buffer_PutF32(buffer, path->i_timelinespeed);
        }
        Buffer_PutS16(buffer, instance->m_nMouseOver);
        Buffer_PutF32(buffer, instance->i_lastImageNumber);
        // The instance is passed both as the record and as the object, so variables that point
        // back to it are written as "the record" and not by id.
        WriteVariables(buffer, instance, AsObject(instance));
    } catch (const Abandon&) {
        return false;
    }
    return true;
}

// Writes a single value with the same encoding as a variable's. The record may be null, in which
// case no object is treated as the record.
bool RollbackSerializer::WriteValue(IBuffer* buffer, CInstance* record, const RValue* value) {
    try {
        WriteValueInner(buffer, record, value);
    } catch (const Abandon&) {
        return false;
    }
    return true;
}

void RollbackSerializer::WriteValueInner(IBuffer* buffer, CInstance* record, const RValue* value) {
    {
        const uint32_t kind = KindOf(*value);
        // A reference to something other than an instance keeps all 64 bits and gets a kind of its
        // own, because the reader expects only a 4-byte position or id after KIND_REF. Bits
        // outside KIND_MASK are carried along unchanged.
        if (kind == KIND_REF && !Rollback_IsInstanceRef(*value)) {
            Buffer_PutU32(buffer, (value->kind & ~KIND_MASK) | ROLLBACK_KIND_OTHER_REF);
            Buffer_PutU64(buffer, static_cast<uint64_t>(value->v64));
            return;
        }
        if (kind == KIND_REF) {
            const int32_t id = static_cast<int32_t>(static_cast<uint32_t>(value->v64));
            // With ids 100005 and 100009 in the list, a reference to 100009 is written as 1. A
            // deserializer given positions {100020, 100031} reads that 1 as 100031, so the
            // reference follows the place in the list and not the number. A reference to an
            // instance outside the list has no position and is written as undefined, with no
            // payload.
            if (m_positions.empty()) {
                Buffer_PutU32(buffer, value->kind);
                Buffer_PutS32(buffer, id);
            } else if (auto found = m_positions.find(id); found != m_positions.end()) {
                Buffer_PutU32(buffer, value->kind);
                Buffer_PutS32(buffer, found->second);
            } else {
                Buffer_PutU32(buffer, KIND_UNDEFINED);
            }
            return;
        }
        // Sorts out unsupported kinds before the kind word is written, so that no kind word goes
        // out without its payload. A kind added here also needs a case in the switch below and in
        // ReadValueInner.
        switch (kind) {
        case KIND_NUMBER:
        case KIND_STRING:
        case KIND_ARRAY:
        case KIND_PTR:
        case KIND_UNDEFINED:
        case KIND_OBJECT:
        case KIND_INT32:
        case KIND_INT64:
        case KIND_NULL:
        case KIND_BOOL:
            break;
        default:
            RaiseF("Can't serialize RValue with kind=%d (%s).", static_cast<int>(value->kind), RValue_KindName(value));
        }
        Buffer_PutU32(buffer, value->kind);
        switch (kind) {
        // A bool is stored as a double too, as its value lives in val.
        case KIND_NUMBER:
        case KIND_BOOL:
            Buffer_PutF64(buffer, value->val);
            break;
        case KIND_STRING:
            PutText(buffer, value->pRefString ? value->pRefString->m_text : nullptr);
            break;
        case KIND_PTR:
        case KIND_INT64:
            Buffer_PutU64(buffer, static_cast<uint64_t>(value->v64));
            break;
        case KIND_INT32:
            Buffer_PutS32(buffer, value->v32);
            break;
        case KIND_ARRAY: {
            RValueArray* array = value->pArray;
            // A null array is written as a fresh, empty one and comes back as an array of length
            // 0. It gets no id, since there is no holder to look up.
            if (!array) {
                Buffer_PutU8(buffer, ROLLBACK_REF_FRESH);
                Buffer_PutS32(buffer, 0);
                break;
            }
            // An array is recognised by its holder object. If the holder already has an id, the
            // header is the whole encoding, and neither length nor elements follow.
            if (WriteRefHeader(buffer, record, array->m_pHolder)) break;
            Buffer_PutS32(buffer, array->m_length);
            for (int32_t i = 0; i < array->m_length; ++i) WriteValueInner(buffer, record, &array->m_pArray[i]);
            break;
        }
        case KIND_OBJECT:
            WriteObject(buffer, record, value);
            break;
        default:
            break;
        }
    }
}

// Returns true when the header alone says which object is meant, false when the caller must write
// the contents next. With m_nextId at 7, a new object is written as FIRST and 7, and any later
// meeting as SEEN and 7. The id is entered before the contents are written, which is what ends the
// recursion for an object that contains itself.
bool RollbackSerializer::WriteRefHeader(IBuffer* buffer, CInstance* record, CObjectBase* object) {
    if (record && object == AsObject(record)) {
        Buffer_PutU8(buffer, ROLLBACK_REF_RECORD);
        return true;
    }
    if (auto found = m_ids.find(object); found != m_ids.end()) {
        Buffer_PutU8(buffer, ROLLBACK_REF_SEEN);
        Buffer_PutS32(buffer, found->second);
        return true;
    }
    Buffer_PutU8(buffer, ROLLBACK_REF_FIRST);
    Buffer_PutS32(buffer, m_nextId);
    m_ids.emplace(object, m_nextId++);
    return false;
}

// Starts with 1 for a null object, after which nothing follows, or 0 and then the object kind.
bool RollbackSerializer::WriteObject(IBuffer* buffer, CInstance* record, const RValue* value) {
    CObjectBase* object = value->pObj;
    if (!object) {
        Buffer_PutS32(buffer, 1);
        return true;
    }
    Buffer_PutS32(buffer, 0);
    Buffer_PutS32(buffer, object->m_objectKind);
    // Instances are stored by id only, never with their contents, as each has its own record. The
    // record itself is written as -1. The object index serves the reader's error message if the
    // instance can't be found.
    if (object->m_objectKind == OBJECT_KIND_INSTANCE) {
        CInstance* instance = AsInstance(object);
        Buffer_PutS32(buffer, instance == record ? -1 : instance->i_id);
        Buffer_PutS32(buffer, instance->i_objectindex);
        return true;
    }
    if (WriteRefHeader(buffer, record, object)) return true;
    switch (object->m_objectKind) {
    // The function number and the bound self come right after the header, because ReadRefHeader
    // consumes them there in order to make the method. An unbound method writes a 0 and no self.
    case OBJECT_KIND_METHOD: {
        const auto* method = static_cast<const CMethodObject*>(object);
        Buffer_PutS32(buffer, Method_GetFunctionIndex(value));
        const bool bound = KindOf(method->m_boundSelf) != KIND_UNSET;
        Buffer_PutS32(buffer, bound ? 1 : 0);
        if (bound) WriteValueInner(buffer, record, &method->m_boundSelf);
        break;
    }
    case OBJECT_KIND_ANIMCURVE: {
        auto* curve = static_cast<AnimationCurve*>(object);
        PutText(buffer, curve->m_named ? curve->m_name.c_str() : nullptr);
        // The count precedes the flag, and the channels follow without headers or ids. They are
        // therefore read back as new channels of this curve, and a SEEN header can't name them.
        Buffer_PutS32(buffer, static_cast<int32_t>(curve->m_channels.size()));
        Buffer_PutS32(buffer, curve->m_fromDataFile ? 1 : 0);
        for (AnimationCurveChannel* channel : curve->m_channels) WriteCurveChannel(buffer, record, channel);
        break;
    }
    case OBJECT_KIND_ANIMCURVE_CHANNEL:
        WriteCurveChannel(buffer, record, static_cast<AnimationCurveChannel*>(object));
        break;
    case OBJECT_KIND_CURVE_POINT: {
        const auto* point = static_cast<const CurvePoint*>(object);
        for (float f : {point->m_x, point->m_value, point->m_inHandle[0], point->m_inHandle[1], point->m_outHandle[0],
                        point->m_outHandle[1]})
            Buffer_PutF32(buffer, f);
        break;
    }
    // Other kinds, plain structs among them, consist of nothing but the variable block below.
    default:
        break;
    }
    WriteVariables(buffer, record, object);
    return true;
}

// Writes a count and then name and value pairs. Names are stored instead of slot numbers, so the
// reader can look up whatever slot the name has there.
void RollbackSerializer::WriteVariables(IBuffer* buffer, CInstance* record, CObjectBase* object) {
    const std::vector<std::pair<int32_t, const RValue*>> pairs = SetVariables(object);
    // Remembers an offset and not a pointer: the buffer may move its storage while the pairs are
    // written, so m_pData is fetched again when the count is filled in.
    const int32_t at = buffer->m_Position;
    Buffer_PutS32(buffer, 0);
    int32_t written = 0;
    for (const auto& [slot, cell] : pairs) {
        PutText(buffer, Variable_GetName(0, slot));
        WriteValueInner(buffer, record, cell);
        ++written;
    }
    // Copies over the placeholder directly, which leaves the write position at the end of the
    // pairs.
    std::memcpy(buffer->m_pData + at, &written, sizeof written);
}

// Writes only the channel's own fields. When the channel is an object value in its own right,
// WriteObject adds the variable block; inside a curve there is none.
void RollbackSerializer::WriteCurveChannel(IBuffer* buffer, CInstance*, AnimationCurveChannel* channel) {
    PutText(buffer, channel->m_named ? channel->m_name.c_str() : nullptr);
    Buffer_PutS32(buffer, channel->m_type);
    Buffer_PutS32(buffer, channel->m_iterations);
    Buffer_PutS32(buffer, static_cast<int32_t>(channel->m_points.size()));
    for (const CurvePoint* point : channel->m_points)
        for (float f : {point->m_x, point->m_value, point->m_inHandle[0], point->m_inHandle[1], point->m_outHandle[0],
                        point->m_outHandle[1]})
            Buffer_PutF32(buffer, f);
}

// ---------------------------------------------------------------------------
// Reading

namespace {

// The smallest encodings: a value is at least its kind word, a variable pair
// a NUL and a value, a curve point six floats, a channel a NUL and 12 bytes.
constexpr int64_t kMinValueBytes = 4;
constexpr int64_t kMinPairBytes = 1 + kMinValueBytes;
constexpr int64_t kPointBytes = 24;
constexpr int64_t kMinChannelBytes = 1 + 12;

// Refuses a count that the rest of the block can't hold, before anything is allocated for it. With
// 100 bytes left and a unit of 4, 25 passes and 26 doesn't. The product is formed in 64 bits, so a
// large count can't wrap round to a small size.
void CheckCount(IBuffer* buffer, int32_t count, int64_t unit, const char* what) {
    if (count < 0 || static_cast<int64_t>(count) * unit > Remaining(buffer)) {
        char text[160];
        std::snprintf(text, sizeof text, "%s count %d is more than the bytes left", what, count);
        Malformed(text);
    }
}

// Whether a value is what a reference header of that object kind stands for:
// an array for the array holder's kind, else an object of that kind.
bool IsOfKind(const RValue& value, int32_t objectKind) {
    if (objectKind == OBJECT_KIND_ARRAY_HOLDER) return KindOf(value) == KIND_ARRAY && value.pArray;
    return KindOf(value) == KIND_OBJECT && value.pObj && value.pObj->m_objectKind == objectKind;
}

// Refuses a value whose reference names something of another kind, so that
// nothing is read into an object through a pointer of another kind.
void CheckKind(const RValue& value, int32_t objectKind, int32_t id) {
    if (IsOfKind(value, objectKind)) return;
    char text[96];
    if (objectKind == OBJECT_KIND_ARRAY_HOLDER)
        std::snprintf(text, sizeof text, "reference id %d names no array", id);
    else
        std::snprintf(text, sizeof text, "reference id %d names no object of kind %d", id, objectKind);
    Malformed(text);
}

// The name of a curve or channel: "\x04" stands for none.
void SetName(std::string* name, bool* named, const std::string& text) {
    *named = text != "\x04";
    *name = *named ? text : std::string();
}

}  // namespace

// Entry i is the id that position i in the block now stands for. An empty list means the block
// holds plain ids.
RollbackDeserializer::RollbackDeserializer(std::vector<int32_t> positions) : m_positions(std::move(positions)) {}

// Fills the instance in place, so after a false return it keeps the fields read before the
// failure.
bool RollbackDeserializer::ReadInstance(IBuffer* buffer, CInstance* instance, bool create) {
    try {
        const uint32_t flags = GetU32(buffer);
        // Membership bits describe where the instance is now, not where it was.
        instance->m_Instflags = (flags & ~kNotWritten) | (instance->m_Instflags & kNotWritten);
        const int32_t objectIndex = GetS32(buffer);
        // The index is read in either case to keep the position right, but applied only to an
        // instance being created. This comes before the remaining fields, so the sprite, mask and
        // other values from the block replace anything the call may have set.
        if (create) instance->SetObjectIndex(objectIndex, !m_detached && (flags & INSTANCE_DEACTIVATED) == 0);
        instance->i_spriteindex = GetS32(buffer);
        for (float* f : {&instance->i_sequencePos, &instance->i_lastSequencePos, &instance->i_sequenceDir,
                         &instance->i_imageindex, &instance->i_imagespeed, &instance->i_imagescalex,
                         &instance->i_imagescaley, &instance->i_imageangle, &instance->i_imagealpha})
            *f = GetF32(buffer);
        instance->i_imageblend = GetU32(buffer);
        instance->i_maskindex = GetS32(buffer);
        for (float* f : {&instance->i_depth, &instance->i_x, &instance->i_y, &instance->i_xstart, &instance->i_ystart,
                         &instance->i_xprevious, &instance->i_yprevious, &instance->i_direction, &instance->i_speed,
                         &instance->i_friction, &instance->i_gravitydir, &instance->i_gravity, &instance->i_hspeed,
                         &instance->i_vspeed, &instance->i_bbox.left, &instance->i_bbox.right, &instance->i_bbox.top,
                         &instance->i_bbox.bottom})
            *f = GetF32(buffer);
        if (GetS32(buffer) == 1)
            instance->m_Instflags |= INSTANCE_PERSISTENT;
        else
            instance->m_Instflags &= ~INSTANCE_PERSISTENT;
        for (int32_t& alarm : instance->timer) alarm = GetS32(buffer);
        if (GetS32(buffer) == 1) {
            // Checked before PathBlock() is asked for, so that a block cut short here fails
            // without touching the instance's path.
            if (Remaining(buffer) < ROLLBACK_PATH_BLOCK_SIZE) Malformed("the block ends inside a path block");
            InstancePath* path = instance->PathBlock();
            path->i_pathindex = GetS32(buffer);
            // Path positions are fractions of the path and are held to 0 to 1; a stored 1.25
            // becomes 1.
            path->i_pathposition = std::clamp(GetF32(buffer), 0.0f, 1.0f);
            path->i_pathpositionprevious = std::clamp(GetF32(buffer), 0.0f, 1.0f);
            path->i_pathspeed = GetF32(buffer);
            path->i_pathscale = GetF32(buffer);
            path->i_pathorientation = GetF32(buffer);
            path->i_pathend = GetS32(buffer);
            path->i_pathxstart = GetF32(buffer);
            path->i_pathystart = GetF32(buffer);
            path->i_timelineindex = GetS32(buffer);
            path->i_timelineprevposition = GetF32(buffer);
            path->i_timelineposition = GetF32(buffer);
            path->i_timelinespeed = GetF32(buffer);
            // The direction is already in i_direction, so no pending update may replace it later.
            path->directionPending = false;
        } else if (instance->pPath) {
            instance->pPath->directionPending = false;  // the direction read stands
        }
        instance->m_nMouseOver = GetS16(buffer);
        instance->i_lastImageNumber = GetF32(buffer);
        ReadVariables(buffer, instance, AsObject(instance));
    } catch (const Abandon&) {
        return false;
    }
    return true;
}

// The container is the object that will hold the value, and place says which cell of it. The place
// is used only when the value turns out to be an instance that can't be found yet.
bool RollbackDeserializer::ReadValue(IBuffer* buffer, CInstance* record, CObjectBase* container, RValue* out,
                                     const Place& place) {
    try {
        ReadValueInner(buffer, record, container, out, place);
    } catch (const Abandon&) {
        return false;
    }
    return true;
}

void RollbackDeserializer::ReadValueInner(IBuffer* buffer, CInstance* record, CObjectBase* container, RValue* out,
                                          const Place& place) {
    {
        // The value is overwritten without being freed, so out must own nothing on entry. For
        // plain kinds the whole word is kept, including the bits outside KIND_MASK.
        const uint32_t word = GetU32(buffer);
        out->flags = 0;
        out->kind = word;
        switch (word & KIND_MASK) {
        case KIND_NUMBER:
        case KIND_BOOL:
            out->val = GetF64(buffer);
            break;
        case KIND_STRING: {
            std::string text;
            GetText(buffer, &text);
            out->kind = KIND_UNDEFINED;
            RValue_SetString(out, text.c_str());
            break;
        }
        case KIND_PTR:
        case KIND_INT64:
            out->v64 = static_cast<int64_t>(GetU64(buffer));
            break;
        case KIND_INT32:
            out->v32 = GetS32(buffer);
            break;
        case KIND_UNDEFINED:
        case KIND_NULL:
            out->v64 = 0;
            break;
        // Only instance references use this kind, so the type half can be rebuilt here. With a
        // position list the number is checked against it before it is used as an index.
        case KIND_REF: {
            const int32_t position = GetS32(buffer);
            int32_t id = position;
            if (!m_positions.empty()) {
                const int32_t length = static_cast<int32_t>(m_positions.size());
                if (position < 0 || position >= length)
                    RaiseF("Instance mapping is enabled but we tried to deserialise an out of range index. %d is not "
                           "in [0, %d].",
                           position, length);
                id = m_positions[static_cast<size_t>(position)];
            }
            out->v64 = RefType_Encode(REFTYPE_INSTANCE, static_cast<uint32_t>(id));
            break;
        }
        case ROLLBACK_KIND_OTHER_REF:
            out->kind = (word & ~KIND_MASK) | KIND_REF;
            out->v64 = static_cast<int64_t>(GetU64(buffer));
            break;
        case KIND_ARRAY: {
            // Undefined until the header has supplied an array, so that callers can free the value
            // if reading the header fails.
            out->kind = KIND_UNDEFINED;
            if (ReadRefHeader(buffer, record, container, out, OBJECT_KIND_ARRAY_HOLDER)) break;
            const int32_t length = GetS32(buffer);
            CheckCount(buffer, length, kMinValueBytes, "array length");
            RValueArray* array = out->pArray;
            CObjectBase* holder = array->m_pHolder;
            if (length > 0) {
                // Setting the last element first brings the array to its full length in one step:
                // for 5 elements, index 4 is set. A length of 0 skips this, as the index would be
                // -1. The array pointer is fetched again afterwards, because the loop and the
                // places it records depend on it.
                RValue zero;
                zero.val = 0;
                zero.flags = 0;
                zero.kind = KIND_NUMBER;
                RValue_ArraySet(out, &zero, holder, length - 1);  // sizes the storage once
                array = out->pArray;
            }
            for (int32_t i = 0; i < length; ++i) {
                // Each element is read into a local value and assigned only once complete, so a
                // failure deep inside leaves the zero in that cell.
                RValue element;
                RValue_SetUndefined(&element);
                Place at;
                at.kind = Place::ELEMENT;
                at.holder = holder;
                at.array = array;
                at.slot = i;
                try {
                    ReadValueInner(buffer, record, holder, &element, at);
                } catch (...) {
                    RValue_Free(&element);
                    throw;
                }
                {
                    GCContextScope context(holder);
                    RValue_Assign(&array->m_pArray[i], &element);
                }
                RValue_Free(&element);
            }
            break;
        }
        case KIND_OBJECT:
            out->kind = KIND_UNDEFINED;
            ReadObject(buffer, record, container, out, place);
            break;
        // The kind is reset before raising, so the caller's cleanup doesn't take an unknown kind
        // word for a real one.
        default:
            out->kind = KIND_UNDEFINED;
            Raise("Invalid RValue in deserialisation.");
        }
    }
}

// Counterpart of WriteRefHeader. True means out is complete and nothing more belongs to it; false
// means a new object was made and the caller must read its contents into it.
bool RollbackDeserializer::ReadRefHeader(IBuffer* buffer, CInstance* record, CObjectBase* container, RValue* out,
                                         int32_t objectKind) {
    const uint8_t header = GetU8(buffer);
    // After this check, the default case below stands for a fresh object: one without an id, which
    // no later header can refer to.
    if (header > ROLLBACK_REF_FRESH) RaiseF("Invalid ReferenceKind %d (malformed input?).", header);
    switch (header) {
    case ROLLBACK_REF_FIRST: {
        const int32_t id = GetS32(buffer);
        if (objectKind == OBJECT_KIND_METHOD) {
            const int32_t function = GetS32(buffer);
            const int32_t bound = GetS32(buffer);
            // The writer writes a built-in's index or a script's number, both
            // below 2^24. The bits above name the same function again (or
            // none), and the method cache would keep an unbound method for
            // each such number.
            if (function < 0 || function > kMaxFunctionNumber)
                RaiseF("Rollback state is malformed: no method can be made of function %d.", function);
            // Bound to the container first (to a struct of its own for a
            // method read on its own), so that the method is a new one of its
            // own (an unbound one may be shared); its self is then set from
            // the state.
            RValue context;
            RValue_SetUndefined(&context);
            RValue args[2];
            if (container) {
                SetObjectValue(&args[0], container);
            } else {
                RValue_NewStruct(&context);
                InitPlainStruct(&context);
                args[0] = context;
            }
            args[1].val = function;
            args[1].flags = 0;
            args[1].kind = KIND_NUMBER;
            F_Method(*out, nullptr, nullptr, 2, args);
            RValue_Free(&context);
            // Confirms that a method came back before the pointer is cast to one. Otherwise the
            // result is freed and set to undefined, so that the caller's cleanup finds nothing to
            // release.
            if (KindOf(*out) != KIND_OBJECT || !out->pObj || out->pObj->m_objectKind != OBJECT_KIND_METHOD) {
                RValue_Free(out);
                RValue_SetUndefined(out);
                RaiseF("Rollback state is malformed: no method can be made of function %d.", function);
            }
            auto* method = static_cast<CMethodObject*>(out->pObj);
            Barrier(container, method);
            // Entered before the bound self is read, because that self may contain a reference
            // back to this very method.
            m_objects[id] = *out;
            // Making the method with a container gave it a self that isn't part of the state. It
            // is replaced by the stored one or, for any marker other than 1, cleared.
            if (bound == 1) {
                RValue self;
                RValue_SetUndefined(&self);
                Place at;
                at.kind = Place::BOUND_SELF;
                at.holder = method;
                try {
                    ReadValueInner(buffer, record, method, &self, at);
                } catch (...) {
                    RValue_Free(&self);
                    throw;
                }
                GCContextScope scope(method);
                RValue_Assign(&method->m_boundSelf, &self);
                RValue_Free(&self);
            } else {
                RValue_Free(&method->m_boundSelf);
                SetUnset(&method->m_boundSelf);
            }
            return false;  // its variable block follows
        }
        CreateObject(objectKind, container, out);
        // Entered while still empty, so contents that refer back to the object find it. A FIRST
        // header that repeats an id replaces the earlier entry.
        m_objects[id] = *out;
        return false;
    }
    // The kind the caller expects and the id come from separate fields of the block, so they are
    // compared: if id 3 was made as an array, a struct value that names 3 is refused.
    case ROLLBACK_REF_SEEN: {
        const int32_t id = GetS32(buffer);
        auto found = m_objects.find(id);
        if (found == m_objects.end()) RaiseF("RefID %d has no object (malformed input?).", id);
        CheckKind(found->second, objectKind, id);
        RValue_Copy(out, &found->second);
        return true;
    }
    case ROLLBACK_REF_RECORD:
        // Only objects can be the record instance; an array never is.
        if (objectKind == OBJECT_KIND_ARRAY_HOLDER || !record)
            RaiseF("Invalid ReferenceKind %d (malformed input?).", header);
        SetObjectValue(out, AsObject(record));
        return true;
    default:
        CreateObject(objectKind, container, out);
        return false;
    }
}

bool RollbackDeserializer::ReadObject(IBuffer* buffer, CInstance* record, CObjectBase* container, RValue* out,
                                      const Place& place) {
    // A null object is the starting value. It remains the result for a stored null, and also for
    // an instance that has to wait.
    SetObjectValue(out, nullptr);
    if (GetS32(buffer) != 0) return true;
    const int32_t objectKind = GetS32(buffer);
    if (objectKind == OBJECT_KIND_INSTANCE) {
        const int32_t id = GetS32(buffer);
        const int32_t objectIndex = GetS32(buffer);
        // An instance marked destroyed counts as not found. It is then queued with its place, and
        // ResolvePendingInstances looks for the id again later.
        CInstance* instance = id == -1 ? record : Instance_FindById(id);
        if (instance && id != -1 && (instance->m_Instflags & INSTANCE_DESTROYED)) instance = nullptr;
        if (instance)
            SetObjectValue(out, AsObject(instance));
        else
            m_pending.push_back({place, id, objectIndex});
        return true;
    }
    // Arrays are written as arrays; the header would make one here.
    if (objectKind == OBJECT_KIND_ARRAY_HOLDER) Malformed("an object value has the array holder's kind");
    // For a method, this call has also consumed the function number and the bound self, so only
    // the variables are left to read.
    if (ReadRefHeader(buffer, record, container, out, objectKind)) return true;
    CObjectBase* object = out->pObj;
    // The casts below hold because ReadRefHeader returns false only for an object that was just
    // made and checked to be of this kind.
    switch (objectKind) {
    case OBJECT_KIND_CURVE_POINT: {
        auto* point = static_cast<CurvePoint*>(object);
        for (float* f : {&point->m_x, &point->m_value, &point->m_inHandle[0], &point->m_inHandle[1],
                         &point->m_outHandle[0], &point->m_outHandle[1]})
            *f = GetF32(buffer);
        point->Touch();
        break;
    }
    case OBJECT_KIND_ANIMCURVE_CHANNEL:
        ReadCurveChannel(buffer, static_cast<AnimationCurveChannel*>(object));
        break;
    case OBJECT_KIND_ANIMCURVE: {
        auto* curve = static_cast<AnimationCurve*>(object);
        std::string name;
        GetText(buffer, &name);
        SetName(&curve->m_name, &curve->m_named, name);
        const int32_t count = GetS32(buffer);
        curve->m_fromDataFile = GetS32(buffer) == 1;
        // Done after the flag has been read, so the bytes left are those that follow it. The unit
        // of 13 is an empty name's NUL plus three 4-byte fields.
        CheckCount(buffer, count, kMinChannelBytes, "channel");
        std::vector<AnimationCurveChannel*> channels;
        for (int32_t i = 0; i < count; ++i) {
            auto* channel = new AnimationCurveChannel();
            channels.push_back(channel);
            Barrier(curve, channel);
            ReadCurveChannel(buffer, channel);
        }
        curve->SetChannels(std::move(channels));
        break;
    }
    default:
        break;
    }
    ReadVariables(buffer, record, object);
    return true;
}

// Reads the channel's own fields but no variables, matching WriteCurveChannel; ReadObject reads
// the variables of a channel that is a value of its own.
void RollbackDeserializer::ReadCurveChannel(IBuffer* buffer, AnimationCurveChannel* channel) {
    std::string name;
    GetText(buffer, &name);
    SetName(&channel->m_name, &channel->m_named, name);
    channel->m_type = GetS32(buffer);
    channel->m_iterations = GetS32(buffer);
    const int32_t count = GetS32(buffer);
    // Has to come before reserve: a negative count cast to size_t would ask for an enormous amount
    // of memory.
    CheckCount(buffer, count, kPointBytes, "curve point");
    std::vector<CurvePoint*> points;
    points.reserve(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        auto* point = new CurvePoint();
        for (float* f : {&point->m_x, &point->m_value, &point->m_inHandle[0], &point->m_inHandle[1],
                         &point->m_outHandle[0], &point->m_outHandle[1]})
            *f = GetF32(buffer);
        point->Touch();
        Barrier(channel, point);
        points.push_back(point);
    }
    channel->SetPoints(std::move(points));
}

// Sets the variables named in the block and leaves others on the object as they are.
void RollbackDeserializer::ReadVariables(IBuffer* buffer, CInstance* record, CObjectBase* object) {
    const int32_t count = GetS32(buffer);
    CheckCount(buffer, count, kMinPairBytes, "variable");
    for (int32_t i = 0; i < count; ++i) {
        std::string name;
        GetText(buffer, &name);
        Place at;
        at.kind = Place::VARIABLE;
        at.holder = object;
        // Looked up by name, and added if the name is new here. The slot is what
        // ResolvePendingInstances later uses to find the cell.
        at.slot = Variable_GetOrAddSlot(nullptr, name.c_str());
        RValue value;
        RValue_SetUndefined(&value);
        try {
            ReadValueInner(buffer, record, object, &value, at);
        } catch (...) {
            RValue_Free(&value);
            throw;
        }
        // Stores a waiting instance as a null object for now, which gives ResolvePendingInstances
        // a cell to fill.
        object->SetVarValue(name.c_str(), &value, 0);
        RValue_Free(&value);
    }
}

// Makes an empty object of the given kind and puts it in out. Methods aren't made here, since they
// need a function number: ReadRefHeader builds them under a FIRST header, and any other way of
// arriving here with that kind raises an error.
void RollbackDeserializer::CreateObject(int32_t objectKind, CObjectBase* container, RValue* out) {
    CObjectBase* made = nullptr;
    switch (objectKind) {
    case OBJECT_KIND_STRUCT:
        RValue_NewStruct(out);
        InitPlainStruct(out);
        made = out->pObj;
        made->m_class = "___struct___";
        break;
    case OBJECT_KIND_ARRAY_HOLDER: {
        RValueArray* array = RValueArray_Create();
        out->pArray = array;
        out->flags = 0;
        out->kind = KIND_ARRAY;
        // The write barrier works on objects, so the holder stands in for the array.
        made = array->m_pHolder;
        break;
    }
    case OBJECT_KIND_ANIMCURVE:
        made = AnimCurveManager::AddCurve();
        SetObjectValue(out, made);
        break;
    case OBJECT_KIND_ANIMCURVE_CHANNEL:
        made = new AnimationCurveChannel();
        SetObjectValue(out, made);
        break;
    case OBJECT_KIND_CURVE_POINT:
        made = new CurvePoint();
        SetObjectValue(out, made);
        break;
    default:
        RaiseF("No idea how to create OBJECT_KIND=%d.", objectKind);
    }
    Barrier(container, made);
    // What follows the header is read into what was made, as that kind.
    if (!IsOfKind(*out, objectKind)) RaiseF("No idea how to create OBJECT_KIND=%d.", objectKind);
}

// To be called once the instances that the block refers to exist. The recorded places are plain
// pointers, so their holders and arrays must still be alive. An instance that is still missing or
// destroyed raises RollbackAbandoned, which isn't caught here and reaches the caller.
void RollbackDeserializer::ResolvePendingInstances() {
    std::vector<Pending> pending;
    // Empties the member list before the work starts, so entries are handled once, even if one of
    // them raises.
    pending.swap(m_pending);
    for (const Pending& entry : pending) {
        CInstance* instance = Instance_FindById(entry.id);
        if (instance && (instance->m_Instflags & INSTANCE_DESTROYED)) instance = nullptr;
        if (!instance)
            RaiseF("Couldn't find instance %d of object %d (%s) referenced in rollback data.", entry.id,
                   entry.objectIndex, Object_GetName(entry.objectIndex));
        RValue value;
        SetObjectValue(&value, AsObject(instance));
        const Place& place = entry.place;
        RValue* cell = nullptr;
        switch (place.kind) {
        case Place::VARIABLE:
            cell = place.holder->FindOwnVar(place.slot);
            break;
        case Place::ELEMENT:
            // The length is checked again because the array may have changed since the place was
            // recorded.
            if (place.slot >= 0 && place.slot < place.array->m_length) cell = &place.array->m_pArray[place.slot];
            break;
        case Place::BOUND_SELF:
            cell = &static_cast<CMethodObject*>(place.holder)->m_boundSelf;
            break;
        default:
            break;
        }
        if (!cell) continue;  // a value read on its own has no place to go
        GCContextScope context(place.holder);
        RValue_Assign(cell, &value);
    }
}
