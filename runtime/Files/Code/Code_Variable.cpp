// Variable names and slots, the string-keyed map behind them, and the code
// locals table.
#include "Code/Code_Variable.h"

#include "Code/Code_StrHashMap.h"
#include "MemoryManager.h"
#include "Base/GameFile.h"
#include "Support/Support_Various.h"
#include "Variable/Variable_BuiltIn.h"

#include <cstdlib>
#include <cstring>
#include <utility>

// ---------------------------------------------------------------------------
// StrHashMap

uint32_t HashMapStringKey_Hash(const char* key) {
    // The key must not be null: its length is measured here, and the terminator is not hashed.
    return MurmurHash3_32(key, std::strlen(key), 0);
}

bool HashMapStringKey_Equals(const char* a, const char* b) { return std::strcmp(a, b) == 0; }

int32_t StrHashMap::HashOf(const char* key) {
    // Dropping the top bit keeps the stored hash non-negative. Insert, lookup and regrowth must
    // all use this same value, or a key's home position would differ between them.
    int32_t h = static_cast<int32_t>(HashMapStringKey_Hash(key) & 0x7FFFFFFF);
    // 0 marks an empty entry; a key hashing to it (the empty text does) would
    // be lost, so it takes 1 instead.
    return h != 0 ? h : 1;
}

namespace {
constexpr int32_t kInitialMapSize = 8;

// Truncation matters at small sizes: 8 entries give 4 and 16 give 9.
int32_t GrowThreshold(int32_t capacity) { return static_cast<int32_t>(capacity * 0.6); }

// Entries must start with hash 0, since the probe loops take anything else for an occupied entry.
StrHashMap::Element* AllocElements(int32_t capacity) {
    return static_cast<StrHashMap::Element*>(MemoryManager::Alloc(
        sizeof(StrHashMap::Element) * static_cast<size_t>(capacity), __FILE__, __LINE__, true));
}

// Places an element whose key is not in the table yet.
void PlaceNew(StrHashMap::Element* elements, int32_t capacity, StrHashMap::Element carried) {
    // The mask replaces a modulo and works because the capacity is a power of two.
    const int32_t mask = capacity - 1;
    int32_t pos = carried.hash & mask;
    int32_t dist = 0;
    for (;;) {
        StrHashMap::Element& e = elements[pos];
        if (e.hash == 0) {
            e = carried;
            return;
        }
        // Distance of the resident entry from its home position, with wrap-around. At capacity 8,
        // an entry with home 6 sitting at position 1 gives (1 + 8 - 6) & 7 = 3.
        int32_t d = (pos + capacity - (e.hash & mask)) & mask;
        if (d < dist) {
            // The entry farther from home takes the place and the displaced one is carried on.
            // This ordering by distance is what lets FindElement stop early.
            std::swap(carried, e);
            dist = d;
        }
        pos = (pos + 1) & mask;
        ++dist;
    }
}
}  // namespace

StrHashMap::StrHashMap()
    : m_curSize(kInitialMapSize),
      m_numUsed(0),
      m_curMask(kInitialMapSize - 1),
      m_growThreshold(GrowThreshold(kInitialMapSize)),
      m_elements(AllocElements(kInitialMapSize)),
      m_replace(nullptr) {}

// Frees the table but no key texts; an owner of the keys must release them first, as DeleteNameMap
// does.
StrHashMap::~StrHashMap() { MemoryManager::Free(m_elements); }

