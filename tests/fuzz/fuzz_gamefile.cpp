// Fuzz target: any bytes as a game data file through the header pass and the
// chunk pass. A damaged file must fail cleanly, never read or write outside
// its image.
#include "Code/Code_Variable.h"
#include "Code/VM_ExecException.h"
#include "Debug/Debug_Console.h"
#include "Instance/Instance_GC.h"
#include "MainThread.h"
#include "MemoryManager.h"
#include "Runner/Runner_Form.h"
#include "Runner/Runner_FormInternal.h"
#include "Room/Room_Main.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {
void DropLogLine(const char*) {}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    MemoryManager::Init();
    Thread_MarkMainThread();
    Console_SetSystemLog(&DropLogLine);
    // The collector is not what is fuzzed: no thread, no generation sets.
    g_GC.m_enabled = false;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0xFFFFFF) return 0;
    // An exact-size copy: the passes patch the image in place.
    auto* image = static_cast<uint8_t*>(std::malloc(size ? size : 1));
    if (size != 0) std::memcpy(image, data, size);
    try {
        if (LoadGameHeader(image, static_cast<uint32_t>(size))) LoadGameChunks(image, static_cast<uint32_t>(size));
    } catch (const QBZKCException&) {
        // A runtime error the loader reports (its report is the clean failure).
    }
    Room_Free();
    Form_ForgetImage();
    // Names the old layout registers would otherwise pile up across inputs.
    Variable_OldFormatNames().Reset(8);
    std::free(image);
    return 0;
}
