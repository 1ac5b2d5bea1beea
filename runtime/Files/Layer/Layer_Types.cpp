// The id map, the layer record's reset and script values, effect
// descriptions and the global state of the layer system.
#include "Layer/Layer_Types.h"

#include "Code/Code_Function.h"
#include "Code/Code_Main.h"
#include "Base/VM_ExecError.h"
#include "Instance/Instance_Object.h"
#include "MemoryManager.h"

#include <cstring>

// Holds the layer system's shared counters and settings, and implements the id map, the layer
// reset, the script setters and the copying and freeing of effect descriptions. The map is a
// power-of-two table in which Insert, FindSlot and Remove keep one ordering rule between them, so
// a change to one affects the others. Script values pass through a single check before they
// replace the old ones. Effect descriptions own all their memory, so Copy must allocate exactly
// what the destructor frees.
int32_t NextElementId = 0;
int32_t LastLayerId = 0;
int32_t DataMaxLayerId = 0;
int32_t LayerTargetRoom = -1;
CInstance* LayerScriptInstance = nullptr;
bool g_ForceDrawDepth = false;
float g_ForcedDrawDepth = 0.0f;
uint32_t g_TileMask = 0x7FFFFFFFu;
RelayerArray RelayerList;

// ---------------------------------------------------------------------------
// IdMap

IdMap::~IdMap() { Release(); }

// The capacity is kept, so a later Reset makes the array at the size it had grown to. Until then
// Find answers null, and an Insert calls Reset by itself. The stored pointers are not freed, as
// the map does not own them.
void IdMap::Release() {
    MM_FREE(m_entries);
    m_entries = nullptr;
    m_count = 0;
}

void IdMap::Reset() {
    MM_FREE(m_entries);
    if (m_capacity < 8) m_capacity = 8;
    // Works as a modulo only while the capacity is a power of two, which starting at 8 and
    // doubling preserves.
    m_mask = m_capacity - 1;
    m_threshold = static_cast<int32_t>(static_cast<float>(m_capacity) * 0.6f);
    m_count = 0;
    m_entries = static_cast<Entry*>(MM_CALLOC(sizeof(Entry) * static_cast<size_t>(m_capacity)));
}

void IdMap::Insert(int32_t key, void* value) {
    if (!m_entries) Reset();
    // With capacity 8 the threshold is 4, so the sixth insert finds five entries and doubles the
    // table to 16, threshold 9. Free slots therefore always remain, which the probe loop below
    // needs in order to end.
    if (m_count > m_threshold) {
        Entry* old = m_entries;
        const int32_t oldCapacity = m_capacity;
        m_capacity *= 2;
        m_mask = m_capacity - 1;
        m_threshold = static_cast<int32_t>(static_cast<float>(m_capacity) * 0.6f);
        m_entries = static_cast<Entry*>(MM_CALLOC(sizeof(Entry) * static_cast<size_t>(m_capacity)));
        // Restarted because the inserts below count each entry again. Every entry has to be
        // inserted anew, since its slot depends on the mask.
        m_count = 0;
        for (int32_t i = 0; i < oldCapacity; ++i)
            if (old[i].m_hash != 0) Insert(old[i].m_key, old[i].m_value);
        MM_FREE(old);
    }
    // Counted in advance; the branch that replaces an existing key takes it back.
    ++m_count;
    Entry place{value, key, Hash(key)};
    int32_t slot = place.m_hash & m_mask;
    int32_t distance = 0;
    for (;;) {
        Entry& resident = m_entries[slot];
        if (resident.m_hash == 0) {
            resident = place;
            return;
        }
        const int32_t d = Distance(slot, resident.m_hash);
        // An entry nearer its home slot gives way to one that has travelled further. If the new
        // entry is 2 slots from home and the resident 0, the new one stays and the resident moves
        // on, its distance counted from 0.
        if (d < distance) {
            const Entry swapped = resident;
            resident = place;
            place = swapped;
            distance = d;
        } else if (resident.m_hash == place.m_hash && d == distance && resident.m_key == place.m_key) {
            resident = place;
            --m_count;
            return;
        }
        slot = (slot + 1) & m_mask;
        ++distance;
    }
}

int32_t IdMap::FindSlot(int32_t key) const {
    if (!m_entries) return -1;
    const int32_t h = Hash(key);
    int32_t slot = h & m_mask;
    for (int32_t counter = -1; counter <= m_capacity; ++counter) {
        const Entry& e = m_entries[slot];
        if (e.m_hash == 0) return -1;
        // Comparing hashes is enough for ids of 0 or more: the multiplier is odd, so no two of
        // them share a 31-bit hash.
        if (e.m_hash == h) return slot;
        // Here counter + 1 is how far the search has come. Insert would have displaced a resident
        // closer to its home than that, so the key can't lie further on.
        if (Distance(slot, e.m_hash) < counter + 1) return -1;
        slot = (slot + 1) & m_mask;
    }
    return -1;
}

