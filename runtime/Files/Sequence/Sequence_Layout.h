// The layout of sequences in the game data file (the SEQN chunk and the
// sequence records sprites embed), read by the sequence reader and written by
// the packing tool. Offsets are absolute from the file's start; a text offset
// of 0 means no text.
//
// The chunk body: a version word, a count, then that many sequence record
// offsets (0 gives the slot a sequence with its defaults).
#pragma once
#include <cstdint>

namespace FormLayout::SequenceRecord {

constexpr uint32_t Version = 0;
constexpr uint32_t Count = 4;
constexpr uint32_t Offsets = 8;
// Sequence record head; the message keyframes follow it, then the track
// count and tracks, the event functions and the moment keyframes.
constexpr uint32_t Name = 0;
constexpr uint32_t LoopMode = 4;
constexpr uint32_t PlaybackSpeed = 8;
constexpr uint32_t PlaybackSpeedType = 12;
constexpr uint32_t Length = 16;
constexpr uint32_t OriginX = 20;
constexpr uint32_t OriginY = 24;
constexpr uint32_t Volume = 28;
constexpr uint32_t MessageKeyframeCount = 32;
constexpr uint32_t HeadSize = 36;
// An event function entry: kind, function name.
constexpr uint32_t EventEntrySize = 8;
// Keyframe header, then its channel records.
constexpr uint32_t KeyFrame = 0;
constexpr uint32_t KeyLength = 4;
constexpr uint32_t KeyStretch = 8;
constexpr uint32_t KeyDisabled = 12;
constexpr uint32_t KeyChannelCount = 16;
constexpr uint32_t KeyHeadSize = 20;
// Track record head, then its modifiers, owned resources, child tracks and,
// for tracks with keyframes, the keyframe list at the next multiple of 4.
constexpr uint32_t TrackTypeName = 0;
constexpr uint32_t TrackName = 4;
constexpr uint32_t TrackSubType = 8;
constexpr uint32_t TrackTraits = 12;
constexpr uint32_t TrackCreation = 16;
constexpr uint32_t TrackModifierCount = 20;
constexpr uint32_t TrackResourceCount = 24;
constexpr uint32_t TrackChildCount = 28;
constexpr uint32_t TrackHeadSize = 32;
// The two characters before every track type name in the file.
constexpr uint32_t TypeNamePrefix = 2;
// The owned resource type of a curve record.
constexpr const char* CurveResource = "ZKAnimCurve";
// Child tracks nest at most this deep.
constexpr int32_t MaxTrackDepth = 64;
// A sprite's sequence block: a word, then a sequence record.
constexpr uint32_t SpriteBlockRecord = 4;

}  // namespace FormLayout::SequenceRecord
