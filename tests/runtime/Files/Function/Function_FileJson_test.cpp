// JSON conversion: marks, integers, references, revivers and replacers,
// data-structure forms, doubles read back exactly, nesting limits, and the
// secure map files that travel as JSON.
#include "Function/Function_File.h"

#include "Buffer/Buffer_Manager.h"
#include "Buffer/Buffer_Vertex.h"
#include "Code/Code_MainConvert.h"
#include "Code/VM_ExecCompiled.h"
#include "Code/Code_Variable.h"
#include "Base/Debug_Console.h"
#include "Function/Function_MiscVariable.h"
#include "Graphics/Graphics_Surface.h"
#include "IO/IO_DeviceIdentifier.h"
#include "Instance/Instance_Main.h"
#include "Instance/ScriptObject.h"
#include "Particle/ParticleSystem.h"
#include "Runner/Runner_Form.h"
#include "Sequence/Sequence_Struct.h"
#include "Support/Support_Data_StructuresMap.h"
#include "Support/Support_Json.h"
#include "runtime/Files/Function/Function_Data_StructuresTest.h"
#include "runtime/Files/IO/FileAreaTest.h"

#include <json-c/json.h>

#include <cstring>
#include <random>
#include <string>
#include <utility>
#include <vector>

using namespace dstest;

namespace {

struct JsonTest : DsTest, filetest::FileAreaDirs {
    void SetUp() override {
        DsTest::SetUp();
        // Struct members are kept in slot order and other tests leave their
        // own names in the process-wide name table: start each test from an
        // empty one in the current layout, so the members written below get
        // the slots (and so the order) of a freshly started program.
        Variable_InitTables(8, 8);
        g_NewCodeLayout = true;
        MakeArea();
        File_InitFunctions();
        Console_SetSystemLog([](const char*) {});
    }
    void TearDown() override {
        File_CloseAll();
        Console_SetSystemLog(nullptr);
        RemoveArea();
        // Structs and arrays from JSON hold each other: they are left to the
        // collector as a whole, not freed one kind at a time by the fixture.
        for (int32_t i = 0; i < g_GCObjectTable.m_capacity; ++i)
            if (g_GCObjectTable.m_slots[i]) objectsBefore.insert(g_GCObjectTable.m_slots[i]);
        DsTest::TearDown();
    }
    std::string Text(const char* name, std::initializer_list<RValue> args) {
        Result r = Call(name, args);
        return r.Kind() == KIND_STRING ? r.Text() : "(not a string: " + Show(r.v) + ")";
    }
    std::string Stringify(RValue value) { return Text("json_stringify", {value}); }
    // The value json_parse gives for the text.
    Result Parse(const char* text, std::initializer_list<RValue> more = {}) {
        std::vector<RValue> args{S(text)};
        for (const RValue& v : more) args.push_back(v);
        return Run("json_parse", args, nullptr);
    }
    static RValue Function(NativeFunction function) {
        RValue v;
        v.pObj = JS_CreateNativeFunction(function, 2, false);
        v.flags = 0;
        v.kind = KIND_OBJECT;
        return v;
    }
};

std::vector<std::string> g_ReviverKeys;

// Records each key and gives back the value (undefined for the key "drop").
void Reviver(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    g_ReviverKeys.push_back(args[0].pRefString->m_text);
    if (std::strcmp(args[0].pRefString->m_text, "drop") == 0) return;
    RValue_Copy(&result, &args[1]);
}

// Doubles every number it is given.
void Doubler(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    if (KindOf(args[1]) == KIND_NUMBER) {
        result.val = args[1].val * 2;
        result.flags = 0;
        result.kind = KIND_NUMBER;
        return;
    }
    RValue_Copy(&result, &args[1]);
}

}  // namespace

