// Extension descriptors: reading the EXTN chunk, binding the functions to
// ids and routes, and the lookups of the extension built-ins.
//
// Sections: reading the chunk; binding; lookups by name; option queries.
#include "Extension/Extension_Main.h"

#include "Code/Code_MainArray.h"
#include "Base/Code_Value.h"
#include "Code/VM_ExecCompiled.h"
#include "Extension/Extension_Class.h"
#include "Instance/Instance_Object.h"
#include "MemoryManager.h"
#include "Base/Run_Base64.h"
#include "Base/GameFile.h"
#include "Base/Runner_FormLayout.h"
#include "Base/Runner_FormView.h"
#include "Sequence/Sequence_Struct.h"
#include "Base/Function_Result.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

using namespace FormView;
namespace Extn = FormLayout::Extn;

// Extensions of this origin are left out by Extension_Bind: their functions get no table entries
// and do not count towards the highest id.
constexpr const char* kUnboundOrigin = "QuiboGames";

// The extensions vector owns the descriptors, while functionById only borrows pointers into them.
// Dropping the descriptors therefore means clearing the binding as well.
struct ExtensionState {
    std::vector<CExtension*> extensions;  // null for an empty slot
    int32_t maxId = 0;
    // Binding tables, maxId + 1 entries each.
    std::vector<CExtensionFunction*> functionById;
    std::vector<int32_t> routeById;
    std::vector<int32_t> nativeById;
};

// Lives until the process ends (no destructor runs at exit).
ExtensionState& s_state = *new ExtensionState();

// One entry remains for id 0, which keeps the rule that the tables hold maxId + 1 entries.
void ClearBinding() {
    s_state.maxId = 0;
    s_state.functionById.assign(1, nullptr);
    s_state.routeById.assign(1, EXTENSION_ROUTE_UNBOUND);
    s_state.nativeById.assign(1, -1);
}

void ClearTable() {
    for (CExtension* extension : s_state.extensions) delete extension;
    s_state.extensions.clear();
}

// ---------------------------------------------------------------------------
// Reading the chunk. Every offset is checked against the image before it is
// read; the first damage stops the read with one message.

class ChunkReader {
public:
    // Once false it stays false, and List, Record and Text then do nothing. Callers can so chain
    // several reads and test the flag once at the end.
    bool m_ok = true;

    // The count and entry offsets of a list at a file offset.
    bool List(uint32_t offset, const char* what, uint32_t* count, const uint8_t** entries) {
        if (!m_ok) return false;
        // Offset 0 means the list is absent and gets its own message in Fail; for a range failure
        // Fail only records the damage.
        if (offset == 0 || !GameFile_CheckRange(offset, 4, what)) return Fail(offset == 0, what);
        *count = U32(g_pGameFileBase + offset);
        // Computed in 64 bits, because a count of 0x40000000 times 4 would wrap to 0 in 32 bits
        // and pass as an empty list.
        if (!GameFile_CheckRange(uint64_t{offset} + 4, uint64_t{*count} * 4, what)) return m_ok = false;
        *entries = g_pGameFileBase + offset + 4;
        return true;
    }
    // A record of size bytes at a file offset.
    const uint8_t* Record(uint32_t offset, uint32_t size, const char* what) {
        if (!m_ok) return nullptr;
        if (!GameFile_CheckRange(offset, size, what)) {
            m_ok = false;
            return nullptr;
        }
        return g_pGameFileBase + offset;
    }
    // Copies the text a record field points at into *target.
    void Text(const uint8_t* field, const char* what, char** target) {
        if (!m_ok) return;
        const char* text = GameFile_Text(U32(field), what, &m_ok);
        // A text that fails leaves *target as it was.
        if (m_ok) Extension_SetText(target, text);
    }

private:
    bool Fail(bool missing, const char* what) {
        if (missing) GameFile_Error("Damaged game file: the extension chunk's %s is missing", what);
        m_ok = false;
        return false;
    }
};

