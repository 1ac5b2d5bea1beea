// The instance built-in variables of the physics body, and the entries that
// follow them (display_aa ... drawn_by_sequence).
#include "Variable/Variable_BuiltInInstance.h"

#include "Code/Code_FunctionArgs.h"
#include "Code/VM_ExecError.h"
#include "Instance/Instance_Class.h"
#include "Layer/Layer_Manager.h"
#include "Object/Object_Main.h"
#include "Physics/PhysicsWorld_Class.h"
#include "Room/Room_Class.h"
#include "Run/Run_Step.h"
#include "Variable/Variable_BuiltIn.h"

// The display's anti-aliasing level: the device makes no multisampled
// framebuffer (display_reset takes no level), so 0.
int32_t g_DisplayAA = 0;

using namespace instvar;

namespace {

// ---------------------------------------------------------------------------
// Physics

inline bool HasWorld() { return Run_Room && Run_Room->m_pPhysicsWorld; }

bool NoBodyError(CInstance* self) {
    RuntimeError_Printf("Can not set the physics property for object \"%s\", as physics have not been enabled for "
                        "this object.",
                        Object_GetName(self->i_objectindex));
    return false;
}

// The checks of the position and velocity setters; true when the body may
// be written, with *result what the setter answers otherwise.
bool WorldBodyCheck(CInstance* self, bool* result) {
    if (!Run_Room) {
        *result = true;
        return false;
    }
    if (!Run_Room->m_pPhysicsWorld) {
        RuntimeError_Printf("Can not set any physics properties as physics has not been in this room.");
        *result = false;
        return false;
    }
    if (!self->m_pPhysicsObject) {
        *result = NoBodyError(self);
        return false;
    }
    return true;
}

// What a body reads and takes. Stands in until the physics world exists:
// the body keeps only its fixture's damping and flags, every other quantity
// reads 0 and writes are accepted.
enum class Quantity { Other, AngularDamping, LinearDamping, Kinematic, Dynamic, Sleeping };

double BodyRead(const CPhysicsObject* body, Quantity quantity) {
    const CPhysicsFixture& f = body->m_fixture;
    switch (quantity) {
    case Quantity::AngularDamping: return f.m_angularDamping;
    case Quantity::LinearDamping: return f.m_linearDamping;
    case Quantity::Kinematic: return f.m_kinematic ? 1.0 : 0.0;
    case Quantity::Dynamic: return f.m_kinematic ? 0.0 : 1.0;
    case Quantity::Sleeping: return f.m_awake ? 0.0 : 1.0;
    default: return 0.0;
    }
}

void BodyWrite(CPhysicsObject* body, Quantity quantity, double value) {
    CPhysicsFixture& f = body->m_fixture;
    if (quantity == Quantity::AngularDamping) f.m_angularDamping = static_cast<float>(value);
    if (quantity == Quantity::LinearDamping) f.m_linearDamping = static_cast<float>(value);
}

// A getter that needs only the body.
template <Quantity Q>
bool GetBody(CInstance* self, int32_t, RValue* out) {
    if (!self->m_pPhysicsObject) return ReturnUndefined(out);
    return ReturnReal(out, BodyRead(self->m_pPhysicsObject, Q));
}

// A getter that needs the room's world scale as well.
template <Quantity Q>
bool GetScaled(CInstance* self, int32_t, RValue* out) {
    if (!HasWorld() || !self->m_pPhysicsObject) return ReturnUndefined(out);
    return ReturnReal(out, BodyRead(self->m_pPhysicsObject, Q));
}

template <Quantity Q>
bool SetBody(CInstance* self, int32_t, RValue* value) {
    const double v = SetterReal(value);
    if (!self->m_pPhysicsObject) return NoBodyError(self);
    BodyWrite(self->m_pPhysicsObject, Q, v);
    return true;
}

// The position and velocity setters.
bool SetScaled(CInstance* self, int32_t, RValue* value) {
    SetterReal(value);
    bool result = true;
    if (!WorldBodyCheck(self, &result)) return result;
    return true;
}

bool Get_phy_collision_points(CInstance*, int32_t, RValue* out) {
    if (!HasWorld()) return ReturnUndefined(out);
    return ReturnReal(out, 0.0);
}

// The contact readers; the instance is in no collision being handled.
template <const char* const* Name>
bool GetContact(CInstance*, int32_t index, RValue* out) {
    if (!Run_Room) return ReturnUndefined(out);
    if (index < 0) {
        RuntimeError_Printf("Invalid index passed to %s %d", *Name, index);
        return false;
    }
    if (!Run_Room->m_pPhysicsWorld) return ReturnUndefined(out);
    return true;
}

const char* const kCollisionX = "phy_collision_x";
const char* const kCollisionY = "phy_collision_y";
const char* const kNormalX = "phy_col_normal_x";
const char* const kNormalY = "phy_col_normal_y";

// ---------------------------------------------------------------------------
// The rest

bool Get_display_aa(CInstance*, int32_t, RValue* out) { return ReturnReal(out, g_DisplayAA); }
bool Get_delta_time(CInstance*, int32_t, RValue* out) { return ReturnReal(out, static_cast<double>(Run_DeltaTime)); }
bool Get_webgl_enabled(CInstance*, int32_t, RValue* out) { return ReturnReal(out, 1.0); }

bool Get_layer(CInstance* self, int32_t, RValue* out) {
    int32_t id = -1;
    if ((self->m_Instflags & INSTANCE_ON_LAYER) && Run_Room) {
        const CLayer* layer = CLayerManager::GetLayerFromID(Run_Room, self->m_nLayerID);
        if (layer && !Layer_IsDynamic(layer)) id = self->m_nLayerID;
    }
    return ReturnRef(out, REFTYPE_LAYER, id);
}

bool Set_layer(CInstance* self, int32_t, RValue* value) {
    const int32_t id = QBGetRefValue(1, value, 0, REFTYPE_LAYER, 0);
    CLayerManager::RemoveInstance(Run_Room, self);
    self->m_nLayerID = id;
    if (Run_Room)
        if (CLayer* layer = CLayerManager::GetLayerFromID(Run_Room, id))
            CLayerManager::AddInstanceToLayer(Run_Room, layer, self);
    return true;
}

bool Get_in_sequence(CInstance* self, int32_t, RValue* out) {
    return ReturnReal(out, (self->m_Instflags & INSTANCE_IN_SEQUENCE) ? 1.0 : 0.0);
}

bool Get_sequence_instance(CInstance* self, int32_t, RValue* out) {
    if (!self->m_pSequenceInstance) return ReturnUndefined(out);
    out->pObj = self->m_pSequenceInstance;
    out->flags = 0;
    out->kind = KIND_OBJECT;
    return true;
}

bool Get_drawn_by_sequence(CInstance* self, int32_t, RValue* out) {
    return ReturnReal(out, (self->m_Instflags & INSTANCE_DRAWN_BY_SEQUENCE) ? 1.0 : 0.0);
}

bool Set_drawn_by_sequence(CInstance* self, int32_t, RValue* value) {
    if (QBGetBool(1, value, 0))
        self->m_Instflags |= INSTANCE_DRAWN_BY_SEQUENCE;
    else
        self->m_Instflags &= ~INSTANCE_DRAWN_BY_SEQUENCE;
    return true;
}

}  // namespace

