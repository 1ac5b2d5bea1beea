// The instance built-in variables: position and motion, flags, depth, the
// bounding box, sprite and image, mask, path and time line, and the event
// maps. The physics entries and the last few live beside this file.
#include "Variable/Variable_BuiltInInstance.h"

#include "Code/Code_FunctionArgs.h"
#include "Instance/Instance_Types.h"
#include "Instance/Instance_Collision.h"
#include "Layer/Layer_Manager.h"
#include "Object/Object_Class.h"
#include "Base/Run_Async.h"
#include "Sprite/Sprite_Class.h"
#include "Variable/Variable_BuiltIn.h"

#include <cstring>

// Gives scripts named access to an instance's state through pairs of free functions, a getter that
// fills an RValue and a setter that converts one. Simple fields are read and written directly
// through macros, while values that other state depends on go through methods of the instance or
// mark something for later work, such as the bounding box, which is recomputed on the next read
// once it is dirty. Path and time line values sit in a separate block that an instance may lack,
// so their getters have fallback values. The functions become reachable only when
// Variable_BuiltIn_InitInstance puts them in the built-in table, ending with the physics and tail
// entries.
int32_t g_EventDataMap = -1;

using namespace instvar;

namespace {

// The name is pasted onto Get_ and must match the one given to ADD or ADD_READ below, since those
// macros build the function's address from the same token.
#define FIELD_GETTER(name, field) \
    bool Get_##name(CInstance* self, int32_t, RValue* out) { return ReturnReal(out, self->field); }
// A plain store with no side effect. A field whose change must reach the collision, drawing or
// layer state needs METHOD_SETTER or a setter written out by hand.
#define FIELD_SETTER(name, field)                               \
    bool Set_##name(CInstance* self, int32_t, RValue* value) { \
        self->field = SetterFloat(value);                       \
        return true;                                            \
    }
// The call argument is written in terms of v, the macro's own local: METHOD_SETTER(x,
// SetPosition(v, self->i_y)) becomes self->SetPosition(v, self->i_y), which moves one axis and
// passes the other back unchanged.
#define METHOD_SETTER(name, call)                               \
    bool Set_##name(CInstance* self, int32_t, RValue* value) { \
        const float v = SetterFloat(value);                     \
        self->call;                                             \
        return true;                                            \
    }
// Masks m_Instflags and answers exactly 1 or 0, whatever the bit's position, so scripts never see
// the raw mask value.
#define FLAG_GETTER(name, flag) \
    bool Get_##name(CInstance* self, int32_t, RValue* out) { return ReturnReal(out, (self->m_Instflags & (flag)) ? 1 : 0); }

// Touches only the bits in flag. Turning solid on or off needs collision work as well, so
// Set_solid does not use this.
inline void SetFlag(CInstance* self, uint32_t flag, bool on) {
    if (on)
        self->m_Instflags |= flag;
    else
        self->m_Instflags &= ~flag;
}

// ---------------------------------------------------------------------------
// Position and motion

FIELD_GETTER(x, i_x)
FIELD_GETTER(y, i_y)
FIELD_GETTER(xprevious, i_xprevious)
FIELD_GETTER(yprevious, i_yprevious)
FIELD_GETTER(xstart, i_xstart)
FIELD_GETTER(ystart, i_ystart)
FIELD_GETTER(hspeed, i_hspeed)
FIELD_GETTER(vspeed, i_vspeed)
bool Get_direction(CInstance* self, int32_t, RValue* out) { return ReturnReal(out, self->GetDirection()); }
// Speed comes straight from its stored field, whereas direction is asked of GetDirection(). Both
// are written through methods of the instance.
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

// ---------------------------------------------------------------------------
// Identity, alarms and flags

FLAG_GETTER(in_collision_tree, INSTANCE_IN_TREE)

bool Get_object_index(CInstance* self, int32_t, RValue* out) {
    return ReturnRef(out, REFTYPE_OBJECT, self->i_objectindex);
}

