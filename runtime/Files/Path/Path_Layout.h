// The layout of path records (PATH) in the game data file, read by the path
// table and written by the packing tool.
//
// The chunk body is an offset list: a count, then that many record offsets
// (0 leaves the index without a path). Offsets are from the start of the file.
#pragma once
#include <cstdint>

namespace FormLayout::PathRecord {

constexpr uint32_t Name = 0;       // text offset
constexpr uint32_t Kind = 4;       // i32, 0 straight, 1 smooth
constexpr uint32_t Closed = 8;     // nonzero = closed
constexpr uint32_t Precision = 12; // i32
constexpr uint32_t PointCount = 16;
constexpr uint32_t Points = 20;    // PointCount x {f32 x, f32 y, f32 speed}
constexpr uint32_t PointSize = 12;

// A precision beyond this could make a smooth piece split into billions of
// points; the reader refuses it as damage.
constexpr int32_t kMaxFilePrecision = 16;

}  // namespace FormLayout::PathRecord
