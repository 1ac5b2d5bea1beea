// The collision probe's content (Probe_Collision.cpp has its code): its
// sprites, objects and one room, built by hand.
#include "Probe_Collision.h"
#include "Probe_Content.h"

#include "Pack_Game.h"
#include "Pack_Image.h"
#include "Pack_Sprite.h"

#include <iterator>

namespace {

constexpr uint32_t kOpaque = 0xFFFFFFFFu;
constexpr int32_t kRotatedBoxes = 2;  // the sprite's collision kind

Pack::SpriteSource Sprite(const char* name, int32_t size, int32_t origin) {
    Pack::SpriteSource source;
    source.name = name;
    source.frames.emplace_back(size, size, kOpaque);
    source.xOrigin = source.yOrigin = origin;
    return source;
}

}  // namespace

void Probe_AddCollision(Pack::Game* game) {
    game->header.displayName = "Zentrik collision probe";
    game->header.gameSpeed = 60.0f;
    // A 16 x 16 square; two precise frames, the second only its left four
    // columns; a 32 x 32 square turned as a box; a 4 x 4 probe.
    Pack::SpriteSource blink = Sprite("s_coll_blink", 16, 0);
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
    const int32_t blinker = square + 1, turned = square + 2, small = square + 3, tileMasks = square + 4;
    game->sprites[static_cast<size_t>(turned)].collisionKind = kRotatedBoxes;

    // Each object at its index (Probe_Collision.h).
    using namespace obj;
    struct Made {
        zk::ObjectId id;
        const char* name;
        int32_t sprite;
    };
    const Made made[] = {
        {o_coll_controller, "o_coll_controller", -1},
        {o_coll_ball, "o_coll_ball", square},
        {o_coll_rest, "o_coll_rest", square},
        {o_coll_blinker, "o_coll_blinker", blinker},
        {o_coll_target, "o_coll_target", square},
        {o_coll_turned, "o_coll_turned", turned},
        {o_coll_probe, "o_coll_probe", small},
        {o_coll_wall, "o_coll_wall", square},
        {o_coll_runner, "o_coll_runner", square},
        {o_coll_pusher, "o_coll_pusher", square},
        {o_coll_faller, "o_coll_faller", square},
    };
    game->objects.resize(std::size(made));
    for (const Made& m : made) game->objects.at(static_cast<size_t>(m.id.index)) = ProbeObject(m.name, m.sprite);
    game->objects[static_cast<size_t>(o_coll_wall.index)].solid = true;

    Pack::Background tileSet;
    tileSet.name = "ts_coll";
    tileSet.tileWidth = tileSet.tileHeight = 16;
    tileSet.tileColumns = 2;
    tileSet.framesPerTile = 1;
    tileSet.tileCount = 2;
    tileSet.collisionSprite = tileMasks;
    tileSet.frames = {0, 1};
    game->backgrounds.push_back(tileSet);

    // Instance ids 100001 on, in this order (the test names them so).
    struct Placed {
        zk::ObjectId object;
        int32_t x, y;
        float angle;
    };
    const Placed placed[] = {
        {o_coll_controller, 0, 0, 0.0f},
        {o_coll_ball, 100, 40, 0.0f},     {o_coll_ball, 140, 40, 0.0f},
        {o_coll_rest, 100, 100, 0.0f},    {o_coll_rest, 108, 100, 0.0f},
        {o_coll_blinker, 100, 160, 0.0f}, {o_coll_target, 110, 160, 0.0f},
        {o_coll_turned, 300, 100, 45.0f}, {o_coll_probe, 330, 70, 0.0f},
        {o_coll_runner, 100, 300, 0.0f},  {o_coll_wall, 140, 300, 0.0f},
        {o_coll_pusher, 100, 360, 0.0f},  {o_coll_wall, 140, 360, 0.0f},
        {o_coll_faller, 400, 280, 0.0f},  {o_coll_faller, 432, 280, 0.0f},  // over a plain and a flipped tile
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
        instance.object = p.object.index;
        instance.x = p.x;
        instance.y = p.y;
        instance.angle = p.angle;
        room.instances.push_back(instance);
        layer.instances.push_back(instance.id);
    }
    // A tilemap under the fallers: one plain tile and one flipped upside
    // down (its solid half on top), 2.5 and 2 tiles below them.
    Pack::RoomLayer map;
    map.name = "Tiles";
    map.id = 2;
    map.type = 4;
    map.depth = 100;
    map.tileset = static_cast<int32_t>(game->backgrounds.size()) - 1;
    map.mapWidth = 30;
    map.mapHeight = 25;
    map.cells.assign(30 * 25, 0u);
    constexpr uint32_t kFlipped = 1u << 29;
    map.cells[20 * 30 + 25] = 1u;
    map.cells[20 * 30 + 27] = 1u | kFlipped;
    room.layers = {layer, map};
    game->rooms.push_back(room);
    game->header.roomOrder = {0};
    game->header.lastInstanceId = id - 1;
}
