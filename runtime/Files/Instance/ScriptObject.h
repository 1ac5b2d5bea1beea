// The script-object runtime: the property protocol of objects (hooks along
// the prototype chain, attribute bits, accessor pairs, the "Arguments" and
// "Array" objects), function objects and their calls, the conversions and
// comparisons of values the interpreter's operators use, and the internal
// built-ins with the script exception state.
//
// Functions that answer a code answer 0 for success, 1 for failure and 2
// while a script exception propagates. A value a function writes into a
// result is owned by the caller, who releases it; a result must hold a valid
// value (undefined or unset will do) and is released before it is written.
#pragma once
#include <cstdint>

class CObjectBase;
class CMethodObject;
class CInstance;
struct RValue;

using NativeFunction = void (*)(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);

constexpr int32_t JS_OK = 0;
constexpr int32_t JS_FAILED = 1;
constexpr int32_t JS_EXCEPTION = 2;

// Attribute bits of a member, held in its flags word.
constexpr uint32_t JS_ATTR_ENUMERABLE = 1u << 0;
constexpr uint32_t JS_ATTR_CONFIGURABLE = 1u << 1;
constexpr uint32_t JS_ATTR_WRITABLE = 1u << 2;
// Data members made by a put; methods stored by native code.
constexpr uint32_t JS_ATTR_ALL = 7;
constexpr uint32_t JS_ATTR_METHOD = 6;

// ---------------------------------------------------------------------------
// Property hooks and their defaults

// The own member of that name, copied into the result (unset when none).
void JS_DefaultGetOwnProperty(CObjectBase* object, RValue* result, const char* name);
// Deletes a configurable own member (or an element of an "Array" or
// "Arguments" object); the result becomes a bool.
void JS_DefaultDeleteProperty(CObjectBase* object, RValue* result, const char* name, bool strict);
// Defines or redefines an own member with the value and its flags word as the
// attribute word: 1 on success, 0 (2 in strict mode) when refused.
int JS_DefaultDefineOwnProperty(CObjectBase* object, const char* name, RValue* value, bool strict);
// Elements by index name, then own members.
void JS_ArgumentsGetOwnProperty(CObjectBase* object, RValue* result, const char* name);

// ---------------------------------------------------------------------------
// Lookups along the prototype chain

// The first answer of a level's get hook, unset when no level answers.
void JS_GetProperty(CObjectBase* object, RValue* result, const char* name);
bool JS_HasProperty(CObjectBase* object, const char* name);
// Only the first hook found from the object upwards, asked once.
void JS_GetNativeProperty(CObjectBase* object, RValue* result, const char* name);
// As JS_GetProperty, with accessor pairs read through their getter.
void JS_Get(CObjectBase* object, RValue* result, const char* name);
// Element of an "Array" object or member named by the key's text (made,
// unset, when the object lacks it); false when the value is not an object or
// the text is no variable name.
bool JS_GetByKey(const RValue* value, const RValue* key, RValue* result);

// ---------------------------------------------------------------------------
// Puts

bool JS_CanPut(CObjectBase* object, const char* name, bool strict);
void JS_Put(CObjectBase* object, const RValue* value, const char* name, bool strict);
void JS_ArrayPut(CObjectBase* object, const RValue* value, const char* name);
// Stores element index of an "Array" object's element holder, growing it;
// 0 when the slot array cannot be had, else 1.
int JS_ArraySetElement(CObjectBase* holder, int32_t index, const RValue* value);
void JS_ArgumentsPut(CObjectBase* object, const RValue* value, const char* name);

// ---------------------------------------------------------------------------
// Function objects and calls

bool JS_IsFunctionObject(const CObjectBase* object);
// True for an object value of a function object; primitives and unset are not
// callable; other kinds are reported.
bool JS_IsCallable(const RValue* value);
bool JS_SameValue(const RValue* a, const RValue* b);
// A native function object (class "Function") with member "length" = arity.
CMethodObject* JS_CreateNativeFunction(NativeFunction function, int32_t arity, bool constructible);
// The result becomes a new struct with the "Object" prototype. It is also the
// construct hook of constructible native functions, which pass the rest.
void JS_ConstructObject(RValue* result, CMethodObject* function = nullptr, CInstance* other = nullptr,
                        int argc = 0, RValue* args = nullptr);
// 1 when the value's prototype chain reaches the function's prototype object
// (member 0), 2 when that member is not an object, else 0.
int JS_OrdinaryHasInstance(CMethodObject* function, RValue* value);

// Calls a function object (its bound self replaces self); 0, or 2 while a
// script exception propagates. The result is passed to the function as given.
int JS_CallFunctionObject(CInstance* self, CInstance* other, RValue* result, CMethodObject* function,
                          int32_t argc, RValue* args);
