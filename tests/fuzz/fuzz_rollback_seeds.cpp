// Writes the rollback fuzz target's seed corpus: states saved from the saved-
// game world with its instances made managed, with variables of every kind
// the format holds, and a state cut short.
#include "FuzzSaveWorld.h"
#include "FuzzSupport.h"

#include "Code/Code_Function.h"
#include "Code/Code_MainArray.h"
#include "Code/Code_Variable.h"
#include "Code/VM_ExecCompiled.h"
#include "Instance/Instance_Types.h"
#include "Room/Room_Types.h"
#include "Run/Run_PlatformReport.h"
#include "Base/Run_RollbackState.h"
#include "multiplayer/Rollback_Frames.h"

#include <string>

namespace {
std::string Saved() {
    uint8_t* block = nullptr;
    int32_t* ids = nullptr;
    int32_t length = 0, idBytes = 0;
    if (!Rollback_SaveGameState(&block, &length, &ids, &idBytes)) return {};
    std::string bytes(reinterpret_cast<const char*>(block), static_cast<size_t>(length));
    Rollback_FreeStateBuffer(block);
    Rollback_FreeStateBuffer(ids);
    return bytes;
}
}  // namespace

int main(int argc, char** argv) {
    int status = 0;
    const std::string dir = fuzz::SeedFolder(argc, argv, "rollback", &status);
    if (dir.empty()) return status;
    Runner_InstallPlatformReporting();
    fuzz::QuietRuntime();
    if (!fuzz::SaveWorld_Start()) return 1;
    bool ok = fuzz::WriteSeed(dir, "empty", Saved());
    // Every instance managed; the first holds a struct, an array holding
    // itself, a text, a reference and a method.
    CInstance* first = Run_Room ? Run_Room->m_active.m_pFirst : nullptr;
    for (CInstance* i = first; i; i = i->m_pNext) i->m_Instflags |= INSTANCE_MANAGED;
    if (first) {
        auto* object = reinterpret_cast<CObjectBase*>(first);
        RValue value;
        RValue_SetUndefined(&value);
        RValue_NewStruct(&value);
        object->SetVarValue("shared", &value, 0);
        if (first->m_pNext) reinterpret_cast<CObjectBase*>(first->m_pNext)->SetVarValue("shared", &value, 0);
        RValue_Free(&value);
        RValue_InitString(&value, "blade");
        object->SetVarValue("name", &value, 0);
        RValue_Free(&value);
        RValue_SetUndefined(&value);
        RValue* cell = RValue_PrepareArrayWrite(&value, 1);
        if (cell) RValue_Copy(cell, &value);
        object->SetVarValue("loop", &value, 0);
        RValue_Free(&value);
        value.v64 = RefType_Encode(REFTYPE_INSTANCE, static_cast<uint32_t>(first->i_id));
        value.flags = 0;
        value.kind = KIND_REF;
        object->SetVarValue("me", &value, 0);
        first->PathBlock()->i_pathposition = 0.5f;
    }
    Run_SetFrameNumber(12);
    const std::string full = Saved();
    ok = fuzz::WriteSeed(dir, "managed", full) && ok;
    ok = fuzz::WriteSeed(dir, "cut", full.substr(0, full.size() / 3)) && ok;
    ok = fuzz::WriteSeed(dir, "pair", full + full) && ok;
    fuzz::SaveWorld_End();
    return ok ? 0 : 1;
}