void StrHashMap::Insert(const char* key, int32_t value) {
    // The test uses the count before this insert. At capacity 8 the fifth key still fits (4 > 4 is
    // false) and the sixth doubles the table (5 > 4). It also runs before a duplicate is
    // recognised, so replacing a value can grow the map. The spare entries it guarantees are what
    // ends the probe loops.
    if (m_numUsed > m_growThreshold) {
        const int32_t oldSize = m_curSize;
        Element* old = m_elements;
        m_curSize = oldSize * 2;
        m_curMask = m_curSize - 1;
        m_elements = AllocElements(m_curSize);
        m_growThreshold = GrowThreshold(m_curSize);
        for (int32_t i = 0; i < oldSize; ++i) {
            // Moves entries by their stored hash without reading the keys again. The keys are
            // already distinct, so no equality test is needed.
            if (old[i].hash != 0) PlaceNew(m_elements, m_curSize, old[i]);
        }
        MemoryManager::Free(old);
    }

    // Counted in advance; the branch that finds an equal key takes it back.
    ++m_numUsed;
    Element carried{value, key, HashOf(key)};
    int32_t pos = carried.hash & m_curMask;
    int32_t dist = 0;
    for (;;) {
        Element& e = m_elements[pos];
        if (e.hash == 0) {
            e = carried;
            return;
        }
        int32_t d = (pos + m_curSize - (e.hash & m_curMask)) & m_curMask;
        if (d < dist) {
            std::swap(carried, e);
            // Equal keys share a home position, so they can meet just where the distances match.
            // That and the hash comparison spare most text comparisons.
            dist = d;
        } else if (d == dist && e.hash == carried.hash && HashMapStringKey_Equals(e.k, carried.k)) {
            // The hook gets the old key before the overwrite. With a hook that frees it, the new
            // key must be a different allocation, or the entry would be left pointing at freed
            // text.
            if (m_replace != nullptr) m_replace(e.k, e.v);
            e = carried;
            --m_numUsed;
            return;
        }
        pos = (pos + 1) & m_curMask;
        ++dist;
    }
}

// The returned pointer reaches into the table, so an Insert, Remove or Clear can invalidate it or
// change what it shows.
const StrHashMap::Element* StrHashMap::FindElement(const char* key) const {
    const int32_t h = HashOf(key);
    int32_t pos = h & m_curMask;
    int32_t dist = 0;
    for (;;) {
        const Element& e = m_elements[pos];
        if (e.hash == 0) return nullptr;
        int32_t d = (pos + m_curSize - (e.hash & m_curMask)) & m_curMask;
        // Had the key been present, Insert would have put it ahead of an entry closer to its home,
        // so the search can end here before an empty entry.
        if (dist > d) return nullptr;
        if (e.hash == h && HashMapStringKey_Equals(e.k, key)) return &e;
        pos = (pos + 1) & m_curMask;
        ++dist;
    }
}

bool StrHashMap::Find(const char* key, int32_t* value) const {
    // On a miss, value is left unwritten, so callers must check the return before reading it.
    const Element* e = FindElement(key);
    if (e == nullptr) return false;
    *value = e->v;
    return true;
}

// The replace hook is not called, so a caller that owns the key text must hold on to its pointer
// to release it.
bool StrHashMap::Remove(const char* key) {
    const Element* found = FindElement(key);
    if (found == nullptr) return false;
    int32_t pos = static_cast<int32_t>(found - m_elements);
    // Shift the following run back by one until an entry at its home
    // position or an empty one, then empty the last slot.
    for (;;) {
        const int32_t next = (pos + 1) & m_curMask;
        const Element& e = m_elements[next];
        // Example with capacity 8: homes 2, 2 and 4 at positions 2, 3 and 4. Removing position 2
        // moves the second entry there, the third is at home and stops the loop, and position 3 is
        // emptied. A gap left in the run would make lookups miss the entries behind it.
        if (e.hash == 0 || (e.hash & m_curMask) == next) break;
        m_elements[pos] = e;
        pos = next;
    }
    m_elements[pos] = Element{0, nullptr, 0};
    --m_numUsed;
    return true;
}

// Each occupied entry goes through the replace hook first, so an owning map releases its keys
// here.
void StrHashMap::Clear() {
    for (int32_t i = 0; i < m_curSize; ++i) {
        if (m_elements[i].hash != 0 && m_replace != nullptr) m_replace(m_elements[i].k, m_elements[i].v);
        m_elements[i] = Element{0, nullptr, 0};
    }
    m_numUsed = 0;
}

// ---------------------------------------------------------------------------
// Name lists

namespace {
char* CopyName(const char* name) { return name != nullptr ? MemoryManager::StrDup(name) : nullptr; }

void GrowTo(VariableNameList& list, int32_t capacity) {
    list.m_names = static_cast<char**>(MemoryManager::Realloc(
        list.m_names, sizeof(char*) * static_cast<size_t>(capacity), __FILE__, __LINE__));
    // Zeroes just the added part. Release and SetAt free whatever an entry holds, so unused
    // entries must be null. The new capacity must not be below the old one, or the size would
    // wrap.
    std::memset(list.m_names + list.m_capacity, 0,
                sizeof(char*) * static_cast<size_t>(capacity - list.m_capacity));
    list.m_capacity = capacity;
}

// Grows by about half: 0 becomes 1, 8 becomes 13, 13 becomes 20. The added 2 is what lets an empty
// list grow at all.
int32_t GrownCapacity(int32_t capacity) { return (capacity * 3 + 2) / 2; }
}  // namespace

