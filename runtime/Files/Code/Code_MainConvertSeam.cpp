// Stands in for the callable-argument getter until the method built-in exists:
// method values pass, function numbers are not wrapped yet (null, no error).
#include "Code/Code_MainConvert.h"

#include "Code/Code_Function.h"
#include "Code/Code_Value.h"
#include "Code/VM_ExecCall.h"
#include "Code/VM_ExecError.h"

RValue* QBGetMethod(int argc, RValue* args, int index, CInstance*, CInstance*) {
    RValue* value = (index >= 0 && index < argc) ? &args[index] : nullptr;
    if (value && IsCallable(value)) return KindOf(*value) == KIND_OBJECT ? value : nullptr;
    RuntimeError_Printf("%s :: argument %d is neither a method or a function", Function_GetName(g_pCurrentBuiltin),
                        index);
    return nullptr;
}
