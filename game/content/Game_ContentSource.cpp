// The game's content for the data file writer: the entries of the content
// source (Game_Content.def) read with their properties.
#include "Game_Assets.h"
#include "Game_Content.h"
#include "Pack_Content.h"
#include "audio/Audio_Content.h"
#include "World_Content.h"
#include "text/Text_Fonts.h"
#include "art/Art_Interface.h"
#include "art/Art_Saws.h"
#include "art/Art_Scenery.h"
#include "art/Art_Characters.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <set>

namespace {

// Sprite indexes up to this one exist, blank where no entry names them.
constexpr int32_t kLastSpriteIndex = 565;

// The game's settings: a portrait phone window three times the 180 x 320
// design view, version 1.28.0.0, and arrays shared by reference when written
// (the tween library keeps references to arrays it was handed).
void AddSettings(Pack::Content* content) {
    content->windowWidth = 540;
    content->windowHeight = 960;
    content->options = {.write = true,
                        .arrayCopyOnWrite = false,
                        .windowColour = 0x000000,
                        .versionMajor = 1,
                        .versionMinor = 28,
                        .versionBuild = 0,
                        .versionRevision = 0};
    // The launch image's surround is black, as the image's own ground.
    content->iniOptions = {{"Debug", "0"},
                           {"QBLaunchScreenBackgroundRed", "0"},
                           {"QBLaunchScreenBackgroundGreen", "0"},
                           {"QBLaunchScreenBackgroundBlue", "0"}};
    // Every sprite of the game fits on a page or two of this size.
    content->texturePageSize = 2048;
}

void AddExtensions(Pack::Content* content) {
    using enum Pack::ExtensionKind;
#define ZK_EXTENSION(name, ...) content->extensions.push_back({#name, 0, Pack::ExtensionProps{__VA_ARGS__}});
#include "Extensions.def"
#undef ZK_EXTENSION
}

}  // namespace

Pack::Content Game_Content() {
    Pack::Content content;
    content.displayName = "Zentrik";
    content.gameSpeed = 60.0f;
    AddSettings(&content);
    AddExtensions(&content);
#include "Content_Collect.h"
#include "Game_Content.def"
#include "Content_PassEnd.h"
    // The game addresses sprites by number up to the last index: every index
    // no entry names is a 1 x 1 blank.
    std::set<int32_t> named;
    for (const auto& sprite : content.sprites) named.insert(sprite.index);
    for (int32_t index = 0; index <= kLastSpriteIndex; ++index)
        if (named.count(index) == 0)
            content.sprites.push_back({"s_Unused" + std::to_string(index), index, Pack::SpriteProps{}});
    Game_AddSplashVideos(&content);
    return content;
}

bool Game_AddContentOf(const Pack::Content& content, Pack::Game* game, std::string* error) {
    if (!Pack::AddContent(content, Pack::RegisteredEvents("game"), Pack::RegisteredRoomCode("game"), game, error))
        return false;
    Game_AddSDFShaders(game);
    return true;
}

bool Game_AddContent(Pack::Game* game, std::string* error) { return Game_AddContentOf(Game_Content(), game, error); }

bool Game_PlaceCheats(Pack::Content* content, std::string* error) {
    auto cheats = std::find_if(content->objects.begin(), content->objects.end(),
                               [](const auto& o) { return o.name == "o_ArcadeCheats"; });
    auto init = std::find_if(content->rooms.begin(), content->rooms.end(), [](const auto& r) { return r.name == "init"; });
    if (cheats == content->objects.end() || init == content->rooms.end()) {
        *error = "the cheats need the object o_ArcadeCheats and the room init";
        return false;
    }
    for (Pack::LayerProps& layer : init->props.layers) {
        if (layer.kind != Pack::LayerKind::Instances) continue;
        layer.instances.push_back({zk::ObjectId{cheats->index}, 0, 0});
        return true;
    }
    *error = "room init has no instance layer for o_ArcadeCheats";
    return false;
}

bool Game_ParseWindow(const char* text, int32_t* width, int32_t* height) {
    int w = 0, h = 0;
    char end = 0;
    if (std::sscanf(text, "%dx%d%c", &w, &h, &end) != 2) return false;
    if (w < 1 || w > 8192 || h < 1 || h > 8192) return false;
    *width = w;
    *height = h;
    return true;
}

void Game_SetWindow(Pack::Content* content, int32_t width, int32_t height) {
    content->windowWidth = width;
    content->windowHeight = height;
    for (auto& room : content->rooms) {
        for (Pack::RoomView& view : room.props.views) {
            view.portWidth = width;
            view.portHeight = height;
        }
    }
}
