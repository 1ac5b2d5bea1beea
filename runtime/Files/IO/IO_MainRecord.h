// Input recording and playback, two independent ways:
//
// - the record and playback files named by `-record` and `-playback`: one
//   fixed 5146-byte frame per input update, no header, little-endian; the
//   playback file replaces live input entirely;
// - the script recorder: a recording of chosen pointer devices and the
//   keyboard with the random generator's state, kept in an engine buffer,
//   saved compressed to the save area and played back over live input.
//
// Main thread only.
#pragma once
#include <cstdint>

// ---- the record and playback files

constexpr int32_t IO_RECORD_FRAME_SIZE = 5146;
// Byte offsets of a frame's fields.
enum IORecordOffset : int32_t {
    IO_REC_LAST_CHAR = 0,
    IO_REC_TEXT = 4,             // 1025 code points
    IO_REC_LAST_KEY = 4104,
    IO_REC_CURRENT_KEY = 4108,
    IO_REC_KEYS_HELD = 4112,
    IO_REC_KEYS_RELEASED = 4368,
    IO_REC_KEYS_PRESSED = 4624,
    IO_REC_LAST_BUTTON = 4880,   // 10 x 32-bit
    IO_REC_CURRENT_BUTTON = 4920,
    IO_REC_BUTTONS_HELD = 4960,  // device x 5 + (button - 1)
    IO_REC_BUTTONS_RELEASED = 5010,
    IO_REC_BUTTONS_PRESSED = 5060,
    IO_REC_WHEEL_UP = 5110,
    IO_REC_WHEEL_DOWN = 5120,
    // Eight reserved bytes, written as zeros and ignored on read: the
    // codeless-key flags are not recorded.
    IO_REC_RESERVED = 5130,
    IO_REC_MOUSE_X = 5138,
    IO_REC_MOUSE_Y = 5142,
};

// The input state into one frame record, and a frame record into the state.
// Reading never trusts the record: the text is cut at 1024 code points and
// terminated, code points outside Unicode are dropped, buttons outside 0..5
// read as 0, and table bytes as 0 or 1. The last and current key are taken
// as recorded (a game may set -1, a view a code point). Device 0's position
// becomes the recorded mouse position.
void IO_EncodeRecordFrame(uint8_t frame[IO_RECORD_FRAME_SIZE]);
void IO_DecodeRecordFrame(const uint8_t frame[IO_RECORD_FRAME_SIZE]);

// ---- the script recorder

constexpr int32_t INPUT_RECORDING_VERSION = 20817;
// Flags of a recording.
enum : int32_t {
    INPUT_RECORD_DEVICE0 = 1,
    INPUT_RECORD_ALL_DEVICES = 2,
    INPUT_RECORD_KEYBOARD = 4,
};
// Values a frame holds per recorded device, and for the keyboard.
constexpr int32_t INPUT_RECORD_DEVICE_VALUES = 21;
constexpr int32_t INPUT_RECORD_KEYBOARD_VALUES = 773;

// Each logs to the console and returns nothing a script sees.
void InputRecorder_StartRecording(int32_t flags);
void InputRecorder_SaveRecording(const char* name);
// False, with a message and nothing restored, when the file is missing,
// cannot be inflated, has another version, a short header or a generator
// index outside 0..15; no play buffer is kept then.
bool InputRecorder_Load(const char* name);
void InputRecorder_StartPlayback();
void InputRecorder_RecordFrame();
void InputRecorder_PlayFrame();
bool InputRecorder_IsRecording();
bool InputRecorder_IsPlayingBack();
// Deletes both buffers and goes idle (the game's end).
void InputRecorder_Reset();
// Values of one frame for the flags.
int32_t InputRecorder_FrameValues(int32_t flags);

// The three built-ins: input_recording_start(flags),
// input_recording_save(name), input_recording_play(name).
void InputRecorder_RegisterBuiltins();

// Opens the record or playback file the command line names; closes it.
void IO_OpenRecordOrPlayback();
void IO_CloseRecordOrPlayback();
// Whether input is played back from a file instead of read live.
bool IO_PlaybackOn();
// Overwrites the state with the next frame of the playback file.
void IO_PlaybackReadFrame();
// Appends this frame to the record file when recording.
void IO_RecordFrame();
// The script-driven recorder's frame (record buffer or playback).
void IO_RecorderFrame();
// Input is recorded and played back inside IO_Update, so nothing is left for
// the step after the frame body: it stays empty and no frame is written twice.
void IO_RecordPlaybackStep();
