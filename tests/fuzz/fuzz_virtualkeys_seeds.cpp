// Writes the virtual-key fuzz target's seed corpus: blocks the runtime saves
// from an empty table and from keys added, shown and deleted, with touches
// inside and outside them.
#include "FuzzSupport.h"

#include "Buffer/Buffer_Manager.h"
#include "Buffer/IBuffer.h"
#include "IO/IO_Main.h"
#include "IO/IO_VirtualKeys.h"
#include "Run/Run_PlatformReport.h"

#include <string>

namespace {

// The table saved as a block, after byte 0 (the touch count); the touches
// follow.
std::string Seed(const std::string& touches) {
    const int32_t index = Buffer_Create(64, BUFFER_GROW, 1);
    IBuffer* buffer = Buffer_Get(index);
    IO_SaveVirtualKeys(buffer);
    std::string bytes(1, static_cast<char>(touches.size() / 4));
    bytes.append(reinterpret_cast<const char*>(buffer->m_pData), static_cast<size_t>(buffer->m_UsedSize));
    Buffer_Delete(index);
    return bytes + touches;
}

std::string Touch(int16_t x, int16_t y) {
    return std::string{static_cast<char>(x), static_cast<char>(x >> 8), static_cast<char>(y), static_cast<char>(y >> 8)};
}

}  // namespace

int main(int argc, char** argv) {
    int status = 0;
    const std::string dir = fuzz::SeedFolder(argc, argv, "virtual-key", &status);
    if (dir.empty()) return status;
    Runner_InstallPlatformReporting();
    fuzz::QuietRuntime();
    IO_Init();
    bool ok = fuzz::WriteSeed(dir, "empty", Seed(""));
    const int32_t left = VirtualKey_Add(0, 0, 100, 50, 37);
    VirtualKey_Add(200, 10, 40, 40, 'Z');
    const int32_t gone = VirtualKey_Add(-20, -20, 10, 10, 0);
    VirtualKey_Show(left, true);
    VirtualKey_Delete(gone);
    ok = fuzz::WriteSeed(dir, "keys", Seed(Touch(10, 10) + Touch(210, 20) + Touch(500, 500))) && ok;
    for (int32_t i = 0; i < VIRTUAL_KEY_COUNT; ++i) VirtualKey_Add(i, i, 1, 1, i);
    ok = fuzz::WriteSeed(dir, "full", Seed(Touch(127, 127))) && ok;
    return ok ? 0 : 1;
}
