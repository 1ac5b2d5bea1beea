// Fuzz target: any bytes as saved rollback states, read by the summary, by
// the difference report (the input's two halves as the base and the rollback
// state) and as one value on its own. A damaged block must end in a clean
// runtime error, never read outside its bytes or leave a detached instance.
#include "FuzzSaveWorld.h"
#include "FuzzSupport.h"

#include "Buffer/IBuffer.h"
#include "Code/VM_ExecException.h"
#include "Run/Run_PlatformReport.h"
#include "multiplayer/Rollback_Diff.h"
#include "multiplayer/Rollback_Frames.h"
#include "multiplayer/Rollback_State.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Runner_InstallPlatformReporting();
    fuzz::QuietRuntime();
    if (!fuzz::SaveWorld_Start()) std::abort();
    std::atexit(&fuzz::SaveWorld_End);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    const int32_t length = static_cast<int32_t>(size);
    try {
        Rollback_PrintStateSummary(data, length);
    } catch (const QBZKCException&) {
    }
    try {
        Rollback_DiffStates(data, length / 2, data + length / 2, length - length / 2);
    } catch (const QBZKCException&) {
    }
    try {
        std::vector<uint8_t> copy(data, data + size);
        CBuffer buffer(0, BUFFER_FIXED, 1);
        buffer.InitFromMemory(copy.data(), length, BUFFER_FIXED, 1, false);
        RollbackDeserializer reader({100001, 100002});
        RValue value;
        RValue_SetUndefined(&value);
        try {
            reader.ReadValue(&buffer, nullptr, nullptr, &value);
        } catch (...) {
            RValue_Free(&value);
            throw;
        }
        RValue_Free(&value);
    } catch (const QBZKCException&) {
    }
    return 0;
}
