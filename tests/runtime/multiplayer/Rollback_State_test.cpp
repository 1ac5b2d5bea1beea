// The rollback state's byte format: the worked byte examples, an instance
// record's layout, values of every kind written and read back (shared and
// self-holding structs and arrays, methods, curves, references to saved and
// unsaved instances and to assets), arrays and structs referring to each
// other, a method read on its own made a method of its own (the shared
// unbound one left as it was), instance references resolved after the load,
// and damaged blocks raising their messages.
#include "multiplayer/Rollback_State.h"

#include "runtime/Files/Object/ObjectTestSupport.h"

#include "Buffer/IBuffer.h"
#include "Code/Code_MainArray.h"
#include "Code/Code_Variable.h"
#include "Code/VM_ExecException.h"
#include "Function/Function_MathMethod.h"
#include "Instance/Instance_GC.h"
#include "Script/Script_Main.h"
#include "Sequence/Sequence_AnimCurve.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using zk::Value;

ZK_SCRIPT(rollback_test_method) { fn.ret(1.0); }

namespace {

using Bytes = std::vector<uint8_t>;

struct RollbackState : objtest::World {
    void SetUp() override {
        objtest::World::SetUp();
        Pack::Object a;
        a.name = "o_Saved";
        a.managed = true;
        Pack::Object b;
        b.name = "o_Other";
        ASSERT_TRUE(LoadObjects({a, b}));
    }

    // The bytes a writer left.
    static Bytes Written(const IBuffer& buffer) { return Bytes(buffer.m_pData, buffer.m_pData + buffer.m_Position); }

    // A fixed buffer over a copy of the bytes, for reading.
    struct Reader {
        explicit Reader(const Bytes& bytes) : copy(bytes), buffer(0, BUFFER_FIXED, 1) {
            if (copy.empty()) copy.push_back(0);
            buffer.InitFromMemory(copy.data(), static_cast<int32_t>(bytes.size()), BUFFER_FIXED, 1, false);
        }
        Bytes copy;
        CBuffer buffer;
    };

    // The message a read of the bytes raised, or "" when it read through.
    static std::string ReadError(const Bytes& bytes, std::vector<int32_t> positions = {}) {
        Reader reader(bytes);
        RollbackDeserializer in(std::move(positions));
        Value out = Value::Undefined();
        try {
            in.ReadValue(&reader.buffer, nullptr, nullptr, &out);
        } catch (const QBZKCException& e) {
            return e.Message();
        }
        return "";
    }

    static Value Member(CObjectBase* object, const char* name) {
        Value out = Value::Undefined();
        if (const RValue* cell = object->FindOwnVar(Variable_GetOrAddSlot(nullptr, name))) RValue_Copy(&out, cell);
        return out;
    }
    static void SetMember(CObjectBase* object, const char* name, const Value& value) {
        object->SetVarValue(name, &value, 0);
    }
    static CObjectBase* Obj(CInstance* instance) { return reinterpret_cast<CObjectBase*>(instance); }
};

Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
Bytes U32(uint32_t v) { return {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)}; }
Bytes F64(double d) {
    Bytes b(8);
    std::memcpy(b.data(), &d, 8);
    return b;
}

}  // namespace

