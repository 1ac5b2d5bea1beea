// The script table: script resources and their lookups.
#include "Script/Script_Main.h"

#include "Code/Code_Function.h"
#include "Code/Code_MainObject.h"
#include "Code/VM_ExecCompiled.h"
#include "Base/Debug_Console.h"
#include "HashMapInt.h"
#include "Instance/ScriptObject.h"
#include "Instance/Instance_Object.h"
#include "MemoryManager.h"
#include "Base/Run_Main.h"
#include "Runner/Runner_FormCompiled.h"
#include "Code/Code_MainCodeObject.h"
#include "Base/VM_ExecError.h"
#include "Base/GameFile.h"
#include "Runner/Runner_FormInternal.h"
#include "Base/Runner_FormLayout.h"
#include "Base/Runner_FormView.h"

#include <cstdio>
#include <cstring>
#include <utility>

// Keeps the game's scripts in two parallel arrays, resources and copied names, and runs them by
// index or id. Script_Load fills the table through Script_Store, Script_Prepare then gives each
// script its bytecode object or compiled entry and runs the global-initialisation code, and after
// that Script_Run can call a script. Lookups by compiled function or code index scan the table
// once and remember the answer, misses included, so code that changes the table or a script's code
// must clear the matching cache. Pointers returned by the lookups belong to the table and end with
// ReleaseTable or with a store at the same index.
Script_Class** Script_Main_scripts = nullptr;
char** Script_Main_names = nullptr;
// One past the highest index stored since the table was last emptied, null entries included, so it
// is not a count of usable scripts.
int32_t Script_Main_number = 0;

namespace {

constexpr const char kScriptPrefix[] = "zkc_Script_";
// The size of the array includes its terminating zero, which must not take part in the prefix
// comparison.
constexpr size_t kScriptPrefixLength = sizeof kScriptPrefix - 1;

// Entries allocated in both arrays (at least the count).
int32_t s_capacity = 0;

// Robin Hood map from a compiled function's address to a script index (-1:
// no script has it), hashed as (address >> 8) + 1.
struct FunctionCache {
    struct Entry {
        uintptr_t key;
        int32_t value;
        int32_t hash;  // 0 marks an empty entry
    };
    Entry* entries = nullptr;
    int32_t capacity = 0;
    int32_t count = 0;

    // Drops the low eight bits, so different keys can share a hash: 0x1200 and 0x12FF both give
    // 0x13. Find therefore compares the key as well. A result of 0 is turned into 1, because 0
    // marks an empty entry.
    static int32_t HashOf(uintptr_t key) {
        auto hash = static_cast<int32_t>(((key >> 8) + 1) & 0x7FFFFFFF);
        return hash != 0 ? hash : 1;
    }
    // How far an entry sits from its home slot, counted around the end of the array. With capacity
    // 8, home 6 and index 1 this is (1 + 8 - 6) & 7 = 3. The mask works only because the capacity
    // is a power of two: it starts at 8 and doubles.
    int32_t Distance(int32_t index, int32_t hash) const { return (index + capacity - (hash & (capacity - 1))) & (capacity - 1); }

