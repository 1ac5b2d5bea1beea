// JSON conversion: values, structs, arrays, maps and lists to json-c trees and
// back, the marked strings, and the built-ins json_stringify, json_parse,
// json_encode and json_decode.
//
// Sections: helpers, value to JSON, JSON to value, data structures,
// engine entry points, built-ins.
#include "Support/Support_Json.h"

#include "Buffer/Buffer_Manager.h"
#include "Buffer/Buffer_Vertex.h"
#include "Code/Code_Function.h"
#include "Code/Code_FunctionArgs.h"
#include "Code/Code_Main.h"
#include "Code/Code_MainArray.h"
#include "Code/Code_MainConvert.h"
#include "Base/Code_Value.h"
#include "Code/Code_Variable.h"
#include "Code/VM_ExecCall.h"
#include "Code/VM_ExecCompiled.h"
#include "Base/VM_ExecError.h"
#include "Function/Function_FileInternal.h"
#include "Function/Function_MathBuiltins.h"
#include "Graphics/Graphics_Surface.h"
#include "Base/Function_Result.h"
#include "Hash.h"
#include "Instance/Instance_Main.h"
#include "Instance/Instance_Object.h"
#include "Instance/ScriptObject.h"
#include "MemoryManager.h"
#include "Particle/ParticleSystem.h"
#include "Base/GameFile.h"
#include "Support/Support_Data_StructuresList.h"
#include "Sequence/Sequence_Struct.h"
#include "Support/Support_Data_StructuresMap.h"
#include "Tags/TagManager.h"
#include "TimeLine/TimeSource.h"

#include <json-c/json.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

// ---------------------------------------------------------------------------
// Helpers

namespace {

// The conversion state of the running built-in; saved and restored around
// each built-in so a replacer or reviver may call the JSON built-ins again.
struct JsonState {
    // Undefined when the built-in was given none. Whatever the script passes is stored, and the
    // conversions test IsCallable before using it.
    RValue replacer{};
    RValue reviver{};
    // Leaves strings such as "@ref ..." as plain text in JSON_ToValue; the data-structure
    // conversion does not look at it.
    bool rawStrings = false;
    int32_t depth = 0;  // containers being written right now, nested calls included
};
// The two values are set to undefined explicitly because JSON_DsMapToText and JSON_ParseText
// convert without a StateScope and so read this state as it stands.
JsonState g_Json = [] {
    JsonState s;
    RValue_SetUndefined(&s.replacer);
    RValue_SetUndefined(&s.reviver);
    return s;
}();

// Installs a replacer, reviver and raw switch for one built-in call. The
// depth goes on counting: a replacer's own conversion runs on the same stack.
class StateScope {
public:
    // The outer state is copied bit by bit, and its replacer and reviver are overwritten without
    // being freed: m_saved owns them until the destructor puts them back.
    StateScope() : m_saved(g_Json) {
        RValue_SetUndefined(&g_Json.replacer);
        RValue_SetUndefined(&g_Json.reviver);
        g_Json.rawStrings = false;
    }
    ~StateScope() {
        // What is freed here is the pair this call installed; the outer pair returns from m_saved
        // on the line after.
        RValue_Free(&g_Json.replacer);
        RValue_Free(&g_Json.reviver);
        g_Json = m_saved;
    }
    StateScope(const StateScope&) = delete;
    StateScope& operator=(const StateScope&) = delete;

private:
    JsonState m_saved;
};

// Owns a json-c tree until released to a parent or returned.
struct JsonPut {
    // Gives up one reference; the tree goes when the last one is dropped.
    void operator()(json_object* object) const { json_object_put(object); }
};
using JsonHold = std::unique_ptr<json_object, JsonPut>;

// Marks an object as being converted (a second visit writes null) and counts
// the nesting; a nesting deep enough to endanger the stack is an error.
class ContainerScope {
public:
    explicit ContainerScope(const void* pointer) : m_pointer(pointer) {
        // The test comes before the count and the mark. If the error leaves by an exception, the
        // destructor of this half-built object does not run, so nothing may need undoing yet.
        if (g_Json.depth >= JSON_WRITE_MAX_DEPTH) {
            const char* name = g_pCurrentBuiltin ? Function_GetName(g_pCurrentBuiltin) : "JSON";
            RuntimeError_Printf("%s :: value nested deeper than %d levels", name, JSON_WRITE_MAX_DEPTH);
        }
        ++g_Json.depth;
        // Callers ask VisitedSet_Contains first. A second scope on the same pointer would take
        // away the outer scope's mark when it ends.
        VisitedSet_Add(pointer);
    }
    ~ContainerScope() {
        // Only the containers on the current path stay marked. A struct held twice side by side is
        // therefore written twice, while one that contains itself gives null at the inner place.
        VisitedSet_Remove(m_pointer);
        --g_Json.depth;
    }
    ContainerScope(const ContainerScope&) = delete;
    ContainerScope& operator=(const ContainerScope&) = delete;

private:
    const void* m_pointer;
};

// An int64 written as the "@i64@" mark: outside the range written as a JSON
// integer and not held exactly by a double.
bool Int64IsMarked(int64_t i) {
    // The range stops one short of the 32-bit limits at both ends: 2147483647 is not taken as an
    // integer here and ends up written as the double 2147483647.0.
    if (i >= -2147483647 && i <= 2147483646) return false;
    const double d = static_cast<double>(i);
    // The range is tested before casting back because the largest int64 rounds up to
    // 9223372036854775808.0, which no int64 can hold. 9007199254740992 survives the round trip and
    // is not marked; 9007199254740993 does not and is.
    return !(d >= -9223372036854775808.0 && d < 9223372036854775808.0 && static_cast<int64_t>(d) == i);
}

inline const char* TextOf(const RValue* value) {
    return value->pRefString && value->pRefString->m_text ? value->pRefString->m_text : "";
}

// The key of an element: its index as text.
struct IndexKey {
    char text[24];
    // The longest int64 takes 20 characters with its sign, so 24 bytes hold it and the terminator.
    explicit IndexKey(int64_t i) { std::snprintf(text, sizeof text, "%lld", static_cast<long long>(i)); }
};

// The value's text form (map keys that are not strings).
std::string TextForm(const RValue* value) {
    // The starting size only. RValue_AppendText gets the addresses of the block, the cursor and
    // the capacity so that it can replace the block by a larger one.
    int32_t capacity = 64;
    char* base = static_cast<char*>(MM_ALLOC(static_cast<size_t>(capacity)));
    base[0] = 0;
    char* cursor = base;
    RValue_AppendText(&cursor, &base, &capacity, value);
    // Read through base, which may no longer be the block allocated above.
    std::string text(base);
    MM_FREE(base);
    return text;
}

}  // namespace

