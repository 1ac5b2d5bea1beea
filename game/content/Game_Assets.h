// The game's assets by name: the typed constants compiled code uses
// (obj::o_Blade, spr::s_Blade, snd::snd_Bounce, fnt::fnt_Score, ts::ts_Floor, rm::rm_Arena ...), made from
// the content source, the *.def files beside this header. Each asset is one
// entry there: its kind, name, index and properties,
//
//   ZK_OBJECT(o_Blade, 1, .sprite = spr::s_Blade)
//   ZK_SPRITE(s_Blade, 0, .width = 48, .height = 48, .xorigin = 24, .yorigin = 24, .paint = ...)
//   ZK_SOUND(snd_Bounce, 0, .wav = [] { return Pack::ToneWav(660, 0.25f); })
//   ZK_FONT(fnt_Score, 0, .first = '0', .last = '9', .cellWidth = 8, .cellHeight = 12, .paint = ...)
//   ZK_ROOM(rm_Arena, 0, .width = 800, .height = 480, .layers = {...})
//
// with the properties as designated initialisers of the kind's Props record
// (tools/pack/Pack_Content.h), written in the record's member order. Here the
// properties are dropped: compiled code sees names and indexes only, and the
// packing tool (Game_ContentSource.cpp) reads the same entries with their
// properties. Object events are not listed: each registers itself with its
// object (ZK_EVENT(o_Blade, Step)).
#pragma once
#include "Code/ZK_KitAssets.h"

#define ZK_ASSET_CONSTANT_(space, type, name, index) \
    namespace space {                                \
    inline constexpr ::zk::type name{index};         \
    }
#define ZK_OBJECT(name, index, ...) ZK_ASSET_CONSTANT_(obj, ObjectId, name, index)
#define ZK_SPRITE(name, index, ...) ZK_ASSET_CONSTANT_(spr, SpriteId, name, index)
#define ZK_SOUND(name, index, ...) ZK_ASSET_CONSTANT_(snd, SoundId, name, index)
#define ZK_AUDIO_GROUP(name, index, ...) ZK_ASSET_CONSTANT_(agrp, AudioGroupId, name, index)
#define ZK_FONT(name, index, ...) ZK_ASSET_CONSTANT_(fnt, FontId, name, index)
#define ZK_TILESET(name, index, ...) ZK_ASSET_CONSTANT_(ts, TileSetId, name, index)
#define ZK_PATH(name, index, ...) ZK_ASSET_CONSTANT_(pth, PathId, name, index)
#define ZK_SHADER(name, index, ...) ZK_ASSET_CONSTANT_(shd, ShaderId, name, index)
#define ZK_ROOM(name, index, ...) ZK_ASSET_CONSTANT_(rm, RoomId, name, index)
#define ZK_ROOM_ORDER(...)
#define ZK_TEXTS(...)
#include "Game_Content.def"
#undef ZK_OBJECT
#undef ZK_SPRITE
#undef ZK_SOUND
#undef ZK_AUDIO_GROUP
#undef ZK_FONT
#undef ZK_TILESET
#undef ZK_PATH
#undef ZK_SHADER
#undef ZK_ROOM
#undef ZK_ROOM_ORDER
#undef ZK_TEXTS
