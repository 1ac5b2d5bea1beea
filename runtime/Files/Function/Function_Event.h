// The event built-ins: the inherited event, any event of self's own or
// another object, user events, and asynchronous events posted for later.
#pragma once
#include <cstdint>

struct RValue;
class CInstance;

void F_EventInherited(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_EventPerform(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_EventPerformAsync(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_EventUser(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_EventPerformObject(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);

// The entries compiled code calls without an argument array.
void event_inherited_Direct(CInstance* self, CInstance* other);
void event_user_Direct(CInstance* self, CInstance* other, int32_t n);