void VariableNameList::Release() {
    // Runs over the capacity rather than the count, which relies on entries beyond the count being
    // null.
    for (int32_t i = 0; i < m_capacity; ++i) MemoryManager::Free(m_names[i]);
    if (m_capacity != 0) MemoryManager::Free(m_names);
    m_names = nullptr;
    m_count = 0;
    m_capacity = 0;
}

void VariableNameList::Reset(int32_t capacity, int32_t count) {
    Release();
    if (capacity <= 0) return;
    m_names = static_cast<char**>(MemoryManager::Alloc(sizeof(char*) * static_cast<size_t>(capacity),
                                                      __FILE__, __LINE__, true));
    m_capacity = capacity;
    // The count is clamped to 0 up to the capacity. Entries counted here without a name read as
    // null until SetAt fills them.
    m_count = count < 0 ? 0 : (count > capacity ? capacity : count);
}

int32_t VariableNameList::Append(const char* name) {
    if (m_count >= m_capacity) GrowTo(*this, GrownCapacity(m_capacity));
    m_names[m_count] = CopyName(name);
    // Returns the index of the new name; AddUserName and Variable_RegisterName turn it into a
    // slot.
    return m_count++;
}

void VariableNameList::SetAt(int32_t index, const char* name) {
    if (index < 0) return;
    if (index >= m_capacity) {
        int32_t capacity = GrownCapacity(m_capacity);
        // Takes the usual growth step unless the index lies beyond it: with capacity 8, index 20
        // is past 13, so the list grows to 21.
        GrowTo(*this, capacity > index ? capacity : index + 1);
    }
    // The old name is freed before the new one is copied, so name must not point at the text
    // already stored at this index.
    MemoryManager::Free(m_names[index]);
    m_names[index] = CopyName(name);
    // Writing past the end extends the count, and the skipped entries read as null.
    if (m_count <= index) m_count = index + 1;
}

const char* VariableNameList::Get(int32_t index) const {
    // Null means either an index out of range or an entry without a name.
    return index >= 0 && index < m_count ? m_names[index] : nullptr;
}

// ---------------------------------------------------------------------------
// Names and slots

namespace {
VariableNameList s_boundNames;
VariableNameList s_userNames;
VariableNameList s_oldNames;
StrHashMap* s_nameMap = nullptr;  // keys are copies owned here

CodeLocals* s_locals = nullptr;
int32_t s_localsCount = 0;

// Has the shape of the map's replace hook, so an overwritten or cleared key is freed along with
// its entry.
void FreeKey(const char* key, int32_t) { MemoryManager::Free(const_cast<char*>(key)); }

StrHashMap* NewNameMap() {
    StrHashMap* map = new StrHashMap();
    map->m_replace = &FreeKey;
    return map;
}

void DeleteNameMap(StrHashMap* map) {
    if (map == nullptr) return;
    // The map's destructor leaves key texts alone, so they are released first.
    for (int32_t i = 0; i < map->m_curSize; ++i) {
        if (map->m_elements[i].hash != 0) FreeKey(map->m_elements[i].k, 0);
    }
    delete map;
}

// Also used on a partly read table, so a row must have m_count in step with its m_names array.
void FreeLocals(CodeLocals* rows, int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
        MemoryManager::Free(rows[i].m_codeName);
        for (int32_t j = 0; j < rows[i].m_count; ++j) MemoryManager::Free(rows[i].m_names[j]);
        MemoryManager::Free(rows[i].m_names);
    }
    MemoryManager::Free(rows);
}

// The name map, made for names that come before the variable tables.
StrHashMap& NameMap() {
    if (s_nameMap == nullptr) s_nameMap = NewNameMap();
    return *s_nameMap;
}

// Slot of a user name in the map (none before the map exists).
bool FindInMap(const char* name, int32_t* slot) { return s_nameMap != nullptr && s_nameMap->Find(name, slot); }

