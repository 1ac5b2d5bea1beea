// Stands in until data structures exist: none does.
#include "Function/Function_Data_Structures.h"

#include "Code/Code_Value.h"

void F_DsExists(RValue& result, CInstance*, CInstance*, int, RValue*) {
    result.kind = KIND_NUMBER;
    result.flags = 0;
    result.val = 0.0;
}