TEST_F(JsonTest, ValuesAreWrittenWithTheirMarks) {
    struct Case {
        RValue value;
        const char* text;
    };
    const Case cases[] = {
        {N(1), "1.0"},
        {N(0.1), "0.10000000000000001"},
        {I32(1), "1"},
        {N(std::nan("")), "\"@@nan$$\""},
        {N(-INFINITY), "\"@@-infinity$$\""},
        {N(INFINITY), "\"@@infinity$$\""},
        {I64(2147483647), "2147483647.0"},
        {I64(-2147483647), "-2147483647"},
        {I64((int64_t{1} << 53) + 1), "\"@i64@20000000000001$i64$\""},
        {I64(-2), "-2"},
        {I64(INT64_MIN + 1), "\"@i64@8000000000000001$i64$\""},
        {U(), "null"},
        {B(true), "true"},
        {S("a\"b"), "\"a\\\"b\""},
        {Handle(REFTYPE_DS_MAP, 3), "\"@ref ds_map(3)\""},
        {Handle(REFTYPE_BUFFER, 2), "\"@ref buffer(2)\""},
    };
    for (const Case& c : cases) EXPECT_EQ(Stringify(c.value), c.text);
}

// json_stringify writes its text straight from the values: in every layout
// it is the text json-c writes for the value's tree, byte for byte.
TEST_F(JsonTest, WrittenTextIsTheTextOfTheValuesTreeInEveryLayout) {
    Result value = Parse("{\"a\": [1, 2.5, -0.0, 1e300, 5e-324, 123456789012, 1e21, 1e-7, 0.30000000000000004,"
                         " [], {}, [[]], [{}], \"x/y\"], \"b\": {\"c\": true, \"d\": null, \"e\": {\"f\": [{}]}},"
                         " \"g\": \"\\u0001\\t\\\"\\\\\\b\\f\\n\\r\", \"h\": \"@i64@20000000000001$i64$\"}");
    ASSERT_EQ(value.Kind(), static_cast<uint32_t>(KIND_OBJECT));
    std::string bytes;
    for (int c = 1; c < 256; ++c) bytes.push_back(static_cast<char>(c));
    // A map whose number key 1 and text key "1" give one member, and a list
    // holding the map, both under their marks.
    Result map = Call("ds_map_create");
    Call("ds_map_add", {Copy(map.v), N(1), S("number key")});
    Call("ds_map_add", {Copy(map.v), S("k"), N(-3)});
    Call("ds_map_add", {Copy(map.v), S("1"), S("text key")});
    Result list = Call("ds_list_create");
    Call("ds_list_add", {Copy(list.v), N(7), S("s")});
    RValue marked = N(RValue_ToInt32(&map.v));
    marked.kind |= DS_MARK_MAP;
    Call("ds_list_add", {Copy(list.v), marked});
    RValue markedList = N(RValue_ToInt32(&list.v));
    markedList.kind |= DS_MARK_LIST;
    const struct {
        const char* name;
        RValue v;
    } members[] = {
        {"bytes", S(bytes.c_str())},  {"i32", I32(-7)},      {"small", I64(-2)},
        {"exact", I64(1LL << 40)},    {"big", I64((1LL << 53) + 1)}, {"nan", N(std::nan(""))},
        {"inf", N(-INFINITY)},        {"no", B(false)},      {"none", U()},
        {"ref", Handle(REFTYPE_BUFFER, 2)}, {"list", markedList}, {"third", N(1.0 / 3)},
    };
    for (const auto& m : members) {
        value.v.pObj->SetVarValue(m.name, &m.v, 0);
        RValue v = m.v;
        RValue_Free(&v);
    }
    const std::string plain = Stringify(Copy(value.v));
    EXPECT_NE(plain.find("\"1\":\"text key\""), std::string::npos) << plain;
    for (const int flags : {JSON_C_TO_STRING_PLAIN, JSON_C_TO_STRING_SPACED, JSON_C_TO_STRING_PRETTY,
                            JSON_C_TO_STRING_PRETTY | JSON_C_TO_STRING_SPACED}) {
        json_object* tree = JSON_FromValue(nullptr, &value.v);
        const std::string expected = json_object_to_json_string_ext(tree, flags);
        json_object_put(tree);
        EXPECT_EQ(JSON_WriteText(&value.v, flags), expected) << "flags " << flags;
        if (flags == JSON_C_TO_STRING_PLAIN) {
            EXPECT_EQ(plain, expected);
        }
    }
    EXPECT_EQ(Text("json_stringify", {Copy(value.v), B(true)}),
              JSON_WriteText(&value.v, JSON_C_TO_STRING_PRETTY));
    Call("ds_list_destroy", {Copy(list.v)});
    Call("ds_map_destroy", {Copy(map.v)});
}

