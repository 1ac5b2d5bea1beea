// The compiled-code kit: assets by name. The game's content source gives
// every asset a name and an index; compiled code names them as typed
// constants (obj::o_Player, spr::s_Saw, snd::snd_Jump, rm::rm_Play ...) made
// from that one source (game/content/Game_Assets.h), never as numbers. A
// constant passed to a built-in or stored in a variable is the reference
// value the runtime itself gives for the asset (sprite_index, asset_get_index),
// which reads as its index wherever a number is expected.
#pragma once
#include "Code/Code_Function.h"
#include "Code/ZK_KitValue.h"

#include <cstdint>

namespace zk {

// The kinds of assets the content source names. The reference type is the
// runtime's; kinds without one (audio groups) are plain numbers.
enum class AssetKind : int32_t {
    Object,
    Sprite,
    Sound,
    Room,
    Path,
    Font,
    Timeline,
    Shader,
    Sequence,
    AnimCurve,
    TileSet,
    AudioGroup,
};

constexpr int32_t AssetRefType(AssetKind kind) {
    switch (kind) {
    case AssetKind::Object: return REFTYPE_OBJECT;
    case AssetKind::Sprite: return REFTYPE_SPRITE;
    case AssetKind::Sound: return REFTYPE_SOUND;
    case AssetKind::Room: return REFTYPE_ROOM;
    case AssetKind::Path: return REFTYPE_PATH;
    case AssetKind::Font: return REFTYPE_FONT;
    case AssetKind::Timeline: return REFTYPE_TIMELINE;
    case AssetKind::Shader: return REFTYPE_SHADER;
    case AssetKind::Sequence: return REFTYPE_SEQUENCE;
    case AssetKind::AnimCurve: return REFTYPE_ANIMCURVE;
    case AssetKind::TileSet: return REFTYPE_TILESET;
    case AssetKind::AudioGroup: return 0;
    }
    return 0;
}

// One asset of a kind: its index in the data file. Distinct kinds are
// distinct types, so a sprite cannot be passed where an object is meant.
template <AssetKind K>
struct Asset {
    int32_t index;

    constexpr int32_t Index() const { return index; }
    // The script value: a reference of the asset's type (a number for kinds
    // without one).
    Value AsValue() const {
        if constexpr (AssetRefType(K) == 0) {
            return Value(static_cast<double>(index));
        } else {
            RValue raw;
            raw.v64 = RefType_Encode(AssetRefType(K), static_cast<uint32_t>(index));
            raw.flags = 0;
            raw.kind = KIND_REF;
            return Value::Adopt(raw);
        }
    }
    operator Value() const { return AsValue(); }
    constexpr bool operator==(const Asset&) const = default;
};

using ObjectId = Asset<AssetKind::Object>;
using SpriteId = Asset<AssetKind::Sprite>;
using SoundId = Asset<AssetKind::Sound>;
using RoomId = Asset<AssetKind::Room>;
using PathId = Asset<AssetKind::Path>;
using FontId = Asset<AssetKind::Font>;
using TimelineId = Asset<AssetKind::Timeline>;
using ShaderId = Asset<AssetKind::Shader>;
using SequenceId = Asset<AssetKind::Sequence>;
using AnimCurveId = Asset<AssetKind::AnimCurve>;
using TileSetId = Asset<AssetKind::TileSet>;
using AudioGroupId = Asset<AssetKind::AudioGroup>;

// No asset (an object without a parent or sprite): index -1.
inline constexpr int32_t kNoAsset = -1;

}  // namespace zk

// The namespaces of the typed constants, one per kind (filled by the content
// source; empty here so that the kit may name them).
namespace obj {}
namespace spr {}
namespace snd {}
namespace rm {}
namespace pth {}
namespace fnt {}
namespace tl {}
namespace shd {}
namespace seq {}
namespace crv {}
namespace ts {}
namespace agrp {}
