// Fuzz target: any bytes as an input playback file, of either kind:
// - byte 0 even: the rest is a `-playback` file of fixed frame records,
//   opened as the runner opens it and read a frame per input update; every
//   frame read must write back as a record that reads as the same state;
// - byte 0 odd: the rest is a script recording in the save area (deflated
//   by the target first when byte 0 is 1 modulo 4, so that the fuzzer works
//   on the recording itself), loaded and played to its end, which must come
//   within one frame per four bytes.
// Nothing may read or write outside the blocks involved.
#include "FuzzSupport.h"

#include "Buffer/Buffer_Manager.h"
#include "Buffer/IBuffer.h"
#include "IO/IO_Main.h"
#include "IO/IO_MainRecord.h"
#include "Run/Run_StartUp.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

struct Area {
    std::filesystem::path root;
    std::string playbackFile;
    std::string recordingName = "fuzz.rec";
};
Area s_area;

void RemoveArea() {
    std::error_code ignored;
    std::filesystem::remove_all(s_area.root, ignored);
}

bool Put(const std::string& path, const uint8_t* data, size_t size) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    return static_cast<bool>(out);
}

void PlayFrameFile(const uint8_t* data, size_t size) {
    if (!Put(s_area.playbackFile, data, size)) std::abort();
    RunnerOptions& options = g_RunnerOptions;
    options.playback = true;
    options.playbackFile = s_area.playbackFile.data();
    IO_Init();
    const size_t frames = size / IO_RECORD_FRAME_SIZE;
    for (size_t i = 0; i <= frames; ++i) {
        IO_Update();
        static uint8_t first[IO_RECORD_FRAME_SIZE], second[IO_RECORD_FRAME_SIZE];
        IO_EncodeRecordFrame(first);
        IO_DecodeRecordFrame(first);
        IO_EncodeRecordFrame(second);
        if (std::memcmp(first, second, IO_RECORD_FRAME_SIZE) != 0) std::abort();
    }
    IO_CloseRecordOrPlayback();
    options.playback = false;
    options.playbackFile = nullptr;
}

void PlayRecording(const uint8_t* data, size_t size, bool deflate) {
    const std::string path = (s_area.root / s_area.recordingName).string();
    if (!deflate) {
        if (!Put(path, data, size)) std::abort();
    } else {
        const int32_t index = Buffer_Create(static_cast<int32_t>(size > 0 ? size : 1), BUFFER_FIXED, 1);
        IBuffer* buffer = Buffer_Get(index);
        if (size > 0) std::memcpy(buffer->m_pData, data, size);
        buffer->m_UsedSize = static_cast<int32_t>(size);
        int32_t length = 0;
        uint8_t* packed = size > 0 ? buffer->Compress(0, static_cast<int32_t>(size), &length) : nullptr;
        const bool ok = size > 0 ? packed != nullptr && Put(path, packed, static_cast<size_t>(length)) : Put(path, data, 0);
        MemoryManager::Free(packed);
        Buffer_Delete(index);
        if (!ok) std::abort();
    }
    if (InputRecorder_Load(s_area.recordingName.c_str())) {
        InputRecorder_StartPlayback();
        const size_t limit = size / 4 + 2;
        size_t played = 0;
        while (InputRecorder_IsPlayingBack()) {
            if (++played > limit) std::abort();
            InputRecorder_PlayFrame();
        }
    }
    InputRecorder_Reset();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::QuietRuntime();
    std::string pattern = (std::filesystem::temp_directory_path() / "zentrik-fuzz-playback-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    s_area.root = pattern;
    s_area.playbackFile = (s_area.root / "input.play").string();
    std::atexit(&RemoveArea);
    // The save area, where a recording is looked for, and an empty bundle
    // folder (looked in first).
    setenv("ZENTRIK_SAVE_DIR", pattern.c_str(), 1);
    g_pBundleDirectory = MemoryManager::StrDup((s_area.root / "bundle/").c_str());
    IO_Init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > (1u << 20)) return 0;
    if (data[0] % 2 == 0) PlayFrameFile(data + 1, size - 1);
    else PlayRecording(data + 1, size - 1, data[0] % 4 == 1);
    return 0;
}