bool Get_id(CInstance* self, int32_t, RValue* out) {
    // An instance whose class string is "Object" has no instance id to give and answers the plain
    // number -1 instead of a reference. The null test must come first, as strcmp may not be given
    // a null pointer.
    if (self->m_class && std::strcmp(self->m_class, "Object") == 0) return ReturnReal(out, -1.0);
    return ReturnRef(out, REFTYPE_INSTANCE, self->i_id);
}

// An index outside 0 to INSTANCE_ALARM_COUNT - 1 falls back to alarm 0 for reads and writes alike:
// alarm[-1] = 5 sets alarm 0. This keeps GetAlarm and SetAlarm within range without raising an
// error.
inline int32_t AlarmIndex(int32_t index) { return index >= 0 && index < INSTANCE_ALARM_COUNT ? index : 0; }

bool Get_alarm(CInstance* self, int32_t index, RValue* out) {
    return ReturnReal(out, self->GetAlarm(AlarmIndex(index)));
}

bool Set_alarm(CInstance* self, int32_t index, RValue* value) {
    // The cast drops the fraction, so 2.9 sets the alarm to 2. The path and time line integers are
    // rounded instead.
    self->SetAlarm(AlarmIndex(index), static_cast<int32_t>(SetterReal(value)));
    return true;
}

FLAG_GETTER(solid, INSTANCE_SOLID)

bool Set_solid(CInstance* self, int32_t, RValue* value) {
    // Rounding decides the truth value: 0.5 rounds to the even 0 and counts as off, 0.6 counts as
    // on, and so does -1.
    if (SetterRounded(value) != 0.0f) {
        // Becoming solid also marks the box dirty, so the next bbox read goes through
        // Compute_BoundingBox again, and reports the instance to the collision code.
        self->m_Instflags |= INSTANCE_SOLID | INSTANCE_BBOX_DIRTY;
        self->MarkCollisionDirty();
        return true;
    }
    self->m_Instflags &= ~INSTANCE_SOLID;
    const CGameObject* object = self->m_pObject;
    // Losing solidity is not enough to leave the collision structures. The instance stays if
    // everything is tracked, or if its object has collision events or is flagged for the tree,
    // because it must still be found there. An instance without an object counts as untracked
    // unless g_CollisionAllTracked is set.
    const bool tracked =
        g_CollisionAllTracked || (object && (object->m_flags & (OBJECT_COLLISION_EVENTS | OBJECT_IN_COLLISION_TREE)));
    if (!tracked) self->RemoveFromCollision();
    return true;
}

FLAG_GETTER(visible, INSTANCE_VISIBLE)

bool Set_visible(CInstance* self, int32_t, RValue* value) {
    SetFlag(self, INSTANCE_VISIBLE, SetterRounded(value) != 0.0f);
    return true;
}

FLAG_GETTER(managed, INSTANCE_MANAGED)
FLAG_GETTER(persistent, INSTANCE_PERSISTENT)

bool Set_persistent(CInstance* self, int32_t, RValue* value) {
    SetFlag(self, INSTANCE_PERSISTENT, SetterRounded(value) != 0.0f);
    return true;
}

FIELD_GETTER(depth, i_depth)

bool Set_depth(CInstance* self, int32_t, RValue* value) {
    // Narrowed before the comparison, since i_depth holds a float. Comparing the wider number
    // could see a change where the stored value would stay the same, and queue a needless layer
    // move.
    const float depth = SetterFloat(value);
    if (depth == self->i_depth) return true;
    self->i_depth = depth;
    // The new depth can be read at once, but the move to a matching layer is only queued here.
    Layer_QueueRelayer(self, true);
    return true;
}

// ---------------------------------------------------------------------------
// Bounding box

inline const InstanceBBox& Box(CInstance* self) {
    // The box is worked out on demand, so i_bbox may be stale while the dirty flag is set. Code in
    // this file should read it through Box() and not directly.
    if (self->m_Instflags & INSTANCE_BBOX_DIRTY) Compute_BoundingBox(self, true);
    return self->i_bbox;
}

