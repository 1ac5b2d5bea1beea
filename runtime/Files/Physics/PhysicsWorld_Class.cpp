// The room's physics world: creation, the step and its write-back, binding
// fixtures to instances, and collision categories.
#include "Physics/PhysicsWorld_Class.h"
#include "Debug/Profiler.h"

#include "Base/VM_ExecError.h"
#include "Instance/Instance_Types.h"
#include "Object/Object_Class.h"
#include "Object/Object_Event.h"
#include "Object/Object_Main.h"
#include "Physics/PhysicsContactStack.h"
#include "Physics/PhysicsFixture_Class.h"
#include "Physics/PhysicsWorld_ClassDebug.h"
#include "Room/Room_Types.h"

#include <cmath>

namespace {
constexpr float kPi = 3.1415927f;

// Null for a body with no user data, so callers test the result before using it. BindFixture
// stores the instance pointer when it creates the body.
inline CInstance* InstanceOf(const b2Body* body) {
    return reinterpret_cast<CInstance*>(const_cast<b2Body*>(body)->GetUserData().pointer);
}
}  // namespace

CPhysicsWorld::CPhysicsWorld(int32_t updateSpeed, float scale) : m_updateSpeed(updateSpeed), m_scale(scale) {
    m_pWorld = new b2World(b2Vec2(0.0f, 10.0f));
    Init();
}

// Copies the settings and the gravity only. The new world starts with no bodies, joints, particles
// or groups, and Init gives it its own listener, debug drawer and empty category slots.
CPhysicsWorld::CPhysicsWorld(const CPhysicsWorld& other)
    : m_updateSpeed(other.m_updateSpeed), m_iterations(other.m_iterations), m_scale(other.m_scale) {
    m_pWorld = new b2World(other.m_pWorld->GetGravity());
    Init();
}

// Shared by both constructors, which must set m_pWorld first because the listener, filter and
// debug drawer are registered on it here. One listener object serves as contact listener, contact
// filter and destruction listener.
void CPhysicsWorld::Init() {
    m_paused = false;
    m_pCurrentContact = nullptr;
    m_pGroups = nullptr;
    m_groupCapacity = 0;
    m_contacts.m_capacity = 10;
    m_contacts.m_pEntries = new PhysicsContact[10];
    m_pContactListener = new CPhysicsContactListener(this);
    m_pWorld->SetContactListener(m_pContactListener);
    m_pWorld->SetContactFilter(m_pContactListener);
    m_pWorld->SetDestructionListener(m_pContactListener);
    for (PhysicsCollisionCategory& slot : m_categories) slot = PhysicsCollisionCategory();
    m_pDebugDraw = new CPhysicsDebugDraw(this);
    m_pWorld->SetDebugDraw(m_pDebugDraw);
}

// Order matters: particle groups go first, then physics objects and joint records while the
// library world still exists, then the world, and last the listener and debug drawer it points to.
CPhysicsWorld::~CPhysicsWorld() {
    for (int32_t slot = 0; slot < m_groupCapacity; ++slot)
        if (m_pGroups[slot]) m_particles.DestroyGroup(m_pGroups[slot]);
    delete[] m_pGroups;
    delete m_groupDef.m_pShape;
    // Tearing down touching bodies would otherwise report end-of-contact for each pair into a
    // contact stack that is about to go.
    m_pWorld->SetContactListener(nullptr);
    // Only the current room's own world has active instances to detach. The GetWorld test skips
    // objects whose body lives in another world, and the instance's pointer is cleared before the
    // delete so it never dangles.
    if (Run_Room && Run_Room->m_pPhysicsWorld == this) {
        for (CInstance* instance = Run_Room->m_active.m_pFirst; instance; instance = instance->m_pNext) {
            CPhysicsObject* object = instance->m_pPhysicsObject;
            if (object && object->m_pBody && object->m_pBody->GetWorld() == m_pWorld) {
                instance->m_pPhysicsObject = nullptr;
                delete object;
            }
        }
        for (b2Joint* joint = m_pWorld->GetJointList(); joint;) {
            b2Joint* next = joint->GetNext();
            // Deleting a record can also remove gear joints, and the saved next joint may be one
            // of them. The walk therefore restarts from the head of the list after each deletion.
            if (CPhysicsJoint* record = PhysicsJoint_FindByJoint(joint)) {
                PhysicsJoint_Delete(this, record->m_id);
                next = m_pWorld->GetJointList();  // gear joints may have gone with it
            }
            joint = next;
        }
    }
    // Records of joints left in the world, and every fixture's filter record.
    for (b2Joint* joint = m_pWorld->GetJointList(); joint; joint = joint->GetNext())
        m_pContactListener->SayGoodbye(joint);
    // The library calls its destruction listener when a body is destroyed, but not when the whole
    // world is deleted, so the goodbyes are said by hand.
    for (b2Body* body = m_pWorld->GetBodyList(); body; body = body->GetNext())
        for (b2Fixture* fixture = body->GetFixtureList(); fixture; fixture = fixture->GetNext())
            m_pContactListener->SayGoodbye(fixture);
    delete m_pWorld;
    delete m_pContactListener;
    delete m_pDebugDraw;
    delete[] m_contacts.m_pEntries;
}

