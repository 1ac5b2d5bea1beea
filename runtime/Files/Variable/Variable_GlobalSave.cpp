// The global variables in saved games.
#include "Variable/Variable_GlobalSave.h"

#include "Code/Code_MainSerialise.h"
#include "Instance/Instance_GC.h"
#include "Instance/Instance_Object.h"
#include "Buffer/Run_SaveIO.h"
#include "Base/GameFile.h"

namespace {

// The globals: slots 0 to g_VariGlobalCount - 1 of the global object, in
// its slot array when it has one, else in its member map.
int32_t GlobalCount() { return g_pGlobal && g_VariGlobalCount > 0 ? g_VariGlobalCount : 0; }

bool InSlots(int32_t slot) { return g_pGlobal->m_slots && static_cast<uint32_t>(slot) < g_pGlobal->m_slotCapacity; }

// Null for a global never set.
const RValue* FindGlobal(int32_t slot) { return InSlots(slot) ? &g_pGlobal->m_slots[slot] : g_pGlobal->FindOwnVar(slot); }

// A serialised value takes at least its 4-byte kind word.
constexpr int64_t kValueBytes = 4;

}  // namespace

void Globals_Save(ValueWriter* out) {
    const int32_t count = GlobalCount();
    out->WriteS32(count);
    RValue unset;
    unset.v64 = 0;
    unset.flags = 0;
    unset.kind = KIND_UNSET;
    for (int32_t i = 0; i < count; ++i) {
        const RValue* value = FindGlobal(i);
        RValue_Serialise(value ? value : &unset, out);
    }
    out->WriteS32(0);
}

void Globals_Discard(std::vector<RValue>* values) {
    for (RValue& value : *values) RValue_Free(&value);
    values->clear();
}

bool Globals_Read(SaveIn& in, std::vector<RValue>* values) {
    values->clear();
    const int32_t count = in.S32("the global count");
    if (!in.Ok()) return false;
    if (count != GlobalCount()) return in.Fail("Save game format has changed (it holds %d globals where the game has %d)", count,
                       GlobalCount());
    if (count > in.Left() / kValueBytes) return in.Fail("%d globals do not fit in what is left", count);
    values->reserve(static_cast<size_t>(count));
    {
        GCContextScope context(g_pGlobal);
        for (int32_t i = 0; i < count; ++i) {
            RValue value;
            value.v64 = 0;
            value.flags = 0;
            value.kind = KIND_UNDEFINED;
            if (!RValue_Deserialise(&value, in.Values())) {
                Globals_Discard(values);
                return in.Fail("global %d has a damaged value", i);
            }
            values->push_back(value);
        }
    }
    const int32_t flags = in.Count("the global flag count", 4);
    for (int32_t i = 0; i < flags && in.Ok(); ++i) in.S32("the global flags");
    if (!in.Ok()) Globals_Discard(values);
    return in.Ok();
}

void Globals_Apply(std::vector<RValue>* values) {
    const size_t count = values->size();
    for (size_t i = 0; i < count && i < static_cast<size_t>(GlobalCount()); ++i) {
        const auto index = static_cast<int32_t>(i);
        // A global never set stays absent when the save has it unset.
        if (KindOf((*values)[i]) == KIND_UNSET && !FindGlobal(index)) continue;
        RValue* slot = InSlots(index) ? &g_pGlobal->m_slots[index] : g_pGlobal->GetOwnVar(index);
        const uint32_t flags = slot->flags;
        RValue_Free(slot);
        *slot = (*values)[i];
        slot->flags = flags;
        RValue_SetUndefined(&(*values)[i]);
    }
    Globals_Discard(values);
}

bool Globals_Load(SaveIn& in) {
    std::vector<RValue> values;
    if (!Globals_Read(in, &values)) return false;
    Globals_Apply(&values);
    return true;
}
