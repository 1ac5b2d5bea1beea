// The compiled-code kit: names. Compiled code never knows a variable slot or
// a function id when it is built. Each name is declared once, where it is
// used, as a record that links itself into the compiled game's tables at
// start-up; zk::Describe gathers the tables into the compiled-game
// descriptor, whose records the runtime binds by name.
//
//   ZK_VARIABLE(mScore)          var::mScore, a user variable
//   ZK_BUILTIN_VARIABLE(x)       var::x, a built-in variable
//   ZK_FUNCTION(array_push)      fun::array_push, a built-in or extension function
//   ZK_INTERNAL_FUNCTION(This)   fun::This, the internal built-in "@@This@@"
//
// Declaring a name in several files gives one record (the declarations must
// agree). Compiled functions register themselves (ZK_KitCall.h).
#pragma once
#include "Code/Code_Function.h"
#include "Code/VM_ExecCompiled.h"
#include "Runner/Runner_FormCompiled.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace zk {

// The compiled game's innermost call frame; the runtime reaches it through
// the descriptor's call-frame chain address.
inline ScriptCallFrame* g_pCallFrames = nullptr;

namespace detail {

// A registration list in declaration order (records link themselves in at
// static initialisation; nothing is allocated).
template <class T>
struct Registry {
    T* first = nullptr;
    T* last = nullptr;
    int32_t count = 0;
    void Append(T* item) {
        (last ? last->m_next : first) = item;
        last = item;
        ++count;
    }
};

}  // namespace detail

class VariableName {
public:
    VariableName(const char* name, bool builtin) : m_record{name, -1}, m_builtin(builtin) {
        (builtin ? BuiltinList() : UserList()).Append(this);
    }
    VariableName(const VariableName&) = delete;
    VariableName& operator=(const VariableName&) = delete;

    int32_t Slot() const { return m_record.m_slot; }
    const char* Name() const { return m_record.m_name; }

    static detail::Registry<VariableName>& UserList() {
        static detail::Registry<VariableName> list;
        return list;
    }
    static detail::Registry<VariableName>& BuiltinList() {
        static detail::Registry<VariableName> list;
        return list;
    }

    CompiledVariable m_record;
    bool m_builtin;
    VariableName* m_next = nullptr;
};

class FunctionName {
public:
    explicit FunctionName(const char* name) : m_record{name, 0} { List().Append(this); }
    FunctionName(const FunctionName&) = delete;
    FunctionName& operator=(const FunctionName&) = delete;

    int32_t Id() const { return m_record.m_id; }
    const char* Name() const { return m_record.m_name; }

    static detail::Registry<FunctionName>& List() {
        static detail::Registry<FunctionName> list;
        return list;
    }

    CompiledFunctionName m_record;
    FunctionName* m_next = nullptr;
};

// One compiled function: its entry of the function table and its id cell. Its
// code index is provisional (registration order) until zk::Describe numbers
// the functions by name.
class Code {
public:
    Code(const char* name, CompiledScriptFunction function, bool constructor) : m_constructor(constructor) {
        m_entry.m_script = function;
        Register(name);
    }
    Code(const char* name, CompiledEventFunction function) {
        m_entry.m_event = function;
        Register(name);
    }
    Code(const Code&) = delete;
    Code& operator=(const Code&) = delete;

    const char* Name() const { return m_entry.m_name; }
    // The function's id: its script's id once bound.
    int32_t Id() const { return m_idCell.m_id; }
    int32_t CodeIndex() const { return m_codeIndex; }
    bool IsConstructor() const { return m_constructor; }
    CompiledScriptFunction Function() const { return m_entry.m_script; }

    static detail::Registry<Code>& List() {
        static detail::Registry<Code> list;
        return list;
    }