    // Null means the key was never cached, while an entry whose value is -1 means a scan was made
    // and found nothing. The pointer goes stale at the next Insert or Clear.
    const Entry* Find(uintptr_t key) const {
        if (!entries) return nullptr;
        int32_t hash = HashOf(key);
        int32_t mask = capacity - 1;
        for (int32_t index = hash & mask, steps = 0;; index = (index + 1) & mask, ++steps) {
            const Entry& e = entries[index];
            // Place would have given this slot to the wanted key if its resident is nearer home
            // than the steps already taken, so the search can stop before an empty entry.
            if (e.hash == 0 || Distance(index, e.hash) < steps) return nullptr;
            if (e.hash == hash && e.key == key) return &e;
        }
    }
    // Needs at least one empty entry, or the loop would not end; Insert sees to that by growing
    // first. It does not look for an equal key.
    void Place(Entry walker) {
        int32_t mask = capacity - 1;
        int32_t distance = 0;
        for (int32_t index = walker.hash & mask;; index = (index + 1) & mask, ++distance) {
            Entry& e = entries[index];
            if (e.hash == 0) {
                e = walker;
                return;
            }
            int32_t resident = Distance(index, e.hash);
            // The entry further from home keeps the slot, and the displaced one walks on with its
            // own distance. This order is what lets Find stop early.
            if (resident < distance) {
                std::swap(e, walker);
                distance = resident;
            }
        }
    }
    // Callers first make sure with Find that the key is absent, since a second copy would be added
    // and not replace the first.
    void Insert(uintptr_t key, int32_t value) {
        // The product is cut to a whole number: with capacity 8 the limit is 4, so the sixth
        // insert, made at count 5, doubles the array to 16.
        if (!entries || count > static_cast<int32_t>(capacity * 0.6)) {
            Entry* old = entries;
            int32_t oldCapacity = capacity;
            capacity = capacity ? capacity * 2 : 8;
            // The new array has to start zeroed, as hash 0 means empty. Changing the capacity
            // changes the home slots, so the old entries are placed again and not copied across.
            entries = static_cast<Entry*>(MM_CALLOC(static_cast<size_t>(capacity) * sizeof(Entry)));
            for (int32_t i = 0; i < oldCapacity; ++i)
                if (old[i].hash != 0) Place(old[i]);
            MM_FREE(old);
        }
        Place(Entry{key, value, HashOf(key)});
        ++count;
    }
    void Clear() {
        MM_FREE(entries);
        *this = FunctionCache{};
    }
};

FunctionCache s_functionCache;
// The same map from a code index to a script index.
FunctionCache s_codeIndexCache;

// The global-initialisation code objects and their count.
CCode** s_globalInit = nullptr;
int32_t s_globalInitCount = 0;

void ReleaseGlobalInit() {
    // Slots that Script_Prepare did not reach are null, and deleting null does nothing.
    for (int32_t i = 0; i < s_globalInitCount; ++i) delete s_globalInit[i];
    MM_FREE(s_globalInit);
    s_globalInit = nullptr;
    s_globalInitCount = 0;
}

// Empties the table and the caches that point into it.
void ReleaseTable() {
    // Runs over the capacity, not the count: every allocated slot holds null or an owned pointer,
    // because Script_Store clears the slots it adds.
    for (int32_t i = 0; i < s_capacity; ++i) {
        delete Script_Main_scripts[i];
        MM_FREE(Script_Main_names[i]);
    }
    MM_FREE(Script_Main_scripts);
    MM_FREE(Script_Main_names);
    Script_Main_scripts = nullptr;
    Script_Main_names = nullptr;
    Script_Main_number = 0;
    s_capacity = 0;
    s_functionCache.Clear();
    s_codeIndexCache.Clear();
    Script_ForgetStatics();
}

}  // namespace

// ---------------------------------------------------------------------------
// Script resources

Script_Class::Script_Class(const char* name) : m_pName(name) {}

// Only the code object and the copied source are owned. The compiled entry lies in the game's
// function table, and the static struct is not deleted here.
Script_Class::~Script_Class() {
    delete m_pCode;
    MM_FREE(m_pSource);
}

bool Script_Class::Load(const char* name, uint32_t word, const char* source) {
    delete m_pCode;
    MM_FREE(m_pSource);
    m_pCode = nullptr;
    m_pCompiled = nullptr;
    m_pStatic = nullptr;
    m_codeIndex = 0;
    m_pSource = nullptr;
    m_flags = 0;
    // The pointer is borrowed, so the text must outlive the script and also its static struct,
    // which takes the same pointer as its class name.
    m_pName = name;
    if (g_pCompiledGame != nullptr || g_CodeChunkPresent)
        m_codeIndex = static_cast<int32_t>(word);
    else if (source != nullptr)
        m_pSource = MemoryManager::StrDup(source);
    return true;
}