// ---------------------------------------------------------------------------
// Value to JSON

namespace {

std::string ReferenceString(const RValue* value) {
    // The upper half of the value is the type and the lower half the index. The type's top byte
    // gives the family that decides what goes between the parentheses.
    int32_t type = static_cast<int32_t>(static_cast<uint64_t>(value->v64) >> 32);
    int32_t index = value->v32;
    std::string text = "@ref ";
    text += RefType_GetName(type);
    uint32_t family = static_cast<uint32_t>(type) >> 24;
    if (family == 1) {
        // Family 1 is written by name rather than by index, so reading it back depends on the
        // asset's name. The low byte of the type is the asset kind that JSON_ParseRef compares.
        const char* name = Asset_GetName(index, type & 0xFF);
        text += "(";
        text += name ? name : "";
        text += ")";
    } else if (family == 2 || family == 4 || family == 8) {
        // These families write the plain index, as in "(12)". A family outside both branches gets
        // no parentheses, and JSON_ParseRef reads such a text as undefined.
        text += '(';
        text += std::to_string(index);
        text += ')';
    }
    return text;
}

json_object* ReferenceText(const RValue* value) { return json_object_new_string(ReferenceString(value).c_str()); }

// Three forms come out of this: 5 is written as 5, 1099511627776 as the double 1099511627776.0,
// and 9007199254740993 as the string "@i64@20000000000001$i64$".
json_object* Int64Json(int64_t i) {
    if (i >= -2147483647 && i <= 2147483646) return json_object_new_int(static_cast<int32_t>(i));
    if (!Int64IsMarked(i)) return json_object_new_double(static_cast<double>(i));
    char text[48];
    // Negative values appear as their 64-bit pattern, so -9007199254740993 becomes
    // ffdfffffffffffff; ReadInt64Mark casts the pattern back to a signed value.
    std::snprintf(text, sizeof text, "@i64@%llx$i64$", static_cast<unsigned long long>(i));
    return json_object_new_string(text);
}

// A JSON array of a container's values, each converted from a copy of its
// own. A replacer may change the container: `count` and `at` are asked again
// for every element.
template <typename Count, typename At>
json_object* ElementsJson(Count count, At at) {
    // The holder releases the partly filled array if converting an element throws.
    JsonHold json(json_object_new_array());
    for (int32_t i = 0; i < count(); ++i) {
        RValue element;
        // The copy keeps the element valid while a replacer overwrites or removes the original.
        RValue_Copy(&element, at(i));
        json_object* converted;
        try {
            converted = JSON_FromValue(IndexKey(i).text, &element);
        } catch (...) {
            // The copy is freed by hand on both paths.
            RValue_Free(&element);
            throw;
        }
        RValue_Free(&element);
        // The array takes over the reference. A null pointer is how json-c holds a JSON null, so
        // it is added like the others.
        json_object_array_add(json.get(), converted);
    }
    return json.release();
}

json_object* MarkedListJson(CDS_List* list) {
    // The container is already being written further up, so null is put here instead of descending
    // forever.
    if (VisitedSet_Contains(list)) return nullptr;
    ContainerScope scope(list);
    return ElementsJson([list] { return list->m_count; }, [list](int32_t i) { return &list->m_values[i]; });
}

json_object* ScalarJson(const RValue* value) {
    switch (KindOf(*value)) {
    case KIND_NUMBER: {
        double d = value->val;
        // JSON has no form for these three values, so they travel as marked strings that
        // ReadMarked turns back into numbers.
        if (std::isnan(d)) return json_object_new_string("@@nan$$");
        if (std::isinf(d)) return json_object_new_string(d > 0 ? "@@infinity$$" : "@@-infinity$$");
        return json_object_new_double(d);
    }
    case KIND_STRING: return json_object_new_string(TextOf(value));
    case KIND_PTR: {
        if (!value->ptr) return nullptr;
        char text[32];
        // A pointer is written as text without a mark, so it comes back as an ordinary string.
        std::snprintf(text, sizeof text, "%p", value->ptr);
        return json_object_new_string(text);
    }
    case KIND_INT32: return json_object_new_int(value->v32);
    case KIND_INT64: return Int64Json(value->v64);
    // A boolean keeps its state in the double field, which is also where JSON_ToValue puts it.
    case KIND_BOOL: return json_object_new_boolean(value->val != 0);
    case KIND_REF: return ReferenceText(value);
    // Kinds without a JSON form, undefined among them, become null.
    default: return nullptr;
    }
}

}  // namespace

json_object* JSON_FromArray(RValueArray* array) {
    if (VisitedSet_Contains(array)) return nullptr;
    ContainerScope scope(array);
    return ElementsJson([array] { return array->m_length; }, [array](int32_t i) { return &array->m_pArray[i]; });
}

