// The instance built-in variables of the physics body, and the entries that
// follow them (display_aa ... drawn_by_sequence).
#include "Variable/Variable_BuiltInInstance.h"

#include "Code/Code_FunctionArgs.h"
#include "Base/VM_ExecError.h"
#include "Instance/Instance_Types.h"
#include "Layer/Layer_Manager.h"
#include "Object/Object_Main.h"
#include "Physics/PhysicsWorld_Class.h"
#include "Physics/Physics_Box2D.h"
#include "Base/Run_Frame.h"
#include "Room/Room_Types.h"
#include "Variable/Variable_BuiltIn.h"

// The display's anti-aliasing level: the device makes no multisampled
// framebuffer (display_reset takes no level), so 0.
int32_t g_DisplayAA = 0;

using namespace instvar;

namespace {

// ---------------------------------------------------------------------------
// Physics

inline bool HasWorld() { return Run_Room && Run_Room->m_pPhysicsWorld; }

// Always returns false, so a setter can report the error and fail in a single return statement.
bool NoBodyError(CInstance* self) {
    RuntimeError_Printf("Can not set the physics property for object \"%s\", as physics have not been enabled for "
                        "this object.",
                        Object_GetName(self->i_objectindex));
    return false;
}

// The checks of the position and velocity setters; true when the body may
// be written, with *result what the setter answers otherwise.
bool WorldBodyCheck(CInstance* self, bool* result) {
    // The order matters, as each test guards the next dereference. Without a room the write is
    // dropped silently and the setter answers true; a room without a world, or an instance without
    // a physics object, raises an error and answers false.
    if (!Run_Room) {
        *result = true;
        return false;
    }
    if (!Run_Room->m_pPhysicsWorld) {
        RuntimeError_Printf("Can not set any physics properties as physics has not been in this room.");
        *result = false;
        return false;
    }
    // Only the physics object is tested here. Its m_pBody may still be null, so SetScaled checks
    // that separately.
    if (!self->m_pPhysicsObject) {
        *result = NoBodyError(self);
        return false;
    }
    return true;
}

// What a body reads and takes.
enum class Quantity {
    // One list serves reading and writing, but not every quantity can be written: BodyWrite and
    // SetScaled each handle a part, and the rest, such as Mass or Sleeping, are registered without
    // a setter.
    Rotation, PositionX, PositionY, AngularVelocity, VelocityX, VelocityY, SpeedX, SpeedY, AngularDamping,
    LinearDamping, Bullet, FixedRotation, Active, Mass, Inertia, ComX, ComY, Speed, Dynamic, Kinematic, Sleeping,
    PreviousX, PreviousY
};

// Used to turn the body's radians into degrees: an angle of 1.5707964 reads as about 90.
constexpr double kPi = 3.1415927;

inline double Fps() { return FrameClock_GetFPS(); }

// Dereferences m_pBody without a test, so callers must check the object and its body first, as
// GetBody and GetScaled do.
double BodyRead(const CPhysicsObject* object, Quantity quantity) {
    const b2Body* body = object->m_pBody;
    // The scale is metres per pixel, so dividing by it gives pixels: with a scale of 0.1 a body at
    // 5 metres reads as 50. The 1.0 only avoids a null world for the quantities that do not use f.
    const double f = HasWorld() ? Run_Room->m_pPhysicsWorld->m_scale : 1.0;
    switch (quantity) {
    case Quantity::Rotation: return body->GetAngle() * 180.0 / kPi;
    case Quantity::PositionX: return body->GetPosition().x / f;
    case Quantity::PositionY: return body->GetPosition().y / f;
    case Quantity::AngularVelocity: return body->GetAngularVelocity() * 180.0 / kPi;
    case Quantity::VelocityX: return body->GetLinearVelocity().x / f;
    case Quantity::VelocityY: return body->GetLinearVelocity().y / f;
    // Velocity is per second and speed per frame: 6 metres a second at a scale of 0.1 is 60 pixels
    // a second, or 1 pixel a frame at 60 frames a second. A rate of 0 gives 0 instead of a
    // division by zero.
    case Quantity::SpeedX: return Fps() > 0.0 ? body->GetLinearVelocity().x / f / Fps() : 0.0;
    case Quantity::SpeedY: return Fps() > 0.0 ? body->GetLinearVelocity().y / f / Fps() : 0.0;
    case Quantity::AngularDamping: return body->GetAngularDamping();
    case Quantity::LinearDamping: return body->GetLinearDamping();
    case Quantity::Bullet: return body->IsBullet() ? 1.0 : 0.0;
    case Quantity::FixedRotation: return body->IsFixedRotation() ? 1.0 : 0.0;
    case Quantity::Active: return physics::IsEnabled(body) ? 1.0 : 0.0;
    case Quantity::Mass: return body->GetMass();
    case Quantity::Inertia: return body->GetInertia();  // about the body origin
    case Quantity::ComX: return body->GetWorldCenter().x / f;
    case Quantity::ComY: return body->GetWorldCenter().y / f;
    case Quantity::Speed: {
        if (!(Fps() > 0.0)) return 0.0;
        // Both components are brought to pixels per frame before the length is taken, so 3 and 4
        // give 5.
        const double sx = body->GetLinearVelocity().x / f / Fps(), sy = body->GetLinearVelocity().y / f / Fps();
        return std::sqrt(sx * sx + sy * sy);
    }
    case Quantity::Dynamic: return body->GetType() == b2_dynamicBody ? 1.0 : 0.0;
    case Quantity::Kinematic: return body->GetType() == b2_kinematicBody ? 1.0 : 0.0;
    // Asks the physics object and not the b2Body, and turns the answer round, since awake is the
    // opposite of sleeping.
    case Quantity::Sleeping: return object->IsAwake() ? 0.0 : 1.0;
    // The previous position is kept by the physics object in world units, so it needs the same
    // division as the current one.
    case Quantity::PreviousX: return object->m_previousX / f;
    case Quantity::PreviousY: return object->m_previousY / f;
    }
    return 0.0;
}

void BodyWrite(CPhysicsObject* object, Quantity quantity, double value) {
    b2Body* body = object->m_pBody;
    const auto v = static_cast<float>(value);
    switch (quantity) {
    // No conversion from degrees is made here. SetRotation and SetAngularVelocity receive the
    // script's number as it is, narrowed to a float.
    case Quantity::Rotation: object->SetRotation(v); break;
    case Quantity::AngularVelocity: object->SetAngularVelocity(v); break;
    case Quantity::AngularDamping:
        // The check receives the condition as text and decides whether the body is touched. A
        // refused value leaves the old damping in place, and SetBody still answers true.
        if (physics::CheckNonNegative(v, "b2IsValid(angularDamping) && angularDamping >= 0.0f")) body->SetAngularDamping(v);
        break;
    case Quantity::LinearDamping:
        if (physics::CheckNonNegative(v, "b2IsValid(linearDamping) && linearDamping >= 0.0f")) body->SetLinearDamping(v);
        break;
    // These switches compare with 0.5 and do not round: 0.5 and -1 are off, 0.6 and 1 are on.
    case Quantity::Bullet: body->SetBullet(value > 0.5); break;
    case Quantity::FixedRotation: body->SetFixedRotation(value > 0.5); break;
    case Quantity::Active:
        // Box2D locks its world during a step, and a body may not be enabled or disabled then. A
        // refused change is dropped here, not put off until later.
        if (physics::CheckNotLocked(body->GetWorld())) physics::SetEnabled(body, value > 0.5);
        break;
    // Positions and velocities end up here too if passed in, and do nothing. They need the world
    // scale and are written by SetScaled.
    default: break;
    }
}

// A getter that needs only the body.
template <Quantity Q>
bool GetBody(CInstance* self, int32_t, RValue* out) {
    // Reading without a body is no error and gives undefined, whereas writing the same variable
    // without one raises an error in SetBody.
    if (!self->m_pPhysicsObject || !self->m_pPhysicsObject->m_pBody) return ReturnUndefined(out);
    return ReturnReal(out, BodyRead(self->m_pPhysicsObject, Q));
}

// A getter that needs the room's world scale as well.
template <Quantity Q>
bool GetScaled(CInstance* self, int32_t, RValue* out) {
    // A position or velocity has no pixel value without a world to supply the scale, so it reads
    // as undefined and not as raw metres.
    if (!HasWorld() || !self->m_pPhysicsObject || !self->m_pPhysicsObject->m_pBody) return ReturnUndefined(out);
    return ReturnReal(out, BodyRead(self->m_pPhysicsObject, Q));
}

template <Quantity Q>
bool SetBody(CInstance* self, int32_t, RValue* value) {
    // Converted before the body is looked at, so a value that is not a number goes through
    // RValue_ToReal even when the write is then refused.
    const double v = SetterReal(value);
    if (!self->m_pPhysicsObject || !self->m_pPhysicsObject->m_pBody) return NoBodyError(self);
    BodyWrite(self->m_pPhysicsObject, Q, v);
    return true;
}

// The position and velocity setters.
template <Quantity Q>
bool SetScaled(CInstance* self, int32_t, RValue* value) {
    const double v = SetterReal(value);
    bool result = true;
    if (!WorldBodyCheck(self, &result)) return result;
    CPhysicsObject* object = self->m_pPhysicsObject;
    if (!object->m_pBody) return NoBodyError(self);
    const double f = Run_Room->m_pPhysicsWorld->m_scale;
    // The physics object's setters take both axes at once. The current values are read first so
    // that writing one axis hands the other back unchanged.
    const b2Vec2 p = object->m_pBody->GetPosition();
    const b2Vec2 vel = object->m_pBody->GetLinearVelocity();
    // The reverse of BodyRead: at a scale of 0.1, 50 pixels become 5 metres.
    const auto metres = static_cast<float>(v * f);
    // Per-frame speeds are also multiplied by the frame rate: 1 pixel a frame at a scale of 0.1
    // and 60 frames a second becomes 6 metres a second, which BodyRead turns back into 1.
    const auto perFrame = static_cast<float>(v * f * Fps());
    switch (Q) {
    case Quantity::PositionX: object->SetPosition(metres, p.y); break;
    case Quantity::PositionY: object->SetPosition(p.x, metres); break;
    case Quantity::VelocityX: object->SetLinearVelocity(metres, vel.y); break;
    case Quantity::VelocityY: object->SetLinearVelocity(vel.x, metres); break;
    case Quantity::SpeedX: object->SetLinearVelocity(perFrame, vel.y); break;
    case Quantity::SpeedY: object->SetLinearVelocity(vel.x, perFrame); break;
    default: break;
    }
    return true;
}

bool Get_phy_collision_points(CInstance* self, int32_t, RValue* out) {
    // No world gives undefined, which a script can tell apart from a world with a count of 0 for
    // this instance.
    if (!HasWorld()) return ReturnUndefined(out);
    return ReturnReal(out, Run_Room->m_pPhysicsWorld->GetCollisionPointCount(self));
}

// The contact readers: the instance's part of the collision being handled,
// in pixels (points) or as a unit vector (normals); unset otherwise.
enum class ContactValue { PointX, PointY, NormalX, NormalY };

// Name points to a named pointer and not to the text itself, because a string literal cannot be a
// template argument.
template <const char* const* Name, ContactValue V>
bool GetContact(CInstance* self, int32_t index, RValue* out) {
    if (!Run_Room) return ReturnUndefined(out);
    // Tested before the world, so a negative index is an error even in a room without physics. An
    // index that is too high is left to the lookup, which then finds nothing.
    if (index < 0) {
        RuntimeError_Printf("Invalid index passed to %s %d", *Name, index);
        return false;
    }
    if (!Run_Room->m_pPhysicsWorld) return ReturnUndefined(out);
    const CPhysicsWorld* world = Run_Room->m_pPhysicsWorld;
    float x = 0.0f, y = 0.0f;
    const bool point = V == ContactValue::PointX || V == ContactValue::PointY;
    const bool found = point ? world->GetCollisionPoint(self, index, &x, &y) : world->GetCollisionNormal(self, index, &x, &y);
    // With no contact at that index the getter succeeds without writing to out, which keeps what
    // the caller had put there. That differs from the undefined given when there is no room or
    // world.
    if (!found) return true;
    return ReturnReal(out, V == ContactValue::PointX || V == ContactValue::NormalX ? x : y);
}

// These names serve only the error message. They repeat the strings in RegisterPhysics by hand, so
// a rename has to be made in both places.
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
        // An instance on a dynamic layer reads as -1 although m_nLayerID holds a real id, and so
        // does one whose id no longer finds a layer.
        if (layer && !Layer_IsDynamic(layer)) id = self->m_nLayerID;
    }
    return ReturnRef(out, REFTYPE_LAYER, id);
}

