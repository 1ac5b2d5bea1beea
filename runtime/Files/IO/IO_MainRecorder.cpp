// The script recorder: a recording of chosen pointer devices and the keyboard
// kept in an engine buffer with the random generator's state at its start,
// saved compressed to the save area, and played back over live input so that
// the same game code runs the same way again.
//
// Sections: the recorder; frames; start, save and load; the built-ins.
#include "IO/IO_MainRecord.h"

#include "Buffer/Buffer_Manager.h"
#include "Buffer/IBuffer.h"
#include "Code/Code_Function.h"
#include "Code/Code_FunctionArgs.h"
#include "Code/Code_Main.h"
#include "Code/Code_MainConvert.h"
#include "Base/Debug_Console.h"
#include "Base/Random.h"
#include "IO/IO_Main.h"
#include "Base/LoadSave.h"
#include "MemoryManager.h"
#include "Base/Run_Async.h"
#include "Support/Support_Data_StructuresMap.h"

#include <cstring>

// ---------------------------------------------------------------------------
// The recorder

namespace {

// Event number handed to PostAsyncEvent when a playback runs out of frames.
constexpr int32_t kAsyncSystemEvent = 75;
// The header's values before the text: version, seed, index, 16 state
// words, reserved, frame count, flags.
constexpr int32_t kHeaderValues = 22;

// The recorder is idle, recording or playing back: each start function refuses while either flag
// is set, so the two flags are not set together. Buffers are held by index, with -1 for none. The
// recorder owns the text and frees it through MemoryManager. The frame count and flags serve both
// directions, set by a recording's start or by a load.
struct InputRecorder {
    char* text = nullptr;        // the last loaded recording's text, written into new ones
    int32_t recordBuffer = -1;
    int32_t playBuffer = -1;
    int32_t frameCount = 0;
    // Byte position of the header's frame count in the record buffer; the count is known only at
    // the save, which writes it there.
    int32_t frameCountPosition = 0;
    // Size in bytes of the decompressed recording, the limit PlayFrame measures the remaining
    // frames against.
    int32_t playSize = 0;
    int32_t flags = 0;
    bool playingBack = false;
    bool recording = false;
};
InputRecorder s_recorder;

// The all-devices flag wins over the device 0 flag: flags 3 give 10 devices, flags 1 give 1, and
// flags 4 (keyboard alone) give 0.
int32_t DevicesOf(int32_t flags) {
    if (flags & INPUT_RECORD_ALL_DEVICES) return IO_DEVICE_COUNT;
    return (flags & INPUT_RECORD_DEVICE0) ? 1 : 0;
}

void WriteS32(IBuffer* buffer, int32_t value) {
    RValue v{};
    v.val = value;
    v.kind = KIND_NUMBER;
    buffer->Write(BUFFER_S32, &v);
}
// The generator's seed and pool words use the full unsigned range, so values above 0x7FFFFFFF need
// this type; the load reads them back as BUFFER_U32 too.
void WriteU32(IBuffer* buffer, uint32_t value) {
    RValue v{};
    v.val = value;
    v.kind = KIND_NUMBER;
    buffer->Write(BUFFER_U32, &v);
}
// A typed value at the position; false when it lies past the end.
bool ReadValue(IBuffer* buffer, int32_t dataType, double* out) {
    RValue v{};
    // On failure the output is left as it was, so a caller that sets it to 0 first gets 0 for a
    // value past the end.
    if (buffer->Read(dataType, &v) != 0) return false;
    *out = RValue_ToReal(&v);
    return true;
}

}  // namespace

// Must agree with what RecordFrame writes and PlayFrame reads. A device has 2 coordinates, 2
// button numbers, 5 x 3 button flags and 2 wheel flags, 21 in all; the keyboard has 2 keys, 256 x
// 3 table entries and 3 codeless flags, 773 in all. Flags 5 (device 0 and keyboard) give 21 + 773
// = 794 values, or 3176 bytes.
int32_t InputRecorder_FrameValues(int32_t flags) {
    return DevicesOf(flags) * INPUT_RECORD_DEVICE_VALUES + ((flags & INPUT_RECORD_KEYBOARD) ? INPUT_RECORD_KEYBOARD_VALUES : 0);
}

