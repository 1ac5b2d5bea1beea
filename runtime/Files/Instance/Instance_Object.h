// The object base of everything a script can hold a reference to (structs,
// instances, methods, accessor pairs, properties, array holders, weak
// references, root sets, native-backed structs, shared prototypes) and the
// derived classes of the runtime core.
#pragma once
#include "Base/Code_Value.h"
#include <cstdint>

class CInstance;
class WeakRef;
struct GCReleaseList;
struct PtrHashSet;

// The object's type word.
enum ObjectKind : int32_t {
    OBJECT_KIND_STRUCT = 0,
    OBJECT_KIND_INSTANCE = 1,
    OBJECT_KIND_ACCESSOR = 2,
    OBJECT_KIND_METHOD = 3,
    OBJECT_KIND_PROPERTY = 4,
    OBJECT_KIND_ARRAY_HOLDER = 5,
    OBJECT_KIND_WEAK_REF = 6,
    OBJECT_KIND_ROOT_SET = 7,
    OBJECT_KIND_SKELETON_DATA = 23,
    OBJECT_KIND_PROTOTYPE = 29,
};
// Object types 0 to 29, each with a free list.
constexpr int32_t OBJECT_KIND_COUNT = 30;

// Object flag bits.
constexpr uint32_t OBJECT_FLAG_ALIVE = 1u << 0;           // also the extensible mark
constexpr uint32_t OBJECT_FLAG_DISPOSE_CALLED = 1u << 1;
constexpr uint32_t OBJECT_FLAG_CONSTRUCTOR = 1u << 2;     // function objects
constexpr uint32_t OBJECT_FLAG_CLASS_NAME_SET = 1u << 3;
constexpr uint32_t OBJECT_FLAG_ON_MARK_STACK = 1u << 4;
constexpr uint32_t OBJECT_FLAG_IN_GENERATION_SET = 1u << 5;

// The whole-value index of variable and element reads and writes.
constexpr int32_t ARRAY_INDEX_WHOLE = INT32_MIN;

// A compiled script function: scripts, struct methods, constructors, property
// getters and setters.
using CompiledScriptFunction = RValue& (*)(CInstance* self, CInstance* other, RValue& result, int32_t argc,
                                           RValue** args);
// A built-in callback (the built-in table's shape).
using NativeFunction = void (*)(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);

// Property hooks (the script-object protocol).
using GetOwnPropertyHook = void (*)(CObjectBase* object, RValue* result, const char* name);
using DeletePropertyHook = void (*)(CObjectBase* object, RValue* result, const char* name, bool strict);
using DefineOwnPropertyHook = int (*)(CObjectBase* object, const char* name, RValue* value, bool strict);

// Id-keyed Robin Hood map of member cells. A stored hash of 0 marks an empty
// entry; the hash of slot id k is (k + 1) & 0x7fffffff, so two keys never
// share a hash.
struct ObjectMemberMap {
    struct Element {
        RValue* v;
        uint32_t k;
        uint32_t hash;
    };
    int32_t m_curSize;        // capacity, a power of two
    int32_t m_numUsed;        // count
    int32_t m_curMask;        // capacity - 1
    int32_t m_growThreshold;  // capacity * 0.6, truncated
    Element* m_elements;
    // Bit i set while entry i (of the first 32) is in use, so that the
    // collector reads only the entries and lines that hold members.
    uint32_t m_usedLow;
};

// One row of a native class's method table.
struct NativeMethodRow {
    const char* m_name;
    CompiledScriptFunction m_getter;
    CompiledScriptFunction m_setter;
};

class CObjectBase {
public:
    CObjectBase(int32_t slotCount, uint32_t defaultKind);
    virtual ~CObjectBase();
    CObjectBase(const CObjectBase&) = delete;
    CObjectBase& operator=(const CObjectBase&) = delete;