bool Set_layer(CInstance* self, int32_t, RValue* value) {
    const int32_t id = QBGetRefValue(1, value, 0, REFTYPE_LAYER, 0);
    // The instance is taken off before m_nLayerID changes, so it still carries its old layer's id
    // during the removal. If the new id finds no layer, the id is stored all the same and the
    // instance is added to none.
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
    // Hands out the stored pointer itself. No copy is made and no reference is taken here.
    out->pObj = self->m_pSequenceInstance;
    out->flags = 0;
    out->kind = KIND_OBJECT;
    return true;
}

bool Get_drawn_by_sequence(CInstance* self, int32_t, RValue* out) {
    return ReturnReal(out, (self->m_Instflags & INSTANCE_DRAWN_BY_SEQUENCE) ? 1.0 : 0.0);
}

bool Set_drawn_by_sequence(CInstance* self, int32_t, RValue* value) {
    // Truth is decided by QBGetBool and not by SetterRounded, which the flag setters in the main
    // instance file use.
    if (QBGetBool(1, value, 0))
        self->m_Instflags |= INSTANCE_DRAWN_BY_SEQUENCE;
    else
        self->m_Instflags &= ~INSTANCE_DRAWN_BY_SEQUENCE;
    return true;
}

}  // namespace

void instvar::RegisterPhysics() {
    using Q = Quantity;
    // Whether an entry can be written follows from its setter, so passing nullptr is enough to
    // make it read-only.
    auto add = [](const char* name, PFUNC_BuiltInVarGet get, PFUNC_BuiltInVarSet set) {
        Variable_BuiltIn_Add(name, get, set, set != nullptr);
    };
    // The getter is chosen by units: quantities divided by the world scale use GetScaled and the
    // rest use GetBody. A new entry whose BodyRead case uses f belongs with GetScaled, or it would
    // read in metres when there is no world.
    add("phy_rotation", &GetBody<Q::Rotation>, &SetBody<Q::Rotation>);
    add("phy_position_x", &GetScaled<Q::PositionX>, &SetScaled<Q::PositionX>);
    add("phy_position_y", &GetScaled<Q::PositionY>, &SetScaled<Q::PositionY>);
    add("phy_angular_velocity", &GetBody<Q::AngularVelocity>, &SetBody<Q::AngularVelocity>);
    add("phy_linear_velocity_x", &GetScaled<Q::VelocityX>, &SetScaled<Q::VelocityX>);
    add("phy_linear_velocity_y", &GetScaled<Q::VelocityY>, &SetScaled<Q::VelocityY>);
    add("phy_speed_x", &GetScaled<Q::SpeedX>, &SetScaled<Q::SpeedX>);
    add("phy_speed_y", &GetScaled<Q::SpeedY>, &SetScaled<Q::SpeedY>);
    add("phy_angular_damping", &GetBody<Q::AngularDamping>, &SetBody<Q::AngularDamping>);
    add("phy_linear_damping", &GetBody<Q::LinearDamping>, &SetBody<Q::LinearDamping>);
    add("phy_bullet", &GetBody<Q::Bullet>, &SetBody<Q::Bullet>);
    add("phy_fixed_rotation", &GetBody<Q::FixedRotation>, &SetBody<Q::FixedRotation>);
    add("phy_active", &GetBody<Q::Active>, &SetBody<Q::Active>);
    add("phy_mass", &GetBody<Q::Mass>, nullptr);
    add("phy_inertia", &GetBody<Q::Inertia>, nullptr);
    add("phy_com_x", &GetScaled<Q::ComX>, nullptr);
    add("phy_com_y", &GetScaled<Q::ComY>, nullptr);
    add("phy_speed", &GetScaled<Q::Speed>, nullptr);
    add("phy_dynamic", &GetBody<Q::Dynamic>, nullptr);
    add("phy_kinematic", &GetBody<Q::Kinematic>, nullptr);
    add("phy_sleeping", &GetBody<Q::Sleeping>, nullptr);
    add("phy_position_xprevious", &GetScaled<Q::PreviousX>, nullptr);
    add("phy_position_yprevious", &GetScaled<Q::PreviousY>, nullptr);
    add("phy_collision_points", &Get_phy_collision_points, nullptr);
    // The name template argument and the registered string must agree, or an invalid index would
    // be reported under another variable's name.
    add("phy_collision_x", &GetContact<&kCollisionX, ContactValue::PointX>, nullptr);
    add("phy_collision_y", &GetContact<&kCollisionY, ContactValue::PointY>, nullptr);
    add("phy_col_normal_x", &GetContact<&kNormalX, ContactValue::NormalX>, nullptr);
    add("phy_col_normal_y", &GetContact<&kNormalY, ContactValue::NormalY>, nullptr);
}

// Called last by Variable_BuiltIn_InitInstance, so these close the run of instance entries. Only
// layer and drawn_by_sequence can be written.
void instvar::RegisterTail() {
    Variable_BuiltIn_Add("display_aa", &Get_display_aa, nullptr, false);
    Variable_BuiltIn_Add("delta_time", &Get_delta_time, nullptr, false);
    Variable_BuiltIn_Add("webgl_enabled", &Get_webgl_enabled, nullptr, false);
    Variable_BuiltIn_Add("layer", &Get_layer, &Set_layer, true);
    Variable_BuiltIn_Add("in_sequence", &Get_in_sequence, nullptr, false);
    Variable_BuiltIn_Add("sequence_instance", &Get_sequence_instance, nullptr, false);
    Variable_BuiltIn_Add("drawn_by_sequence", &Get_drawn_by_sequence, &Set_drawn_by_sequence, true);
}
