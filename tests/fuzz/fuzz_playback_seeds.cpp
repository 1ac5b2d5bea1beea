// Writes the input playback fuzz target's seed corpus with the runtime's own
// writers: `-playback` files of frame records (keys, typed text, buttons,
// the mouse; a damaged tail) and script recordings of each device choice,
// both as saved (deflated) and as the target deflates them itself.
#include "FuzzSupport.h"

#include "Buffer/Buffer_Manager.h"
#include "Buffer/IBuffer.h"
#include "IO/IO_Main.h"
#include "IO/IO_MainRecord.h"
#include "Base/LoadSave.h"
#include "Run/Run_PlatformReport.h"

#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

// Frames of a short session: a key held and released, text typed, a click
// and a drag of the mouse.
std::string FrameFile(int32_t frames) {
    std::string file;
    IO_Init();
    InputState& s = IO_State;
    for (int32_t f = 0; f < frames; ++f) {
        IO_Clear();
        s.keyDown['A'] = f % 3 != 2;
        s.keyPressed['A'] = f % 3 == 0;
        s.keyReleased['A'] = f % 3 == 2;
        s.lastKey = s.currentKey = 'A';
        s.lastChar = 'a' + static_cast<uint32_t>(f);
        for (int32_t i = 0; i <= f && i < 4; ++i) s.keyboardText[i] = 'a' + static_cast<uint32_t>(i);
        s.buttonDown[0][0] = f == 1;
        s.lastButton[0] = s.currentButton[0] = 1;
        s.wheelUp[0] = f == 2;
        s.codelessPressed = f == 3;
        s.mouseX = 10 * f;
        s.mouseY = -5 * f;
        uint8_t frame[IO_RECORD_FRAME_SIZE];
        IO_EncodeRecordFrame(frame);
        file.append(reinterpret_cast<const char*>(frame), sizeof frame);
    }
    return file;
}

// A script recording of a few frames as input_recording_save writes it;
// *inflated receives its bytes before deflation.
std::string Recording(int32_t flags, int32_t frames, std::string* inflated) {
    IO_Init();
    InputRecorder_Reset();
    InputRecorder_StartRecording(flags);
    for (int32_t f = 0; f < frames; ++f) {
        IO_State.keyDown['Z'] = f % 2;
        IO_UpdateMousePos(0, 3 * f, 4 * f);
        IO_State.buttonDown[1][0] = f == 1;
        InputRecorder_RecordFrame();
    }
    InputRecorder_SaveRecording("seed.rec");
    uint32_t length = 0;
    void* packed = LoadSave_ReadSaveFile("seed.rec", &length);
    if (packed == nullptr) return {};
    const std::string bytes(static_cast<const char*>(packed), length);
    const int32_t index = Buffer_CreateFromMemory(packed, static_cast<int32_t>(length), true, BUFFER_GROW, 1);
    int32_t size = 0;
    uint8_t* data = Buffer_Get(index)->Decompress(&size);
    Buffer_Delete(index);
    inflated->assign(reinterpret_cast<const char*>(data), data != nullptr ? static_cast<size_t>(size) : 0);
    MemoryManager::Free(data);
    return bytes;
}

}  // namespace

int main(int argc, char** argv) {
    int status = 0;
    const std::string dir = fuzz::SeedFolder(argc, argv, "input playback", &status);
    if (dir.empty()) return status;
    Runner_InstallPlatformReporting();
    fuzz::QuietRuntime();
    // The recordings are saved into a folder of their own, removed at the end.
    std::string area = dir + "/.area-XXXXXX";
    if (mkdtemp(area.data()) == nullptr) return 1;
    setenv("ZENTRIK_SAVE_DIR", area.c_str(), 1);

    const std::string frameKind(1, '\0');
    bool ok = fuzz::WriteSeed(dir, "frames", frameKind + FrameFile(4));
    ok = fuzz::WriteSeed(dir, "frames-damaged-tail", frameKind + FrameFile(2) + "tail") && ok;
    const int32_t choices[] = {INPUT_RECORD_DEVICE0, INPUT_RECORD_KEYBOARD,
                               INPUT_RECORD_ALL_DEVICES | INPUT_RECORD_KEYBOARD, 0};
    for (int32_t flags : choices) {
        std::string inflated;
        const std::string packed = Recording(flags, 3, &inflated);
        const std::string name = "recording-" + std::to_string(flags);
        ok = !packed.empty() && !inflated.empty() && ok;
        ok = fuzz::WriteSeed(dir, name + "-saved", std::string(1, '\3') + packed) && ok;
        ok = fuzz::WriteSeed(dir, name, std::string(1, '\1') + inflated) && ok;
    }
    InputRecorder_Reset();
    std::error_code ignored;
    std::filesystem::remove_all(area, ignored);
    return ok ? 0 : 1;
}