// Looks for something to run in a fixed order: a compiled function, then the file's bytecode, then
// a table entry without a function. Script_Run relies on the outcome: a code object is tried
// first, the compiled entry after it.
bool Script_Class::Prepare() {
    const CompiledGameDescriptor* game = g_pCompiledGame;
    if (!game) {
        if (!g_CodeChunkPresent || g_CodeCount <= 0) return false;
        delete m_pCode;
        // The whole code word: a constructor's bit 31 becomes the code
        // object's flag and keeps it off the global list.
        m_pCode = new CCode(m_codeIndex, false);
        s_codeIndexCache.Clear();
        return true;
    }
    // Without the constructor bit the index cannot be negative (0x80000005 becomes 5), so only the
    // upper bound needs a test.
    int32_t index = CodeIndex();
    if (index < game->m_codeCount && game->m_functions[index].m_script != nullptr) {
        m_pCompiled = &game->m_functions[index];
        // The lookup by function may have cached a miss for this entry.
        s_functionCache.Clear();
        return true;
    }
    // No compiled function: the file's bytecode for the entry, when it has one.
    FormCodeEntry entry;
    // Only the presence of an entry matters here; its contents are not used.
    if (!Form_GetCodeEntry(index, &entry)) {
        // An index inside the table is accepted even with a null function. Preparation then
        // succeeds, and Script_Run returns false when the script is called.
        if (index >= game->m_codeCount) return false;
        m_pCompiled = &game->m_functions[index];
        s_functionCache.Clear();
        return true;
    }
    delete m_pCode;
    m_pCode = new CCode(m_codeIndex, false);
    s_codeIndexCache.Clear();
    return true;
}

// Load clears the pointer, so a reloaded script gets a new struct on the next call.
CObjectBase* Script_Class::GetStatic() {
    if (!m_pStatic) {
        m_pStatic = Method_CreateObject();
        m_pStatic->m_class = m_pName;
    }
    return m_pStatic;
}

// ---------------------------------------------------------------------------
// The table

// The loader's traces go to the silent console.
void Script_Init() {
    if (Script_Main_scripts || Script_Main_names)
        DebugConsole->Output("Script_Init called with Script_Main_number %d\n", Script_Main_number);
    ReleaseTable();
}

void Script_Free() {
    // Written before the release, which sets both numbers to 0.
    DebugConsole->Output("Script_Free called with %d and global %d\n", Script_Main_number, s_globalInitCount);
    ReleaseTable();
    ReleaseGlobalInit();
}

int32_t Script_GlobalInitCount() { return s_globalInitCount; }

RValue* g_pScriptArguments = nullptr;
int32_t g_ScriptArgumentCount = 0;

bool Script_Load(uint8_t* body, uint32_t size, uint8_t*) {
    using namespace FormLayout;
    using FormView::U32;
    // The size is tested first, so that the count is read only from a chunk large enough to hold
    // it.
    if (size < kListCountSize || !FormView::CountFits(U32(body), kListEntrySize, size - kListCountSize)) {
        GameFile_Error("Damaged game file: script list count does not fit in its chunk (%u bytes)", size);
        return false;
    }
    const uint32_t count = U32(body);
    // Must be the same test as in Script_Class::Load: it decides whether an entry's second word is
    // a code index or the offset of source text.
    const bool byCode = g_pCompiledGame != nullptr || g_CodeChunkPresent;
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t offset = U32(body + kListCountSize + kListEntrySize * i);
        // A gap is stored as null, which keeps later scripts at their own indexes and removes a
        // script stored there before.
        if (offset == 0) {
            Script_Store(static_cast<int32_t>(i), nullptr);
            continue;
        }
        // The range is checked before any field of the entry is read. A failure here or in the
        // texts leaves the scripts stored so far in the table.
        if (!GameFile_CheckRange(offset, Scpt::EntrySize, "script entry")) return false;
        const uint8_t* entry = g_pGameFileBase + offset;
        bool ok = true;
        const char* name = GameFile_Text(U32(entry + Scpt::Name), "script name", &ok);
        const uint32_t word = U32(entry + Scpt::CodeIndex);
        const char* source = byCode ? nullptr : GameFile_Text(word, "script source", &ok);
        if (!ok) return false;
        auto* script = new Script_Class(name);
        script->Load(name, word, source);
        // The table owns the script from here on.
        Script_Store(static_cast<int32_t>(i), script);
    }
    // Entries past the chunk's count from an earlier store are not kept.
    return true;
}