TEST_F(JsonTest, TextsAreReadWithTheirMarksUnlessRaw) {
    EXPECT_EQ(Parse("3000000000").Kind(), static_cast<uint32_t>(KIND_INT64));
    EXPECT_EQ(Parse("3000000000").v.v64, 3000000000LL);
    EXPECT_EQ(Parse("5").Kind(), static_cast<uint32_t>(KIND_NUMBER));
    EXPECT_EQ(Parse("true").Kind(), static_cast<uint32_t>(KIND_BOOL));
    EXPECT_EQ(Parse("null").Kind(), static_cast<uint32_t>(KIND_UNDEFINED));
    Result big = Parse("\"@i64@20000000000001$i64$\"");
    EXPECT_EQ(big.Kind(), static_cast<uint32_t>(KIND_INT64));
    EXPECT_EQ(big.v.v64, (int64_t{1} << 53) + 1);
    EXPECT_STREQ(Parse("\"@i64@20000\"").Text(), "@i64@20000");
    EXPECT_TRUE(std::isnan(Parse("\"@@nan$$\"").v.val));
    EXPECT_STREQ(Parse("\"@@nan$$\"", {U(), B(true)}).Text(), "@@nan$$");
    EXPECT_EQ(Parse("\"@@-infinity$$\"").v.val, -INFINITY);

    // References read back only while what they name exists.
    Result map = Call("ds_map_create");
    std::string text = Stringify(Copy(map.v));
    Result back = Parse(text.c_str());
    EXPECT_EQ(back.Kind(), static_cast<uint32_t>(KIND_REF));
    EXPECT_EQ(back.v.v64, map.v.v64);
    Call("ds_map_destroy", {map});
    EXPECT_EQ(Parse(text.c_str()).Kind(), static_cast<uint32_t>(KIND_UNDEFINED));
    EXPECT_EQ(Parse("\"@ref nothing(1)\"").Kind(), static_cast<uint32_t>(KIND_UNDEFINED));
    EXPECT_EQ(Parse("\"@ref ds_map\"").Kind(), static_cast<uint32_t>(KIND_UNDEFINED));

    EXPECT_EQ(ErrorOf("json_parse", {N(1)}), "json_parse : expects a string argument");
    EXPECT_EQ(ErrorOf("json_parse", {S("{\"a\": ")}).rfind("JSON parse error : ", 0), 0u);
    EXPECT_EQ(ErrorOf("json_stringify"), "json_stringify expects a parameter");
}

