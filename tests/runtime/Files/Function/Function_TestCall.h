// Calling built-ins in table-driven tests: argument descriptions (numbers,
// texts, arrays, other kinds), a fixture that turns them into values, calls a
// built-in as the table would and frees everything at the end of the test, and
// a short readable form of results.
#pragma once
#include "Code/Code_Function.h"
#include "Code/Code_Main.h"
#include "Code/Code_MainArray.h"
#include "Base/Code_Value.h"
#include "Base/VM_ExecError.h"
#include "Code/VM_ExecException.h"
#include "Instance/Instance_GC.h"
#include "Instance/Instance_Object.h"
#include "MainThread.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <deque>
#include <initializer_list>
#include <set>
#include <string>
#include <vector>

namespace fntest {

// An argument: a number, a text, an array of arguments, or a raw value.
struct A {
    enum Type { Number, Text, Array, Raw } type = Raw;
    double number = 0;
    const char* text = nullptr;
    std::vector<A> items;
    RValue raw{};

    A() { raw.kind = KIND_UNDEFINED; }
    A(double d) : type(Number), number(d) {}
    A(int i) : type(Number), number(i) {}
    A(const char* s) : type(Text), text(s) {}
    static A Arr(std::initializer_list<A> elements) {
        A a;
        a.type = Array;
        a.items = elements;
        return a;
    }
    static A Kind(uint32_t kind, int64_t payload = 0) {
        A a;
        a.raw.v64 = payload;
        a.raw.kind = kind;
        return a;
    }
    static A Bool(bool b) {
        A a;
        a.raw.val = b ? 1.0 : 0.0;
        a.raw.kind = KIND_BOOL;
        return a;
    }
};
inline A Undef() { return A(); }

// Readable form: numbers as %g, texts in single quotes, arrays in brackets.
inline std::string Show(const RValue& v) {
    char text[64];
    switch (KindOf(v)) {
    case KIND_NUMBER:
        std::snprintf(text, sizeof text, "%g", v.val);
        return text;
    case KIND_BOOL:
        return v.val != 0 ? "true" : "false";
    case KIND_STRING:
        return std::string("'") + (v.pRefString && v.pRefString->m_text ? v.pRefString->m_text : "") + "'";
    case KIND_UNDEFINED:
        return "undefined";
    case KIND_INT32:
        return "i32 " + std::to_string(v.v32);
    case KIND_INT64:
        return "i64 " + std::to_string(v.v64);
    case KIND_ARRAY: {
        if (!v.pArray) return "[no record]";
        std::string s = "[";
        for (int32_t i = 0; i < v.pArray->m_length; ++i) s += (i ? "," : "") + Show(v.pArray->m_pArray[i]);
        return s + "]";
    }
    case KIND_PTR:
        return "ptr";
    case KIND_OBJECT:
        return "object";
    default:
        return "kind " + std::to_string(KindOf(v));
    }
}

// Calls the registered built-in `name` as a script would, with number and
// text arguments; the readable result, or "error: <message>".
inline std::string CallNamed(const char* name, const std::vector<A>& list = {}) {
    std::vector<RValue> args(list.size());
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i].type == A::Text) {
            RValue_InitString(&args[i], list[i].text);
        } else {
            args[i].val = list[i].number;
            args[i].flags = 0;
            args[i].kind = KIND_NUMBER;
        }
    }
    int id = -1;
    EXPECT_TRUE(FindFunctionId(name, &id)) << name;
    RValue result;
    RValue_SetUndefined(&result);
    std::string text;
    try {
        if (id >= 0) CallBuiltinRow(id, result, nullptr, nullptr, static_cast<int>(args.size()), args.data());
        text = Show(result);
    } catch (const QBZKCException& e) {
        text = std::string("error: ") + e.Message();
    }
    RValue_Free(&result);
    for (RValue& a : args) RValue_Free(&a);
    return text;
}

struct BuiltinTest : ::testing::Test {
    std::deque<RValue> store;
    std::deque<std::vector<RValue>> argumentLists;
    std::vector<CObjectBase*> objects;
    bool savedSwitch = g_ArrayCopyOnWrite;
    int64_t savedOwner = g_CurrentArrayOwner;
    BuiltinFunctionEntry* savedCurrent = g_pCurrentBuiltin;