// A new user variable: its copy at the end of the user list, a second copy
// in the name map.
int32_t AddUserName(const char* name) {
    // The slot is the list index plus VARIABLE_SLOT_USER. List and map each free their own copy of
    // the name, so the two must not share one allocation.
    int32_t slot = VARIABLE_SLOT_USER + s_userNames.Append(name);
    NameMap().Insert(MemoryManager::StrDup(name), slot);
    return slot;
}

// Defined below the lists because objects in one source file are constructed in order, and the
// set-up calls Reset on lists that must already exist.
struct StaticInit {
    StaticInit() { Code_Variable_StaticInit(); }
} s_staticInit;
}  // namespace

// Pointers and counts are cleared as well, so a second run finds nothing to free and later lookups
// see no map.
void Variable_FreeTables() {
    s_boundNames.Release();
    s_userNames.Release();
    s_oldNames.Release();
    DeleteNameMap(s_nameMap);
    s_nameMap = nullptr;
    FreeLocals(s_locals, s_localsCount);
    s_locals = nullptr;
    s_localsCount = 0;
}

VariableNameList& Variable_BoundNames() { return s_boundNames; }
bool Variable_NameMapExists() { return s_nameMap != nullptr; }
VariableNameList& Variable_UserNames() { return s_userNames; }
VariableNameList& Variable_OldFormatNames() { return s_oldNames; }

// The lists only: the name map comes with the variable tables, and an error
// raised before they exist is shown instead of thrown.
void Code_Variable_StaticInit() {
    s_boundNames.Reset(8);
    s_userNames.Reset(8);
    s_oldNames.Reset(8);
    // A function-local static registers the exit handler on the first call alone, even if the
    // set-up runs again.
    static const bool registered = std::atexit(&Variable_FreeTables) == 0;
    (void)registered;
}

void Variable_InitTables(int32_t boundCapacity, int32_t userCapacity) {
    s_boundNames.Reset(boundCapacity);
    s_userNames.Reset(userCapacity);
    // The map's slots index into the user list, so both are renewed together. Slots handed out for
    // user names before this call no longer match.
    DeleteNameMap(s_nameMap);
    s_nameMap = NewNameMap();
}

int32_t FindVariableSlot(const char* name) {
    // A name already bound is in the map or is a built-in, so a second
    // occurrence resolves to the slot of the first.
    int32_t slot;
    // A negative slot stored in the map counts as not found. The name is then tried as a built-in
    // and otherwise added as a user variable, which overwrites that map entry.
    if (FindInMap(name, &slot) && slot >= 0) return slot;
    slot = Variable_BuiltIn_Find(name);
    if (slot >= 0) return slot;
    return AddUserName(name);
}

// Works on the old-format list and does not enter names in the map, so Variable_FindSlot does not
// learn of them from here. Built-ins win over user names, and a repeated name gets its earlier
// slot through a linear search.
int32_t Variable_RegisterName(const char* name) {
    int32_t builtin = Variable_BuiltIn_Find(name);
    if (builtin >= 0) return builtin;
    for (int32_t i = 0; i < s_oldNames.m_count; ++i) {
        const char* known = s_oldNames.m_names[i];
        if (known != nullptr && std::strcmp(known, name) == 0) return VARIABLE_SLOT_USER + i;
    }
    return VARIABLE_SLOT_USER + s_oldNames.Append(name);
}

// Stores a copy, so the caller keeps its text. Adding a name again replaces the slot and frees the
// earlier copy.
void Variable_AddToMap(const char* name, int32_t slot) { NameMap().Insert(MemoryManager::StrDup(name), slot); }

// Consults the map alone and changes nothing: a built-in that was not put in the map gives -1
// here, while Variable_GetOrAddSlot would find it.
int32_t Variable_FindSlot(const void*, const char* name) {
    int32_t slot;
    return FindInMap(name, &slot) ? slot : -1;
}

int32_t Variable_GetOrAddSlot(const void*, const char* name) {
    int32_t slot;
    if (FindInMap(name, &slot) && slot >= 0) return slot;
    // Built-in names are matched by their text, not by their hash alone.
    slot = Variable_BuiltIn_Find(name);
    if (slot >= 0) return slot;
    return AddUserName(name);
}

// Both lists number their names from VARIABLE_SLOT_USER, so the same slot can mean different names
// depending on the layout flag.
const VariableNameList& Variable_ActiveUserNames() { return g_NewCodeLayout ? s_userNames : s_oldNames; }