TEST_F(RollbackState, TheWorkedByteExamples) {
    // A variable block holding only hp = 3 is 19 bytes.
    CObjectBase* holder = NewStruct();
    SetMember(holder, "hp", Value(3.0));
    CBuffer out(128, BUFFER_GROW, 1);
    RollbackSerializer writer({});
    writer.WriteVariables(&out, nullptr, holder);
    EXPECT_EQ(Written(out), (Bytes{1, 0, 0, 0, 'h', 'p', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 8, 0x40}));

    // A reference to the saved instance at position 2.
    std::vector<CInstance*> saved = {Place(0), Place(0), Place(0)};
    RollbackSerializer stateWriter(saved);
    CBuffer refs(128, BUFFER_GROW, 1);
    RValue ref;
    ref.v64 = RefType_Encode(REFTYPE_INSTANCE, static_cast<uint32_t>(saved[2]->i_id));
    ref.flags = 0;
    ref.kind = KIND_REF;
    stateWriter.WriteValue(&refs, nullptr, &ref);
    EXPECT_EQ(Written(refs), (Bytes{0x0F, 0, 0, 0, 2, 0, 0, 0}));
    // One not saved is written as undefined alone; with no saved instances
    // the id itself is written.
    ref.v64 = RefType_Encode(REFTYPE_INSTANCE, 123456u);
    stateWriter.WriteValue(&refs, nullptr, &ref);
    EXPECT_EQ(Written(refs), (Bytes{0x0F, 0, 0, 0, 2, 0, 0, 0, 5, 0, 0, 0}));
    CBuffer raw(128, BUFFER_GROW, 1);
    writer.WriteValue(&raw, nullptr, &ref);
    EXPECT_EQ(Written(raw), U32(15) + U32(123456));
    // A reference of another type (here a sprite whose index is the id of
    // the saved instance at position 2) is its kind word 0x10F and its whole
    // payload, with or without saved instances.
    RValue sprite;
    sprite.v64 = RefType_Encode(REFTYPE_SPRITE, static_cast<uint32_t>(saved[2]->i_id));
    sprite.flags = 0;
    sprite.kind = KIND_REF;
    const Bytes spriteBytes = U32(0x10F) + U32(static_cast<uint32_t>(saved[2]->i_id)) + U32(REFTYPE_SPRITE);
    for (RollbackSerializer* w : {&stateWriter, &writer}) {
        CBuffer asset(128, BUFFER_GROW, 1);
        w->WriteValue(&asset, nullptr, &sprite);
        EXPECT_EQ(Written(asset), spriteBytes);
    }
    // Read back, with or without an id list, it is the same reference.
    for (const std::vector<int32_t>& positions : {std::vector<int32_t>{}, std::vector<int32_t>{1, 2, 3}}) {
        Reader reader(spriteBytes);
        RollbackDeserializer in(positions);
        Value back = Value::Undefined();
        ASSERT_TRUE(in.ReadValue(&reader.buffer, nullptr, nullptr, &back));
        EXPECT_EQ(back.kind, static_cast<uint32_t>(KIND_REF));
        EXPECT_EQ(back.v64, sprite.v64);
    }

    // An empty string is one NUL byte; a missing text is "\x04".
    CBuffer text(128, BUFFER_GROW, 1);
    const Value empty = Value::String("");
    writer.WriteValue(&text, nullptr, &empty);
    EXPECT_EQ(Written(text), U32(1) + Bytes{0});
}

TEST_F(RollbackState, AnInstanceRecordKeepsItsLayoutAndComesBack) {
    CInstance* instance = Place(0, 12.5f, -3.0f);
    instance->m_Instflags |= INSTANCE_ON_LAYER | INSTANCE_IN_TREE | INSTANCE_PERSISTENT;
    instance->i_imageindex = 2.75f;
    instance->i_hspeed = 1.5f;
    instance->timer[11] = 42;
    instance->m_nMouseOver = 3;
    SetMember(Obj(instance), "hp", Value(7.0));

    CBuffer plain(128, BUFFER_GROW, 1);
    RollbackSerializer writer({instance});
    ASSERT_TRUE(writer.WriteInstance(&plain, instance));
    Bytes bytes = Written(plain);
    uint32_t flags;
    std::memcpy(&flags, bytes.data(), 4);
    EXPECT_EQ(flags & (INSTANCE_ON_LAYER | INSTANCE_IN_TREE), 0u);  // never written
    int32_t persistent, pathPresent;
    std::memcpy(&persistent, bytes.data() + 128, 4);
    std::memcpy(&pathPresent, bytes.data() + 180, 4);
    EXPECT_EQ(persistent, 1);
    EXPECT_EQ(pathPresent, 0);
    int16_t mouse;
    std::memcpy(&mouse, bytes.data() + 184, 2);
    EXPECT_EQ(mouse, 3);
    EXPECT_EQ(bytes.size(), 190u + 19u);

    // With a path block: 52 bytes from 184; a position of 1.5 reads back as 1.
    instance->PathBlock()->i_pathposition = 1.5f;
    instance->pPath->i_pathindex = 4;
    CBuffer withPath(128, BUFFER_GROW, 1);
    RollbackSerializer pathWriter({instance});
    ASSERT_TRUE(pathWriter.WriteInstance(&withPath, instance));
    bytes = Written(withPath);
    EXPECT_EQ(bytes.size(), 190u + 52u + 19u);
    int32_t pathIndex;
    std::memcpy(&pathIndex, bytes.data() + 184, 4);
    EXPECT_EQ(pathIndex, 4);

    // Read into a fresh instance: fields as written, the layer bit kept from
    // the instance read into, the variable set.
    CInstance* copy = Place(1);
    copy->m_Instflags &= ~(INSTANCE_ON_LAYER | INSTANCE_IN_TREE);
    Reader reader(bytes);
    RollbackDeserializer in({instance->i_id});
    ASSERT_TRUE(in.ReadInstance(&reader.buffer, copy, false));
    EXPECT_EQ(copy->i_objectindex, 1);  // not applied without the create flag
    EXPECT_EQ(copy->i_x, 12.5f);
    EXPECT_EQ(copy->i_y, -3.0f);
    EXPECT_EQ(copy->i_imageindex, 2.75f);
    EXPECT_EQ(copy->i_hspeed, 1.5f);
    EXPECT_EQ(copy->timer[11], 42);
    EXPECT_EQ(copy->m_nMouseOver, 3);
    EXPECT_TRUE(copy->m_Instflags & INSTANCE_PERSISTENT);
    EXPECT_FALSE(copy->m_Instflags & INSTANCE_ON_LAYER);
    ASSERT_NE(copy->pPath, nullptr);
    EXPECT_EQ(copy->pPath->i_pathposition, 1.0f);
    EXPECT_EQ(Member(Obj(copy), "hp").val, 7.0);
    EXPECT_EQ(reader.buffer.m_Position, static_cast<int32_t>(bytes.size()));
}

