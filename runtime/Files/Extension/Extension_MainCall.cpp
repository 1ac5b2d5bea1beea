// Extension calls: the external function table of native entry points with
// their declared types, the native route (arguments converted to numbers and
// texts and passed through a call of the declared shape), and the
// platform-class route through the extension bridge.
//
// Sections: library services; the external function table; native calls;
// platform-class calls.
#include "Extension/Extension_Class.h"
#include "Extension/Extension_Main.h"

#include "Code/Code_FunctionArgs.h"
#include "Code/Code_MainConvert.h"
#include "Base/Code_Value.h"
#include "Base/Debug_Console.h"
#include "IO/iPad/ExtensionBridge.h"
#include "MemoryManager.h"
#include "Base/Run_Async.h"
#include "Base/Run_Options.h"
#include "Support/Support_Data_StructuresMap.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

// ---------------------------------------------------------------------------
// Library services: this platform loads no native library.

void* Library_Open(const char*, char*, int32_t) { return nullptr; }
void Library_ResolvePath(const char*, char*, int32_t) {}
// With no symbol to be had, Extension_Define enters nothing, so on this platform the table's count
// stays 0 and Extension_CallFunction ends at its range check with the answer 0.
void* Library_FindSymbol(void*, const char*, int32_t*, int32_t, const int32_t*) { return nullptr; }
void Library_Close(void*) {}

// ---------------------------------------------------------------------------
// The external function table

namespace {

// Entries of this convention take the RValues as they are. Lower values go through the number and
// text slots, and higher ones are refused by Extension_CallFunction.
constexpr int32_t kConventionBuiltin = 2;

// One native entry point with its declared types. The record owns both name copies, while the
// library handle is shared with the other entries of the same library and turns null once that
// library is released.
struct ExternalFunction {
    char* libraryName;
    void* library;
    char* functionName;
    void* entry;
    int32_t convention;
    // Between 0 and 16: Extension_Define refuses more and stores a negative count as 0.
    int32_t argc;
    // Nonzero marks a text argument. Only the first argc flags are written, and with more than
    // four arguments they are all 0.
    int32_t stringFlags[EXTENSION_ARGUMENT_SLOTS];
    int32_t returnsString;
};

// Callers hold positions in this array as function indices, so entries are neither moved nor
// removed one by one. The array holds pointers, so growing it leaves the records where they are.
struct ExternalTable {
    ExternalFunction** entries = nullptr;
    int32_t capacity = 0;
    int32_t count = 0;
};

ExternalTable s_table;

// Makes room for five entries beyond the current count: the first call gives 5 slots, and the
// sixth entry (count 5) brings 10.
void Grow() {
    const int32_t capacity = s_table.count + 5;
    auto** entries = static_cast<ExternalFunction**>(
        MemoryManager::Alloc(sizeof(ExternalFunction*) * static_cast<size_t>(capacity), __FILE__, __LINE__, true));
    // On the first growth there is no old array, and memcpy must not be given a null source.
    if (s_table.entries != nullptr)
        std::memcpy(entries, s_table.entries, sizeof(ExternalFunction*) * static_cast<size_t>(s_table.count));
    MemoryManager::Free(s_table.entries);
    s_table.entries = entries;
    s_table.capacity = capacity;
}

// The engine services a native library receives when it registers callbacks.
int32_t AddKeyString(int32_t map, const char* key, const char* value) {
    // Answers 0 without storing when the key is null or no map has that id, so a native library
    // can tell a lost entry from a stored one.
    if (key == nullptr || DS_MapGet(map) == nullptr) return 0;
    DS_MapPutString(map, key, value);
    return 1;
}
using RegisterCallbacksFn = void (*)(void*, void*, void*, void*);

}  // namespace

// The names go before the record that holds their pointers. Indices handed out earlier mean
// nothing afterwards; calls with them answer 0 because the count is 0.
void Extension_FreeExternalTable() {
    for (int32_t i = 0; i < s_table.count; ++i) {
        ExternalFunction* entry = s_table.entries[i];
        if (entry == nullptr) continue;
        MemoryManager::Free(entry->libraryName);
        MemoryManager::Free(entry->functionName);
        MemoryManager::Free(entry);
    }
    MemoryManager::Free(s_table.entries);
    s_table.entries = nullptr;
    s_table.capacity = s_table.count = 0;
}

int32_t Extension_ExternalCount() { return s_table.count; }