// 1 when the value is not a function object, else the call with self as self and other.
int JS_CallFunctionValue(CInstance* self, RValue* result, const RValue* function, int32_t argc, RValue* args);
int JS_CallFunctionValueWithOther(CInstance* self, CInstance* other, RValue* result, const RValue* function,
                                  int32_t argc, RValue* args);
// Runs the getter (member 0) of an accessor pair with self; an unset getter
// gives undefined.
void JS_CallGetter(CInstance* self, RValue* result, const RValue* accessor);
// Runs the setter (member 1) of an accessor pair with self and the value.
void Call_Cpp_Builtin(CInstance* self, const RValue* value, const RValue* accessor);
// A native accessor a function object carries in its "[[Call_Cpp_Builtin]]"
// member: (self, 0, result) for a get, (self, 1, value) for a set.
using CppBuiltinAccessor = void (*)(CInstance* self, int argc, RValue* values);
// The result becomes an "Arguments" object over the arguments.
void JS_MakeArguments(RValue* result, CMethodObject* function, int32_t argc, const RValue* args, bool strict);

// The shared "Object" prototype, made on first use.
CObjectBase* JS_CreateObjectPrototype();
// Shutdown: forgets the prototype, so that the next use makes a new one.
void JS_ForgetObjectPrototype();
// The native "toString" of structs: "{ name : value, ... }".
void JS_Object_ToString(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);

// ---------------------------------------------------------------------------
// Conversions and comparisons

// Hints of the object conversions.
constexpr int32_t JS_HINT_NUMBER = 0;
constexpr int32_t JS_HINT_STRING = 1;

int32_t F_JS_ToPrimitive(RValue* result, const RValue* value, int32_t hint);
int32_t JS_Object_DefaultValue(CObjectBase* object, RValue* result, int32_t hint);
// The number a value stands for, as a real (or an int64 for a hexadecimal text
// that does not fit 32 bits, or any hexadecimal text when int64Allowed).
// Kinds without a number leave the result as the caller set it.
int32_t JS_ToNumber(RValue* result, const RValue* value, bool int64Allowed);
int32_t JS_ToInt32(RValue* result, const RValue* value);
int32_t JS_ToUint32(RValue* result, const RValue* value);
// True for an infinity or a NaN (all exponent bits set).
bool Real_IsNonFinite(double real);
int32_t JS_ToString(RValue* result, const RValue* value);
bool JS_ToBoolean(const RValue* value);
// The result becomes the real 1 or 0.
int32_t JS_LooseEquals(RValue* result, const RValue* a, const RValue* b);
bool JS_StrictEquals(const RValue* a, const RValue* b);
// The result becomes the real 1 or 0, or undefined when a NaN is involved.
int32_t JS_LessThan(RValue* result, const RValue* a, const RValue* b, bool leftFirst);

// ---------------------------------------------------------------------------
// Built-ins, errors and the script exception state

// Adds the internal "@@" built-ins and the test functions to the built-in table.
void JS_RegisterBuiltins();

// One active try block of an interpreter frame, chained innermost first.
struct JSHandlerRecord {
    JSHandlerRecord* m_previous;
    CInstance* m_self;
    CInstance* m_other;
    int32_t m_stackPosition;
    int32_t m_catchOffset;    // -1 none
    int32_t m_finallyOffset;  // -1 none
    int32_t m_savedFrameWord;
    int32_t m_savedStackOffset;
    int32_t m_contextDepth;
};

struct VMFrame;
// The value being thrown, held with its reference until the next throw.
extern RValue g_JSPendingException;
extern bool g_JSExceptionPending;
// 1 while a throw looks for a handler; calls report it as code 2.
extern int32_t g_JSUnwinding;
// The interpreter frame owning the handler being run, or null.
extern VMFrame* g_JSHandlerFrame;
// The prototype of error objects the runtime throws (nothing fills it).
extern CObjectBase* g_JSErrorPrototype;

// The result becomes an error object (class "Error") with the first
// argument's text as "message".
void JS_CreateError(const char* name, CObjectBase* prototype, RValue* result, int argc, RValue* args);
void JS_ThrowReferenceError(const char* message);
void JS_RuntimeError(const char* message);
// Throws the value: returns the point where the interpreter resumes, or null
// when no interpreter handler takes it (then it is raised natively).
void* JS_Throw(const RValue* value);
void* JS_UnwindToHandler();

// The script's unhandled-exception handler (unset until a script sets it).
const RValue* JS_GetUnhandledExceptionHandler();
// Releases the handler and the pending exception (shutdown and tests).
void JS_ResetExceptionState();

// The first instance an id designates for self and other (not counting
// deactivated instances), or null.
CInstance* Instance_ResolveTarget(CInstance* self, CInstance* other, int32_t id);
