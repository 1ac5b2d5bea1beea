// The script-object runtime: property hooks of native-backed structs, the
// shared "Object" prototype, native function objects, calling function
// objects and the text form of a struct.
#pragma once
#include <cstdint>

class CObjectBase;
class CMethodObject;
class CInstance;
struct RValue;

using NativeFunction = void (*)(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);

// Default hooks.
void JS_DefaultGetOwnProperty(CObjectBase* object, RValue* result, const char* name);
void JS_DefaultDeleteProperty(CObjectBase* object, RValue* result, const char* name, bool strict);
int JS_DefaultDefineOwnProperty(CObjectBase* object, const char* name, RValue* value, bool strict);

// The shared "Object" prototype, made on first use.
CObjectBase* JS_CreateObjectPrototype();
// Shutdown: forgets the prototype, so that the next use makes a new one.
void JS_ForgetObjectPrototype();
// A native function object (class "Function") with member "length" = arity.
CMethodObject* JS_CreateNativeFunction(NativeFunction function, int32_t arity, bool constructible);
// 1 when the value's prototype chain reaches the function's prototype object
// (member 0), 2 when that member is not an object, else 0.
int JS_OrdinaryHasInstance(CMethodObject* function, RValue* value);

// True for an object value of a function object; primitives and unset are not
// callable; other kinds are reported.
bool JS_IsCallable(const RValue* value);
// Calls a function object; 0 on return, 2 while a script exception propagates.
int JS_CallFunctionObject(CInstance* self, CInstance* other, RValue* result, CMethodObject* function,
                          int32_t argc, RValue* args);
// 1 when the value is not a function object, else the call with self as self and other.
int JS_CallFunctionValue(CInstance* self, RValue* result, const RValue* function, int32_t argc, RValue* args);

// The native "toString" of structs: "{ name : value, ... }".
void JS_Object_ToString(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