void CPhysicsWorld::SetGravity(float x, float y) {
    m_pWorld->SetGravity(b2Vec2(x, y));
    // A sleeping body is not integrated and would hang in place under new gravity, so dynamic
    // sleepers are woken. Zero gravity gives them no reason to move, and they stay asleep.
    if (x == 0.0f && y == 0.0f) return;
    for (b2Body* body = m_pWorld->GetBodyList(); body; body = body->GetNext())
        if (body->GetType() == b2_dynamicBody && !body->IsAwake()) body->SetAwake(true);
}

// Advances the world by one room frame: paths, removal of destroyed instances, sub-steps,
// write-back of poses to the instances, then contacts. A room speed below 1 is refused because it
// divides below. A pause stops the simulation but not the paths.
void CPhysicsWorld::Update(int32_t roomSpeed, bool pathsDue) {
    ProfileScope profile(kProfPhysicsWorldUpdate);
    if (roomSpeed < 1) return;
    if (pathsDue) UpdatePaths();
    if (m_paused) return;
    for (b2Body* body = m_pWorld->GetBodyList(); body;) {
        // Read before the body is handled, since deleting the object can take this body out of the
        // list.
        b2Body* next = body->GetNext();
        CInstance* instance = InstanceOf(body);
        if (instance && instance->m_pPhysicsObject && instance->m_pPhysicsObject->m_pBody == body) {
            CPhysicsObject* object = instance->m_pPhysicsObject;
            if (instance->m_Instflags & INSTANCE_DESTROYED) {
                instance->m_pPhysicsObject = nullptr;
                delete object;  // may take joint partners' gear joints, never other bodies
            } else {
                // Kept in metres, as the body stood before this frame's sub-steps move it.
                object->m_previousX = body->GetPosition().x;
                object->m_previousY = body->GetPosition().y;
            }
        }
        body = next;
    }
    // The number of sub-steps in a frame, possibly fractional. At update speed 60 and room speed
    // 30, r is 2: two steps of 1/60 s. At room speed 45, r is about 1.33: one full step, then one
    // of a third of that, together 1/45 s. Particles follow each sub-step with the same dt.
    float r = static_cast<float>(m_updateSpeed) / static_cast<float>(roomSpeed);
    while (r > 0.0f) {
        const float dt = (1.0f / static_cast<float>(m_updateSpeed)) * std::min(r, 1.0f);
        m_pWorld->Step(dt, m_iterations, m_iterations);
        m_particles.Step(dt, m_pWorld);
        r -= 1.0f;
    }
    m_pWorld->ClearForces();
    for (b2Body* body = m_pWorld->GetBodyList(); body; body = body->GetNext()) {
        CInstance* instance = InstanceOf(body);
        if (!instance || !instance->m_pPhysicsObject) continue;
        const CPhysicsObject* object = instance->m_pPhysicsObject;
        const float a = body->GetAngle();
        // The offset is stored unrotated in room units, so it is turned by the body's current
        // angle on each write-back. With offset (10, 0) and a quarter turn (a = pi/2) it becomes
        // (0, 10), which is added after the position is divided by the scale.
        float ox = object->m_offsetX, oy = object->m_offsetY;
        if (ox != 0.0f || oy != 0.0f) {
            const float c = std::cos(a), s = std::sin(a);
            const float rx = ox * c - oy * s, ry = ox * s + oy * c;
            ox = rx;
            oy = ry;
        }
        instance->i_x = body->GetPosition().x / m_scale + ox;
        instance->i_y = body->GetPosition().y / m_scale + oy;
        // Image angles are in degrees and run opposite to body angles: a = pi/2 gives -90.
        // BindFixture applies the inverse when it places a body.
        instance->SetImageAngle(-a * 180.0f / kPi);
        instance->m_Instflags |= INSTANCE_BBOX_DIRTY;
        instance->MarkCollisionDirty();
    }
    // Comes after the write-back, so the instances already hold their new positions and the world
    // is no longer stepping.
    HandleContacts();
}