// A function record has a fixed part followed by one 4-byte type per argument. The damage found
// here directly, such as a bad id, is reported by the return value and not by the reader's flag,
// so callers must test the result.
bool ReadFunction(ChunkReader& reader, uint32_t offset, CExtensionFunction* function) {
    const uint8_t* r = reader.Record(offset, Extn::FunctionSize, "extension function");
    if (r == nullptr) return false;
    reader.Text(r + Extn::FunctionName, "extension function name", &function->m_name);
    function->m_id = I32(r + Extn::Id);
    function->m_kind = I32(r + Extn::Kind);
    function->m_returnType = I32(r + Extn::ReturnType);
    reader.Text(r + Extn::ExternalName, "extension function external name", &function->m_externalName);
    const uint32_t count = U32(r + Extn::ArgumentCount);
    // Covers both texts read above, before the name is used in a message.
    if (!reader.m_ok) return false;
    // The limit also bounds the binding tables, which are sized by the highest id. Negative ids
    // pass here and are left unbound by Extension_Bind.
    if (function->m_id >= Extn::kIdLimit) {
        GameFile_Error("Damaged game file: extension function %s has id %d (ids stay below %d)",
                       function->m_name ? function->m_name : "", function->m_id, Extn::kIdLimit);
        return false;
    }
    // The full count must lie inside the file, even though only the first 16 types are kept.
    if (!GameFile_CheckRange(uint64_t{offset} + Extn::FunctionSize, uint64_t{count} * 4, "extension argument types"))
        return false;
    function->m_argumentCount = static_cast<int32_t>(count);
    // With 20 arguments m_argumentCount is 20 but 16 types are stored; GetArgumentType(17) then
    // answers number.
    const uint32_t kept = count < EXTENSION_MAX_ARGUMENT_TYPES ? count : EXTENSION_MAX_ARGUMENT_TYPES;
    for (uint32_t i = 0; i < kept; ++i)
        function->SetArgumentType(static_cast<int32_t>(i), I32(r + Extn::FunctionSize + 4 * i));
    return true;
}

bool ReadFile(ChunkReader& reader, uint32_t offset, CExtensionFile* file) {
    const uint8_t* r = reader.Record(offset, Extn::FileSize, "extension file");
    if (r == nullptr) return false;
    reader.Text(r + Extn::FileName, "extension file name", &file->m_fileName);
    reader.Text(r + Extn::FinalName, "extension finalisation name", &file->m_finalName);
    reader.Text(r + Extn::InitName, "extension initialisation name", &file->m_initName);
    file->m_kind = U32(r + Extn::FileKind);
    const uint32_t count = U32(r + Extn::FunctionCount);
    if (!reader.m_ok) return false;
    if (!GameFile_CheckRange(uint64_t{offset} + Extn::FileSize, uint64_t{count} * 4, "extension function list"))
        return false;
    // Sized only after the range check, so the number of descriptors allocated is bounded by the
    // offsets the file really holds.
    file->SetFunctionCount(static_cast<int32_t>(count));
    for (uint32_t k = 0; k < count; ++k) {
        const uint32_t at = U32(r + Extn::FileSize + 4 * k);
        // A missing function record is damage, unlike a zero offset in the file or option list,
        // which is passed over.
        if (at == 0) {
            GameFile_Error("Damaged game file: extension file %s lists a function without a record",
                           file->m_fileName ? file->m_fileName : "");
            return false;
        }
        if (!ReadFunction(reader, at, file->m_functions[k])) return false;
    }
    return true;
}

bool ReadExtension(ChunkReader& reader, uint32_t offset, CExtension* extension) {
    const uint8_t* r = reader.Record(offset, Extn::ExtensionSize, "extension");
    if (r == nullptr) return false;
    // Replaces the temporary origin the constructor made up.
    reader.Text(r + Extn::Origin, "extension origin", &extension->m_origin);
    reader.Text(r + Extn::Name, "extension name", &extension->m_name);
    reader.Text(r + Extn::Version, "extension version", &extension->m_version);
    reader.Text(r + Extn::ClassName, "extension class name", &extension->m_className);

    uint32_t count = 0;
    const uint8_t* entries = nullptr;
    if (!reader.List(U32(r + Extn::Files), "file list", &count, &entries)) return false;
    extension->SetFileCount(static_cast<int32_t>(count));
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t at = U32(entries + 4 * i);
        // A zero offset leaves the default descriptor in its slot. It has no file name, so
        // FileIsBound turns it down later.
        if (at != 0 && !ReadFile(reader, at, extension->m_files[i])) return false;
    }

    if (!reader.List(U32(r + Extn::Options), "option list", &count, &entries)) return false;
    extension->SetOptionCount(static_cast<int32_t>(count));
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t at = U32(entries + 4 * i);
        // The option keeps its slot without a name: lookups by name pass over it, but it still
        // counts in Extension_GetOptionCount.
        if (at == 0) continue;
        const uint8_t* o = reader.Record(at, Extn::OptionSize, "extension option");
        if (o == nullptr) return false;
        CExtensionOption* option = extension->m_options[i];
        reader.Text(o + Extn::OptionName, "extension option name", &option->m_name);
        reader.Text(o + Extn::OptionValue, "extension option value", &option->m_value);
        option->m_type = I32(o + Extn::OptionType);
    }
    // The last option's texts may have failed without being tested in the loop, so the flag
    // decides the result.
    return reader.m_ok;
}

}  // namespace