// A reference reads back only while it names something: a live data
// structure, or an index below its table's bound (the check handle_parse
// makes, compared signed, so a negative index passes); types without a table
// to look in are taken as they are.
TEST_F(JsonTest, ReferencesReadBackOnlyInsideTheirTables) {
    Buffer_InitFunctions();
    const int32_t buffer = Buffer_Create(16, 1, 1);
    ASSERT_GE(buffer, 0);
    ASSERT_GT(Buffer_TableSize, buffer);
    const struct {
        const char* type;
        int32_t size;  // the table's size: indices below it are live
    } tables[] = {
        {"buffer", Buffer_TableSize},
        {"vertex_buffer", VertexBuffer_TableSize},
        {"vertex_format", VertexFormat_Count},
        {"surface", Surface_NextId},
        {"instance", Instance_NextId},
        {"particle_system_instance", ParticleSystem_Count()},
        {"particle_type", ParticleType_Count()},
    };
    auto parse = [&](const char* type, int64_t index) {
        const std::string text = "\"@ref " + std::string(type) + "(" + std::to_string(index) + ")\"";
        return Parse(text.c_str());
    };
    for (const auto& table : tables) {
        EXPECT_EQ(parse(table.type, table.size).Kind(), static_cast<uint32_t>(KIND_UNDEFINED)) << table.type;
        Result negative = parse(table.type, -1);
        ASSERT_EQ(negative.Kind(), static_cast<uint32_t>(KIND_REF)) << table.type;
        EXPECT_EQ(negative.v.v32, -1) << table.type;
        if (table.size == 0) continue;
        Result live = parse(table.type, table.size - 1);
        ASSERT_EQ(live.Kind(), static_cast<uint32_t>(KIND_REF)) << table.type;
        EXPECT_EQ(live.v.v32, table.size - 1) << table.type;
    }
    // A format's id carries the format bit.
    EXPECT_EQ(parse("vertex_format", 0x1000000 + VertexFormat_Count).Kind(), static_cast<uint32_t>(KIND_UNDEFINED));
    EXPECT_EQ(parse("time_source", 99999).Kind(), static_cast<uint32_t>(KIND_UNDEFINED));
    EXPECT_EQ(parse("buffer", 99).Kind(), static_cast<uint32_t>(KIND_UNDEFINED));

    Result named = parse("buffer", buffer);
    ASSERT_EQ(named.Kind(), static_cast<uint32_t>(KIND_REF));
    Result exists = Call("buffer_exists", {Copy(named.v)});
    EXPECT_TRUE(RValue_ToBool(&exists.v));
    for (const char* unchecked : {"particle_emitter", "layer", "dbgref"}) {
        Result taken = parse(unchecked, -4);
        ASSERT_EQ(taken.Kind(), static_cast<uint32_t>(KIND_REF)) << unchecked;
        EXPECT_EQ(taken.v.v32, -4) << unchecked;
    }
    Buffer_Delete(buffer);
}

// A struct read from JSON is a plain struct like those of every other
// built-in: the shared struct prototype above it, and the class name
// "___struct___".
TEST_F(JsonTest, ParsedStructsHaveTheSharedStructPrototype) {
    RValue plain;
    RValue_SetUndefined(&plain);
    RValue_NewStruct(&plain);
    InitPlainStruct(&plain);
    CObjectBase* shared = plain.pObj->m_prototype;
    ASSERT_NE(shared, nullptr);
    RValue_Free(&plain);
    Result value = Parse("{\"a\": {\"b\": 1}}");
    ASSERT_EQ(value.Kind(), static_cast<uint32_t>(KIND_OBJECT));
    const RValue* inner = value.v.pObj->FindVariable("a");
    ASSERT_TRUE(inner && KindOf(*inner) == static_cast<uint32_t>(KIND_OBJECT));
    for (CObjectBase* object : {value.v.pObj, inner->pObj}) {
        EXPECT_EQ(object->m_prototype, shared);
        EXPECT_STREQ(object->m_class, "___struct___");
        EXPECT_NE(object->m_getOwnProperty, nullptr);
    }
    Result statics;
    RValue argument = Copy(value.v);
    F_StaticGet(statics.v, nullptr, nullptr, 1, &argument);
    RValue_Free(&argument);
    ASSERT_EQ(statics.Kind(), static_cast<uint32_t>(KIND_OBJECT));
    EXPECT_EQ(statics.v.pObj, shared);
    EXPECT_STREQ(statics.v.pObj->m_class, "___struct___");
    // Written back, the prototype's method is left out.
    EXPECT_EQ(Stringify(Copy(value.v)), "{\"a\":{\"b\":1.0}}");
}

