// The record and playback files of `-record` and `-playback`: one fixed
// frame record per input update, written after the live step or read in its
// place.
//
// Sections: frame records; the files.
#include "IO/IO_MainRecord.h"

#include "Base/Debug_Console.h"
#include "IO/IO_Main.h"
#include "Base/Run_Options.h"

#include <cstdio>
#include <cstring>

// ---------------------------------------------------------------------------
// Frame records

namespace {

void PutU32(uint8_t* at, uint32_t v) {
    at[0] = static_cast<uint8_t>(v);
    at[1] = static_cast<uint8_t>(v >> 8);
    at[2] = static_cast<uint8_t>(v >> 16);
    at[3] = static_cast<uint8_t>(v >> 24);
}
uint32_t GetU32(const uint8_t* at) {
    return static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 | static_cast<uint32_t>(at[2]) << 16 |
           static_cast<uint32_t>(at[3]) << 24;
}
int32_t GetS32(const uint8_t* at) { return static_cast<int32_t>(GetU32(at)); }

// The first frame of a playback sets every field.
bool s_firstPlayedFrame = true;
// The text length of the frame played before: a codeless key shows in a
// frame only as a change of the text.
int32_t s_playedLength = 0;

bool IsCodePoint(uint32_t c) { return c <= 0x10FFFF && !(c >= 0xD800 && c <= 0xDFFF); }
int32_t ButtonOrZero(int32_t button) { return button >= 0 && button <= IO_BUTTON_COUNT ? button : 0; }

void PutBytes(uint8_t* at, const uint8_t* from, size_t n) {
    for (size_t i = 0; i < n; ++i) at[i] = from[i] ? 1 : 0;
}
void GetBytes(uint8_t* to, const uint8_t* at, size_t n) {
    for (size_t i = 0; i < n; ++i) to[i] = at[i] ? 1 : 0;
}

}  // namespace

void IO_EncodeRecordFrame(uint8_t frame[IO_RECORD_FRAME_SIZE]) {
    const InputState& s = IO_State;
    std::memset(frame, 0, IO_RECORD_FRAME_SIZE);
    PutU32(frame + IO_REC_LAST_CHAR, s.lastChar);
    for (int32_t i = 0; i <= IO_TEXT_MAX; ++i) PutU32(frame + IO_REC_TEXT + 4 * i, s.keyboardText[i]);
    PutU32(frame + IO_REC_LAST_KEY, static_cast<uint32_t>(s.lastKey));
    PutU32(frame + IO_REC_CURRENT_KEY, static_cast<uint32_t>(s.currentKey));
    PutBytes(frame + IO_REC_KEYS_HELD, s.keyDown, IO_KEY_COUNT);
    PutBytes(frame + IO_REC_KEYS_RELEASED, s.keyReleased, IO_KEY_COUNT);
    PutBytes(frame + IO_REC_KEYS_PRESSED, s.keyPressed, IO_KEY_COUNT);
    for (int32_t d = 0; d < IO_DEVICE_COUNT; ++d) {
        PutU32(frame + IO_REC_LAST_BUTTON + 4 * d, static_cast<uint32_t>(s.lastButton[d]));
        PutU32(frame + IO_REC_CURRENT_BUTTON + 4 * d, static_cast<uint32_t>(s.currentButton[d]));
    }
    PutBytes(frame + IO_REC_BUTTONS_HELD, &s.buttonDown[0][0], IO_DEVICE_COUNT * IO_BUTTON_COUNT);
    PutBytes(frame + IO_REC_BUTTONS_RELEASED, &s.buttonReleased[0][0], IO_DEVICE_COUNT * IO_BUTTON_COUNT);
    PutBytes(frame + IO_REC_BUTTONS_PRESSED, &s.buttonPressed[0][0], IO_DEVICE_COUNT * IO_BUTTON_COUNT);
    PutBytes(frame + IO_REC_WHEEL_UP, s.wheelUp, IO_DEVICE_COUNT);
    PutBytes(frame + IO_REC_WHEEL_DOWN, s.wheelDown, IO_DEVICE_COUNT);
    PutU32(frame + IO_REC_MOUSE_X, static_cast<uint32_t>(s.mouseX));
    PutU32(frame + IO_REC_MOUSE_Y, static_cast<uint32_t>(s.mouseY));
}