// Drops the previous table and binding before looking at the new chunk, so a failed load leaves no
// extensions at all. It only fills the descriptors; until Extension_Bind has run, every id answers
// as unbound.
bool Extension_Load(const uint8_t* body, uint32_t size) {
    ClearTable();
    ClearBinding();
    if (size < 4) {
        GameFile_Error("Damaged game file: the extension chunk (%u bytes) holds no count", size);
        return false;
    }
    const uint32_t count = U32(body);
    // The size test above keeps size - 4 from wrapping around. Each listed extension needs 4 bytes
    // of offset, so a chunk of 12 bytes has room for two.
    if (!CountFits(count, 4, size - 4)) {
        GameFile_Error("Damaged game file: the extension chunk lists %u extensions in %u bytes", count, size);
        return false;
    }
    s_state.extensions.assign(count, nullptr);
    ChunkReader reader;
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t at = U32(body + 4 + 4 * i);
        // The slot stays null, so that later extensions keep the index they have in the file.
        if (at == 0) continue;
        // Put into the table before it is read, so ClearTable also deletes a half-read extension
        // when the read fails.
        s_state.extensions[i] = new CExtension();
        if (!ReadExtension(reader, at, s_state.extensions[i])) {
            // Nothing of a damaged chunk stays.
            ClearTable();
            return false;
        }
    }
    return true;
}

// ---------------------------------------------------------------------------
// Binding

namespace {

// An extension without an origin counts as bound, as does one with a temporary origin; only an
// empty slot or the reserved origin is turned down.
bool IsBound(const CExtension* extension) {
    return extension != nullptr && (extension->m_origin == nullptr || std::strcmp(extension->m_origin, kUnboundOrigin) != 0);
}

// A file is bound unless it has no "." or its extension begins with "zkc".
bool FileIsBound(const CExtensionFile* file) {
    if (file->m_fileName == nullptr) return false;
    // The last dot decides, and the comparison covers three characters and minds case: "a.zkc.so"
    // is bound, while "a.zkc2" is not.
    const char* dot = std::strrchr(file->m_fileName, '.');
    return dot != nullptr && std::strncmp(dot + 1, "zkc", 3) != 0;
}

}  // namespace

// Works in two passes, since the tables need their final size before any entry is written: the
// first finds the highest id, the second opens each file's library and defines its functions.
// Running it again rebuilds the tables from the start.
void Extension_Bind() {
    int32_t maxId = 0;
    for (CExtension* extension : s_state.extensions) {
        if (!IsBound(extension)) continue;
        // Files that the second pass passes over count here too. Their ids lie inside the tables
        // and keep the unbound defaults.
        for (CExtensionFile* file : extension->m_files)
            for (CExtensionFunction* function : file->m_functions)
                if (function->m_id > maxId) maxId = function->m_id;
    }
    // Indexed directly by id, so the highest id needs one entry more: ids 3 and 7 give 8 entries,
    // and the gaps stay null, unbound and -1.
    const auto size = static_cast<size_t>(maxId) + 1;
    s_state.maxId = maxId;
    s_state.functionById.assign(size, nullptr);
    s_state.routeById.assign(size, EXTENSION_ROUTE_UNBOUND);
    s_state.nativeById.assign(size, -1);

    for (CExtension* extension : s_state.extensions) {
        if (!IsBound(extension)) continue;
        for (CExtensionFile* file : extension->m_files) {
            if (!FileIsBound(file)) continue;
            char path[1024] = {};
            // Opened once per file and shared by all its functions; the path is handed on with
            // each definition.
            void* library = Library_Open(file->m_fileName, path, sizeof path);
            for (CExtensionFunction* function : file->m_functions) {
                // Set before the id is tested, so a function with a negative id still knows its
                // extension.
                function->m_pOwner = extension;
                // A negative id has no place in the tables: it stays unbound.
                if (function->m_id < 0) continue;
                // If two functions share an id, the later one replaces the earlier in all three
                // tables.
                const auto id = static_cast<size_t>(function->m_id);
                int32_t flags[EXTENSION_ARGUMENT_SLOTS];
                // Only a declared string gives 1. Slots beyond the kept types read as numbers and
                // so give 0.
                for (int32_t i = 0; i < EXTENSION_ARGUMENT_SLOTS; ++i)
                    flags[i] = function->GetArgumentType(i) == EXTENSION_TYPE_STRING ? 1 : 0;
                const int32_t convention = function->m_kind == Extn::kConventionZeroKind ? 0 : 1;
                s_state.functionById[id] = function;
                s_state.nativeById[id] =
                    Extension_Define(library, path, function->m_externalName, convention, function->m_argumentCount,
                                     flags, function->m_returnType == EXTENSION_TYPE_STRING ? 1 : 0);
                // With this route Extension_Call hands the id itself to
                // Extension_CallPlatformClass and does not look up the native index.
                s_state.routeById[id] = EXTENSION_ROUTE_PLATFORM_CLASS;
            }
        }
    }
}

