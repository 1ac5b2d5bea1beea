/*
 * Connects compiled events to the running test and supplies it with a room, object tables and
 * instances. SetUp publishes the fixture in g_World, through which an event body reaches RunHook,
 * which logs the event globals and then calls the function the test set for that hook. LoadObjects
 * fills the object tables from a written image held in m_image, and Place, Create and Destroy work
 * on instances of those objects. TearDown deletes the room first, then the tables, and the image
 * last.
 */
#include "runtime/Files/Object/ObjectTestSupport.h"

#include "Base/VM_ExecError.h"
#include "Instance/Instance_GC.h"
#include "Instance/Instance_Lookup.h"
#include "Instance/Instance_Main.h"
#include "Instance/Instance_Object.h"
#include "Layer/Layer_Types.h"
#include "Path/Path_Main.h"
#include "Room/Room_Class.h"
#include "Base/Run_Main.h"
#include "Runner/Runner_FormInternal.h"
#include "Sprite/Sprite_Main.h"

ZK_BUILTIN_VARIABLE(x)
ZK_BUILTIN_VARIABLE(hspeed)

namespace objtest {

World* g_World = nullptr;

namespace {

void RunHook(int32_t hook, CInstance* self, CInstance* other) {
    World* world = g_World;
    if (!world) return;
    const bool instance = ObjectBase_GetObjectKind(self) == OBJECT_KIND_INSTANCE;
    // Logged before the hook is called, so events that the hook itself sets off come later in the
    // log, and a hook left unset still leaves its entry.
    world->m_log.push_back(Ran{hook, instance ? self->i_id : -1, g_EventObject, g_EventType, g_EventNumber, g_EventDepth});
    if (world->m_hooks[hook]) world->m_hooks[hook](self, other);
}

}  // namespace

// Takes 0 to 3 and does not check the range.
int32_t HookCode(int32_t hook) {
    const zk::Code* codes[4] = {&zkc_Object_Hook_A_0_code, &zkc_Object_Hook_B_0_code, &zkc_Object_Hook_C_0_code,
                                &zkc_Object_Hook_D_0_code};
    return codes[hook]->CodeIndex();
}

void World::SetUp() {
    KitFixture::SetUp();
    g_World = this;
    Object_ResetAll();
    ObjectLists_Free();
    m_room = new CRoom();
    Run_Room = m_room;
    NewRoom = -1;
    g_EventDepth = 0;
    g_EventObject = -1;
    g_EventType = 0;
    g_EventNumber = 0;
    g_IntegerCollision = false;
    // Ids restart for each test: the first placed instance gets 100000, the next 100001.
    Instance_NextId = 100000;
    GameFile_ClearError();
}

void World::TearDown() {
    // The room goes without a room end, so the layer scripts' instance a test
    // made goes here as a room end lets it go: left behind, it would be freed
    // by a later test's collection while the runtime still names it.
    if (CInstance* instance = LayerScriptInstance) {
        LayerScriptInstance = nullptr;
        GC_ReleaseRoot(instance);
    }
    delete m_room;
    m_room = nullptr;
    Run_Room = nullptr;
    NewRoom = -1;
    // Read only after the room is deleted, since that is what has to let its instances go.
    EXPECT_EQ(g_InstanceIdCount, 0) << "instances outlived the room";
    EXPECT_EQ(g_ChangedObjectInstances.m_count, 0);
    g_ActivationChangeInstances.m_count = 0;
    ObjectLists_Free();
    Object_Free();
    Sprite_Init();
    Path_Init();
    Form_ForgetImage();
    GameFile_ClearError();
    // Released after Object_Free and Form_ForgetImage, because loaded tables can point into these
    // bytes.
    m_image.reset();
    g_World = nullptr;
    KitFixture::TearDown();
}

::testing::AssertionResult World::LoadObjects(const std::vector<Pack::Object>& objects) {
    Pack::Game game;
    game.objects = objects;
    std::vector<uint8_t> bytes = formtest::Write(game);
    m_image = std::make_unique<formtest::ExactImage>(bytes);
    if (!LoadGameHeader(m_image->data(), m_image->size())) return ::testing::AssertionFailure() << "header pass";
    const uint32_t body = formtest::ChunkBody(bytes, FormLayout::Tag::OBJT);
    if (body == 0) return ::testing::AssertionFailure() << "no object chunk";
    Object_ResetAll();
    // The four bytes before a chunk's body hold its size, hence body - 4.
    if (!Object_Load(m_image->data() + body, formtest::ReadU32(bytes, body - 4), m_image->data()))
        return ::testing::AssertionFailure() << GameFile_GetError();
    return ::testing::AssertionSuccess();
}

CInstance* World::Place(int32_t objectIndex, float x, float y) {
    auto* instance = new CInstance(Instance_NextId++, objectIndex, true, x, y);
    // In the room's lists and the id table only: on no layer, out of the
    // collision structures, without a body.
    Instance_AddToIdTable(instance);
    GC_AddRoot(instance);
    RoomInstanceList_Append(&m_room->m_active, instance);
    return instance;
}

CInstance* World::Create(int32_t objectIndex, float x, float y) {
    CInstance* instance = Place(objectIndex, x, y);
    PerformEventOnInstance(instance, instance, EVENT_PRECREATE, 0);
    PerformEventOnInstance(instance, instance, EVENT_CREATE, 0);
    // Set only once both events have run.
    instance->m_Instflags |= INSTANCE_CREATED;
    return instance;
}

void World::Destroy(CInstance* instance) {
    if (instance->m_Instflags & (INSTANCE_DESTROYED | INSTANCE_DEACTIVATED | INSTANCE_DESTROY_PERFORMED)) return;
    // Marked before the events run, so a hook that destroys the same instance again from its
    // Destroy or Clean Up event returns at the check above. The instance is not unlinked from the
    // room here.
    instance->m_Instflags |= INSTANCE_DESTROY_PERFORMED;
    PerformEventOnInstance(instance, instance, EVENT_DESTROY, 0);
    PerformEventOnInstance(instance, instance, EVENT_CLEANUP, 0);
    instance->m_Instflags |= INSTANCE_DESTROYED;
}

std::vector<CInstance*> World::InstancesOf(int32_t objectIndex) {
    std::vector<CInstance*> out;
    CGameObject* object = Object_Data(objectIndex);
    // An index without an object gives an empty list.
    if (!object) return out;
    for (ObjectInstanceNode* node = object->m_instancesWithDescendants.m_pFirst; node; node = node->m_pNext)
        out.push_back(node->m_pInstance);
    return out;
}

}  // namespace objtest

// The literal is the slot in m_hooks and has to agree with the order in HookCode.
ZK_EVENT(Hook, A, 0) { objtest::RunHook(0, fn.self, fn.other); }
ZK_EVENT(Hook, B, 0) { objtest::RunHook(1, fn.self, fn.other); }
ZK_EVENT(Hook, C, 0) { objtest::RunHook(2, fn.self, fn.other); }
ZK_EVENT(Hook, D, 0) { objtest::RunHook(3, fn.self, fn.other); }

// With x 10 and hspeed 4, one step leaves x at 14; nothing is logged.
ZK_EVENT(o_Mover, Step, 0) { fn.self[var::x] += fn.self[var::hspeed]; }
