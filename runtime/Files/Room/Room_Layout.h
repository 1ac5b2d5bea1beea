// The layout of room records (ROOM) and their layer records in the game data
// file, read by the room table and written by the packing tool.
//
// The chunk body is an offset list: a count, then that many record offsets
// (0 leaves the index without a room). Fields are 32-bit little-endian;
// offsets are from the start of the file; a list is a count followed by
// that many record offsets.
#pragma once
#include <cstdint>

namespace FormLayout::Room {

constexpr uint32_t Name = 0;
constexpr uint32_t Caption = 4;
constexpr uint32_t Width = 8;
constexpr uint32_t Height = 12;
constexpr uint32_t Speed = 16;
constexpr uint32_t Persistent = 20;
constexpr uint32_t Colour = 24;
constexpr uint32_t ShowColour = 28;
constexpr uint32_t CreationCode = 32;
// Bit 0 enable views, bit 1 clear view background, bit 2 do not clear the
// display buffer; bits 16-31 the record version.
constexpr uint32_t Flags = 36;
constexpr uint32_t Backgrounds = 40;
constexpr uint32_t Views = 44;
constexpr uint32_t Instances = 48;
constexpr uint32_t Tiles = 52;
constexpr uint32_t PhysicsWorld = 56;  // data-file version 6 and later
constexpr uint32_t GravityX = 76;
constexpr uint32_t GravityY = 80;
constexpr uint32_t PixelsToMetres = 84;
constexpr uint32_t Layers = 88;     // record version 2 and later
constexpr uint32_t Sequences = 92;  // record version 3 and later
constexpr uint32_t RecordSize = 96;

constexpr uint32_t kFlagEnableViews = 1u;
constexpr uint32_t kFlagClearViewBackground = 2u;
constexpr uint32_t kFlagKeepDisplayBuffer = 4u;
constexpr int32_t kPhysicsVersion = 6;
constexpr int32_t kLayersRecordVersion = 2;
constexpr int32_t kSequencesRecordVersion = 3;
constexpr int32_t kMaxViews = 8;

// View record.
constexpr uint32_t ViewVisible = 0;
constexpr uint32_t ViewX = 4;  // view x, y, width, height, then port x, y, width, height
constexpr uint32_t PortX = 20;
constexpr uint32_t BorderH = 36;  // border h, border v, speed h, speed v
constexpr uint32_t ViewFollow = 52;
constexpr uint32_t ViewRecordSize = 56;

// Instance record (used in place; the two code fields are rewritten to
// code-table slots at load).
constexpr uint32_t InstX = 0;
constexpr uint32_t InstY = 4;
constexpr uint32_t InstObject = 8;
constexpr uint32_t InstId = 12;
constexpr uint32_t InstCreationCode = 16;
constexpr uint32_t InstXScale = 20;
constexpr uint32_t InstYScale = 24;
constexpr uint32_t InstImageSpeed = 28;
constexpr uint32_t InstImageIndex = 32;
constexpr uint32_t InstColour = 36;
constexpr uint32_t InstAngle = 40;
constexpr uint32_t InstPreCreationCode = 44;
constexpr uint32_t InstRecordSize = 48;

}  // namespace FormLayout::Room

namespace FormLayout::RoomLayer {

constexpr uint32_t Name = 0;
constexpr uint32_t Id = 4;
constexpr uint32_t Type = 8;
constexpr uint32_t Depth = 12;
constexpr uint32_t X = 16;
constexpr uint32_t Y = 20;
constexpr uint32_t HSpeed = 24;
constexpr uint32_t VSpeed = 28;
constexpr uint32_t Visible = 32;
constexpr uint32_t EffectEnabled = 36;
constexpr uint32_t EffectType = 40;
constexpr uint32_t PropertyCount = 44;
constexpr uint32_t Properties = 48;
constexpr uint32_t PropertySize = 12;  // s32 kind, text name, text value

// Layer types.
constexpr int32_t kBackground = 1;
constexpr int32_t kInstances = 2;
constexpr int32_t kAssets = 3;
constexpr int32_t kTilemap = 4;
constexpr int32_t kNone = 5;
constexpr int32_t kEffect = 6;

// Property kinds.
constexpr int32_t kPropertyNumber = 0;
constexpr int32_t kPropertyColour = 1;
constexpr int32_t kPropertyText = 2;

constexpr uint32_t BackgroundSize = 40;
constexpr uint32_t AssetListsSize = 16;  // tiles, sprites, sequences, particle systems
constexpr uint32_t TileRecordSize = 48;
constexpr uint32_t SpriteRecordSize = 44;
constexpr uint32_t SequenceRecordSize = 44;
constexpr uint32_t ParticleRecordSize = 32;
constexpr uint32_t TilemapHeaderSize = 12;  // tileset, width, height; the runs follow

// A run header with this bit repeats one cell (low 7 bits + 1) times;
// otherwise it is followed by that many literal cells.
constexpr uint8_t kRunRepeat = 0x80;

}  // namespace FormLayout::RoomLayer