json_object* Struct_ToJson(CObjectBase* object) {
    if (VisitedSet_Contains(object)) return nullptr;
    ContainerScope scope(object);
    JsonHold json(json_object_new_object());
    // The walk goes from the struct itself down its prototypes, so the nearest member of a name is
    // met first and wins.
    for (CObjectBase* level = object; level; level = level->m_prototype) {
        const ObjectMemberMap* members = level->m_members;
        if (!members) continue;
        for (int32_t i = 0; i < members->m_curSize; ++i) {
            const ObjectMemberMap::Element& element = members->m_elements[i];
            // A zero hash means an unused slot of the member table.
            if (element.hash == 0 || !element.v) continue;
            if (element.k == 99999) continue;  // the runtime's hidden member
            const RValue* cell = element.v;
            if (KindOf(*cell) == KIND_UNSET) continue;
            // Methods are left out altogether instead of being written as null.
            if (KindOf(*cell) == KIND_OBJECT && dynamic_cast<CMethodObject*>(cell->pObj)) continue;
            const char* name = Variable_GetName(0, static_cast<int32_t>(element.k));
            // The lookup reports presence, not value, so a nearer member written as null still
            // hides one of the same name further down.
            if (!name || json_object_object_get_ex(json.get(), name, nullptr)) continue;
            // Read whole, so a property member gives what its getter answers.
            RValue member;
            RValue_SetUndefined(&member);
            json_object* converted;
            try {
                // The getter is given the struct being written, not the prototype level where the
                // member was found.
                RValue_ArrayGet(&member, const_cast<RValue*>(cell), object, ARRAY_INDEX_WHOLE, false, false);
                converted = JSON_FromValue(name, &member);
            } catch (...) {
                RValue_Free(&member);
                throw;
            }
            RValue_Free(&member);
            // json-c copies the name and takes over the converted value.
            json_object_object_add(json.get(), name, converted);
        }
    }
    return json.release();
}

json_object* JSON_FromDsMap(CDS_Map* map) {
    if (VisitedSet_Contains(map)) return nullptr;
    ContainerScope scope(map);
    JsonHold json(json_object_new_object());
    for (CHashNode* node = map->m_hash->First(); node; node = map->m_hash->Next(node)) {
        const CHashEntry* entry = node->Entry();
        // Keys of other kinds are written in their text form. Two keys with the same text share
        // one member, and the later value replaces the earlier.
        std::string name = KindOf(entry->m_key) == KIND_STRING ? TextOf(&entry->m_key) : TextForm(&entry->m_key);
        RValue value;
        RValue_Copy(&value, &entry->m_value);
        json_object* converted;
        try {
            converted = JSON_FromValue(name.c_str(), &value);
        } catch (...) {
            RValue_Free(&value);
            throw;
        }
        RValue_Free(&value);
        json_object_object_add(json.get(), name.c_str(), converted);
    }
    return json.release();
}

namespace {

// Calls the replacer with (key, value); its result goes into *replaced.
void CallReplacer(const char* key, const RValue* value, RValue* replaced) {
    RValue args[2];
    RValue_InitString(&args[0], key ? key : "");
    RValue_Copy(&args[1], value);
    RValue function;
    // The call works on its own copy because a JSON built-in run by the replacer installs another
    // state in g_Json meanwhile.
    RValue_Copy(&function, &g_Json.replacer);
    try {
        JS_CallFunctionValue(reinterpret_cast<CInstance*>(g_pGlobal), replaced, &function, 2, args);
    } catch (...) {
        RValue_Free(&args[0]);
        RValue_Free(&args[1]);
        RValue_Free(&function);
        // The caller's guard for this value is set up only after the call returns, so on an
        // exception it has to be freed here.
        RValue_Free(replaced);
        throw;
    }
    RValue_Free(&args[0]);
    RValue_Free(&args[1]);
    RValue_Free(&function);
}

}  // namespace

json_object* JSON_FromValue(const char* key, const RValue* value) {
    RValue replaced;
    RValue_SetUndefined(&replaced);
    // The replacer sees a container before its elements do, the reverse of the reviver's order in
    // JSON_ToValue. The elements of whatever it returns are then passed to it in turn.
    if (IsCallable(&g_Json.replacer)) {
        CallReplacer(key, value, &replaced);
        value = &replaced;
    }
    // From here on value may point at replaced, so it has to live until the conversion returns;
    // the guard frees it on every way out.
    struct Release {
        RValue* v;
        ~Release() { RValue_Free(v); }
    } releaseReplaced{&replaced};

    // Nested containers come back through here while the outer call still holds the lock, so the
    // lock must allow the same thread to enter again.
    DS_LockGuard lock;
    // The marks are bits added to the kind of a number that holds an index. They are tested first,
    // since the switch below would write just that number.
    if (value->kind & DS_MARK_MAP) {
        CDS_Map* map = DS_MapGet(RValue_ToInt32(value));
        // An index that no longer names a map gives null.
        return map ? JSON_FromDsMap(map) : nullptr;
    }
    if (value->kind & DS_MARK_LIST) {
        CDS_List* list = g_DSLists.At(RValue_ToInt32(value));
        return list ? MarkedListJson(list) : nullptr;
    }
    switch (KindOf(*value)) {
    // A null array is written as an empty one, while a null object becomes null.
    case KIND_ARRAY: return value->pArray ? JSON_FromArray(value->pArray) : json_object_new_array();
    case KIND_OBJECT: return value->pObj ? Struct_ToJson(value->pObj) : nullptr;
    default: return ScalarJson(value);
    }
}

// ---------------------------------------------------------------------------
// Value to text
//
// The text is written straight from the values, without a json-c tree, in
// exactly the form json-c writes the tree JSON_FromValue makes: the same
// member order and skips, "null" where the tree holds no value, doubles as
// "%.17g" with ".0" on whole numbers, json-c's string escapes and its plain,
// spaced and pretty layouts. The replacer is called in the same order.

namespace {

// 1 for the bytes json-c escapes in strings, and for the terminator, which
// ends the scan.
constexpr std::array<uint8_t, 256> kEscaped = [] {
    std::array<uint8_t, 256> table{};
    // Starting at zero also marks the terminator. Bytes from 0x80 up stay unmarked, so UTF-8 text
    // is copied through as it is.
    for (int c = 0; c < 0x20; ++c) table[c] = 1;
    table['"'] = table['\\'] = table['/'] = 1;
    return table;
}();

// Value picks the form, and the container methods call it again for their contents one level
// deeper, all appending to one string. Its rules repeat those of JSON_FromValue and its helpers,
// so a change to either has to be made in both.
class JsonWriter {
public:
    explicit JsonWriter(int flags)
        : m_pretty((flags & JSON_C_TO_STRING_PRETTY) != 0), m_spaced((flags & JSON_C_TO_STRING_SPACED) != 0) {}

    std::string& Text() { return m_out; }

