/*
 * Exercises script objects from the bottom up: the hash map that holds their members, lookup along
 * prototypes, getters and setters, writes by name, and the recycling of objects and value cells. A
 * member is reached through a numeric slot key, which leads to a cell in the object's own map or
 * in that of a prototype. Object table, free lists and cell return list are global to the process,
 * so tests read a counter first and compare against it afterwards. Tests with the fixture leave
 * freeing to it; the others free each object themselves, since a leftover would shift what later
 * allocations return.
 */
#include "Instance/Instance_Object.h"

#include "Code/Code_Main.h"
#include "Code/Code_MainObject.h"
#include "Code/Code_Variable.h"
#include "Code/VM_ExecException.h"
#include "Instance/Instance_GC.h"
#include "Instance/Instance_ObjectPool.h"
#include "Instance/ScriptObject.h"
#include "Variable/Variable_BuiltIn.h"
#include "support/TestValues.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

using testvalues::rv::Number;
using testvalues::rv::ObjectValue;

// Registers the name if it is new, so the result can be used as a key at once. Variable_FindSlot,
// by contrast, answers -1 for a name nobody registered.
int32_t Slot(const char* name) { return Variable_GetOrAddSlot(nullptr, name); }

// The unset default kind matters to the lookup tests: a member cell made on demand starts with
// this kind and so still counts as missing.
CObjectBase* NewStruct() { return CObjectBase::Alloc(0, KIND_UNSET, OBJECT_KIND_STRUCT, false); }

// Falls back to a marker text for another kind or a null string, so a wrong value shows up as a
// failed comparison and not as a null dereference.
std::string Text(const RValue& value) {
    return KindOf(value) == KIND_STRING && value.pRefString && value.pRefString->m_text ? value.pRefString->m_text
                                                                                         : std::string("<not a string>");
}

// Frees objects made by a test the way the collector frees dead ones.
struct Objects : ::testing::Test {
    // Kept in creation order; an object allocated directly must be pushed here too or nothing
    // frees it.
    std::vector<CObjectBase*> made;
    CObjectBase* Make() {
        CObjectBase* object = NewStruct();
        made.push_back(object);
        return object;
    }
    // Frees newest first. A test that changes an object's kind or alive flag puts it back before
    // this runs, because the release works on the object as it then stands.
    void TearDown() override {
        for (auto it = made.rbegin(); it != made.rend(); ++it) GC_FreeObject(*it, 0);
    }
};

// ---------------------------------------------------------------------------
// Member map

// The map's used bits (which the collector marks by) name exactly the used
// entries among its first 32.
void ExpectUsedBitsMatchEntries(const ObjectMemberMap* map) {
    // Rebuilds the mask from the entries themselves: with entries 0 and 3 in use it is 1 + 8 = 9.
    // The loop stops at 32 because the mask has no more bits and a larger shift would be
    // undefined.
    uint32_t used = 0;
    for (int32_t i = 0; i < map->m_curSize && i < 32; ++i)
        if (map->m_elements[i].hash != 0) used |= 1u << i;
    EXPECT_EQ(map->m_usedLow, used);
}

// One scripted operation with the capacity and member count the map must show right after it.
struct MapStep {
    char op;  // 'i' insert (value = key * 10 + step), 'r' remove
    int32_t key;
    int32_t capacityAfter;
    int32_t countAfter;
};

