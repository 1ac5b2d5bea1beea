// The sample game's content for the data file writer: a game of its own,
// beside the real one in the same program, with its own names and indexes
// (Sample.def) and its own events (the "sample" group).
#include "Game_Content.h"
#include "Pack_Content.h"
#include "sample/Sample_Assets.h"

#include <cmath>
#include <cstdlib>

namespace sample {

Pack::Content Content() {
    Pack::Content content;
    content.displayName = "Zentrik Sample";
    content.gameSpeed = 60.0f;
#define ZK_OBJECT(name, index, ...) content.objects.push_back({#name, index, Pack::ObjectProps{__VA_ARGS__}});
#define ZK_SPRITE(name, index, ...) content.sprites.push_back({#name, index, Pack::SpriteProps{__VA_ARGS__}});
#define ZK_SOUND(name, index, ...) content.sounds.push_back({#name, index, Pack::SoundProps{__VA_ARGS__}});
#define ZK_TILESET(name, index, ...) content.tileSets.push_back({#name, index, Pack::TileSetProps{__VA_ARGS__}});
#define ZK_FONT(name, index, ...) content.fonts.push_back({#name, index, Pack::FontProps{__VA_ARGS__}});
#define ZK_ROOM(name, index, ...) content.rooms.push_back({#name, index, Pack::RoomProps{__VA_ARGS__}});
#define ZK_CURVE(name, index, ...) content.curves.push_back({#name, index, Pack::CurveProps{__VA_ARGS__}});
#define ZK_ROOM_ORDER(...) content.roomOrder = {__VA_ARGS__};
#include "Sample.def"
    return content;
}

}  // namespace sample

bool Sample_AddContent(Pack::Game* game, std::string* error) {
    if (!Pack::AddContent(sample::Content(), Pack::RegisteredEvents("sample"), game, error)) return false;
    Game_AddSDFShaders(game);
    return true;
}
