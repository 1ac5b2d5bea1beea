#include "Instance/Instance_Object.h"

#include "Code/Code_Function.h"
#include "Code/Code_Main.h"
#include "Code/Code_MainArray.h"
#include "Code/Code_MainObject.h"
#include "Code/Code_Variable.h"
#include "Code/VM_ExecException.h"
#include "Instance/Instance_GC.h"
#include "Instance/Instance_GCPtrSet.h"
#include "Instance/Instance_ObjectPool.h"
#include "Instance/ScriptObject.h"
#include "MemoryManager.h"
#include "Script/Script_Main.h"
#include "support/TestValues.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using testvalues::rv::Number;
using testvalues::rv::ObjectValue;

CObjectBase* NewStruct() { return CObjectBase::Alloc(0, KIND_UNSET, OBJECT_KIND_STRUCT, false); }

std::string Text(const RValue& value) {
    return KindOf(value) == KIND_STRING && value.pRefString && value.pRefString->m_text ? value.pRefString->m_text
                                                                                         : std::string("<not a string>");
}

// ---------------------------------------------------------------------------
// Weak references

RValue ReadRef(WeakRef* weakRef) { return *weakRef->GetVarForRead(Variable_GetOrAddSlot(nullptr, "ref")); }

TEST(WeakReferences, ReadTheTargetUntilItIsCollected) {
    auto* weakRef = new WeakRef();
    EXPECT_EQ(weakRef->m_objectKind, OBJECT_KIND_WEAK_REF);
    EXPECT_STREQ(weakRef->m_class, "WeakRef");
    EXPECT_GE(weakRef->m_handle, 0);
    EXPECT_EQ(KindOf(ReadRef(weakRef)), static_cast<uint32_t>(KIND_UNDEFINED));

    CObjectBase* target = NewStruct();
    weakRef->SetTarget(target);
    target->AddWeakRef(weakRef);
    RValue ref = ReadRef(weakRef);
    ASSERT_EQ(KindOf(ref), static_cast<uint32_t>(KIND_OBJECT));
    EXPECT_EQ(ref.pObj, target);

    GC_FreeObject(target, 0);  // the collector clears the target's weak references
    EXPECT_EQ(weakRef->m_target, nullptr);
    EXPECT_EQ(KindOf(ReadRef(weakRef)), static_cast<uint32_t>(KIND_UNDEFINED));
    GC_FreeObject(weakRef, 0);
}

TEST(WeakReferences, IndexedReadOfRefIsAnError) {
    auto* weakRef = new WeakRef();
    RValue* member = weakRef->FindOwnVar(Variable_GetOrAddSlot(nullptr, "ref"));
    ASSERT_NE(member, nullptr);
    RValue result = Number(0);
    try {
        RValue_GetOrCallProperty(&result, member, weakRef, 2);
        ADD_FAILURE() << "no error";
    } catch (const QBZKCException& e) {
        EXPECT_NE(std::strstr(e.Message(), "trying to index a property which is not an array"), nullptr);
    }
    GC_FreeObject(weakRef, 0);
}

TEST(WeakReferences, RetargetingMovesTheRegistration) {
    CObjectBase* first = NewStruct();
    CObjectBase* second = NewStruct();
    auto* a = new WeakRef();
    auto* b = new WeakRef();
    for (WeakRef* w : {a, b}) {
        w->SetTarget(first);
        first->AddWeakRef(w);
    }
    ASSERT_EQ(first->m_weakRefCount, 2u);

    a->SetTarget(first);  // same target: registration untouched
    EXPECT_EQ(first->m_weakRefCount, 2u);

    a->SetTarget(second);
    second->AddWeakRef(a);
    ASSERT_EQ(first->m_weakRefCount, 1u);
    EXPECT_EQ(first->m_weakRefs[0], b);
    EXPECT_EQ(second->m_weakRefCount, 1u);

    GC_FreeObject(b, 0);  // a dying weak reference leaves its target's array
    EXPECT_EQ(first->m_weakRefCount, 0u);
    GC_FreeObject(a, 0);
    EXPECT_EQ(second->m_weakRefCount, 0u);
    GC_FreeObject(second, 0);
    GC_FreeObject(first, 0);
}

// ---------------------------------------------------------------------------
// Function objects

RValue& ReportSelf(CInstance* self, CInstance* other, RValue& result, int32_t argc, RValue** args) {
    auto* s = reinterpret_cast<CObjectBase*>(self);
    auto* o = reinterpret_cast<CObjectBase*>(other);
    s->SetVarReal("calledAsSelf", 1, 0);
    if (o != s) o->SetVarReal("calledAsOther", 1, 0);
    result = Number(argc > 0 ? args[0]->val * 2 : -1);
    return result;
}

void NativeSum(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    double sum = 0;
    for (int i = 0; i < argc; ++i) sum += args[i].val;
    result = Number(sum);
}