// Replays a fixed script of colliding inserts and removals beside a std::map, and after each step
// looks up all surviving keys again. A removal that breaks the search path to a colliding key is
// thus caught at the step that caused it.
TEST_F(Objects, MemberMapKeepsEveryMemberThroughGrowthRemovalAndReinsertion) {
    // Keys 0, 8, 16, 24 ... share their home entry in an 8-entry map.
    const std::vector<MapStep> steps = {
        {'i', 0, 8, 1},   {'i', 8, 8, 2},   {'i', 16, 8, 3},  {'i', 1, 8, 4},   {'i', 7, 8, 5},
        {'i', 24, 16, 6},  // sixth insert: count 5 exceeds threshold 4, doubled first
        {'r', 8, 16, 5},   {'r', 0, 16, 4},   {'i', 8, 16, 5},  {'i', 0, 16, 6},  {'i', 32, 16, 7},
        {'i', 40, 16, 8},  {'i', 15, 16, 9},  {'i', 31, 16, 10},
        {'i', 47, 32, 11},  // count 10 exceeds threshold 9
        {'r', 47, 32, 10}, {'r', 16, 32, 9},  {'r', 99, 32, 9}, {'i', 16, 32, 10}, {'i', 1, 32, 10},
    };
    CObjectBase* object = Make();
    // The map is made by the first insert; until then the object has none.
    EXPECT_EQ(object->m_members, nullptr);
    std::map<int32_t, double> expected;
    for (size_t step = 0; step < steps.size(); ++step) {
        const MapStep& s = steps[step];
        // Names the step and key in any failure inside the loop, which would otherwise look alike
        // for all steps.
        SCOPED_TRACE(testing::Message() << "step " << step << " " << s.op << s.key);
        if (s.op == 'i') {
            RValue* cell = object->GetOwnVar(s.key);
            // Mixing the step into the value tells a reinserted member from its old self: key 8
            // holds 81 after step 1 and 88 after step 8. The last step inserts key 1 again while
            // it is present, so the value changes from 13 to 29 and the count stays 10.
            double value = s.key * 10.0 + static_cast<double>(step);
            *cell = Number(value);
            expected[s.key] = value;
        } else {
            // Removal must report whether the key was there. Key 99 was never inserted, so that
            // step expects false and an unchanged count.
            EXPECT_EQ(ObjectBase_RemoveOwnVar(object, s.key), expected.erase(s.key) == 1);
        }
        ASSERT_NE(object->m_members, nullptr);
        EXPECT_EQ(object->m_members->m_curSize, s.capacityAfter);
        EXPECT_EQ(object->m_members->m_numUsed, s.countAfter);
        // The product is truncated: 8 gives 4, 16 gives 9 and 32 gives 19. Growth happens when the
        // count before an insert is above this, so the fifth insert still fits in 8 entries and
        // the sixth does not.
        EXPECT_EQ(object->m_members->m_growThreshold, static_cast<int32_t>(s.capacityAfter * 0.6f));
        ExpectUsedBitsMatchEntries(object->m_members);
        for (const auto& [key, value] : expected) {
            RValue* cell = object->FindOwnVar(key);
            ASSERT_NE(cell, nullptr) << "key " << key;
            EXPECT_EQ(cell->val, value) << "key " << key;
        }
    }
    // Key 47 was inserted and removed, key 99 never existed; both must end the search with null.
    EXPECT_EQ(object->FindOwnVar(47), nullptr);
    EXPECT_EQ(object->FindOwnVar(99), nullptr);
}

// Complements the scripted test with volume: 20000 operations on a small set of keys, so the same
// key is inserted, overwritten and removed many times.
TEST_F(Objects, MemberMapAgreesWithAReferenceMapOverRandomOperations) {
    CObjectBase* object = Make();
    std::map<int32_t, double> expected;
    // A fixed seed makes a failure repeatable.
    std::mt19937 random(12345);
    for (int step = 0; step < 20000; ++step) {
        // Keys fall in 0 to 299, or in 100000 to 100299 on every third step, so there are at most
        // 600 distinct ones and they lie in two distant ranges.
        auto key = static_cast<int32_t>(random() % 300) + (step % 3 == 0 ? 100000 : 0);
        // About one operation in three removes, so the map keeps filling while removals still hit
        // present and absent keys.
        if (random() % 3 == 0) {
            EXPECT_EQ(ObjectBase_RemoveOwnVar(object, key), expected.erase(key) == 1);
        } else {
            *object->GetOwnVar(key) = Number(step);
            expected[key] = step;
        }
        // The null check is for step 0, where a removal may come before any insert has made the
        // map.
        if (step % 500 == 0 && object->m_members) ExpectUsedBitsMatchEntries(object->m_members);
    }
    ASSERT_EQ(object->m_members->m_numUsed, static_cast<int32_t>(expected.size()));
    for (const auto& [key, value] : expected) {
        RValue* cell = object->FindOwnVar(key);
        ASSERT_NE(cell, nullptr) << key;
        EXPECT_EQ(cell->val, value);
    }
    // Counts used entries over the whole capacity, because the mask check covers no more than the
    // first 32. A nonzero hash marks an entry as used.
    int32_t used = 0;
    for (int32_t i = 0; i < object->m_members->m_curSize; ++i) used += object->m_members->m_elements[i].hash != 0;
    EXPECT_EQ(used, object->m_members->m_numUsed);
}

// A cell given back by a removal is the next one handed out, and it must come back with the
// object's default kind and not with old contents.
TEST_F(Objects, NewMemberCellTakesTheDefaultKindAndReusesReturnedCells) {
    CObjectBase* numbers = CObjectBase::Alloc(0, KIND_UNDEFINED, OBJECT_KIND_STRUCT, false);
    made.push_back(numbers);
    RValue* cell = numbers->GetOwnVar(Slot("cellA"));
    EXPECT_EQ(cell->kind, static_cast<uint32_t>(KIND_UNDEFINED));
    EXPECT_EQ(cell->v64, 0);

    // The counter is the number of cells waiting for reuse: one more after the removal, back to
    // the start once the next member takes the cell.
    int32_t returned = g_RValueReturnCount;
    ASSERT_TRUE(ObjectBase_RemoveOwnVar(numbers, Slot("cellA")));
    EXPECT_EQ(g_RValueReturnCount, returned + 1);
    RValue* again = numbers->GetOwnVar(Slot("cellB"));
    // The old pointer is compared but not read, since its cell was given back by the removal.
    EXPECT_EQ(again, cell);
    EXPECT_EQ(g_RValueReturnCount, returned);
}