void CPhysicsWorld::UpdatePaths() {
    if (!Run_Room) return;
    for (CInstance* instance = Run_Room->m_active.m_pFirst; instance;) {
        CInstance* next = instance->m_pNext;
        if (instance->pPath && instance->pPath->i_pathindex >= 0) {
            // A true result from the advance raises event 8 of the "other" group on the instance.
            if (instance->AdvancePath()) PerformEventOnInstance(instance, instance, EVENT_OTHER, 8);
            CPhysicsObject* object = instance->m_pPhysicsObject;
            // Static and kinematic bodies are carried along to the path position. A dynamic body
            // is left to the simulation, and unless the world is paused, Update's write-back then
            // replaces the path position with the body's.
            if (object && object->m_pBody && object->m_pBody->GetType() != b2_dynamicBody)
                object->SetPosition(instance->i_x * m_scale, instance->i_y * m_scale);
        }
        instance = next;
    }
}

// ---------------------------------------------------------------------------
// Binding

namespace {

// Moves a shape by (dx, dy) in place.
void MoveShape(b2Shape* shape, float dx, float dy) {
    const b2Vec2 d(dx, dy);
    switch (shape->GetType()) {
    case b2Shape::e_circle: static_cast<b2CircleShape*>(shape)->m_p += d; break;
    case b2Shape::e_edge: {
        auto* edge = static_cast<b2EdgeShape*>(shape);
        edge->m_vertex0 += d;
        edge->m_vertex1 += d;
        edge->m_vertex2 += d;
        edge->m_vertex3 += d;
        break;
    }
    case b2Shape::e_polygon: {
        auto* polygon = static_cast<b2PolygonShape*>(shape);
        for (int32_t i = 0; i < polygon->m_count; ++i) polygon->m_vertices[i] += d;
        polygon->m_centroid += d;
        break;
    }
    case b2Shape::e_chain: {
        auto* chain = static_cast<b2ChainShape*>(shape);
        for (int32_t i = 0; i < chain->m_count; ++i) chain->m_vertices[i] += d;
        chain->m_prevVertex += d;
        chain->m_nextVertex += d;
        break;
    }
    default: break;
    }
}

// The shape pointer is borrowed from the definition, not copied. Filter data is not set here; it
// travels separately as a PhysicsFixtureFilter.
b2FixtureDef DefinitionOf(const CPhysicsFixture* d) {
    b2FixtureDef def;
    def.shape = d->m_pShape;
    def.friction = d->m_friction;
    def.restitution = d->m_restitution;
    def.density = d->m_density;
    def.isSensor = d->m_sensor;
    return def;
}

// The library fixture of a definition on the body, and for a chain its
// reversed copy (null for other shapes), so the chain collides on both sides.
std::pair<b2Fixture*, b2Fixture*> CreateFixtures(b2Body* body, const b2FixtureDef& def,
                                                 const PhysicsFixtureFilter& filter, bool loop) {
    b2Fixture* fixture = Physics_CreateFixture(body, def, filter);
    if (def.shape->GetType() != b2Shape::e_chain) return {fixture, nullptr};
    // A local is enough, because the library clones the shape into the fixture it creates.
    b2ChainShape reversed;
    physics::CreateReversedChain(&reversed, *static_cast<const b2ChainShape*>(def.shape), loop);
    b2FixtureDef back = def;
    back.shape = &reversed;
    PhysicsFixtureFilter backFilter = filter;
    // The mark lets later code tell the copy from the real chain; TestOverlap skips marked
    // fixtures.
    backFilter.m_reversedChain = true;
    return {fixture, Physics_CreateFixture(body, back, backFilter)};
}

}  // namespace

