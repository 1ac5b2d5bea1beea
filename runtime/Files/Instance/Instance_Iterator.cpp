// The instance iterator over the instance, object and room lists.
#include "Instance/Instance_Iterator.h"

#include "Instance/Instance_Types.h"
#include "Room/Room_Instances.h"
#include "Base/GameFile.h"

namespace {

// The first entry of the run-loop list from the iterator's index on that
// belongs to the target object (and, with needFlag, carries it).
CInstance* MatchFrom(InstanceIterator* iterator, const InstanceList& list, uint32_t needFlag) {
    // The index stops on the match, not past it, so asking again returns the same instance until
    // Next moves on. Empty entries are skipped.
    for (; iterator->m_index < list.m_count; ++iterator->m_index) {
        CInstance* instance = list.m_items[iterator->m_index];
        if (!instance || !Instance_IsOfObject(instance, iterator->m_target)) continue;
        if (needFlag && (Instance_GetFlags(instance) & needFlag) == 0) continue;
        return instance;
    }
    return nullptr;
}

}  // namespace

// Picks the first state from the target. The reset leaves kSingle with a null instance, so a
// target of -3 without a current room ends at the first Current.
void InstanceIterator::Begin(InstanceIterator* iterator, int32_t target, CInstance* self, CInstance* other,
                             bool includeDeactivated) {
    *iterator = InstanceIterator{};
    iterator->m_target = target;
    iterator->m_includeDeactivated = includeDeactivated;
    switch (target) {
    case -5:
        iterator->m_single = reinterpret_cast<CInstance*>(g_pGlobal);
        return;
    case -3:
        if (Room_HasCurrent()) {
            iterator->m_active = Room_FirstActiveInstance();
            iterator->m_state = kAll;
        }
        return;
    case -2:
        iterator->m_single = other;
        return;
    case -1:
        iterator->m_single = self;
        return;
    default:
        break;
    }
    if (target > 99999) {
        iterator->m_single = Instance_FindById(target);
        return;
    }
    iterator->m_state = kObjectList;
    iterator->m_hasObject = Object_Exists(target);
    // The state stays kObjectList with a null instance, which neither Current nor Next leaves: an
    // unknown object yields nothing, and the later lists are not searched.
    if (!iterator->m_hasObject) return;
    iterator->m_objectInstance = ObjectInstances_First(target, &iterator->m_objectCursor);
    // A null in kObjectList would end the caller's loop, so an object with an empty list starts at
    // the changed instances instead.
    if (!iterator->m_objectInstance) iterator->m_state = kChangedObject;
}

// Changes the iterator as it searches: a list without a further match falls through to the next
// one within the same call, so null means that every remaining list has run out.
CInstance* InstanceIterator::Current(InstanceIterator* iterator) {
    switch (iterator->m_state) {
    case kAll:
        return iterator->m_active;
    case kSingle:
        return iterator->m_single;
    case kObjectList:
        return iterator->m_objectInstance;
    case kChangedObject:
        if (CInstance* instance = MatchFrom(iterator, g_ChangedObjectInstances, 0)) return instance;
        iterator->m_state = kPendingActivation;
        // Both instance lists share this index, so it restarts for the second one.
        iterator->m_index = 0;
        [[fallthrough]];
    case kPendingActivation:
        // Only those still held in the deactivated list: being activated now.
        if (CInstance* instance = MatchFrom(iterator, g_ActivationChangeInstances, INSTANCE_IN_DEACTIVATED_LIST))
            return instance;
        iterator->m_state = kDeactivated;
        iterator->m_index = 0;
        // Left null when deactivated instances were not asked for or there is no current room,
        // which ends the iteration below.
        iterator->m_deactivated =
            iterator->m_includeDeactivated && Room_HasCurrent() ? Room_FirstDeactivatedInstance() : nullptr;
        [[fallthrough]];
    case kDeactivated:
        while (iterator->m_deactivated && !Instance_IsOfObject(iterator->m_deactivated, iterator->m_target))
            iterator->m_deactivated = Room_NextDeactivatedInstance(iterator->m_deactivated);
        return iterator->m_deactivated;
    default:
        return nullptr;
    }
}

// Moves one entry only and does not test the object; the following Current skips what does not
// match. With three changed instances of which only the last matches, Current stops at index 2,
// Next makes it 3, and Current then goes on to the pending activations.
void InstanceIterator::Next(InstanceIterator* iterator) {
    switch (iterator->m_state) {
    case kAll:
        if (iterator->m_active) iterator->m_active = Room_NextActiveInstance(iterator->m_active);
        break;
    case kSingle:
        iterator->m_single = nullptr;
        break;
    case kObjectList:
        if (!iterator->m_objectInstance) break;
        iterator->m_objectInstance = ObjectInstances_Next(&iterator->m_objectCursor);
        // Leaves the state as soon as the list runs out, so that Current does not return its null
        // as the end of the whole iteration.
        if (!iterator->m_objectInstance) {
            iterator->m_state = kChangedObject;
            iterator->m_index = 0;
        }
        break;
    case kChangedObject:
        // With the index already at the end there is no entry to step past, so the step goes to
        // the next list instead.
        if (iterator->m_index >= g_ChangedObjectInstances.m_count) {
            iterator->m_state = kPendingActivation;
            iterator->m_index = 0;
        } else {
            ++iterator->m_index;
        }
        break;
    case kPendingActivation:
        if (iterator->m_index < g_ActivationChangeInstances.m_count) {
            ++iterator->m_index;
        } else {
            iterator->m_state = kDeactivated;
            iterator->m_index = 0;
        }
        break;
    case kDeactivated:
        if (iterator->m_deactivated) iterator->m_deactivated = Room_NextDeactivatedInstance(iterator->m_deactivated);
        break;
    default:
        break;
    }
}