bool InputRecorder_IsRecording() { return s_recorder.recording; }
bool InputRecorder_IsPlayingBack() { return s_recorder.playingBack; }

void InputRecorder_Reset() {
    Buffer_Delete(s_recorder.recordBuffer);
    Buffer_Delete(s_recorder.playBuffer);
    MemoryManager::Free(s_recorder.text);
    // A fresh value also drops the deleted indices and the freed text pointer, so a later start
    // finds no buffer and a new recording carries no old text.
    s_recorder = InputRecorder{};
}

// ---------------------------------------------------------------------------
// Frames

void InputRecorder_RecordFrame() {
    if (!s_recorder.recording) {
        LogConsole.Output("Not recording, can't record frame\n");
        return;
    }
    IBuffer* buffer = Buffer_Get(s_recorder.recordBuffer);
    if (buffer == nullptr) {
        LogConsole.Output("Unable to find RecordBuffer, can't record frame\n");
        return;
    }
    // Counted after the buffer is found, so the count saved in the header matches the frames
    // written.
    ++s_recorder.frameCount;
    const InputState& s = IO_State;
    const int32_t devices = DevicesOf(s_recorder.flags);
    // There are no tags or separators between values: PlayFrame reads by position alone, so any
    // change of order or number here must be made there and in the value counts too.
    for (int32_t d = 0; d < devices; ++d) {
        WriteS32(buffer, s.deviceX[d]);
        WriteS32(buffer, s.deviceY[d]);
        WriteS32(buffer, s.lastButton[d]);
        WriteS32(buffer, s.currentButton[d]);
        for (int32_t b = 0; b < IO_BUTTON_COUNT; ++b) {
            WriteS32(buffer, s.buttonDown[d][b]);
            WriteS32(buffer, s.buttonReleased[d][b]);
            WriteS32(buffer, s.buttonPressed[d][b]);
        }
        WriteS32(buffer, s.wheelUp[d]);
        WriteS32(buffer, s.wheelDown[d]);
    }
    // The last character and the keyboard text are not part of a frame, so playback leaves both
    // untouched.
    if (s_recorder.flags & INPUT_RECORD_KEYBOARD) {
        WriteS32(buffer, s.lastKey);
        WriteS32(buffer, s.currentKey);
        for (int32_t k = 0; k < IO_KEY_COUNT; ++k) {
            WriteS32(buffer, s.keyDown[k]);
            WriteS32(buffer, s.keyReleased[k]);
            WriteS32(buffer, s.keyPressed[k]);
        }
        // The order here is pressed, released, held, unlike the key tables above, which go held,
        // released, pressed.
        WriteS32(buffer, s.codelessPressed);
        WriteS32(buffer, s.codelessReleased);
        WriteS32(buffer, s.codelessHeld);
    }
}