bool Get_bbox_left(CInstance* self, int32_t, RValue* out) { return ReturnReal(out, Box(self).left); }
bool Get_bbox_right(CInstance* self, int32_t, RValue* out) { return ReturnReal(out, Box(self).right); }
bool Get_bbox_top(CInstance* self, int32_t, RValue* out) { return ReturnReal(out, Box(self).top); }
bool Get_bbox_bottom(CInstance* self, int32_t, RValue* out) { return ReturnReal(out, Box(self).bottom); }

// ---------------------------------------------------------------------------
// Sprite and image

// Read as the sprite built-ins read a sprite: an index naming no sprite is
// refused with the table's size.
inline int32_t SpriteArgument(RValue* value) {
    return QBGetRef(1, value, 0, REFTYPE_SPRITE, Sprite_TableSize(), reinterpret_cast<const void* const*>(Sprite_Slots()),
                    0, 0);
}

bool Get_sprite_index(CInstance* self, int32_t, RValue* out) {
    return ReturnRef(out, REFTYPE_SPRITE, self->i_spriteindex);
}

bool Set_sprite_index(CInstance* self, int32_t, RValue* value) {
    // Goes through SetSpriteIndex and not a store to i_spriteindex, so that what the method does
    // on a sprite change is not bypassed. Set_mask_index follows the same pattern.
    self->SetSpriteIndex(SpriteArgument(value));
    return true;
}

bool Get_image_index(CInstance* self, int32_t, RValue* out) { return ReturnReal(out, self->GetImageIndex()); }

bool Set_image_index(CInstance* self, int32_t, RValue* value) {
    self->i_imageindex = SetterFloat(value);
    // Pending frames belong to the old index. Clearing them keeps them from being carried over to
    // the frame just chosen.
    self->i_pendingFrames = 0.0f;
    return true;
}

bool Get_image_single(CInstance* self, int32_t, RValue* out) {
    // A value other than -1 means the animation is stopped, and only a speed of exactly 0 counts
    // as stopped.
    return ReturnReal(out, self->i_imagespeed == 0.0f ? self->GetImageIndex() : -1.0f);
}

bool Set_image_single(CInstance* self, int32_t, RValue* value) {
    const float v = SetterFloat(value);
    // Writing 3 shows frame 3 and stops the animation, after which image_single reads 3. Writing
    // -1 leaves the index alone and sets the speed to 1, not to the speed from before the stop, so
    // an earlier image_speed of 0.25 is lost.
    if (v < 0.0f) {
        self->i_imagespeed = 1.0f;
    } else {
        self->i_imageindex = v;
        self->i_pendingFrames = 0.0f;
        self->i_imagespeed = 0.0f;
    }
    return true;
}

bool Get_image_number(CInstance* self, int32_t, RValue* out) { return ReturnReal(out, self->GetImageNumber()); }

// A sprite measure times a scale; 0 without a sprite.
template <int32_t CSprite::*Field, float CInstance::*Scale>
bool GetSpriteMeasure(CInstance* self, int32_t, RValue* out) {
    // The scale's sign is kept: a sprite 64 wide at an x scale of -0.5 measures -32. The origin
    // offsets are scaled the same way.
    const CSprite* sprite = Sprite_Data(self->i_spriteindex);
    return ReturnReal(out, sprite ? static_cast<float>(sprite->*Field) * (self->*Scale) : 0.0f);
}

FIELD_GETTER(image_xscale, i_imagescalex)
FIELD_GETTER(image_yscale, i_imagescaley)
FIELD_GETTER(image_angle, i_imageangle)
FIELD_GETTER(image_alpha, i_imagealpha)
FIELD_GETTER(image_speed, i_imagespeed)
METHOD_SETTER(image_xscale, SetImageXScale(v))
METHOD_SETTER(image_yscale, SetImageYScale(v))
METHOD_SETTER(image_angle, SetImageAngle(v))
FIELD_SETTER(image_speed, i_imagespeed)

