// The walk over the instances a target id designates, and the instance fields
// the runtime core reads.
#pragma once
#include <cstdint>

class CInstance;

struct InstanceIterator {
    CInstance* m_single = nullptr;
    int32_t m_target = 0;
    int32_t m_state = -1;
    bool m_includeDeactivated = false;

    static void Begin(InstanceIterator* iterator, int32_t target, CInstance* self, CInstance* other,
                      bool includeDeactivated);
    // The instance the iteration stands on, null at the end.
    static CInstance* Current(InstanceIterator* iterator);
    static void Next(InstanceIterator* iterator);
};

// The instance's id.
int32_t Instance_GetId(const CInstance* instance);