// Overwrites the input state of the recorded devices, and of the keyboard if it was recorded, with
// the next frame; everything else keeps its values. The whole frame is checked to be present
// before the first value is read, so a cut-off last frame is not half applied.
void InputRecorder_PlayFrame() {
    if (s_recorder.recording) {
        LogConsole.Output("Recording, can't playback frame\n");
        return;
    }
    IBuffer* buffer = Buffer_Get(s_recorder.playBuffer);
    if (buffer == nullptr) {
        LogConsole.Output("Unable to find PlayBuffer, can't playback frame\n");
        return;
    }
    // The end comes when less than one whole frame remains. A recording
    // that selects nothing has frames of no bytes and ends at once, whatever
    // bytes follow its text.
    const int64_t frameBytes = 4 * static_cast<int64_t>(InputRecorder_FrameValues(s_recorder.flags));
    const int64_t position = buffer->m_Position;
    // With flags 1 a frame is 21 values, 84 bytes. If 100 bytes remain the frame plays and leaves
    // 16, and the next call ends the playback.
    if (frameBytes == 0 || position >= s_recorder.playSize || s_recorder.playSize - position < frameBytes) {
        LogConsole.Output("Ending playback as we have reached the end of the buffer %d\n", s_recorder.playSize);
        // Cleared before the event is posted, so IO_RecorderFrame stops calling in and the event
        // goes out once per playback. The play buffer stays until the next load or reset.
        s_recorder.playingBack = false;
        PostAsyncEvent(DS_MapCreateFromPairs(1, "type", 0.0, "ReplayPlaybackStopped"), kAsyncSystemEvent);
        return;
    }
    InputState& s = IO_State;
    auto value = [buffer]() {
        double v = 0.0;
        ReadValue(buffer, BUFFER_S32, &v);
        return static_cast<int32_t>(v);
    };
    // Brings any stored number down to the 0 or 1 the tables hold: 7 reads as 1, while 0 and -1
    // read as 0.
    auto flag = [buffer]() -> uint8_t {
        double v = 0.0;
        ReadValue(buffer, BUFFER_S32, &v);
        return v > 0.5 ? 1 : 0;
    };
    // A number outside 0..5 becomes 0, no button; the value is consumed either way, so the
    // following reads stay aligned.
    auto button = [&value]() {
        const int32_t b = value();
        return b >= 0 && b <= IO_BUTTON_COUNT ? b : 0;
    };
    const int32_t devices = DevicesOf(s_recorder.flags);
    for (int32_t d = 0; d < devices; ++d) {
        // Read into locals first because C++ does not fix the order in which call arguments are
        // evaluated; two reads inside the call could swap x and y.
        const int32_t x = value();
        const int32_t y = value();
        // Goes through the position setter instead of writing the device tables, since device 0 is
        // also the mouse and its position must follow.
        IO_UpdateMousePos(d, x, y);
        s.lastButton[d] = button();
        s.currentButton[d] = button();
        for (int32_t b = 0; b < IO_BUTTON_COUNT; ++b) {
            s.buttonDown[d][b] = flag();
            s.buttonReleased[d][b] = flag();
            s.buttonPressed[d][b] = flag();
        }
        s.wheelUp[d] = flag();
        s.wheelDown[d] = flag();
    }
    if (s_recorder.flags & INPUT_RECORD_KEYBOARD) {
        // As recorded: a game's -1 or a view's code point comes back too.
        s.lastKey = value();
        s.currentKey = value();
        for (int32_t k = 0; k < IO_KEY_COUNT; ++k) {
            s.keyDown[k] = flag();
            s.keyReleased[k] = flag();
            s.keyPressed[k] = flag();
        }
        s.codelessPressed = flag();
        s.codelessReleased = flag();
        s.codelessHeld = flag();
    }
}

// The recorder's part of the live input step.
void IO_RecorderFrame() {
    // When idle neither branch runs, so the "can't" messages of the two frame functions do not
    // fill the console every frame.
    if (s_recorder.recording) InputRecorder_RecordFrame();
    else if (s_recorder.playingBack) InputRecorder_PlayFrame();
}

// ---------------------------------------------------------------------------
// Start, save and load

void InputRecorder_StartRecording(int32_t flags) {
    if (s_recorder.playingBack) {
        LogConsole.Output("Input already playing back, can't record\n");
        return;
    }
    if (s_recorder.recording) {
        LogConsole.Output("Input already recording, can't record\n");
        return;
    }
    // A recording that was stopped but could not be saved still holds its buffer. It blocks a new
    // start until a save succeeds or the recorder is reset, so it is not overwritten.
    if (s_recorder.recordBuffer != -1) {
        LogConsole.Output("Record buffer already set, can't record\n");
        return;
    }
    s_recorder.recordBuffer = Buffer_Create(1024, BUFFER_GROW, 1);
    IBuffer* buffer = Buffer_Get(s_recorder.recordBuffer);
    s_recorder.recording = true;
    s_recorder.flags = flags;
    s_recorder.frameCount = 0;
    // The generator's state is taken before any frame is recorded, because a load restores it
    // ahead of the first played frame.
    RandomState state;
    Random_SaveState(&state);
    // The load addresses these values by index: 0 version, 1 seed, 2 generator index, 3 to 18
    // pool, 19 reserved, 20 frame count, 21 flags. A change here needs the same change there, and
    // a new version number to turn old files away.
    WriteS32(buffer, INPUT_RECORDING_VERSION);
    WriteU32(buffer, state.seed);
    WriteU32(buffer, state.index);
    for (uint32_t word : state.pool) WriteU32(buffer, word);
    WriteS32(buffer, 0);
    s_recorder.frameCountPosition = buffer->m_Position;
    // Placeholder for the count. Twenty 4-byte values come before it, so it sits at byte 80 of the
    // new buffer.
    WriteS32(buffer, 0);
    WriteS32(buffer, flags);
    // The text ends the header; the first frame follows directly after it.
    buffer->WriteString(s_recorder.text);
}