// ---------------------------------------------------------------------------
// Lookup along the prototype chain

TEST_F(Objects, ReadOfAnUnknownMemberCreatesAnUnsetOwnCell) {
    CObjectBase* object = Make();
    // A read that finds the name nowhere still changes the object: it adds an own cell, so the
    // caller gets a valid pointer and not null.
    RValue* cell = object->GetVarForRead(Slot("missing"));
    ASSERT_NE(object->m_members, nullptr);
    EXPECT_EQ(object->FindOwnVar(Slot("missing")), cell);
    EXPECT_EQ(KindOf(*cell), static_cast<uint32_t>(KIND_UNSET));
}

// Builds the chain child, parent, grand and checks that reads walk it while writes stay on the
// object they were asked of.
TEST_F(Objects, ReadsFindPrototypeCellsAndWritesShadowThem) {
    CObjectBase* grand = Make();
    CObjectBase* parent = Make();
    CObjectBase* child = Make();
    // One call sets two links: child to parent, and parent to grand.
    child->LinkPrototypes(parent, grand);
    EXPECT_EQ(child->m_prototype, parent);
    EXPECT_EQ(parent->m_prototype, grand);

    int32_t speed = Slot("speed");
    int32_t name = Slot("label");
    *grand->GetOwnVar(speed) = Number(3);
    *parent->GetOwnVar(name) = Number(4);

    // Compares addresses, not values: a read hands out the prototype's own cell. Storing through
    // that pointer would change the value for all objects sharing the prototype, so writers must
    // use GetVarForWrite.
    EXPECT_EQ(child->GetVarForRead(speed), grand->FindOwnVar(speed));
    EXPECT_EQ(child->GetVarForRead(name), parent->FindOwnVar(name));
    // A hit further up the chain leaves no own cell behind, unlike a read that finds nothing.
    EXPECT_EQ(child->FindOwnVar(speed), nullptr);

    // Gives the child its own cell although grand already has one. From here on the child reads 9
    // and grand keeps 3.
    RValue* own = child->GetVarForWrite(speed);
    EXPECT_NE(own, grand->FindOwnVar(speed));
    *own = Number(9);
    EXPECT_EQ(child->GetVarForRead(speed)->val, 9.0);
    EXPECT_EQ(grand->FindOwnVar(speed)->val, 3.0);
}

// Counts its calls in a member of self, which lets a test tell on which object the getter ran. It
// answers 100 when the index argument is ARRAY_INDEX_WHOLE and -1 otherwise, so a read of 100 also
// proves that the index was passed on.
RValue& CountingGetter(CInstance* self, CInstance*, RValue& result, int32_t, RValue** args) {
    auto* object = reinterpret_cast<CObjectBase*>(self);
    RValue* calls = object->GetOwnVar(Slot("getterCalls"));
    // On the first call the cell has just been made and holds no number, so counting starts from
    // 0.
    if (KindOf(*calls) != KIND_NUMBER) *calls = Number(0);
    calls->val += 1;
    result = Number(args[0]->v64 == ARRAY_INDEX_WHOLE ? 100 : -1);
    return result;
}

// The property lives on the prototype, yet the call count must land on the object that was read,
// since the getter runs with the reader as self.
TEST_F(Objects, PropertyMembersAreReadThroughTheirGetterWithTheReaderAsSelf) {
    CObjectBase* prototype = Make();
    CObjectBase* object = Make();
    object->m_prototype = prototype;
    prototype->AddNativeMethod("computed", true, CountingGetter, nullptr, 0);

    // FindOwnVar returns the stored property object without calling it; GetVarForRead further down
    // runs the getter.
    RValue* stored = prototype->FindOwnVar(Slot("computed"));
    ASSERT_NE(stored, nullptr);
    ASSERT_EQ(KindOf(*stored), static_cast<uint32_t>(KIND_OBJECT));
    EXPECT_EQ(stored->pObj->m_objectKind, OBJECT_KIND_PROPERTY);
    EXPECT_STREQ(stored->pObj->m_class, "Property");

    RValue* read = object->GetVarForRead(Slot("computed"));
    EXPECT_EQ(read->val, 100.0);
    EXPECT_EQ(object->FindOwnVar(Slot("getterCalls"))->val, 1.0);
    EXPECT_EQ(prototype->FindOwnVar(Slot("getterCalls")), nullptr);
}