// "@i64@...$i64$" of at least 11 characters is read as "%llx" reads the
// text after the prefix; what the writer marks reads back unchanged.
TEST_F(JsonTest, AnInt64MarkIsReadAsHexadecimalTextIs) {
    struct Row {
        const char* text;
        bool marked;      // false: the text stays a string
        int64_t value;
        const char* back;  // how a map holding it writes it (null: the text itself)
    };
    const Row rows[] = {
        {"@i64@20000000000001$i64$", true, (int64_t{1} << 53) + 1, nullptr},
        {"@i64@8000000000000001$i64$", true, INT64_MIN + 1, nullptr},
        {"@i64@7fffffffffffffff$i64$", true, INT64_MAX, nullptr},
        {"@i64@1$i64$", true, 1, "1"},                                 // the shortest
        {"@i64@20$i64$", true, 0x20, "32"},
        {"@i64@ABC$i64$", true, 0xABC, "2748"},                        // upper case
        {"@i64@00000000000000ff$i64$", true, 255, "255"},              // leading zeros
        {"@i64@00000000000000000000ff$i64$", true, 255, "255"},        // longer than the writer writes
        {"@i64@20000000000000$i64$", true, int64_t{1} << 53, "9007199254740992.0"},
        {"@i64@2000000000000A1$i64$", true, 0x2000000000000A1, "\"@i64@2000000000000a1$i64$\""},
        {"@i64@20path000001$i64$", true, 0x20, "32"},                 // up to the first non-digit
        {"@i64@ 20000000000001$i64$", true, (int64_t{1} << 53) + 1, "\"@i64@20000000000001$i64$\""},
        {"@i64@-20000000000001$i64$", true, -((int64_t{1} << 53) + 1), "\"@i64@ffdfffffffffffff$i64$\""},
        {"@i64@0x1F$i64$", true, 0x1F, "31"},
        {"@i64@10000000000000001$i64$", true, -1, "-1"},              // too many digits: all ones
        {"@i64@zz$i64$", true, 0, "0"},                               // no digit
        {"@i64@$i64$", false, 0, nullptr},                            // 10 characters
        {"@i64@20000", false, 0, nullptr},
        {"@i64@1$i64", false, 0, nullptr},
        {"@I64@1$i64$", false, 0, nullptr},
    };
    for (const Row& row : rows) {
        const std::string quoted = std::string("\"") + row.text + "\"";
        Result value = Parse(quoted.c_str());
        if (row.marked) {
            EXPECT_EQ(value.Kind(), static_cast<uint32_t>(KIND_INT64)) << row.text;
            EXPECT_EQ(value.v.v64, row.value) << row.text;
        } else {
            ASSERT_EQ(value.Kind(), static_cast<uint32_t>(KIND_STRING)) << row.text;
            EXPECT_STREQ(value.Text(), row.text);
        }
        // Through a map the same, written back in the writer's form.
        const std::string object = "{\"k\": " + quoted + "}";
        const int32_t map = JSON_TextToDsMap(object.c_str(), -1);
        ASSERT_GE(map, 0) << row.text;
        char* written = nullptr;
        JSON_DsMapToText(map, &written);
        EXPECT_EQ(std::string(written), "{ \"k\": " + (row.back ? std::string(row.back) : quoted) + " }") << row.text;
        MemoryManager::Free(written);
        Call("ds_map_destroy", {N(map)});
    }
}

