// The sample game's assets by name (content/Sample.def): the typed constants
// its compiled code uses, in a namespace of their own (sample::obj::o_Blade,
// sample::snd::snd_Bounce ...), apart from the real game's.
#pragma once
#include "Code/ZK_KitAssets.h"

#define ZK_ASSET_CONSTANT_(space, type, name, index) \
    namespace space {                                \
    inline constexpr ::zk::type name{index};         \
    }
#define ZK_OBJECT(name, index, ...) ZK_ASSET_CONSTANT_(obj, ObjectId, name, index)
#define ZK_SPRITE(name, index, ...) ZK_ASSET_CONSTANT_(spr, SpriteId, name, index)
#define ZK_SOUND(name, index, ...) ZK_ASSET_CONSTANT_(snd, SoundId, name, index)
#define ZK_FONT(name, index, ...) ZK_ASSET_CONSTANT_(fnt, FontId, name, index)
#define ZK_TILESET(name, index, ...) ZK_ASSET_CONSTANT_(ts, TileSetId, name, index)
#define ZK_ROOM(name, index, ...) ZK_ASSET_CONSTANT_(rm, RoomId, name, index)
#define ZK_CURVE(name, index, ...) ZK_ASSET_CONSTANT_(crv, AnimCurveId, name, index)
#include "content/Content_PassBegin.h"
namespace sample {
#include "content/Sample.def"
}  // namespace sample
#include "content/Content_PassEnd.h"
#undef ZK_ASSET_CONSTANT_