const char* Variable_GetName(int32_t, int32_t slot) {
    if (slot < VARIABLE_SLOT_USER) return Variable_BuiltIn_GetName(slot);
    const char* name = Variable_ActiveUserNames().Get(slot - VARIABLE_SLOT_USER);
    // Covers slots past the end of the list and entries without a name, so user slots do not yield
    // null.
    return name != nullptr ? name : "<unknown variable>";
}

// ---------------------------------------------------------------------------
// Code locals

namespace {
uint32_t ReadU32(const uint8_t* p) {
    uint32_t v;
    // Copied bytewise because a file position need not be aligned for a 32-bit read.
    std::memcpy(&v, p, 4);  // little-endian host
    return v;
}

// A managed copy of the text at offset in the file, null for offset 0; false
// when the offset lies outside the file or the text is not terminated in it.
bool CopyFileText(uint32_t offset, const uint8_t* fileBase, const uint8_t* fileEnd, char** out) {
    *out = nullptr;
    if (offset == 0) return true;
    if (offset >= static_cast<size_t>(fileEnd - fileBase)) return false;
    const uint8_t* text = fileBase + offset;
    // The terminator must be found within the file before the text is copied, as the copy reads up
    // to it.
    if (std::memchr(text, 0, static_cast<size_t>(fileEnd - text)) == nullptr) return false;
    *out = MemoryManager::StrDup(reinterpret_cast<const char*>(text));
    return true;
}
}  // namespace

// The table is a 32-bit row count, then for each row a 32-bit count of locals, the file offset of
// the code name and 8 bytes per local, whose second word is the offset of its name. The rows are
// built aside, so a failed load leaves the previous table in use.
bool CodeLocals_Load(const uint8_t* table, const uint8_t* tableEnd, const uint8_t* fileBase,
                     const uint8_t* fileEnd) {
    if (table == nullptr || tableEnd < table || tableEnd - table < 4) return false;
    const uint8_t* p = table;
    const uint32_t count = ReadU32(p);
    p += 4;
    // Every row takes at least 8 bytes.
    if (count > static_cast<size_t>(tableEnd - p) / 8) return false;

    // The count has been checked against the bytes left, which bounds this allocation: 20 bytes
    // after the count allow at most 2 rows.
    CodeLocals* rows = static_cast<CodeLocals*>(
        MemoryManager::Alloc(sizeof(CodeLocals) * count, __FILE__, __LINE__, true));
    int32_t built = 0;
    bool ok = true;
    for (uint32_t r = 0; r < count && ok; ++r) {
        // The check on the row count covered just the 8-byte headers. Locals of earlier rows may
        // have used up those bytes, so each header is checked again.
        if (tableEnd - p < 8) {
            ok = false;
            break;
        }
        const uint32_t locals = ReadU32(p);
        const uint32_t nameOffset = ReadU32(p + 4);
        p += 8;
        // Dividing the remaining bytes instead of multiplying the count avoids overflow for a huge
        // value.
        if (locals > static_cast<size_t>(tableEnd - p) / 8) {
            ok = false;
            break;
        }
        // The row is counted before it is filled, so a failure halfway still has FreeLocals
        // release what it holds.
        CodeLocals& row = rows[built++];
        ok = CopyFileText(nameOffset, fileBase, fileEnd, &row.m_codeName);
        row.m_names = static_cast<char**>(
            MemoryManager::Alloc(sizeof(char*) * locals, __FILE__, __LINE__, true));
        // Set before the names are copied, so that cleanup after a bad offset reaches the names
        // already made.
        row.m_count = static_cast<int32_t>(locals);
        for (uint32_t j = 0; j < locals && ok; ++j) {
            ok = CopyFileText(ReadU32(p + 4), fileBase, fileEnd, &row.m_names[j]);
            p += 8;
        }
    }
    if (!ok) {
        FreeLocals(rows, built);
        return false;
    }
    // The old rows are released after the new ones are complete, so row pointers from
    // CodeLocals_Get end with a successful load.
    FreeLocals(s_locals, s_localsCount);
    s_locals = rows;
    s_localsCount = static_cast<int32_t>(count);
    return true;
}

int32_t CodeLocals_Count() { return s_localsCount; }

const CodeLocals* CodeLocals_Get(int32_t row) {
    // The pointer is borrowed from the current table; an index outside it gives null.
    return row >= 0 && row < s_localsCount ? &s_locals[row] : nullptr;
}
