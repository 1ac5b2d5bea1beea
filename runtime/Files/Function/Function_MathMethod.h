// The method built-ins that the rest of the runtime calls directly.
#pragma once

class CInstance;
struct RValue;

// The `method` built-in: (context, function) -> a method value.
void F_Method(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