TEST_F(RollbackState, ValuesOfEveryKindComeBack) {
    CInstance* a = Place(0);
    CInstance* b = Place(0);
    CObjectBase* shared = NewStruct();
    SetMember(shared, "me", zk::ObjectValue(shared));  // holds itself
    SetMember(shared, "name", Value::String("blade"));
    Value loop = zk::NewArray();
    zk::Store(loop, 0, 1.0);
    zk::Store(loop, 1, loop);  // holds itself
    RValue int32;
    int32.v32 = -7;
    int32.flags = 0;
    int32.kind = KIND_INT32;
    RValue int64;
    int64.v64 = int64_t{1} << 40;
    int64.flags = 0;
    int64.kind = KIND_INT64;
    RValue ref;
    ref.v64 = RefType_Encode(REFTYPE_INSTANCE, static_cast<uint32_t>(b->i_id));
    ref.flags = 0;
    ref.kind = KIND_REF;
    SetMember(Obj(a), "shared", zk::ObjectValue(shared));
    SetMember(Obj(a), "loop", loop);
    SetMember(Obj(a), "i32", Value(int32));
    SetMember(Obj(a), "i64", Value(int64));
    SetMember(Obj(a), "flag", Value::Bool(true));
    SetMember(Obj(a), "other", Value(ref));
    SetMember(Obj(a), "bound", zk::MakeMethod(zkc_Script_rollback_test_method, shared));
    SetMember(Obj(a), "unbound", zk::MakeMethod(zkc_Script_rollback_test_method));
    SetMember(Obj(a), "partner", zk::ObjectValue(Obj(b)));
    SetMember(Obj(a), "self", zk::ObjectValue(Obj(a)));
    SetMember(Obj(b), "shared", zk::ObjectValue(shared));
    AnimationCurve* curve = AnimCurveManager::AddCurve();
    curve->m_name = "ease";
    curve->m_named = true;
    auto* channel = new AnimationCurveChannel();
    auto* point = new CurvePoint();
    point->m_x = 0.5f;
    point->m_value = 0.25f;
    point->m_outHandle[1] = 3.0f;
    channel->SetPoints({point});
    channel->m_type = ANIMCURVE_BEZIER;
    curve->SetChannels({channel});
    SetMember(Obj(b), "curve", zk::ObjectValue(curve));

    CBuffer out(128, BUFFER_GROW, 1);
    RollbackSerializer writer({a, b});
    ASSERT_TRUE(writer.WriteInstance(&out, a));
    ASSERT_TRUE(writer.WriteInstance(&out, b));
    const Bytes bytes = Written(out);

    // Read into two other instances standing for the saved ones.
    CInstance* a2 = Place(0);
    CInstance* b2 = Place(0);
    Reader reader(bytes);
    RollbackDeserializer in({a->i_id, b->i_id});
    ASSERT_TRUE(in.ReadInstance(&reader.buffer, a2, false));
    ASSERT_TRUE(in.ReadInstance(&reader.buffer, b2, false));
    in.ResolvePendingInstances();

    const Value s = Member(Obj(a2), "shared");
    ASSERT_EQ(s.Kind(), KIND_OBJECT);
    EXPECT_NE(s.pObj, shared);                            // a new struct
    EXPECT_EQ(Member(Obj(b2), "shared").pObj, s.pObj);    // shared again
    EXPECT_EQ(Member(s.pObj, "me").pObj, s.pObj);         // holding itself
    EXPECT_STREQ(s.pObj->m_class, "___struct___");
    EXPECT_EQ(std::string(Member(s.pObj, "name").pRefString->m_text), "blade");
    const Value l = Member(Obj(a2), "loop");
    ASSERT_EQ(l.Kind(), KIND_ARRAY);
    ASSERT_EQ(l.pArray->m_length, 2);
    EXPECT_EQ(l.pArray->m_pArray[0].val, 1.0);
    EXPECT_EQ(l.pArray->m_pArray[1].pArray, l.pArray);
    EXPECT_EQ(Member(Obj(a2), "i32").v32, -7);
    EXPECT_EQ(Member(Obj(a2), "i64").v64, int64_t{1} << 40);
    EXPECT_EQ(Member(Obj(a2), "flag").Kind(), KIND_BOOL);
    // A kind-15 reference comes back through the id list (b's id).
    const Value r = Member(Obj(a2), "other");
    EXPECT_EQ(r.Kind(), KIND_REF);
    EXPECT_EQ(static_cast<int32_t>(r.v64), b->i_id);
    // Methods: the bound one on the new struct, the unbound one with no self.
    const Value bound = Member(Obj(a2), "bound");
    ASSERT_EQ(bound.Kind(), KIND_OBJECT);
    EXPECT_EQ(static_cast<CMethodObject*>(bound.pObj)->m_boundSelf.pObj, s.pObj);
    const Value original = Member(Obj(a), "bound");
    EXPECT_EQ(Method_GetFunctionIndex(&bound), Method_GetFunctionIndex(&original));
    const Value unbound = Member(Obj(a2), "unbound");
    EXPECT_EQ(KindOf(static_cast<CMethodObject*>(unbound.pObj)->m_boundSelf), KIND_UNSET);
    // Instances by object value: the record instance, and one by id.
    EXPECT_EQ(Member(Obj(a2), "self").pObj, Obj(a2));
    EXPECT_EQ(Member(Obj(a2), "partner").pObj, Obj(b));
    // The curve: a new one in the table with its channel and point.
    const Value c = Member(Obj(b2), "curve");
    auto* readCurve = static_cast<AnimationCurve*>(c.pObj);
    ASSERT_NE(readCurve, curve);
    EXPECT_TRUE(AnimCurveManager::ContainsCurve(readCurve));
    EXPECT_EQ(readCurve->m_name, "ease");
    ASSERT_EQ(readCurve->m_channels.size(), 1u);
    EXPECT_EQ(readCurve->m_channels[0]->m_type, ANIMCURVE_BEZIER);
    EXPECT_FALSE(readCurve->m_channels[0]->m_named);
    ASSERT_EQ(readCurve->m_channels[0]->m_points.size(), 1u);
    EXPECT_EQ(readCurve->m_channels[0]->m_points[0]->m_value, 0.25f);
    EXPECT_EQ(readCurve->m_channels[0]->m_points[0]->m_outHandle[1], 3.0f);

    // Writing the read instances again gives the same bytes, whatever their
    // member tables' layouts and however the objects were made.
    CBuffer again(128, BUFFER_GROW, 1);
    RollbackSerializer rewriter({a, b});
    for (CInstance* i : {a2, b2}) ASSERT_TRUE(rewriter.WriteInstance(&again, i));
    EXPECT_EQ(Written(again), bytes);
    AnimCurveManager::FreeAll();
}

