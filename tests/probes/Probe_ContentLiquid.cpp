// The liquid probe's content (Probe_Liquid.cpp has its code): a white drop
// sprite, its three objects and one room, built by hand.
#include "Probe_Content.h"

#include "Pack_Game.h"
#include "Pack_Image.h"
#include "Pack_Sprite.h"
#include "Room/Room_Layout.h"

void Probe_AddLiquid(Pack::Game* game) {
    game->header.displayName = "Zentrik liquid probe";
    game->header.gameSpeed = 60.0f;
    Pack::SpriteSource drop;
    drop.name = "s_liq_drop";
    drop.frames.emplace_back(6, 6, 0xFFFFFFFFu);
    drop.xOrigin = drop.yOrigin = 3;
    Pack::AddSprites(game, {drop});
    // The order fixes the indexes that place() uses below: controller 0, container 1, body 2.
    game->objects = {ProbeObject("o_liq_controller"), ProbeObject("o_liq_container"), ProbeObject("o_liq_body")};
    Pack::Room room;
    room.name = "rm_liquid";
    room.caption = "rm_liquid";
    room.width = 640;
    room.height = 360;
    room.speed = 60;
    Pack::RoomLayer layer;
    layer.name = "Instances";
    layer.id = 1;
    layer.type = FormLayout::RoomLayer::kInstances;
    int32_t id = 100001;
    // Records an instance in both the room and the layer under one id; only the second push
    // advances it.
    auto place = [&](int32_t object, int32_t x, int32_t y) {
        room.instances.push_back(ProbePlace(id, object, x, y));
        layer.instances.push_back(id++);
    };
    place(0, 0, 0);
    place(1, 0, 0);
    // Nine bodies in a row, 25 pixels apart, from x 420 to 620, with ids 100003 to 100011.
    for (int32_t i = 0; i < 9; ++i) place(2, 420 + 25 * i, 300);
    // The layer is copied here, so every place() call has to come first.
    room.layers = {layer};
    game->rooms = {room};
    game->header.roomOrder = {0};
    game->header.lastInstanceId = id - 1;
}