TEST(MethodObjects, UnboundMethodsRunOnTheCallersSelfAndBoundOnesOnTheirOwn) {
    CObjectBase* caller = NewStruct();
    CObjectBase* owner = NewStruct();
    auto* unbound = new CMethodObject(0, KIND_UNSET);
    unbound->m_compiled = ReportSelf;
    auto* bound = new CMethodObject(0, KIND_UNSET);
    bound->m_compiled = ReportSelf;
    bound->m_boundSelf = ObjectValue(owner);

    RValue argument = Number(21);
    RValue result = Number(0);
    RValue function = ObjectValue(unbound);
    ASSERT_EQ(JS_CallFunctionValue(reinterpret_cast<CInstance*>(caller), &result, &function, 1, &argument), 0);
    EXPECT_EQ(result.val, 42.0);
    EXPECT_NE(caller->FindVariable("calledAsSelf"), nullptr);
    EXPECT_FALSE(owner->HasVariable("calledAsSelf"));

    function = ObjectValue(bound);
    ASSERT_EQ(JS_CallFunctionValue(reinterpret_cast<CInstance*>(caller), &result, &function, 0, nullptr), 0);
    EXPECT_EQ(result.val, -1.0);
    EXPECT_TRUE(owner->HasVariable("calledAsSelf"));
    EXPECT_TRUE(caller->HasVariable("calledAsOther"));

    for (CObjectBase* o : {static_cast<CObjectBase*>(bound), static_cast<CObjectBase*>(unbound), owner, caller})
        GC_FreeObject(o, 0);
}

TEST(MethodObjects, StartUnsetAndLinkToTheSharedMethodPrototype) {
    auto* method = new CMethodObject(0, KIND_UNSET);
    EXPECT_EQ(method->m_objectKind, OBJECT_KIND_METHOD);
    EXPECT_EQ(KindOf(method->m_extra), static_cast<uint32_t>(KIND_UNSET));
    EXPECT_EQ(KindOf(method->m_boundSelf), static_cast<uint32_t>(KIND_UNSET));
    EXPECT_EQ(method->m_name, nullptr);
    CObjectBase* prototype = Method_GetPrototype();
    ASSERT_NE(prototype, nullptr);
    EXPECT_EQ(method->m_prototype, prototype);
    EXPECT_EQ(prototype->m_prototype, nullptr);
    EXPECT_EQ(prototype->m_objectKind, OBJECT_KIND_PROTOTYPE);
    EXPECT_STREQ(prototype->m_class, "[[Method]]");

    RValue value = ObjectValue(method);
    EXPECT_STREQ(RValue_KindName(&value), "method");
    RValue plain = ObjectValue(prototype);
    EXPECT_STREQ(RValue_KindName(&plain), "struct");

    // Its text form comes from the prototype's "toString".
    // Its one member (looked up by entry: other suites may renumber the names).
    ASSERT_NE(prototype->m_members, nullptr);
    ASSERT_EQ(prototype->m_members->m_numUsed, 1);
    RValue* toString = nullptr;
    for (int32_t i = 0; i < prototype->m_members->m_curSize; ++i)
        if (prototype->m_members->m_elements[i].hash) toString = prototype->m_members->m_elements[i].v;
    ASSERT_NE(toString, nullptr);
    EXPECT_EQ(toString->flags, 6u);
    RValue text;
    RValue_SetUndefined(&text);
    ASSERT_EQ(JS_CallFunctionValue(reinterpret_cast<CInstance*>(method), &text, toString, 0, nullptr), 0);
    EXPECT_EQ(Text(text), "function");
    method->m_name = "jump";
    ASSERT_EQ(JS_CallFunctionValue(reinterpret_cast<CInstance*>(method), &text, toString, 0, nullptr), 0);
    EXPECT_EQ(Text(text), "function jump");
    RValue_Free(&text);
    GC_FreeObject(method, 0);
}

TEST(MethodObjects, NativeFunctionsCarryTheirArityAndAreCalledWithTheArguments) {
    CMethodObject* function = JS_CreateNativeFunction(NativeSum, 2, false);
    EXPECT_STREQ(function->m_class, "Function");
    EXPECT_EQ(function->FindVariable("length")->val, 2.0);
    RValue args[3] = {Number(1), Number(2), Number(4)};
    RValue result = Number(0);
    RValue value = ObjectValue(function);
    ASSERT_EQ(JS_CallFunctionValue(nullptr, &result, &value, 3, args), 0);
    EXPECT_EQ(result.val, 7.0);
    GC_FreeObject(function, 0);
}