TEST_F(JsonTest, AMapWrittenReadsBackAsTheSameValues) {
    // Strings that look like marks beside numbers, nested maps and lists.
    const char* texts[] = {
        "{\"b\": [1, 2.5, \"@i28@2u0\\nde0d\", \"@i64@20path000001$i64\", \"@\", \"@i29@2000x\", null, true],"
        " \"\": {}}",
        "{\"n\": \"@@nan$$\", \"i\": [\"@@-infinity$$\", \"@i64@20000000000001$i64$\"], \"x\": 3000000000}",
    };
    for (const char* text : texts) {
        const int32_t first = JSON_TextToDsMap(text, -1);
        ASSERT_GE(first, 0) << text;
        char* written = nullptr;
        JSON_DsMapToText(first, &written);
        const int32_t second = JSON_TextToDsMap(written, -1);
        char* again = nullptr;
        JSON_DsMapToText(second, &again);
        EXPECT_STREQ(again, written) << text;
        MemoryManager::Free(written);
        MemoryManager::Free(again);
        Call("ds_map_destroy", {N(first)});
        Call("ds_map_destroy", {N(second)});
    }
}

TEST_F(JsonTest, DoublesReadBackBitForBit) {
    std::mt19937_64 random(7);
    for (int i = 0; i < 2000; ++i) {
        uint64_t bits = random();
        double d;
        std::memcpy(&d, &bits, sizeof d);
        if (!std::isfinite(d)) continue;
        std::string text = Stringify(N(d));
        Result back = Parse(text.c_str());
        ASSERT_EQ(back.Kind(), static_cast<uint32_t>(KIND_NUMBER)) << text;
        uint64_t backBits;
        std::memcpy(&backBits, &back.v.val, sizeof backBits);
        ASSERT_EQ(backBits, bits) << text;
    }
}

TEST_F(JsonTest, RevivedValuesComeChildrenFirstArraysFromTheLast) {
    g_ReviverKeys.clear();
    Result value = Parse("{\"a\": [1, 2], \"drop\": 5, \"b\": {\"c\": true}}", {Function(Reviver)});
    EXPECT_EQ(g_ReviverKeys, (std::vector<std::string>{"1", "0", "a", "drop", "c", "b", ""}));
    // Members come in the order of the struct's member table, which follows
    // the names' slot ids: any order of the three is right.
    const std::string text = Stringify(Copy(value.v));
    EXPECT_EQ(text.size(), std::string("{\"a\":[1.0,2.0],\"drop\":null,\"b\":{\"c\":true}}").size()) << text;
    for (const char* member : {"\"a\":[1.0,2.0]", "\"drop\":null", "\"b\":{\"c\":true}"})
        EXPECT_NE(text.find(member), std::string::npos) << text;

    // A replacer sees every value and its result is written instead.
    Result array = Parse("[1, [2, 3]]");
    EXPECT_EQ(Text("json_stringify", {Copy(array.v), B(false), Function(Doubler)}), "[2.0,[4.0,6.0]]");
}

TEST_F(JsonTest, StructsLeaveOutMethodsAndContainersMetAgainBecomeNull) {
    Result value = Parse("{\"x\": 1, \"list\": [1]}");
    RValue method = Function(Doubler);
    value.v.pObj->SetVarValue("m", &method, 0);
    RValue_Free(&method);
    // The array holds itself.
    RValue* list = value.v.pObj->FindVariable("list");
    ASSERT_NE(list, nullptr);
    RValue self;
    RValue_Copy(&self, list);
    RValue* cell = RValue_PrepareArrayWrite(list, 1);
    RValue_Free(cell);
    *cell = self;
    // Members come in the order of the struct's member table, which follows
    // the names' slot ids: either order is right.
    const std::string text = Stringify(Copy(value.v));
    EXPECT_TRUE(text == "{\"x\":1.0,\"list\":[1.0,null]}" || text == "{\"list\":[1.0,null],\"x\":1.0}") << text;
    RValue* again = RValue_PrepareArrayWrite(value.v.pObj->FindVariable("list"), 1);
    RValue_Free(again);
    RValue_SetUndefined(again);
}

RValue& JsonFortyTwo(CInstance*, CInstance*, RValue& result, int32_t, RValue**) {
    RValue_Free(&result);
    result.val = 42;
    result.flags = 0;
    result.kind = KIND_NUMBER;
    return result;
}