    // The value found under a key (a member name, or an element index when
    // name is null; neither at the top); the key is formed only for a replacer.
    void Value(const char* name, int64_t index, const RValue* value, int level) {
        RValue replaced;
        RValue_SetUndefined(&replaced);
        if (IsCallable(&g_Json.replacer)) {
            // Element 3 of an array gets the key "3". At the top both name and index are absent,
            // and CallReplacer turns the null key into "".
            CallReplacer(name ? name : index >= 0 ? IndexKey(index).text : nullptr, value, &replaced);
            value = &replaced;
        }
        // Keeps the replacer's result alive while it is being written, and frees it on an
        // exception too.
        struct Release {
            RValue* v;
            ~Release() { RValue_Free(v); }
        } releaseReplaced{&replaced};

        DS_LockGuard lock;
        // As in JSON_FromValue, the marks come before the kind, because a marked value is
        // otherwise a plain number.
        if (value->kind & DS_MARK_MAP) {
            CDS_Map* map = DS_MapGet(RValue_ToInt32(value));
            return map ? Map(map, level) : Null();
        }
        if (value->kind & DS_MARK_LIST) {
            CDS_List* list = g_DSLists.At(RValue_ToInt32(value));
            return list ? List(list, level) : Null();
        }
        switch (KindOf(*value)) {
        case KIND_ARRAY:
            if (value->pArray) return Array(value->pArray, level);
            // Goes through Open and Close so that a null array gets the same layout as an empty
            // one.
            Open('[');
            return Close(']', false, level);
        case KIND_OBJECT: return value->pObj ? Struct(value->pObj, level) : Null();
        default: return Scalar(value);
        }
    }

private:
    void Null() { m_out.append("null", 4); }

    void Scalar(const RValue* value) {
        switch (KindOf(*value)) {
        case KIND_NUMBER: {
            const double d = value->val;
            if (std::isnan(d)) return String("@@nan$$");
            if (std::isinf(d)) return String(d > 0 ? "@@infinity$$" : "@@-infinity$$");
            return Double(d);
        }
        case KIND_STRING: return String(TextOf(value));
        case KIND_PTR: {
            if (!value->ptr) return Null();
            char text[32];
            std::snprintf(text, sizeof text, "%p", value->ptr);
            return String(text);
        }
        case KIND_INT32: return Int(value->v32);
        case KIND_INT64: {
            const int64_t i = value->v64;
            // These bounds and the mark below must stay equal to those in Int64Json, or the two
            // writers would give different text for one value.
            if (i >= -2147483647 && i <= 2147483646) return Int(i);
            if (!Int64IsMarked(i)) return Double(static_cast<double>(i));
            char text[48];
            std::snprintf(text, sizeof text, "@i64@%llx$i64$", static_cast<unsigned long long>(i));
            return String(text);
        }
        case KIND_BOOL:
            if (value->val != 0) m_out.append("true", 4);
            else m_out.append("false", 5);
            return;
        case KIND_REF: return String(ReferenceString(value).c_str());
        default: return Null();
        }
    }

    void Int(int64_t i) {
        char text[24];
        const auto [end, ec] = std::to_chars(text, text + sizeof text, i);
        // to_chars writes no terminator, so the length comes from the end pointer.
        m_out.append(text, static_cast<size_t>(end - text));
    }

    // "%.17g" (to_chars with a precision writes printf's form), then ".0"
    // when the text shows neither a point nor an exponent.
    void Double(double d) {
        char text[40];
        // Seventeen significant digits are enough to read the same double back; 0.1 is written as
        // 0.10000000000000001.
        const auto [end, ec] = std::to_chars(text, text + sizeof text, d, std::chars_format::general, 17);
        const size_t length = static_cast<size_t>(end - text);
        m_out.append(text, length);
        // The search is bounded by the length because the text is not terminated. 5 becomes 5.0
        // below, while 0.5 and 1e+20 are left as they are.
        if (std::memchr(text, '.', length) || std::memchr(text, 'e', length)) return;
        const bool numeric = (text[0] >= '0' && text[0] <= '9') || (length > 1 && text[0] == '-' && text[1] >= '0' && text[1] <= '9');
        if (numeric) m_out.append(".0", 2);
    }

    void String(const char* text) {
        m_out.push_back('"');
        Escaped(text);
        m_out.push_back('"');
    }

    void Escaped(const char* text) {
        const auto* p = reinterpret_cast<const unsigned char*>(text);
        // Start of the bytes not copied yet. They are appended in one stretch at the next marked
        // byte: for a"b, the quote first flushes a and then adds its escape, and the terminator
        // flushes b.
        const auto* run = p;
        for (;; ++p) {
            const unsigned char c = *p;
            if (!kEscaped[c]) continue;
            m_out.append(reinterpret_cast<const char*>(run), static_cast<size_t>(p - run));
            // The stretch before the terminator has been appended by now, so the scan can end.
            if (c == 0) return;
            run = p + 1;
            switch (c) {
            case '\b': m_out.append("\\b", 2); break;
            case '\n': m_out.append("\\n", 2); break;
            case '\r': m_out.append("\\r", 2); break;
            case '\t': m_out.append("\\t", 2); break;
            case '\f': m_out.append("\\f", 2); break;
            case '"': m_out.append("\\\"", 2); break;
            case '\\': m_out.append("\\\\", 2); break;
            case '/': m_out.append("\\/", 2); break;
            default: {
                static const char kHex[] = "0123456789abcdef";
                const char code[6] = {'\\', 'u', '0', '0', kHex[c >> 4], kHex[c & 0xF]};
                m_out.append(code, 6);
            }
            }
        }
    }

    void Indent(int level) {
        if (m_pretty) m_out.append(static_cast<size_t>(level) * 2, ' ');
    }
    void Open(char c) {
        m_out.push_back(c);
        if (m_pretty) m_out.push_back('\n');
    }
    // Before each element or member.
    void Next(bool& had, int level) {
        // had is the container's own flag, passed by reference: the first call writes no comma and
        // sets it for the ones after.
        if (had) {
            m_out.push_back(',');
            if (m_pretty) m_out.push_back('\n');
        }
        had = true;
        // Together with Open and Close this gives [ 1, 2 ] in the spaced layout, with a space
        // inside each bracket, and [1,2] in the plain one.
        if (m_spaced && !m_pretty) m_out.push_back(' ');
        Indent(level + 1);
    }
    void Key(const char* name) {
        m_out.push_back('"');
        Escaped(name);
        // The space after the colon depends on the spaced flag alone, so the pretty layout by
        // itself writes "a":1.
        if (m_spaced) m_out.append("\": ", 3);
        else m_out.append("\":", 2);
    }
    void Close(char c, bool had, int level) {
        if (m_pretty) {
            // Open has already ended its line, so an empty container needs no further break: in
            // the pretty layout it is the two brackets on separate lines.
            if (had) m_out.push_back('\n');
            Indent(level);
        }
        if (m_spaced && !m_pretty) m_out.push_back(' ');
        m_out.push_back(c);
    }

