// The run loop's pending instance lists and the step stamp.
#include "Instance/Instance_Lookup.h"
#include "Layer/Layer_Manager.h"
#include "MemoryManager.h"
#include "Base/Run_Main.h"

// Two arrays of instance pointers grow on demand, hold each instance at most once in order of
// first arrival, and don't own what they point to. An instance about to be deleted must be taken
// out of both.
int64_t StepStamp = 0;
InstanceList g_ChangedObjectInstances = {nullptr, 0};
InstanceList g_ActivationChangeInstances = {nullptr, 0};
bool g_ActiveCandidatesChanged = false;
bool g_DeactivatedCandidatesChanged = false;
bool g_PathGiven = false;

namespace {

// Kept apart from the lists, so setting m_count to 0, as the room end does, leaves the block for
// reuse.
int32_t s_changedCapacity = 0;
int32_t s_activationCapacity = 0;

void AppendUnlessPresent(InstanceList* list, int32_t* capacity, CInstance* instance) {
    for (int32_t i = 0; i < list->m_count; ++i)
        if (list->m_items[i] == instance) return;
    // A full list doubles, from 16 to 32 at the 17th instance; the block may move, so m_items must
    // be read again after an append.
    if (list->m_count == *capacity) {
        *capacity = *capacity ? *capacity * 2 : 16;
        list->m_items = static_cast<CInstance**>(MemoryManager::Realloc(
            list->m_items, sizeof(CInstance*) * static_cast<size_t>(*capacity), __FILE__, __LINE__));
    }
    list->m_items[list->m_count++] = instance;
}

// Drops every occurrence, keeping the order of the rest.
void RemoveAll(InstanceList* list, CInstance* instance) {
    int32_t kept = 0;
    // Compacts in place, as kept never passes i: A, B, A, C without A becomes B, C.
    for (int32_t i = 0; i < list->m_count; ++i)
        if (list->m_items[i] != instance) list->m_items[kept++] = list->m_items[i];
    list->m_count = kept;
}

}  // namespace

void Run_AddChangedObjectInstance(CInstance* instance) {
    AppendUnlessPresent(&g_ChangedObjectInstances, &s_changedCapacity, instance);
}

void Run_AddActivationChange(CInstance* instance) {
    AppendUnlessPresent(&g_ActivationChangeInstances, &s_activationCapacity, instance);
}

void Run_RemoveInstanceReferences(CInstance* instance) {
    RemoveAll(&g_ActivationChangeInstances, instance);
    // The activation built-ins' candidate lists may hold it: they are
    // rebuilt before their next use.
    g_ActiveCandidatesChanged = g_DeactivatedCandidatesChanged = true;
    Layer_ForgetRelayer(instance);
    RemoveAll(&g_ChangedObjectInstances, instance);
}