// With false as the second argument the getter stays tied to the object it was added to. The
// counter therefore appears on the owner even though the read came from another object through its
// prototype link.
TEST_F(Objects, BoundNativeMethodReadsItsOwnTarget) {
    CObjectBase* owner = Make();
    CObjectBase* reader = Make();
    owner->AddNativeMethod("bound", false, CountingGetter, nullptr, 6);
    // The last argument of AddNativeMethod ends up as the flags of the member's cell.
    EXPECT_EQ(owner->FindOwnVar(Slot("bound"))->flags, 6u);
    reader->m_prototype = owner;
    EXPECT_EQ(reader->GetVarForRead(Slot("bound"))->val, 100.0);
    EXPECT_EQ(owner->FindOwnVar(Slot("getterCalls"))->val, 1.0);
    EXPECT_EQ(reader->FindOwnVar(Slot("getterCalls")), nullptr);
}

TEST_F(Objects, PropertyGettersAreNotRunForSharedPrototypes) {
    CObjectBase* prototype = Make();
    // The kind decides the outcome: on an object marked as a prototype the read yields undefined
    // and the getter does not run.
    prototype->m_objectKind = OBJECT_KIND_PROTOTYPE;
    prototype->AddNativeMethod("computed", true, CountingGetter, nullptr, 0);
    RValue* read = prototype->GetVarForRead(Slot("computed"));
    EXPECT_EQ(KindOf(*read), static_cast<uint32_t>(KIND_UNDEFINED));
    EXPECT_EQ(prototype->FindOwnVar(Slot("getterCalls")), nullptr);
    // Back to a plain struct, so the fixture's release handles it as the kind it was created with.
    prototype->m_objectKind = OBJECT_KIND_STRUCT;
}

// A property made with neither function must raise an error on use, with a text that differs for
// reading and writing.
TEST(Properties, MissingGetterOrSetterIsReported) {
    CObjectBase* self = NewStruct();
    CObjectBase* property = Property_Create(self, nullptr, nullptr);
    RValue value = ObjectValue(property);
    RValue result = Number(0);
    RValue source = Number(1);
    // The first pass reads and the second writes. Each must leave through the catch block;
    // reaching ADD_FAILURE means nothing was thrown.
    for (int write = 0; write < 2; ++write) {
        try {
            if (write)
                RValue_AssignOrSetProperty(&value, &source, nullptr, ARRAY_INDEX_WHOLE);
            else
                RValue_GetOrCallProperty(&result, &value, nullptr, ARRAY_INDEX_WHOLE);
            ADD_FAILURE() << "no error";
        } catch (const QBZKCException& e) {
            EXPECT_NE(std::strstr(e.Message(), write ? "Unable to set property" : "Unable to get property"), nullptr);
        }
    }
    GC_FreeObject(property, 0);
    GC_FreeObject(self, 0);
}

// A property created without an owner takes its self from the caller, so a null self leaves
// nothing to run on and has to raise an error.
TEST(Properties, UnboundPropertyNeedsASelf) {
    CObjectBase* property = Property_Create(nullptr, CountingGetter, nullptr);
    RValue value = ObjectValue(property);
    RValue result = Number(0);
    try {
        RValue_GetOrCallProperty(&result, &value, nullptr, ARRAY_INDEX_WHOLE);
        ADD_FAILURE() << "no error";
    } catch (const QBZKCException& e) {
        // Looks for a part of the message, so text around it does not matter.
        EXPECT_NE(std::strstr(e.Message(), "Dynamically bound property called with NULL self"), nullptr);
    }
    // Plain values are copied, not called.
    RValue plain = Number(5);
    RValue_GetOrCallProperty(&result, &plain, nullptr, ARRAY_INDEX_WHOLE);
    EXPECT_EQ(result.val, 5.0);
    RValue target = Number(1);
    RValue_AssignOrSetProperty(&target, &plain, nullptr, ARRAY_INDEX_WHOLE);
    EXPECT_EQ(target.val, 5.0);
    GC_FreeObject(property, 0);
}

// Stores what it received as members of self, where the test can read it back afterwards.
RValue& RecordingSetter(CInstance* self, CInstance*, RValue& result, int32_t argc, RValue** args) {
    auto* object = reinterpret_cast<CObjectBase*>(self);
    // The count covers the value alone. The index still follows it in args[1], so a setter must
    // not rely on argc to learn whether an index is there.
    EXPECT_EQ(argc, 1);
    object->SetVarValue("setValue", args[0], 0);
    object->SetVarInt64("setIndex", args[1]->v64, 0);
    return result;
}

// Assigning to a cell that holds a property must call the setter and leave the cell as it is, or
// the property would be lost on its first write.
TEST(Properties, WritesGoThroughTheSetterWithTheIndex) {
    CObjectBase* target = NewStruct();
    CObjectBase* property = Property_Create(target, nullptr, RecordingSetter);
    RValue cell = ObjectValue(property);
    RValue source = Number(8);
    RValue_AssignOrSetProperty(&cell, &source, nullptr, ARRAY_INDEX_WHOLE);
    EXPECT_EQ(cell.pObj, property);  // the cell still holds the property
    EXPECT_EQ(target->FindVariable("setValue")->val, 8.0);
    // ARRAY_INDEX_WHOLE reaches the setter sign-extended to 64 bits, which is why the expected
    // value is widened before the comparison.
    EXPECT_EQ(target->FindVariable("setIndex")->v64, static_cast<int64_t>(INT32_MIN));
    GC_FreeObject(property, 0);
    GC_FreeObject(target, 0);
}

