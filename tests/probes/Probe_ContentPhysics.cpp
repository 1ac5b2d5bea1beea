// The physics probe's content (Probe_Physics.cpp has its code): its sprites,
// physics objects and three rooms, built by hand. The test that runs it
// builds the same scene in the library directly (Physics_Probe_test.cpp).
#include "Probe_Content.h"
#include "Probe_Physics.h"

#include "Pack_Game.h"
#include "Pack_Image.h"
#include "Pack_Sprite.h"
#include "Room/Room_Layout.h"

#include <iterator>

namespace {

constexpr uint32_t kOpaque = 0xFFFFFFFFu;
enum Shape : int32_t { kCircle = 0, kBox = 1, kPolygon = 2 };

Pack::SpriteSource Sprite(const char* name, int32_t width, int32_t height, int32_t origin) {
    Pack::SpriteSource source;
    source.name = name;
    source.frames.emplace_back(width, height, kOpaque);
    source.xOrigin = source.yOrigin = origin;
    return source;
}

Pack::Object Body(const char* name, int32_t sprite, Shape shape, float density, std::vector<float> vertices) {
    Pack::Object object = ProbeObject(name, sprite);
    object.usesPhysics = true;
    object.collisionShape = shape;
    object.density = density;
    object.vertices = std::move(vertices);
    return object;
}

Pack::Room Room(const char* name) {
    Pack::Room room;
    room.name = name;
    room.caption = name;
    room.width = 240;
    room.height = 240;
    room.speed = 60;
    return room;
}

void Place(Pack::Room* room, int32_t* id, std::initializer_list<Pack::RoomInstance> placed) {
    Pack::RoomLayer layer;
    layer.name = "Instances";
    layer.id = 1;
    layer.type = FormLayout::RoomLayer::kInstances;
    for (Pack::RoomInstance instance : placed) {
        instance.id = (*id)++;
        room->instances.push_back(instance);
        layer.instances.push_back(instance.id);
    }
    room->layers = {layer};
}

}  // namespace

void Probe_AddPhysics(Pack::Game* game) {
    game->header.displayName = "Zentrik physics probe";
    game->header.gameSpeed = 60.0f;
    const int32_t ground = Pack::AddSprites(game, {Sprite("s_phy_ground", 160, 16, 0), Sprite("s_phy_ball", 16, 16, 0),
                                                   Sprite("s_phy_block", 16, 16, 8)});
    const int32_t ball = ground + 1, block = ground + 2;

    using namespace obj;
    game->objects.resize(8);
    auto at = [&](zk::ObjectId id) -> Pack::Object& { return game->objects.at(static_cast<size_t>(id.index)); };
    at(o_phy_start) = ProbeObject("o_phy_start");
    at(o_phy_controller) = ProbeObject("o_phy_controller");
    at(o_phy_away) = ProbeObject("o_phy_away");
    at(o_phy_ground) = Body("o_phy_ground", ground, kBox, 0.0f, {0, 0, 160, 0, 160, 16, 0, 16});
    // A circle of radius 8 centred 8 pixels right and down of the origin.
    at(o_phy_ball) = Body("o_phy_ball", ball, kCircle, 0.5f, {8, 8, 8, 0});
    // A quadrilateral, not a square, around the origin.
    at(o_phy_block) = Body("o_phy_block", block, kPolygon, 1.0f, {-8, -6, 8, -8, 8, 8, -6, 8});
    at(o_phy_child) = Body("o_phy_child", ball, kCircle, 0.5f, {8, 8, 8, 0});
    at(o_phy_child).parent = o_phy_ball.index;
    at(o_phy_ghost) = Body("o_phy_ghost", block, kBox, 1.0f, {-8, -8, 8, -8, 8, 8, -8, 8});

    // Instance ids from 100001: the start room's, then the physics room's
    // (the test names the bodies by object), then the other room's.
    int32_t id = 100001;
    Pack::Room start = Room("rm_phy_start");
    Place(&start, &id, {ProbePlace(0, o_phy_start.index, 0, 0)});
    Pack::Room physics = Room("rm_phy_world");
    physics.physics = true;
    physics.gravityX = 0.0f;
    physics.gravityY = 10.0f;
    physics.pixelsToMetres = 0.1f;
    Pack::RoomInstance turned = ProbePlace(0, o_phy_block.index, 120, 120);
    turned.angle = 30.0f;
    Place(&physics, &id,
          {ProbePlace(0, o_phy_controller.index, 0, 0), ProbePlace(0, o_phy_ground.index, 40, 200),
           ProbePlace(0, o_phy_ball.index, 60, 100), turned, ProbePlace(0, o_phy_child.index, 150, 80),
           ProbePlace(0, o_phy_ghost.index, 100, 60)});
    Pack::Room away = Room("rm_phy_away");
    Place(&away, &id, {ProbePlace(0, o_phy_away.index, 0, 0)});
    game->rooms = {start, physics, away};
    game->header.roomOrder = {0, 1, 2};
    game->header.lastInstanceId = id - 1;
}