    void SetUp() override {
        Thread_MarkMainThread();
        g_ArrayCopyOnWrite = true;
        g_CurrentArrayOwner = 1;
        g_SilentErrors = 0;
        g_EvaluationFailed = 0;
    }

    static void Collect(const RValue& value, std::set<CObjectBase*>* holders) {
        if (KindOf(value) != KIND_ARRAY || !value.pArray) return;
        if (!holders->insert(value.pArray->m_pHolder).second) return;
        for (int32_t i = 0; i < value.pArray->m_length; ++i) Collect(value.pArray->m_pArray[i], holders);
    }

    void TearDown() override {
        // Every array reachable from the test's values is freed as the
        // collector would free it; without counting, freeing one holder never
        // touches another's record.
        std::set<CObjectBase*> holders;
        for (const RValue& value : store) Collect(value, &holders);
        for (const auto& list : argumentLists)
            for (const RValue& value : list) Collect(value, &holders);
        g_ArrayCopyOnWrite = false;
        for (RValue& value : store) RValue_Free(&value);
        for (auto& list : argumentLists)
            for (RValue& value : list) RValue_Free(&value);
        for (CObjectBase* holder : holders) delete holder;
        for (CObjectBase* object : objects) GC_FreeObject(object, 0);
        g_ArrayCopyOnWrite = savedSwitch;
        g_CurrentArrayOwner = savedOwner;
        g_pCurrentBuiltin = savedCurrent;
        g_SilentErrors = 0;
        g_EvaluationFailed = 0;
    }

    // An object value; the object is freed at the end of the test.
    A Object(CObjectBase* object) {
        objects.push_back(object);
        return A::Kind(KIND_OBJECT, reinterpret_cast<intptr_t>(object));
    }

    // A value that lives until the end of the test.
    RValue* Keep(const RValue& value) {
        store.push_back(value);
        return &store.back();
    }

    void Fill(RValue* cell, const A& a) {
        switch (a.type) {
        case A::Number:
            cell->val = a.number;
            cell->flags = 0;
            cell->kind = KIND_NUMBER;
            break;
        case A::Text:
            RValue_InitString(cell, a.text);
            break;
        case A::Array: {
            RValueArray* array = Array_New(static_cast<int32_t>(a.items.size()));
            for (size_t i = 0; i < a.items.size(); ++i) Fill(&array->m_pArray[i], a.items[i]);
            cell->pArray = array;
            cell->flags = 0;
            cell->kind = KIND_ARRAY;
            break;
        }
        case A::Raw:
            *cell = a.raw;
            break;
        }
    }

    RValue* Make(const A& a) {
        RValue* cell = Keep(RValue{});
        Fill(cell, a);
        return cell;
    }

    // Arguments laid out contiguously, as the table passes them.
    RValue* Args(const std::vector<A>& list) {
        if (list.empty()) return nullptr;
        std::vector<RValue>& cells = argumentLists.emplace_back(list.size());
        for (size_t i = 0; i < list.size(); ++i) Fill(&cells[i], list[i]);
        return cells.data();
    }

    // Calls the built-in under `name` with the given argument cells; the
    // result lives until the end of the test. Errors propagate.
    RValue& CallOn(BuiltinFunction function, RValue* args, int argc, const char* name = "fn") {
        RValue* result = Keep(RValue{});
        RValue_SetUndefined(result);
        BuiltinFunctionEntry row{name, function, -1};
        struct Restore {
            BuiltinFunctionEntry* saved = g_pCurrentBuiltin;
            ~Restore() { g_pCurrentBuiltin = saved; }
        } restore;
        g_pCurrentBuiltin = &row;
        function(*result, nullptr, nullptr, argc, args);
        return *result;
    }

    RValue& Call(BuiltinFunction function, const std::vector<A>& list, const char* name = "fn") {
        return CallOn(function, Args(list), static_cast<int>(list.size()), name);
    }

    // The readable result, or "error: <message>".
    std::string Run(BuiltinFunction function, const std::vector<A>& list, const char* name = "fn") {
        try {
            return Show(Call(function, list, name));
        } catch (const QBZKCException& e) {
            return std::string("error: ") + e.Message();
        }
    }
};

}  // namespace fntest