// Looks for an entry with the same library and function name, and resolves and appends a new one
// only when there is none. The declared types are then written in both cases, so a repeated
// definition changes the argument count, flags and result type but keeps the entry's index,
// address and convention.
int32_t Extension_Define(void* library, const char* libraryName, const char* functionName, int32_t convention,
                         int32_t argc, const int32_t* stringFlags, int32_t returnsString) {
    if (library == nullptr) return -1;
    if (libraryName == nullptr) libraryName = "";
    if (functionName == nullptr) functionName = "";
    if (argc > EXTENSION_MAX_ARGUMENTS) {
        DebugConsole->Output("ERROR :: Extension function %s has too many parameters (limit 16) - has %d\n",
                             functionName, argc);
        return -1;
    }
    const int32_t declared = argc < 0 ? 0 : argc;
    // Mixed shapes double with each argument: four arguments make 16 of them, sixteen would make
    // 65536. Beyond four, therefore, only all-number declarations are accepted, which need one
    // shape per count.
    if (declared > 4) {
        for (int32_t i = 0; i < declared; ++i) {
            // A null flag array counts as numbers throughout, here and where the flags are stored
            // below.
            if (stringFlags != nullptr && stringFlags[i] != 0) {
                DebugConsole->Output(
                    "ERROR :: Extension function %s has more than 4 parameters and they are not all numbers\n",
                    functionName);
                return -1;
            }
        }
    }
    int32_t index = -1;
    for (int32_t i = 0; i < s_table.count; ++i) {
        const ExternalFunction* entry = s_table.entries[i];
        if (entry != nullptr && std::strcmp(entry->libraryName, libraryName) == 0 &&
            std::strcmp(entry->functionName, functionName) == 0) {
            index = i;
            break;
        }
    }
    if (index < 0) {
        // Runs before the symbol lookup, so a failed lookup can leave a larger array but the same
        // count.
        if (s_table.count >= s_table.capacity) Grow();
        // The convention goes in by address: the lookup may replace it, and the new record stores
        // whatever it holds afterwards.
        void* entry = Library_FindSymbol(library, functionName, &convention, declared, stringFlags);
        if (entry == nullptr) {
            if (stringFlags == nullptr) return -1;
            std::string list;
            // Lists the flags for the log line; the flags 1, 0, 1 give "1, 0, 1".
            for (int32_t i = 0; i < declared && list.size() < 512; ++i) {
                if (i > 0) list += ", ";
                list += std::to_string(stringFlags[i]);
            }
            if (list.size() > 511) list.resize(511);
            LogConsole.Output("Could not find function \"%s\" in \"%s\" with argument types [%s].\n", functionName,
                              libraryName, list.c_str());
            return -1;
        }
        auto* made =
            static_cast<ExternalFunction*>(MemoryManager::Alloc(sizeof(ExternalFunction), __FILE__, __LINE__, true));
        made->library = library;
        made->libraryName = MemoryManager::StrDup(libraryName);
        made->functionName = MemoryManager::StrDup(functionName);
        made->convention = convention;
        made->entry = entry;
        // The new index is the old count, and the slot is filled on the next line before anything
        // can read it.
        index = s_table.count++;
        s_table.entries[index] = made;
    }
    ExternalFunction* entry = s_table.entries[index];
    entry->argc = declared;
    for (int32_t i = 0; i < declared; ++i) entry->stringFlags[i] = stringFlags != nullptr ? stringFlags[i] : 0;
    entry->returnsString = returnsString;
    // A function whose name contains this text anywhere is called at once, on each definition, and
    // is handed the engine's services. The test runs after the declared types are stored.
    if (std::strstr(functionName, "RegisterCallbacks") != nullptr && entry->entry != nullptr) {
        auto post = &PostAsyncEvent;
        auto create = &DS_MapCreateFromPairs;
        auto addNumber = &DS_MapAddNumberChecked;
        auto addString = &AddKeyString;
        // The order is the contract with the library: post an async event, create a map, add a
        // number, add a string.
        reinterpret_cast<RegisterCallbacksFn>(entry->entry)(
            reinterpret_cast<void*>(post), reinterpret_cast<void*>(create), reinterpret_cast<void*>(addNumber),
            reinterpret_cast<void*>(addString));
    }
    return index;
}

int32_t Extension_DefineInLibrary(const char* libraryName, const char* functionName, int32_t convention, int32_t argc,
                                  const int32_t* stringFlags, int32_t returnsString) {
    char path[1024] = {};
    void* library = Library_Open(libraryName, path, sizeof path);
    // A library that did not open arrives as null and makes this answer -1.
    return Extension_Define(library, libraryName, functionName, convention, argc, stringFlags, returnsString);
}