    // An element copied first: a replacer may change the container.
    void Element(int64_t index, const RValue* cell, int level) {
        RValue element;
        // The replacer works on this copy, so it may drop the original cell without harm to the
        // value being written.
        RValue_Copy(&element, cell);
        try {
            Value(nullptr, index, &element, level);
        } catch (...) {
            RValue_Free(&element);
            throw;
        }
        RValue_Free(&element);
    }

    void Array(RValueArray* array, int level) {
        // Tested before the bracket is written, so a repeated container leaves a bare null in the
        // text.
        if (VisitedSet_Contains(array)) return Null();
        ContainerScope scope(array);
        Open('[');
        bool had = false;
        // The length and the cells are read afresh on each turn, since a replacer may resize the
        // array.
        for (int32_t i = 0; i < array->m_length; ++i) {
            Next(had, level);
            Element(i, &array->m_pArray[i], level + 1);
        }
        Close(']', had, level);
    }

    void List(CDS_List* list, int level) {
        if (VisitedSet_Contains(list)) return Null();
        ContainerScope scope(list);
        Open('[');
        bool had = false;
        // A replacer may change the list: the count is read again each time.
        for (int32_t i = 0; i < list->m_count; ++i) {
            Next(had, level);
            Element(i, &list->m_values[i], level + 1);
        }
        Close(']', had, level);
    }

    void Struct(CObjectBase* object, int level) {
        if (VisitedSet_Contains(object)) return Null();
        ContainerScope scope(object);
        Open('{');
        bool had = false;
        // Stands in for the lookup Struct_ToJson makes in its json-c object, as there is no tree
        // to ask here.
        std::vector<const char*> written;  // a name met again (down the prototypes) is skipped
        for (CObjectBase* at = object; at; at = at->m_prototype) {
            const ObjectMemberMap* members = at->m_members;
            if (!members) continue;
            for (int32_t i = 0; i < members->m_curSize; ++i) {
                const ObjectMemberMap::Element& element = members->m_elements[i];
                if (element.hash == 0 || !element.v) continue;
                if (element.k == 99999) continue;  // the runtime's hidden member
                const RValue* cell = element.v;
                if (KindOf(*cell) == KIND_UNSET) continue;
                if (KindOf(*cell) == KIND_OBJECT && dynamic_cast<CMethodObject*>(cell->pObj)) continue;
                const char* name = Variable_GetName(0, static_cast<int32_t>(element.k));
                if (!name || Seen(written, name)) continue;
                // Noted whatever the value turns out to be, so a member written as null still
                // hides the same name in a prototype.
                written.push_back(name);
                Next(had, level);
                Key(name);
                // Read whole, so a property member gives what its getter answers.
                RValue member;
                RValue_SetUndefined(&member);
                try {
                    // Called with the struct itself, also for a member found on a prototype.
                    RValue_ArrayGet(&member, const_cast<RValue*>(cell), object, ARRAY_INDEX_WHOLE, false, false);
                    Value(name, -1, &member, level + 1);
                } catch (...) {
                    RValue_Free(&member);
                    throw;
                }
                RValue_Free(&member);
            }
        }
        Close('}', had, level);
    }

    static bool Seen(const std::vector<const char*>& names, const char* name) {
        // Linear in the names written so far; comparing the pointers first saves most of the text
        // comparison when names are shared.
        for (const char* n : names)
            if (n == name || std::strcmp(n, name) == 0) return true;
        return false;
    }

    // A key written twice keeps its first place and takes the later value,
    // so the members are gathered before they are written.
    void Map(CDS_Map* map, int level) {
        if (VisitedSet_Contains(map)) return Null();
        ContainerScope scope(map);
        std::vector<std::pair<std::string, std::string>> members;
        for (CHashNode* node = map->m_hash->First(); node; node = map->m_hash->Next(node)) {
            const CHashEntry* entry = node->Entry();
            std::string name = KindOf(entry->m_key) == KIND_STRING ? TextOf(&entry->m_key) : TextForm(&entry->m_key);
            RValue value;
            RValue_Copy(&value, &entry->m_value);
            // Each value is first written at the end of the output, then cut off again and kept as
            // text. That way nested containers use the same writing path.
            const size_t start = m_out.size();
            try {
                // Already written at its final level, so the indentation inside the text is right
                // when it is put back later.
                Value(name.c_str(), -1, &value, level + 1);
            } catch (...) {
                RValue_Free(&value);
                throw;
            }
            RValue_Free(&value);
            std::string text = m_out.substr(start);
            m_out.resize(start);
            // With a key text met twice, holding 1 and then 2, the member stays at its first place
            // and gets 2, as json_object_object_add does for the tree.
            auto same = std::find_if(members.begin(), members.end(), [&](const auto& m) { return m.first == name; });
            if (same != members.end()) same->second = std::move(text);
            else members.emplace_back(std::move(name), std::move(text));
        }
        Open('{');
        bool had = false;
        for (const auto& [name, text] : members) {
            Next(had, level);
            Key(name.c_str());
            m_out += text;
        }
        Close('}', had, level);
    }

    std::string m_out;
    bool m_pretty;
    bool m_spaced;
};

}  // namespace

std::string JSON_WriteText(const RValue* value, int flags) {
    JsonWriter writer(flags);
    // Uses the replacer g_Json holds at the moment. No key and level 0 mark the top value.
    writer.Value(nullptr, -1, value, 0);
    // Text answers a reference, so without the move the whole string would be copied.
    return std::move(writer.Text());
}

// ---------------------------------------------------------------------------
// JSON to value

