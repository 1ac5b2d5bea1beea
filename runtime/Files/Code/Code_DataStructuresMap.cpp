// Maps.
#include "Support/Support_Data_StructuresMap.h"

#include "Code/Code_MainConvert.h"
#include "Code/Code_StringHash.h"
#include "Base/VM_ExecError.h"
#include "Hash.h"
#include "Instance/Instance_GC.h"
#include "Support/Support_Data_Structures.h"
#include "Support/Support_Digest.h"

#include <cstring>

namespace {

inline uint32_t HashBytes(const void* bytes) { return CRC32_Bytes(bytes, 8); }

// Key equality without error reports: an unset key only matches an unset one.
inline bool KeysEqual(const RValue* stored, const RValue* key) {
    uint32_t a = KindOf(*stored), b = KindOf(*key);
    // One shared text is equal to itself, without reading it.
    if (a == KIND_STRING && b == KIND_STRING && stored->pRefString == key->pRefString) return true;
    if (a == KIND_STRING && b == KIND_STRING && stored->pRefString && key->pRefString &&
        stored->pRefString->m_text && key->pRefString->m_text)
        return std::strcmp(stored->pRefString->m_text, key->pRefString->m_text) == 0;
    if (a == KIND_UNSET || b == KIND_UNSET) return a == b;
    return RValue_Compare(stored, key, false, DS_Precision) == 0;
}

// The kinds a key may have in Set.
constexpr uint32_t kLegalKeyKinds = (1u << KIND_NUMBER) | (1u << KIND_STRING) | (1u << KIND_ARRAY) |
                                    (1u << KIND_PTR) | (1u << KIND_UNDEFINED) | (1u << KIND_OBJECT) |
                                    (1u << KIND_INT32) | (1u << KIND_INT64) | (1u << KIND_BOOL) |
                                    (1u << KIND_REF);

inline bool IsLegalKey(const RValue* key) {
    uint32_t kind = KindOf(*key);
    return kind < 16 && ((1u << kind) & kLegalKeyKinds) != 0;
}

}  // namespace

namespace {

// DS_MapKeyHash, inlined into the lookups.
inline uint32_t KeyHash(const RValue* key) {
    switch (KindOf(*key)) {
    case KIND_STRING:
        return key->pRefString ? RefString_TextCrc(key->pRefString) : CRC32_String(nullptr);
    case KIND_NUMBER:
        return HashBytes(&key->val);
    case KIND_ARRAY:
    case KIND_PTR:
    case KIND_VEC3:
    case KIND_OBJECT:
    case KIND_VEC4:
    case KIND_VEC44:
    case KIND_ACCESSOR:
        return HashBytes(&key->v64);
    case KIND_UNDEFINED:
    case KIND_UNSET:
        return 0;
    default: {
        double number = RValue_ToReal(key);
        return HashBytes(&number);
    }
    }
}

}  // namespace

uint32_t DS_MapKeyHash(const RValue* key) { return KeyHash(key); }

namespace {

static_assert(sizeof(CHashEntry) <= kHashEntryBytes && alignof(CHashEntry) <= 8, "an entry fits a hash node");

// Releases what an entry holds; its bytes go with the node.
void ReleaseEntry(CHashEntry* entry) {
    RValue_Free(&entry->m_key);
    RValue_Free(&entry->m_value);
}

}  // namespace

CDS_Map::CDS_Map() : CDS_Map(DS_MAP_DEFAULT_BUCKETS) {}

CDS_Map::CDS_Map(int32_t bucketCount) : m_serial(DS_NextSerial()) {
    CRC32_Init();
    m_hash = CHash::Create(bucketCount < 1 ? 1 : bucketCount);
}

CDS_Map::~CDS_Map() {
    CHash::Destroy(m_hash, &ReleaseEntry);
    m_hash = nullptr;
    DS_DetachWrapper(&m_wrapper);
    DS_NestedLinks_Free(&m_nested);
}

int32_t CDS_Map::Size() const { return m_hash->m_count; }