TEST_F(Objects, NameLookupsKnowOnlyVariableNames) {
    // A name no earlier test (or earlier repeat) of the process registered.
    static int run = 0;
    const std::string text = "neverAVariableName_q" + std::to_string(run++);
    const char* name = text.c_str();
    // Precondition for the rest: had the name been registered already, the null result below would
    // prove less.
    ASSERT_EQ(Variable_FindSlot(nullptr, name), -1);
    CObjectBase* object = Make();
    EXPECT_EQ(object->FindVariable(name), nullptr);
    EXPECT_FALSE(object->HasVariable(name));
    // Unlike FindVariable, this makes the cell when it is missing. The new cell is unset, so the
    // name does not count as present until a value is stored.
    RValue* cell = object->GetVariable(name);
    ASSERT_NE(cell, nullptr);
    EXPECT_FALSE(object->HasVariable(name));  // still unset
    *cell = Number(1);
    EXPECT_TRUE(object->HasVariable(name));
    EXPECT_EQ(object->FindVariable(name), cell);
}

// ---------------------------------------------------------------------------
// Named setters

TEST_F(Objects, NamedSettersStoreKindPayloadAndFlags) {
    CObjectBase* object = Make();
    CObjectBase* other = Make();
    int anchor = 0;
    // Written twice on purpose: the second call must replace both the text and the flags, from 0
    // to 6.
    object->SetVarString("s", "old text", 0);
    object->SetVarString("s", "text", 6);
    object->SetVarReal("r", 2.5, 0);
    object->SetVarNumber("n", -7, 0);
    // Any nonzero number is stored as true, so 5 reads back as 1.0.
    object->SetVarBool("b", 5, 0);
    // 2 to the power 40 does not fit in 32 bits, so a narrowing on the way in would show.
    object->SetVarInt64("i", int64_t{1} << 40, 0);
    object->SetVarPtr("p", &anchor, 0);
    object->SetVarObject("o", other, 6);
    RValue source = Number(12);
    // The cell takes the flags given in this call, here 7.
    object->SetVarValue("v", &source, 7);

    struct Expect {
        const char* name;
        uint32_t kind;
        uint32_t flags;
    };
    // One row for each member, checking kind and flags together; the payloads are checked
    // separately below because each kind keeps its value in a different field.
    for (const Expect& e : {Expect{"s", KIND_STRING, 6}, Expect{"r", KIND_NUMBER, 0}, Expect{"n", KIND_NUMBER, 0},
                            Expect{"b", KIND_BOOL, 0}, Expect{"i", KIND_INT64, 0}, Expect{"p", KIND_PTR, 0},
                            Expect{"o", KIND_OBJECT, 6}, Expect{"v", KIND_NUMBER, 7}}) {
        RValue* cell = object->FindVariable(e.name);
        ASSERT_NE(cell, nullptr) << e.name;
        EXPECT_EQ(KindOf(*cell), e.kind) << e.name;
        EXPECT_EQ(cell->flags, e.flags) << e.name;
    }
    EXPECT_EQ(Text(*object->FindVariable("s")), "text");
    EXPECT_EQ(object->FindVariable("r")->val, 2.5);
    EXPECT_EQ(object->FindVariable("n")->val, -7.0);
    EXPECT_EQ(object->FindVariable("b")->val, 1.0);
    EXPECT_EQ(object->FindVariable("i")->v64, int64_t{1} << 40);
    EXPECT_EQ(object->FindVariable("p")->ptr, &anchor);
    EXPECT_EQ(object->FindVariable("o")->pObj, other);
    EXPECT_EQ(object->FindVariable("v")->val, 12.0);
}

// Storing a string value shares the text and raises its reference count, and assigning a member to
// itself must leave that count as it was.
TEST_F(Objects, SetVarValueSharesStringsAndSurvivesSelfAssignment) {
    CObjectBase* object = Make();
    RValue text;
    RValue_InitString(&text, "shared");
    object->SetVarValue("t", &text, 0);
    // One reference for the local value and one for the member. The self-assignment below must end
    // at 2 again.
    EXPECT_EQ(text.pRefString->m_refCount, 2);
    object->SetVarValue("t", object->FindVariable("t"), 0);
    EXPECT_EQ(Text(*object->FindVariable("t")), "shared");
    EXPECT_EQ(text.pRefString->m_refCount, 2);
    RValue_Free(&text);

    // The member holds the only reference: it must not be freed before the
    // copy takes its own.
    object->SetVarString("only", "held once", 0);
    ASSERT_EQ(object->FindVariable("only")->pRefString->m_refCount, 1);
    object->SetVarValue("only", object->FindVariable("only"), 6);
    RValue* only = object->FindVariable("only");
    EXPECT_EQ(Text(*only), "held once");
    // Still one: the reference taken by the copy and the one dropped from the old value cancel
    // out, while the new flags are stored all the same.
    EXPECT_EQ(only->pRefString->m_refCount, 1);
    EXPECT_EQ(only->flags, 6u);
}