TEST_F(RollbackState, InstancesMetBeforeTheyExistAreResolvedAfterTheLoad) {
    CInstance* a = Place(0);
    CInstance* gone = Place(1);
    SetMember(Obj(a), "target", zk::ObjectValue(Obj(gone)));
    Value list = zk::NewArray();
    zk::Store(list, 0, zk::ObjectValue(Obj(gone)));
    SetMember(Obj(a), "targets", list);
    CBuffer out(128, BUFFER_GROW, 1);
    RollbackSerializer writer({a});
    ASSERT_TRUE(writer.WriteInstance(&out, a));
    const int32_t goneId = gone->i_id;
    World::Destroy(gone);

    // Read: the instance is missing, so both places wait.
    CInstance* a2 = Place(0);
    Reader reader(Written(out));
    RollbackDeserializer in({a->i_id});
    ASSERT_TRUE(in.ReadInstance(&reader.buffer, a2, false));
    ASSERT_EQ(in.PendingInstances().size(), 2u);
    EXPECT_EQ(in.PendingInstances()[0].id, goneId);
    // Resolving without it raises the message naming id, object and name.
    RollbackDeserializer copy = in;
    try {
        copy.ResolvePendingInstances();
        ADD_FAILURE() << "no error";
    } catch (const QBZKCException& e) {
        EXPECT_EQ(e.Message(), "Couldn't find instance " + std::to_string(goneId) +
                                   " of object 1 (o_Other) referenced in rollback data.");
    }
    (void)copy;
}

