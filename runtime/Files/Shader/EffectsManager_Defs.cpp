// Effect definitions: the JSON description parsed into EffectInfo, the
// registry keyed by name, the FEDS chunk, definitions found in "_info"
// globals or made from the name, and typed values stored on a host.
//   ---- Parsing a description
//   ---- The registry
//   ---- The FEDS chunk
//   ---- Finding a definition
//   ---- Storing parameter values
#include "Shader/EffectsManager.h"

#include "Code/Code_Main.h"
#include "Code/Code_MainArray.h"
#include "Code/Code_MainCodeObject.h"
#include "Code/Code_MainConvert.h"
#include "Code/Code_StrHashMap.h"
#include "Base/Code_Value.h"
#include "Base/VM_ExecError.h"
#include "Base/Debug_Console.h"
#include "Instance/Instance_GC.h"
#include "MemoryManager.h"
#include "Base/GameFile.h"
#include "Base/Runner_FormView.h"
#include "Sprite/Sprite_Class.h"
#include "Support/Support_Json.h"

#include <json-c/json.h>

#include <cstring>
#include <utility>
#include <vector>

namespace {

// ---------------------------------------------------------------------------
// Parsing a description

char* CopyText(const char* text) { return text ? VM_StrDup(text) : nullptr; }

// Joins two texts into a new block that the caller frees with MM_FREE. Neither argument may be
// null, as both go through strlen. Copying nb + 1 bytes brings the terminator along: "glow" and
// "_shader" take 4 + 7 + 1 = 12 bytes.
char* Concat(const char* a, const char* b) {
    const size_t na = std::strlen(a), nb = std::strlen(b);
    auto* out = static_cast<char*>(MM_ALLOC(na + nb + 1));
    std::memcpy(out, a, na);
    std::memcpy(out + na, b, nb + 1);
    return out;
}

// The returned object is borrowed from its parent and must not be released on its own. json-c
// represents a JSON null as a null pointer, so a member set to null looks the same as an absent
// one.
json_object* Member(json_object* object, const char* key) {
    json_object* value = nullptr;
    return json_object_object_get_ex(object, key, &value) ? value : nullptr;
}

// A member as text (a non-string member as its JSON text); null when absent.
char* TextMember(json_object* object, const char* key) {
    // json_object_get_string returns memory owned by the JSON object, so the text is copied to
    // outlive the json_object_put at the end of EffectInfo::Parse.
    json_object* value = Member(object, key);
    return value ? CopyText(json_object_get_string(value)) : nullptr;
}

// Zero means the type has no storage; ReadBlock then makes no block for it.
int32_t EntrySize(int32_t type) {
    switch (type) {
    case EFFECT_PARAM_FLOAT:
    case EFFECT_PARAM_INT: return 4;
    case EFFECT_PARAM_BOOL: return 1;
    case EFFECT_PARAM_SAMPLER: return static_cast<int32_t>(sizeof(char*));
    default: return 0;
    }
}

// Writes one entry at its type's width, so the block must have been sized with EntrySize for the
// same type. Sampler entries become owned copies, which EffectParamInfo::Free releases one by one.
void Convert(int32_t type, json_object* value, void* block, int32_t index) {
    switch (type) {
    case EFFECT_PARAM_FLOAT: static_cast<float*>(block)[index] = static_cast<float>(json_object_get_double(value)); break;
    case EFFECT_PARAM_INT: static_cast<int32_t*>(block)[index] = json_object_get_int(value); break;
    case EFFECT_PARAM_BOOL: static_cast<uint8_t*>(block)[index] = json_object_get_boolean(value) ? 1 : 0; break;
    case EFFECT_PARAM_SAMPLER: static_cast<char**>(block)[index] = CopyText(json_object_get_string(value)); break;
    default: break;
    }
}

// Defaults, minimum or maximum: an array under either key first, else the
// single value of a one-component plain parameter, taken under `otherKey`
// before `key`. Ranges give values only for int and float parameters.
void* ReadBlock(json_object* object, const char* key, const char* otherKey, const EffectParamInfo& p, bool range) {
    // The block size follows the declared counts, not the length of the JSON array: 4 float
    // elements with array size 2 give 8 entries, 32 bytes.
    const int32_t size = EntrySize(p.type), count = p.EntryCount();
    json_object* first = Member(object, key);
    json_object* second = otherKey ? Member(object, otherKey) : nullptr;
    json_object* array = json_object_is_type(first, json_type_array)    ? first
                         : json_object_is_type(second, json_type_array) ? second
                                                                        : nullptr;
    // A range array on a bool or sampler parameter still yields a block, but a zeroed one. Sampler
    // ranges therefore never hold texts, which is why EffectParamInfo::Free looks for texts in the
    // defaults alone.
    const bool converts = !range || p.type == EFFECT_PARAM_FLOAT || p.type == EFFECT_PARAM_INT;
    if (array) {
        if (count <= 0 || size <= 0) return nullptr;
        void* block = MM_CALLOC(static_cast<size_t>(count) * static_cast<size_t>(size));
        if (!converts) return block;
        const auto length = static_cast<int32_t>(json_object_array_length(array));
        // Stops at the shorter of the two lengths. With 4 elements, [1, 0.5] is stored as 1, 0.5,
        // 0, 0 because the block starts zeroed; surplus JSON values are ignored.
        for (int32_t i = 0; i < count && i < length; ++i)
            Convert(p.type, json_object_array_get_idx(array, static_cast<size_t>(i)), block, i);
        return block;
    }
    // A lone value is taken only for exactly one element with no array size. An array size of 1
    // already counts as an array and needs the array form.
    json_object* single = second ? second : first;
    if (!single || p.elements != 1 || p.arraySize != 0 || size <= 0 || !converts) return nullptr;
    void* block = MM_CALLOC(static_cast<size_t>(size));
    Convert(p.type, single, block, 0);
    return block;
}

bool ReadParam(json_object* entry, EffectParamInfo* p) {
    json_object* elements = Member(entry, "elements");
    json_object* arraySize = Member(entry, "arraysize");
    // The counts are read as 64-bit, so the product below cannot overflow once each is known to be
    // at most 1024. Array size 0 counts as 1: 4 elements x 256 is just accepted, 4 x 300 = 1200 is
    // refused. A refusal comes before any write to p, which stays zeroed.
    const int64_t e = elements ? json_object_get_int64(elements) : 0;
    const int64_t a = arraySize ? json_object_get_int64(arraySize) : 0;
    // Counts from the file size the blocks: negative or huge ones are refused
    // before anything is allocated.
    if (e < 0 || a < 0 || e > kEffectParamMaxEntries || a > kEffectParamMaxEntries ||
        e * (a > 0 ? a : 1) > kEffectParamMaxEntries)
        return false;
    p->name = TextMember(entry, "name");
    p->displayName = TextMember(entry, "displayname");
    json_object* modulation = Member(entry, "convertValueToTimeModulated");
    p->timeModulation = modulation ? static_cast<float>(json_object_get_double(modulation)) : 0.0f;
    json_object* type = Member(entry, "type");
    const char* typeText = type ? json_object_get_string(type) : "";
    p->type = std::strcmp(typeText, "float") == 0     ? EFFECT_PARAM_FLOAT
              : std::strcmp(typeText, "int") == 0     ? EFFECT_PARAM_INT
              : std::strcmp(typeText, "bool") == 0    ? EFFECT_PARAM_BOOL
              : std::strcmp(typeText, "sampler") == 0 ? EFFECT_PARAM_SAMPLER
                                                      : EFFECT_PARAM_NONE;
    // Type, elements and array size must all be set before the ReadBlock calls, which take the
    // entry width and count from *p.
    p->elements = static_cast<int32_t>(e);
    p->arraySize = static_cast<int32_t>(a);
    p->defaults = ReadBlock(entry, "defaults", "default", *p, false);
    p->minimum = ReadBlock(entry, "min", nullptr, *p, true);
    p->maximum = ReadBlock(entry, "max", nullptr, *p, true);
    json_object* options = Member(entry, "options");
    if (p->type == EFFECT_PARAM_SAMPLER && options) {
        const char* text = json_object_get_string(options);
        // Walks the pieces between bars. Comparing the length as well as the text makes only whole
        // words match: "repeat|filter" sets both flags, while "repeats" or "repeat " with a space
        // sets neither.
        while (text && *text) {
            const char* bar = std::strchr(text, '|');
            const size_t n = bar ? static_cast<size_t>(bar - text) : std::strlen(text);
            if (n == 6 && std::strncmp(text, "repeat", 6) == 0) p->repeat = 1;
            if (n == 6 && std::strncmp(text, "filter", 6) == 0) p->filter = 1;
            text = bar ? bar + 1 : nullptr;
        }
    }
    return true;
}

}  // namespace

