// The byte format of one saved rollback state and its two codecs. The
// serializer writes managed instances with everything reachable from their
// variables (strings, arrays, structs, methods, animation curves, references
// to other instances): an object shared between variables is written once and
// referred to by id after that, so cycles end at their second visit. The
// deserializer reads the same bytes back into instances and freshly built
// objects. The same value encoding also turns one value into bytes and back
// (no instances, no record instance).
//
// Every field is little-endian with no padding; a text is its bytes and a NUL
// (a missing text is "\x04"). A block that ends early, or whose counts claim
// more than the bytes left, raises "Rollback state is malformed: ..." before
// anything is allocated for it.
#pragma once
#include "Base/Code_Value.h"
#include "Buffer/Buffer_Fields.h"

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

class CInstance;
class CObjectBase;
class CMethodObject;
class IBuffer;
class AnimationCurveChannel;
struct RValueArray;

// Thrown by the codecs once a run-time error has been reported (also when
// errors are silenced and the report returns): reading or writing stops where
// it stands. The codecs' entry points catch it and answer false.
struct RollbackAbandoned {};

// Reference headers in front of arrays and non-instance objects.
enum RollbackRefKind : uint8_t {
    ROLLBACK_REF_FIRST = 0,     // s32 id, then the content
    ROLLBACK_REF_SEEN = 1,      // s32 id of an earlier first occurrence
    ROLLBACK_REF_RECORD = 2,    // the instance whose record is being written
    ROLLBACK_REF_FRESH = 3,     // the content, no id
};

// A reference (kind 15) of another type than an instance (an asset, a data
// structure, a handle) is written with this kind word in place of 15, the bits
// above the kind kept, and its whole 64-bit payload; it reads back as the same
// reference. Only instance references go through the saved id list.
constexpr uint32_t ROLLBACK_KIND_OTHER_REF = 0x10F;
// Whether a kind-15 value refers to an instance.
bool Rollback_IsInstanceRef(const RValue& value);

// Size of an instance record's fixed part and of its path block.
constexpr int32_t ROLLBACK_RECORD_FIXED_SIZE = 184;
constexpr int32_t ROLLBACK_PATH_BLOCK_SIZE = 52;

class RollbackSerializer {
public:
    // The instances a state saves, in record order (empty for a single value).
    explicit RollbackSerializer(const std::vector<CInstance*>& instances);

    // Appends one instance record.
    bool WriteInstance(IBuffer* buffer, CInstance* instance);
    // Appends one value; record is the instance whose record is being written
    // (null for a value on its own). An unsupported kind raises "Can't
    // serialize RValue with kind=%d (%s).".
    bool WriteValue(IBuffer* buffer, CInstance* record, const RValue* value);

    bool WriteObject(IBuffer* buffer, CInstance* record, const RValue* value);
    // True when the content needs no writing (header 1 or 2).
    bool WriteRefHeader(IBuffer* buffer, CInstance* record, CObjectBase* object);
    void WriteVariables(IBuffer* buffer, CInstance* record, CObjectBase* object);
    void WriteCurveChannel(IBuffer* buffer, CInstance* record, AnimationCurveChannel* channel);

private:
    void WriteValueInner(IBuffer* buffer, CInstance* record, const RValue* value);

    std::unordered_map<const CObjectBase*, int32_t> m_ids;
    int32_t m_nextId = 0;
    std::map<int32_t, int32_t> m_positions;  // instance id -> position in the saved list
};

// Where a value that the deserializer reads ends up, so that an instance
// reference found only after the whole load can be put there: a variable of
// an object, an element of an array, or a method's bound self. Kept as holder
// and slot or index, not as a cell address, since cells move when maps and
// arrays grow.
struct RollbackPlace {
    enum Kind : uint8_t { NONE, VARIABLE, ELEMENT, BOUND_SELF } kind = NONE;
    CObjectBase* holder = nullptr;  // the object, the array's holder or the method
    RValueArray* array = nullptr;
    int32_t slot = -1;  // variable slot or element index
};

class RollbackDeserializer {
public:
    using Place = RollbackPlace;
    struct Pending {
        Place place;
        int32_t id;
        int32_t objectIndex;
    };

    // The saved id list without its leading count, indexed by position (may
    // be empty: references then carry raw ids).
    explicit RollbackDeserializer(std::vector<int32_t> positions);

    // Reads one instance record into an existing instance; create is set when
    // the instance was made for this record (its object index is applied).
    bool ReadInstance(IBuffer* buffer, CInstance* instance, bool create);
    // Reads one value into a value the caller has cleared; container is the
    // object that will hold it (it gets the write barrier for every object
    // made for it) and place where it will be stored.
    bool ReadValue(IBuffer* buffer, CInstance* record, CObjectBase* container, RValue* out,
                   const Place& place = RollbackPlace{});

    bool ReadObject(IBuffer* buffer, CInstance* record, CObjectBase* container, RValue* out, const Place& place);
    // True when the value is settled (header 1 or 2). A method's body is read
    // with its header; its variable block follows.
    bool ReadRefHeader(IBuffer* buffer, CInstance* record, CObjectBase* container, RValue* out, int32_t objectKind);
    void ReadVariables(IBuffer* buffer, CInstance* record, CObjectBase* object);
    void ReadCurveChannel(IBuffer* buffer, AnimationCurveChannel* channel);

    // The empty object for a header 0 or 3 of that kind, made into out.
    // Raises "No idea how to create OBJECT_KIND=%d." for other kinds.
    void CreateObject(int32_t objectKind, CObjectBase* container, RValue* out);
    // Puts every instance met before it existed into its place; raises
    // "Couldn't find instance %d of object %d (%s) referenced in rollback
    // data." for one still missing.
    void ResolvePendingInstances();

    const std::vector<Pending>& PendingInstances() const { return m_pending; }
    // Instances read with the create flag change their object without
    // joining its instance list (instances made only to be read and deleted).
    void SetDetached(bool detached) { m_detached = detached; }

private:
    void ReadValueInner(IBuffer* buffer, CInstance* record, CObjectBase* container, RValue* out, const Place& place);

    std::vector<int32_t> m_positions;
    std::unordered_map<int32_t, RValue> m_objects;  // reference id -> the value made (not owned)
    std::vector<Pending> m_pending;
    bool m_detached = false;
};

// Typed field access shared by the codecs, the diff report and the saved
// frames: little-endian, unaligned; a read past the block's end raises the
// malformed-input error. Numbers are written with the buffer field writers
// (Buffer/Buffer_Fields.h).
namespace rollback_io {
void PutText(IBuffer* buffer, const char* text);
uint8_t GetU8(IBuffer* buffer);
int16_t GetS16(IBuffer* buffer);
int32_t GetS32(IBuffer* buffer);
uint32_t GetU32(IBuffer* buffer);
uint64_t GetU64(IBuffer* buffer);
float GetF32(IBuffer* buffer);
double GetF64(IBuffer* buffer);
// A text read up to its NUL, into the string (false for none).
bool GetText(IBuffer* buffer, std::string* text);
// Bytes left from the position to the end of the block.
int64_t Remaining(const IBuffer* buffer);
// Raises "Rollback state is malformed: <what>".
[[noreturn]] void Malformed(const char* what);
}  // namespace rollback_io
