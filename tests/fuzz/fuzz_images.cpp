// Fuzz target: any bytes through every image decoder and header probe. A
// damaged image must fail cleanly, never read or write outside its block.
#include "Debug/Debug_Console.h"
#include "Graphics_API/JPEG_Main.h"
#include "MainThread.h"
#include "MemoryManager.h"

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
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0xFFFFFF) return 0;
    // An exact-size copy, so a read past the end is seen.
    auto* block = static_cast<uint8_t*>(std::malloc(size ? size : 1));
    if (size != 0) std::memcpy(block, data, size);
    const auto length = static_cast<uint32_t>(size);
    int32_t w, h, format;
    Image_GetSize(block, length, &w, &h);
    ReadDDSHeader(block, length, &w, &h, &format);
    // Every decoder on every input: each must refuse what is not its own.
    FreeQOIF(ReadPNG(block, length, &w, &h, false));
    FreeJPEG(ReadJPEG(block, length, &w, &h, false));
    FreeGIF(ReadGIF(block, length, &w, &h, false, true));
    FreeQOIF(ReadQOIF(block, length, &w, &h, false));
    std::free(block);
    return 0;
}