namespace {

// "@i64@<hex>$i64$", at least 11 characters: the int64 the hexadecimal after
// the prefix gives as "%llx" reads it (space, a sign and "0x" allowed, either
// case, leading zeros, up to the first character that is not a digit, too
// many digits giving all ones); 0 when no digit follows the prefix.
bool ReadInt64Mark(const char* text, int64_t* out) {
    const size_t length = std::strlen(text);
    // Prefix and suffix take five characters each, so 11 is the shortest text with a digit between
    // them; "@i64@$i64$" has 10 and stays a plain string.
    if (length < 11 || std::strncmp(text, "@i64@", 5) != 0 || std::strcmp(text + length - 5, "$i64$") != 0)
        return false;
    // strtoull reads a base-16 field as "%llx" does and stops at the "$" of
    // the suffix at the latest.
    *out = static_cast<int64_t>(std::strtoull(text + 5, nullptr, 16));
    return true;
}

// Reads the marked strings; false for a plain string.
bool ReadMarked(RValue* out, const char* text, bool int64Prefix) {
    // Most strings leave here. On false, out is untouched and the caller stores the text itself.
    if (text[0] != '@') return false;
    if (std::strncmp(text, "@ref ", 5) == 0) {
        // The prefix alone decides: a reference that cannot be resolved becomes undefined and not
        // the original text.
        JSON_ParseRef(out, text);
        return true;
    }
    int64_t marked = 0;
    if (int64Prefix && ReadInt64Mark(text, &marked)) {
        out->v64 = marked;
        out->flags = 0;
        out->kind = KIND_INT64;
        return true;
    }
    double special;
    // Whole texts are compared, so a string that merely begins with one of these marks stays a
    // string.
    if (std::strcmp(text, "@@nan$$") == 0) special = std::nan("");
    else if (std::strcmp(text, "@@infinity$$") == 0) special = INFINITY;
    else if (std::strcmp(text, "@@-infinity$$") == 0) special = -INFINITY;
    else return false;
    out->val = special;
    out->flags = 0;
    out->kind = KIND_NUMBER;
    return true;
}

void SetNumber(RValue* out, double d) {
    // Overwrites without freeing, so out must not own anything when this is called.
    out->val = d;
    out->flags = 0;
    out->kind = KIND_NUMBER;
}

void ObjectToStruct(RValue* out, json_object* object) {
    RValue_NewStruct(out);
    InitPlainStruct(out);
    CObjectBase::SetConstructorName(out->pObj, "___struct___");
    json_object_object_foreach(object, name, member) {
        RValue value;
        RValue_SetUndefined(&value);
        // Members are converted, and revived, before the struct that holds them.
        JSON_ToValue(&value, name, member);
        out->pObj->SetVarValue(name, &value, 0);
        // The local is released once SetVarValue has stored the member.
        RValue_Free(&value);
    }
}

void ArrayToValue(RValue* out, json_object* array) {
    int64_t length = static_cast<int64_t>(json_object_array_length(array));
    RValueArray* result = Array_New(static_cast<int32_t>(length));
    // The array belongs to out before its elements are made, so it is not lost if a reviver throws
    // on the way.
    Array_SetResult(*out, result);
    // From the last element to the first, which is also the order in which a reviver gets to see
    // them.
    for (int64_t i = length - 1; i >= 0; --i) {
        RValue value;
        RValue_SetUndefined(&value);
        JSON_ToValue(&value, IndexKey(i).text, json_object_array_get_idx(array, static_cast<size_t>(i)));
        RValue* cell = &out->pArray->m_pArray[i];
        // The cell's old content goes first. The new value is then moved in, which is why it is
        // not freed here.
        RValue_Free(cell);
        *cell = value;
    }
}

}  // namespace

void JSON_ParseRef(RValue* out, const char* text) {
    // Set first, so the early returns below leave undefined behind. The old content of out is not
    // freed.
    RValue_SetUndefined(out);
    // Skips "@ref ", which the caller must have checked.
    const char* name = text + 5;
    const char* open = std::strchr(name, '(');
    if (!open) return;
    std::string typeName(name, static_cast<size_t>(open - name));
    const char* close = std::strchr(open + 1, ')');
    // For "x(12)" the type name is x and the argument 12. Without a closing parenthesis the rest
    // of the text is the argument.
    std::string argument = close ? std::string(open + 1, static_cast<size_t>(close - open - 1)) : std::string(open + 1);
    int32_t type = RefType_FromName(typeName.c_str());
    if (type == -1) return;
    uint32_t family = static_cast<uint32_t>(type) >> 24;
    int32_t index = -1;
    if (family == 1) {
        int32_t kind = -1;
        index = Asset_FindIndexByName(argument.c_str(), &kind);
        // The name must belong to an asset of the kind the reference states; one found under
        // another kind is refused.
        if (index < 0 || kind != (type & 0xFF)) return;
    } else if (family == 2 || family == 4 || family == 8) {
        char* end = nullptr;
        long long parsed = std::strtoll(argument.c_str(), &end, 10);
        // *end refuses "12abc". An empty argument needs its own test, because strtoll then stops
        // at the terminator and looks finished. A number too long for 64 bits is clamped by
        // strtoll and falls to the range test.
        if (argument.empty() || *end || parsed < INT32_MIN || parsed > INT32_MAX) return;
        index = static_cast<int32_t>(parsed);
    } else {
        return;
    }
    // A well-formed reference to something that does not exist now is read as undefined.
    if (!RefValue_IsLive(type, index)) return;
    out->v64 = RefType_Encode(type, static_cast<uint32_t>(index));
    out->flags = 0;
    out->kind = KIND_REF;
}