bool Script_Prepare() {
    Method_GetPrototype();
    for (int32_t i = 0; i < Script_Main_number; ++i) {
        Script_Class* script = Script_GetByIndex(i);
        // Gaps in the table are skipped; the first script that cannot be prepared ends the whole
        // preparation.
        if (script == nullptr || script->Prepare()) continue;
        const char* last = g_LastErrorText && g_LastErrorText->m_text ? g_LastErrorText->m_text : "";
        RuntimeError_Printf("COMPILATION ERROR in Script: %s\n%s", script->m_pName ? script->m_pName : "", last);
        return false;
    }
    // Frees the objects of an earlier preparation before the pointer to them is overwritten.
    ReleaseGlobalInit();
    const int32_t count = g_GlobalInitCount > 0 ? g_GlobalInitCount : 0;
    if (count == 0) return true;
    s_globalInit = static_cast<CCode**>(MM_CALLOC(static_cast<size_t>(count) * sizeof(CCode*)));
    s_globalInitCount = count;
    auto* global = reinterpret_cast<CInstance*>(g_pGlobal);
    // A pending end of the game (room-change request -100) runs no more of them.
    for (int32_t i = 0; i < count && NewRoom != -100; ++i) {
        auto* code = new CCode(GameFile_ListEntry(g_pGlobalInitCodes, i), false);
        // Stored before it runs, so ReleaseGlobalInit can still delete it if execution leaves by
        // an exception.
        s_globalInit[i] = code;
        RValue result;
        result.v64 = 0;
        result.flags = 0;
        result.kind = KIND_UNSET;
        // The global object serves as both self and other. The outcome is not tested, so a failed
        // run does not make Script_Prepare return false.
        Code_Execute(global, global, code, &result, 0);
        RValue_Free(&result);
    }
    return true;
}

namespace {
// Puts the argument list of the call before back, also when the call ends in
// a script exception.
struct ArgumentScope {
    // Member initialisers run before the constructor's body, so these two hold the caller's
    // values. When a call with 3 arguments makes one with 1, the published count goes 3, 1, 3.
    RValue* m_saved = g_pScriptArguments;
    int32_t m_savedCount = g_ScriptArgumentCount;
    ArgumentScope(RValue* args, int32_t count) {
        g_pScriptArguments = args;
        g_ScriptArgumentCount = count;
    }
    ~ArgumentScope() {
        g_pScriptArguments = m_saved;
        g_ScriptArgumentCount = m_savedCount;
    }
};
}  // namespace

bool Script_Run(int32_t id, CInstance* self, CInstance* other, int32_t count, RValue* result, RValue* args) {
    if (id > 99999) id -= FUNCTION_ID_SCRIPT_BASE;
    Script_Class* script = Script_GetByIndex(id);
    if (script == nullptr || count < 0) return false;
    CCode* code = script->GetCode();
    // With no bytecode to run, the call counts as a success and leaves result and args untouched.
    if (code != nullptr &&
        (code->m_pCompiled != nullptr || code->m_pBytecode == nullptr || code->m_pBytecode->m_length == 0))
        return true;
    ArgumentScope scope(args, count);
    if (code != nullptr) {
        const bool ok = Code_Execute(self, other, code, result, count);
        if (!ok) {
            char text[1024];
            const char* last = g_LastErrorText && g_LastErrorText->m_text ? g_LastErrorText->m_text : "";
            // The index gets its base back (7 becomes 100007) for the lookup. Each failing script
            // puts its own line in front, so nested failures read from the outer call to the inner
            // one. Text beyond 1023 characters is cut off.
            std::snprintf(text, sizeof text, "In script %s:\n%s", Script_GetName(id + FUNCTION_ID_SCRIPT_BASE), last);
            RValue replaced;
            RValue_InitString(&replaced, text);
            // Released only after the new text has been built, because last points into the old
            // string. The new string is not freed here: the global takes it over.
            if (g_LastErrorText) RefString_Release(g_LastErrorText);
            g_LastErrorText = replaced.pRefString;
        }
        // A bytecode script consumes its arguments.
        for (int32_t i = 0; i < count; ++i) {
            RValue_Free(&args[i]);
            // Marks the value as empty after its release, so that the caller does not find a stale
            // reference in it. This happens after a failed run too.
            args[i].kind = KIND_UNSET;
        }
        return ok;
    }
    if (script->m_pCompiled == nullptr || script->m_pCompiled->m_script == nullptr) return false;
    // Compiled functions take an array of pointers to values, while args is an array of values.
    // With no arguments they get null.
    std::vector<RValue*> pointers(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) pointers[static_cast<size_t>(i)] = &args[i];
    script->m_pCompiled->m_script(self, other, *result, count, count ? pointers.data() : nullptr);
    return true;
}

