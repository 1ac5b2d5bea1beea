// The method built-ins (method, method_get_index, method_get_self,
// method_call) and the method cache: one unbound method object per function
// number, kept as a collector root for the run. `method` is also how the rest
// of the runtime wraps a bare function number into a callable value.
#pragma once
#include <cstdint>

class CInstance;
struct RValue;

// method(context, function): a method value. The context is undefined
// (unbound), an object (bound to it) or an instance id; the function a
// method value or a function number (a built-in, or a script by id or by
// code index).
void F_Method(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
// method_get_index(method): a script reference naming the method's function.
void F_MethodGetIndex(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
// method_get_self(method): the bound instance's id, or the bound object.
void F_MethodGetSelf(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
// method_call(callable, array, [offset], [length]): the callable called with
// the elements the offset and length walk over.
void F_MethodCall(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);

// The function number behind a method value: 100000 + script index, a
// built-in index, or -1 (also for a value that is not a method).
int32_t Method_GetFunctionIndex(const RValue* method);

// Shutdown: forgets the cached methods, as Method_ForgetPrototype forgets the
// prototype they share.
void Method_ForgetCache();

// Rows of the Math registrar: method ... method_call.
void Function_MathMethod_Register();