void InputRecorder_SaveRecording(const char* name) {
    // Recording stops even if the save then fails. The frames gathered so far stay in the buffer,
    // and a retry simply writes the same count again.
    s_recorder.recording = false;
    IBuffer* buffer = Buffer_Get(s_recorder.recordBuffer);
    if (buffer == nullptr) {
        LogConsole.Output("Unable to find RecordBuffer, can't save recording\n");
        return;
    }
    // Fills in the frame count over its placeholder, then moves the position back to the end of
    // the used bytes.
    buffer->Seek(0, s_recorder.frameCountPosition);
    WriteS32(buffer, s_recorder.frameCount);
    buffer->Seek(0, buffer->m_UsedSize);
    int32_t length = 0;
    uint8_t* packed = buffer->Compress(0, buffer->m_UsedSize, &length);
    if (packed == nullptr || length <= 0) {
        MemoryManager::Free(packed);
        LogConsole.Output("Unable to Compress buffer\n");
        return;
    }
    const int written = LoadSave_WriteFile(name, packed, length);
    MemoryManager::Free(packed);
    // A recording that did not reach the device stays, so another name can
    // still take it.
    if (written == 0) {
        LogConsole.Output("Unable to save recording %s\n", name ? name : "");
        return;
    }
    Buffer_Delete(s_recorder.recordBuffer);
    // Without this a new recording would be refused as if one were still waiting to be saved.
    s_recorder.recordBuffer = -1;
}

