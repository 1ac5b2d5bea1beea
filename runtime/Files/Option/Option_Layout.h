// The options chunk (OPTN) in its current layout: the byte offsets the packer
// writes and Option_Load reads. The old layout (one word per option, fixed
// part of OldFixed bytes) is only read; Option_Main.cpp holds its offsets.
#pragma once
#include <cstdint>

namespace OptionLayout {

constexpr uint32_t LayoutWord = 0;     // i32, negative in the current layout
constexpr uint32_t Version = 4;        // u32, LayoutVersion
constexpr uint32_t Flags = 8;          // u64 flag word (the runtime reads its low half)
constexpr uint32_t Scale = 16;         // i32
constexpr uint32_t WindowColour = 20;  // u32
constexpr uint32_t Word36 = 36;        // i32, stored only
constexpr uint32_t Word40 = 40;        // i32, stored only
constexpr uint32_t Address52 = 52;     // u32 offset into the image, stored only
constexpr uint32_t Switch56 = 56;      // u32, stored only as 0 or 1
constexpr uint32_t ConstantCount = 60;  // u32, the last word of the fixed part
constexpr uint32_t Fixed = 64;         // the fixed part; the constants follow it
constexpr uint32_t LayoutVersion = 2;
// A constant: the offsets of its name and value texts.
constexpr uint32_t ConstantSize = 8;
constexpr uint32_t OldFixed = 144;

}  // namespace OptionLayout
