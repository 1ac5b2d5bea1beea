// The script table.
#pragma once
#include <cstdint>

// Script names by table index (null for an empty slot) and the count.
extern char** Script_Main_names;
extern int32_t Script_Main_number;

// Index of the last script with exactly that name, or -1.
int32_t Script_Find(const char* name);

class CObjectBase;
// The shared "[[Method]]" prototype of every function object, made on first use.
CObjectBase* Method_GetPrototype();
// Shutdown: forgets the prototype, so that the next use makes a new one.
void Method_ForgetPrototype();
