// The rollback probe's content (Probe_Rollback.cpp has its code): the
// managed players and shots, a managed bystander, the three boot objects and
// two rooms with an "Instances" layer; each run places one boot object.
#include "Probe_Content.h"

#include "Pack_Game.h"
#include "Room/Room_Layout.h"

namespace {

// Object indices, in the order the objects are written.
enum : int32_t { kPlayer, kShot, kManaged, kSyncBoot, kLeakBoot, kEdgeBoot };

Pack::Room Room(const char* name, const std::vector<Pack::RoomInstance>& instances) {
    Pack::Room room;
    room.name = name;
    room.caption = name;
    room.width = 320;
    room.height = 240;
    room.speed = 60;
    Pack::RoomLayer layer;
    layer.name = "Instances";
    layer.id = 1;
    layer.type = FormLayout::RoomLayer::kInstances;
    for (const Pack::RoomInstance& instance : instances) layer.instances.push_back(instance.id);
    room.instances = instances;
    room.layers = {layer};
    return room;
}

void AddRollback(Pack::Game* game, int32_t boot) {
    game->header.displayName = "Zentrik rollback probe";
    game->header.gameSpeed = 60.0f;
    Pack::Object player = ProbeObject("o_rb_player");
    player.managed = true;
    Pack::Object shot = ProbeObject("o_rb_shot");
    shot.managed = true;
    Pack::Object managed = ProbeObject("o_rb_edge_managed");
    managed.managed = true;
    Pack::Object syncBoot = ProbeObject("o_rb_sync_boot");
    syncBoot.persistent = true;
    Pack::Object leakBoot = ProbeObject("o_rb_leak_boot");
    leakBoot.persistent = true;
    Pack::Object edgeBoot = ProbeObject("o_rb_edge_boot");
    game->objects = {player, shot, managed, syncBoot, leakBoot, edgeBoot};
    std::vector<Pack::RoomInstance> first = {ProbePlace(100001, boot, 0, 0)};
    if (boot == kEdgeBoot) first.push_back(ProbePlace(100002, kManaged, 16, 16));
    game->rooms = {Room("rm_rb_first", first), Room("rm_rb_second", {})};
    game->header.roomOrder = {0, 1};
    game->header.lastInstanceId = 100002;
}

}  // namespace

void Probe_AddRollbackSync(Pack::Game* game) { AddRollback(game, kSyncBoot); }
void Probe_AddRollbackLeak(Pack::Game* game) { AddRollback(game, kLeakBoot); }
void Probe_AddRollbackEdge(Pack::Game* game) { AddRollback(game, kEdgeBoot); }
