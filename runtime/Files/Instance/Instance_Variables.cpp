// The instance built-in variables. Stands in for the full table: only the
// position and motion entries, the first of the table in its order, are
// registered until the rest are built.
#include "Code/Code_MainConvert.h"
#include "Code/Code_Value.h"
#include "Instance/Instance_Class.h"
#include "Instance/Instance_Lookup.h"
#include "Variable/Variable_BuiltIn.h"

namespace {

// Sets value, flags and kind directly without releasing what out held, so out must not own a
// reference when a getter runs.
inline bool ReturnReal(RValue* out, double value) {
    out->val = value;
    out->flags = 0;
    out->kind = KIND_NUMBER;
    return true;
}

// A number from any value, narrowed to a float.
inline float SetterFloat(const RValue* value) {
    // Plain numbers skip the conversion call. Narrowing loses digits: 16777217 is stored as
    // 16777216, and 0.1 reads back as about 0.100000001.
    return static_cast<float>(KindOf(*value) == KIND_NUMBER ? value->val : RValue_ToReal(value));
}

// The unnamed int32_t is ignored, so a getter gives the same answer whatever index it receives.
#define FIELD_GETTER(name, field) \
    bool Get_##name(CInstance* self, int32_t, RValue* out) { return ReturnReal(out, self->field); }
// A bare store: no other motion field is recomputed. Use METHOD_SETTER where a write must go
// through an instance method.
#define FIELD_SETTER(name, field)                               \
    bool Set_##name(CInstance* self, int32_t, RValue* value) { \
        self->field = SetterFloat(value);                       \
        return true;                                            \
    }
// The call text is pasted into the body, so it may use self and v. Set_x expands to
// self->SetPosition(v, self->i_y), which passes the current y along unchanged.
#define METHOD_SETTER(name, call)                               \
    bool Set_##name(CInstance* self, int32_t, RValue* value) { \
        const float v = SetterFloat(value);                     \
        self->call;                                             \
        return true;                                            \
    }

FIELD_GETTER(x, i_x)
FIELD_GETTER(y, i_y)
FIELD_GETTER(xprevious, i_xprevious)
FIELD_GETTER(yprevious, i_yprevious)
FIELD_GETTER(xstart, i_xstart)
FIELD_GETTER(ystart, i_ystart)
FIELD_GETTER(hspeed, i_hspeed)
FIELD_GETTER(vspeed, i_vspeed)
FIELD_GETTER(direction, i_direction)
FIELD_GETTER(speed, i_speed)
FIELD_GETTER(friction, i_friction)
FIELD_GETTER(gravity, i_gravity)
FIELD_GETTER(gravity_direction, i_gravitydir)

METHOD_SETTER(x, SetPosition(v, self->i_y))
METHOD_SETTER(y, SetPosition(self->i_x, v))
FIELD_SETTER(xprevious, i_xprevious)
FIELD_SETTER(yprevious, i_yprevious)
FIELD_SETTER(xstart, i_xstart)
FIELD_SETTER(ystart, i_ystart)
METHOD_SETTER(hspeed, SetHspeed(v))
METHOD_SETTER(vspeed, SetVspeed(v))
METHOD_SETTER(direction, SetDirection(v))
METHOD_SETTER(speed, SetSpeed(v))
FIELD_SETTER(friction, i_friction)
FIELD_SETTER(gravity, i_gravity)
FIELD_SETTER(gravity_direction, i_gravitydir)

}  // namespace

void Instance_RegisterBuiltinVariables() {
// One word supplies both the script name and the function names: ADD(x) becomes
// Variable_BuiltIn_Add("x", &Get_x, &Set_x, true). A variable without both a getter and a setter
// above does not compile.
#define ADD(name) Variable_BuiltIn_Add(#name, &Get_##name, &Set_##name, true)
    ADD(x);
    ADD(y);
    ADD(xprevious);
    ADD(yprevious);
    ADD(xstart);
    ADD(ystart);
    ADD(hspeed);
    ADD(vspeed);
    ADD(direction);
    ADD(speed);
    ADD(friction);
    ADD(gravity);
    ADD(gravity_direction);
#undef ADD
}
