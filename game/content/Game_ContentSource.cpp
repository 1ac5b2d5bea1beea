// The game's content for the data file writer: the entries of the content
// source (Game_Content.def) read with their properties.
#include "Game_Assets.h"
#include "Game_Content.h"
#include "Pack_Content.h"
#include "World_Content.h"
#include "text/Text_Fonts.h"
#include "art/Art_Interface.h"

#include <cmath>
#include <cstdlib>
#include <set>

namespace {

// Sprite indexes up to this one exist, blank where no entry names them.
constexpr int32_t kLastSpriteIndex = 565;

}  // namespace

Pack::Content Game_Content() {
    Pack::Content content;
    content.displayName = "Zentrik";
    content.gameSpeed = 60.0f;
#define ZK_OBJECT(name, index, ...) content.objects.push_back({#name, index, Pack::ObjectProps{__VA_ARGS__}});
#define ZK_SPRITE(name, index, ...) \
    content.sprites.push_back({#name, spr::name.Index(), Pack::SpriteProps{__VA_ARGS__}});
#define ZK_SOUND(name, index, ...) content.sounds.push_back({#name, index, Pack::SoundProps{__VA_ARGS__}});
#define ZK_AUDIO_GROUP(name, index, ...) content.audioGroups.push_back({#name, index, Pack::AudioGroupProps{__VA_ARGS__}});
#define ZK_TILESET(name, index, ...) content.tileSets.push_back({#name, index, Pack::TileSetProps{__VA_ARGS__}});
#define ZK_PATH(name, index, ...) content.paths.push_back({#name, index, Pack::PathProps{__VA_ARGS__}});
#define ZK_FONT(name, index, ...) content.fonts.push_back({#name, index, Pack::FontProps{__VA_ARGS__}});
#define ZK_SHADER(name, index, ...) content.shaders.push_back({#name, index, Pack::ShaderProps{__VA_ARGS__}});
#define ZK_ROOM(name, index, ...) content.rooms.push_back({#name, index, Pack::RoomProps{__VA_ARGS__}});
#define ZK_CURVE(name, index, ...) content.curves.push_back({#name, index, Pack::CurveProps{__VA_ARGS__}});
#define ZK_ROOM_ORDER(...) content.roomOrder = {__VA_ARGS__};
#define ZK_TEXTS(...) content.texts = Pack::TextsProps{__VA_ARGS__};
#include "Game_Content.def"
    // The game addresses sprites by number up to the last index: every index
    // no entry names is a 1 x 1 blank.
    std::set<int32_t> named;
    for (const auto& sprite : content.sprites) named.insert(sprite.index);
    for (int32_t index = 0; index <= kLastSpriteIndex; ++index)
        if (named.count(index) == 0)
            content.sprites.push_back({"s_Unused" + std::to_string(index), index, Pack::SpriteProps{}});
    return content;
}

bool Game_AddContent(Pack::Game* game, std::string* error) {
    if (!Pack::AddContent(Game_Content(), Pack::RegisteredEvents("game"), game, error)) return false;
    Game_AddSDFShaders(game);
    return true;
}
