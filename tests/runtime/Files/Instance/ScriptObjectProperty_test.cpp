/*
 * Checks how script objects look up, define, delete and store members, including array elements,
 * accessor pairs and arguments objects. Members are mostly planted through Define, which runs the
 * default definition, and then read back either through the lookup functions or straight from the
 * stored cell with Member, so an answer and the stored state are checked separately. Getter and
 * setter callbacks report what they received through globals, which the fixture does not reset.
 * The fixture records the objects it makes and frees them in reverse order at the end of each
 * test; objects made outside its helpers have to be passed to Track.
 */
#include "ScriptObjectTestSupport.h"

#include "Base/VM_ExecError.h"

#include <cmath>

namespace {

using namespace sotest;

struct ScriptObjectProperty : ScriptObjects {};

// Sets a member with an attribute word through the default definition.
void Define(CObjectBase* object, const char* name, RValue value, uint32_t attributes) {
    // The attribute word travels inside the value. The parameter is a copy, so the caller's flags
    // stay as they were.
    value.flags = attributes;
    // A failed assertion here returns from this helper alone; the calling test carries on and may
    // then read a member that was never defined.
    ASSERT_EQ(JS_DefaultDefineOwnProperty(object, name, &value, false), 1);
}

// ---------------------------------------------------------------------------
// Lookups

TEST_F(ScriptObjectProperty, LookupWalksThePrototypeChainAndAsksEachLevelWithItsOwnObject) {
    CObjectBase* base = Struct();
    CObjectBase* object = Struct();
    object->m_prototype = base;
    Define(base, "inherited", Real(1), JS_ATTR_ALL);
    Define(object, "own", Real(2), JS_ATTR_ALL);

    Owned result;
    JS_GetProperty(object, &result.v, "inherited");
    EXPECT_EQ(result.v.val, 1);
    JS_GetProperty(object, &result.v, "own");
    EXPECT_EQ(result.v.val, 2);
    JS_GetProperty(object, &result.v, "nowhere");
    // A miss along the whole chain answers unset, which differs from the undefined that an
    // accessor without a getter gives.
    EXPECT_EQ(KindOf(result.v), KIND_UNSET);
    EXPECT_TRUE(JS_HasProperty(object, "inherited"));
    EXPECT_FALSE(JS_HasProperty(object, "nowhere"));

    // The native lookup asks the first hook once, with the object itself.
    JS_GetNativeProperty(object, &result.v, "inherited");
    EXPECT_EQ(KindOf(result.v), KIND_UNSET);

    // A level without a hook uses the first hook above it, called for that level.
    CObjectBase* bare = Track(CObjectBase::Alloc(0, KIND_UNSET, OBJECT_KIND_STRUCT, false));
    bare->m_prototype = object;
    // The member is stored directly, so no definition hook takes part. Finding it below shows that
    // the hook borrowed from `object` was called with `bare`; asked with `object` it would have
    // missed "bareOwn".
    bare->SetVarReal("bareOwn", 3, 0);
    JS_GetProperty(bare, &result.v, "bareOwn");
    EXPECT_EQ(result.v.val, 3);
    JS_GetProperty(bare, &result.v, "inherited");
    EXPECT_EQ(result.v.val, 1);
}

TEST_F(ScriptObjectProperty, AnAnswerIsOwnedByTheCaller) {
    CObjectBase* object = Struct();
    Owned text("kept");
    Define(object, "name", text.v, JS_ATTR_ALL);
    // Several rounds let an unbalanced count add up: one reference leaked per read would end at 5
    // instead of 2, and one released too often would drop below 2.
    for (int i = 0; i < 3; ++i) {
        RValue result = Undefined();
        JS_Get(object, &result, "name");
        EXPECT_EQ(Text(result), "kept");
        RValue_Free(&result);  // releasing the answer leaves the member intact
    }
    EXPECT_EQ(Text(*Member(object, "name")), "kept");
    EXPECT_EQ(Member(object, "name")->pRefString->m_refCount, 2);  // the member and `text`
}

RValue g_getterSelf;
void GetterAnswers(RValue& result, CInstance* self, CInstance*, int argc, RValue*) {
    g_getterSelf = ObjectValue(reinterpret_cast<CObjectBase*>(self));
    // The base number tells which callback ran and the remainder how many arguments it got, so 10
    // means this getter with none, and 20 the other one with none.
    result = Real(10 + argc);
}
void CppGetter(CInstance* self, int argc, RValue* values) {
    g_getterSelf = ObjectValue(reinterpret_cast<CObjectBase*>(self));
    // The answer goes into the first value even when `argc` is 0, so the caller has to provide
    // room for one value however few arguments it passes.
    values[0] = Real(20 + argc);
}

TEST_F(ScriptObjectProperty, AccessorPairsAreReadThroughTheirGetter) {
    // Slot 0 of a pair is the getter and slot 1 the setter. Both start out unset, which is the
    // case read first.
    CObjectBase* pair = Track(CObjectBase::Alloc(2, KIND_UNSET, OBJECT_KIND_ACCESSOR, true));
    CObjectBase* base = Struct();
    CObjectBase* object = Struct();
    object->m_prototype = base;
    Define(base, "prop", ObjectValue(pair), JS_ATTR_ALL);

    Owned result;
    JS_Get(object, &result.v, "prop");  // no getter
    EXPECT_EQ(KindOf(result.v), KIND_UNDEFINED);

    pair->m_slots[0] = ObjectValue(Native(GetterAnswers));
    // The slot must carry the accessor kind rather than the object kind; the function pointer set
    // on the line before is left untouched by this.
    pair->m_slots[0].kind = KIND_ACCESSOR;
    JS_Get(object, &result.v, "prop");
    EXPECT_EQ(result.v.val, 10);
    // The getter runs with the object the read started from, not with `base`, where the pair is
    // stored.
    EXPECT_EQ(g_getterSelf.pObj, object);

    // A function with no code of its own runs its "[[Call_Cpp_Builtin]]" pointer.
    CMethodObject* holder = Native(nullptr);
    holder->SetVarPtr("[[Call_Cpp_Builtin]]", reinterpret_cast<void*>(CppGetter), 0);
    // Swapping the pointer alone keeps the accessor kind set above, so the slot is still taken as
    // a getter.
    pair->m_slots[0].pObj = holder;
    JS_Get(object, &result.v, "prop");
    EXPECT_EQ(result.v.val, 20);
    EXPECT_EQ(g_getterSelf.pObj, object);
}

TEST_F(ScriptObjectProperty, GetByKeyReadsArrayElementsAndNamedMembers) {
    Owned element("e1");
    CObjectBase* array = Array({Real(5), element.v});
    RValue arrayValue = ObjectValue(array);
    struct Row {
        RValue key;
        uint32_t kind;
        double real;
    };
    // The array has two elements. Key 0.9 is cut down to index 0 and the int32 key 1 picks the
    // string, while 2 (just past the end), -1 and an undefined key answer undefined.
    const Row rows[] = {
        {Real(0), KIND_NUMBER, 5},     {Real(0.9), KIND_NUMBER, 5}, {Bits(KIND_INT32, 1), KIND_STRING, 0},
        {Real(2), KIND_UNDEFINED, 0},  {Real(-1), KIND_UNDEFINED, 0}, {Undefined(), KIND_UNDEFINED, 0},
    };
    for (const Row& row : rows) {
        Owned result;
        // An index outside the array still counts as answered: the call returns true and the
        // result is undefined.
        EXPECT_TRUE(JS_GetByKey(&arrayValue, &row.key, &result.v));
        EXPECT_EQ(KindOf(result.v), row.kind);
        if (row.kind == KIND_NUMBER) {
            EXPECT_EQ(result.v.val, row.real);
        } else if (row.kind == KIND_STRING) {
            EXPECT_EQ(Text(result.v), "e1");
        }
    }

    CObjectBase* object = Struct();
    Define(object, "keyed", Real(7), JS_ATTR_ALL);
    RValue objectValue = ObjectValue(object);
    Owned name("keyed");
    Owned missing("missingKey");
    Owned result;
    EXPECT_TRUE(JS_GetByKey(&objectValue, &name.v, &result.v));
    EXPECT_EQ(result.v.val, 7);
    // The refusal depends on "missingKey" not being in the name table. Had anything registered it
    // earlier, the call would answer true with an unset value, as the keys further down do.
    EXPECT_FALSE(JS_GetByKey(&objectValue, &missing.v, &result.v));
    RValue notObject = Real(1);
    EXPECT_FALSE(JS_GetByKey(&notObject, &name.v, &result.v));

    // A known name names the member even where the object lacks it or holds
    // it unset: the answer is the (unset) member, not a refusal.
    Variable_GetOrAddSlot(nullptr, "keyedElsewhere");
    Owned elsewhere("keyedElsewhere");
    Define(object, "keyedUnset", Unset(), JS_ATTR_ALL);
    Owned unsetName("keyedUnset");
    for (const Owned* key : {&elsewhere, &unsetName}) {
        // Starts as a number so that an unset kind afterwards proves the call wrote its answer.
        RValue answer = Real(1);
        EXPECT_TRUE(JS_GetByKey(&objectValue, &key->v, &answer)) << Text(key->v);
        EXPECT_EQ(KindOf(answer), KIND_UNSET) << Text(key->v);
    }
}

// The default own lookup enters a name it has not seen into the name table,
// also on an object that has no members yet.
TEST_F(ScriptObjectProperty, OwnLookupsRegisterNewNames) {
    // The counter gives each repetition within one process a name of its own, zzOwnLookupName0 and
    // then zzOwnLookupName1, since an earlier run would already have registered the first.
    static int run = 0;
    const std::string name = "zzOwnLookupName" + std::to_string(run++);
    ASSERT_EQ(Variable_FindSlot(nullptr, name.c_str()), -1);
    CObjectBase* empty = Struct();
    ASSERT_EQ(empty->m_members, nullptr);
    Owned result;
    JS_DefaultGetOwnProperty(empty, &result.v, name.c_str());
    EXPECT_EQ(KindOf(result.v), KIND_UNSET);
    // A slot of -1 means the name is unknown. Names added at run time get slots from
    // VARIABLE_SLOT_USER upwards, so this also rules out a slot below that range.
    EXPECT_GE(Variable_FindSlot(nullptr, name.c_str()), VARIABLE_SLOT_USER);
}

// ---------------------------------------------------------------------------
// Definitions

TEST_F(ScriptObjectProperty, RedefiningWithTheSameValueAndAttributesChangesNothing) {
    CObjectBase* object = Struct();
    Owned text("same");
    Define(object, "fixed", text.v, 0);
    // The cell is kept across the later definitions. That works because no other member is added
    // to the object meanwhile.
    RValue* cell = Member(object, "fixed");
    RefString* before = cell->pRefString;
    Owned again("same");  // equal text, another record
    RValue value = again.v;
    value.flags = 0;
    EXPECT_EQ(JS_DefaultDefineOwnProperty(object, "fixed", &value, true), 1);
    // The strings are compared by text, yet the member keeps its first record. A rewrite with the
    // equal string would have put the record of `again` here.
    EXPECT_EQ(cell->pRefString, before);
    // Undefined members are defined afresh; an unset value changes nothing.
    RValue unset = Unset();
    EXPECT_EQ(JS_DefaultDefineOwnProperty(object, "fixed", &unset, false), 1);
    EXPECT_EQ(Text(*cell), "same");
}

// One attempted definition: the attributes the member starts with, then the value and attributes
// asked for.
struct DefineRow {
    const char* what;
    uint32_t current;
    RValue value;
    uint32_t attributes;
    int expected;  // non-strict answer
};

TEST_F(ScriptObjectProperty, DefinitionsOfNonConfigurableMembersAreChecked) {
    constexpr uint32_t E = JS_ATTR_ENUMERABLE, C = JS_ATTR_CONFIGURABLE, W = JS_ATTR_WRITABLE;
    const DefineRow rows[] = {
        {"becoming configurable", 0, Real(1), C, 0},
        {"becoming enumerable", 0, Real(1), E, 0},
        {"fixed and read-only, other value", 0, Real(2), 0, 0},
        {"fixed and read-only, becoming writable", 0, Real(1), W, 0},
        {"fixed but writable, other value", W, Real(2), W, 1},
        {"fixed and enumerable stays enumerable", E, Real(2), E | W, 0},
        {"configurable, anything goes", C, Real(3), E | W, 1},
        {"fixed bool, same value", 0, Bool(true), 0, 1},
        // Same bool, other attributes: bools are never the same value.
        {"fixed read-only bool, same value, other attributes", E, Bool(true), 0, 0},
    };
    for (const DefineRow& row : rows) {
        SCOPED_TRACE(row.what);
        CObjectBase* object = Struct();
        // Number rows start from 1 and bool rows from true, so a row asking for Real(1) leaves the
        // value alone while Real(2) or Real(3) changes it.
        Define(object, "m", row.value.kind == KIND_BOOL ? Bool(true) : Real(1), row.current);
        RValue value = row.value;
        value.flags = row.attributes;
        EXPECT_EQ(JS_DefaultDefineOwnProperty(object, "m", &value, false), row.expected);
        // A refusal answers 0 normally and 2 in strict mode. Accepted rows run a second time on
        // the changed member: the configurable row is by then fixed at 3 with E and W, and passes
        // because value and attributes are now the same.
        EXPECT_EQ(JS_DefaultDefineOwnProperty(object, "m", &value, true), row.expected == 1 ? 1 : 2);
        RValue* cell = Member(object, "m");
        if (row.expected == 1) {
            EXPECT_EQ(cell->val, row.value.val);
            EXPECT_EQ(cell->flags, row.attributes);
        } else {
            EXPECT_EQ(cell->flags, row.current);
        }
    }
}

TEST_F(ScriptObjectProperty, AccessorsAndDataMembersReplaceEachOtherOnlyWhenConfigurable) {
    CObjectBase* pair = Track(CObjectBase::Alloc(2, KIND_UNSET, OBJECT_KIND_ACCESSOR, true));
    CObjectBase* object = Struct();
    Define(object, "fixed", Real(1), JS_ATTR_WRITABLE);
    RValue accessor = ObjectValue(pair, JS_ATTR_WRITABLE);
    // The member is writable but not configurable, and being writable is not enough to turn a data
    // member into an accessor.
    EXPECT_EQ(JS_DefaultDefineOwnProperty(object, "fixed", &accessor, false), 0);

    // Only the enumerable and configurable bits the current member has are kept.
    Define(object, "open", Real(1), JS_ATTR_CONFIGURABLE);
    accessor.flags = JS_ATTR_ALL;
    EXPECT_EQ(JS_DefaultDefineOwnProperty(object, "open", &accessor, false), 1);
    EXPECT_EQ(Member(object, "open")->pObj, pair);
    // The definition asked for all attributes but the member had just the configurable bit, so
    // enumerable is dropped. The writable bit comes from the definition, although the member
    // lacked it.
    EXPECT_EQ(Member(object, "open")->flags, JS_ATTR_CONFIGURABLE | JS_ATTR_WRITABLE);

    CObjectBase* other = Track(CObjectBase::Alloc(2, KIND_UNSET, OBJECT_KIND_ACCESSOR, true));
    RValue second = ObjectValue(other, JS_ATTR_CONFIGURABLE);
    EXPECT_EQ(ErrorOf([&] { JS_DefaultDefineOwnProperty(object, "open", &second, false); }),
              "these are both accessors i guess??");
    // With this at 0 the same call ended in the error caught above. TearDown sets it back, so it
    // cannot leak into the next test.
    g_SilentErrors = 1;  // the definition goes on after the report
    EXPECT_EQ(JS_DefaultDefineOwnProperty(object, "open", &second, false), 1);
    EXPECT_EQ(Member(object, "open")->pObj, other);
}

TEST_F(ScriptObjectProperty, NewMembersNeedAnExtensibleObject) {
    CObjectBase* object = Struct();
    // The alive bit is what a definition consults to decide whether new members may be added;
    // clearing it makes the object non-extensible.
    object->m_flags &= ~OBJECT_FLAG_ALIVE;
    RValue value = Real(1, JS_ATTR_ALL);
    EXPECT_EQ(JS_DefaultDefineOwnProperty(object, "added", &value, false), 0);
    EXPECT_EQ(JS_DefaultDefineOwnProperty(object, "added", &value, true), 2);
    EXPECT_FALSE(JS_HasProperty(object, "added"));
    object->m_flags |= OBJECT_FLAG_ALIVE;
    EXPECT_EQ(JS_DefaultDefineOwnProperty(object, "added", &value, false), 1);
    EXPECT_EQ(Member(object, "added")->flags, JS_ATTR_ALL);
}

// ---------------------------------------------------------------------------
// Deletion

TEST_F(ScriptObjectProperty, OnlyConfigurableMembersAreDeleted) {
    CObjectBase* object = Struct();
    Owned text("gone");
    Define(object, "loose", text.v, JS_ATTR_CONFIGURABLE);
    Define(object, "fixed", Real(1), 0);
    Owned result;
    JS_DefaultDeleteProperty(object, &result.v, "loose", false);
    EXPECT_EQ(KindOf(result.v), KIND_BOOL);
    EXPECT_EQ(result.v.val, 1.0);
    // Deletion leaves the cell in the object and marks it unset, so a direct read still finds a
    // cell rather than null.
    EXPECT_EQ(KindOf(*Member(object, "loose")), KIND_UNSET);
    EXPECT_EQ(text.v.pRefString->m_refCount, 1);  // the member's reference was dropped

    JS_DefaultDeleteProperty(object, &result.v, "fixed", false);
    EXPECT_EQ(result.v.val, 0.0);
    EXPECT_EQ(Member(object, "fixed")->val, 1.0);
    EXPECT_EQ(ErrorOf([&] { JS_DefaultDeleteProperty(object, &result.v, "fixed", true); }),
              "Trying to delete a non-configurable variable in a strict mode script.");

    // Deleting a name that does not exist counts as success, even in strict mode.
    JS_DefaultDeleteProperty(object, &result.v, "neverNamedAnywhere", true);
    EXPECT_EQ(result.v.val, 1.0);
}

TEST_F(ScriptObjectProperty, ArrayElementsAreDeletedByIndex) {
    Owned element("x");
    CObjectBase* array = Array({Real(1), element.v});
    Owned result;
    // The rows share one array of two elements. Index 2 is just past the end and 99999999999 does
    // not fit in 32 bits; both answer false, and the deletions around them still succeed.
    const struct {
        const char* name;
        double answer;
    } rows[] = {{"1", 1.0}, {"2", 0.0}, {"99999999999", 0.0}, {"0", 1.0}};
    for (const auto& row : rows) {
        JS_DefaultDeleteProperty(array, &result.v, row.name, false);
        EXPECT_EQ(result.v.val, row.answer) << row.name;
    }
    // The elements live in a separate holder object stored under slot 1 of the array. A deleted
    // element becomes undefined there, unlike a deleted named member, which becomes unset.
    CObjectBase* holder = array->FindOwnVar(1)->pObj;
    EXPECT_EQ(KindOf(holder->m_slots[0]), KIND_UNDEFINED);
    EXPECT_EQ(KindOf(holder->m_slots[1]), KIND_UNDEFINED);
    EXPECT_EQ(element.v.pRefString->m_refCount, 1);
}

// ---------------------------------------------------------------------------
// Puts

std::vector<double> g_setterValues;
RValue g_setterSelf;
void Setter(RValue&, CInstance* self, CInstance*, int argc, RValue* args) {
    g_setterSelf = ObjectValue(reinterpret_cast<CObjectBase*>(self));
    // The argument array is read only when something was passed. Values are appended, so a setter
    // called twice for one put would show up as two entries.
    if (argc > 0) g_setterValues.push_back(args[0].val);
}

TEST_F(ScriptObjectProperty, PutsKeepOwnAttributesAndGiveNewMembersAll) {
    CObjectBase* base = Struct();
    CObjectBase* object = Struct();
    object->m_prototype = base;
    Define(object, "own", Real(1), JS_ATTR_WRITABLE);
    Define(base, "shadowed", Real(1), JS_ATTR_WRITABLE);

    // The enumerable flag on the value is there to be ignored: "own" keeps its writable bit alone
    // and "fresh" gets every attribute.
    RValue value = Real(5, JS_ATTR_ENUMERABLE);
    JS_Put(object, &value, "own", false);
    EXPECT_EQ(Member(object, "own")->val, 5);
    EXPECT_EQ(Member(object, "own")->flags, JS_ATTR_WRITABLE);

    JS_Put(object, &value, "fresh", false);
    EXPECT_EQ(Member(object, "fresh")->val, 5);
    EXPECT_EQ(Member(object, "fresh")->flags, JS_ATTR_ALL);

    // A writable member of a prototype is shadowed by a new own member.
    JS_Put(object, &value, "shadowed", false);
    EXPECT_EQ(Member(object, "shadowed")->val, 5);
    EXPECT_EQ(Member(base, "shadowed")->val, 1);
}

TEST_F(ScriptObjectProperty, RefusedPutsDoNothingOrRaiseInStrictMode) {
    CObjectBase* base = Struct();
    CObjectBase* object = Struct();
    object->m_prototype = base;
    Define(object, "readOnly", Real(1), 0);
    Define(base, "inheritedReadOnly", Real(1), 0);
    RValue value = Real(9);
    struct {
        const char* name;
        bool canPut;
    } rows[] = {{"readOnly", false}, {"inheritedReadOnly", false}, {"elsewhere", true}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(JS_CanPut(object, row.name, false), row.canPut);
        // "elsewhere" must not be stored here. The extensibility check further down needs it to be
        // absent still, or it would be judged as an existing member.
        if (row.canPut) continue;
        JS_Put(object, &value, row.name, false);
        EXPECT_EQ(ErrorOf([&] { JS_Put(object, &value, row.name, true); }), "NoMessage");
    }
    EXPECT_EQ(Member(object, "readOnly")->val, 1);
    // The read-only member of the prototype blocks the put outright, and no own member is made to
    // shadow it.
    EXPECT_EQ(Member(object, "inheritedReadOnly"), nullptr);

    // A non-extensible object takes no new members; undefined members count as absent.
    object->m_flags &= ~OBJECT_FLAG_ALIVE;
    EXPECT_FALSE(JS_CanPut(object, "elsewhere", false));
    // With attributes 0 this would refuse a put if it counted as a read-only member. It is treated
    // as absent, so the outcome follows the object's extensibility: false now, true once the bit
    // is back.
    Define(base, "inheritedUndefined", Undefined(), 0);
    EXPECT_FALSE(JS_CanPut(object, "inheritedUndefined", false));
    object->m_flags |= OBJECT_FLAG_ALIVE;
    EXPECT_TRUE(JS_CanPut(object, "inheritedUndefined", false));
}

TEST_F(ScriptObjectProperty, APutOverAnInheritedAccessorCallsItsSetter) {
    CObjectBase* pair = Track(CObjectBase::Alloc(2, KIND_UNSET, OBJECT_KIND_ACCESSOR, true));
    CObjectBase* base = Struct();
    CObjectBase* object = Struct();
    object->m_prototype = base;
    Define(base, "prop", ObjectValue(pair), JS_ATTR_ALL);
    RValue value = Real(4);
    // Without a setter the put does nothing, and makes no own member.
    EXPECT_TRUE(JS_CanPut(object, "prop", false));
    JS_Put(object, &value, "prop", false);
    EXPECT_EQ(object->FindOwnVar(Variable_FindSlot(nullptr, "prop")), nullptr);

    pair->m_slots[1] = ObjectValue(Native(Setter));
    pair->m_slots[1].kind = KIND_ACCESSOR;
    EXPECT_TRUE(JS_CanPut(object, "prop", false));
    // The list is global and may hold values from an earlier test or repetition, which would break
    // the exact comparison below.
    g_setterValues.clear();
    JS_Put(object, &value, "prop", false);
    EXPECT_EQ(g_setterValues, std::vector<double>{4});
    // As with getters, the setter receives the object the put was made on, not the prototype that
    // holds the pair.
    EXPECT_EQ(g_setterSelf.pObj, object);
    EXPECT_EQ(object->FindOwnVar(Variable_FindSlot(nullptr, "prop")), nullptr);
}

TEST_F(ScriptObjectProperty, ArraySetElementGrowsTheHolderAndFillsTheGap) {
    CObjectBase* holder = Track(CObjectBase::Alloc(0, KIND_UNSET, OBJECT_KIND_STRUCT, true));
    Owned text("five");
    // Writing index 5 into an empty holder makes the length 6. Slots 0 to 4 become undefined, and
    // the stored string gains a reference.
    EXPECT_EQ(JS_ArraySetElement(holder, 5, &text.v), 1);
    EXPECT_EQ(holder->m_slotCount, 6u);
    EXPECT_GE(holder->m_slotCapacity, 6u);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(KindOf(holder->m_slots[i]), KIND_UNDEFINED) << i;
    EXPECT_EQ(Text(holder->m_slots[5]), "five");
    EXPECT_EQ(holder->m_slots[5].flags, JS_ATTR_METHOD);
    EXPECT_EQ(text.v.pRefString->m_refCount, 2);

    // Growth by half the capacity: slots past the length stay unset.
    RValue one = Real(1);
    EXPECT_EQ(JS_ArraySetElement(holder, 6, &one), 1);
    // Index 6 needs seven slots where there were six, so the capacity grows to 6 + 3 = 9. The
    // length becomes 7, which leaves slots 7 and 8 as spare room.
    EXPECT_EQ(holder->m_slotCapacity, 9u);
    EXPECT_EQ(KindOf(holder->m_slots[8]), KIND_UNSET);
    // Overwriting releases the old element.
    EXPECT_EQ(JS_ArraySetElement(holder, 5, &one), 1);
    EXPECT_EQ(text.v.pRefString->m_refCount, 1);

    EXPECT_EQ(JS_ArraySetElement(holder, -1, &one), 0);
    // This index would need 2147483648 slots. The refusal comes before anything changes, so the
    // length below is still 7.
    EXPECT_EQ(JS_ArraySetElement(holder, INT32_MAX, &one), 0);  // no slot array that large
    EXPECT_EQ(holder->m_slotCount, 7u);
}

TEST_F(ScriptObjectProperty, PutsOnArraysStoreElementsAndOtherNamesAsMembers) {
    CObjectBase* array = Array({Real(1)});
    // The holder stays the same object while its slots grow, so this pointer remains valid through
    // the puts below.
    CObjectBase* holder = array->FindOwnVar(1)->pObj;
    RValue value = Real(8);
    JS_ArrayPut(array, &value, "3");
    EXPECT_EQ(holder->m_slotCount, 4u);
    EXPECT_EQ(holder->m_slots[3].val, 8);
    JS_ArrayPut(array, &value, "label");
    EXPECT_EQ(Member(array, "label")->val, 8);
    // The name is 2 to the power of 32, which would wrap to element 0 if it were cut to 32 bits.
    JS_ArrayPut(array, &value, "4294967296");  // no element index: a member
    ASSERT_NE(Member(array, "4294967296"), nullptr);
    EXPECT_EQ(holder->m_slotCount, 4u);
}

// ---------------------------------------------------------------------------
// Arguments objects

TEST_F(ScriptObjectProperty, ArgumentsObjectsHoldTheArgumentsLengthAndCallee) {
    CMethodObject* function = Native(Setter, 3);
    Owned text("second");
    RValue args[] = {Real(1), text.v};
    Owned result;
    // Two arguments are given to a function declaring three, so the holder gets three slots while
    // "length" answers 2.
    JS_MakeArguments(&result.v, function, 2, args, false);
    // The arguments object and its holder are made by the runtime, not by the fixture, so each is
    // tracked separately to be freed at the end.
    CObjectBase* arguments = Track(result.v.pObj);
    CObjectBase* holder = Track(arguments->FindOwnVar(1)->pObj);
    EXPECT_STREQ(arguments->m_class, "Arguments");
    EXPECT_EQ(holder->m_slotCount, 3u);  // the larger of given and declared
    EXPECT_EQ(text.v.pRefString->m_refCount, 2);

    Owned read;
    JS_GetProperty(arguments, &read.v, "length");
    EXPECT_EQ(read.v.val, 2);
    EXPECT_EQ(read.v.flags, JS_ATTR_METHOD);
    JS_GetProperty(arguments, &read.v, "1");
    EXPECT_EQ(Text(read.v), "second");
    EXPECT_EQ(read.v.flags, JS_ATTR_ALL);
    JS_GetProperty(arguments, &read.v, "2");  // declared, not given
    EXPECT_EQ(KindOf(read.v), KIND_UNDEFINED);
    JS_GetProperty(arguments, &read.v, "3");
    // Index 2 exists as an undefined slot because it was declared, whereas index 3 lies past the
    // holder and is reported as missing.
    EXPECT_EQ(KindOf(read.v), KIND_UNSET);
    JS_GetProperty(arguments, &read.v, "callee");
    EXPECT_EQ(read.v.pObj, function);

    RValue value = Real(6);
    JS_Put(arguments, &value, "0", false);
    JS_GetProperty(arguments, &read.v, "0");
    EXPECT_EQ(read.v.val, 6);
    // The value was put with no flags, yet the element still reads back with all attributes.
    EXPECT_EQ(read.v.flags, JS_ATTR_ALL);
    JS_DefaultDeleteProperty(arguments, &read.v, "1", false);
    EXPECT_EQ(read.v.val, 1.0);
    // Deleting the element drops the reference taken when the arguments were copied in, which
    // leaves `text` as the sole owner.
    EXPECT_EQ(text.v.pRefString->m_refCount, 1);

    Owned strict;
    // A null argument array goes with a count of 0. A holder is still made and needs tracking, and
    // the strict form leaves out "callee".
    JS_MakeArguments(&strict.v, function, 0, nullptr, true);
    Track(strict.v.pObj);
    Track(strict.v.pObj->FindOwnVar(1)->pObj);
    EXPECT_FALSE(JS_HasProperty(strict.v.pObj, "callee"));
}

}  // namespace
