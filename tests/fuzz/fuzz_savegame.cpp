// Fuzz target: any bytes as a saved game, queued as game_load_buffer queues
// a buffer and applied as the next frame applies it, into a running game.
// A damaged save must be refused whole, never read or write outside its
// buffer; one that is applied becomes the running game, which then saves
// and loads again to the same bytes.
#include "FuzzSaveWorld.h"
#include "FuzzSupport.h"

#include "Code/VM_ExecException.h"
#include "Run/Run_PlatformReport.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Runner_InstallPlatformReporting();
    fuzz::QuietRuntime();
    if (!fuzz::SaveWorld_Start()) std::abort();
    std::atexit(&fuzz::SaveWorld_End);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    try {
        if (!fuzz::SaveWorld_Load(std::string(reinterpret_cast<const char*>(data), size))) return 0;
        const std::string saved = fuzz::SaveWorld_Save();
        if (saved.empty() || !fuzz::SaveWorld_Load(saved)) std::abort();
        if (fuzz::SaveWorld_Save() != saved) std::abort();
    } catch (const QBZKCException&) {
        // A runtime error the load raised (its report is the clean failure).
    }
    return 0;
}
