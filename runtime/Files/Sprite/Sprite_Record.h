// The SPRT record of the game data file: the common head and where a
// record's frame list and blocks lie. Offsets in a record are from its start.
#pragma once
#include <cstdint>

namespace SprtRecord {
constexpr uint32_t Name = 0;
constexpr uint32_t Width = 4;
constexpr uint32_t Height = 8;
constexpr uint32_t BBoxLeft = 12;
constexpr uint32_t BBoxRight = 16;
constexpr uint32_t BBoxBottom = 20;
constexpr uint32_t BBoxTop = 24;
constexpr uint32_t Transparent = 28;
constexpr uint32_t Smooth = 32;
constexpr uint32_t Preload = 36;
constexpr uint32_t BBoxMode = 40;
constexpr uint32_t CollisionKind = 44;
constexpr uint32_t XOrigin = 48;
constexpr uint32_t YOrigin = 52;
constexpr uint32_t FrameCount = 56;  // -1: the versioned layout
constexpr uint32_t HeadSize = 60;
// The versioned layout.
constexpr uint32_t Version = 60;
constexpr uint32_t Type = 64;
constexpr uint32_t PlaybackSpeed = 68;
constexpr uint32_t PlaybackSpeedType = 72;
constexpr uint32_t SequenceOffset = 76;   // version 2 and later
constexpr uint32_t NineSliceOffset = 80;  // version 3 and later
constexpr uint32_t NineSliceSize = 40;
constexpr uint32_t PageRecordSize = 12;   // skeleton page records
}  // namespace SprtRecord

// Where the parts of a record lie, read from its head (the head must be in
// range; the reader checks the rest before it uses any of it).
struct SprtLayout {
    bool versioned = false;
    uint32_t version = 0;
    int32_t type = 0;
    uint32_t data = 0;        // the type-specific data
    uint32_t entries = 0;     // the entry offsets (type 0, 1 with format 8+, 2)
    uint32_t frameCount = 0;  // entries at entries
    uint32_t sequence = 0;    // absolute block offsets; 0 none
    uint32_t nineSlice = 0;
};

// Reads the layout; the words it needs past the head are in range when the
// chunk checker has passed the record.
SprtLayout SprtRecord_Layout(const uint8_t* record);
