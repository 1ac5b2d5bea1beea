// The global variables in saved games.
#include "Variable/Variable_GlobalSave.h"

#include "Code/Code_MainSerialise.h"
#include "Code/Code_Variable.h"
#include "Instance/Instance_GC.h"
#include "Instance/Instance_Object.h"
#include "Buffer/Run_SaveIO.h"
#include "Base/GameFile.h"
#include "MemoryManager.h"
#include "Variable/Variable_BuiltIn.h"

#include <cstring>

namespace {

// The globals: user slots 100000 to 100000 + g_VariGlobalCount - 1, in the
// cells Variable_Global_Set writes.
int32_t GlobalCount() { return g_pGlobal && g_VariGlobalCount > 0 ? g_VariGlobalCount : 0; }

RValue* GlobalCell(int32_t i, bool create) { return Variable_Global_Cell(VARIABLE_SLOT_USER + i, create); }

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
        const RValue* value = GlobalCell(i, false);
        RValue_Serialise(value ? value : &unset, out);
    }
    const int32_t flags = g_GlobalSetFlags ? g_GlobalSetFlagCount : 0;
    out->WriteS32(flags);
    for (int32_t i = 0; i < flags; ++i) out->WriteS32(g_GlobalSetFlags[i] != 0 ? 1 : 0);
}

void Globals_Discard(SavedGlobals* saved) {
    for (RValue& value : saved->values) RValue_Free(&value);
    saved->values.clear();
    saved->setFlags.clear();
}

bool Globals_Read(SaveIn& in, SavedGlobals* saved) {
    Globals_Discard(saved);
    const int32_t count = in.S32("the global count");
    if (!in.Ok()) return false;
    // Refused as any damaged save is (one warning, nothing changed), not
    // raised: a raise outside a script would end the running game.
    if (count != GlobalCount())
        return in.Fail("Save game format has changed (it holds %d globals where the game has %d)", count, GlobalCount());
    if (count > in.Left() / kValueBytes) return in.Fail("%d globals do not fit in what is left", count);
    saved->values.reserve(static_cast<size_t>(count));
    {
        GCContextScope context(g_pGlobal);
        for (int32_t i = 0; i < count; ++i) {
            RValue value;
            value.v64 = 0;
            value.flags = 0;
            value.kind = KIND_UNDEFINED;
            if (!RValue_Deserialise(&value, in.Values())) {
                Globals_Discard(saved);
                return in.Fail("global %d has a damaged value", i);
            }
            saved->values.push_back(value);
        }
    }
    // Each flag word is a Boolean: set when above 0.
    const int32_t flags = in.Count("the global flag count", 4);
    saved->setFlags.resize(static_cast<size_t>(flags));
    for (int32_t i = 0; i < flags && in.Ok(); ++i)
        saved->setFlags[static_cast<size_t>(i)] = in.S32("the global flags") > 0;
    if (!in.Ok()) Globals_Discard(saved);
    return in.Ok();
}

void Globals_Apply(SavedGlobals* saved) {
    std::vector<RValue>& values = saved->values;
    const size_t count = values.size();
    for (size_t i = 0; i < count && i < static_cast<size_t>(GlobalCount()); ++i) {
        const auto index = static_cast<int32_t>(i);
        // A global never set stays absent when the save has it unset.
        if (KindOf(values[i]) == KIND_UNSET && !GlobalCell(index, false)) continue;
        RValue* slot = GlobalCell(index, true);
        if (!slot) continue;
        const uint32_t flags = slot->flags;
        RValue_Free(slot);
        *slot = values[i];
        slot->flags = flags;
        RValue_SetUndefined(&values[i]);
    }
    // The flags take the save's length; none frees them.
    MM_FREE(g_GlobalSetFlags);
    g_GlobalSetFlags = nullptr;
    g_GlobalSetFlagCount = 0;
    if (!saved->setFlags.empty()) {
        g_GlobalSetFlags = static_cast<uint8_t*>(MM_ALLOC(saved->setFlags.size()));
        std::memcpy(g_GlobalSetFlags, saved->setFlags.data(), saved->setFlags.size());
        g_GlobalSetFlagCount = static_cast<int32_t>(saved->setFlags.size());
    }
    Globals_Discard(saved);
}

bool Globals_Load(SaveIn& in) {
    SavedGlobals saved;
    if (!Globals_Read(in, &saved)) return false;
    Globals_Apply(&saved);
    return true;
}
