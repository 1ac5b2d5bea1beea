// The event built-ins. None of them writes its result.
#include "Function/Function_Event.h"

#include "Code/Code_FunctionArgs.h"
#include "Base/VM_ExecError.h"
#include "Object/Object_Class.h"
#include "Object/Object_Event.h"
#include "Object/Object_Main.h"
#include "Base/Run_Async.h"
#include "Run/Run_Registrars.h"

#include <cstdint>

void event_inherited_Direct(CInstance* self, CInstance* other) {
    // The running event's owner, so a chain climbs one ancestor per call.
    CGameObject* object = Object_Exists(g_EventObject) ? Object_Data(g_EventObject) : nullptr;
    if (!object) {
        RuntimeError_Printf("Attempt to dispatch event on non-instance object");
        return;
    }
    if (object->m_parentIndex < 0) return;
    PerformEventOfObject(self, other, object->m_parentIndex, g_EventType, g_EventNumber);
}

void event_user_Direct(CInstance* self, CInstance* other, int32_t n) {
    // Worked out wide: a number so large that 10 + n leaves int32 names no
    // event, so nothing runs.
    const int64_t subtype = int64_t{10} + n;
    if (subtype > INT32_MAX) return;
    PerformEventOnInstance(self, other, EVENT_OTHER, static_cast<int32_t>(subtype));
}

void F_EventInherited(RValue&, CInstance* self, CInstance* other, int, RValue*) { event_inherited_Direct(self, other); }

void F_EventPerform(RValue&, CInstance* self, CInstance* other, int argc, RValue* args) {
    const int32_t type = QBGetInt32(argc, args, 0);
    const int32_t subtype = QBGetInt32(argc, args, 1);
    PerformEventOnInstance(self, other, type, subtype);
}

void F_EventPerformAsync(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    const int32_t subtype = QBGetInt32(argc, args, 0);
    const int32_t map = QBGetInt32(argc, args, 1);
    PostAsyncEvent(map, subtype);
}

void F_EventUser(RValue&, CInstance* self, CInstance* other, int argc, RValue* args) {
    event_user_Direct(self, other, QBGetInt32(argc, args, 0));
}

void F_EventPerformObject(RValue&, CInstance* self, CInstance* other, int argc, RValue* args) {
    const int32_t object = QBGetInt32(argc, args, 0);
    const int32_t type = QBGetInt32(argc, args, 1);
    const int32_t subtype = QBGetInt32(argc, args, 2);
    PerformEventOfObject(self, other, object, type, subtype);
}

// The event built-ins are registered with the miscellaneous ones
// (Function_Misc.cpp); this group has nothing more of its own.
void Event_InitFunctions() {}