// A property member is written as what its getter answers, as the struct's
// own member and down its prototypes, in the tree and in the written text.
TEST_F(JsonTest, StructPropertiesAreWrittenAsTheirGettersAnswer) {
    Result value = Parse("{\"x\": 1}");
    CObjectBase* prototype = CObjectBase::Alloc(0, KIND_UNSET, OBJECT_KIND_STRUCT, false);
    prototype->AddNativeMethod("jsonAnswer", true, JsonFortyTwo, nullptr, 0);
    value.v.pObj->m_prototype = prototype;
    value.v.pObj->AddNativeMethod("jsonOwn", false, JsonFortyTwo, nullptr, 0);
    json_object* tree = JSON_FromValue(nullptr, &value.v);
    const std::string fromTree = json_object_to_json_string_ext(tree, JSON_C_TO_STRING_PLAIN);
    json_object_put(tree);
    for (const std::string& text : {Stringify(Copy(value.v)), fromTree}) {
        EXPECT_NE(text.find("\"jsonOwn\":42.0"), std::string::npos) << text;
        EXPECT_NE(text.find("\"jsonAnswer\":42.0"), std::string::npos) << text;
        EXPECT_NE(text.find("\"x\":1.0"), std::string::npos) << text;
    }
}

namespace {

// An array holding the value `times` times over (the value is moved in).
RValue Wrapped(RValue value, int times) {
    for (int i = 0; i < times; ++i) {
        RValue outer;
        RValue_SetUndefined(&outer);
        RValue* cell = RValue_PrepareArrayWrite(&outer, 0);
        RValue_Free(cell);
        *cell = value;
        value = outer;
    }
    return value;
}

int g_NestedDepth = 0;
std::string g_NestedError;

// Once, at the first number it is given: json_stringify of an array nested
// g_NestedDepth deep, from inside the running conversion; its error (or "")
// is kept.
void NestedStringify(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    RValue_Copy(&result, &args[1]);
    if (g_NestedDepth == 0 || KindOf(args[1]) != KIND_NUMBER) return;
    DsTest::Run("json_stringify", {Wrapped(U(), std::exchange(g_NestedDepth, 0))}, &g_NestedError);
}

}  // namespace

TEST_F(JsonTest, NestingIsBoundedOnBothSides) {
    // The reader takes 128 levels and refuses 129.
    auto nested = [](int depth) { return std::string(depth, '[') + std::string(depth, ']'); };
    Result deep = Parse(nested(JSON_MAX_DEPTH).c_str());
    EXPECT_EQ(Stringify(Copy(deep.v)), nested(JSON_MAX_DEPTH));
    EXPECT_EQ(ErrorOf("json_parse", {S(nested(JSON_MAX_DEPTH + 1).c_str())}).rfind("JSON parse error : ", 0), 0u);
    // The writers take deeper values, up to the stack's guard.
    EXPECT_EQ(Stringify(Wrapped(Copy(deep.v), 200 - JSON_MAX_DEPTH)), nested(200));
    RValue limit = Wrapped(Copy(deep.v), JSON_WRITE_MAX_DEPTH - JSON_MAX_DEPTH);
    EXPECT_EQ(Stringify(Copy(limit)), nested(JSON_WRITE_MAX_DEPTH));
    json_object* tree = JSON_FromValue(nullptr, &limit);
    EXPECT_EQ(std::string(json_object_to_json_string_ext(tree, JSON_C_TO_STRING_PLAIN)), nested(JSON_WRITE_MAX_DEPTH));
    json_object_put(tree);
    EXPECT_EQ(ErrorOf("json_stringify", {Wrapped(limit, 1)}),
              "json_stringify :: value nested deeper than " + std::to_string(JSON_WRITE_MAX_DEPTH) + " levels");
    // A replacer's own conversion counts on from where the outer one is.
    struct Row {
        int outer, inner;
        bool refused;
    } rows[] = {{1, JSON_WRITE_MAX_DEPTH - 1, false}, {1, JSON_WRITE_MAX_DEPTH, true},
                {400, 600, false}, {600, 600, true}};
    for (const Row& row : rows) {
        g_NestedDepth = row.inner;
        g_NestedError = "not called";
        Text("json_stringify", {Wrapped(N(1), row.outer), B(false), Function(NestedStringify)});
        EXPECT_EQ(g_NestedError.empty(), !row.refused) << row.outer << " " << row.inner << ": " << g_NestedError;
    }
}