// Both have to go together, because the binding points at functions that the table has just
// deleted.
void Extension_Free() {
    ClearTable();
    ClearBinding();
}

int32_t Extension_GetMaxId() { return s_state.maxId; }

int32_t Extension_GetRoute(int32_t id) {
    // Tested against the table and not against maxId: the tables are empty until the first load or
    // bind, when maxId is already 0.
    if (id < 0 || static_cast<size_t>(id) >= s_state.routeById.size()) return EXTENSION_ROUTE_UNBOUND;
    return s_state.routeById[static_cast<size_t>(id)];
}

int32_t Extension_GetNativeIndex(int32_t id) {
    if (id < 0 || static_cast<size_t>(id) >= s_state.nativeById.size()) return -1;
    return s_state.nativeById[static_cast<size_t>(id)];
}

// The pointer is borrowed and lasts until the next Extension_Load or Extension_Free. Null also
// stands for an id inside the range that no function took.
CExtensionFunction* Extension_GetFunction(int32_t id) {
    if (id < 0 || static_cast<size_t>(id) >= s_state.functionById.size()) return nullptr;
    return s_state.functionById[static_cast<size_t>(id)];
}

int32_t Extension_GetCount() { return static_cast<int32_t>(s_state.extensions.size()); }

// Null means either an index out of range or an empty slot, so callers must test the result even
// for a valid index.
CExtension* Extension_Get(int32_t index) {
    if (index < 0 || index >= Extension_GetCount()) return nullptr;
    return s_state.extensions[static_cast<size_t>(index)];
}

// Returns false for an id that is out of range or unbound, without touching result; true says only
// that the call was passed on.
bool Extension_Call(CInstance* self, CInstance* other, int32_t id, int32_t argc, RValue* args, RValue* result) {
    if (id < 0 || id > s_state.maxId) return false;
    switch (Extension_GetRoute(id)) {
    case EXTENSION_ROUTE_PLATFORM_CLASS: Extension_CallPlatformClass(self, other, id, argc, args, result); return true;
    case EXTENSION_ROUTE_NATIVE:
        Extension_CallFunction(self, other, Extension_GetNativeIndex(id), argc, args, result);
        return true;
    default: return false;
    }
}

// ---------------------------------------------------------------------------
// Lookups by name

int32_t Extension_FindFunctionId(const char* name) {
    if (name == nullptr) return -1;
    for (CExtension* extension : s_state.extensions) {
        if (extension == nullptr) continue;
        // The first function of the name settles an extension. If its id is negative the search
        // goes on with the next extension, not with a later namesake in the same one. Unbound
        // extensions are searched too, so the id returned may have no route.
        const CExtensionFunction* found = nullptr;
        for (CExtensionFile* file : extension->m_files) {
            for (CExtensionFunction* function : file->m_functions) {
                if (function->m_name != nullptr && std::strcmp(function->m_name, name) == 0) {
                    found = function;
                    break;
                }
            }
            // The inner break leaves only the function loop; this one ends the search through the
            // files.
            if (found) break;
        }
        if (found != nullptr && found->m_id >= 0) return found->m_id;
    }
    return -1;
}

// The index counts empty slots, so it can be passed straight to Extension_Get. Of two extensions
// with one name the first is found.
int32_t Extension_FindIndex(const char* name) {
    if (name == nullptr) return -1;
    for (int32_t i = 0; i < Extension_GetCount(); ++i) {
        const CExtension* extension = s_state.extensions[static_cast<size_t>(i)];
        if (extension != nullptr && extension->m_name != nullptr && std::strcmp(extension->m_name, name) == 0)
            return i;
    }
    return -1;
}

