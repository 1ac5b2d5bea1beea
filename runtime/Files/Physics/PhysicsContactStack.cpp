// Contacts recorded during a step and the Collision events they become.
#include "Physics/PhysicsContactStack.h"

#include "Base/Debug_Console.h"
#include "Instance/Instance_Types.h"
#include "Object/Object_Class.h"
#include "Object/Object_Event.h"

#include <algorithm>

namespace {
inline CInstance* InstanceOf(const b2Fixture* fixture) {
    const b2Body* body = fixture ? fixture->GetBody() : nullptr;
    return body ? reinterpret_cast<CInstance*>(const_cast<b2Body*>(body)->GetUserData().pointer) : nullptr;
}
}  // namespace

void CPhysicsContactListener::BeginContact(b2Contact* contact) {
    if (contact->GetFixtureA()->IsSensor() || contact->GetFixtureB()->IsSensor()) m_pWorld->AddContact(contact);
}

bool CPhysicsContactListener::ShouldCollide(b2Fixture* a, b2Fixture* b) {
    return physics::FiltersCollide(*physics::FilterOf(a), *physics::FilterOf(b));
}

void CPhysicsContactListener::SayGoodbye(b2Joint* joint) {
    if (CPhysicsJoint* record = PhysicsJoint_FindByJoint(joint)) PhysicsJoint_Forget(record);
}

void CPhysicsContactListener::SayGoodbye(b2Fixture* fixture) {
    m_pWorld->ClearContactFixture(fixture);
    delete physics::FilterOf(fixture);
    fixture->GetUserData().pointer = 0;
}

namespace {
inline bool SamePair(const PhysicsContact& entry, const b2Fixture* a, const b2Fixture* b) {
    return (entry.m_pFixtureA == a && entry.m_pFixtureB == b) || (entry.m_pFixtureA == b && entry.m_pFixtureB == a);
}

// The first slot of a fixture pair, the same for (a, b) and (b, a).
inline size_t SlotOf(const b2Fixture* a, const b2Fixture* b, size_t mask) {
    auto x = reinterpret_cast<uintptr_t>(a), y = reinterpret_cast<uintptr_t>(b);
    if (x > y) std::swap(x, y);
    uint64_t h = (static_cast<uint64_t>(x) * 0x9E3779B97F4A7C15ull) ^ (static_cast<uint64_t>(y) * 0xC2B2AE3D27D4EB4Full);
    h ^= h >> 29;
    return static_cast<size_t>(h) & mask;
}
}  // namespace

void CPhysicsContactStack::Push(b2Contact* contact) {
    b2Fixture* a = contact->GetFixtureA();
    b2Fixture* b = contact->GetFixtureB();
    b2WorldManifold world;
    contact->GetWorldManifold(&world);
    if (m_count == 0) std::fill(m_slots.begin(), m_slots.end(), 0);
    // The entry of the pair, if any: there is at most one, since an entry is
    // added only when none holds the pair (a cleared fixture matches nothing).
    size_t mask = m_slots.size() - 1;
    size_t slot = m_slots.empty() ? 0 : SlotOf(a, b, mask);
    if (!m_slots.empty()) {
        for (; m_slots[slot] != 0; slot = (slot + 1) & mask) {
            const int32_t i = m_slots[slot] - 1;
            if (i >= m_count || !SamePair(m_pEntries[i], a, b)) continue;
            PhysicsContact& entry = m_pEntries[i];
            if (entry.m_manifoldCount >= 8) {
                Console_Output("WARNING: Too many manifolds in collision\n");
                return;
            }
            entry.m_manifolds[entry.m_manifoldCount] = *contact->GetManifold();
            entry.m_worldManifolds[entry.m_manifoldCount] = world;
            ++entry.m_manifoldCount;
            return;
        }
    }
    if (m_count == m_capacity) {
        auto* grown = new PhysicsContact[m_capacity + 10];
        for (int32_t i = 0; i < m_count; ++i) grown[i] = m_pEntries[i];
        delete[] m_pEntries;
        m_pEntries = grown;
        m_capacity += 10;
    }
    PhysicsContact& entry = m_pEntries[m_count++];
    entry.m_manifoldCount = 1;
    entry.m_pFixtureA = a;
    entry.m_pFixtureB = b;
    entry.m_manifolds[0] = *contact->GetManifold();
    entry.m_worldManifolds[0] = world;
    m_written = m_count;
    if (static_cast<size_t>(m_count) * 2 > m_slots.size()) {
        // Grown: every entry of this cycle goes in again.
        m_slots.assign(std::max<size_t>(64, m_slots.size() * 2), 0);
        mask = m_slots.size() - 1;
        for (int32_t i = 0; i < m_count; ++i) {
            const PhysicsContact& e = m_pEntries[i];
            size_t s = SlotOf(e.m_pFixtureA, e.m_pFixtureB, mask);
            while (m_slots[s] != 0) s = (s + 1) & mask;
            m_slots[s] = i + 1;
        }
        return;
    }
    m_slots[slot] = m_count;
}