void* IdMap::Find(int32_t key) const {
    const int32_t slot = FindSlot(key);
    return slot < 0 ? nullptr : m_entries[slot].m_value;
}

void IdMap::Remove(int32_t key) {
    int32_t slot = FindSlot(key);
    if (slot < 0) return;
    int32_t next = (slot + 1) & m_mask;
    // Closes the gap by moving followers back one slot, up to an empty slot or an entry already at
    // home. Simply emptying the slot would make FindSlot stop there and miss the entries behind
    // it.
    while (m_entries[next].m_hash != 0 && Distance(next, m_entries[next].m_hash) != 0) {
        m_entries[slot] = m_entries[next];
        slot = next;
        next = (next + 1) & m_mask;
    }
    m_entries[slot] = Entry{nullptr, 0, 0};
    --m_count;
}

// ---------------------------------------------------------------------------
// Layers

void CLayer::Reset() {
    // The three values are released first because the assignment below overwrites them. The other
    // pointers, such as the name, the effect description and the elements, are just cleared and
    // not freed.
    RValue_Free(&m_beginScript);
    RValue_Free(&m_endScript);
    RValue_Free(&m_effect);
    *this = CLayer();
}

namespace {

// Accepts any numeric kind, a method object or a script reference. The checks run before the field
// is touched.
void StoreScript(RValue* field, const RValue& value, const char* name) {
    const uint32_t kind = KindOf(value);
    bool ok = KindIsNumeric(kind);
    if (kind == KIND_OBJECT && value.pObj && ObjectBase_GetObjectKind(value.pObj) == OBJECT_KIND_METHOD) ok = true;
    // The upper 32 bits of a reference hold its type, so references to anything but scripts are
    // refused.
    if (kind == KIND_REF && static_cast<uint32_t>(value.v64 >> 32) == static_cast<uint32_t>(REFTYPE_SCRIPT)) ok = true;
    if (!ok) {
        // The old value stays in place.
        RuntimeError_Printf("%s :: invalid script reference", name);
        return;
    }
    RValue_Free(field);
    RValue_Copy(field, &value);
}

}  // namespace

void CLayer::SetBeginScript(const RValue& value) { StoreScript(&m_beginScript, value, "layer_script_begin"); }
void CLayer::SetEndScript(const RValue& value) { StoreScript(&m_endScript, value, "layer_script_end"); }

// ---------------------------------------------------------------------------
// Effect descriptions

CLayerEffectInfo::~CLayerEffectInfo() {
    MM_FREE(m_pType);
    for (int32_t i = 0; i < m_paramCount; ++i) {
        CLayerEffectParam& p = m_pParams[i];
        MM_FREE(p.m_pName);
        // Texts are separate allocations, so each is freed before the array that points to them.
        // Types 1 to 3 are a single block.
        if (p.m_type == 4)
            for (int32_t v = 0; v < p.m_count; ++v) MM_FREE(static_cast<char**>(p.m_pValues)[v]);
        MM_FREE(p.m_pValues);
    }
    MM_FREE(m_pParams);
}

// Overwrites the destination's pointers without freeing them, so anything it already held would be
// lost.
void CLayerEffectInfo::Copy(CLayerEffectInfo* destination, const CLayerEffectInfo* source) {
    destination->m_pType = source->m_pType ? VM_StrDup(source->m_pType) : nullptr;
    destination->m_paramCount = source->m_paramCount;
    destination->m_singleLayerOnly = source->m_singleLayerOnly;
    destination->m_pParams = source->m_paramCount > 0 ? static_cast<CLayerEffectParam*>(MM_CALLOC(
                                                            sizeof(CLayerEffectParam) * static_cast<size_t>(source->m_paramCount)))
                                                      : nullptr;
    for (int32_t i = 0; i < source->m_paramCount; ++i) {
        const CLayerEffectParam& s = source->m_pParams[i];
        CLayerEffectParam& d = destination->m_pParams[i];
        d.m_pName = s.m_pName ? VM_StrDup(s.m_pName) : nullptr;
        d.m_type = s.m_type;
        d.m_count = s.m_count;
        d.m_pValues = nullptr;
        if (s.m_count <= 0 || !s.m_pValues) continue;
        const auto n = static_cast<size_t>(s.m_count);
        switch (s.m_type) {
        case 1:
        case 2:
            d.m_pValues = MM_ALLOC(4 * n);
            std::memcpy(d.m_pValues, s.m_pValues, 4 * n);
            break;
        case 3:
            d.m_pValues = MM_ALLOC(n);
            std::memcpy(d.m_pValues, s.m_pValues, n);
            break;
        case 4: {
            auto** texts = static_cast<char**>(MM_CALLOC(sizeof(char*) * n));
            for (size_t v = 0; v < n; ++v) {
                const char* t = static_cast<char* const*>(s.m_pValues)[v];
                texts[v] = t ? VM_StrDup(t) : nullptr;
            }
            d.m_pValues = texts;
            break;
        }
        // The layout of other types is not known here, so the copy gets no values and a count of 0
        // to match.
        default: d.m_count = 0; break;
        }
    }
}
