// The layout of animation curves in the game data file (the ACRV chunk and
// the records embedded in sequences), read by the curve table and written by
// the packing tool. Offsets are absolute from the file's start; a name offset
// of 0 means no name.
//
// The chunk body: a version word, a count, then that many curve record
// offsets (0 leaves the position without a curve).
#pragma once
#include <cstdint>

namespace FormLayout::AnimCurveRecord {

constexpr uint32_t Version = 0;
constexpr uint32_t Count = 4;
constexpr uint32_t Offsets = 8;
// Curve record, then its channels back to back.
constexpr uint32_t CurveName = 0;
constexpr uint32_t CurveChannelCount = 8;
constexpr uint32_t CurveSize = 12;
// Embedded record (no name), then its channels.
constexpr uint32_t EmbeddedChannelCount = 4;
constexpr uint32_t EmbeddedSize = 8;
// Channel record, then its points back to back.
constexpr uint32_t ChannelName = 0;
constexpr uint32_t ChannelType = 4;
constexpr uint32_t ChannelIterations = 8;
constexpr uint32_t ChannelPointCount = 12;
constexpr uint32_t ChannelSize = 16;
// Point: f32 x, value, in-handle x and y, out-handle x and y.
constexpr uint32_t PointSize = 24;

}  // namespace FormLayout::AnimCurveRecord