    // Member cell for reading: own, else the first prototype's, else a new own cell.
    virtual RValue* GetVarForRead(int32_t slot);
    // Own member cell, created when absent.
    virtual RValue* GetVarForWrite(int32_t slot);
    virtual bool Mark(uint32_t* bitmap, int32_t bitCount);
    virtual bool MarkShallow(uint32_t* bitmap, int32_t bitCount);
    virtual void MarkChildrenShallow(uint32_t* bitmap, int32_t bitCount);
    virtual void Free(uint32_t flags);
    virtual void FreeDeferred(uint32_t flags, GCReleaseList* list);
    virtual void ClearWeakRefs();
    virtual RValue* GetDisposeMethod();

    // A new or recycled object of the type, registered in the global object table.
    static CObjectBase* Alloc(int32_t slotCount, uint32_t defaultKind, int32_t type, bool makeSlots);
    // Deletes every object on the free lists (shutdown).
    static void DrainFreeLists();

    RValue* GetOwnVar(int32_t slot);
    // The own cell of the slot, or null: the member table's first probe
    // inline (where most members sit), the rest of the search out of line.
    RValue* FindOwnVar(int32_t slot) const {
        const ObjectMemberMap* map = m_members;
        if (!map) return nullptr;
        const uint32_t hash = (static_cast<uint32_t>(slot) + 1) & 0x7fffffffu;
        const ObjectMemberMap::Element& first = map->m_elements[hash & static_cast<uint32_t>(map->m_curMask)];
        if (first.hash == hash && hash != 0) return first.v;
        return FindOwnVarProbing(slot);
    }
    RValue* FindOwnVarProbing(int32_t slot) const;
    bool HasVariable(const char* name) const;
    RValue* FindVariable(const char* name);
    RValue* GetVariable(const char* name);

    // Named setters for native code; no-ops on a dead object.
    void SetVarObject(const char* name, CObjectBase* value, uint32_t flags);
    void SetVarBool(const char* name, uint32_t value, uint32_t flags);
    void SetVarNumber(const char* name, int32_t value, uint32_t flags);
    void SetVarReal(const char* name, double value, uint32_t flags);
    void SetVarInt64(const char* name, int64_t value, uint32_t flags);
    void SetVarString(const char* name, const char* value, uint32_t flags);
    void SetVarPtr(const char* name, void* value, uint32_t flags);
    void SetVarValue(const char* name, const RValue* value, uint32_t flags);

    void AddNativeMethod(const char* name, bool unbound, CompiledScriptFunction getter,
                         CompiledScriptFunction setter, uint32_t flags);
    void AddWeakRef(WeakRef* weakRef);
    bool IsAlive() const { return (m_flags & OBJECT_FLAG_ALIVE) != 0; }
    void InitNativeStruct(CObjectBase** prototypeHolder, const char* className, const char* prototypeClassName,
                          const NativeMethodRow* methods, int32_t methodCount);
    void LinkPrototypes(CObjectBase* statics, CObjectBase* parentStatics);
    // Stores the name text (not copied) as the class name unless one was set
    // this way before; a null object is ignored.
    static void SetConstructorName(CObjectBase* object, const char* name);
    // Sets the prototype link (no write barrier).
    static void SetPrototype(CObjectBase* object, CObjectBase* prototype);
    // Releases slots and members (into the release list when given) and clears the prototype.
    void FreeVariables(uint32_t flags, GCReleaseList* list);

