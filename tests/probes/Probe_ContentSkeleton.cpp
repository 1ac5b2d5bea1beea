// The skeleton probe's game: the fixture skeleton sprite (written by the
// packing tool from its own payload) shown by three figures on a grey
// 320 x 240 room: one posed by image_index, one turned by image_angle 90,
// one with a half-transparent pink flag and its bounds drawn; the controller
// draws a fourth with slot blend modes enabled.
#include "Probe_Content.h"

#include "Pack_Game.h"
#include "Pack_Skeleton.h"

void Probe_AddSkeleton(Pack::Game* game) {
    game->header.displayName = "Zentrik skeleton probe";
    game->header.gameSpeed = 60.0f;
    game->header.windowWidth = 320;
    game->header.windowHeight = 240;
    const int32_t sprite = Pack::AddSkeletonSprite(game, "s_figure", Pack::MakeSkeletonFixture());
    game->objects = {ProbeObject("o_skel_probe"), ProbeObject("o_fig_pose", sprite), ProbeObject("o_fig_turned", sprite),
                     ProbeObject("o_fig_tinted", sprite)};
    Pack::Room room;
    room.name = "rm_skeleton";
    room.width = 320;
    room.height = 240;
    room.speed = 60;
    room.colour = 0x404040;
    room.showColour = true;
    room.instances = {ProbePlace(100001, 0, 0, 0), ProbePlace(100002, 1, 80, 100), ProbePlace(100003, 2, 200, 100),
                      ProbePlace(100004, 3, 80, 200)};
    Pack::RoomLayer background;
    background.name = "Background";
    background.id = 2;
    background.type = 1;
    background.depth = 100;
    background.background.colour = 0xFF404040u;
    Pack::RoomLayer instances;
    instances.name = "Instances";
    instances.id = 1;
    instances.type = 2;
    instances.instances = {100001, 100002, 100003, 100004};
    room.layers = {instances, background};
    game->rooms.push_back(room);
    game->header.roomOrder = {0};
    game->header.lastInstanceId = 100004;
}