TEST_F(JsonTest, DecodeMakesMarkedMapsAndListsAndEncodeWritesThemBack) {
    Result five = Call("json_decode", {S("5")});
    EXPECT_EQ(Num("ds_map_find_value", {Copy(five.v), S("default")}), 5);
    Result broken = Call("json_decode", {S("{oops")});
    EXPECT_STREQ(Call("ds_map_find_value", {Copy(broken.v), S("default")}).Text(), "{oops");
    Result none = Call("json_decode", {S("null")});
    EXPECT_STREQ(Call("ds_map_find_value", {Copy(none.v), S("default")}).Text(), "null");
    Result number = Call("json_decode", {N(2.5)});
    EXPECT_EQ(Num("ds_map_find_value", {Copy(number.v), S("default")}), 2.5);

    const char* text = "{\"big\": 3000000000, \"inner\": {\"k\": \"v\"}, \"list\": [1, {\"z\": null}]}";
    Result map = Call("json_decode", {S(text)});
    EXPECT_EQ(Num("ds_map_find_value", {Copy(map.v), S("big")}), 2147483647);
    EXPECT_EQ(Call("ds_map_is_map", {Copy(map.v), S("inner")}).v.val, 1);
    EXPECT_EQ(Call("ds_map_is_list", {Copy(map.v), S("list")}).v.val, 1);
    std::string encoded = Text("json_encode", {Copy(map.v)});

    // End to end: encode, decode, secure save and load give equal maps.
    Result again = Call("json_decode", {S(encoded.c_str())});
    EXPECT_EQ(Text("json_encode", {Copy(again.v)}), encoded);
    setenv("ZENTRIK_DEVICE_ID", "device-one", 1);
    DeviceIdentifier_Reset();
    EXPECT_EQ(Num("ds_map_secure_save", {Copy(again.v), S("secure.dat")}), 0);
    Result loaded = Call("ds_map_secure_load", {S("secure.dat")});
    ASSERT_EQ(loaded.Kind(), static_cast<uint32_t>(KIND_REF));
    EXPECT_EQ(Text("json_encode", {Copy(loaded.v)}), encoded);
    unsetenv("ZENTRIK_DEVICE_ID");
    DeviceIdentifier_Reset();
    EXPECT_EQ(Text("json_encode", {N(99)}), "");

    // Engine entry points.
    char* written = nullptr;
    JSON_DsMapToText(map.v.v32, &written);
    ASSERT_NE(written, nullptr);
    EXPECT_EQ(JSON_TextToDsMap("[1]", -1), -1);
    EXPECT_EQ(JSON_TextToDsMap("{\"extra\": 1}", map.v.v32), -1);
    EXPECT_EQ(Num("ds_map_find_value", {Copy(map.v), S("extra")}), 1);
    int32_t fresh = JSON_TextToDsMap(written, -1);
    EXPECT_GE(fresh, 0);
    MemoryManager::Free(written);
    RValue parsed;
    EXPECT_FALSE(JSON_ParseText(&parsed, "{"));
    EXPECT_TRUE(JSON_ParseText(&parsed, nullptr));
    EXPECT_EQ(KindOf(parsed), static_cast<uint32_t>(KIND_UNDEFINED));
}