void instvar::RegisterPhysics() {
    using Q = Quantity;
    auto add = [](const char* name, PFUNC_BuiltInVarGet get, PFUNC_BuiltInVarSet set) {
        Variable_BuiltIn_Add(name, get, set, set != nullptr);
    };
    add("phy_rotation", &GetBody<Q::Other>, &SetBody<Q::Other>);
    add("phy_position_x", &GetScaled<Q::Other>, &SetScaled);
    add("phy_position_y", &GetScaled<Q::Other>, &SetScaled);
    add("phy_angular_velocity", &GetBody<Q::Other>, &SetBody<Q::Other>);
    add("phy_linear_velocity_x", &GetScaled<Q::Other>, &SetScaled);
    add("phy_linear_velocity_y", &GetScaled<Q::Other>, &SetScaled);
    add("phy_speed_x", &GetScaled<Q::Other>, &SetScaled);
    add("phy_speed_y", &GetScaled<Q::Other>, &SetScaled);
    add("phy_angular_damping", &GetBody<Q::AngularDamping>, &SetBody<Q::AngularDamping>);
    add("phy_linear_damping", &GetBody<Q::LinearDamping>, &SetBody<Q::LinearDamping>);
    add("phy_bullet", &GetBody<Q::Other>, &SetBody<Q::Other>);
    add("phy_fixed_rotation", &GetBody<Q::Other>, &SetBody<Q::Other>);
    add("phy_active", &GetBody<Q::Other>, &SetBody<Q::Other>);
    add("phy_mass", &GetBody<Q::Other>, nullptr);
    add("phy_inertia", &GetBody<Q::Other>, nullptr);
    add("phy_com_x", &GetScaled<Q::Other>, nullptr);
    add("phy_com_y", &GetScaled<Q::Other>, nullptr);
    add("phy_speed", &GetScaled<Q::Other>, nullptr);
    add("phy_dynamic", &GetBody<Q::Dynamic>, nullptr);
    add("phy_kinematic", &GetBody<Q::Kinematic>, nullptr);
    add("phy_sleeping", &GetBody<Q::Sleeping>, nullptr);
    add("phy_position_xprevious", &GetScaled<Q::Other>, nullptr);
    add("phy_position_yprevious", &GetScaled<Q::Other>, nullptr);
    add("phy_collision_points", &Get_phy_collision_points, nullptr);
    add("phy_collision_x", &GetContact<&kCollisionX>, nullptr);
    add("phy_collision_y", &GetContact<&kCollisionY>, nullptr);
    add("phy_col_normal_x", &GetContact<&kNormalX>, nullptr);
    add("phy_col_normal_y", &GetContact<&kNormalY>, nullptr);
}

void instvar::RegisterTail() {
    Variable_BuiltIn_Add("display_aa", &Get_display_aa, nullptr, false);
    Variable_BuiltIn_Add("delta_time", &Get_delta_time, nullptr, false);
    Variable_BuiltIn_Add("webgl_enabled", &Get_webgl_enabled, nullptr, false);
    Variable_BuiltIn_Add("layer", &Get_layer, &Set_layer, true);
    Variable_BuiltIn_Add("in_sequence", &Get_in_sequence, nullptr, false);
    Variable_BuiltIn_Add("sequence_instance", &Get_sequence_instance, nullptr, false);
    Variable_BuiltIn_Add("drawn_by_sequence", &Get_drawn_by_sequence, &Set_drawn_by_sequence, true);
}