// Adds the definition's shape to the instance's body, creating the body and its CPhysicsObject on
// the first bind, and returns the id from AddFixture or -1 on failure. The offset (bx, by) is in
// room units. The checks come before the library is asked to create anything.
int32_t CPhysicsWorld::BindFixture(CPhysicsFixture* d, CInstance* instance, uint32_t flags, float bx, float by) {
    if (!d->FinaliseShape(instance)) return -1;
    if (!d->m_pShape) {
        RuntimeError_Printf("No fixture shape data present for %s\n", Object_GetName(instance->i_objectindex));
        return -1;
    }
    const b2FixtureDef def = DefinitionOf(d);
    if (!physics::CheckFixtureDef(def) || !physics::CheckNotLocked(m_pWorld)) return -1;
    // Positive density wins over the kinematic setting; with zero density the body is kinematic if
    // asked for, otherwise static.
    const b2BodyType type = d->m_density > 0.0f ? b2_dynamicBody : d->m_kinematic ? b2_kinematicBody : b2_staticBody;
    // The library computes the fixture's mass only on a dynamic body.
    const b2Body* existing = instance->m_pPhysicsObject ? instance->m_pPhysicsObject->m_pBody : nullptr;
    // A body that already has fixtures keeps its type whatever this definition says. Only a new or
    // emptied body takes the type chosen above, so the mass check has to look at the type that
    // will really apply.
    const b2BodyType bodyType = existing && existing->GetFixtureList() ? existing->GetType() : type;
    if (def.density > 0.0f && bodyType == b2_dynamicBody && !physics::CheckMassArea(def.shape)) return -1;
    // Gives -1 when the object has no collision partners or no slot is left; the fixture then
    // carries category 0 and mask 0. The call can also widen the masks of other slots, which the
    // refresh at the end passes on.
    const int32_t k = GetCollisionCategory(instance->i_objectindex);
    PhysicsFixtureFilter filter;
    filter.m_category = k >= 0 ? static_cast<uint32_t>(m_categories[k].m_categoryBits) : 0u;
    filter.m_mask = k >= 0 ? static_cast<uint32_t>(m_categories[k].m_maskBits) : 0u;
    filter.m_group = d->m_groupIndex;
    d->m_categoryBits = filter.m_category;
    d->m_maskBits = filter.m_mask;
    const float theta = -instance->i_imageangle * kPi / 180.0f;
    const bool rotated = bx != 0.0f || by != 0.0f;
    const float c = std::cos(theta), s = std::sin(theta);
    // The offset turned by the instance's angle. At image angle 90, theta is -pi/2, so (10, 0)
    // becomes (0, -10).
    const float rbx = rotated ? bx * c - by * s : bx, rby = rotated ? bx * s + by * c : by;

    if (CPhysicsObject* object = instance->m_pPhysicsObject) {
        b2Body* body = object->m_pBody;
        if (!body->GetFixtureList()) {
            body->SetType(type);  // which wakes the body
            object->m_staticAwake = true;
        }
        // The definition's own shape is shifted just while the library clones it, then shifted
        // back, so the definition can be bound again from the same starting point.
        MoveShape(d->m_pShape, rbx * m_scale, rby * m_scale);
        const auto [fixture, reversed] = CreateFixtures(body, def, filter, d->m_chainLoop);
        MoveShape(d->m_pShape, -rbx * m_scale, -rby * m_scale);
        return object->AddFixture(fixture, reversed);
    }

    // Bit 0 of flags chooses what carries the offset. With the instance at (100, 100), offset (10,
    // 0), angle 0 and scale 0.1, a set bit puts the body at (9, 10) metres, and Update's
    // write-back gives 9 / 0.1 + 10 = 100 again. A clear bit puts the body at (10, 10) and shifts
    // the shape by 1 metre instead.
    const bool bodyOffset = (flags & 1) != 0;
    b2BodyDef bodyDef;
    bodyDef.type = type;
    bodyDef.angle = theta;
    const float ox = bodyOffset ? rbx : 0.0f, oy = bodyOffset ? rby : 0.0f;
    bodyDef.position.Set((instance->i_x - ox) * m_scale, (instance->i_y - oy) * m_scale);
    bodyDef.linearDamping = d->m_linearDamping;
    bodyDef.angularDamping = d->m_angularDamping;
    bodyDef.allowSleep = true;
    bodyDef.awake = d->m_awake;
    bodyDef.userData.pointer = reinterpret_cast<uintptr_t>(instance);
    if (!physics::CheckBodyDef(bodyDef)) return -1;
    b2Body* body = m_pWorld->CreateBody(&bodyDef);
    if (!bodyOffset) MoveShape(d->m_pShape, rbx * m_scale, rby * m_scale);
    const auto [fixture, reversed] = CreateFixtures(body, def, filter, d->m_chainLoop);
    auto* object = new CPhysicsObject(body);
    if (bodyOffset) {
        // Stored before rotation, because Update turns it by the body's angle each time.
        object->m_offsetX = bx;
        object->m_offsetY = by;
    }
    object->m_collisionCategory = k;
    object->m_staticAwake = bodyDef.awake;
    // Set before the refresh below, which reaches each object through its instance, so the new
    // body is covered too.
    instance->m_pPhysicsObject = object;
    const int32_t id = object->AddFixture(fixture, reversed);
    if (!bodyOffset) MoveShape(d->m_pShape, -rbx * m_scale, -rby * m_scale);
    // The masks may have changed: refresh every categorised body's fixtures.
    for (b2Body* b = m_pWorld->GetBodyList(); b; b = b->GetNext()) {
        const CInstance* owner = InstanceOf(b);
        const CPhysicsObject* o = owner ? owner->m_pPhysicsObject : nullptr;
        if (!o || o->m_collisionCategory < 0) continue;
        const PhysicsCollisionCategory& slot = m_categories[o->m_collisionCategory];
        for (b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext()) {
            PhysicsFixtureFilter* record = physics::FilterOf(f);
            const uint32_t category = static_cast<uint32_t>(slot.m_categoryBits);
            const uint32_t mask = static_cast<uint32_t>(slot.m_maskBits);
            // Refiltering makes the library re-examine the fixture's contacts, so it is done only
            // where a word really changed. The group index is not touched.
            if (record->m_category == category && record->m_mask == mask) continue;
            record->m_category = category;
            record->m_mask = mask;
            f->Refilter();
        }
    }
    return id;
}

