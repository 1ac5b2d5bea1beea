// The layout of object records (OBJT) in the game data file, read by the
// object table and written by the packing tool.
//
// The chunk body is an offset list: a count, then that many record offsets
// (0 leaves the index without an object). All fields are 32-bit
// little-endian; offsets are from the start of the file.
#pragma once
#include <cstdint>

namespace FormLayout::Objt {

constexpr uint32_t Name = 0;  // text offset, 0 = none
// When bits 28-30 are clear, bit 31 of the stored sprite index is dropped.
constexpr uint32_t SpriteIndex = 4;
constexpr uint32_t Visible = 8;
constexpr uint32_t Managed = 12;
constexpr uint32_t Solid = 16;
constexpr uint32_t Depth = 20;
constexpr uint32_t Persistent = 24;
constexpr uint32_t ParentIndex = 28;
constexpr uint32_t MaskIndex = 32;
// Before version 6 the event table follows here.
constexpr uint32_t OldEventTable = 36;

// Version 6 and later: the physics block.
constexpr int32_t kPhysicsVersion = 6;
constexpr uint32_t UsesPhysics = 36;
constexpr uint32_t Sensor = 40;
constexpr uint32_t CollisionShape = 44;
constexpr uint32_t Density = 48;
constexpr uint32_t Restitution = 52;
constexpr uint32_t CollisionGroup = 56;
constexpr uint32_t LinearDamping = 60;
constexpr uint32_t AngularDamping = 64;
constexpr uint32_t VertexCount = 68;
// Versions 6 to 8: the vertices follow here.
constexpr uint32_t OldVertices = 72;
// Version 9 and later.
constexpr int32_t kMaterialVersion = 9;
constexpr uint32_t Friction = 72;
constexpr uint32_t Awake = 76;
constexpr uint32_t Kinematic = 80;
constexpr uint32_t Vertices = 84;
constexpr uint32_t VertexSize = 8;  // float x, float y

// Without the material fields.
constexpr float kDefaultFriction = 0.2f;

// The event table after the physics block: a count T of event types and T
// offsets; entry t is an offset list of the events of type t. An event
// entry is its subtype followed by its action list (a count and action
// record offsets). Only the first action's code index is used.
constexpr uint32_t EventSubtype = 0;
constexpr uint32_t EventActions = 4;
constexpr uint32_t ActionCodeIndex = 32;  // int32, -1 = no code
constexpr uint32_t ActionRecordSize = 36;

// The offset of the event table for a data-file version and vertex count.
constexpr uint64_t EventTableOffset(int32_t version, uint32_t vertexCount) {
    return version < kPhysicsVersion    ? OldEventTable
           : version < kMaterialVersion ? OldVertices + uint64_t{VertexSize} * vertexCount
                                        : Vertices + uint64_t{VertexSize} * vertexCount;
}

}  // namespace FormLayout::Objt