void IO_DecodeRecordFrame(const uint8_t frame[IO_RECORD_FRAME_SIZE]) {
    InputState& s = IO_State;
    int32_t n = 0;
    for (int32_t i = 0; i < IO_TEXT_MAX; ++i) {
        const uint32_t c = GetU32(frame + IO_REC_TEXT + 4 * i);
        if (c == 0) break;
        if (IsCodePoint(c)) s.keyboardText[n++] = c;
    }
    s.keyboardText[n] = 0;
    // The working text follows, so live typing resumes from what was played.
    std::memcpy(s.workingText, s.keyboardText, sizeof s.workingText);
    s.workingLength = n;
    s.currentKey = GetS32(frame + IO_REC_CURRENT_KEY);
    GetBytes(s.keyDown, frame + IO_REC_KEYS_HELD, IO_KEY_COUNT);
    GetBytes(s.keyReleased, frame + IO_REC_KEYS_RELEASED, IO_KEY_COUNT);
    GetBytes(s.keyPressed, frame + IO_REC_KEYS_PRESSED, IO_KEY_COUNT);
    for (int32_t d = 0; d < IO_DEVICE_COUNT; ++d) {
        s.lastButton[d] = ButtonOrZero(GetS32(frame + IO_REC_LAST_BUTTON + 4 * d));
        s.currentButton[d] = ButtonOrZero(GetS32(frame + IO_REC_CURRENT_BUTTON + 4 * d));
    }
    GetBytes(&s.buttonDown[0][0], frame + IO_REC_BUTTONS_HELD, IO_DEVICE_COUNT * IO_BUTTON_COUNT);
    GetBytes(&s.buttonReleased[0][0], frame + IO_REC_BUTTONS_RELEASED, IO_DEVICE_COUNT * IO_BUTTON_COUNT);
    GetBytes(&s.buttonPressed[0][0], frame + IO_REC_BUTTONS_PRESSED, IO_DEVICE_COUNT * IO_BUTTON_COUNT);
    GetBytes(s.wheelUp, frame + IO_REC_WHEEL_UP, IO_DEVICE_COUNT);
    GetBytes(s.wheelDown, frame + IO_REC_WHEEL_DOWN, IO_DEVICE_COUNT);
    // As live, the last key changes only in a frame where a key went down,
    // the last character in one where a key went down or up (or the text
    // changed, as a codeless key does): between strokes the game's own write
    // (-1 to consume a press) stands, instead of the last stroke coming back
    // every frame.
    bool pressed = s_firstPlayedFrame, edge = s_firstPlayedFrame || n != s_playedLength;
    for (int32_t k = 0; k < IO_KEY_COUNT; ++k) {
        pressed = pressed || s.keyPressed[k];
        edge = edge || s.keyPressed[k] || s.keyReleased[k];
    }
    s_firstPlayedFrame = false;
    s_playedLength = n;
    if (edge) {
        const uint32_t lastChar = GetU32(frame + IO_REC_LAST_CHAR);
        s.lastChar = IsCodePoint(lastChar) ? lastChar : 0;
    }
    if (pressed) s.lastKey = GetS32(frame + IO_REC_LAST_KEY);
    s.mouseX = GetS32(frame + IO_REC_MOUSE_X);
    s.mouseY = GetS32(frame + IO_REC_MOUSE_Y);
    // The record keeps only the mouse position; device 0 is the mouse, and
    // the room mapping and the gestures read the device's position.
    s.deviceX[0] = s.mouseX;
    s.deviceY[0] = s.mouseY;
}

// ---------------------------------------------------------------------------
// The files

namespace {

struct RecordFiles {
    FILE* file = nullptr;
    bool playback = false;     // the playback option: live input stays off
    bool record = false;       // the record option (off when playback is on)
    int64_t frames = 0;        // whole frames in the playback file
    int64_t framesRead = 0;
    bool writeFailed = false;
};
RecordFiles s_files;

}  // namespace

void IO_OpenRecordOrPlayback() {
    IO_CloseRecordOrPlayback();
    const RunnerOptions& o = g_RunnerOptions;
    s_files = RecordFiles{};
    s_firstPlayedFrame = true;
    s_playedLength = 0;
    s_files.playback = o.playback;
    s_files.record = o.record && !o.playback;
    // Each option keeps its own file name: `-record a -playback b` plays b
    // back and records nothing.
    if (s_files.playback && o.playbackFile != nullptr) {
        s_files.file = std::fopen(o.playbackFile, "rb");
        if (s_files.file == nullptr) {
            LogConsole.Output("Unable to open input playback file %s\n", o.playbackFile);
            return;
        }
        std::setvbuf(s_files.file, nullptr, _IONBF, 0);
        long size = -1;
        if (std::fseek(s_files.file, 0, SEEK_END) == 0) size = std::ftell(s_files.file);
        std::fseek(s_files.file, 0, SEEK_SET);
        if (size < 0) size = 0;
        s_files.frames = size / IO_RECORD_FRAME_SIZE;
        const long tail = size % IO_RECORD_FRAME_SIZE;
        if (tail != 0)
            LogConsole.Output(
                "Input playback file %s is damaged: %ld bytes are not whole %d-byte frames; the last %ld bytes are "
                "ignored\n",
                o.playbackFile, size, IO_RECORD_FRAME_SIZE, tail);
    } else if (s_files.record && o.recordFile != nullptr) {
        s_files.file = std::fopen(o.recordFile, "w+b");
        if (s_files.file == nullptr) {
            LogConsole.Output("Unable to create input record file %s\n", o.recordFile);
            return;
        }
        std::setvbuf(s_files.file, nullptr, _IONBF, 0);
    }
}

void IO_CloseRecordOrPlayback() {
    if (s_files.file != nullptr) std::fclose(s_files.file);
    s_files.file = nullptr;
}

bool IO_PlaybackOn() { return s_files.playback; }

void IO_PlaybackReadFrame() {
    if (s_files.file == nullptr || s_files.framesRead >= s_files.frames) return;
    uint8_t frame[IO_RECORD_FRAME_SIZE];
    if (std::fread(frame, 1, sizeof frame, s_files.file) != sizeof frame) {
        // Shorter than it was at open: the rest is gone.
        s_files.frames = s_files.framesRead;
        return;
    }
    ++s_files.framesRead;
    IO_DecodeRecordFrame(frame);
}

void IO_RecordFrame() {
    if (!s_files.record || s_files.file == nullptr || s_files.writeFailed) return;
    uint8_t frame[IO_RECORD_FRAME_SIZE];
    IO_EncodeRecordFrame(frame);
    if (std::fwrite(frame, 1, sizeof frame, s_files.file) != sizeof frame || std::fflush(s_files.file) != 0) {
        s_files.writeFailed = true;
        LogConsole.Output("Unable to write the input record file; recording stops\n");
    }
}

void IO_RecordPlaybackStep() {}