// Releases what the parameter owns but not the struct itself, which is an element of the
// definition's params array. Type and counts must still be intact here, since they tell how many
// sampler texts to free.
void EffectParamInfo::Free(EffectParamInfo* p) {
    MM_FREE(p->name);
    MM_FREE(p->displayName);
    // Sampler texts exist only in a defaults block that was made.
    if (p->type == EFFECT_PARAM_SAMPLER && p->defaults)
        for (int32_t i = 0; i < p->EntryCount(); ++i) MM_FREE(static_cast<char**>(p->defaults)[i]);
    MM_FREE(p->defaults);
    MM_FREE(p->minimum);
    MM_FREE(p->maximum);
    // Parse hands the same element to the next entry after a malformed one, so no old pointer or
    // flag may stay behind.
    std::memset(p, 0, sizeof(*p));
}

// The definition must arrive zeroed: fields are assigned without freeing earlier values, and
// paramCount serves as the write position.
bool EffectInfo::Parse(EffectInfo* info, const char* json) {
    if (!json) return true;  // no text: an empty definition
    const char* error = nullptr;
    json_object* root = JSON_Parse(json, &error);
    if (error) return false;
    // Anything but a struct (the text null included) leaves it empty.
    if (!json_object_is_type(root, json_type_object)) {
        json_object_put(root);
        return true;
    }
    info->name = TextMember(root, "name");
    info->displayName = TextMember(root, "displayname");
    json_object* type = Member(root, "type");
    const char* typeText = type ? json_object_get_string(type) : "";
    const char* name = info->name ? info->name : "";
    // An effect named "effect_rain" keeps that name as its constructor script. Anything else, an
    // unknown or absent type included, gets the suffix: "glow" becomes "glow_shader".
    if (std::strcmp(typeText, "effect") == 0) {
        info->type = EFFECT_TYPE_EFFECT;
        info->shaderName = VM_StrDup(name);
    } else {
        info->type = std::strcmp(typeText, "filter") == 0 ? EFFECT_TYPE_FILTER : EFFECT_TYPE_NONE;
        info->shaderName = Concat(name, "_shader");
    }
    json_object* params = Member(root, "parameters");
    if (json_object_is_type(params, json_type_array)) {
        const auto n = static_cast<int32_t>(json_object_array_length(params));
        info->params = n > 0 ? static_cast<EffectParamInfo*>(MM_CALLOC(sizeof(EffectParamInfo) * static_cast<size_t>(n)))
                             : nullptr;
        for (int32_t i = 0; i < n; ++i) {
            json_object* entry = json_object_array_get_idx(params, static_cast<size_t>(i));
            // Indexed by the number accepted so far, not by i, so the array has no gaps. If the
            // second of three entries is malformed, the third lands in element 1 and paramCount
            // ends at 2; the spare element at the end stays unused.
            EffectParamInfo* p = &info->params[info->paramCount];
            if (!json_object_is_type(entry, json_type_object) || !ReadParam(entry, p)) {
                EffectParamInfo::Free(p);
                LogConsole.Output("Malformed parameter in filter/effect %s\n", name);
                continue;
            }
            ++info->paramCount;
        }
    }
    json_object_put(root);
    return true;
}