void JSON_ToValue(RValue* out, const char* key, json_object* json) {
    // out must hold a valid value on entry, since its content is released here.
    RValue_Free(out);
    RValue_SetUndefined(out);
    // json-c holds a JSON null as a null pointer, so json has to be tested before its type is
    // asked.
    switch (json ? json_object_get_type(json) : json_type_null) {
    case json_type_null: break;
    case json_type_boolean:
        SetNumber(out, json_object_get_boolean(json) ? 1.0 : 0.0);
        // The state lies in the double field, so changing the kind after SetNumber is enough.
        out->kind = KIND_BOOL;
        break;
    case json_type_double: SetNumber(out, json_object_get_double(json)); break;
    case json_type_int: {
        int64_t i = json_object_get_int64(json);
        // Both limits are exclusive: 2147483647 becomes a number, while 2147483648 and also
        // -2147483648 become an int64.
        if (i > -2147483648LL && i < 2147483648LL) {
            SetNumber(out, static_cast<double>(i));
        } else {
            out->v64 = i;
            out->flags = 0;
            out->kind = KIND_INT64;
        }
        break;
    }
    case json_type_object: ObjectToStruct(out, json); break;
    case json_type_array: ArrayToValue(out, json); break;
    case json_type_string: {
        const char* text = json_object_get_string(json);
        if (g_Json.rawStrings || !ReadMarked(out, text, true)) RValue_InitString(out, text);
        break;
    }
    }
    // By now the contents of a container have been converted and revived, so the reviver runs from
    // the leaves up and meets the root last, under the key "".
    if (!IsCallable(&g_Json.reviver)) return;
    RValue args[2];
    RValue_InitString(&args[0], key ? key : "");
    args[1] = *out;  // moved into the call
    // Ownership has passed to args[1]. Without this reset the call's result slot and the argument
    // would both claim the value.
    RValue_SetUndefined(out);
    RValue function;
    // A copy, because a JSON built-in called from the reviver replaces the one in g_Json while it
    // runs.
    RValue_Copy(&function, &g_Json.reviver);
    try {
        JS_CallFunctionValue(reinterpret_cast<CInstance*>(g_pGlobal), out, &function, 2, args);
    } catch (...) {
        RValue_Free(&args[0]);
        RValue_Free(&args[1]);
        RValue_Free(&function);
        throw;
    }
    RValue_Free(&args[0]);
    RValue_Free(&args[1]);
    RValue_Free(&function);
}

// ---------------------------------------------------------------------------
// Data structures

namespace {

void ScalarToDsValue(json_object* json, RValue* out) {
    // out is treated as fresh storage; nothing in it is freed.
    RValue_SetUndefined(out);
    switch (json ? json_object_get_type(json) : json_type_null) {
    // The data structures get 1 or 0 here, where JSON_ToValue would make a boolean.
    case json_type_boolean: SetNumber(out, json_object_get_boolean(json) ? 1.0 : 0.0); break;
    case json_type_double: SetNumber(out, json_object_get_double(json)); break;
    case json_type_int: SetNumber(out, json_object_get_int(json)); break;
    case json_type_string: {
        const char* text = json_object_get_string(json);
        // Marks are read regardless of the raw switch, which concerns JSON_ToValue alone.
        if (!ReadMarked(out, text, true)) RValue_InitString(out, text);
        break;
    }
    default: break;
    }
}

// Declared ahead because DsValue and NewDsList call each other for nested arrays.
int32_t NewDsList(json_object* array);

// The data-structure form of a JSON value: marked indexes of new maps and
// lists for objects and arrays.
void DsValue(json_object* json, RValue* out) {
    json_type type = json ? json_object_get_type(json) : json_type_null;
    if (type == json_type_object) {
        SetNumber(out, JSON_NewDsMap(json));
        // The mark has to be added after SetNumber, which sets the kind anew and would wipe it.
        out->kind |= DS_MARK_MAP;
    } else if (type == json_type_array) {
        SetNumber(out, NewDsList(json));
        out->kind |= DS_MARK_LIST;
    } else {
        ScalarToDsValue(json, out);
    }
}

void ArrayToDsList(json_object* array, CDS_List* list) {
    size_t length = json_object_array_length(array);
    for (size_t i = 0; i < length; ++i) {
        RValue value;
        DsValue(json_object_array_get_idx(array, i), &value);
        list->Add(&value);
        // Keeps a record of the nested map or list in the outer list; plain values need none.
        if (value.kind & DS_MARKS) DS_NestedLinks_Record(&list->m_nested, &value);
        RValue_Free(&value);
    }
}

int32_t NewDsList(json_object* array) {
    // Held from choosing the index until the list is filled, so no other thread holding this lock
    // can come between.
    DS_LockGuard lock;
    int32_t index = DS_ListNewIndex();
    auto* list = new CDS_List();
    // The list is in its slot before its elements are converted, since a nested array asks for an
    // index of its own during that step.
    g_DSLists.m_entries[index] = list;
    ArrayToDsList(array, list);
    return index;
}

}  // namespace

void JSON_ObjectToDsMap(json_object* object, CDS_Map* map) {
    json_object_object_foreach(object, name, member) {
        RValue key, value;
        RValue_InitString(&key, name);
        DsValue(member, &value);
        // The nested link is recorded only when Add accepted the pair.
        if (map->Add(&key, &value) && (value.kind & DS_MARKS)) map->RecordNested(&value);
        RValue_Free(&key);
        RValue_Free(&value);
    }
}

int32_t JSON_NewDsMap(json_object* object) {
    DS_LockGuard lock;
    int32_t index = DS_NewMap();
    // Nested objects come back here through DsValue, and each gets a map of its own.
    JSON_ObjectToDsMap(object, DS_MapGet(index));
    return index;
}

// ---------------------------------------------------------------------------
// Engine entry points

json_object* JSON_Parse(const char* text, const char** error) {
    json_tokener* tokener = json_tokener_new_ex(JSON_MAX_DEPTH);
    // A length of -1 makes json-c take the text up to its terminator.
    json_object* root = json_tokener_parse_ex(tokener, text, -1);
    // Has to be read before the tokener that holds it is freed.
    json_tokener_error status = json_tokener_get_error(tokener);
    json_tokener_free(tokener);
    if (status != json_tokener_success) {
        json_object_put(root);
        if (error) *error = json_tokener_error_desc(status);
        return nullptr;
    }
    // The text "null" parses well and still gives a null root, so callers that must tell it from a
    // failure look at the error and not at the tree.
    if (error) *error = nullptr;
    return root;
}