namespace {

CHashNode* FindNode(const CHash* hash, uint32_t keyHash, const RValue* key) {
    // A stored key of the key's kind and bits (the same shared text, the same
    // number) hashes as the key does, so its node's hash is not read; any
    // other node matches as it did, by hash, then by value.
    return hash->FindFirst(
        keyHash,
        [key](const CHashNode* node) {
            const RValue* stored = &node->Entry()->m_key;
            return KindOf(*stored) == KindOf(*key) && stored->v64 == key->v64 && KeysEqual(stored, key);
        },
        [key](const CHashNode* node) { return KeysEqual(&node->Entry()->m_key, key); });
}

}  // namespace

CHashEntry* CDS_Map::Find(const RValue* key) const {
    CHashNode* node = FindNode(m_hash, KeyHash(key), key);
    return node ? node->Entry() : nullptr;
}

void CDS_Map::AppendEntry(uint32_t hash, const RValue* key, const RValue* value) {
    // The key or value may sit in this table, whose nodes move when it grows:
    // they are copied from their bits as they were (what they hold stays put).
    const RValue keyBits = *key, valueBits = *value;
    CHashEntry* entry = m_hash->Append(hash, sizeof(CHashEntry))->Entry();
    DS_StoreScope scope(m_wrapper, DS_NeedsWrapper(&keyBits) || DS_NeedsWrapper(&valueBits));
    RValue_Copy(&entry->m_key, &keyBits);
    RValue_Copy(&entry->m_value, &valueBits);
}

bool CDS_Map::Add(const RValue* key, const RValue* value) {
    uint32_t hash = DS_MapKeyHash(key);
    if (FindNode(m_hash, hash, key)) return false;
    DS_WrapperFor(&m_wrapper, DS_KIND_MAP, this, key);
    DS_WrapperFor(&m_wrapper, DS_KIND_MAP, this, value);
    AppendEntry(hash, key, value);
    return true;
}

bool CDS_Map::Set(const RValue* key, const RValue* value, RValue* out) {
    if (!IsLegalKey(key)) {
        RuntimeError_Printf("Illegal key type for ds_map");
        return false;
    }
    DS_WrapperFor(&m_wrapper, DS_KIND_MAP, this, key);
    DS_WrapperFor(&m_wrapper, DS_KIND_MAP, this, value);
    uint32_t hash = DS_MapKeyHash(key);
    if (CHashNode* node = FindNode(m_hash, hash, key)) {
        CHashEntry* entry = node->Entry();
        if (out) DS_CopyOut(out, &entry->m_value);
        DS_StoreScope scope(m_wrapper, DS_NeedsWrapper(key) || DS_NeedsWrapper(value));
        RValue_Assign(&entry->m_key, key);
        RValue_Assign(&entry->m_value, value);
        return true;
    }
    if (out) DS_CopyOut(out, value);
    AppendEntry(hash, key, value);
    return true;
}

bool CDS_Map::Replace(const RValue* key, const RValue* value) {
    CHashEntry* entry = Find(key);
    if (!entry) {
        Add(key, value);
        return false;
    }
    DS_WrapperFor(&m_wrapper, DS_KIND_MAP, this, value);
    RValue saved = *value;  // the value may be this very entry's
    DS_StoreScope scope(m_wrapper, DS_NeedsWrapper(value));
    RValue copy;
    RValue_Copy(&copy, &saved);
    DS_ReleaseCell(&entry->m_value);
    entry->m_value = copy;
    return true;
}

void CDS_Map::Delete(const RValue* key) {
    const uint32_t hash = DS_MapKeyHash(key);
    m_hash->PrefetchHashes(hash);
    if (CHashNode* node = FindNode(m_hash, hash, key)) m_hash->RemoveNode(node, &ReleaseEntry);
}

void CDS_Map::Clear() {
    DS_LockGuard lock;
    DS_FlagScope clearing(&m_clearing);
    for (CHashNode* node = m_hash->First(); node; node = m_hash->Next(node)) {
        CHashEntry* entry = node->Entry();
        if (entry->m_value.kind & DS_MARKS) DS_DestroyNested(&m_nested, &entry->m_value);
        DS_ReleaseCell(&entry->m_key);
        DS_ReleaseCell(&entry->m_value);
    }
    m_hash->ClearAll(&ReleaseEntry);
    DS_DetachWrapper(&m_wrapper);
    DS_NestedLinks_Clear(&m_nested);
}

