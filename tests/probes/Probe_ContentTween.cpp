// The tween blade's game: the game's whole content with one more room, first
// in the room order, holding the blade (Probe_Tween.cpp) at x 0 on a dark
// backdrop. The view shows x -20 to 140 of the room, twice enlarged.
#include "Probe_Content.h"

#include "Game_Content.h"
#include "Pack_Content.h"

#include <algorithm>

namespace {

constexpr zk::SpriteId kBlade{456};  // s_SawSawblade
constexpr uint32_t kBackdrop = 0xFF1A1A1A;  // 0xAABBGGRR

template <class Props>
int32_t NextIndex(const std::vector<Pack::Entry<Props>>& entries) {
    int32_t next = 0;
    for (const auto& entry : entries) next = std::max(next, entry.index + 1);
    return next;
}

}  // namespace

bool Probe_AddTweenBlade(Pack::Game* game, std::string* error) {
    Pack::Content content = Game_Content();
    const zk::ObjectId blade{NextIndex(content.objects)};
    content.objects.push_back({"o_TweenBlade", blade.index, {.sprite = kBlade}});

    Pack::RoomProps room{.width = 160, .height = 60, .speed = 60, .enableViews = true};
    room.views = {{.visible = true, .viewX = -20, .viewY = 0, .viewWidth = 160, .viewHeight = 60,
                   .portWidth = 320, .portHeight = 120}};
    Pack::LayerProps instances{.name = "Instances"};
    instances.instances.push_back({blade, 0, 30});
    room.layers = {instances, {.name = "Backdrop", .kind = Pack::LayerKind::Background, .depth = 100, .colour = kBackdrop}};
    const zk::RoomId bladeRoom{NextIndex(content.rooms)};
    content.rooms.push_back({"rm_tween_blade", bladeRoom.index, room});
    std::vector<zk::RoomId> order{bladeRoom};
    if (content.roomOrder.empty()) {
        for (int32_t i = 0; i < bladeRoom.index; ++i) order.push_back(zk::RoomId{i});
    } else {
        order.insert(order.end(), content.roomOrder.begin(), content.roomOrder.end());
    }
    content.roomOrder = order;

    std::vector<Pack::ContentEvent> events = Pack::RegisteredEvents("game");
    const std::vector<Pack::ContentEvent> own = Pack::RegisteredEvents("tween");
    events.insert(events.end(), own.begin(), own.end());
    if (!Pack::AddContent(content, events, Pack::RegisteredRoomCode("game"), game, error)) return false;
    Game_AddSDFShaders(game);
    return true;
}
