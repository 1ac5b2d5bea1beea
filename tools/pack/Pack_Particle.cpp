// The PSEM and PSYS chunks: a version word, a count, the record offsets,
// then the records, laid out by the particle assets' own record offsets.
#include "Pack_Game.h"

#include "Particle/Particle_Layout.h"

#include <cstring>

namespace Pack {

namespace {

// Overwrites four bytes in place and does not grow the vector, so the record must have been
// reserved first. The assertion rejects a bool, which is why flags go through a conversion to 1u
// or 0u. Floats are stored as their bit pattern.
template <typename T>
void Set(std::vector<uint8_t>* bytes, uint32_t at, T v) {
    static_assert(sizeof(T) == 4);
    std::memcpy(bytes->data() + at, &v, 4);
}

// Version 1, the count and zeroed offsets.
void BeginList(std::vector<uint8_t>* out, uint32_t count) {
    // For three entries this makes 8 + 12 = 20 bytes, so the first record starts at 20. The slot
    // of entry i is at 8 + 4 * i.
    out->resize(8 + 4 * static_cast<size_t>(count), 0);
    Set(out, 0, 1u);
    Set(out, 4, count);
}

}  // namespace

// Records are addressed by their offset r and not by pointer, because each resize may move the
// bytes. The offset slots and name fields stay zero in the bytes; what belongs there is noted in
// part.local and part.texts.
BodyPart ParticleEmitterChunk(const std::vector<ParticleEmitterAsset>& emitters) {
    using namespace FormLayout::ParticleEmitterRecord;
    BodyPart part;
    auto& out = part.bytes;
    const auto count = static_cast<uint32_t>(emitters.size());
    BeginList(&out, count);
    for (uint32_t i = 0; i < count; ++i) {
        const ParticleEmitterAsset& e = emitters[i];
        // An absent emitter gets no record, but its slot remains, as zero, so the emitters after
        // it keep their index.
        if (!e.present) continue;
        const auto r = static_cast<uint32_t>(out.size());
        // Pairs the position of the slot with the start of the record, both counted from the start
        // of this body. It must use r as taken before the resize.
        part.local.emplace_back(8 + 4 * i, r);
        // Reserves the full record zeroed, so any field not set below reads as 0.
        out.resize(out.size() + RecordSize, 0);
        part.texts.emplace_back(r + Name, e.name);
        auto b = [](bool v) { return v ? 1u : 0u; };
        Set(&out, r + Enabled, b(e.enabled));
        Set(&out, r + Mode, e.mode);
        Set(&out, r + Number, e.number);
        Set(&out, r + Relative, b(e.relative));
        Set(&out, r + DelayMin, e.delayMin);
        Set(&out, r + DelayMax, e.delayMax);
        Set(&out, r + DelayUnit, e.delayUnit);
        Set(&out, r + IntervalMin, e.intervalMin);
        Set(&out, r + IntervalMax, e.intervalMax);
        Set(&out, r + IntervalUnit, e.intervalUnit);
        Set(&out, r + Distribution, e.distribution);
        Set(&out, r + Shape, e.shape);
        Set(&out, r + CentreX, e.centreX);
        Set(&out, r + CentreY, e.centreY);
        Set(&out, r + Width, e.width);
        Set(&out, r + Height, e.height);
        Set(&out, r + FormLayout::ParticleEmitterRecord::Sprite, e.sprite);
        Set(&out, r + ParticleShape, e.particleShape);
        Set(&out, r + Frame, e.frame);
        Set(&out, r + Animate, b(e.animate));
        Set(&out, r + Stretch, b(e.stretch));
        Set(&out, r + Random, b(e.random));
        // Three consecutive words, starting at the Colours offset.
        for (uint32_t k = 0; k < 3; ++k) Set(&out, r + Colours + 4 * k, e.colours[k]);
        Set(&out, r + Additive, b(e.additive));
        Set(&out, r + LifeMin, e.lifeMin);
        Set(&out, r + LifeMax, e.lifeMax);
        Set(&out, r + XScale, e.xscale);
        Set(&out, r + YScale, e.yscale);
        // Each of these five properties is a block of four consecutive words. Element k of a block
        // sits 4 * k bytes past its offset, so the blocks fill side by side.
        for (uint32_t k = 0; k < 4; ++k) {
            Set(&out, r + Size + 4 * k, e.size[k]);
            Set(&out, r + SizeChange + 4 * k, e.sizeChange[k]);
            Set(&out, r + Speed + 4 * k, e.speed[k]);
            Set(&out, r + Direction + 4 * k, e.direction[k]);
            Set(&out, r + Orientation + 4 * k, e.orientation[k]);
        }
        Set(&out, r + Gravity, e.gravity);
        Set(&out, r + GravityDirection, e.gravityDirection);
        Set(&out, r + OrientationRelative, b(e.orientationRelative));
        Set(&out, r + DeathType, e.deathType);
        Set(&out, r + DeathNumber, e.deathNumber);
        Set(&out, r + StepType, e.stepType);
        Set(&out, r + StepNumber, e.stepNumber);
    }
    return part;
}

// Unlike emitters, systems have no presence test: each one gets a record and a filled slot. With
// two systems the slots are at 8 and 12 and the first record is at 16.
BodyPart ParticleSystemChunk(const std::vector<ParticleSystemAssetDesc>& systems) {
    using namespace FormLayout::ParticleSystemRecord;
    BodyPart part;
    auto& out = part.bytes;
    const auto count = static_cast<uint32_t>(systems.size());
    BeginList(&out, count);
    for (uint32_t i = 0; i < count; ++i) {
        const ParticleSystemAssetDesc& s = systems[i];
        const auto r = static_cast<uint32_t>(out.size());
        part.local.emplace_back(8 + 4 * i, r);
        // Records vary in length. The Emitters offset doubles as the size of the fixed part, and
        // the list follows it: three emitters take Emitters + 12 bytes.
        out.resize(out.size() + Emitters + 4 * s.emitters.size(), 0);
        part.texts.emplace_back(r + Name, s.name);
        Set(&out, r + XOrigin, s.xorigin);
        Set(&out, r + YOrigin, s.yorigin);
        Set(&out, r + DrawOrder, s.drawOrder);
        Set(&out, r + GlobalSpace, s.globalSpace ? 1u : 0u);
        // Must equal the number of words written at Emitters, as it is the record's one statement
        // of the list's length.
        Set(&out, r + EmitterCount, static_cast<uint32_t>(s.emitters.size()));
        for (size_t k = 0; k < s.emitters.size(); ++k) Set(&out, r + Emitters + 4 * static_cast<uint32_t>(k), s.emitters[k]);
    }
    return part;
}

}  // namespace Pack