// Entries stay in the table so that other indices keep their meaning. The null library pointer is
// what Extension_CallFunction tests to answer 0 for them.
void Extension_FreeLibrary(const char* libraryName) {
    char path[1024] = {};
    Library_ResolvePath(libraryName, path, sizeof path);
    bool closed = false;
    for (int32_t i = 0; i < s_table.count; ++i) {
        ExternalFunction* entry = s_table.entries[i];
        if (entry == nullptr || entry->library == nullptr || std::strcmp(entry->libraryName, path) != 0) continue;
        // Entries of one library share its handle, so it is closed at the first match and merely
        // forgotten in the others.
        if (!closed) Library_Close(entry->library);
        closed = true;
        entry->library = nullptr;
    }
}

// ---------------------------------------------------------------------------
// Native calls

int32_t Extension_SignatureCode(int32_t argc, const int32_t* stringFlags, int32_t returnsString) {
    // Two arguments, a string then a number, with a string result give 2 + 10 * 2 + 100 * 1 = 122.
    // No arguments leave just the result digit, and the flags are then not read.
    int32_t code = returnsString ? 2 : 1;
    int32_t digit = 10;
    for (int32_t i = 0; i < argc && i < 4; ++i, digit *= 10) code += digit * (stringFlags[i] ? 2 : 1);
    return code;
}

namespace {

// One converted argument: its number slot and its text slot.
struct Slots {
    double numbers[EXTENSION_ARGUMENT_SLOTS];
    const char* texts[EXTENSION_ARGUMENT_SLOTS];
};

// What a native call answers: a number or a text.
struct NativeResult {
    double number = 0.0;
    const char* text = nullptr;
};

// Calls the entry with the shape its declared types give: each argument a
// double or a text pointer in order (2^n shapes for n arguments), the result
// a double or a text pointer.
template <class... Args>
void CallShape(const ExternalFunction& f, NativeResult* out, Args... args) {
    // Args holds exactly the double and const char* types gathered by DispatchMixed, so the cast
    // pointer has the declared parameter list. The real function must match it, since a call
    // through a wrong function type is undefined.
    if (f.returnsString)
        out->text = reinterpret_cast<const char* (*)(Args...)>(f.entry)(args...);
    else
        out->number = reinterpret_cast<double (*)(Args...)>(f.entry)(args...);
}

// Adds one argument per step and picks its type from the flag at run time. With N = 2 and the
// flags 1, 0 it appends texts[0], then numbers[1], and ends in CallShape with (const char*,
// double).
template <int N, class... Args>
void DispatchMixed(const ExternalFunction& f, const Slots& s, NativeResult* out, Args... args) {
    constexpr int i = sizeof...(Args);
    // This has to be decided at compile time: an ordinary if would make the compiler instantiate
    // ever longer argument lists.
    if constexpr (i == N) {
        CallShape(f, out, args...);
    } else if (f.stringFlags[i]) {
        DispatchMixed<N>(f, s, out, args..., s.texts[i]);
    } else {
        DispatchMixed<N>(f, s, out, args..., s.numbers[i]);
    }
}

template <size_t... I>
double CallNumeric(void* entry, const double* n, std::index_sequence<I...>) {
    return reinterpret_cast<double (*)(decltype(n[I])...)>(entry)(n[I]...);
}

// Gives each count a function of the same signature, which lets kNumeric hold them all in one
// array.
template <int N>
double DispatchNumeric(void* entry, const double* n) {
    return CallNumeric(entry, n, std::make_index_sequence<N>());
}

// Turns the run-time argument count into a template argument. Counts 0 to 4 get mixed shapes and 5
// to 16 go through the table; for other counts the answer keeps its defaults.
void Dispatch(const ExternalFunction& f, const Slots& s, NativeResult* out) {
    switch (f.argc) {
    case 0: DispatchMixed<0>(f, s, out); return;
    case 1: DispatchMixed<1>(f, s, out); return;
    case 2: DispatchMixed<2>(f, s, out); return;
    case 3: DispatchMixed<3>(f, s, out); return;
    case 4: DispatchMixed<4>(f, s, out); return;
    default: break;
    }
    using Numeric = double (*)(void*, const double*);
    // Position is the count minus 5, so the order matters: seven arguments use element 2,
    // DispatchNumeric<7>.
    static const Numeric kNumeric[] = {
        DispatchNumeric<5>,  DispatchNumeric<6>,  DispatchNumeric<7>,  DispatchNumeric<8>,
        DispatchNumeric<9>,  DispatchNumeric<10>, DispatchNumeric<11>, DispatchNumeric<12>,
        DispatchNumeric<13>, DispatchNumeric<14>, DispatchNumeric<15>, DispatchNumeric<16>,
    };
    if (f.argc >= 5 && f.argc <= EXTENSION_MAX_ARGUMENTS) out->number = kNumeric[f.argc - 5](f.entry, s.numbers);
}

// Kinds that are read with QBGetReal. An argument of another kind leaves its number slot at 0.
bool IsNumberKind(uint32_t kind) {
    return kind == KIND_NUMBER || kind == KIND_INT32 || kind == KIND_INT64 || kind == KIND_BOOL || kind == KIND_REF;
}

void SetNumber(RValue* result, double value) {
    // The old value has to be released while its kind is still intact; overwriting the kind first
    // would lose what it refers to.
    RValue_Free(result);
    result->val = value;
    result->flags = 0;
    result->kind = KIND_NUMBER;
}

}  // namespace