PhysicsContact* CPhysicsContactStack::Pop() {
    if (m_count == 0) return nullptr;
    return &m_pEntries[--m_count];
}

void CPhysicsWorld::AddContact(b2Contact* contact) { m_contacts.Push(contact); }

void CPhysicsWorld::ClearContactFixture(const b2Fixture* fixture) {
    // Popped entries too: the one whose events are running, and those
    // already handled (harmless), so nothing names a destroyed fixture.
    for (int32_t i = 0; i < m_contacts.m_written; ++i) {
        PhysicsContact& entry = m_contacts.m_pEntries[i];
        if (entry.m_pFixtureA == fixture) entry.m_pFixtureA = nullptr;
        if (entry.m_pFixtureB == fixture) entry.m_pFixtureB = nullptr;
    }
}

void CPhysicsWorld::HandleContacts() {
    while (PhysicsContact* entry = m_contacts.Pop()) {
        if (!entry->m_pFixtureA || !entry->m_pFixtureB) continue;
        CInstance* a = InstanceOf(entry->m_pFixtureA);
        CInstance* b = InstanceOf(entry->m_pFixtureB);
        m_pCurrentContact = entry;
        constexpr uint32_t kGone = INSTANCE_DESTROYED | INSTANCE_DESTROY_PENDING;
        if (a && b && !(a->m_Instflags & kGone) && !(b->m_Instflags & kGone)) {
            // A fixture the first event destroys is cleared from the entry,
            // so the second event's contact queries answer as for neither.
            // Each subtype is the other's object when its event runs: A's
            // event may have changed A's object.
            PerformEventOnInstance(a, b, EVENT_COLLISION, b->i_objectindex);
            PerformEventOnInstance(b, a, EVENT_COLLISION, a->i_objectindex);
        }
        m_pCurrentContact = nullptr;
    }
    m_contacts.m_written = 0;
}

namespace {
// The manifold holding point i, and i's place in it.
bool FindPoint(const PhysicsContact* e, int32_t i, int32_t* manifold, int32_t* point) {
    int32_t first = 0;
    for (int32_t k = 0; k < e->m_manifoldCount; ++k) {
        const int32_t count = e->m_manifolds[k].pointCount;
        if (i >= first && i < first + count) {
            *manifold = k;
            *point = i - first;
            return true;
        }
        first += count;
    }
    return false;
}

bool InContact(const PhysicsContact* e, const CInstance* instance) {
    return e && instance && (InstanceOf(e->m_pFixtureA) == instance || InstanceOf(e->m_pFixtureB) == instance);
}
}  // namespace

int32_t CPhysicsWorld::GetCollisionPointCount(const CInstance* instance) const {
    if (!InContact(m_pCurrentContact, instance)) return 0;
    int32_t count = 0;
    for (int32_t k = 0; k < m_pCurrentContact->m_manifoldCount; ++k) count += m_pCurrentContact->m_manifolds[k].pointCount;
    return count;
}

bool CPhysicsWorld::GetCollisionPoint(const CInstance* instance, int32_t index, float* x, float* y) const {
    int32_t k = 0, p = 0;
    if (!InContact(m_pCurrentContact, instance) || !FindPoint(m_pCurrentContact, index, &k, &p)) return false;
    *x = m_pCurrentContact->m_worldManifolds[k].points[p].x / m_scale;
    *y = m_pCurrentContact->m_worldManifolds[k].points[p].y / m_scale;
    return true;
}

bool CPhysicsWorld::GetCollisionNormal(const CInstance* instance, int32_t index, float* x, float* y) const {
    int32_t k = 0, p = 0;
    if (!InContact(m_pCurrentContact, instance) || !FindPoint(m_pCurrentContact, index, &k, &p)) return false;
    *x = m_pCurrentContact->m_worldManifolds[k].normal.x;
    *y = m_pCurrentContact->m_worldManifolds[k].normal.y;
    return true;
}
