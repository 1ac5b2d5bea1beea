// The gallery's game: the game's whole content with one more room, first in
// the room order, that holds the gallery object (Probe_Gallery.cpp) and the
// arena's walls as room 1 places them. Its view shows the play area where the
// game's panel sits, three times enlarged as the game's view is.
#include "Probe_Content.h"

#include "Game_Assets.h"
#include "Game_Content.h"
#include "Pack_Content.h"

#include <algorithm>

namespace {

// Where the play area's origin sits in the 180 x 320 design view.
constexpr int32_t kPanelX = 20, kPanelY = 26;
// The object's place: character 0 stands at the floor's middle.
constexpr int32_t kFloorMiddleX = 70, kFloorY = 190;
// The idle sprite of character 0.
constexpr zk::SpriteId kIdle{219};
constexpr int32_t kPlayRoom = 1;
constexpr uint32_t kBackdrop = 0xFF1A1A1A;  // 0xAABBGGRR

template <class Props>
int32_t NextIndex(const std::vector<Pack::Entry<Props>>& entries) {
    int32_t next = 0;
    for (const auto& entry : entries) next = std::max(next, entry.index + 1);
    return next;
}

}  // namespace

bool Probe_AddGallery(Pack::Game* game, std::string* error) {
    Pack::Content content = Game_Content();
    const zk::ObjectId gallery{NextIndex(content.objects)};
    content.objects.push_back({"o_Gallery", gallery.index, {.sprite = kIdle}});

    Pack::RoomProps room{.width = 180, .height = 320, .speed = 60, .enableViews = true};
    room.views = {{.visible = true, .viewX = -kPanelX, .viewY = -kPanelY, .viewWidth = 180, .viewHeight = 320,
                   .portWidth = 540, .portHeight = 960}};
    Pack::LayerProps instances{.name = "Instances"};
    for (const auto& play : content.rooms)
        if (play.index == kPlayRoom)
            for (const Pack::LayerProps& layer : play.props.layers)
                if (layer.kind == Pack::LayerKind::Instances)
                    for (const Pack::Placed& placed : layer.instances)
                        if (placed.object == obj::o_Wall) instances.instances.push_back(placed);
    instances.instances.push_back({gallery, kFloorMiddleX, kFloorY});
    // A dark backdrop (the ink colour of the game's palette) where no art is.
    room.layers = {instances, {.name = "Backdrop", .kind = Pack::LayerKind::Background, .depth = 100, .colour = kBackdrop}};
    const zk::RoomId galleryRoom{NextIndex(content.rooms)};
    content.rooms.push_back({"rm_gallery", galleryRoom.index, room});
    std::vector<zk::RoomId> order{galleryRoom};
    if (content.roomOrder.empty()) {
        for (int32_t i = 0; i < galleryRoom.index; ++i) order.push_back(zk::RoomId{i});
    } else {
        order.insert(order.end(), content.roomOrder.begin(), content.roomOrder.end());
    }
    content.roomOrder = order;

    std::vector<Pack::ContentEvent> events = Pack::RegisteredEvents("game");
    const std::vector<Pack::ContentEvent> own = Pack::RegisteredEvents("gallery");
    events.insert(events.end(), own.begin(), own.end());
    if (!Pack::AddContent(content, events, Pack::RegisteredRoomCode("game"), game, error)) return false;
    Game_AddSDFShaders(game);
    return true;
}
