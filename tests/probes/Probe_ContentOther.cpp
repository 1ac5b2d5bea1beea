// The Other-events probe's content (Probe_Other.cpp has its code): one 8 x 8
// square, the controller, the movers and one room with three views, built by
// hand.
#include "Probe_Content.h"

#include "Pack_Game.h"
#include "Pack_Image.h"
#include "Pack_Sprite.h"
#include "Room/Room_Layout.h"

namespace {

constexpr uint32_t kOpaque = 0xFFFFFFFFu;

// Object indices, in the order the objects are written.
enum : int32_t { kController, kRoomPoint, kRoomBox, kViewPoint, kViewBox };

// A view over the rectangle (x, y, 64, 64), shown in a 64 x 64 port.
Pack::RoomView View(int32_t x, int32_t y, int32_t portX) {
    Pack::RoomView view;
    view.visible = true;
    view.viewX = x;
    view.viewY = y;
    view.viewWidth = view.viewHeight = 64;
    view.portX = portX;
    view.portY = 0;
    view.portWidth = view.portHeight = 64;
    return view;
}

}  // namespace

void Probe_AddOther(Pack::Game* game) {
    game->header.displayName = "Zentrik Other-events probe";
    game->header.gameSpeed = 60.0f;
    // An 8 x 8 square around its origin: the box from x - 4 to x + 4.
    Pack::SpriteSource square;
    square.name = "s_oth_square";
    square.frames.emplace_back(8, 8, kOpaque);
    square.xOrigin = square.yOrigin = 4;
    const int32_t sprite = Pack::AddSprites(game, {square});

    Pack::Object roomBox = ProbeObject("o_oth_room_box", sprite);
    roomBox.parent = kRoomPoint;
    // The views' boxes have the square as their mask only.
    Pack::Object viewBox = ProbeObject("o_oth_view_box");
    viewBox.mask = sprite;
    viewBox.parent = kViewPoint;
    game->objects = {ProbeObject("o_oth_controller"), ProbeObject("o_oth_room_point"), roomBox,
                     ProbeObject("o_oth_view_point"), viewBox};

    // Instance ids 100001 on, in this order (the test names them so). The
    // room movers start 6 (points) or 4 (boxes) pixels inside their edge;
    // the views' movers cross the edges of views 0 and 1, and the last one
    // the point (0, 0) that view 2 shrinks to.
    struct Placed {
        int32_t object, x, y;
    };
    const Placed placed[] = {
        {kController, 0, 0},
        {kRoomPoint, 6, 60},  {kRoomPoint, 154, 60}, {kRoomPoint, 80, 6},  {kRoomPoint, 80, 114},
        {kRoomBox, 4, 40},    {kRoomBox, 156, 40},   {kRoomBox, 40, 4},    {kRoomBox, 40, 116},
        {kViewPoint, 105, 60}, {kViewPoint, 100, 79}, {kViewBox, 60, 35}, {kViewBox, 104, 62}, {kViewBox, 2, 2},
    };
    Pack::Room room;
    room.name = "rm_other_probe";
    room.caption = room.name;
    room.width = 160;
    room.height = 120;
    room.speed = 60;
    // Views 0 and 1 show the same square of the room (view 1's camera is
    // turned at room start); view 2 loses its camera then.
    room.enableViews = true;
    room.views = {View(48, 28, 0), View(48, 28, 64), View(48, 28, 128)};
    Pack::RoomLayer layer;
    layer.name = "Instances";
    layer.id = 1;
    layer.type = FormLayout::RoomLayer::kInstances;
    int32_t id = 100001;
    for (const Placed& p : placed) {
        room.instances.push_back(ProbePlace(id, p.object, p.x, p.y));
        layer.instances.push_back(id++);
    }
    room.layers = {layer};
    game->rooms.push_back(room);
    game->header.roomOrder = {0};
    game->header.lastInstanceId = id - 1;
}
