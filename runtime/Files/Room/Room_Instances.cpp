// The current room's active instance list, as the runtime core walks it.
#include "Room/Room_Instances.h"

#include "Instance/Instance_Types.h"
#include "Room/Room_Types.h"

bool Room_HasCurrent() { return Run_Room != nullptr; }

CInstance* Room_FirstActiveInstance() { return Run_Room ? Run_Room->m_active.m_pFirst : nullptr; }

CInstance* Room_NextActiveInstance(const CInstance* instance) { return instance ? instance->m_pNext : nullptr; }

CInstance* Room_FirstDeactivatedInstance() { return Run_Room ? Run_Room->m_deactivated.m_pFirst : nullptr; }

CInstance* Room_NextDeactivatedInstance(const CInstance* instance) { return instance ? instance->m_pNext : nullptr; }