bool Set_image_alpha(CInstance* self, int32_t, RValue* value) {
    self->i_imagealpha = SetterFloat(value);
    // Called after the store so that the simple-draw state is brought up to date with the new
    // alpha. Set_image_blend does the same, and the alpha is not clamped here.
    self->UpdateSimpleDraw();
    return true;
}

bool Get_image_blend(CInstance* self, int32_t, RValue* out) { return ReturnReal(out, self->i_imageblend); }

bool Set_image_blend(CInstance* self, int32_t, RValue* value) {
    // Read as a 32-bit integer and not through SetterFloat, because a float holds whole numbers
    // exactly only up to 24 bits and would alter larger values. The getter's double holds all 32
    // bits.
    self->i_imageblend = QBGetUint32(1, value, 0);
    self->UpdateSimpleDraw();
    return true;
}

bool Get_mask_index(CInstance* self, int32_t, RValue* out) { return ReturnRef(out, REFTYPE_SPRITE, self->i_maskindex); }

bool Set_mask_index(CInstance* self, int32_t, RValue* value) {
    self->SetMaskIndex(SpriteArgument(value));
    return true;
}

// ---------------------------------------------------------------------------
// Path and time line

bool Get_path_index(CInstance* self, int32_t, RValue* out) {
    // An instance without a path block reads as a reference with index -1.
    return ReturnRef(out, REFTYPE_PATH, self->pPath ? self->pPath->i_pathindex : -1);
}

// The third argument is the answer when pPath is null, so reading never needs a block to exist.
#define PATH_GETTER(name, field, without) \
    bool Get_##name(CInstance* self, int32_t, RValue* out) { return ReturnReal(out, self->pPath ? self->pPath->field : (without)); }
// Setters get the block from PathBlock() and write through it without a null test, unlike the
// getters, which test pPath. The value is converted before the block is asked for.
#define PATH_SETTER(name, field)                                \
    bool Set_##name(CInstance* self, int32_t, RValue* value) { \
        const float v = SetterFloat(value);                     \
        self->PathBlock()->field = v;                           \
        return true;                                            \
    }
// Rounds to the nearest integer with ties to even, so 2.5 stores 2 and 3.5 stores 4.
#define PATH_INT_SETTER(name, field)                                          \
    bool Set_##name(CInstance* self, int32_t, RValue* value) {               \
        const auto v = static_cast<int32_t>(SetterRounded(value));            \
        self->PathBlock()->field = v;                                         \
        return true;                                                          \
    }

// The fallbacks differ by entry: without a block the scale reads 1, the time line's index,
// position and speed read -1, and the others here read 0.
PATH_GETTER(path_position, i_pathposition, 0.0f)
PATH_GETTER(path_positionprevious, i_pathpositionprevious, 0.0f)
PATH_GETTER(path_speed, i_pathspeed, 0.0f)
PATH_GETTER(path_scale, i_pathscale, 1.0f)
PATH_GETTER(path_orientation, i_pathorientation, 0.0f)
PATH_GETTER(path_endaction, i_pathend, 0)
PATH_GETTER(timeline_index, i_timelineindex, -1)
PATH_GETTER(timeline_position, i_timelineposition, -1.0f)
PATH_GETTER(timeline_speed, i_timelinespeed, -1.0f)
METHOD_SETTER(path_position, SetPathPosition(v))
METHOD_SETTER(path_positionprevious, SetPathPositionPrevious(v))
PATH_SETTER(path_speed, i_pathspeed)
PATH_SETTER(path_scale, i_pathscale)
PATH_SETTER(path_orientation, i_pathorientation)
PATH_INT_SETTER(path_endaction, i_pathend)
PATH_INT_SETTER(timeline_index, i_timelineindex)
PATH_SETTER(timeline_position, i_timelineposition)
PATH_SETTER(timeline_speed, i_timelinespeed)

FLAG_GETTER(timeline_running, INSTANCE_TIMELINE_RUNNING)
FLAG_GETTER(timeline_loop, INSTANCE_TIMELINE_LOOP)