// Once the alive flag is cleared, a named setter has to return without touching the object. The
// missing map proves that not even an empty cell was made.
TEST_F(Objects, NamedSettersIgnoreADeadObject) {
    CObjectBase* object = Make();
    object->m_flags &= ~OBJECT_FLAG_ALIVE;
    object->SetVarReal("deadMember", 1, 0);
    object->SetVarString("deadMember", "x", 0);
    RValue v = Number(1);
    object->SetVarValue("deadMember", &v, 0);
    EXPECT_EQ(object->m_members, nullptr);
    // Set again so that the fixture releases a live object.
    object->m_flags |= OBJECT_FLAG_ALIVE;
}

// ---------------------------------------------------------------------------
// Creation, recycling and release

TEST(ObjectCreation, HandlesComeFromTheGlobalTableAndAreReused) {
    CObjectBase* a = NewStruct();
    CObjectBase* b = NewStruct();
    ASSERT_GE(a->m_handle, 0);
    EXPECT_NE(a->m_handle, b->m_handle);
    EXPECT_EQ(g_GCObjectTable.m_slots[a->m_handle], a);
    // Saved because freeing resets the object's own handle to -1.
    int32_t handle = a->m_handle;
    // Taken while both objects are in the table, so freeing one must lower it by exactly one.
    int32_t count = g_GCObjectTable.m_count;
    GC_FreeObject(a, 0);
    EXPECT_EQ(a->m_handle, -1);
    EXPECT_EQ(g_GCObjectTable.m_slots[handle], nullptr);
    EXPECT_EQ(g_GCObjectTable.m_count, count - 1);
    CObjectBase* c = NewStruct();
    EXPECT_EQ(c, a);  // recycled from the free list
    EXPECT_EQ(c->m_handle, handle);
    // Here c and a are the same address, so this one call covers both names.
    GC_FreeObject(c, 0);
    GC_FreeObject(b, 0);
}

// Objects are recycled between rounds with the opposite default kind, so a value left over from
// the previous use would fail the next round.
TEST(ObjectCreation, TypeWordAndDefaultKindKeepTheirValuesSideBySide) {
    struct Case {
        int32_t type;
        uint32_t defaultKind;
    };
    // New, then recycled from the type's free list with the other default.
    const Case cases[] = {{OBJECT_KIND_STRUCT, KIND_UNSET},   {OBJECT_KIND_STRUCT, KIND_UNDEFINED},
                          {OBJECT_KIND_STRUCT, KIND_UNSET},   {OBJECT_KIND_PROTOTYPE, KIND_UNDEFINED},
                          {OBJECT_KIND_PROTOTYPE, KIND_UNSET}};
    for (const Case& c : cases) {
        CObjectBase* object = CObjectBase::Alloc(0, c.defaultKind, c.type, false);
        EXPECT_EQ(object->m_objectKind, c.type);
        EXPECT_EQ(object->m_defaultKind, c.defaultKind);
        // The default kind is checked by its effect as well: a newly made member cell starts with
        // it.
        EXPECT_EQ(object->GetOwnVar(Slot("kindOfNewCell"))->kind, c.defaultKind);
        GC_FreeObject(object, 1);  // recycled whatever its type
    }
}

// Allocates until the table's capacity changes, then expects one and a half times the old size,
// for example 192 after 128.
TEST(ObjectCreation, TableGrowsByHalfWhenFull) {
    std::vector<CObjectBase*> objects;
    int32_t start = g_GCObjectTable.m_capacity;
    EXPECT_GE(start, 128);
    while (g_GCObjectTable.m_capacity == start) objects.push_back(NewStruct());
    EXPECT_EQ(g_GCObjectTable.m_capacity, start + start / 2);
    // Handles given out before the growth must still lead to their objects in the enlarged table.
    for (CObjectBase* object : objects) EXPECT_EQ(g_GCObjectTable.m_slots[object->m_handle], object);
    for (CObjectBase* object : objects) GC_FreeObject(object, 0);
}

