// Sequence assets: a named span of frames holding a tree of tracks, its
// message-event and moment keyframes and the functions bound to its events;
// the table of sequence assets; the readers of the SEQN chunk and of the
// sequence records sprites embed; and the playback-mode rule for a head.
#pragma once
#include "Sequence/Sequence_Keyframe.h"

#include <cstdint>
#include <string>
#include <vector>

class SequenceTrack;

// Playback modes.
constexpr int32_t SEQ_PLAY_ONCE = 0;
constexpr int32_t SEQ_PLAY_LOOP = 1;
constexpr int32_t SEQ_PLAY_PINGPONG = 2;

// Event kinds of the event function table, 0 create to 6 async system.
constexpr int32_t SEQ_EVENT_KIND_COUNT = 7;

class CSequence : public SequenceBaseObject {
public:
    CSequence();
    bool Mark(uint32_t* bitmap, int32_t bitCount) override;
    // Puts the track at the head of the top-level list.
    void AddTrack(SequenceTrack* track);

    int32_t m_index = -1;
    std::string m_name;
    bool m_named = false;
    int32_t m_loopmode = SEQ_PLAY_ONCE;
    float m_playbackSpeed = 30.0f;
    int32_t m_playbackSpeedType = 0;
    float m_length = 0.0f;
    float m_xorigin = 0.0f, m_yorigin = 0.0f;
    float m_volume = 1.0f;
    bool m_fromDataFile = false;
    SequenceKeyframeStore* m_messageEventKeyframes;
    SequenceKeyframeStore* m_momentKeyframes;
    SequenceTrack* m_trackHead = nullptr;  // the last track of the data file
    SequenceTrack* m_trackTail = nullptr;
    int32_t m_namedEventCount = 0;
    SeqIntMap<int32_t> m_eventFunctions{8};  // event kind -> function id
};

// The sequence table: a sequence's index is its slot; a free slot is null.
// Sequences in the table are collector roots.
namespace SequenceAssets {
// A new sequence with its defaults in the first free slot (the table
// doubles when full).
CSequence* CreateSequence();
bool SequenceExists(int32_t index);
const char* GetSequenceName(int32_t index);
int32_t FindSequenceIndex(const char* name);
CSequence* FindSequence(const char* name);
// Appends the index of every live sequence in index order.
void ListSequences(std::vector<int32_t>* out);
// The loader's placement: the table holds count slots, the sequence goes in
// its slot as one read from the data file.
void PlaceLoaded(CSequence* sequence, int32_t index, int32_t count);
// Takes the sequence out of its slot and releases it to the collector.
void FreeSequence(CSequence* sequence);
// Empties the table (game end, a new data file).
void FreeAll();
int32_t Capacity();
int32_t DataFileCount();
}  // namespace SequenceAssets

// The SEQN chunk: every record in the slot of its position. Damage fails the
// load with one message naming the sequence and the track, and nothing of
// the chunk is kept.
bool Sequence_Load(uint8_t* body, uint32_t size, uint8_t* fileBase);
// Fills a sequence from one record at an offset of the data file; false
// (reported through GameFile_Error, naming what) on damage.
bool Sequence_ReadRecord(CSequence* sequence, uint32_t offset, const char* what);
// Binds event functions and moment functions once every script is known.
bool Sequence_Prepare();

// Applies the playback mode to a head: one-shot clamps, loop wraps, ping-pong
// bounces. With a length of 0 or less every mode keeps the head at 0.
void Sequence_WrapHeadPosition(const CSequence* sequence, float* head, float* direction, bool* finished,
                               bool* wrapped);
