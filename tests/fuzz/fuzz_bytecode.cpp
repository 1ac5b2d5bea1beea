// Fuzz target: any bytes as the code entries of a game data file (see
// FuzzBytecode.h), through the loader and its check of the bytecode, then a
// bounded run of the first entry with a struct as self and two arguments:
// once with its errors raised, once silenced as a debugger's evaluation
// runs. A refused file, a runtime error or the jump bound ends an input
// cleanly; nothing may read or write outside the value stack, the code or
// the game's tables.
#include "Code/Code_Main.h"
#include "Code/Code_MainCodeObject.h"
#include "Code/VM_Exec.h"
#include "Code/VM_ExecCompiled.h"
#include "Base/VM_ExecError.h"
#include "Code/VM_ExecException.h"
#include "Base/Debug_Console.h"
#include "FuzzBytecode.h"
#include "MainThread.h"
#include "MemoryManager.h"
#include "Run/Run_PlatformReport.h"
#include "Run/Run_StartUp.h"
#include "Runner/Runner_Form.h"
#include "Script/Script_Main.h"
#include "Variable/Variable_BuiltIn.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {
void DropLogLine(const char*) {}

// Jumps one run may take: loops and recursions (whose value stack grows 16 KB
// at a time) end long before the target's time limit.
constexpr uint64_t kJumps = 4000;

void RunFirstEntry(bool silent) {
    RValue self;
    RValue_SetUndefined(&self);
    RValue_NewStruct(&self);
    RValue args[2];
    args[0].val = 3.0;
    args[0].flags = 0;
    args[0].kind = KIND_NUMBER;
    RValue_InitString(&args[1], "text");
    RValue result;
    RValue_SetUndefined(&result);
    CCode code(static_cast<int32_t>(CODE_INDEX_DETACHED_BIT), false);
    code.m_flags &= ~CODE_FLAG_CONSTRUCTOR;  // off the global list, no constructor
    auto* instance = reinterpret_cast<CInstance*>(self.pObj);
    const uint8_t savedSilent = g_SilentErrors;
    g_SilentErrors = silent ? 1 : 0;
    const uint64_t outer = VM_LimitJumps(kJumps);
    try {
        VM_RunCode(&code, instance, instance, &result, nullptr, 2, args);
    } catch (const QBZKCException&) {
        // The runtime error a run raised: its report is the clean end.
    }
    VM_LimitJumps(outer);
    g_SilentErrors = savedSilent;
    g_EvaluationFailed = 0;
    RValue_Free(&result);
    RValue_Free(&args[0]);
    RValue_Free(&args[1]);
    RValue_Free(&self);
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Runner_InstallPlatformReporting();
    MemoryManager::Init();
    Thread_MarkMainThread();
    Console_SetSystemLog(&DropLogLine);
    ConsoleOutputHook = &DropLogLine;
    // The collector runs as the runner has it: the release collects what a run made.
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 16)) return 0;
    std::vector<uint8_t> bytes;
    std::string error;
    if (!Pack::WriteGameFile(fuzz::BytecodeGame(data, size), &bytes, &error)) return 0;
    // The built-in variables (the arguments among them) as the runner's start makes them.
    Variable_BuiltIn_Init();
    // An exact-size copy: the loader patches it in place.
    auto* image = static_cast<uint8_t*>(std::malloc(bytes.size()));
    std::memcpy(image, bytes.data(), bytes.size());
    try {
        if (LoadGameHeader(image, static_cast<uint32_t>(bytes.size())) &&
            LoadGameChunks(image, static_cast<uint32_t>(bytes.size())) && Script_Prepare()) {
            RunFirstEntry(false);
            RunFirstEntry(true);
        }
    } catch (const QBZKCException&) {
        // A runtime error the loader reports.
    }
    Runner_ReleaseGame();
    std::free(image);
    return 0;
}