TEST(MethodObjects, OnlyFunctionObjectsAreCallable) {
    CObjectBase* plain = NewStruct();
    auto* method = new CMethodObject(0, KIND_UNSET);
    RValue str;
    RValue_InitConstString(&str, "f");
    struct Case {
        RValue value;
        bool callable;
    };
    RValue unset;
    unset.v64 = 0;
    unset.flags = 0;
    unset.kind = KIND_UNSET;
    for (const Case& c : {Case{Number(1), false}, Case{str, false}, Case{unset, false},
                          Case{ObjectValue(plain), false}, Case{ObjectValue(method), true}}) {
        EXPECT_EQ(JS_IsCallable(&c.value), c.callable);
    }
    RValue vec;
    vec.v64 = 0;
    vec.flags = 0;
    vec.kind = KIND_VEC3;
    EXPECT_THROW(JS_IsCallable(&vec), QBZKCException);

    RValue result = Number(0);
    RValue notFunction = ObjectValue(plain);
    EXPECT_EQ(JS_CallFunctionValue(nullptr, &result, &notFunction, 0, nullptr), 1);
    RValue_Free(&str);
    GC_FreeObject(method, 0);
    GC_FreeObject(plain, 0);
}

TEST(MethodObjects, HasInstanceFollowsThePrototypeChain) {
    CObjectBase* classPrototype = NewStruct();
    CObjectBase* instance = NewStruct();
    CObjectBase* stranger = NewStruct();
    CObjectBase* middle = NewStruct();
    instance->m_prototype = middle;
    middle->m_prototype = classPrototype;
    CMethodObject* function = JS_CreateNativeFunction(NativeSum, 0, true);
    RValue value = ObjectValue(instance);
    EXPECT_EQ(JS_OrdinaryHasInstance(function, &value), 2);  // no prototype object yet
    *function->GetOwnVar(0) = ObjectValue(classPrototype);
    EXPECT_EQ(JS_OrdinaryHasInstance(function, &value), 1);
    value = ObjectValue(stranger);
    EXPECT_EQ(JS_OrdinaryHasInstance(function, &value), 0);
    value = Number(3);
    EXPECT_EQ(JS_OrdinaryHasInstance(function, &value), 0);
    for (CObjectBase* o : {static_cast<CObjectBase*>(function), instance, middle, stranger, classPrototype})
        GC_FreeObject(o, 0);
}

// ---------------------------------------------------------------------------
// Root set

struct RootSet : ::testing::Test {
    void SetUp() override {
        saved = g_pGCRootSet;
        g_pGCRootSet = new GCRootSet();
    }
    void TearDown() override {
        GC_FreeObject(g_pGCRootSet, 0);
        g_pGCRootSet = saved;
    }
    GCRootSet* saved = nullptr;
};

TEST_F(RootSet, AddsAndRemovesRoots) {
    EXPECT_EQ(g_pGCRootSet->m_objectKind, OBJECT_KIND_ROOT_SET);
    PtrHashSet* set = g_pGCRootSet->m_set;
    EXPECT_EQ(set->m_curSize, 8);
    std::vector<CObjectBase*> objects;
    for (int i = 0; i < 3; ++i) objects.push_back(NewStruct());
    for (CObjectBase* o : objects) GC_AddRoot(o);
    GC_AddRoot(objects[0]);  // already present
    EXPECT_EQ(set->m_numUsed, 3);
    for (CObjectBase* o : objects) EXPECT_TRUE(set->Contains(o));
    GC_RemoveRoot(objects[1]);
    EXPECT_FALSE(set->Contains(objects[1]));
    EXPECT_TRUE(set->Contains(objects[0]));
    EXPECT_TRUE(set->Contains(objects[2]));
    for (CObjectBase* o : objects) GC_FreeObject(o, 0);
}

TEST_F(RootSet, ShrinksWhenSparseButNotBelowFiveThirdsOfTheCount) {
    PtrHashSet* set = g_pGCRootSet->m_set;
    std::vector<CObjectBase*> objects;
    for (int i = 0; i < 100; ++i) {
        objects.push_back(NewStruct());
        GC_AddRoot(objects.back());
    }
    EXPECT_EQ(set->m_curSize, 256);
    struct Step {
        int removeDownTo;
        int capacityAfter;
    };
    // Count 63: 63 * 5/3 = 104 -> 128 entries; 15: 24 -> 32; 7: 11 -> 16; 3: at least 8.
    for (const Step& s : {Step{64, 256}, Step{63, 128}, Step{15, 32}, Step{7, 16}, Step{3, 8}, Step{0, 8}}) {
        while (static_cast<int>(objects.size()) > s.removeDownTo) {
            GC_RemoveRoot(objects.back());
            GC_FreeObject(objects.back(), 0);
            objects.pop_back();
        }
        EXPECT_EQ(set->m_curSize, s.capacityAfter) << "count " << s.removeDownTo;
        EXPECT_EQ(set->m_numUsed, s.removeDownTo);
        for (CObjectBase* o : objects) EXPECT_TRUE(set->Contains(o));
    }
}

