// The layout of time-line records (TMLN) in the game data file, read by the
// time-line table and written by the packing tool.
//
// The chunk body is an offset list: a count, then that many record offsets
// (0 leaves the index without a time line). A moment's action list has the
// form of an object event's (a count and action record offsets; only the
// first action's code index is used).
#pragma once
#include <cstdint>

namespace FormLayout::TimelineRecord {

constexpr uint32_t Name = 0;         // text offset
constexpr uint32_t MomentCount = 4;  // i32
constexpr uint32_t Moments = 8;      // MomentCount x {i32 step, u32 action list offset}
constexpr uint32_t MomentStep = 0;
constexpr uint32_t MomentActions = 4;
constexpr uint32_t MomentSize = 8;

}  // namespace FormLayout::TimelineRecord