void CPhysicsWorld::DestroyBody(CPhysicsObject* object) {
    if (!object->m_pBody) return;
    // When the check fails the body stays, and m_pBody still points to it. After a successful
    // destroy the pointer is cleared, so a second call does nothing.
    if (!physics::CheckNotLocked(m_pWorld)) return;
    m_pWorld->DestroyBody(object->m_pBody);
    object->m_pBody = nullptr;
}

// Tests a as if it stood at (x, y) in metres with the given angle in radians, without moving its
// body; b is tested where it is. Missing objects or bodies give false. Only child 0 of each shape
// is compared, which for a chain is its first segment.
bool CPhysicsWorld::TestOverlap(CInstance* a, CInstance* b, float x, float y, float angle) {
    const CPhysicsObject* oa = a ? a->m_pPhysicsObject : nullptr;
    const CPhysicsObject* ob = b ? b->m_pPhysicsObject : nullptr;
    if (!oa || !ob || !oa->m_pBody || !ob->m_pBody || !oa->m_pBody->GetFixtureList()) return false;
    const b2Transform placed(b2Vec2(x, y), b2Rot(angle));
    const b2Transform& other = ob->m_pBody->GetTransform();
    // A chain's reversed copy would test its last segment as child 0.
    for (const b2Fixture* fa = oa->m_pBody->GetFixtureList(); fa; fa = fa->GetNext()) {
        if (physics::IsReversedChain(fa)) continue;
        for (const b2Fixture* fb = ob->m_pBody->GetFixtureList(); fb; fb = fb->GetNext())
            if (!physics::IsReversedChain(fb) && b2TestOverlap(fa->GetShape(), 0, fb->GetShape(), 0, placed, other))
                return true;
    }
    return false;
}