    CompiledIdCell m_idCell{};
    CompiledFunctionEntry m_entry{};
    int32_t m_codeIndex = 0;
    bool m_constructor = false;
    // A constructor's once-flag: the statics generation it made its static
    // methods in (0: not yet).
    mutable uint32_t m_staticsMade = 0;
    Code* m_next = nullptr;

private:
    void Register(const char* name) {
        m_codeIndex = List().count;
        m_idCell.m_name = name;
        m_idCell.m_id = FUNCTION_ID_SCRIPT_BASE + m_codeIndex;
        m_entry.m_name = name;
        m_entry.m_idCell = &m_idCell;
        List().Append(this);
    }
};

// Fills the descriptor from the registrations: the user variables first (the
// globals bound first), then the built-in variables; the function names; the
// function table in code-index order; the call-frame chain. The tables stay
// valid until the next call.
inline CompiledGameDescriptor* Describe(CompiledGameDescriptor* descriptor) {
    static CompiledVariable** variables = nullptr;
    static CompiledFunctionName** names = nullptr;
    static CompiledFunctionEntry* functions = nullptr;
    delete[] variables;
    delete[] names;
    delete[] functions;

    auto& users = VariableName::UserList();
    auto& builtins = VariableName::BuiltinList();
    variables = new CompiledVariable*[users.count + builtins.count + 1];
    int32_t n = 0;
    for (VariableName* v = users.first; v; v = v->m_next) variables[n++] = &v->m_record;
    for (VariableName* v = builtins.first; v; v = v->m_next) variables[n++] = &v->m_record;
    variables[n] = nullptr;
    // Unbound until the binding gives each name its slot (a slot left by an
    // earlier binding would be taken as given).
    for (int32_t i = 0; i < n; ++i) variables[i]->m_slot = -1;

    names = new CompiledFunctionName*[FunctionName::List().count + 1];
    n = 0;
    for (FunctionName* f = FunctionName::List().first; f; f = f->m_next) names[n++] = &f->m_record;
    names[n] = nullptr;

    // Code indexes follow the functions' names, not the order in which static
    // initialisation happened to register them: the packing tool and the game
    // are separate links, and both must number the functions alike.
    auto& codes = Code::List();
    std::vector<Code*> sorted;
    sorted.reserve(static_cast<size_t>(codes.count));
    for (Code* c = codes.first; c; c = c->m_next) sorted.push_back(c);
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const Code* a, const Code* b) { return std::strcmp(a->Name(), b->Name()) < 0; });
    codes.first = codes.last = nullptr;
    codes.count = 0;
    for (Code* c : sorted) {
        c->m_next = nullptr;
        c->m_codeIndex = codes.count;
        c->m_idCell.m_id = FUNCTION_ID_SCRIPT_BASE + c->m_codeIndex;
        codes.Append(c);
    }
    functions = new CompiledFunctionEntry[codes.count > 0 ? codes.count : 1];
    n = 0;
    for (Code* c = codes.first; c; c = c->m_next) functions[n++] = c->m_entry;

    descriptor->m_embeddedData = nullptr;
    descriptor->m_embeddedSize = 0;
    descriptor->m_globalCount = users.count;
    descriptor->m_userCount = users.count;
    descriptor->m_codeCount = codes.count;
    descriptor->m_variables = variables;
    descriptor->m_functionNames = names;
    descriptor->m_functions = functions;
    descriptor->m_callFrames = &g_pCallFrames;
    return descriptor;
}

}  // namespace zk

#define ZK_VARIABLE(name) \
    namespace var {       \
    inline ::zk::VariableName name{#name, false}; \
    }
#define ZK_BUILTIN_VARIABLE(name) \
    namespace var {               \
    inline ::zk::VariableName name{#name, true}; \
    }
#define ZK_FUNCTION(name) \
    namespace fun {       \
    inline ::zk::FunctionName name{#name}; \
    }
#define ZK_INTERNAL_FUNCTION(name) \
    namespace fun {                \
    inline ::zk::FunctionName name{"@@" #name "@@"}; \
    }
