// Fuzz target: any bytes as the answers file beside a played-back run's
// playback file, read as dialogs ask for answers. Byte 0 counts the requests
// (1 + its low three bits) and the bytes after it pick each one's kind
// (text, question, message, login or a file dialog, by the byte modulo 5);
// the rest is the answers file. Every dialog is answered and delivered
// within as many game steps (the held answers, then the asynchronous phase)
// as there are dialogs; nothing may read outside the answer blocks.
#include "FuzzSupport.h"

#include "Debug/InputQuery.h"
#include "JobManager.h"
#include "Base/Run_Async.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

std::string s_playbackFile;

bool Pending() {
    MutexLock lock(Async_HttpMutex());
    return Async_FirstPending() != nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::QuietRuntime();
    s_playbackFile = (fuzz::TempArea("answers") / "run.play").string();
    g_RunnerOptions.playback = true;
    g_RunnerOptions.playbackFile = s_playbackFile.data();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > (1u << 16)) return 0;
    const size_t requests = 1 + (data[0] & 7);
    if (size < 1 + requests) return 0;
    const uint8_t* answers = data + 1 + requests;
    if (!fuzz::PutFile(s_playbackFile + ".answers", answers, size - 1 - requests)) std::abort();
    InputQuery_Reset();
    int32_t dialogs = 0;
    for (size_t i = 0; i < requests; ++i) {
        switch (data[1 + i] % 5) {
            case 0: InputQuery_GetString("Title", "Message", "default"); break;
            case 1: InputQuery_ShowQuestion("Title", "Question?"); break;
            case 2: InputQuery_ShowMessage("Title", "Message"); break;
            case 3: InputQuery_GetLogin("name", "password"); break;
            default:
                (void)InputQuery_FileAnswer();
                continue;
        }
        ++dialogs;
    }
    for (int32_t step = 0; step < dialogs && Pending(); ++step) {
        InputQuery_ApplyAnswers();
        HandleAsync();
    }
    if (Pending() || InputQuery_CurrentId() != -1) std::abort();
    InputQuery_Reset();
    return 0;
}