TEST_F(RollbackState, DamagedBlocksRaiseTheirMessages) {
    const Bytes header0 = Bytes{0} + U32(0);  // first occurrence, id 0
    const Bytes oneVariable = U32(1) + Bytes{'x', 0} + U32(5);  // x = undefined
    const Bytes aStruct = U32(6) + U32(0) + U32(OBJECT_KIND_STRUCT) + Bytes{0} + U32(1) + U32(0);  // id 1, empty
    struct Case {
        const char* what;
        Bytes bytes;
        std::vector<int32_t> positions;
        std::string message;
    } const cases[] = {
        {"vec3 kind", U32(4), {}, "Invalid RValue in deserialisation."},
        {"a kind above all", U32(99), {}, "Invalid RValue in deserialisation."},
        {"a header of 4", U32(2) + Bytes{4}, {}, "Invalid ReferenceKind 4 (malformed input?)."},
        {"an unknown reference id", U32(2) + Bytes{1} + U32(9), {}, "RefID 9 has no object (malformed input?)."},
        {"a position at the list's length", U32(15) + U32(2), {100, 101}, "Instance mapping is enabled but we tried to "
                                                                         "deserialise an out of range index. 2 is not in [0, 2]."},
        {"a negative position", U32(15) + U32(0xFFFFFFFF), {100}, "Instance mapping is enabled but we tried to "
                                                                  "deserialise an out of range index. -1 is not in [0, 1]."},
        {"a weak reference", U32(6) + U32(0) + U32(OBJECT_KIND_WEAK_REF) + header0, {},
         "No idea how to create OBJECT_KIND=6."},
        {"an array longer than the bytes", U32(2) + header0 + U32(1000000000), {},
         "Rollback state is malformed: array length count 1000000000 is more than the bytes left."},
        {"a negative array length", U32(2) + header0 + U32(0xFFFFFFFF), {},
         "Rollback state is malformed: array length count -1 is more than the bytes left."},
        {"a struct with a huge variable count", U32(6) + U32(0) + U32(0) + header0 + U32(0x7FFFFFFF), {},
         "Rollback state is malformed: variable count 2147483647 is more than the bytes left."},
        // An object value of the array holder's kind would make an array and
        // read variables into it, with either header that makes one.
        {"an array holder as an object, first", U32(6) + U32(0) + U32(OBJECT_KIND_ARRAY_HOLDER) + header0 + oneVariable,
         {}, "Rollback state is malformed: an object value has the array holder's kind."},
        {"an array holder as an object, fresh", U32(6) + U32(0) + U32(OBJECT_KIND_ARRAY_HOLDER) + Bytes{3} + oneVariable,
         {}, "Rollback state is malformed: an object value has the array holder's kind."},
        // A method's function number is a built-in's index or a script's
        // number; the higher bits would make a cached method for each.
        {"a function number with a high bit", U32(6) + U32(0) + U32(OBJECT_KIND_METHOD) + header0 + U32(0x2000001) +
         U32(0) + U32(0), {}, "Rollback state is malformed: no method can be made of function 33554433."},
        {"a negative function number", U32(6) + U32(0) + U32(OBJECT_KIND_METHOD) + header0 + U32(0x80000001) + U32(0) +
         U32(0), {}, "Rollback state is malformed: no method can be made of function -2147483647."},
        // A later reference must name something of the kind it stands for.
        {"an array referring to a struct", U32(2) + header0 + U32(2) + aStruct + U32(2) + Bytes{1} + U32(1), {},
         "Rollback state is malformed: reference id 1 names no array."},
        {"a curve point referring to a struct", U32(2) + header0 + U32(2) + aStruct + U32(6) + U32(0) +
         U32(OBJECT_KIND_CURVE_POINT) + Bytes{1} + U32(1), {},
         "Rollback state is malformed: reference id 1 names no object of kind 13."},
        {"a struct referring to an array", U32(2) + header0 + U32(1) + U32(6) + U32(0) + U32(OBJECT_KIND_STRUCT) +
         Bytes{1} + U32(0), {}, "Rollback state is malformed: reference id 0 names no object of kind 0."},
        {"a number cut short", U32(0) + Bytes{1, 2, 3}, {}, "Rollback state is malformed: the block ends inside a field."},
        {"a text without its end", U32(1) + Bytes{'a', 'b'}, {},
         "Rollback state is malformed: a text runs past the end of the block."},
        {"an empty block", Bytes{}, {}, "Rollback state is malformed: the block ends inside a field."},
        {"another reference cut short", U32(0x10F) + U32(1), {}, "Rollback state is malformed: the block ends inside a field."},
    };
    for (const Case& c : cases) EXPECT_EQ(ReadError(c.bytes, c.positions), c.message) << c.what;

    // Well-formed single values read through.
    EXPECT_EQ(ReadError(U32(0) + F64(2.5)), "");
    EXPECT_EQ(ReadError(U32(15) + U32(7)), "");
    EXPECT_EQ(ReadError(U32(2) + Bytes{3} + U32(0)), "");
}

