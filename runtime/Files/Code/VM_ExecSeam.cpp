// Stands in for the bytecode interpreter until it is built: no bytecode runs,
// so there is no frame, no try handler and no script record.
#include "Code/VM_Exec.h"

#include "Code/Code_Value.h"
#include "Code/VM_ExecError.h"
#include "Debug/Debug_Console.h"
#include "Instance/Instance_Object.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

int32_t g_VMLocalsCount = 2;

VMFrame* VM_GetCurrentFrame() { return nullptr; }
JSHandlerRecord** VM_GetHandlerChain(VMFrame*) { return nullptr; }
void VM_FillHandlerRecord(VMFrame*, JSHandlerRecord*, const RValue*) {}
void VM_SetFrameSelfOther(VMFrame*, CInstance*, CInstance*) {}
void* VM_UnwindToTryHandler() { return nullptr; }

CObjectBase* VM_CreateLocals(int32_t count) {
    CObjectBase* locals = CObjectBase::Alloc(count, KIND_UNSET, OBJECT_KIND_STRUCT, false);
    locals->m_class = "Locals";
    return locals;
}

uint32_t VM_GetScriptFlags(const void*) { return 0; }
const char* VM_GetScriptName(const void*) { return nullptr; }
void VM_ExecScript(const void*, CInstance*, CInstance*, RValue*, CObjectBase*, int32_t, RValue*, CObjectBase*) {}

namespace {
std::vector<int32_t> s_notedIndices;
}  // namespace

// Stands in until the interpreter exists: the bytecode is skipped, and said once.
void VM_NoteBytecodeNotRun(int32_t codeIndex, const char* name) {
    for (int32_t noted : s_notedIndices)
        if (noted == codeIndex) return;
    s_notedIndices.push_back(codeIndex);
    LogConsole.Output("Code %d (%s) has bytecode and no compiled function: not run\n", codeIndex, name ? name : "");
}

void VM_ForgetBytecodeNotes() { s_notedIndices.clear(); }

void VM_CopyStatic(VMFrame*, int32_t) {}

// Without frames the error is raised as it stands; there is no frame to end.
void VM_Error(VMFrame*, const char* format, ...) {
    g_EvaluationFailed = 1;
    if (g_SilentErrors) return;
    char text[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    RuntimeError_Raise(text, true, false);
}

#include "Run/Run_Services.h"

// Stands in until the interpreter exists: nothing to initialise.
void VM_Init() {}