bool Set_timeline_running(CInstance* self, int32_t, RValue* value) {
    // Tests for greater than 0, as Set_timeline_loop does, so -1 switches the time line off. The
    // same -1 would turn visible, solid or persistent on, as those test for not equal to 0.
    SetFlag(self, INSTANCE_TIMELINE_RUNNING, SetterRounded(value) > 0.0f);
    return true;
}

bool Set_timeline_loop(CInstance* self, int32_t, RValue* value) {
    SetFlag(self, INSTANCE_TIMELINE_LOOP, SetterRounded(value) > 0.0f);
    return true;
}

// ---------------------------------------------------------------------------
// Event maps

bool Get_async_load(CInstance*, int32_t, RValue* out) { return ReturnRef(out, REFTYPE_DS_MAP, g_AsyncLoadMapIndex); }
// Belongs to no instance: self is ignored and the global map index is wrapped. Until something
// sets it, the reference carries the index -1.
bool Get_event_data(CInstance*, int32_t, RValue* out) { return ReturnRef(out, REFTYPE_DS_MAP, g_EventDataMap); }

}  // namespace

// Variable_BuiltIn_RegisterGlobal takes the entry count at its call as the start of the globals,
// so these entries have to be added before it runs.
void Variable_BuiltIn_InitInstance() {
// ADD(x) expands to Variable_BuiltIn_Add("x", &Get_x, &Set_x, true). The token is also the name
// scripts use, so renaming a Get_ or Set_ function here would rename the variable.
#define ADD(name) Variable_BuiltIn_Add(#name, &Get_##name, &Set_##name, true)
#define ADD_READ(name) Variable_BuiltIn_Add(#name, &Get_##name, nullptr, false)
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
    ADD_READ(in_collision_tree);
    ADD_READ(object_index);
    ADD_READ(id);
    ADD(alarm);
    ADD(solid);
    ADD(visible);
    ADD_READ(managed);
    ADD(persistent);
    ADD(depth);
    ADD_READ(bbox_left);
    ADD_READ(bbox_right);
    ADD_READ(bbox_top);
    ADD_READ(bbox_bottom);
    ADD(sprite_index);
    ADD(image_index);
    ADD(image_single);
    ADD_READ(image_number);
    // The sprite measures share one template and have no Get_ function of their own, so ADD_READ
    // cannot name them. Widths and x origins pair with the x scale, heights and y origins with the
    // y scale.
    Variable_BuiltIn_Add("sprite_width", &GetSpriteMeasure<&CSprite::m_width, &CInstance::i_imagescalex>, nullptr,
                         false);
    Variable_BuiltIn_Add("sprite_height", &GetSpriteMeasure<&CSprite::m_height, &CInstance::i_imagescaley>, nullptr,
                         false);
    Variable_BuiltIn_Add("sprite_xoffset", &GetSpriteMeasure<&CSprite::m_xOrigin, &CInstance::i_imagescalex>, nullptr,
                         false);
    Variable_BuiltIn_Add("sprite_yoffset", &GetSpriteMeasure<&CSprite::m_yOrigin, &CInstance::i_imagescaley>, nullptr,
                         false);
    ADD(image_xscale);
    ADD(image_yscale);
    ADD(image_angle);
    ADD(image_alpha);
    ADD(image_blend);
    ADD(image_speed);
    ADD(mask_index);
    ADD_READ(path_index);
    ADD(path_position);
    ADD(path_positionprevious);
    ADD(path_speed);
    ADD(path_scale);
    ADD(path_orientation);
    ADD(path_endaction);
    ADD(timeline_index);
    ADD(timeline_position);
    ADD(timeline_speed);
    ADD(timeline_running);
    ADD(timeline_loop);
    ADD_READ(async_load);
    ADD_READ(event_data);
#undef ADD
#undef ADD_READ
    // Kept after the entries above and before the tail, which fixes the order of the entries in
    // the table.
    RegisterPhysics();
    RegisterTail();
}