TEST_F(RollbackState, ArraysAndStructsReferringToEachOtherComeBack) {
    // [s, s] where s.list is the array: each refers to the other by id.
    Value list = zk::NewArray();
    CObjectBase* s = NewStruct();
    SetMember(s, "list", list);
    zk::Store(list, 0, zk::ObjectValue(s));
    zk::Store(list, 1, zk::ObjectValue(s));
    CBuffer out(128, BUFFER_GROW, 1);
    RollbackSerializer writer({});
    ASSERT_TRUE(writer.WriteValue(&out, nullptr, &list));

    Reader reader(Written(out));
    RollbackDeserializer in({});
    Value read = Value::Undefined();
    ASSERT_TRUE(in.ReadValue(&reader.buffer, nullptr, nullptr, &read));
    ASSERT_EQ(read.Kind(), KIND_ARRAY);
    ASSERT_EQ(read.pArray->m_length, 2);
    const RValue& first = read.pArray->m_pArray[0];
    ASSERT_EQ(KindOf(first), KIND_OBJECT);
    EXPECT_NE(first.pObj, s);
    EXPECT_EQ(first.pObj->m_objectKind, OBJECT_KIND_STRUCT);
    EXPECT_EQ(read.pArray->m_pArray[1].pObj, first.pObj);
    const Value back = Member(first.pObj, "list");
    ASSERT_EQ(back.Kind(), KIND_ARRAY);
    EXPECT_EQ(back.pArray, read.pArray);
}

