// The collision probe's content (game/sample/Sample_CollisionProbe.cpp has its
// code): its sprites, objects and one room, built by hand.
#include "Game_Content.h"

#include "Code/ZK_Kit.h"
#include "Pack_Game.h"
#include "Pack_Image.h"
#include "Pack_Sprite.h"

// Builds a small self-contained game description for exercising collisions: bouncing, resting,
// animated, turned, solid and tile cases, each in its own part of one room. Small helpers wrap
// sprites, objects and events, and Game_AddCollisionProbe ties them together by index: sprites
// first, then the objects that use them, then the tile set, and last the room that places the
// objects. The event code is only declared here, and its last number is the event subtype the
// object table repeats. Positions in the object list act as object numbers, so reordering it
// breaks both the collision subtypes and the placements.
ZK_DECLARE_EVENT(o_coll_controller, Create, 0);
ZK_DECLARE_EVENT(o_coll_controller, Step, 1);
ZK_DECLARE_EVENT(o_coll_ball, Create, 0);
ZK_DECLARE_EVENT(o_coll_ball, Collision, 1);
ZK_DECLARE_EVENT(o_coll_ball, Step, 2);
ZK_DECLARE_EVENT(o_coll_rest, Collision, 2);
ZK_DECLARE_EVENT(o_coll_rest, Step, 2);
ZK_DECLARE_EVENT(o_coll_blinker, Create, 0);
ZK_DECLARE_EVENT(o_coll_blinker, Collision, 4);
ZK_DECLARE_EVENT(o_coll_blinker, Step, 2);
ZK_DECLARE_EVENT(o_coll_turned, Step, 2);
ZK_DECLARE_EVENT(o_coll_probe, Create, 0);
ZK_DECLARE_EVENT(o_coll_probe, Collision, 5);
ZK_DECLARE_EVENT(o_coll_probe, Step, 2);
ZK_DECLARE_EVENT(o_coll_runner, Create, 0);
ZK_DECLARE_EVENT(o_coll_runner, Collision, 7);
ZK_DECLARE_EVENT(o_coll_runner, Step, 2);
ZK_DECLARE_EVENT(o_coll_pusher, Create, 0);
ZK_DECLARE_EVENT(o_coll_pusher, Collision, 7);
ZK_DECLARE_EVENT(o_coll_pusher, Step, 2);
ZK_DECLARE_EVENT(o_coll_faller, Step, 0);
ZK_DECLARE_EVENT(o_coll_faller, Step, 2);

namespace {

constexpr int32_t kEventCreate = 0;
constexpr int32_t kEventStep = 3;
// For this event type the subtype is the index of the other object: 7, for example, means a
// collision with o_coll_wall.
constexpr int32_t kEventCollision = 4;
constexpr uint32_t kOpaque = 0xFFFFFFFFu;
constexpr int32_t kRotatedBoxes = 2;  // the sprite's collision kind

// The code index is read at once and stored as a number, so the code must already have its index
// when this runs.
Pack::ObjectEvent Event(int32_t type, int32_t subtype, const zk::Code& code) {
    Pack::ObjectEvent event;
    event.type = type;
    event.subtype = subtype;
    event.codeIndex = code.CodeIndex();
    return event;
}

Pack::Object Object(const char* name, int32_t sprite, std::vector<Pack::ObjectEvent> events) {
    Pack::Object object;
    object.name = name;
    object.sprite = sprite;
    object.events = std::move(events);
    return object;
}

// One fully opaque square frame, with the same origin on both axes: 0 puts it at the top left
// corner, half the size at the centre.
Pack::SpriteSource Sprite(const char* name, int32_t size, int32_t origin) {
    Pack::SpriteSource source;
    source.name = name;
    source.frames.emplace_back(size, size, kOpaque);
    source.xOrigin = source.yOrigin = origin;
    return source;
}

}  // namespace

