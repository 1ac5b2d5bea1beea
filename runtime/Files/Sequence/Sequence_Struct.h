// Plain script structs, and the property tables of the sequence module's
// script classes.
#pragma once
#include <cstdint>

struct RValue;
struct NativeMethodRow;

// Makes the object held by the value a plain script struct: alive, class
// "Object", the shared "___struct___" prototype.
void InitPlainStruct(RValue* value);
// Shutdown: forgets the shared prototype, so that the next use makes a new one.
void Struct_ForgetPrototype();

// Rows of the classes: sequences, tracks by type (clip masks and parametric
// tracks have rows of their own), keyframes, keyframe data by type.
const NativeMethodRow* SequenceStruct_SequenceRows(int32_t* count);
const NativeMethodRow* SequenceStruct_TrackRows(int32_t type, int32_t* count);
const NativeMethodRow* SequenceStruct_KeyframeRows(int32_t* count);
const NativeMethodRow* SequenceStruct_DataRows(int32_t type, int32_t* count);
