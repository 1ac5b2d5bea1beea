// The entry macros of the packing tool's pass over a content source: each
// entry is added with its properties to `content` (a Pack::Content in
// scope); a sprite's index is its spr:: constant's, so ZK_AUTO sprites get
// the index compiled code sees. Include the .def files after this, then
// Content_PassEnd.h. (No include guard: each pass includes it again.)
#define ZK_OBJECT(name, index, ...) content.objects.push_back({#name, index, Pack::ObjectProps{__VA_ARGS__}});
#define ZK_SPRITE(name, index, ...) \
    content.sprites.push_back({#name, spr::name.Index(), Pack::SpriteProps{__VA_ARGS__}});
#define ZK_SOUND(name, index, ...) content.sounds.push_back({#name, index, Pack::SoundProps{__VA_ARGS__}});
#define ZK_AUDIO_GROUP(name, index, ...) \
    content.audioGroups.push_back({#name, index, Pack::AudioGroupProps{__VA_ARGS__}});
#define ZK_TILESET(name, index, ...) content.tileSets.push_back({#name, index, Pack::TileSetProps{__VA_ARGS__}});
#define ZK_PATH(name, index, ...) content.paths.push_back({#name, index, Pack::PathProps{__VA_ARGS__}});
#define ZK_FONT(name, index, ...) content.fonts.push_back({#name, index, Pack::FontProps{__VA_ARGS__}});
#define ZK_SHADER(name, index, ...) content.shaders.push_back({#name, index, Pack::ShaderProps{__VA_ARGS__}});
#define ZK_ROOM(name, index, ...) content.rooms.push_back({#name, index, Pack::RoomProps{__VA_ARGS__}});
#define ZK_CURVE(name, index, ...) content.curves.push_back({#name, index, Pack::CurveProps{__VA_ARGS__}});
#define ZK_ROOM_ORDER(...) content.roomOrder = {__VA_ARGS__};
#define ZK_TEXTS(...) content.texts = Pack::TextsProps{__VA_ARGS__};
#include "Content_PassBegin.h"