void Game_AddCollisionProbe(Pack::Game* game) {
    game->header.displayName = "Zentrik collision probe";
    game->header.gameSpeed = 60.0f;
    // A 16 x 16 square; two precise frames, the second only its left four
    // columns; a 32 x 32 square turned as a box; a 4 x 4 probe.
    Pack::SpriteSource blink = Sprite("s_coll_blink", 16, 0);
    // The mask must follow each frame's pixels: the blinker at x 100 covers 100 to 115 on frame 0
    // and overlaps the target at 110, but covers only 100 to 103 on frame 1 and misses it.
    blink.precise = true;
    blink.frames.emplace_back(16, 16, 0u);
    blink.frames[1].FillRect(0, 0, 4, 16, kOpaque);
    // The tile set's collision sprite: two 16 x 16 tiles side by side, tile 0
    // empty (never drawn), tile 1 solid in its lower half only.
    Pack::SpriteSource tiles;
    tiles.name = "s_coll_tiles";
    tiles.frames.emplace_back(32, 16, 0u);
    tiles.frames[0].FillRect(16, 8, 16, 8, kOpaque);
    tiles.precise = true;
    const int32_t square = Pack::AddSprites(game, {Sprite("s_coll_square", 16, 0), blink,
                                                   Sprite("s_coll_turned", 32, 16), Sprite("s_coll_small", 4, 2), tiles});
    // These offsets follow the order of the list just passed to AddSprites, counted from the index
    // it returned, so a sprite inserted there shifts them.
    const int32_t blinker = square + 1, turned = square + 2, small = square + 3, tileMasks = square + 4;
    // Set on the built sprite, so it has to come after AddSprites. Turned by 45 degrees about its
    // centre, the square reaches about 22.6 pixels along each axis, yet no longer covers its
    // former corner 16 across and 16 up.
    game->sprites[static_cast<size_t>(turned)].collisionKind = kRotatedBoxes;

    const auto end = [](const zk::Code& code) { return Event(kEventStep, 2, code); };
    // Made outside the list because it needs the solid flag, which the Object helper does not set.
    Pack::Object wall = Object("o_coll_wall", square, {});
    wall.solid = true;
    // Assignment replaces whatever objects were there, so numbering starts at 0: controller 0,
    // ball 1, up to faller 10.
    game->objects = {
        Object("o_coll_controller", -1,
               {Event(kEventCreate, 0, zkc_Object_o_coll_controller_Create_0_code),
                Event(kEventStep, 1, zkc_Object_o_coll_controller_Step_1_code)}),
        Object("o_coll_ball", square,
               {Event(kEventCreate, 0, zkc_Object_o_coll_ball_Create_0_code),
                Event(kEventCollision, 1, zkc_Object_o_coll_ball_Collision_1_code),
                end(zkc_Object_o_coll_ball_Step_2_code)}),
        Object("o_coll_rest", square,
               {Event(kEventCollision, 2, zkc_Object_o_coll_rest_Collision_2_code),
                end(zkc_Object_o_coll_rest_Step_2_code)}),
        Object("o_coll_blinker", blinker,
               {Event(kEventCreate, 0, zkc_Object_o_coll_blinker_Create_0_code),
                Event(kEventCollision, 4, zkc_Object_o_coll_blinker_Collision_4_code),
                end(zkc_Object_o_coll_blinker_Step_2_code)}),
        Object("o_coll_target", square, {}),
        Object("o_coll_turned", turned, {end(zkc_Object_o_coll_turned_Step_2_code)}),
        Object("o_coll_probe", small,
               {Event(kEventCreate, 0, zkc_Object_o_coll_probe_Create_0_code),
                Event(kEventCollision, 5, zkc_Object_o_coll_probe_Collision_5_code),
                end(zkc_Object_o_coll_probe_Step_2_code)}),
        wall,
        Object("o_coll_runner", square,
               {Event(kEventCreate, 0, zkc_Object_o_coll_runner_Create_0_code),
                Event(kEventCollision, 7, zkc_Object_o_coll_runner_Collision_7_code),
                end(zkc_Object_o_coll_runner_Step_2_code)}),
        Object("o_coll_pusher", square,
               {Event(kEventCreate, 0, zkc_Object_o_coll_pusher_Create_0_code),
                Event(kEventCollision, 7, zkc_Object_o_coll_pusher_Collision_7_code),
                end(zkc_Object_o_coll_pusher_Step_2_code)}),
        Object("o_coll_faller", square,
               {Event(kEventStep, 0, zkc_Object_o_coll_faller_Step_0_code),
                end(zkc_Object_o_coll_faller_Step_2_code)}),
    };

    Pack::Background tileSet;
    tileSet.name = "ts_coll";
    tileSet.tileWidth = tileSet.tileHeight = 16;
    tileSet.tileColumns = 2;
    tileSet.framesPerTile = 1;
    tileSet.tileCount = 2;
    tileSet.collisionSprite = tileMasks;
    // One entry for each frame of each tile, here 2 tiles times 1 frame.
    tileSet.frames = {0, 1};
    game->backgrounds.push_back(tileSet);

    // Instance ids 100001 on, in this order (the test names them so).
    struct Placed {
        // The object is an index into the list assigned above.
        int32_t object, x, y;
        float angle;
    };
    const Placed placed[] = {
        {0, 0, 0, 0.0f},                        // controller
        {1, 100, 40, 0.0f},   {1, 140, 40, 0.0f},    // balls
        {2, 100, 100, 0.0f},  {2, 108, 100, 0.0f},   // resting squares
        {3, 100, 160, 0.0f},  {4, 110, 160, 0.0f},   // blinker, target
        {5, 300, 100, 45.0f}, {6, 330, 70, 0.0f},    // turned square, probe
        {8, 100, 300, 0.0f},  {7, 140, 300, 0.0f},   // runner, its wall
        {9, 100, 360, 0.0f},  {7, 140, 360, 0.0f},   // pusher, its wall
        {10, 400, 280, 0.0f}, {10, 432, 280, 0.0f},  // fallers over a plain and a flipped tile
    };
    Pack::Room room;
    room.name = "rm_collision_probe";
    room.caption = room.name;
    room.width = 480;
    room.height = 400;
    room.speed = 60;
    Pack::RoomLayer layer;
    layer.name = "Instances";
    layer.id = 1;
    layer.type = 2;
    int32_t id = 100001;
    for (const Placed& p : placed) {
        Pack::RoomInstance instance;
        instance.id = id++;
        instance.object = p.object;
        instance.x = p.x;
        instance.y = p.y;
        instance.angle = p.angle;
        room.instances.push_back(instance);
        // Each instance is entered twice, whole in the room and by id in its layer, and the two
        // must agree.
        layer.instances.push_back(instance.id);
    }
    // A tilemap under the fallers: one plain tile and one flipped upside
    // down (its solid half on top), 2.5 and 2 tiles below them.
    Pack::RoomLayer map;
    map.name = "Tiles";
    map.id = 2;
    map.type = 4;
    map.depth = 100;
    // The tile set pushed last, whatever its index, so nothing may be added to backgrounds in
    // between.
    map.tileset = static_cast<int32_t>(game->backgrounds.size()) - 1;
    map.mapWidth = 30;
    map.mapHeight = 25;
    // 30 by 25 cells of 16 pixels cover the 480 x 400 room exactly; 0 is the empty tile.
    map.cells.assign(30 * 25, 0u);
    constexpr uint32_t kFlipped = 1u << 29;
    // Cells run row by row: row 20, column 25 starts at pixel (400, 320), straight below the first
    // faller. Its solid half spans y 328 to 335, while the flipped tile at column 27 (x 432) is
    // solid from 320 to 327.
    map.cells[20 * 30 + 25] = 1u;
    map.cells[20 * 30 + 27] = 1u | kFlipped;
    room.layers = {layer, map};
    game->rooms.push_back(room);
    // Room 0 is this one only if the description held no rooms before.
    game->header.roomOrder = {0};
    // The loop leaves id one past the last used: 15 placements end at 100015.
    game->header.lastInstanceId = id - 1;
}