// A freed struct keeps its small member map for the next user, which saves an allocation, but
// members, prototype and class name must be gone by then.
TEST(ObjectCreation, RecycledStructKeepsASmallEmptyMapAndDropsItsLinks) {
    CObjectBase* object = NewStruct();
    CObjectBase* prototype = NewStruct();
    object->m_prototype = prototype;
    object->m_class = "Thing";
    object->SetVarReal("kept", 1, 0);
    ObjectMemberMap* map = object->m_members;
    GC_FreeObject(object, 1);
    // The freed object is now the head of its kind's list, which is why the next NewStruct must
    // return the same address.
    EXPECT_EQ(g_ObjectFreeLists[OBJECT_KIND_STRUCT], object);
    CObjectBase* again = NewStruct();
    ASSERT_EQ(again, object);
    EXPECT_EQ(again->m_members, map);
    EXPECT_EQ(again->m_members->m_numUsed, 0);
    EXPECT_EQ(again->m_members->m_usedLow, 0u);
    EXPECT_EQ(again->m_prototype, nullptr);
    EXPECT_EQ(again->m_class, nullptr);
    EXPECT_TRUE(again->IsAlive());
    GC_FreeObject(again, 0);
    GC_FreeObject(prototype, 0);
}

TEST(ObjectCreation, LargeMapsAreFreedWithTheirObject) {
    CObjectBase* object = NewStruct();
    // Twelve members take an 8-entry map past 16: it doubles at the sixth insert and again at the
    // eleventh, since 10 is above the threshold of 9.
    for (int i = 0; i < 12; ++i) *object->GetOwnVar(500 + i) = Number(i);
    ASSERT_GE(object->m_members->m_curSize, 16);
    // Releases the members without the object. A map this large is freed and not kept, so the
    // pointer must be null.
    object->FreeVariables(1, nullptr);
    EXPECT_EQ(object->m_members, nullptr);
    GC_FreeObject(object, 0);
}

TEST(ObjectCreation, SlotArraysAreZeroFilledOrStampedWithTheDefaultKind) {
    // With an undefined default the slots stay zero-filled; with another kind, as in the next
    // call, each slot is stamped with it.
    CObjectBase* plain = CObjectBase::Alloc(4, KIND_UNDEFINED, OBJECT_KIND_ACCESSOR, true);
    CObjectBase* stamped = CObjectBase::Alloc(3, KIND_INT32, OBJECT_KIND_ACCESSOR, true);
    ASSERT_NE(plain->m_slots, nullptr);
    EXPECT_EQ(plain->m_slotCount, 4u);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(plain->m_slots[i].kind, 0u);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(stamped->m_slots[i].kind, static_cast<uint32_t>(KIND_INT32));
    EXPECT_EQ(stamped->m_objectKind, OBJECT_KIND_ACCESSOR);
    // The order matters: plain is freed last, so it heads the free list and is what the next Alloc
    // must return.
    GC_FreeObject(stamped, 0);
    GC_FreeObject(plain, 0);
    EXPECT_EQ(g_ObjectFreeLists[OBJECT_KIND_ACCESSOR], plain);
    EXPECT_EQ(plain->m_slots, nullptr);
    // The recycled object gets a new array for the size asked now, stamped with INT32 although its
    // earlier array was zero-filled.
    CObjectBase* again = CObjectBase::Alloc(2, KIND_INT32, OBJECT_KIND_ACCESSOR, true);
    EXPECT_EQ(again, plain);
    ASSERT_NE(again->m_slots, nullptr);
    EXPECT_EQ(again->m_slots[1].kind, static_cast<uint32_t>(KIND_INT32));
    GC_FreeObject(again, 0);
}

// Releasing members for a background thread splits them in two: strings are put aside with their
// text intact, while other cells are linked into a chain that can be handed back in one go.
TEST(ObjectRelease, FreeVariablesDefersStringsAndChainsOtherCells) {
    CObjectBase* object = NewStruct();
    object->SetVarString("str", "deferred", 0);
    object->SetVarReal("num", 1, 0);
    // The object refers to itself here; releasing the cell must not free the object, which is
    // still used below.
    object->SetVarObject("obj", object, 0);
    GCReleaseList list;
    int32_t returned = g_RValueReturnCount;
    object->FreeDeferred(0, &list);
    // Off the main thread the list counts its chained cells; the deferred
    // string's cell is counted when the main thread returns it.
    EXPECT_EQ(g_RValueReturnCount, returned);
    // The number and the object reference; the string is held separately as the single deferred
    // value.
    EXPECT_EQ(list.m_cellCount, 2);
    ASSERT_EQ(list.m_valueCount, 1);
    EXPECT_EQ(list.m_markers[0], 1);
    EXPECT_EQ(Text(*list.m_values[0]), "deferred");
    int chained = 0;
    // A chained cell has no separate link field: its first eight bytes hold the address of the
    // next one.
    for (RValue* cell = list.m_cellHead; cell; cell = *reinterpret_cast<RValue**>(cell)) ++chained;
    EXPECT_EQ(chained, 2);
    EXPECT_EQ(object->m_members, nullptr);
    // What the main thread does with the list afterwards.
    RValue_Free(list.m_values[0]);
    RValuePool::ReturnCell(list.m_values[0], nullptr);
    // The tail is linked to the current global list before the head replaces it; the other way
    // round, the cells already waiting there would be lost.
    list.m_cellTail->v64 = reinterpret_cast<int64_t>(g_RValueReturnList);
    g_RValueReturnList = list.m_cellHead;
    GCReleaseList_Free(&list);
    GC_FreeObject(object, 0);
}