void CDS_Map::Copy(const CDS_Map* source) {
    // A map copied onto itself stays as it is.
    if (source == this) return;
    m_hash->ClearAll(&ReleaseEntry);
    if (source->m_wrapper) DS_EnsureWrapper(&m_wrapper, DS_KIND_MAP, this);
    DS_StoreScope scope(m_wrapper, m_wrapper != nullptr);
    const CHash* from = source->m_hash;
    for (CHashNode* node = from->First(); node; node = from->Next(node)) {
        // Equal keys hash alike, so the stored hash is the key's hash.
        CHashEntry* entry = m_hash->Append(from->HashOf(node), sizeof(CHashEntry))->Entry();
        RValue_Copy(&entry->m_key, &node->Entry()->m_key);
        RValue_Copy(&entry->m_value, &node->Entry()->m_value);
    }
    DS_NestedLinks_Copy(&m_nested, &source->m_nested);
}

CHashEntry* CDS_Map::FindFirst() const {
    CHashNode* node = m_hash->First();
    return node ? node->Entry() : nullptr;
}

CHashEntry* CDS_Map::FindLast() const {
    CHashNode* node = m_hash->Last();
    return node ? node->Entry() : nullptr;
}

CHashEntry* CDS_Map::FindNext(const RValue* key) const {
    // The first entry in iteration order that matches by hash and value is the
    // first match in the key's bucket, since equal hashes share a bucket.
    CHashNode* node = FindNode(m_hash, DS_MapKeyHash(key), key);
    if (!node) return nullptr;
    CHashNode* next = m_hash->Next(node);
    return next ? next->Entry() : nullptr;
}

CHashEntry* CDS_Map::FindPrevious(const RValue* key) const {
    CHashEntry* previous = nullptr;
    for (CHashNode* node = m_hash->First(); node; node = m_hash->Next(node)) {
        RValue stored = node->Entry()->m_key;
        stored.kind &= KIND_MASK;
        if (KeysEqual(key, &stored)) return previous;
        previous = node->Entry();
    }
    return nullptr;
}

bool CDS_Map::AddKeyValue(const char* key, const char* text, double number) {
    RValue keyValue, value;
    RValue_InitString(&keyValue, key);
    if (text) {
        RValue_InitString(&value, text);
    } else {
        value.val = number;
        value.flags = 0;
        value.kind = KIND_NUMBER;
    }
    bool added = Add(&keyValue, &value);
    RValue_Free(&keyValue);
    RValue_Free(&value);
    return added;
}

void CDS_Map::MarkValues(CObjectBase* wrapper) const {
    for (CHashNode* node = m_hash->First(); node; node = m_hash->Next(node)) {
        GC_MarkValue(&node->Entry()->m_key, wrapper);
        GC_MarkValue(&node->Entry()->m_value, wrapper);
    }
}

// ---------------------------------------------------------------------------
// Entry points by index

int32_t DS_MapAdd(int32_t index, const RValue* key, const RValue* value) {
    DS_LockGuard lock;
    CDS_Map* map = g_DSMaps.At(index);
    if (!map) {
        RuntimeError_Printf("Data structure with index %d, does not exist", index);
        return 0;
    }
    return map->Add(key, value) ? 1 : 0;
}

int32_t DS_MapAddKeyNumber(int32_t index, const char* key, double number) {
    DS_LockGuard lock;
    CDS_Map* map = g_DSMaps.At(index);
    return map && map->AddKeyValue(key, nullptr, number) ? 1 : 0;
}

int32_t DS_MapAddKeyString(int32_t index, const char* key, const char* text) {
    DS_LockGuard lock;
    CDS_Map* map = g_DSMaps.At(index);
    if (!map) return 0;
    // A null text is stored as an empty string, not as a number.
    return map->AddKeyValue(key, text ? text : "", 0.0) ? 1 : 0;
}