bool JSON_ParseText(RValue* out, const char* text) {
    RValue_SetUndefined(out);
    // A missing text counts as success and gives undefined.
    if (!text) return true;
    const char* error = nullptr;
    JsonHold root(JSON_Parse(text, &error));
    // Tests the error, because a null root is also what the valid text "null" gives.
    if (error) return false;
    JSON_ToValue(out, "", root.get());
    return true;
}

void JSON_DsMapToText(int32_t mapIndex, char** text) {
    DS_LockGuard lock;
    CDS_Map* map = DS_MapGet(mapIndex);
    // An unknown index leaves the caller's text as it was.
    if (!map) return;
    JsonHold json(JSON_FromDsMap(map));
    // The written text belongs to the json-c object, so it is duplicated before the holder
    // releases the tree.
    const char* written = json_object_to_json_string_ext(json.get(), JSON_C_TO_STRING_SPACED);
    // The old text is freed here, so *text must be null or a block of the MemoryManager.
    MemoryManager::Free(*text);
    *text = MemoryManager::StrDup(written);
}

int32_t JSON_TextToDsMap(const char* text, int32_t mapIndex) {
    if (!text) return -1;
    JsonHold root(JSON_Parse(text, nullptr));
    if (!root.get() || json_object_get_type(root.get()) != json_type_object) return -1;
    DS_LockGuard lock;
    // A negative index asks for a new map, and its index is the answer.
    if (mapIndex < 0) return JSON_NewDsMap(root.get());
    if (CDS_Map* map = DS_MapGet(mapIndex)) JSON_ObjectToDsMap(root.get(), map);
    // Also reached after an existing map was filled, so -1 does not mean failure when the caller
    // named a map.
    return -1;
}

// The same check as handle_parse's, so both conversions accept the same
// references.
bool RefValue_IsLive(int32_t type, int32_t index) { return RefType_HandleExists(static_cast<uint32_t>(type), index); }

int32_t Asset_FindIndexByName(const char* name, int32_t* type) {
    // A local receives the kind, so that the caller's type can be set to -1 whenever no asset is
    // found.
    int kind = -1;
    int index = Asset_FindByName(name, &kind);
    *type = index < 0 ? -1 : kind;
    return index;
}

// ---------------------------------------------------------------------------
// Built-ins

namespace {

// The text of a tree in the plain or pretty form, as the result.
void SetText(RValue& result, json_object* json, bool pretty) {
    // The text lives inside the tree, so the result must be made from it while the caller still
    // holds the tree.
    const char* text = json_object_to_json_string_ext(json, pretty ? JSON_C_TO_STRING_PRETTY : JSON_C_TO_STRING_PLAIN);
    RValue_Free(&result);
    RValue_InitString(&result, text);
}

}  // namespace

void F_JsonStringify(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    if (argc < 1) {
        RuntimeError_Printf("json_stringify expects a parameter");
        return;
    }
    bool pretty = argc > 1 && QBGetBool(argc, args, 1);
    // From here the replacer is this call's own; when json_stringify is called from within a
    // replacer, the outer one is put back at the end.
    StateScope state;
    if (argc > 2) RValue_Copy(&g_Json.replacer, &args[2]);
    // The text is complete before the old result is released, so an exception from a replacer
    // leaves the result untouched.
    const std::string text = JSON_WriteText(&args[0], pretty ? JSON_C_TO_STRING_PRETTY : JSON_C_TO_STRING_PLAIN);
    RValue_Free(&result);
    RValue_InitString(&result, text.c_str());
}

void F_JsonParse(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    if (argc < 1 || KindOf(args[0]) != KIND_STRING) {
        RuntimeError_Printf("json_parse : expects a string argument");
        return;
    }
    StateScope state;
    if (argc > 1 && KindOf(args[1]) != KIND_UNDEFINED) RValue_Copy(&g_Json.reviver, &args[1]);
    if (argc > 2) g_Json.rawStrings = QBGetBool(argc, args, 2);
    const char* error = nullptr;
    JsonHold root(JSON_Parse(TextOf(&args[0]), &error));
    // Decided by the error, so that the text "null" is accepted and gives undefined.
    if (error) {
        RuntimeError_Printf("JSON parse error : %s", error);
        return;
    }
    RValue value;
    RValue_SetUndefined(&value);
    JSON_ToValue(&value, "", root.get());
    RValue_Free(&result);
    // Moved into the result, so the local is not freed.
    result = value;
}

void F_JsonEncode(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    RValue_Free(&result);
    // Set ahead of the lookup: an index without a map answers this empty string.
    RValue_InitString(&result, "");
    int32_t index = QBGetInt32(argc, args, 0);
    bool pretty = argc > 1 && QBGetBool(argc, args, 1);
    // Installs an empty state, so the map is written without a replacer even when this runs inside
    // one.
    StateScope state;
    DS_LockGuard lock;
    CDS_Map* map = DS_MapGet(index);
    if (!map) return;
    JsonHold json(JSON_FromDsMap(map));
    SetText(result, json.get(), pretty);
}

void F_JsonDecode(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    JsonHold root;
    const RValue* argument = QBGetArgument(argc, args, 0);
    if (KindOf(*argument) == KIND_STRING && argument->pRefString && argument->pRefString->m_text) {
        const char* text = argument->pRefString->m_text;
        root.reset(JSON_Parse(text, nullptr));
        if (!root || json_object_get_type(root.get()) != json_type_object) {
            // Another kind goes under "default"; a text that does not parse
            // (or is null) goes there whole, as a string.
            json_object* wrapped = root ? root.release() : json_object_new_string(text);
            // The parsed tree was released from root just above; otherwise this reset would free
            // it before it could be wrapped. "[1,2]" thus gives a map whose "default" is a list,
            // and "hello" one whose "default" is that text.
            root.reset(json_object_new_object());
            json_object_object_add(root.get(), "default", wrapped);
        }
    } else {
        root.reset(json_object_new_object());
        // An argument that is not a string is taken as a number: 5 gives a map with 5 under
        // "default".
        json_object_object_add(root.get(), "default", json_object_new_double(QBGetReal(argc, args, 0)));
    }
    // No StateScope is needed, because the data-structure conversion reads nothing from g_Json.
    int32_t index = JSON_NewDsMap(root.get());
    RValue_Free(&result);
    result = DS_MakeHandle(REFTYPE_DS_MAP, index);
}
