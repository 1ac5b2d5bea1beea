// Stands in for the instance iterator until instances exist: only self, other
// and the global object are designated.
#include "Instance/Instance_Iterator.h"

#include "Runner/Runner_Form.h"

void InstanceIterator::Begin(InstanceIterator* iterator, int32_t target, CInstance* self, CInstance* other,
                             bool includeDeactivated) {
    iterator->m_target = target;
    iterator->m_state = -1;
    iterator->m_includeDeactivated = includeDeactivated;
    switch (target) {
    case -1:
        iterator->m_single = self;
        break;
    case -2:
        iterator->m_single = other;
        break;
    case -5:
        iterator->m_single = reinterpret_cast<CInstance*>(g_pGlobal);
        break;
    default:
        iterator->m_single = nullptr;
        break;
    }
}

CInstance* InstanceIterator::Current(InstanceIterator* iterator) { return iterator->m_single; }

void InstanceIterator::Next(InstanceIterator* iterator) { iterator->m_single = nullptr; }

