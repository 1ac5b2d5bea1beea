// Writes the rollback fuzz target's seed corpus: states saved from the saved-
// game world with its instances made managed, with variables of every kind
// the format holds, and a state cut short; and single values, each the
// unbound method of one built-in (which the method cache keeps) with a
// variable.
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

#include <cstdint>
#include <cstdio>
#include <string>

namespace {
// A single value: an object (kind 6), not null, a method (object kind 3),
// first seen with id 0, of that function, with no bound self and one
// variable, named after the function, holding an empty struct.
std::string UnboundMethod(int32_t function) {
    const int32_t head[3] = {6, 0, 3};
    const int32_t body[4] = {0, function, 0, 1};
    const int32_t emptyStruct[3] = {6, 0, 0};
    const int32_t noVariables = 0;
    std::string bytes(reinterpret_cast<const char*>(head), sizeof head);
    bytes += '\0';
    bytes.append(reinterpret_cast<const char*>(body), sizeof body);
    bytes += "v" + std::to_string(function) + '\0';
    bytes.append(reinterpret_cast<const char*>(emptyStruct), sizeof emptyStruct);
    bytes += '\3';
    bytes.append(reinterpret_cast<const char*>(&noVariables), sizeof noVariables);
    return bytes;
}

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
    // More of them than the few objects an input may leave behind: the cache
    // keeps each method, one for each function, and a read leaves it as it
    // was, without the variable.
    for (int32_t function = 0; function < 80 && function < g_BuiltinFunctionCount; ++function) {
        char name[32];
        std::snprintf(name, sizeof name, "method-%02d", function);
        ok = fuzz::WriteSeed(dir, name, UnboundMethod(function)) && ok;
    }
    fuzz::SaveWorld_End();
    return ok ? 0 : 1;
}
