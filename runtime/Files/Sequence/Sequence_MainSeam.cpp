// Stands in until sequence instances exist: a sequence instance is a bare
// playback state with no events.
#include "Sequence/Sequence_Main.h"

#include <cstddef>
#include <vector>

namespace {
// The position is the instance's id, and null marks a free id.
std::vector<CSequenceInstance*> s_instances;
}  // namespace

void CSequenceInstance::Pause() { m_paused = true; }
void CSequenceInstance::Play() { m_paused = false; }
CObjectBase* CSequenceInstance::GetObject() { return nullptr; }

// Takes the lowest free id: after freeing 1 out of 0, 1 and 2, the next instance gets 1.
CSequenceInstance* SequenceManager::NewInstance() {
    std::size_t slot = 0;
    while (slot < s_instances.size() && s_instances[slot]) ++slot;
    // Adds the empty slot first so the store below is in range.
    if (slot == s_instances.size()) s_instances.push_back(nullptr);
    auto* instance = new CSequenceInstance();
    instance->m_id = static_cast<int32_t>(slot);
    s_instances[slot] = instance;
    return instance;
}

// A negative id becomes a huge slot number and fails the range check. The instance is deleted even
// when the table does not hold it, so the caller's pointer is dead afterwards.
void SequenceManager::FreeInstance(CSequenceInstance* instance) {
    if (!instance) return;
    const auto slot = static_cast<std::size_t>(instance->m_id);
    if (slot < s_instances.size() && s_instances[slot] == instance) s_instances[slot] = nullptr;
    delete instance;
}

CSequenceInstance* SequenceManager::GetInstance(int32_t id) {
    return id >= 0 && static_cast<std::size_t>(id) < s_instances.size() ? s_instances[static_cast<std::size_t>(id)] : nullptr;
}

// Makes no link between the two, so the instance is unchanged.
void SequenceManager::AttachSequence(CSequenceInstance*, CSequence*) {}
void SequenceManager::CallInstanceEvent(CSequenceInstance*, int32_t, int32_t) {}