// Frees the struct as well as its contents, so it takes only definitions allocated by NewInfo,
// never the static one GetEffectInfo returns after a parse error.
void EffectInfo::Free(EffectInfo* info) {
    if (!info) return;
    MM_FREE(info->name);
    MM_FREE(info->displayName);
    MM_FREE(info->shaderName);
    for (int32_t i = 0; i < info->paramCount; ++i) EffectParamInfo::Free(&info->params[i]);
    MM_FREE(info->params);
    MM_FREE(info);
}

// Linear search in which the first of several equal names wins and unnamed parameters are skipped.
// The result points into the definition and dies with it.
const EffectParamInfo* EffectInfo::FindParam(const char* paramName) const {
    if (!paramName) return nullptr;
    for (int32_t i = 0; i < paramCount; ++i)
        if (params[i].name && std::strcmp(params[i].name, paramName) == 0) return &params[i];
    return nullptr;
}

// ---------------------------------------------------------------------------
// The registry

namespace {

// Owns its keys and definitions. Slots hold pointers, so an EffectInfo stays at its address when
// the table grows, but it is freed when its name is registered again or the registry is cleared.
EffectRegistry s_registry;

uint32_t KeyHash(const char* key) {
    const uint32_t hash = HashMapStringKey_Hash(key) & 0x7fffffffu;
    return hash != 0 ? hash : 1;  // 0 marks an empty slot
}

// Capacity must be a power of two, because mask = capacity - 1 replaces the modulo. The threshold
// rounds down: 8 slots give 4, 16 give 9. Count is left to the caller.
void Setup(EffectRegistry* r, int32_t capacity) {
    r->capacity = capacity;
    r->mask = capacity - 1;
    r->growThreshold = static_cast<int32_t>(static_cast<float>(capacity) * 0.6f);
    r->slots = static_cast<EffectRegistry::Slot*>(MM_CALLOC(sizeof(EffectRegistry::Slot) * static_cast<size_t>(capacity)));
}

// Steps from an entry's home slot to where it sits, wrapping at the end of the table. With
// capacity 8, home 6 and slot 1 this is (1 + 8 - 6) & 7 = 3.
int32_t Distance(const EffectRegistry& r, uint32_t hash, int32_t slot) {
    return (slot + r.capacity - static_cast<int32_t>(hash & static_cast<uint32_t>(r.mask))) & r.mask;
}

// Takes over the entry's key and value. The loop ends only at an empty slot or an equal key, so
// the table must never be full; RegisterEffectInfo sees to that by growing first.
void InsertSlot(EffectRegistry* r, EffectRegistry::Slot entry) {
    int32_t slot = static_cast<int32_t>(entry.hash & static_cast<uint32_t>(r->mask));
    int32_t distance = 0;
    for (;;) {
        EffectRegistry::Slot& here = r->slots[slot];
        if (here.hash == 0) {
            here = entry;
            ++r->count;
            return;
        }
        if (here.hash == entry.hash && HashMapStringKey_Equals(here.key, entry.key)) {
            // A repeated name replaces the old definition and frees it, so EffectInfo pointers
            // obtained earlier for this name are no longer valid.
            MM_FREE(here.key);
            EffectInfo::Free(here.value);
            here.key = entry.key;
            here.value = entry.value;
            return;
        }
        const int32_t existing = Distance(*r, here.hash, slot);
        // The entry farther from home keeps the slot. A newcomer 3 steps out that meets one 1 step
        // out takes its place, and the displaced entry moves on from distance 1. Lookup's early
        // stop depends on this order.
        if (existing < distance) {
            std::swap(here, entry);
            distance = existing;
        }
        slot = (slot + 1) & r->mask;
        ++distance;
    }
}

void Grow(EffectRegistry* r) {
    EffectRegistry::Slot* old = r->slots;
    const int32_t oldCapacity = r->capacity;
    Setup(r, oldCapacity * 2);
    // InsertSlot counts every entry again. Keys and values move over by pointer with their stored
    // hashes, so only the old slot array is freed.
    r->count = 0;
    for (int32_t i = 0; i < oldCapacity; ++i)
        if (old[i].hash != 0) InsertSlot(r, old[i]);
    MM_FREE(old);
}

EffectInfo* Lookup(const char* key) {
    const EffectRegistry& r = s_registry;
    if (!key || !r.slots) return nullptr;
    const uint32_t hash = KeyHash(key);
    int32_t slot = static_cast<int32_t>(hash & static_cast<uint32_t>(r.mask));
    for (int32_t distance = 0; distance <= r.capacity; ++distance) {
        const EffectRegistry::Slot& here = r.slots[slot];
        // Had the key been stored, it would have displaced any entry closer to home than the
        // distance probed so far. Meeting such an entry, or an empty slot, proves the key absent.
        if (here.hash == 0 || Distance(r, here.hash, slot) < distance) return nullptr;
        if (here.hash == hash && HashMapStringKey_Equals(here.key, key)) return here.value;
        slot = (slot + 1) & r.mask;
    }
    return nullptr;
}

// Frees every entry at process exit.
struct RegistryOwner {
    ~RegistryOwner() { EffectsManager::ClearRegistry(); }
} s_registryOwner;

}  // namespace

