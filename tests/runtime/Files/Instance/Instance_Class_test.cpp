/*
 * Takes instances through their whole life: creation from an object's settings, activation, change
 * of object, copying, saving and loading, and removal. An instance is held in several places at
 * once, namely its object's list, the room, the id table and the global change queues, and the
 * tests check that these agree after each operation. A change of object is done in two stages,
 * first on the instance itself and later, by RelinkToObject, in the lists. Instances made directly
 * with new are entered into the room with AddExistingInstance or deleted by hand.
 */
#include "runtime/Files/Object/ObjectTestSupport.h"

#include "Code/Code_MainSerialise.h"
#include "Instance/Instance_Iterator.h"
#include "Instance/Instance_Lookup.h"
#include "Instance/Instance_Main.h"
#include "Room/Room_Instances.h"
#include "Base/Run_Main.h"
#include "Sprite/Sprite_Class.h"

namespace objtest {
namespace {

struct Instances : World {
    void SetUp() override {
        // The two marks are globals that creating or removing instances elsewhere may have raised,
        // so each test starts with them down.
        World::SetUp();
        g_ActiveCandidatesChanged = g_DeactivatedCandidatesChanged = false;
    }
    void TearDown() override {
        // Emptied before the instances go, so the queue keeps no pointers to them.
        g_ChangedObjectInstances.m_count = 0;
        World::TearDown();
    }
    // Sprite 0..3 exist with 4 frames each.
    void AddSprites() {
        for (int32_t i = 0; i < 4; ++i) Sprite_Data(Sprite_AddEmpty())->m_numb = 4;
    }
};

Pack::Object Object(const char* name, int32_t sprite = -1, bool solid = false, bool visible = true, int32_t depth = 0,
                    int32_t parent = -1) {
    Pack::Object object;
    object.name = name;
    object.sprite = sprite;
    object.solid = solid;
    object.visible = visible;
    object.depth = depth;
    object.parent = parent;
    return object;
}

TEST_F(Instances, NewInstanceTakesItsObjectsSettings) {
    AddSprites();
    // Sprite, solid, visible and depth all differ from the helper's defaults, so a setting that
    // was not taken over shows up.
    ASSERT_TRUE(LoadObjects({Object("o_Wall", 3, true, false, 10)}));
    CInstance* wall = Place(0, 5.0f, 6.0f);
    EXPECT_EQ(wall->i_spriteindex, 3);
    EXPECT_EQ(wall->i_depth, 10.0f);
    // The mask includes the visible bit although it is not expected: an invisible object must
    // leave it clear. The dirty bit starts set because no box has been computed yet.
    EXPECT_EQ(wall->m_Instflags & (INSTANCE_SOLID | INSTANCE_BBOX_DIRTY | INSTANCE_DRAWN_BY_SEQUENCE | INSTANCE_VISIBLE),
              INSTANCE_SOLID | INSTANCE_BBOX_DIRTY | INSTANCE_DRAWN_BY_SEQUENCE);
    // -1 marks an alarm that is not running.
    for (int32_t i = 0; i < 12; ++i) EXPECT_EQ(wall->GetAlarm(i), -1);
    EXPECT_EQ(wall->i_gravitydir, 270.0f);
    EXPECT_EQ(wall->i_imagespeed, 1.0f);
    EXPECT_EQ(wall->i_xstart, 5.0f);
    EXPECT_EQ(wall->i_yprevious, 6.0f);
    EXPECT_EQ(wall->m_objectKind, OBJECT_KIND_INSTANCE);
    ASSERT_NE(wall->m_prototype, nullptr);
    EXPECT_STREQ(wall->m_prototype->m_class, "[[Instance]]");
    EXPECT_GE(wall->m_handle, 0);
    // The object base comes first: the same address serves both.
    EXPECT_EQ(static_cast<void*>(static_cast<CObjectBase*>(wall)), static_cast<void*>(wall));
}

TEST_F(Instances, NewInstanceStartsItsHotLineAtACacheLineWithItsTypeWord) {
    ASSERT_TRUE(LoadObjects({Object("o_A")}));
    // Several are made because a single allocation could be aligned by chance.
    for (int32_t i = 0; i < 3; ++i) {
        CInstance* instance = Place(0, 1.0f, 2.0f);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(Instance_HotLine(instance)) % 64, 0u);
        // The address one past m_pObject is the end of that field, so the 64 bytes of the hot line
        // end exactly with it. A field moved or added before it breaks this layout.
        EXPECT_EQ(Instance_HotLine(instance) + 64, reinterpret_cast<const char*>(&instance->m_pObject + 1));
        EXPECT_EQ(ObjectBase_GetObjectKind(instance), OBJECT_KIND_INSTANCE);
        EXPECT_EQ(instance->m_defaultKind, static_cast<uint32_t>(KIND_UNSET));
        EXPECT_EQ(instance->m_Instflags & INSTANCE_DRAWN_BY_SEQUENCE, INSTANCE_DRAWN_BY_SEQUENCE);
    }
}

TEST_F(Instances, ObjectMinusOneBecomesZeroWithoutAnObject) {
    ASSERT_TRUE(LoadObjects({Object("o_A")}));
    CInstance* none = Place(-1);
    // Index 0 alone does not prove that the instance belongs to object 0: it has no object pointer
    // and is not in that object's list. An index beyond the table, such as 7, is kept as given, so
    // whether there is an object must be read from m_pObject.
    EXPECT_EQ(none->i_objectindex, 0);
    EXPECT_EQ(none->m_pObject, nullptr);
    EXPECT_TRUE(InstancesOf(0).empty());
    CInstance* missing = Place(7);
    EXPECT_EQ(missing->i_objectindex, 7);
    EXPECT_EQ(missing->m_pObject, nullptr);
}

TEST_F(Instances, AlarmsOutsideTheRangeAreIgnored) {
    ASSERT_TRUE(LoadObjects({Object("o_A")}));
    CInstance* a = Place(0);
    a->SetAlarm(11, 5);
    a->SetAlarm(12, 5);
    a->SetAlarm(-1, 5);
    EXPECT_EQ(a->GetAlarm(11), 5);
    // Alarms run from 0 to 11. Outside them a write is dropped and a read gives -1, the same as a
    // stopped alarm; the built-in variable alarm differs and falls back to alarm 0.
    EXPECT_EQ(a->GetAlarm(12), -1);
    EXPECT_EQ(a->GetAlarm(-1), -1);
}

TEST_F(Instances, DeactivateThenActivateQueuesOnceAndRaisesTheMarksTwice) {
    ASSERT_TRUE(LoadObjects({Object("o_A")}));
    CInstance* a = Place(0);
    a->Deactivate();
    EXPECT_TRUE(a->m_Instflags & INSTANCE_DEACTIVATED);
    // Both marks go up in either direction, because the instance leaves one set of candidates and
    // joins the other.
    EXPECT_TRUE(g_ActiveCandidatesChanged && g_DeactivatedCandidatesChanged);
    g_ActiveCandidatesChanged = g_DeactivatedCandidatesChanged = false;
    a->Activate();
    EXPECT_FALSE(a->m_Instflags & INSTANCE_DEACTIVATED);
    EXPECT_TRUE(g_ActiveCandidatesChanged && g_DeactivatedCandidatesChanged);
    // Two changes have been made since the start, yet the instance is queued once, so whoever
    // works through the queue meets it a single time.
    ASSERT_EQ(g_ActivationChangeInstances.m_count, 1);
    EXPECT_EQ(g_ActivationChangeInstances.m_items[0], a);
    // No change, no marks.
    g_ActiveCandidatesChanged = false;
    // The instance is already active, so this call changes nothing.
    a->SetDeactivated(false);
    EXPECT_FALSE(g_ActiveCandidatesChanged);
    a->SetDeactivated(true);
    EXPECT_TRUE(g_ActiveCandidatesChanged);
    EXPECT_EQ(g_ActivationChangeInstances.m_count, 1);
}

TEST_F(Instances, ChangedObjectMovesListsOnlyWhenRelinked) {
    AddSprites();
    ASSERT_TRUE(LoadObjects({Object("o_Old", 1), Object("o_New", 2, true)}));
    CInstance* a = Place(0);
    // Set away from the object's depth to show that a change of object keeps the instance's own
    // depth, while the sprite and the solid flag come from the new object.
    a->i_depth = 3.0f;
    a->ChangeObject(1);
    EXPECT_EQ(a->i_objectindex, 1);
    EXPECT_EQ(a->m_pObject, Object_Data(1));
    // The pending pointer names the old object, not the new one: it tells in whose list the
    // instance still is.
    EXPECT_EQ(a->m_pPendingObject, Object_Data(0));
    EXPECT_EQ(a->i_spriteindex, 2);
    EXPECT_EQ(a->i_depth, 3.0f);
    EXPECT_EQ(a->m_Instflags & 0x40028u, 0x40028u);
    // The lists stay as they were until relinking, so a walk over them is not disturbed by a
    // change made during it.
    EXPECT_EQ(InstancesOf(0), (std::vector<CInstance*>{a}));
    EXPECT_TRUE(InstancesOf(1).empty());
    ASSERT_EQ(g_ChangedObjectInstances.m_count, 1);
    a->ChangeObject(0);
    // Changing back and forth adds no second queue entry, and the pending object remains the first
    // one, whose list really holds the instance.
    a->ChangeObject(1);
    EXPECT_EQ(g_ChangedObjectInstances.m_count, 1);
    EXPECT_EQ(a->m_pPendingObject, Object_Data(0));
    // This goes by the instance's current object and is true before the lists have caught up.
    EXPECT_TRUE(Instance_IsOfObject(a, 1));
    a->RelinkToObject();
    EXPECT_TRUE(InstancesOf(0).empty());
    EXPECT_EQ(InstancesOf(1), (std::vector<CInstance*>{a}));
    EXPECT_EQ(a->m_pPendingObject, nullptr);
    // RelinkToObject was called directly and not by way of the queue, so the entry is cleared
    // here.
    g_ChangedObjectInstances.m_count = 0;
}

TEST_F(Instances, DeletingAChangedInstanceLeavesNoListHoldingIt) {
    ASSERT_TRUE(LoadObjects({Object("o_Old"), Object("o_New")}));
    CInstance* a = Place(0);
    a->ChangeObject(1);
    // The instance dies between the two stages: its index says 1 while it is still in the list of
    // object 0. Removal has to take it out of that old list, the queue and the id table, or a
    // pointer to a deleted instance would stay behind.
    a->m_Instflags |= INSTANCE_DESTROYED;
    m_room->RemoveDeadInstances();
    EXPECT_TRUE(InstancesOf(0).empty());
    EXPECT_EQ(g_ChangedObjectInstances.m_count, 0);
    EXPECT_EQ(Instance_FindById(100000), nullptr);
}

TEST_F(Instances, CopyTakesStateVariablesAndPathButNotTheOffset) {
    AddSprites();
    ASSERT_TRUE(LoadObjects({Object("o_A", 1)}));
    CInstance* source = Place(0, 10.0f, 20.0f);
    source->SetAlarm(4, 9);
    source->SetHspeed(3.0f);
    source->SetImageXScale(2.0f);
    // Path -1 cannot be followed, but the call creates the path block, whose fields are then
    // filled with recognisable values.
    source->StartPath(-1, true, 0, 0.0f, 1.0f, 0.0f);
    source->pPath->i_pathposition = 0.25f;
    source->pPath->i_pathxstart = 77.0f;
    source->pPath->i_timelinespeed = 0.5f;
    source->m_Instflags |= INSTANCE_PERSISTENT;
    zk::Value text = zk::Value::Undefined();
    RValue_InitString(&text, "kept");
    RValue_Assign(source->GetOwnVar(kit::KitFixture::SlotOf("mTicks")), &text);

    // Made with another id, so that the next check shows CopyFrom replacing it with the source's.
    auto* copy = new CInstance(999999, 0, true, 0.0f, 0.0f);
    copy->CopyFrom(source, true);
    EXPECT_EQ(copy->i_id, source->i_id);
    EXPECT_EQ(copy->i_x, 10.0f);
    EXPECT_EQ(copy->i_hspeed, 3.0f);
    EXPECT_EQ(copy->i_imagescalex, 2.0f);
    EXPECT_EQ(copy->GetAlarm(4), 9);
    EXPECT_EQ(copy->m_Instflags, source->m_Instflags);
    ASSERT_NE(copy->pPath, nullptr);
    EXPECT_EQ(copy->pPath->i_pathposition, 0.25f);
    // The start offset of 77 is left out and stays 0, while the path position and timeline speed
    // beside it are copied.
    EXPECT_EQ(copy->pPath->i_pathxstart, 0.0f);
    EXPECT_EQ(copy->pPath->i_timelinespeed, 0.5f);
    RValue* copied = copy->FindOwnVar(kit::KitFixture::SlotOf("mTicks"));
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(kit::Text(*copied), "kept");
    EXPECT_EQ(InstancesOf(0).size(), 2u);
    // Both instances now carry the same id, so the copy gets its own before it enters the room.
    copy->i_id = 999999;
    m_room->AddExistingInstance(copy);
}

TEST_F(Instances, IdTableFindsTheFirstEntered) {
    ASSERT_TRUE(LoadObjects({Object("o_A")}));
    CInstance* first = Place(0);
    auto* twin = new CInstance(first->i_id, 0, true, 0.0f, 0.0f);
    // Two instances now share one id, and the lookup keeps giving the one entered earlier.
    m_room->AddExistingInstance(twin);
    EXPECT_EQ(Instance_FindById(first->i_id), first);
    EXPECT_EQ(Instance_FindById(first->i_id + 512), nullptr);
    CInstance* neighbour = Place(0);  // another id in another bucket
    EXPECT_EQ(Instance_FindById(neighbour->i_id), neighbour);
    first->m_Instflags |= INSTANCE_DESTROYED;
    m_room->RemoveDeadInstances();
    // Removal must go by the instance and not just by its number: taking out the first leaves the
    // twin under the same id.
    EXPECT_EQ(Instance_FindById(twin->i_id), twin);
}

TEST_F(Instances, LookupsReadTheRealInstances) {
    ASSERT_TRUE(LoadObjects({Object("o_Base"), Object("o_Child", -1, false, true, 0, 0)}));
    CInstance* base = Place(0);
    CInstance* child = Place(1);
    EXPECT_EQ(Instance_GetId(child), child->i_id);
    EXPECT_EQ(Instance_GetObjectIndex(child), 1);
    EXPECT_TRUE(Instance_IsOfObject(child, 0));
    EXPECT_FALSE(Instance_IsOfObject(base, 1));
    ObjectInstanceWalk walk;
    // Walking object 0 gives its own instance first and then that of the child object, whose
    // parent is 0. The position is kept in walk, which can be used again for a new walk.
    EXPECT_EQ(ObjectInstances_First(0, &walk), base);
    EXPECT_EQ(ObjectInstances_Next(&walk), child);
    EXPECT_EQ(ObjectInstances_Next(&walk), nullptr);
    EXPECT_EQ(ObjectInstances_First(5, &walk), nullptr);
    EXPECT_TRUE(Room_HasCurrent());
    EXPECT_EQ(Room_FirstActiveInstance(), base);
    EXPECT_EQ(Room_NextActiveInstance(base), child);
    EXPECT_EQ(Room_NextActiveInstance(child), nullptr);
    // Variable access by object index and by id sees them.
    zk::Value value(4.0);
    // Writing by object index 0 reaches the child's instance too, which is why reading by the
    // child's id gives 4.
    ASSERT_TRUE(Variable_SetOnId(0, kit::KitFixture::SlotOf("mTicks"), ARRAY_INDEX_WHOLE, &value));
    zk::Value read = zk::Value::Undefined();
    ASSERT_TRUE(Variable_GetOnId(child->i_id, kit::KitFixture::SlotOf("mTicks"), ARRAY_INDEX_WHOLE, &read, false, false));
    EXPECT_EQ(read.Real(), 4.0);
}

TEST_F(Instances, DeleteAllEmptiesTheIdTable) {
    ASSERT_TRUE(LoadObjects({Object("o_A")}));
    for (int32_t i = 0; i < 600; ++i) {
        auto* instance = new CInstance(Instance_NextId++, 0, true, 0.0f, 0.0f);
        // These instances go into the id table without being added to the room, so deleting them
        // all cannot depend on the room's list. Deletion must also take them out of their object's
        // list.
        Instance_AddToIdTable(instance);
    }
    EXPECT_EQ(g_InstanceIdCount, 600);
    Instance_DeleteAll();
    EXPECT_EQ(g_InstanceIdCount, 0);
    EXPECT_TRUE(InstancesOf(0).empty());
}

}  // namespace
}  // namespace objtest

