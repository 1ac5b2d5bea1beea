// The instance commands: creating, destroying, changing, counting and
// (de)activating the instances of the current room. Creation runs the
// Pre-Create and Create events; destruction and (de)activation only mark
// instances and queue them, and the room's housekeeping moves or sweeps them
// after the phase.
#pragma once
#include <cstdint>

class CInstance;
class CObjectBase;

// A new instance of the object in the current room, its events run; null
// without a room, for an object that does not exist (a runtime error) or a
// layer that does not exist. With an owner (a sequence instance) it is
// marked as in that sequence; the struct's variables are copied onto it
// between Pre-Create and Create.
CInstance* Command_CreateAtDepth(int32_t object, int32_t depth, CObjectBase* owner, CObjectBase* vars, float x,
                                 float y);
CInstance* Command_CreateOnLayer(int32_t object, int32_t layerId, CObjectBase* owner, CObjectBase* vars, float x,
                                 float y);
CInstance* Command_CreateByLayerName(int32_t object, const char* layerName, CObjectBase* owner, CObjectBase* vars,
                                     float x, float y);

// Destroys one instance: with runEvent its Destroy and Clean Up events run,
// without only Clean Up; the instance is marked destroyed for the sweep.
// Managed instances in a rollback session are only marked pending unless
// immediate is set.
void Instance_Destroy(CInstance* instance, bool runEvent, bool immediate);
void Instance_DestroyTarget(CInstance* self, CInstance* other, int32_t target, bool runEvent, bool immediate);
// The destroy with events: Destroy, Clean Up, marked destroyed; once only.
void Command_Destroy(CInstance* instance);
// A destroy without the Destroy event: Clean Up, then marked destroyed.
void Command_CleanUpAndMark(CInstance* instance);
// Switches the instance to another object; with runEvents the old object's
// Destroy and Clean Up and the new one's Pre-Create and Create run.
void Command_ChangeInstance(CInstance* instance, int32_t object, bool runEvents);

// The number of live instances the target designates (-3 all, an object
// with its descendants, an instance id).
int32_t Command_InstanceNumber(int32_t target);
// True when the instance is neither destroyed, deactivated nor pending destruction.
bool Instance_IsLive(const CInstance* instance);

// Activation and deactivation of the room's instances.
void Instance_DeactivateAll(CInstance* self, bool notMe);
void Instance_DeactivateObject(CInstance* self, CInstance* other, int32_t target);
void Instance_DeactivateRegion(CInstance* self, float left, float top, float width, float height, bool inside,
                               bool notMe);
void Instance_ActivateAll();
void instance_activate_object_Direct(CInstance* self, CInstance* other, int32_t target);
void Instance_ActivateRegion(float left, float top, float width, float height, bool inside);