// Takes ownership of info in every case, even without a name, but copies the name.
void EffectsManager::RegisterEffectInfo(const char* name, EffectInfo* info) {
    if (!name) {
        EffectInfo::Free(info);
        return;
    }
    EffectRegistry* r = &s_registry;
    if (!r->slots) Setup(r, 8);
    // Checked before inserting: with 8 slots and threshold 4, the fifth entry still goes in and
    // the sixth call doubles the table to 16. Some slots thus always stay empty, which InsertSlot
    // needs to finish.
    if (r->count > r->growThreshold) Grow(r);
    InsertSlot(r, {VM_StrDup(name), info, KeyHash(name)});
}

// Every EffectInfo pointer handed out so far becomes invalid. The reset to an empty registry lets
// a later registration set up a fresh table.
void EffectsManager::ClearRegistry() {
    EffectRegistry* r = &s_registry;
    for (int32_t i = 0; i < r->capacity; ++i) {
        if (r->slots[i].hash == 0) continue;
        MM_FREE(r->slots[i].key);
        EffectInfo::Free(r->slots[i].value);
    }
    MM_FREE(r->slots);
    *r = EffectRegistry{};
}

const EffectRegistry& EffectsManager::Registry() { return s_registry; }

// ---------------------------------------------------------------------------
// The FEDS chunk

