// The game's assets by name: the typed constants compiled code uses
// (obj::o_Player, spr::s_Saw, snd::snd_Jump, fnt::fnt_main, rm::rm_play ...), made from
// the content source, the *.def files beside this header. Each asset is one
// entry there: its kind, name, index and properties,
//
//   ZK_OBJECT(o_Saw, 46, .parent = obj::o_PhysicsEntity, .visible = false)
//   ZK_SPRITE(s_Blade, 456, .width = 20, .height = 20, .xorigin = 10, .yorigin = 10, .paint = ...)
//   ZK_SOUND(snd_Jump1, 23, .wav = ...)
//   ZK_ROOM(rm_play, 1, .width = 180, .height = 320, .layers = {...})
//   ZK_CURVE(EaseMidSlow, 1, .channels = {{.name = "curve1", .type = 1, .points = ...}})
//
// with the properties as designated initialisers of the kind's Props record
// (tools/pack/Pack_Content.h), written in the record's member order. Here the
// properties are dropped: compiled code sees names and indexes only, and the
// packing tool (Game_ContentSource.cpp) reads the same entries with their
// properties. Object events are not listed: each registers itself with its
// object (ZK_EVENT(o_Saw, Step)).
//
// A sprite the game addresses only by name takes the index ZK_AUTO: such
// sprites get the indexes no entry names, lowest first, in the order of their
// names (case-insensitive), so adding one never moves an indexed sprite.
#pragma once
#include "Code/ZK_KitAssets.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>

#define ZK_AUTO (-1)

namespace zk_content {

struct NamedIndex {
    std::string_view name;
    int32_t index;
};

constexpr char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Name order: case-insensitive, ties broken by the exact spelling.
constexpr bool NameLess(std::string_view a, std::string_view b) {
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i)
        if (Lower(a[i]) != Lower(b[i])) return Lower(a[i]) < Lower(b[i]);
    if (a.size() != b.size()) return a.size() < b.size();
    return a < b;
}

// The entries with every ZK_AUTO index replaced, sorted by name for lookup.
template <size_t N>
constexpr std::array<NamedIndex, N> AssignAutoIndexes(const NamedIndex (&entries)[N]) {
    std::array<NamedIndex, N> out{};
    for (size_t i = 0; i < N; ++i) out[i] = entries[i];
    std::sort(out.begin(), out.end(), [](const NamedIndex& a, const NamedIndex& b) { return NameLess(a.name, b.name); });
    // Explicit indexes in ascending order, to step over while handing out
    // the free ones.
    std::array<int32_t, N> taken{};
    size_t takenCount = 0;
    for (const NamedIndex& e : entries)
        if (e.index >= 0) taken[takenCount++] = e.index;
    // The list's first entry is a sentinel that keeps it non-empty; it is
    // neither indexed nor given one.
    std::sort(taken.begin(), taken.begin() + takenCount);
    int32_t next = 0;
    size_t t = 0;
    for (NamedIndex& e : out) {
        if (e.index != ZK_AUTO) continue;
        while (t < takenCount && taken[t] < next) ++t;
        while (t < takenCount && taken[t] == next) {
            ++next;
            ++t;
        }
        e.index = next++;
    }
    return out;
}

template <size_t N>
constexpr int32_t IndexOf(const std::array<NamedIndex, N>& sorted, std::string_view name) {
    size_t lo = 0, hi = N;
    while (lo < hi) {
        const size_t mid = (lo + hi) / 2;
        if (NameLess(sorted[mid].name, name)) lo = mid + 1;
        else hi = mid;
    }
    return lo < N && sorted[lo].name == name ? sorted[lo].index : -1;
}

// Every sprite entry's name and written index, after a sentinel.
inline constexpr NamedIndex kSpriteEntries[] = {
    {"", -2},
#define ZK_SPRITE(name, index, ...) {#name, index},
#include "Content_PassBegin.h"
#include "Game_Content.def"
#include "Content_PassEnd.h"
};

inline constexpr auto kSprites = AssignAutoIndexes(kSpriteEntries);

}  // namespace zk_content

#define ZK_ASSET_CONSTANT_(space, type, name, index) \
    namespace space {                                \
    inline constexpr ::zk::type name{index};         \
    }
#define ZK_OBJECT(name, index, ...) ZK_ASSET_CONSTANT_(obj, ObjectId, name, index)
#define ZK_SPRITE(name, index, ...) \
    ZK_ASSET_CONSTANT_(spr, SpriteId, name, ::zk_content::IndexOf(::zk_content::kSprites, #name))
#define ZK_SOUND(name, index, ...) ZK_ASSET_CONSTANT_(snd, SoundId, name, index)
#define ZK_AUDIO_GROUP(name, index, ...) ZK_ASSET_CONSTANT_(agrp, AudioGroupId, name, index)
#define ZK_FONT(name, index, ...) ZK_ASSET_CONSTANT_(fnt, FontId, name, index)
#define ZK_TILESET(name, index, ...) ZK_ASSET_CONSTANT_(ts, TileSetId, name, index)
#define ZK_PATH(name, index, ...) ZK_ASSET_CONSTANT_(pth, PathId, name, index)
#define ZK_SHADER(name, index, ...) ZK_ASSET_CONSTANT_(shd, ShaderId, name, index)
#define ZK_ROOM(name, index, ...) ZK_ASSET_CONSTANT_(rm, RoomId, name, index)
#define ZK_CURVE(name, index, ...) ZK_ASSET_CONSTANT_(crv, AnimCurveId, name, index)
#include "Content_PassBegin.h"
#include "Game_Content.def"
#include "Content_PassEnd.h"

// The corner saw's second name in compiled code.
namespace obj {
inline constexpr ::zk::ObjectId o_CornerSaw = o_CornerSawblade;
}