TEST_F(RollbackState, AMethodReadOnItsOwnIsItsOwnAndLeavesTheSharedOneAsItWas) {
    // A root set of the test's own, so that the method cache keeps what it
    // makes, as in a game.
    struct CacheScope {
        CacheScope() : saved(g_pGCRootSet) {
            Method_GetPrototype();  // made first: it joins no test's root set
            g_pGCRootSet = new GCRootSet();
            Method_ForgetCache();
        }
        ~CacheScope() {
            Method_ForgetCache();
            GC_FreeObject(g_pGCRootSet, 0);
            g_pGCRootSet = saved;
        }
        GCRootSet* saved;
    } scope;
    // The unbound method of built-in 0, which the method cache shares.
    RValue args[2];
    RValue_SetUndefined(&args[0]);
    args[1].val = 0;
    args[1].flags = 0;
    args[1].kind = KIND_NUMBER;
    Value shared = Value::Undefined();
    F_Method(shared, nullptr, nullptr, 2, args);
    ASSERT_EQ(shared.Kind(), KIND_OBJECT);

    // The method (function 0, no self) with the variable x = 1.
    const Bytes bytes = U32(6) + U32(0) + U32(OBJECT_KIND_METHOD) + Bytes{0} + U32(0) + U32(0) + U32(0) + U32(1) +
                        Bytes{'x', 0} + U32(0) + F64(1.0);
    Reader reader(bytes);
    RollbackDeserializer in({});
    Value read = Value::Undefined();
    ASSERT_TRUE(in.ReadValue(&reader.buffer, nullptr, nullptr, &read));
    EXPECT_EQ(reader.buffer.m_Position, static_cast<int32_t>(bytes.size()));
    ASSERT_EQ(read.Kind(), KIND_OBJECT);
    EXPECT_NE(read.pObj, shared.pObj);
    EXPECT_EQ(Member(read.pObj, "x").val, 1.0);
    EXPECT_EQ(KindOf(static_cast<CMethodObject*>(read.pObj)->m_boundSelf), KIND_UNSET);
    EXPECT_EQ(Member(shared.pObj, "x").Kind(), KIND_UNDEFINED);

    // A method bound to a struct, written on its own, comes back bound to a
    // new struct holding what the old one held; the shared one stays unbound.
    CObjectBase* self = NewStruct();
    SetMember(self, "a", Value(1.0));
    const Value bound = zk::MakeMethod(zkc_Script_rollback_test_method, self);
    CBuffer out(128, BUFFER_GROW, 1);
    RollbackSerializer writer({});
    ASSERT_TRUE(writer.WriteValue(&out, nullptr, &bound));
    Reader boundReader(Written(out));
    RollbackDeserializer boundIn({});
    Value readBound = Value::Undefined();
    ASSERT_TRUE(boundIn.ReadValue(&boundReader.buffer, nullptr, nullptr, &readBound));
    ASSERT_EQ(readBound.Kind(), KIND_OBJECT);
    const RValue& readSelf = static_cast<CMethodObject*>(readBound.pObj)->m_boundSelf;
    ASSERT_EQ(KindOf(readSelf), KIND_OBJECT);
    EXPECT_NE(readSelf.pObj, self);
    EXPECT_EQ(Member(readSelf.pObj, "a").val, 1.0);
    EXPECT_EQ(Method_GetFunctionIndex(&readBound), Method_GetFunctionIndex(&bound));
    const Value unbound = zk::MakeMethod(zkc_Script_rollback_test_method);
    EXPECT_EQ(KindOf(static_cast<CMethodObject*>(unbound.pObj)->m_boundSelf), KIND_UNSET);
    EXPECT_EQ(KindOf(static_cast<CMethodObject*>(shared.pObj)->m_boundSelf), KIND_UNSET);

    // Read for a holder, it is a method of its own and keeps its variables.
    CObjectBase* holder = NewStruct();
    Reader again(bytes);
    Value own = Value::Undefined();
    ASSERT_TRUE(in.ReadValue(&again.buffer, nullptr, holder, &own));
    ASSERT_EQ(own.Kind(), KIND_OBJECT);
    EXPECT_NE(own.pObj, shared.pObj);
    EXPECT_EQ(Member(own.pObj, "x").val, 1.0);
}

TEST_F(RollbackState, UnsupportedKindsAreNotWritten) {
    CBuffer out(128, BUFFER_GROW, 1);
    RollbackSerializer writer({});
    RValue vec;
    vec.v64 = 0;
    vec.flags = 0;
    vec.kind = KIND_ITERATOR;
    try {
        writer.WriteValue(&out, nullptr, &vec);
        ADD_FAILURE() << "no error";
    } catch (const QBZKCException& e) {
        EXPECT_EQ(e.Message(), "Can't serialize RValue with kind=14 (" + std::string(RValue_KindName(&vec)) + ").");
    }
    EXPECT_EQ(out.m_Position, 0);
}
