// The map built-ins and the map entry points of compiled scripts. Every map
// built-in holds DsMutex for its whole run.
#include "Code/Code_Function.h"
#include "Code/Code_MainArray.h"
#include "Base/VM_ExecError.h"
#include "Function/Function_Data_Structures.h"
#include "Function/Function_Data_StructuresArgs.h"
#include "Function/Function_Data_StructuresBuiltins.h"
#include "Hash.h"
#include "Support/Support_Data_StructuresList.h"
#include "Support/Support_Data_StructuresMap.h"

using namespace ds_args;

namespace {

// Gives scripts their map operations: each call resolves its first argument to a CDS_Map through
// the shared table g_DSMaps, then passes the remaining arguments to that object. When a handle
// does not resolve, the call ends there, with no change to a map and no value written to the
// result. Nested lists and maps take a longer path: the inner structure is looked up, checked for
// a cycle, stored under a mark in its kind word and recorded with the map. The marks are later
// read back to tell nested structures from plain values.
inline CDS_Map* MapArg(int argc, RValue* args, int index = 0, int32_t* resolved = nullptr) {
    return Structure(argc, args, index, REFTYPE_DS_MAP, g_DSMaps, resolved);
}

// The value argument as stored under a mark: kind word (kind & 0x0FFFFFFF) | mark.
inline RValue Marked(const RValue* value, uint32_t mark) {
    // The mark goes on a local copy, so the script's own argument keeps its kind. Clearing the top
    // four bits first drops any earlier mark: a kind of 0x80000005 becomes 0x00000005 before the
    // new mark is set.
    RValue marked = *value;
    marked.kind = (marked.kind & 0x0FFFFFFFu) | mark;
    return marked;
}

// A key or value as scripts get it.
inline void KeyOut(RValue& result, const CHashEntry* entry) {
    // A null entry, as when there is no further key, leaves the result as the caller set it.
    if (entry) DS_CopyOut(&result, &entry->m_key);
}

// Adds (or replaces) a value naming a nested structure under its mark and
// records which structure it is.
int32_t StoreNested(CDS_Map* map, const RValue* key, const RValue* value, uint32_t mark, bool replace) {
    // Callers must have ruled out a cycle already; nothing here looks at the nested structure
    // itself.
    RValue marked = Marked(value, mark);
    // The marked copy is what gets stored. Passing the original value would lose the kind of
    // nesting that the is-map and is-list queries test for.
    bool stored = replace ? map->Replace(key, &marked) : map->Add(key, &marked);
    // Replace answers whether the key was present; it stores either way.
    if (stored || replace) map->RecordNested(&marked);
    // With replace set, 0 does not mean failure: a new key is stored and recorded, yet answers 0
    // because it was not there before.
    return stored ? 1 : 0;
}

// Shared body of the keys and values exports. Both walk the hash in the same way, so for an
// unchanged map position i of one output belongs with position i of the other, given equal
// starting lengths.
void ToArray(RValue& result, int argc, RValue* args, bool keys) {
    DS_LockGuard lock;
    CDS_Map* map = MapArg(argc, args);
    if (!map) return;
    int32_t first = 0;
    if (argc >= 2) {
        // The check comes before the result is touched, so a wrong second argument yields an error
        // and no array.
        if (KindOf(args[1]) != KIND_ARRAY) {
            RuntimeError_Printf("expected array got %s\n", RValue_KindName(&args[1]));
            return;
        }
        RValue_Copy(&result, &args[1]);
        // New elements go after the existing ones: with 3 elements already there and 2 map
        // entries, the writes land at 3 and 4. An array value with no storage counts as length 0.
        first = result.pArray ? result.pArray->m_length : 0;
    } else {
        RValueArray* array = RValueArray_Create();
        array->m_owner = g_CurrentArrayOwner;
        result.pArray = array;
        result.flags = 0;
        result.kind = KIND_ARRAY;
    }
    int32_t k = 0;
    const CHash* hash = map->m_hash;
    for (CHashNode* node = hash->First(); node; node = hash->Next(node), ++k) {
        RValue element = keys ? node->Entry()->m_key : node->Entry()->m_value;
        // Strips the nesting marks from the local copy only; the entry in the map must keep them.
        element.kind &= KIND_MASK;
        RValue_ArraySet(&result, &element, nullptr, first + k);
    }
}

}  // namespace

