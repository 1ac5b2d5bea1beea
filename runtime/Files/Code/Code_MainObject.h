// Property objects (a target with a getter and a setter, run on read and
// write), the text form of function objects and function-class structs.
#pragma once
#include <cstdint>

class CObjectBase;
class CInstance;
struct RValue;

using CompiledScriptFunction = RValue& (*)(CInstance* self, CInstance* other, RValue& result, int32_t argc,
                                           RValue** args);

// A property object: members 0 target (null: the self of the access), 1 getter, 2 setter.
CObjectBase* Property_Create(CObjectBase* target, CompiledScriptFunction getter, CompiledScriptFunction setter);
// Stores source into cell, through the setter when the cell holds a property.
void RValue_AssignOrSetProperty(RValue* cell, const RValue* source, CObjectBase* self, int32_t index);
// Reads source into result, through the getter when it holds a property.
void RValue_GetOrCallProperty(RValue* result, const RValue* source, CObjectBase* self, int32_t index);
// "function" or "function <name>" for a function object self.
void Method_ToString(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
// A new empty struct of the function class: the "Object" prototype, class
// name "[[Method]]", kept alive as a collector root. Static structs start so.
CObjectBase* Method_CreateObject();
