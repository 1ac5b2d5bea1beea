// Plain script structs.
#pragma once

struct RValue;

// Makes the object held by the value a plain script struct: alive, class
// "Object", the shared "___struct___" prototype.
void InitPlainStruct(RValue* value);
// Shutdown: forgets the shared prototype, so that the next use makes a new one.
void Struct_ForgetPrototype();