void F_DsMapCreate(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    DS_LockGuard lock;
    // The argument counts only when it is the sole one; with none, or with two or more, the
    // default size is used.
    int32_t buckets = argc == 1 ? QBGetInt32(argc, args, 0) : DS_MAP_DEFAULT_BUCKETS;
    // A size below 1 gets the smallest table there is.
    auto* map = new CDS_Map(buckets);
    int32_t index = DS_MapNewIndex();
    // The slot must be filled before the handle is of use, since later calls find the map through
    // this table entry.
    g_DSMaps.m_entries[index] = map;
    result = DS_MakeHandle(REFTYPE_DS_MAP, index);
}

void F_DsMapDestroy(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    DS_LockGuard lock;
    // Only the range is checked: destroying a destroyed map does nothing.
    int32_t index = -1;
    // The returned pointer is ignored on purpose: the call is made for the index it writes, and
    // the final false relaxes the check on a destroyed map.
    Structure(argc, args, 0, REFTYPE_DS_MAP, g_DSMaps, &index, false);
    DS_DestroyMapAt(index);
}

void F_DsMapClear(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    DS_LockGuard lock;
    // The map object stays in its table slot, so the handle remains usable after clearing.
    if (CDS_Map* map = MapArg(argc, args)) map->Clear();
}

void F_DsMapCopy(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    DS_LockGuard lock;
    // The first argument is overwritten and the second is read. Both must resolve before anything
    // is copied, so a bad source leaves the target as it was.
    CDS_Map* target = MapArg(argc, args, 0);
    if (!target) return;
    CDS_Map* source = MapArg(argc, args, 1);
    if (!source) return;
    target->Copy(source);
}

void F_DsMapSize(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    DS_LockGuard lock;
    if (CDS_Map* map = MapArg(argc, args)) Result_SetReal(result, map->Size());
}

void F_DsMapEmpty(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    DS_LockGuard lock;
    if (CDS_Map* map = MapArg(argc, args)) Result_SetReal(result, map->Empty() ? 1.0 : 0.0);
}

void F_DsMapAdd(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    DS_LockGuard lock;
    CDS_Map* map = MapArg(argc, args);
    if (!map) return;
    // The script gets 1 or 0 from Add's own answer, which is how it learns whether the value went
    // in.
    Result_SetReal(result, map->Add(Value(argc, args, 1), Value(argc, args, 2)) ? 1.0 : 0.0);
}

void F_DsMapSet(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    DS_LockGuard lock;
    if (CDS_Map* map = MapArg(argc, args)) map->Set(Value(argc, args, 1), Value(argc, args, 2), nullptr);
}

void F_DsMapSetPre(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    DS_LockGuard lock;
    CDS_Map* map = MapArg(argc, args);
    if (!map) return;
    const RValue* value = Value(argc, args, 2);
    // Yields the value just assigned, and only when Set reports success; otherwise the result
    // stays as it was.
    if (map->Set(Value(argc, args, 1), value, nullptr)) DS_CopyOut(&result, value);
}

void F_DsMapSetPost(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    DS_LockGuard lock;
    // Here Set itself fills the result through its third argument, where the other two setters
    // pass null.
    if (CDS_Map* map = MapArg(argc, args)) map->Set(Value(argc, args, 1), Value(argc, args, 2), &result);
}

void F_DsMapAddList(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    DS_LockGuard lock;
    CDS_Map* map = MapArg(argc, args);
    if (!map) return;
    // The list is resolved only to validate it and test for a cycle; what gets stored is the
    // original argument, marked.
    CDS_List* list = Structure(argc, args, 2, REFTYPE_DS_LIST, g_DSLists);
    if (!list) return;
    // A list that holds this map, however deeply, cannot go inside it.
    if (DS_NestingWouldCycle(DS_KIND_MAP, map, DS_KIND_LIST, list)) {
        RuntimeError_Printf("Invalid list index for value");
        return;
    }
    Result_SetReal(result, StoreNested(map, Value(argc, args, 1), Value(argc, args, 2), DS_MARK_LIST, false));
}

void F_DsMapAddMap(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    DS_LockGuard lock;
    CDS_Map* map = MapArg(argc, args);
    if (!map) return;
    // Argument 2 is the inner map, argument 1 its key. An unresolved inner map ends the call
    // before the outer one changes.
    CDS_Map* inner = MapArg(argc, args, 2);
    if (!inner) return;
    // Nor can the map itself, or a map that holds it.
    if (DS_NestingWouldCycle(DS_KIND_MAP, map, DS_KIND_MAP, inner)) {
        RuntimeError_Printf("Invalid map index for value");
        return;
    }
    Result_SetReal(result, StoreNested(map, Value(argc, args, 1), Value(argc, args, 2), DS_MARK_MAP, false));
}