void Extension_CallFunction(CInstance* self, CInstance* other, int32_t index, int32_t argc, RValue* args,
                            RValue* result) {
    // Set before the checks, so each early return below answers 0.
    SetNumber(result, 0.0);
    // Also catches the -1 that Extension_GetNativeIndex gives for a function without an entry.
    if (index < 0 || index >= s_table.capacity || index >= s_table.count) return;
    const ExternalFunction* f = s_table.entries[index];
    if (f == nullptr || f->library == nullptr) return;
    // Such an entry reads the RValues itself, so the argument count is not compared with the
    // declared one, and the nativeCallsOff option further down does not stop it.
    if (f->convention == kConventionBuiltin) {
        using BuiltinFn = void (*)(RValue&, CInstance*, CInstance*, int, RValue*);
        reinterpret_cast<BuiltinFn>(f->entry)(*result, self, other, argc, args);
        return;
    }
    // The call's shape comes from the declared count, so a call with one argument to a function
    // declared with two is not made and answers 0.
    if (f->convention > kConventionBuiltin || argc != f->argc) return;
    if (g_RunnerOptions.nativeCallsOff) return;

    // Zeroed because arguments are stored by their actual kind but read by their declared type: a
    // string given for a declared number is passed as 0, and a number given for a declared text as
    // a null pointer.
    Slots slots{};
    for (int32_t i = 0; i < argc && i < EXTENSION_MAX_ARGUMENTS; ++i) {
        const uint32_t kind = KindOf(args[i]);
        if (IsNumberKind(kind)) slots.numbers[i] = QBGetReal(argc, args, i);
        if (kind == KIND_STRING) slots.texts[i] = args[i].pRefString ? args[i].pRefString->m_text : nullptr;
        else if (kind == KIND_PTR) slots.texts[i] = static_cast<const char*>(args[i].ptr);
    }
    NativeResult answer;
    Dispatch(*f, slots, &answer);
    // A null text becomes an empty string, so a function declared to return a string gives one in
    // any case.
    if (f->returnsString) RValue_SetString(result, answer.text != nullptr ? answer.text : "");
    else SetNumber(result, answer.number);
}

// ---------------------------------------------------------------------------
// Platform-class calls

void Extension_CallPlatformClass(CInstance*, CInstance*, int32_t id, int32_t argc, RValue* args, RValue* result) {
    const CExtensionFunction* function = Extension_GetFunction(id);
    // Tested before anything is written to the result, which is why an invalid id leaves it as it
    // was, unlike the native route.
    if (id < 0 || id > Extension_GetMaxId() || function == nullptr) {
        LogConsole.Output("Attempting to call extension function with invalid index %d with max %d\n", id,
                          Extension_GetMaxId());
        return;
    }
    // Only as many arguments as there are slots are converted and passed.
    const int32_t count = argc < 0 ? 0 : argc < EXTENSION_MAX_ARGUMENTS ? argc : EXTENSION_MAX_ARGUMENTS;
    // Only the first count slots are filled; the rest stay 0 and null. A call with 20 arguments
    // passes 16, and a negative count passes none.
    Slots slots{};
    for (int32_t i = 0; i < count; ++i) {
        const uint32_t kind = KindOf(args[i]);
        if (IsNumberKind(kind)) slots.numbers[i] = QBGetReal(argc, args, i);
        else if (kind == KIND_STRING) slots.texts[i] = QBGetString(argc, args, i);
        // A pointer is no text our methods could read: it arrives empty.
        else if (kind == KIND_PTR) slots.texts[i] = "";
    }
    // The defaults matter: a method that sets neither answer gives the number 0.
    double number = 0.0;
    const char* text = nullptr;
    const CExtension* owner = function->m_pOwner;
    // The call holds pointers to locals of this function, the slots as well as the two answers, so
    // they are good only until it returns. A function without an owner passes a null class name.
    ExtensionCall call{owner != nullptr ? owner->m_className : nullptr,
                       function->m_externalName,
                       id,
                       count,
                       slots.texts,
                       slots.numbers,
                       function->m_argumentTypes,
                       &number,
                       &text};
    Extension_InvokeMethod(call);
    // The text decides the result's type: once it is set, the number is ignored.
    if (text != nullptr) RValue_SetString(result, text);
    else SetNumber(result, number);
}