// Two kinds of object are freed first so that more than one list has something to drain.
TEST(ObjectRelease, DrainFreeListsEmptiesEveryList) {
    GC_FreeObject(NewStruct(), 0);
    GC_FreeObject(Property_Create(nullptr, nullptr, nullptr), 0);
    CObjectBase::DrainFreeLists();
    for (CObjectBase* head : g_ObjectFreeLists) EXPECT_EQ(head, nullptr);
}

// A native struct's prototype, once freed, is what the next one is made
// from: games made and released one after another (a run after a run, as
// the asset fuzz target makes them) keep no growing list of freed prototypes.
TEST(ObjectRelease, AFreedNativePrototypeIsReusedByTheNextOne) {
    // Starts from empty lists, so the count at the end reflects these four rounds alone.
    CObjectBase::DrainFreeLists();
    for (int round = 0; round < 4; ++round) {
        // Null in each round, which makes InitNativeStruct create a prototype again and not reuse
        // the last round's.
        CObjectBase* prototype = nullptr;
        CObjectBase* object = NewStruct();
        object->InitNativeStruct(&prototype, "native", "nativePrototype", nullptr, 0);
        ASSERT_NE(prototype, nullptr);
        EXPECT_EQ(prototype->m_objectKind, OBJECT_KIND_PROTOTYPE);
        // As the collector frees them (a prototype is recycled only then).
        GC_FreeObject(object, 1);
        GC_FreeObject(prototype, 1);
    }
    // Without reuse the list would hold four prototypes after four rounds; with it, at most one.
    int32_t kept = 0;
    for (CObjectBase* o = g_ObjectFreeLists[OBJECT_KIND_PROTOTYPE]; o != nullptr; o = o->m_pNext) ++kept;
    EXPECT_LE(kept, 1);
    CObjectBase::DrainFreeLists();
}

TEST(CellPool, HandsOutCellsFromChunksAndTakesBackOnlyItsOwn) {
    int32_t used = g_RValuePool.m_used;
    RValue* cell = RValuePool::Alloc(&g_RValuePool, true);
    EXPECT_EQ(g_RValuePool.m_used, used + 1);
    EXPECT_EQ(cell->kind, 0u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(cell) % 16, 0u);
    // Measured while the cell is in use, so giving it back must add exactly its 16 bytes.
    int64_t freeBytes = RValuePool::GetFreeBytes();
    // A value on the stack belongs to no chunk; TryFree must refuse it and say so by returning
    // false.
    RValue outside;
    EXPECT_FALSE(RValuePool::TryFree(&g_RValuePool, &outside));
    EXPECT_TRUE(RValuePool::TryFree(&g_RValuePool, cell));
    EXPECT_EQ(g_RValuePool.m_used, used);
    EXPECT_EQ(RValuePool::GetFreeBytes(), freeBytes + 16);
    RValuePool::Validate(&g_RValuePool);
}

// ---------------------------------------------------------------------------
// Native-backed structs

TEST(NativeStructs, SharePrototypeMadeOnFirstBinding) {
    // A row gives name, getter and setter; the null setter makes this member read-only.
    static const NativeMethodRow rows[] = {{"nativeLength", CountingGetter, nullptr}};
    CObjectBase* holder = nullptr;
    CObjectBase* a = NewStruct();
    CObjectBase* b = NewStruct();
    // The holder is null here, so this call builds the prototype and stores it there. The second
    // binding finds it filled and links to the same one.
    a->InitNativeStruct(&holder, "Gadget", "GadgetPrototype", rows, 1);
    ASSERT_NE(holder, nullptr);
    CObjectBase* prototype = holder;
    b->InitNativeStruct(&holder, "Gadget", "GadgetPrototype", rows, 1);
    EXPECT_EQ(holder, prototype);
    EXPECT_EQ(a->m_prototype, prototype);
    EXPECT_EQ(b->m_prototype, prototype);
    EXPECT_STREQ(a->m_class, "Gadget");
    EXPECT_EQ(a->m_getOwnProperty, &JS_DefaultGetOwnProperty);
    EXPECT_EQ(prototype->m_objectKind, OBJECT_KIND_PROTOTYPE);
    EXPECT_STREQ(prototype->m_class, "GadgetPrototype");
    EXPECT_EQ(prototype->m_prototype, JS_CreateObjectPrototype());
    // The getter sits on the shared prototype, so this read also proves that the rows were
    // installed there.
    EXPECT_EQ(a->GetVarForRead(Slot("nativeLength"))->val, 100.0);
    GC_FreeObject(b, 0);
    GC_FreeObject(a, 0);
}

}  // namespace
