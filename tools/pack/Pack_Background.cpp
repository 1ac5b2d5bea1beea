// The BGND chunk: a count, the record offsets, then the records with their
// tile frame tables, laid out by the loader's own record offsets.
#include "Pack_Game.h"

#include "Background/Background_Main.h"

#include <cstring>

namespace Pack {

namespace {
// Grows the vector by n and copies the value in host byte order. The growth may move the buffer,
// so a pointer into it taken earlier is stale after a call.
void Put(std::vector<uint8_t>* bytes, const void* data, size_t n) {
    const size_t at = bytes->size();
    bytes->resize(at + n);
    std::memcpy(bytes->data() + at, data, n);
}
void PutU32(std::vector<uint8_t>* bytes, uint32_t v) { Put(bytes, &v, 4); }
}  // namespace

BodyPart BackgroundChunk(const std::vector<Background>& backgrounds) {
    using namespace BgndRecord;
    BodyPart part;
    auto& out = part.bytes;
    const auto count = static_cast<uint32_t>(backgrounds.size());
    PutU32(&out, count);
    // The zeroed offset slots come before any record, so a background that is not present keeps
    // offset 0 in its slot.
    out.resize(4 + 4 * static_cast<size_t>(count), 0);
    for (uint32_t i = 0; i < count; ++i) {
        const Background& b = backgrounds[i];
        if (!b.present) continue;
        const auto record = static_cast<uint32_t>(out.size());
        // Pairs the slot's position with the record's offset within this part: for i = 2 the slot
        // is at 4 + 4 * 2 = 12.
        part.local.emplace_back(4 + 4 * i, record);
        const size_t size = b.version >= 2 ? FrameTable : V1Size;
        out.resize(out.size() + size, 0);
        // Taken after the resize, and used no more once the frame loop below appends and may move
        // the buffer.
        uint8_t* r = out.data() + record;
        const auto set = [r](uint32_t at, uint32_t v) { std::memcpy(r + at, &v, 4); };
        part.texts.emplace_back(record + Name, b.name);
        set(Transparent, b.transparent ? 1 : 0);
        set(Smooth, b.smooth ? 1 : 0);
        set(Preload, b.preload ? 1 : 0);
        part.entries.emplace_back(record + Entry, b.pageEntry);
        set(Version, b.version);
        // A record below version 2 is V1Size bytes long, so the tile fields would land past its
        // end.
        if (b.version < 2) continue;
        set(TileWidth, static_cast<uint32_t>(b.tileWidth));
        set(TileHeight, static_cast<uint32_t>(b.tileHeight));
        set(SeparatorH, static_cast<uint32_t>(b.separatorH));
        set(SeparatorV, static_cast<uint32_t>(b.separatorV));
        set(TileColumns, static_cast<uint32_t>(b.tileColumns));
        set(FramesPerTile, static_cast<uint32_t>(b.framesPerTile));
        set(TileCount, static_cast<uint32_t>(b.tileCount));
        set(CollisionSprite, static_cast<uint32_t>(b.collisionSprite));
        std::memcpy(r + FrameLength, &b.frameLength, 8);
        // The record was sized to exactly FrameTable bytes, so the appended frames begin where the
        // table belongs.
        for (uint32_t f : b.frames) PutU32(&out, f);
    }
    return part;
}

}  // namespace Pack