namespace {

// The count sits at byte 4 of the body and is followed at byte 8 by a list of 4-byte offsets. Each
// offset leads to an 8-byte record: the offset of the name, then that of the JSON text.
constexpr uint32_t kFedsCountAt = 4, kFedsListAt = 8, kFedsRecordSize = 8;

EffectInfo* NewInfo() { return static_cast<EffectInfo*>(MM_CALLOC(sizeof(EffectInfo))); }

}  // namespace

// The whole chunk is checked before anything is registered, so a damaged
// chunk leaves the registry as it was.
bool EffectsManager_LoadDefs(uint8_t* body, uint32_t size, uint8_t* fileBase) {
    // The size test comes first so that the count can be read and size - kFedsListAt cannot wrap
    // below zero. A body of 20 bytes leaves 12, room for three offsets.
    if (size < kFedsListAt || !FormView::CountFits(FormView::U32(body + kFedsCountAt), 4, size - kFedsListAt)) {
        GameFile_Error("Damaged game file: effect definition count does not fit in its chunk (%u bytes)", size);
        return false;
    }
    const uint32_t count = FormView::U32(body + kFedsCountAt);
    struct Record {
        const char* name;
        const char* json;
    };
    std::vector<Record> records;
    for (uint32_t i = 0; i < count; ++i) {
        // Record offsets count from the start of the file, not of the chunk, hence the check
        // against the file size.
        const uint32_t offset = FormView::U32(body + kFedsListAt + 4 * i);
        if (!FormView::Fits(offset, kFedsRecordSize, g_GameFileSize)) {
            GameFile_Error("Damaged game file: effect definition %u at offset %u lies outside the file (%u bytes)", i,
                           offset, g_GameFileSize);
            return false;
        }
        bool ok = true;
        const char* name = GameFile_Text(FormView::U32(fileBase + offset), "effect definition name", &ok);
        const char* json = ok ? GameFile_Text(FormView::U32(fileBase + offset + 4), "effect definition", &ok) : nullptr;
        if (!ok) return false;
        if (json) {
            // A trial parse whose tree is thrown away. It lets a bad text refuse the chunk while
            // nothing is registered yet; the second pass parses again and can ignore Parse's
            // result.
            const char* error = nullptr;
            json_object* tree = JSON_Parse(json, &error);
            if (error) {
                GameFile_Error("Damaged game file: effect definition %s: JSON parse error", name ? name : "(no name)");
                return false;
            }
            json_object_put(tree);
        }
        records.push_back({name, json});
    }
    for (const Record& record : records) {
        if (!record.name) {
            LogConsole.Output("Effect definition without a name skipped\n");
            continue;
        }
        // A record without JSON text still registers an empty definition under its name, so
        // GetEffectInfo finds it and does not go on to build one from the name. Of two records
        // with one name, the later wins.
        EffectInfo* info = NewInfo();
        EffectInfo::Parse(info, record.json);
        EffectsManager::RegisterEffectInfo(record.name, info);
    }
    return true;
}

// ---------------------------------------------------------------------------
// Finding a definition

