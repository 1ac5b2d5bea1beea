// The instance iterator: the one walk over the instances a target designates
// (-1 self, -2 other, -3 every instance of the current room, -5 the global
// object, 100000 and up one instance id, any other value an object index:
// the instances of that object and its descendants, then those whose object
// or activation changed this step, then, when asked, the deactivated ones).
// A caller loops: Current, stop on null, use it, Next. Destroyed and dying
// instances are not skipped; callers skip them where they need to.
#pragma once
#include "Instance/Instance_Lookup.h"

#include <cstdint>

class CInstance;

struct InstanceIterator {
    // States.
    static constexpr int32_t kAll = -2;
    static constexpr int32_t kSingle = -1;
    static constexpr int32_t kObjectList = 0;
    static constexpr int32_t kChangedObject = 1;
    static constexpr int32_t kPendingActivation = 2;
    static constexpr int32_t kDeactivated = 3;

    ObjectInstanceWalk m_objectCursor;
    CInstance* m_objectInstance = nullptr;  // the object cursor's instance
    CInstance* m_active = nullptr;
    CInstance* m_deactivated = nullptr;
    CInstance* m_single = nullptr;
    bool m_hasObject = false;
    int32_t m_target = 0;
    int32_t m_state = kSingle;
    int32_t m_index = 0;
    bool m_includeDeactivated = false;

    static void Begin(InstanceIterator* iterator, int32_t target, CInstance* self, CInstance* other,
                      bool includeDeactivated);
    // The instance the iteration stands on, moving on past instances of other
    // objects and to the next list when one runs out; null at the end.
    static CInstance* Current(InstanceIterator* iterator);
    // Steps past the current instance.
    static void Next(InstanceIterator* iterator);
};

// The instance's id.
int32_t Instance_GetId(const CInstance* instance);
