// The layout of particle emitter assets (PSEM) and particle system assets
// (PSYS) in the game data file, read by the particle assets and written by
// the packing tool.
//
// Both chunk bodies start with a version word (not read), a count and that
// many record offsets from the start of the file. An emitter offset of 0
// leaves its slot empty; a system offset of 0 is damage.
#pragma once
#include <cstdint>

namespace FormLayout::ParticleEmitterRecord {

constexpr uint32_t Name = 0;  // text offset
constexpr uint32_t Enabled = 4, Mode = 8, Number = 12, Relative = 16;
constexpr uint32_t DelayMin = 20, DelayMax = 24, DelayUnit = 28;
constexpr uint32_t IntervalMin = 32, IntervalMax = 36, IntervalUnit = 40;
constexpr uint32_t Distribution = 44, Shape = 48;
constexpr uint32_t CentreX = 52, CentreY = 56, Width = 60, Height = 64;  // 68: not read
constexpr uint32_t Sprite = 72, ParticleShape = 76, Frame = 80, Animate = 84, Stretch = 88, Random = 92;
constexpr uint32_t Colours = 96;  // three u32, alpha byte on top
constexpr uint32_t Additive = 108, LifeMin = 112, LifeMax = 116, XScale = 120, YScale = 124;
constexpr uint32_t Size = 128;        // x min, x max, y min, y max
constexpr uint32_t SizeChange = 144;  // x incr, y incr, x wiggle, y wiggle
constexpr uint32_t Speed = 160;       // min, max, incr, wiggle
constexpr uint32_t Gravity = 176, GravityDirection = 180;
constexpr uint32_t Direction = 184, Orientation = 200, OrientationRelative = 216;
constexpr uint32_t DeathType = 220, DeathNumber = 224, StepType = 228, StepNumber = 232;
constexpr uint32_t RecordSize = 236;

}  // namespace FormLayout::ParticleEmitterRecord

namespace FormLayout::ParticleSystemRecord {

constexpr uint32_t Name = 0, XOrigin = 4, YOrigin = 8, DrawOrder = 12, GlobalSpace = 16, EmitterCount = 20;
constexpr uint32_t Emitters = 24;  // EmitterCount x i32 emitter asset index

}  // namespace FormLayout::ParticleSystemRecord