// ---------------------------------------------------------------------------
// Collision categories

int32_t CPhysicsWorld::FindCollisionCategory(int32_t objectIndex) const {
    for (int32_t i = 0; i < 32; ++i)
        if (m_categories[i].m_objectIndex == objectIndex) return i;
    return -1;
}

// Returns the slot the object already holds, or claims the first free one, marked by index -1.
// There are 32 slots, one per bit of the fixture's category word; when none is free an error is
// printed and -1 returned.
int32_t CPhysicsWorld::AssignCollisionCategory(int32_t objectIndex) {
    const int32_t found = FindCollisionCategory(objectIndex);
    if (found >= 0) return found;
    for (int32_t i = 0; i < 32; ++i) {
        if (m_categories[i].m_objectIndex != -1) continue;
        m_categories[i].m_objectIndex = objectIndex;
        // Slot 3 gets 8. Slot 31 is sign-extended to 0xFFFFFFFF80000000, and the cast to 32 bits
        // in BindFixture brings it back to 0x80000000.
        m_categories[i].m_categoryBits = static_cast<uint64_t>(static_cast<int64_t>(static_cast<int32_t>(1u << i)));
        m_categories[i].m_maskBits = 0;
        return i;
    }
    RuntimeError_Printf("Unable to assign a collision category for object %s.\nConsider using parenting to reduce "
                        "collision overheads where possible.",
                        Object_GetName(objectIndex));
    return -1;
}

namespace {
struct PartnerWalk {
    int32_t object;
    // May be null when only the count is wanted.
    std::vector<int32_t>* partners;
    int32_t count;
};

void CollectPartners(uint64_t key, void* context) {
    auto* walk = static_cast<PartnerWalk*>(context);
    // A key holds a pair of object indices, the larger in the high 32 bits: objects 7 and 3 make
    // (7 << 32) | 3. An object paired with itself matches the first branch and is counted once.
    const auto larger = static_cast<int32_t>(key >> 32), smaller = static_cast<int32_t>(key & 0xffffffffu);
    int32_t partner = -1;
    if (larger == walk->object)
        partner = smaller;
    else if (smaller == walk->object)
        partner = larger;
    else
        return;
    ++walk->count;
    if (walk->partners) walk->partners->push_back(partner);
}

int32_t PartnerCount(int32_t object) {
    PartnerWalk walk{object, nullptr, 0};
    CollisionPairSet_ForEach(&CollectPartners, &walk);
    return walk.count;
}
}  // namespace

// Finds or assigns the slot for an object and links its mask with its partners' slots. Returns -1
// for an object with no partners, which takes up no slot.
int32_t CPhysicsWorld::GetCollisionCategory(int32_t objectIndex) {
    std::vector<int32_t> partners;
    PartnerWalk walk{objectIndex, &partners, 0};
    CollisionPairSet_ForEach(&CollectPartners, &walk);
    const auto n = static_cast<int32_t>(partners.size());
    if (n == 0) return -1;
    int32_t key = objectIndex;
    // Climbs while the parent exists and has the same number of partners, so related objects share
    // one of the 32 slots. If object 5 and its parent 4 both have two partners but grandparent 1
    // has three, the slot belongs to 4.
    for (;;) {
        const CGameObject* object = Object_Data(key);
        const int32_t parent = object ? object->m_parentIndex : -1;
        if (parent < 0 || !Object_Data(parent)) break;
        if (PartnerCount(parent) != n) break;
        key = parent;
    }
    const int32_t s = AssignCollisionCategory(key);
    if (s < 0) return -1;
    for (const int32_t p : partners)
        for (int32_t j = 0; j < 32; ++j) {
            if (m_categories[j].m_objectIndex != p) continue;
            // Both sides are set together so the masks agree. With s = 0 and j = 2, slot 0's mask
            // gains 4 and slot 2's gains 1. A partner that holds no slot adds nothing.
            m_categories[s].m_maskBits |= m_categories[j].m_categoryBits;
            m_categories[j].m_maskBits |= m_categories[s].m_categoryBits;
        }
    return s;
}