// ---------------------------------------------------------------------------
// Option queries

namespace {

// Result is released and made undefined before the look-up, so every query that returns early
// answers undefined. It must hold a valid value on entry.
CExtension* Queried(int32_t index, RValue* result) {
    RValue_SetUndefined(RValue_Free(result));
    return Extension_Get(index);
}

// The option's value by its type into result (left undefined for other types).
void OptionValue(const CExtensionOption* option, RValue* result) {
    const char* encoded = option->m_value != nullptr ? option->m_value : "";
    const auto length = static_cast<int32_t>(std::strlen(encoded));
    // Four Base64 characters hold three bytes: 8 characters decode to at most 6, and the capacity
    // is 10. The decoder is given 9, so a zero always remains to end the text.
    const int32_t capacity = length * 3 / 4 + 4;
    auto* decoded = static_cast<uint8_t*>(MemoryManager::Alloc(static_cast<size_t>(capacity), __FILE__, __LINE__, true));
    // The buffer is zero-filled and one byte larger than any decoding needs.
    Base64_DecodeBytes(encoded, capacity - 1, decoded, false);
    const char* text = reinterpret_cast<const char*>(decoded);
    switch (option->m_type) {
    case 2: RValue_SetString(result, text); break;
    // Parsed in single precision and then widened, so "0.1" arrives as about 0.100000001. Text
    // that is no number gives 0.
    case 1: Result_SetReal(*result, static_cast<double>(std::strtof(text, nullptr))); break;
    case 0:
        RValue_Free(result);
        // Only the exact text "True" is true; "true" and "1" give false.
        result->val = std::strcmp(text, "True") == 0 ? 1.0 : 0.0;
        result->flags = 0;
        result->kind = KIND_BOOL;
        break;
    default: break;
    }
    MemoryManager::Free(decoded);
}

}  // namespace

void Extension_GetVersion(int32_t index, RValue* result) {
    if (CExtension* extension = Queried(index, result)) RValue_SetString(result, extension->m_version);
}

void Extension_GetOptionCount(int32_t index, RValue* result) {
    if (CExtension* extension = Queried(index, result))
        Result_SetReal(*result, static_cast<double>(extension->m_options.size()));
}

void Extension_GetOptionValue(int32_t index, const char* name, RValue* result) {
    CExtension* extension = Queried(index, result);
    // Result is already undefined here, which is also the answer when no option has the name.
    if (extension == nullptr || name == nullptr) return;
    for (const CExtensionOption* option : extension->m_options) {
        if (option->m_name != nullptr && std::strcmp(option->m_name, name) == 0) {
            OptionValue(option, result);
            return;
        }
    }
}

void Extension_GetOptions(int32_t index, RValue* result) {
    CExtension* extension = Queried(index, result);
    if (extension == nullptr) return;
    RValue_NewStruct(result);
    InitPlainStruct(result);
    CObjectBase* options = result->pObj;
    for (const CExtensionOption* option : extension->m_options) {
        // An option without a name has no key to be stored under.
        if (option->m_name == nullptr) continue;
        // The value the query by name gives: of two options of one name, the
        // first one's.
        RValue value;
        // The query below releases its result first, so value must hold something valid before it
        // is passed.
        RValue_SetUndefined(&value);
        // With two options "a" of values 1 and 2, both rounds look up and store 1. Each name is
        // searched from the start, so the work grows with the square of the option count.
        Extension_GetOptionValue(index, option->m_name, &value);
        options->SetVarValue(option->m_name, &value, 7);
        RValue_Free(&value);
    }
}

void Extension_GetOptionNames(int32_t index, RValue* result) {
    CExtension* extension = Queried(index, result);
    if (extension == nullptr) return;
    const auto count = static_cast<int32_t>(extension->m_options.size());
    // Queried has already released the old value, so the array can be put in directly.
    result->pArray = Array_New(count);
    result->flags = 0;
    result->kind = KIND_ARRAY;
    // One entry per option in the table's order, with repeated names kept, unlike the struct of
    // Extension_GetOptions.
    for (int32_t i = 0; i < count; ++i)
        RValue_InitString(&result->pArray->m_pArray[i], extension->m_options[static_cast<size_t>(i)]->m_name);
}
