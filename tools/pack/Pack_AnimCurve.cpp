// The ACRV chunk: a version word, a count, the record offsets, then each
// curve record with its channels and points, laid out by the loader's own
// record offsets.
#include "Pack_Game.h"

#include "Sequence/Sequence_AnimCurveLayout.h"

#include <cstring>

namespace Pack {

namespace {
// Copies the value's bytes as they lie in memory, so the chunk takes the byte order of the machine
// that runs the packer.
void Put(std::vector<uint8_t>* bytes, const void* data, size_t n) {
    const auto* p = static_cast<const uint8_t*>(data);
    bytes->insert(bytes->end(), p, p + n);
}
void PutU32(std::vector<uint8_t>* bytes, uint32_t v) { Put(bytes, &v, 4); }
void PutF32(std::vector<uint8_t>* bytes, float v) { Put(bytes, &v, 4); }
}  // namespace

// Positions in the part count from its own start. Pairs in local hold a place and the position it
// refers to; pairs in texts hold a place and the string it refers to.
BodyPart AnimCurveChunk(const std::vector<AnimCurve>& curves) {
    using namespace FormLayout::AnimCurveRecord;
    BodyPart part;
    auto& out = part.bytes;
    const auto count = static_cast<uint32_t>(curves.size());
    PutU32(&out, 1);  // the version word
    PutU32(&out, count);
    // The offset table is reserved as zeros before any record, since a record's position is known
    // only once those before it are written. An absent curve keeps its zero.
    out.resize(out.size() + 4 * static_cast<size_t>(count), 0);
    for (uint32_t i = 0; i < count; ++i) {
        const AnimCurve& curve = curves[i];
        if (!curve.present) continue;
        const auto record = static_cast<uint32_t>(out.size());
        part.local.emplace_back(Offsets + 4 * i, record);
        out.resize(out.size() + CurveSize, 0);
        if (!curve.name.empty()) part.texts.emplace_back(record + CurveName, curve.name);
        const auto channels = static_cast<uint32_t>(curve.channels.size());
        // Written through the position, not a kept pointer, because growing the vector can move
        // its bytes.
        std::memcpy(out.data() + record + CurveChannelCount, &channels, 4);
        AppendCurveChannels(&part, curve.channels);
    }
    return part;
}

// Appends at the end of the part, so a caller must have finished the fixed fields of the owning
// record first.
void AppendCurveChannels(BodyPart* part, const std::vector<AnimCurveChannel>& channels) {
    using namespace FormLayout::AnimCurveRecord;
    auto& out = part->bytes;
    for (const AnimCurveChannel& channel : channels) {
        const auto at = static_cast<uint32_t>(out.size());
        out.resize(out.size() + ChannelSize, 0);
        if (!channel.name.empty()) part->texts.emplace_back(at + ChannelName, channel.name);
        const uint32_t words[3] = {static_cast<uint32_t>(channel.type), static_cast<uint32_t>(channel.iterations),
                                   static_cast<uint32_t>(channel.points.size())};
        // Type, iterations and point count are written as three words in a row from ChannelType.
        std::memcpy(out.data() + at + ChannelType, words, sizeof words);
        // Six floats make 24 bytes a point, so two points add 48 bytes after the channel's fixed
        // fields.
        for (const AnimCurvePoint& point : channel.points)
            for (float f : {point.x, point.value, point.inX, point.inY, point.outX, point.outY}) PutF32(&out, f);
    }
}

}  // namespace Pack