TEST_F(RootSet, RemovingAnObjectNotInTheSetChangesNothing) {
    CObjectBase* member = NewStruct();
    CObjectBase* stranger = NewStruct();
    GC_AddRoot(member);
    GC_RemoveRoot(stranger);
    EXPECT_EQ(g_pGCRootSet->m_set->m_numUsed, 1);
    EXPECT_TRUE(g_pGCRootSet->m_set->Contains(member));
    GC_FreeObject(stranger, 0);
    GC_FreeObject(member, 0);
}

TEST(RootSetAbsent, RootsAreIgnoredBeforeTheSetExists) {
    GCRootSet* saved = g_pGCRootSet;
    g_pGCRootSet = nullptr;
    CObjectBase* object = NewStruct();
    GC_AddRoot(object);
    GC_RemoveRoot(object);
    GC_FreeObject(object, 0);
    g_pGCRootSet = saved;
}

// ---------------------------------------------------------------------------
// Array holders

// Gives the holder's record `count` elements: numbers, then one string.
void Fill(RValueArrayHolder* holder, int32_t count, const char* text) {
    RValueArray* array = holder->m_array;
    array->m_pArray = static_cast<RValue*>(MM_CALLOC(static_cast<size_t>(count) * sizeof(RValue)));
    array->m_length = count;
    for (int32_t i = 0; i < count - 1; ++i) array->m_pArray[i] = Number(i);
    RValue_InitString(&array->m_pArray[count - 1], text);
}

TEST(ArrayHolders, OwnTheirRecordAndReleaseTheElements) {
    auto* holder = new RValueArrayHolder();
    EXPECT_EQ(holder->m_objectKind, OBJECT_KIND_ARRAY_HOLDER);
    EXPECT_EQ(holder->m_slotCount, 0u);
    EXPECT_EQ(holder->m_defaultKind, static_cast<uint32_t>(KIND_UNSET));
    ASSERT_NE(holder->m_array, nullptr);
    EXPECT_EQ(holder->m_array->m_pHolder, holder);
    EXPECT_EQ(RValueArray_Length(holder->m_array), 0);

    Fill(holder, 3, "element");
    EXPECT_EQ(RValueArray_Length(holder->m_array), 3);
    EXPECT_EQ(RValueArray_ElementAt(holder->m_array, 1)->val, 1.0);
    RValue kept;
    RValue_Copy(&kept, RValueArray_ElementAt(holder->m_array, 2));
    EXPECT_EQ(kept.pRefString->m_refCount, 2);
    GC_FreeObject(holder, 0);  // deleted, dropping its element references
    EXPECT_EQ(kept.pRefString->m_refCount, 1);
    RValue_Free(&kept);
}

TEST(ArrayHolders, DeferredFreeHandsStringsAndTheHolderToTheReleaseList) {
    auto* holder = new RValueArrayHolder();
    Fill(holder, 2, "later");
    RValueArray* array = holder->m_array;
    GCObjectTable::Release(&g_GCObjectTable, holder->m_handle);
    holder->m_handle = -1;
    GCReleaseList list;
    holder->FreeDeferred(0, &list);
    EXPECT_EQ(array->m_length, 0);
    ASSERT_EQ(list.m_valueCount, 1);
    EXPECT_EQ(list.m_markers[0], 0);
    EXPECT_EQ(Text(*list.m_values[0]), "later");
    ASSERT_EQ(list.m_holderCount, 1);
    EXPECT_EQ(list.m_holders[0], holder);
    // The main thread releases the value, then the next batch deletes the holder.
    RValue_Free(list.m_values[0]);
    delete list.m_holders[0];
    GCReleaseList_Free(&list);
}

// ---------------------------------------------------------------------------
// Pointer set

TEST(PointerSet, KeepsEveryPointerThroughGrowthAndRemoval) {
    PtrHashSet* set = PtrHashSet::Create(16);
    std::vector<char> storage(64 * 200);
    std::vector<CObjectBase*> pointers;
    for (int i = 0; i < 200; ++i) pointers.push_back(reinterpret_cast<CObjectBase*>(&storage[static_cast<size_t>(i) * 64]));
    for (CObjectBase* p : pointers) set->Insert(p);
    EXPECT_EQ(set->m_numUsed, 200);
    for (size_t i = 0; i < pointers.size(); i += 2) EXPECT_TRUE(set->Remove(pointers[i]));
    EXPECT_FALSE(set->Remove(pointers[0]));
    for (size_t i = 0; i < pointers.size(); ++i) EXPECT_EQ(set->Contains(pointers[i]), i % 2 == 1) << i;
    EXPECT_EQ(set->m_numUsed, 100);
    PtrHashSet::Destroy(set);
}

}  // namespace
