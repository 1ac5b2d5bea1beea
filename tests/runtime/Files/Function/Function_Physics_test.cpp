// The physics built-ins: the registration, every message and preset, and
// the rows' conversions and edge cases, called as scripts call them.
#include "Buffer/Buffer_Manager.h"
#include "Buffer/IBuffer.h"
#include "Physics/PhysicsFixture_Class.h"
#include "Physics/PhysicsWorld_Class.h"
#include "Physics/Physics_Box2D.h"
#include "Run/Run_Registrars.h"
#include "Support/Support_Data_StructuresList.h"
#include "Support/Support_Data_StructuresRegistry.h"
#include "runtime/Files/Object/ObjectTestSupport.h"
#include "support/BuiltinCall.h"

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace objtest {
namespace {

// An argument: a number, or a text.
struct Arg {
    double number = 0;
    const char* text = nullptr;
    Arg(double d) : number(d) {}
    Arg(int i) : number(i) {}
    Arg(const char* s) : text(s) {}
};

struct PhysicsBuiltins : World {
    testbuiltins::BuiltinTableSwap table;
    CPhysicsWorld* world = nullptr;
    CInstance* plain = nullptr;   // object 0, no body
    CInstance* bodied = nullptr;  // object 1, a box
    CInstance* second = nullptr;  // object 1, a box

    void SetUp() override {
        World::SetUp();
        table.Empty();
        Physics_InitFunctions();
        std::vector<Pack::Object> objects(3);
        for (int32_t i = 0; i < 3; ++i) objects[i].name = "o_" + std::to_string(i);
        ASSERT_TRUE(LoadObjects(objects));
        ObjectLists();
        world = new CPhysicsWorld(60, 0.1f);
        m_room->m_pPhysicsWorld = world;
        m_room->m_ownsPhysicsWorld = true;
        plain = Place(0, 10, 10);
        bodied = Box(1, 100, 100);
        second = Box(1, 300, 100);
    }
    void TearDown() override {
        for (int32_t i = 0; i < g_DSLists.m_count; ++i) DS_DestroyListAt(i);
        table.Restore();
        World::TearDown();
        PhysicsFixture_FreeAll();
        PhysicsJoint_FreeAll();
    }
    CInstance* Box(int32_t object, float x, float y) {
        CInstance* instance = Place(object, x, y);
        CPhysicsFixture* d = PhysicsFixture_Create();
        d->SetBoxShape(1.0f, 1.0f);
        d->m_density = 1.0f;
        world->BindFixture(d, instance, 0, 0.0f, 0.0f);
        PhysicsFixture_Delete(d->m_id);
        return instance;
    }
    // The readable result ("undefined", a number as %g) or "error: <message>".
    std::string Call(const char* name, std::vector<Arg> args = {}, CInstance* self = nullptr,
                     CInstance* other = nullptr) {
        int32_t row = -1;
        for (int32_t i = 0; i < g_BuiltinFunctionCount; ++i)
            if (std::strcmp(g_BuiltinFunctions[i].m_name, name) == 0) row = i;
        if (row < 0) return "no such built-in";
        std::vector<RValue> values(args.size());
        for (size_t i = 0; i < args.size(); ++i) {
            if (args[i].text) {
                RValue_InitString(&values[i], args[i].text);
            } else {
                values[i].val = args[i].number;
                values[i].flags = 0;
                values[i].kind = KIND_NUMBER;
            }
        }
        testbuiltins::Result result;
        std::string text;
        try {
            CallBuiltinRow(row, result.v, self, other ? other : self, static_cast<int>(values.size()), values.data());
            std::ostringstream out;
            if (result.Kind() == KIND_UNDEFINED)
                out << "undefined";
            else
                out << result.v.val;
            text = out.str();
        } catch (const QBZKCException& e) {
            text = std::string("error: ") + e.Message();
        }
        for (RValue& v : values) RValue_Free(&v);
        return text;
    }
    int32_t List(std::initializer_list<Arg> values) {
        DS_Lock();
        const int32_t index = DS_ListNewIndex();
        g_DSLists.m_entries[index] = new CDS_List();
        DS_Unlock();
        for (const Arg& a : values) {
            RValue v{};
            if (a.text) {
                RValue_InitString(&v, a.text);
            } else {
                v.val = a.number;
                v.kind = KIND_NUMBER;
            }
            g_DSLists.m_entries[index]->Add(&v);
            RValue_Free(&v);
        }
        return index;
    }
    double Id(const CInstance* instance) const { return instance->i_id; }
};

TEST_F(PhysicsBuiltins, NinetyEightRegisteredInOrderWithTheirCounts) {
    const char* const rows =
        "physics_world_create 1,physics_world_gravity 2,physics_world_update_speed 1,"
        "physics_world_update_iterations 1,physics_world_draw_debug 1,physics_pause_enable 1,physics_fixture_create 0,"
        "physics_fixture_set_kinematic 1,physics_fixture_set_awake 2,physics_fixture_set_density 2,"
        "physics_fixture_set_restitution 2,physics_fixture_set_friction 2,physics_fixture_set_collision_group 2,"
        "physics_fixture_set_sensor 2,physics_fixture_set_linear_damping 2,physics_fixture_set_angular_damping 2,"
        "physics_fixture_set_circle_shape 2,physics_fixture_set_box_shape 3,physics_fixture_set_edge_shape 5,"
        "physics_fixture_set_polygon_shape 1,physics_fixture_set_chain_shape 2,physics_fixture_add_point 3,"
        "physics_fixture_bind 2,physics_fixture_bind_ext 4,physics_fixture_delete 1,physics_apply_force 4,"
        "physics_apply_impulse 4,physics_apply_angular_impulse 1,physics_apply_local_force 4,"
        "physics_apply_local_impulse 4,physics_apply_torque 1,physics_mass_properties 4,physics_draw_debug 0,"
        "physics_test_overlap 4,physics_remove_fixture 2,physics_get_friction 1,physics_get_density 1,"
        "physics_get_restitution 1,physics_set_friction 2,physics_set_density 2,physics_set_restitution 2,"
        "physics_joint_distance_create 7,physics_joint_rope_create 8,physics_joint_revolute_create 11,"
        "physics_joint_prismatic_create 13,physics_joint_pulley_create 12,physics_joint_wheel_create 12,"
        "physics_joint_gear_create 5,physics_joint_weld_create 8,physics_joint_friction_create 7,"
        "physics_joint_enable_motor 2,physics_joint_get_value 2,physics_joint_set_value 3,physics_joint_delete 1,"
        "physics_particle_create 8,physics_particle_delete 1,physics_particle_delete_region_circle 3,"
        "physics_particle_delete_region_box 4,physics_particle_delete_region_poly 1,physics_particle_set_flags 2,"
        "physics_particle_set_category_flags 2,physics_particle_draw 4,physics_particle_draw_ext 9,"
        "physics_particle_count 0,physics_particle_get_data 2,physics_particle_get_data_particle 3,"
        "physics_particle_group_begin 12,physics_particle_group_circle 2,physics_particle_group_box 3,"
        "physics_particle_group_polygon 1,physics_particle_group_add_point 3,physics_particle_group_end 0,"
        "physics_particle_group_join 2,physics_particle_group_delete 1,physics_particle_group_count 1,"
        "physics_particle_group_get_data 3,physics_particle_group_get_mass 1,physics_particle_group_get_inertia 1,"
        "physics_particle_group_get_centre_x 1,physics_particle_group_get_centre_y 1,"
        "physics_particle_group_get_vel_x 1,physics_particle_group_get_vel_y 1,physics_particle_group_get_ang_vel 1,"
        "physics_particle_group_get_x 1,physics_particle_group_get_y 1,physics_particle_group_get_angle 1,"
        "physics_particle_set_group_flags 2,physics_particle_get_group_flags 1,physics_particle_get_max_count 0,"
        "physics_particle_get_radius 0,physics_particle_get_density 0,physics_particle_get_damping 0,"
        "physics_particle_get_gravity_scale 0,physics_particle_set_max_count 1,physics_particle_set_radius 1,"
        "physics_particle_set_density 1,physics_particle_set_damping 1,physics_particle_set_gravity_scale 1";
    std::string registered;
    for (int32_t i = 0; i < g_BuiltinFunctionCount; ++i)
        registered += std::string(i ? "," : "") + g_BuiltinFunctions[i].m_name + " " +
                      std::to_string(g_BuiltinFunctions[i].m_argCount);
    EXPECT_EQ(g_BuiltinFunctionCount, 98);
    EXPECT_EQ(registered, rows);
}

TEST_F(PhysicsBuiltins, EveryMessageAndPreset) {
    const double f = PhysicsFixture_Create()->m_id;
    const double bare = PhysicsFixture_Create()->m_id;
    const int32_t emptyList = List({});
    const int32_t buffer = Buffer_Create(64, BUFFER_GROW, 1);
    const std::string noWorld = "error: The current room does not have a physics world representation";
    struct Case {
        const char* situation;  // "room", "no world", "no room"
        const char* name;
        std::vector<Arg> args;
        CInstance* self;
        std::string want;
    } cases[] = {
        {"no room", "physics_world_create", {0.1}, nullptr, "error: No room is available to create a physics world for"},
        {"no room", "physics_world_gravity", {0, 1}, nullptr, "error: No room is available to create a physics world for"},
        {"no room", "physics_world_draw_debug", {1}, nullptr, noWorld},
        {"no room", "physics_particle_count", {}, nullptr,
         "error: physics_particle_count() The current room does not have a physics world representation"},
        {"no world", "physics_world_update_speed", {30}, nullptr, noWorld},
        {"no world", "physics_pause_enable", {1}, nullptr,
         "error: physics_pause_enable() The current room does not have a physics world representation"},
        {"no world", "physics_fixture_set_circle_shape", {f, 8}, nullptr, noWorld},
        {"no world", "physics_fixture_set_polygon_shape", {f}, nullptr, "undefined"},
        {"no world", "physics_fixture_bind", {f, -1}, bodied,
         "error: Cannot bind a fixture if no physics world exists for the current room"},
        {"no world", "physics_apply_torque", {5}, bodied, "undefined"},
        {"no world", "physics_apply_angular_impulse", {5}, bodied, noWorld},
        {"no world", "physics_joint_distance_create", {-1, Id(plain), 0, 0, 0, 0, 0}, bodied, noWorld},
        {"no world", "physics_joint_delete", {1}, nullptr, noWorld},
        {"no world", "physics_particle_draw", {1, 0, 0, 0}, nullptr,
         "error: physics_particles_draw() The current room does not have a physics world representation"},
        {"no world", "physics_particle_draw_ext", {1, 0, 0, 0, 1, 1, 0, 0, 1}, nullptr,
         "error: physics_particles_draw() The current room does not have a physics world representation"},
        {"no world", "physics_particle_get_data", {buffer, 2}, nullptr,
         "error: physics_particle_data() The current room does not have a physics world representation"},
        {"no world", "physics_particle_get_max_count", {}, nullptr,
         "error: physics_particle_max_count() The current room does not have a physics world representation"},
        {"no world", "physics_particle_get_radius", {}, nullptr,
         "error: physics_particle_radius() The current room does not have a physics world representation"},
        {"no world", "physics_particle_set_flags", {0, 1}, nullptr,
         "error: physics_particle_set_flags() The current room does not have a physics world representation"},
        {"no world", "physics_particle_get_group_flags", {0}, nullptr,
         "error: physics_particle_get_group_flags() The current room does not have a physics world representation"},
        {"room", "physics_fixture_set_density", {99, 1}, nullptr, "error: The physics fixture does not exist"},
        {"room", "physics_fixture_bind_ext", {99, -1, 0, 0}, bodied, "error: The physics fixture does not exist"},
        {"room", "physics_fixture_delete", {99}, nullptr, "undefined"},
        {"room", "physics_fixture_add_point", {bare, 1, 1}, nullptr,
         "error: physics_fixture_add_point called without shape having been set"},
        {"room", "physics_fixture_create", {}, nullptr, std::to_string(static_cast<int>(bare) + 1)},
        {"room", "physics_fixture_bind", {f, 2}, plain, "-1"},
        {"room", "physics_apply_force", {0, 0, 1, 1}, plain,
         "error: The instance does not have an associated physics representation"},
        {"room", "physics_get_friction", {0}, plain,
         "error: The instance does not have an associated physics representation"},
        {"room", "physics_test_overlap", {0, 0, 0, 2}, plain,
         "error: The instance does not have an associated physics representation"},
        {"room", "physics_get_friction", {7}, bodied, "0"},
        {"room", "physics_set_friction", {7, 1}, bodied, "0"},
        {"room", "physics_draw_debug", {}, plain, "undefined"},
        {"room", "physics_remove_fixture", {2, 0}, plain, "-1"},
        {"room", "physics_test_overlap", {0, 0, 0, 2}, bodied, "0"},
        {"room", "physics_joint_distance_create", {123456, -1, 0, 0, 0, 0, 0}, bodied,
         "error: Unable to find instance: 123456"},
        {"room", "physics_joint_distance_create", {-1, -3, 0, 0, 0, 0, 0}, bodied, "error: Unable to find instance: -3"},
        {"room", "physics_joint_distance_create", {-1, Id(plain), 0, 0, 0, 0, 0}, bodied,
         "error: physics_joint_distance_create: An instance does not have an associated physics representation"},
        {"room", "physics_joint_wheel_create", {-1, Id(plain), 0, 0, 1, 0, 0, 0, 0, 0, 0, 0}, bodied,
         "error: physics_joint_wheel_create: An instance does not have an associated physics representation"},
        {"room", "physics_joint_rope_create", {Id(plain), -1, 0, 0, 0, 0, 10, 0}, bodied,
         "error: physics_rope_distance_create: An instance does not have an associated physics representation"},
        {"room", "physics_joint_gear_create", {-1, Id(second), 1, 2, 1}, bodied, "error: A joint does not exist"},
        {"room", "physics_joint_enable_motor", {999, 1}, nullptr, "error: A joint does not exist"},
        {"room", "physics_joint_get_value", {999, 0}, nullptr, "error: A joint does not exist"},
        {"room", "physics_joint_set_value", {999, 0, 1}, nullptr, "error: A joint does not exist"},
        {"room", "physics_joint_delete", {999}, nullptr, "undefined"},
        {"room", "physics_particle_get_data", {77, 2}, nullptr, "error: Illegal Buffer Index"},
        {"room", "physics_particle_get_data_particle", {0, 77, 2}, nullptr, "error: Illegal Buffer Index"},
        {"room", "physics_particle_group_get_data", {0, 77, 2}, nullptr, "error: Illegal Buffer Index"},
        {"room", "physics_particle_get_data", {buffer, 2}, nullptr, "-1"},
        {"room", "physics_particle_delete_region_poly", {emptyList + 40}, nullptr,
         "error: Data structure with index does not exist."},
        {"room", "physics_particle_delete_region_poly", {emptyList}, nullptr, "undefined"},
        {"room", "physics_particle_count", {}, nullptr, "0"},
        {"room", "physics_particle_create", {0, 0, 0, 0, 0, 0, 1, 0}, nullptr, "0"},
        {"room", "physics_particle_group_count", {5}, nullptr, "0"},
        {"room", "physics_particle_group_get_angle", {-1}, nullptr, "0"},
        {"room", "physics_particle_get_max_count", {}, nullptr, "0"},
        {"room", "physics_particle_group_polygon", {0}, nullptr, "undefined"},
        {"room", "physics_particle_group_end", {}, nullptr,
         "error: 3 <= count && count <= b2_maxPolygonVertices "},
        {"room", "physics_particle_draw", {1, 0, 5000, 0}, nullptr,
         "error: physics_particle_draw argument 3 invalid reference to (sprite) - requested 5000 max is 0"},
        // Two wrong arguments: the first is named.
        {"room", "physics_fixture_set_edge_shape", {f, "a", 0, 0, "b"}, nullptr,
         "error: physics_fixture_set_edge_shape argument 2 incorrect type (string) expecting a Number (QBGF)"},
        {"room", "physics_apply_force", {"a", 0, 0, "b"}, bodied,
         "error: physics_apply_force argument 1 incorrect type (string) expecting a Number (QBGF)"},
        {"room", "physics_joint_rope_create", {-1, Id(second), "x", 0, 0, 0, "z", 0}, bodied,
         "error: physics_joint_rope_create argument 3 incorrect type (string) expecting a Number (QBGF)"},
    };
    for (const Case& c : cases) {
        Run_Room = std::strcmp(c.situation, "no room") == 0 ? nullptr : m_room;
        m_room->m_pPhysicsWorld = std::strcmp(c.situation, "room") == 0 ? world : nullptr;
        EXPECT_EQ(Call(c.name, c.args, c.self), c.want) << c.situation << ": " << c.name;
    }
    Run_Room = m_room;
    m_room->m_pPhysicsWorld = world;
    Buffer_Delete(buffer);
}

// A group reading run outside the table (a method value, or through another
// built-in that leaves the current built-in pointing at itself) still names
// itself when the room has no world.
TEST_F(PhysicsBuiltins, GroupReadingsNameThemselvesOutsideTheTable) {
    const char* names[] = {"physics_particle_group_count",       "physics_particle_group_get_mass",
                           "physics_particle_group_get_inertia", "physics_particle_group_get_centre_x",
                           "physics_particle_group_get_centre_y", "physics_particle_group_get_vel_x",
                           "physics_particle_group_get_vel_y",   "physics_particle_group_get_ang_vel",
                           "physics_particle_group_get_x",       "physics_particle_group_get_y",
                           "physics_particle_group_get_angle",   "physics_particle_get_group_flags"};
    m_room->m_pPhysicsWorld = nullptr;
    for (BuiltinFunctionEntry* outer : {static_cast<BuiltinFunctionEntry*>(nullptr), &g_BuiltinFunctions[0]}) {
        for (const char* name : names) {
            BuiltinFunction function = nullptr;
            for (int32_t i = 0; i < g_BuiltinFunctionCount; ++i)
                if (std::strcmp(g_BuiltinFunctions[i].m_name, name) == 0) function = g_BuiltinFunctions[i].m_function;
            ASSERT_NE(function, nullptr) << name;
            RValue slot{};
            slot.kind = KIND_NUMBER;
            testbuiltins::Result result;
            std::string message;
            g_pCurrentBuiltin = outer;
            try {
                function(result.v, nullptr, nullptr, 1, &slot);
            } catch (const QBZKCException& e) {
                message = e.Message();
            }
            g_pCurrentBuiltin = nullptr;
            EXPECT_EQ(message, std::string(name) + "() The current room does not have a physics world representation");
        }
    }
    m_room->m_pPhysicsWorld = world;
}

TEST_F(PhysicsBuiltins, WorldAndFixtureRows) {
    Call("physics_world_gravity", {0, 5});
    EXPECT_EQ(Call("physics_world_create", {0.2}), "undefined");
    EXPECT_EQ(m_room->m_pPhysicsWorld, world);
    EXPECT_FLOAT_EQ(world->m_scale, 0.2f);
    EXPECT_EQ(world->m_pWorld->GetGravity().y, 5.0f);
    EXPECT_EQ(Call("physics_world_create", {0}), "error: pixelToMetreScale > 0.0f ");
    const double id = std::stod(Call("physics_fixture_create"));
    CPhysicsFixture* d = PhysicsFixture_Find(static_cast<int32_t>(id));
    Call("physics_fixture_set_friction", {id, -3});
    Call("physics_fixture_set_density", {id, -1});
    Call("physics_fixture_set_collision_group", {id, 70000});
    EXPECT_EQ(d->m_friction, 0.0f);
    EXPECT_EQ(d->m_density, -1.0f);
    EXPECT_EQ(d->m_groupIndex, 4464);
    // Eight polygon points, and no ninth; circles take none.
    const std::string shape =
        "error: The fixture must be a polygon shape, convex, ordered clockwise and have no more than 8 points";
    Call("physics_fixture_set_polygon_shape", {id});
    for (int i = 0; i < 8; ++i) {
        const double a = i * 3.1415926 / 4;  // clockwise on screen
        EXPECT_EQ(Call("physics_fixture_add_point", {id, 10 * std::cos(a), 10 * std::sin(a)}), "undefined") << i;
    }
    EXPECT_EQ(Call("physics_fixture_add_point", {id, 0, 0}), shape);
    Call("physics_fixture_set_circle_shape", {id, 5});
    EXPECT_EQ(Call("physics_fixture_add_point", {id, 0, 0}), shape);
    // Binding: -2 is the caller; three instances give the third's id.
    Call("physics_fixture_set_density", {id, 1});
    EXPECT_EQ(Call("physics_fixture_bind", {id, -2}, plain, second), "0");
    EXPECT_NE(plain->m_pPhysicsObject, nullptr);
    EXPECT_EQ(second->m_pPhysicsObject->m_fixtures.size(), 1u);
    EXPECT_EQ(Call("physics_fixture_bind", {id, 1}, plain), "1");
    EXPECT_EQ(Call("physics_fixture_delete", {id}), "undefined");
    EXPECT_EQ(Call("physics_fixture_set_sensor", {id, 1}), "error: The physics fixture does not exist");
}

TEST_F(PhysicsBuiltins, BodyRows) {
    world->m_scale = 0.1f;
    b2Body* body = bodied->m_pPhysicsObject->m_pBody;
    // 20 newtons towards the top at (12 m, 5 m): 2 m right of the centre.
    Call("physics_apply_force", {120, 50, 0, -20}, bodied);
    world->SetGravity(0, 0);
    world->m_pWorld->Step(1.0f / 60.0f, 1, 1);
    EXPECT_NEAR(body->GetLinearVelocity().y * body->GetMass() * 60.0f, -20.0f, 1e-3f);
    EXPECT_NEAR(body->GetAngularVelocity() * body->GetInertia() * 60.0f, -40.0f, 1e-3f);
    Call("physics_set_friction", {0, -0.5}, bodied);
    EXPECT_EQ(Call("physics_get_friction", {0}, bodied), "0");
    const float mass = body->GetMass();
    Call("physics_set_density", {0, 3}, bodied);
    EXPECT_FLOAT_EQ(body->GetMass(), 3 * mass);
    EXPECT_EQ(Call("physics_test_overlap", {100, 100, 0, -1}, bodied), "1");
    EXPECT_EQ(Call("physics_test_overlap", {300, 100, 0, Id(second)}, bodied), "1");
    EXPECT_EQ(Call("physics_test_overlap", {100, 100, 0, Id(second)}, bodied), "0");
    // The last instance with a body decides.
    EXPECT_EQ(Call("physics_remove_fixture", {1, 0}, plain), "1");
    EXPECT_EQ(Call("physics_get_friction", {0}, bodied), "0");
    EXPECT_EQ(Call("physics_remove_fixture", {-3, 0}, plain), "0");
}

TEST_F(PhysicsBuiltins, JointRows) {
    const std::string revolute =
        Call("physics_joint_revolute_create", {-1, Id(second), 320, 240, -45, 45, 1, 10, 1, 0, 0}, bodied);
    CPhysicsJoint* joint = PhysicsJoint_Find(std::stoi(revolute));
    ASSERT_NE(joint, nullptr);
    auto* r = static_cast<b2RevoluteJoint*>(joint->m_pJoint);
    EXPECT_NEAR(r->GetLowerLimit(), -0.785398f, 1e-5f);
    EXPECT_NEAR(r->GetUpperLimit(), 0.785398f, 1e-5f);
    EXPECT_NEAR(r->GetAnchorA().x, 32.0f, 1e-4f);
    // An object index joins its first instance.
    const std::string prismatic =
        Call("physics_joint_prismatic_create", {-1, 1, 0, 0, 1, 0, -50, 50, 1, 0, 0, 0, 0}, second);
    auto* p = static_cast<b2PrismaticJoint*>(PhysicsJoint_Find(std::stoi(prismatic))->m_pJoint);
    EXPECT_EQ(p->GetBodyB(), bodied->m_pPhysicsObject->m_pBody);
    EXPECT_FLOAT_EQ(p->GetLowerLimit(), -5.0f);
    const std::string d1 = Call("physics_joint_distance_create", {-1, Id(second), 100, 100, 300, 100, 0}, bodied);
    const std::string d2 = Call("physics_joint_distance_create", {-1, Id(second), 100, 100, 300, 100, 0}, bodied);
    EXPECT_EQ(Call("physics_joint_gear_create", {-1, Id(second), std::stod(d1), std::stod(d2), 1}, bodied), "-1");
    EXPECT_NE(Call("physics_joint_gear_create", {-1, Id(second), std::stod(d1), std::stod(revolute), 1}, bodied)
                  .find("error: m_typeA"),
              std::string::npos);
    EXPECT_GT(std::stod(Call("physics_joint_gear_create",
                             {-1, Id(second), std::stod(revolute), std::stod(prismatic), 1}, bodied)),
              0);
    EXPECT_EQ(Call("physics_joint_get_value", {std::stod(d1), 7}), "0") << "a motor speed on a distance joint";
    Call("physics_joint_delete", {std::stod(revolute)});
    EXPECT_EQ(Call("physics_joint_enable_motor", {std::stod(revolute), 1}), "error: A joint does not exist");
}

TEST_F(PhysicsBuiltins, ParticleAndGroupRows) {
    EXPECT_EQ(Call("physics_particle_create", {0, 100, 200, 50, 0, 255, 0.5, 3}), "0");
    const CPhysicsParticles& p = world->m_particles;
    EXPECT_FLOAT_EQ(p.m_pos[0].x, 10.0f);
    EXPECT_FLOAT_EQ(p.m_pos[0].y, 20.0f);
    EXPECT_FLOAT_EQ(p.m_vel[0].x, 5.0f);
    EXPECT_EQ(p.m_colour[0], 127u << 24 | 255u);
    Call("physics_particle_set_radius", {8});
    EXPECT_EQ(Call("physics_particle_get_radius"), "8");
    // A list of seven values: three points, the seventh value ignored; a
    // text reads as 0.
    Call("physics_particle_create", {0, 40, 40, 0, 0, 0, 1, 0});
    Call("physics_particle_create", {0, 5, 5, 0, 0, 0, 1, 0});
    const int32_t list = List({"corner", 0, 30, 0, 0, 30, 500});
    Call("physics_particle_delete_region_poly", {list});
    EXPECT_EQ(world->m_particles.m_destroyedCount, 1);
    EXPECT_EQ(world->m_particles.m_destroyed[2], 1);
    // Groups: the angle reads back reversed; the box's 0 is 1 pixel.
    Call("physics_particle_group_begin", {0, 0, 50, 50, 30, 0, 0, 0, 0xFFFFFF, 1, 1, 0});
    Call("physics_particle_group_box", {0, 20, 0});
    const auto* box = static_cast<const b2PolygonShape*>(world->m_groupDef.m_pShape);
    EXPECT_FLOAT_EQ(box->m_vertices[2].x, 0.1f);
    EXPECT_FLOAT_EQ(box->m_vertices[2].y, 2.0f);
    EXPECT_EQ(Call("physics_particle_group_end"), "0");
    EXPECT_EQ(Call("physics_particle_group_get_angle", {0}), "-30");
    EXPECT_EQ(Call("physics_particle_group_get_x", {0}), "50");
    EXPECT_EQ(Call("physics_particle_group_end"), "1");
    Call("physics_particle_set_group_flags", {1, 6});
    EXPECT_EQ(Call("physics_particle_get_group_flags", {1}), "6");
    Call("physics_particle_group_delete", {0});
    EXPECT_EQ(Call("physics_particle_group_count", {0}), "0");
    EXPECT_EQ(Call("physics_particle_group_end"), "0");
    // The angle of the group's rotation, in (-180, 180].
    const std::pair<double, const char*> angles[] = {{270, "90"}, {-200, "-160"}};
    for (const auto& [angle, want] : angles) {
        Call("physics_particle_group_begin", {0, 0, 50, 50, angle, 0, 0, 0, 0xFFFFFF, 1, 1, 0});
        const std::string slot = Call("physics_particle_group_end");
        EXPECT_EQ(Call("physics_particle_group_get_angle", {std::stod(slot)}), want) << angle;
    }
}

}  // namespace
}  // namespace objtest
