// The tween blades' games: the game's whole content with one more room, first
// in the room order, holding a blade (Probe_Tween.cpp) on a dark backdrop,
// the view twice enlarged. The tween blade stands at x 0, the view showing x
// -20 to 140; the blend blade starts at the first point of a path of its own.
#include "Probe_Content.h"

#include "Game_Content.h"
#include "Pack_Content.h"

#include <algorithm>
#include <utility>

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

namespace {

// The game's content with the room first in the room order, and the game's
// events with the tween probes' own.
bool AddFirstRoom(Pack::Content content, const std::string& name, const Pack::RoomProps& room, Pack::Game* game,
                  std::string* error) {
    const zk::RoomId first{NextIndex(content.rooms)};
    content.rooms.push_back({name, first.index, room});
    std::vector<zk::RoomId> order{first};
    if (content.roomOrder.empty()) {
        for (int32_t i = 0; i < first.index; ++i) order.push_back(zk::RoomId{i});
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

// A room of the size, its view the whole room twice enlarged, holding the
// instances on a dark backdrop.
Pack::RoomProps DarkRoom(int32_t width, int32_t height, std::vector<Pack::Placed> instances) {
    Pack::RoomProps room{.width = width, .height = height, .speed = 60, .enableViews = true};
    room.views = {{.visible = true, .viewX = 0, .viewY = 0, .viewWidth = width, .viewHeight = height,
                   .portWidth = 2 * width, .portHeight = 2 * height}};
    Pack::LayerProps layer{.name = "Instances"};
    layer.instances = std::move(instances);
    room.layers = {layer, {.name = "Backdrop", .kind = Pack::LayerKind::Background, .depth = 100, .colour = kBackdrop}};
    return room;
}

// The blades' objects (the tween probes' events name each), the blade
// first, the blend blade next, the patrol blade after it, the ease blade last.
std::pair<zk::ObjectId, zk::ObjectId> AddBlades(Pack::Content& content) {
    const zk::ObjectId blade{NextIndex(content.objects)};
    content.objects.push_back({"o_TweenBlade", blade.index, {.sprite = kBlade}});
    const zk::ObjectId blend{blade.index + 1};
    content.objects.push_back({"o_TweenBlend", blend.index, {.sprite = kBlade}});
    content.objects.push_back({"o_TweenPatrol", blend.index + 1, {.sprite = kBlade}});
    content.objects.push_back({"o_TweenEase", blend.index + 2, {.sprite = kBlade}});
    return {blade, blend};
}

}  // namespace

bool Probe_AddTweenBlade(Pack::Game* game, std::string* error) {
    Pack::Content content = Game_Content();
    const zk::ObjectId blade = AddBlades(content).first;
    Pack::RoomProps room = DarkRoom(160, 60, {{blade, 0, 30}});
    room.views[0].viewX = -20;
    return AddFirstRoom(std::move(content), "rm_tween_blade", room, game, error);
}

bool Probe_AddTweenBlend(Pack::Game* game, std::string* error) {
    Pack::Content content = Game_Content();
    const zk::ObjectId blade = AddBlades(content).second;
    content.paths.push_back({"pth_tween_blend", NextIndex(content.paths),
                             {.kind = 0, .closed = false, .points = {{30, 70, 100}, {100, 30, 100}, {170, 70, 100}}}});
    return AddFirstRoom(std::move(content), "rm_tween_blend", DarkRoom(200, 100, {{blade, 30, 70}}), game, error);
}

bool Probe_AddTweenPatrol(Pack::Game* game, std::string* error) {
    Pack::Content content = Game_Content();
    const zk::ObjectId patrol{AddBlades(content).second.index + 1};
    std::vector<Pack::Placed> blades;
    for (int32_t y : {20, 50, 80, 110}) blades.push_back({patrol, 20, y});
    return AddFirstRoom(std::move(content), "rm_tween_patrol", DarkRoom(100, 130, blades), game, error);
}

bool Probe_AddTweenEase(Pack::Game* game, bool namedCurves, std::string* error, const char* roomName) {
    Pack::Content content = Game_Content();
    AddBlades(content);
    zk::ObjectId blade{zk::kNoAsset};
    for (const auto& object : content.objects)
        if (object.name == "o_TweenEase") blade = zk::ObjectId{object.index};
    if (!namedCurves)
        for (auto& curve : content.curves) curve.name = "crv_renamed_" + curve.name;
    // The fourth curve: straight segments through (0.5, 0.8).
    Pack::CurveProps steps;
    steps.channels = {{.name = "curve1", .type = 0, .iterations = 1,
                       .points = {{.x = 0.0f, .value = 0.0f}, {.x = 0.5f, .value = 0.8f}, {.x = 1.0f, .value = 1.0f}}}};
    content.curves.push_back({"crv_tween_steps", NextIndex(content.curves), steps});
    Pack::RoomProps room = DarkRoom(160, 60, {{blade, 0, 30}});
    room.views[0].viewX = -20;
    return AddFirstRoom(std::move(content), roomName, room, game, error);
}