    RValue* m_slots = nullptr;
    CObjectBase* m_pNext = nullptr;
    CObjectBase* m_pPrev = nullptr;
    CObjectBase* m_prototype = nullptr;
    const char* m_class = nullptr;
    GetOwnPropertyHook m_getOwnProperty = nullptr;
    DeletePropertyHook m_deleteProperty = nullptr;
    DefineOwnPropertyHook m_defineOwnProperty = nullptr;
    ObjectMemberMap* m_members = nullptr;
    WeakRef** m_weakRefs = nullptr;
    uint32_t m_weakRefCount = 0;
    uint32_t m_slotCount = 0;
    uint32_t m_flags = 0;
    uint32_t m_slotCapacity = 0;
    uint32_t m_visited = 0;
    int32_t m_generation = 0;
    uint32_t m_creationCycle = 0;
    int32_t m_handle = -1;
    // The value kind new slots take (every kind fits in 24 bits) and the
    // type word share the base's last word, which leaves the base's tail
    // free: a derived class's first field follows the type word directly,
    // so an instance's visit reads both from one cache line.
    uint32_t m_defaultKind : 24 = KIND_UNSET;
    int32_t m_objectKind : 8 = OBJECT_KIND_STRUCT;
};

// The function object behind method values and constructors.
class CMethodObject : public CObjectBase {
public:
    CMethodObject(int32_t slotCount, uint32_t defaultKind);
    void Free(uint32_t flags) override;
    void FreeDeferred(uint32_t flags, GCReleaseList* list) override;

    using HasInstanceHook = int (*)(CMethodObject* function, RValue* value);
    // (result, function, other, argument count, arguments)
    using ConstructHook = void (*)(RValue* result, CMethodObject* function, CInstance* other, int argc,
                                   RValue* args);

    void* m_script = nullptr;  // script record of an interpreted function
    NativeFunction m_native = nullptr;
    CompiledScriptFunction m_compiled = nullptr;
    RValue m_extra;      // outer scope of an interpreted call's locals when an object
    RValue m_boundSelf;  // kind 6 when bound
    CObjectBase* m_static = nullptr;
    HasInstanceHook m_hasInstance = nullptr;
    ConstructHook m_construct = nullptr;
    const char* m_name = nullptr;
};

// A reference that does not keep its target alive.
class WeakRef : public CObjectBase {
public:
    WeakRef();
    void Free(uint32_t flags) override;
    void FreeDeferred(uint32_t flags, GCReleaseList* list) override;
    void ClearWeakRefs() override;
    void SetTarget(CObjectBase* target);

    CObjectBase* m_target = nullptr;
};

// The objects native code holds; the collector treats them as reachable.
class GCRootSet : public CObjectBase {
public:
    GCRootSet();
    ~GCRootSet() override;
    bool Mark(uint32_t* bitmap, int32_t bitCount) override;
    void Free(uint32_t flags) override;
    void FreeDeferred(uint32_t flags, GCReleaseList* list) override;

    PtrHashSet* m_set = nullptr;
};

struct RValueArray;

// The collected owner of an array record and its elements.
class RValueArrayHolder : public CObjectBase {
public:
    RValueArrayHolder();
    ~RValueArrayHolder() override;
    bool Mark(uint32_t* bitmap, int32_t bitCount) override;
    void Free(uint32_t flags) override;
    void FreeDeferred(uint32_t flags, GCReleaseList* list) override;

    RValueArray* m_array = nullptr;
};

int32_t RValueArray_Length(const RValueArray* array);
// Element index; not bounds-checked.
RValue* RValueArray_ElementAt(RValueArray* array, int32_t index);

// The one root set of the run (null before the game data loads).
extern GCRootSet* g_pGCRootSet;
void GC_AddRoot(CObjectBase* object);
void GC_RemoveRoot(CObjectBase* object);
// Lets go of an object only the root set held: deleted now, or reclaimed by
// the collector when it is in use.
void GC_ReleaseRoot(CObjectBase* object);

// Reads a weak reference's target (the getter of its "ref" property).
RValue& WeakRef_GetRef(CInstance* self, CInstance* other, RValue& result, int32_t argc, RValue** args);

// The object's type word (null: plain struct).
inline int32_t ObjectBase_GetObjectKind(const CObjectBase* object) {
    return object ? object->m_objectKind : OBJECT_KIND_STRUCT;
}