// Works in two stages: the file is read, inflated and checked, and only then are the generator,
// flags, text and play buffer taken over. A failure on the way leaves the generator, flags and
// text as they were, but the previous play buffer is already gone.
bool InputRecorder_Load(const char* name) {
    // A new load replaces the recording played before.
    Buffer_Delete(s_recorder.playBuffer);
    s_recorder.playBuffer = -1;
    const char* shown = name ? name : "";
    uint32_t length = 0;
    void* file = nullptr;
    // The bundle is asked first, so a bundled file hides one of the same name in the save area.
    if (name != nullptr && LoadSave_BundleFileExists(name)) file = LoadSave_ReadBundleFile(name, &length);
    else if (name != nullptr && LoadSave_SaveFileExists(name)) file = LoadSave_ReadSaveFile(name, &length);
    if (file == nullptr) {
        LogConsole.Output("Unable to load file unable to playback input %s\n", shown);
        return false;
    }
    const int32_t packedIndex = Buffer_CreateFromMemory(file, static_cast<int32_t>(length), true, BUFFER_GROW, 1);
    int32_t size = 0;
    uint8_t* data = Buffer_Get(packedIndex)->Decompress(&size);
    // Deleted before the result is checked, so the packed copy is released on both paths.
    Buffer_Delete(packedIndex);
    if (data == nullptr) {
        LogConsole.Output("Unable to decompress input playback %s\n", shown);
        return false;
    }
    const int32_t playIndex = Buffer_CreateFromMemory(data, size, true, BUFFER_FIXED, 1);
    IBuffer* play = Buffer_Get(playIndex);

    // The header is read whole and checked before anything is restored.
    double values[kHeaderValues] = {};
    int32_t got = 0;
    while (got < kHeaderValues) {
        // Values 1 to 18 (seed, index and the 16 pool words) were written unsigned; the version
        // and the last three are signed.
        const int32_t type = got >= 1 && got <= 18 ? BUFFER_U32 : BUFFER_S32;
        if (!ReadValue(play, type, &values[got])) break;
        ++got;
        // Checked as soon as it is read, so a file of another version is reported as such even if
        // it is also too short for this header.
        if (got == 1 && static_cast<int32_t>(values[0]) != INPUT_RECORDING_VERSION) {
            LogConsole.Output("Version mismatch in input playback %d to %d \n", static_cast<int32_t>(values[0]),
                              INPUT_RECORDING_VERSION);
            Buffer_Delete(playIndex);
            return false;
        }
    }
    // At least one byte must follow the 22 values, since even a recording without a text stores
    // one there. A file of exactly 88 bytes is therefore refused before the text is read.
    if (got < kHeaderValues || play->m_Position >= play->m_Size) {
        LogConsole.Output("Input playback %s is damaged: its header is cut short\n", shown);
        Buffer_Delete(playIndex);
        return false;
    }
    const uint32_t index = static_cast<uint32_t>(values[2]);
    if (index > 15) {
        LogConsole.Output("Input playback %s is damaged: generator index %u is outside 0..15\n", shown, index);
        Buffer_Delete(playIndex);
        return false;
    }
    char* text = play->ReadString();

    RandomState state;
    state.seed = static_cast<uint32_t>(values[1]);
    state.index = index;
    for (int32_t i = 0; i < 16; ++i) state.pool[i] = static_cast<uint32_t>(values[3 + i]);
    Random_RestoreState(&state);
    // Used for the console message; PlayFrame finds the end from the bytes left, not from this
    // count.
    s_recorder.frameCount = static_cast<int32_t>(values[20]);
    s_recorder.flags = static_cast<int32_t>(values[21]);
    MemoryManager::Free(s_recorder.text);
    // A recording made without a text holds the single byte 4 in its place.
    s_recorder.text = text != nullptr && std::strcmp(text, "\x04") != 0 ? text : nullptr;
    // The text read from the file has one owner: the recorder keeps a real text, and the
    // placeholder is freed here.
    if (text != nullptr && s_recorder.text == nullptr) MemoryManager::Free(text);
    // Taken over last, with the position just past the text, where the first frame begins.
    s_recorder.playBuffer = playIndex;
    s_recorder.playSize = size;
    LogConsole.Output("Found input playback of %d frames \n", s_recorder.frameCount);
    return true;
}

void InputRecorder_StartPlayback() {
    if (s_recorder.playingBack) {
        LogConsole.Output("Input already playing back\n");
        return;
    }
    if (s_recorder.recording) {
        LogConsole.Output("Input already recording, can't playback\n");
        return;
    }
    // Sets no position: playback goes on from where the play buffer stands, which after a load is
    // the first frame. Starting again without a new load would find the buffer at its end.
    s_recorder.playingBack = true;
}

// ---------------------------------------------------------------------------
// The built-ins

namespace {

// None of the three handlers writes the result parameter, so a script is not told of a failure;
// the reason appears on the console.
void F_InputRecordingStart(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    InputRecorder_StartRecording(QBGetInt32(argc, args, 0));
}

void F_InputRecordingSave(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    InputRecorder_SaveRecording(QBGetString(argc, args, 0));
}

// Plays only what loaded: a failed load starts nothing.
void F_InputRecordingPlay(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    if (InputRecorder_Load(QBGetString(argc, args, 0))) InputRecorder_StartPlayback();
}

}  // namespace

void InputRecorder_RegisterBuiltins() {
    // The last argument matches the single script argument each handler reads at index 0.
    RegisterBuiltinFunction("input_recording_start", F_InputRecordingStart, 1);
    RegisterBuiltinFunction("input_recording_save", F_InputRecordingSave, 1);
    RegisterBuiltinFunction("input_recording_play", F_InputRecordingPlay, 1);
}