void Script_CollectIds(std::vector<int32_t>* ids) {
    for (int32_t i = 0; i < Script_Main_number; ++i) ids->push_back(FUNCTION_ID_SCRIPT_BASE + i);
}

Script_Class* Script_FindByCodeIndex(int32_t codeIndex) {
    // Going through uint32_t prevents sign extension: an index with bit 31 set, such as
    // 0x80000005, keeps that value as a 64-bit key.
    auto key = static_cast<uintptr_t>(static_cast<uint32_t>(codeIndex));
    if (const FunctionCache::Entry* cached = s_codeIndexCache.Find(key)) return Script_GetByIndex(cached->value);
    int32_t found = -1;
    for (int32_t i = 0; i < Script_Main_number && found < 0; ++i) {
        Script_Class* script = Script_GetByIndex(i);
        if (script && script->GetCode() && script->GetCode()->m_index == codeIndex) found = i;
    }
    // A miss is cached as -1, which Script_GetByIndex turns into null. Making a code object or
    // storing a script must clear this cache, or the miss would stay.
    s_codeIndexCache.Insert(key, found);
    return Script_GetByIndex(found);
}

// Takes ownership of script, even for a negative index, where it is deleted at once. It must not
// be the resource already at that index, since that one is deleted before the new pointer is
// stored.
void Script_Store(int32_t index, Script_Class* script) {
    if (index < 0) {
        delete script;
        return;
    }
    if (index >= s_capacity) {
        // Grows to exactly what the index needs: from capacity 3, a store at 5 gives 6, and slots
        // 3 to 5 are set to null before anything reads or deletes them.
        int32_t capacity = index + 1;
        Script_Main_scripts = static_cast<Script_Class**>(
            MM_REALLOC(Script_Main_scripts, static_cast<size_t>(capacity) * sizeof(Script_Class*)));
        Script_Main_names =
            static_cast<char**>(MM_REALLOC(Script_Main_names, static_cast<size_t>(capacity) * sizeof(char*)));
        for (int32_t i = s_capacity; i < capacity; ++i) {
            Script_Main_scripts[i] = nullptr;
            Script_Main_names[i] = nullptr;
        }
        s_capacity = capacity;
    }
    delete Script_Main_scripts[index];
    MM_FREE(Script_Main_names[index]);
    Script_Main_scripts[index] = script;
    Script_Main_names[index] = script && script->m_pName ? MemoryManager::StrDup(script->m_pName) : nullptr;
    // Storing null past the end raises the count as well, so trailing gaps belong to the table.
    if (index >= Script_Main_number) Script_Main_number = index + 1;
    // A new entry may be what an earlier lookup missed.
    s_functionCache.Clear();
    s_codeIndexCache.Clear();
}

int32_t Script_Find(const char* name) {
    for (int32_t i = Script_Main_number - 1; i >= 0; --i) {
        const char* entry = Script_Main_names[i];
        if (entry != nullptr && std::strcmp(entry, name) == 0) return i;
    }
    return -1;
}