namespace objtest {
namespace {

TEST_F(Instances, SavedRecordRestoresEveryField) {
    ASSERT_TRUE(LoadObjects({Object("o_A"), Object("o_B")}));
    // Numbers such as 1.1, 0.3 and 33.3 have no exact float. The exact comparisons below hold only
    // if the record keeps the float's bits.
    CInstance* source = Place(0, 1.1f, -2.7f);
    source->SetHspeed(0.3f);
    source->SetImageAngle(33.3f);
    source->i_imagealpha = 0.7f;
    source->i_depth = -12.5f;
    source->SetAlarm(7, 42);
    // PathBlock gives the instance its path block, so pPath can be used directly on the next line.
    source->PathBlock()->i_timelinespeed = 0.5f;
    source->pPath->i_pathposition = 0.125f;
    source->m_nLayerID = 9;
    zk::Value number(6.25);
    RValue_Assign(source->GetOwnVar(kit::KitFixture::SlotOf("mTicks")), &number);
    ByteWriter bytes;
    source->SaveState(&bytes);

    // As a game load does: made, read, then entered into the room.
    auto* target = new CInstance(0, 1, true, 0.0f, 0.0f);
    target->m_Instflags |= INSTANCE_ON_LAYER;
    ByteReader reader(bytes.Data(), bytes.Size());
    ASSERT_TRUE(target->LoadState(&reader, true));
    // Reading must use up exactly what was written; a field handled on one side only would shift
    // everything that follows.
    EXPECT_EQ(reader.Remaining(), 0u);
    EXPECT_EQ(target->i_id, source->i_id);
    EXPECT_EQ(target->i_objectindex, 0);
    EXPECT_EQ(target->m_pObject, Object_Data(0));
    EXPECT_EQ(target->i_x, 1.1f);
    EXPECT_EQ(target->i_y, -2.7f);
    EXPECT_EQ(target->i_hspeed, source->i_hspeed);
    EXPECT_EQ(target->i_direction, source->i_direction);
    EXPECT_EQ(target->i_imageangle, 33.3f);
    EXPECT_EQ(target->i_imagealpha, 0.7f);
    EXPECT_EQ(target->i_depth, -12.5f);
    EXPECT_EQ(target->i_bbox.right, source->i_bbox.right);
    EXPECT_EQ(target->GetAlarm(7), 42);
    EXPECT_EQ(target->pPath->i_timelinespeed, 0.5f);
    EXPECT_EQ(target->pPath->i_pathposition, 0.125f);
    EXPECT_EQ(target->m_nLayerID, 9);
    EXPECT_TRUE(target->m_Instflags & INSTANCE_ON_LAYER);  // kept although the record has it clear
    RValue* restored = target->FindOwnVar(kit::KitFixture::SlotOf("mTicks"));
    ASSERT_NE(restored, nullptr);
    EXPECT_EQ(restored->val, 6.25);
    // The loaded id is the source's, which is still in the room, so it is changed first.
    target->i_id = 123456;
    m_room->AddExistingInstance(target);
    // A record cut short is refused.
    ByteReader cut(bytes.Data(), bytes.Size() - 3);
    auto* damaged = new CInstance(0, 1, true, 0.0f, 0.0f);
    EXPECT_FALSE(damaged->LoadState(&cut, true));
    // This instance was not handed to the room, so it is deleted here.
    delete damaged;
}

}  // namespace
}  // namespace objtest