void F_DsMapReplace(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    DS_LockGuard lock;
    CDS_Map* map = MapArg(argc, args);
    if (!map) return;
    // The answer tells whether the key was already present, not whether the value was stored.
    Result_SetReal(result, map->Replace(Value(argc, args, 1), Value(argc, args, 2)) ? 1.0 : 0.0);
}

void F_DsMapReplaceList(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    DS_LockGuard lock;
    CDS_Map* map = MapArg(argc, args);
    if (!map) return;
    // The index is read as a number and looked up directly in the table, so an absent list and one
    // that would form a cycle end in the same error.
    CDS_List* list = g_DSLists.At(QBGetInt32(argc, args, 2));
    if (!list || DS_NestingWouldCycle(DS_KIND_MAP, map, DS_KIND_LIST, list)) {
        RuntimeError_Printf("Invalid list index for value");
        return;
    }
    Result_SetReal(result, StoreNested(map, Value(argc, args, 1), Value(argc, args, 2), DS_MARK_LIST, true));
}

void F_DsMapReplaceMap(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    DS_LockGuard lock;
    int32_t self = -1;
    // Keeps the resolved index of the outer map as well as its pointer, for the comparison with
    // the inner index below.
    CDS_Map* map = MapArg(argc, args, 0, &self);
    if (!map) return;
    int32_t index = QBGetInt32(argc, args, 2);
    // Tested before the lookup and cycle check so that nesting a map in itself gets its own
    // message.
    if (index == self) {
        RuntimeError_Printf("Unable to use same map for replace");
        return;
    }
    CDS_Map* inner = g_DSMaps.At(index);
    if (!inner || DS_NestingWouldCycle(DS_KIND_MAP, map, DS_KIND_MAP, inner)) {
        RuntimeError_Printf("Invalid map index for value");
        return;
    }
    Result_SetReal(result, StoreNested(map, Value(argc, args, 1), Value(argc, args, 2), DS_MARK_MAP, true));
}

void F_DsMapDelete(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    DS_LockGuard lock;
    if (CDS_Map* map = MapArg(argc, args)) map->Delete(Value(argc, args, 1));
}

void F_DsMapExists(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    DS_LockGuard lock;
    if (CDS_Map* map = MapArg(argc, args)) Result_SetReal(result, map->Exists(Value(argc, args, 1)) ? 1.0 : 0.0);
}

void F_DsMapKeysToArray(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    // No guard here: ToArray takes the lock itself.
    ToArray(result, argc, args, true);
}

void F_DsMapValuesToArray(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    ToArray(result, argc, args, false);
}

void F_DsMapFindValue(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    DS_LockGuard lock;
    CDS_Map* map = MapArg(argc, args);
    if (!map) return;
    // An absent key leaves the result unset, while a stored value is copied out.
    if (const CHashEntry* entry = map->Find(Value(argc, args, 1))) DS_CopyOut(&result, &entry->m_value);
}

void F_DsMapIsMap(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    DS_LockGuard lock;
    CDS_Map* map = MapArg(argc, args);
    if (!map) return;
    // Answers true or false only for a key that is present; an absent key writes no result at all.
    if (const CHashEntry* entry = map->Find(Value(argc, args, 1)))
        Result_SetBool(result, (entry->m_value.kind & DS_MARK_MAP) != 0);
}

void F_DsMapIsList(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    DS_LockGuard lock;
    CDS_Map* map = MapArg(argc, args);
    if (!map) return;
    if (const CHashEntry* entry = map->Find(Value(argc, args, 1)))
        Result_SetBool(result, (entry->m_value.kind & DS_MARK_LIST) != 0);
}

void F_DsMapFindPrevious(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    DS_LockGuard lock;
    // Steps from the given key to a neighbouring entry and returns that entry's key, so a script
    // can walk the map by feeding each answer back in.
    if (CDS_Map* map = MapArg(argc, args)) KeyOut(result, map->FindPrevious(Value(argc, args, 1)));
}

void F_DsMapFindNext(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    DS_LockGuard lock;
    if (CDS_Map* map = MapArg(argc, args)) KeyOut(result, map->FindNext(Value(argc, args, 1)));
}

void F_DsMapFindFirst(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    DS_LockGuard lock;
    if (CDS_Map* map = MapArg(argc, args)) KeyOut(result, map->FindFirst());
}

void F_DsMapFindLast(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    DS_LockGuard lock;
    if (CDS_Map* map = MapArg(argc, args)) KeyOut(result, map->FindLast());
}