EffectInfo* EffectsManager::GetEffectInfo(const char* name) {
    // Concat and strncmp below need real text, so null is replaced before anything else.
    if (!name) name = "";
    if (EffectInfo* found = Lookup(name)) return found;
    char* infoName = Concat(name, "_info");
    const int32_t slot = Variable_FindSlotByName(infoName);
    MM_FREE(infoName);
    RValue* global = slot >= 0 && g_pGlobal ? g_pGlobal->FindOwnVar(slot) : nullptr;
    // A global that exists but was never given a value counts as absent, and the definition is
    // then made from the name.
    if (global && KindOf(*global) != KIND_UNSET && KindOf(*global) != KIND_UNDEFINED) {
        const char* text = QBGetString(1, global, 0);
        LogConsole.Output("Info string found for filter/effect \"%s\":\n%s\n", name, text);
        EffectInfo* info = NewInfo();
        if (EffectInfo::Parse(info, text)) {
            RegisterEffectInfo(name, info);
            return info;
        }
        // Nothing is registered, so every later request reports the text
        // again; where the error returns (a watch expression), an empty
        // definition makes no effect.
        EffectInfo::Free(info);
        RuntimeError_Printf("JSON parse error");
        // Shared by all failed requests and owned by nobody: it must be neither freed nor
        // registered. Being zeroed, its type is EFFECT_TYPE_NONE.
        static EffectInfo s_unparsed{};
        return &s_unparsed;
    }
    // Without a description the prefix decides: "effect_rain" or "_effect_rain" becomes an effect,
    // "glow" a filter using "glow_shader", both without parameters. The result is registered, so
    // an "_info" global set afterwards is not consulted while the entry remains.
    EffectInfo* info = NewInfo();
    info->name = VM_StrDup(name);
    info->displayName = VM_StrDup(name);
    if (std::strncmp(name, "effect_", 7) == 0 || std::strncmp(name, "_effect_", 8) == 0) {
        info->type = EFFECT_TYPE_EFFECT;
        info->shaderName = VM_StrDup(name);
    } else {
        info->type = EFFECT_TYPE_FILTER;
        info->shaderName = Concat(name, "_shader");
    }
    RegisterEffectInfo(name, info);
    return info;
}

// ---------------------------------------------------------------------------
// Storing parameter values

namespace {

// Like SetInt32, overwrites without releasing the old content, so out must hold nothing that needs
// freeing.
void SetReal(RValue* out, double value) {
    out->val = value;
    out->flags = 0;
    out->kind = KIND_NUMBER;
}
void SetInt32(RValue* out, int32_t value) {
    out->v64 = 0;
    out->v32 = value;
    out->flags = 0;
    out->kind = KIND_INT32;
}

// Reads entry i at the width of the type, so type must match how values was built. Bools become
// the integers 0 or 1, and a sampler's sprite name is resolved at the moment of the call, with -1
// for a missing name.
void Entry(RValue* out, int32_t type, const void* values, int32_t i) {
    switch (type) {
    case EFFECT_PARAM_FLOAT:
        SetReal(out, static_cast<double>(static_cast<const float*>(values)[i]));
        return;
    case EFFECT_PARAM_INT: SetInt32(out, static_cast<const int32_t*>(values)[i]); return;
    case EFFECT_PARAM_BOOL: SetInt32(out, static_cast<const uint8_t*>(values)[i] ? 1 : 0); return;
    case EFFECT_PARAM_SAMPLER: {
        const char* sprite = static_cast<char* const*>(values)[i];
        SetInt32(out, sprite ? Sprite_Find(sprite) : -1);
        return;
    }
    default: RValue_SetUndefined(out); return;
    }
}

}  // namespace

// The value is stored on the host, not on the effect object. Null values, as for a parameter
// without defaults, leave the host's member untouched.
void EffectObject::SetParam(EffectObject* effect, const char* name, int32_t type, int32_t count, const void* values) {
    if (!values || !name || !effect || !effect->m_host) return;
    CObjectBase* host = effect->m_host;
    RValue value;
    RValue_SetUndefined(&value);
    // A count of 0 or 1 stores a plain value and reads entry 0 either way, so values must hold at
    // least one entry. A count of 3 stores an array of three.
    if (count < 2) {
        Entry(&value, type, values, 0);
    } else {
        RValueArray* array = Array_New(count);
        for (int32_t i = 0; i < count; ++i) Entry(&array->m_pArray[i], type, values, i);
        Array_SetResult(value, array);
    }
    host->SetVarValue(name, &value, 0);
    RValue_Free(&value);
}