int32_t Script_FindIndex(const char* name) {
    char prefixed[1024];
    std::snprintf(prefixed, sizeof prefixed, "%s%s", kScriptPrefix, name);
    // Both spellings are tested in one backward pass, so the higher index wins whichever form it
    // has: "foo" at 2 and "zkc_Script_foo" at 5 give 100005.
    for (int32_t i = Script_Main_number - 1; i >= 0; --i) {
        const char* entry = Script_Main_names[i];
        if (entry != nullptr && (std::strcmp(entry, prefixed) == 0 || std::strcmp(entry, name) == 0))
            return FUNCTION_ID_SCRIPT_BASE + i;
    }
    return -1;
}

Script_Class* Script_GetByIndex(int32_t index) {
    // The lookups pass their -1 straight in and rely on getting null back.
    if (index < 0 || index >= Script_Main_number || index >= s_capacity || !Script_Main_scripts) return nullptr;
    return Script_Main_scripts[index];
}

int32_t Script_Count() { return Script_Main_number; }

bool Script_Exists(int32_t id) {
    if (id > 99999) id -= FUNCTION_ID_SCRIPT_BASE;
    return Script_GetByIndex(id) != nullptr;
}

const char* Script_GetName(int32_t id) {
    if (id > 99999) id -= FUNCTION_ID_SCRIPT_BASE;
    Script_Class* script = Script_GetByIndex(id);
    if (!script) return "<undefined>";
    const char* name = script->m_pName ? script->m_pName : "";
    // The result points into the script's own name and is not a copy.
    return std::strncmp(name, kScriptPrefix, kScriptPrefixLength) == 0 ? name + kScriptPrefixLength : name;
}

Script_Class* Script_FindByFunction(CompiledScriptFunction function) {
    auto key = reinterpret_cast<uintptr_t>(function);
    if (const FunctionCache::Entry* cached = s_functionCache.Find(key)) return Script_GetByIndex(cached->value);
    int32_t found = -1;
    for (int32_t i = 0; i < Script_Main_number && found < 0; ++i) {
        Script_Class* script = Script_GetByIndex(i);
        // Only scripts that Prepare has given a compiled entry can match, which is why Prepare
        // clears this cache when it sets one.
        if (script && script->m_pCompiled && script->m_pCompiled->m_script == function) found = i;
    }
    s_functionCache.Insert(key, found);
    return Script_GetByIndex(found);
}

// ---------------------------------------------------------------------------
// The method prototype

namespace {
CObjectBase* g_MethodPrototype = nullptr;
bool g_MakingMethodPrototype = false;
}  // namespace

CObjectBase* Method_GetPrototype() {
    // A call made while the prototype is under construction gets null instead of starting a second
    // one.
    if (g_MethodPrototype || g_MakingMethodPrototype) return g_MethodPrototype;
    // The prototype is a function object itself; while it is being made its
    // own constructor finds no prototype to link to.
    g_MakingMethodPrototype = true;
    auto* prototype = new CMethodObject(0, KIND_UNSET);
    prototype->m_prototype = nullptr;
    prototype->m_class = "[[Method]]";
    prototype->m_objectKind = OBJECT_KIND_PROTOTYPE;
    prototype->m_flags |= OBJECT_FLAG_ALIVE;
    prototype->m_getOwnProperty = JS_DefaultGetOwnProperty;
    // Published before the toString function is created, so a function object made from here on
    // can already find its prototype.
    g_MethodPrototype = prototype;
    g_MakingMethodPrototype = false;
    RValue member;
    member.pObj = JS_CreateNativeFunction(Method_ToString, 0, false);
    member.flags = 0;
    member.kind = KIND_OBJECT;
    prototype->SetVarValue("toString", &member, 6);
    // The prototype is held by a plain static pointer, so it is registered as a root to keep the
    // collector from freeing it.
    GC_AddRoot(prototype);
    return prototype;
}

// Only the pointer is dropped; the object itself is not deleted here.
void Method_ForgetPrototype() { g_MethodPrototype = nullptr; }
