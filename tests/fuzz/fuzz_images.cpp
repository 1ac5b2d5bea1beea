// Fuzz target: any bytes through every image decoder and header probe. A
// damaged image must fail cleanly, never read or write outside its block.
// A PNG that decodes is decoded again with the shrink path on, as a game's
// texture pages are at a texture scale of 2, 4 or 8 (from the block's last
// byte): through the shared PNG state, halved in place by the scale, to the
// size the halvings give.
#include "Base/Debug_Console.h"
#include "Base/VM_ExecError.h"
#include "Graphics/Graphics_Texture.h"
#include "Graphics_API/JPEG_Main.h"
#include "MainThread.h"
#include "MemoryManager.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {
void DropLogLine(const char*) {}

// Decodes the PNG again through the shared state with the shrink path on.
void Shrink(const uint8_t* block, uint32_t length, int32_t width, int32_t height, int32_t scale) {
    g_TextureScale = scale;
    int32_t w = -1, h = -1;
    const uint8_t* pixels = LoadPNGFile(block, static_cast<int32_t>(length), &w, &h, true);
    for (int32_t s = scale; width > 1 && height >= 2; s /= 2) {
        width /= 2;
        height /= 2;
        if (s <= 3) break;
    }
    if (pixels == nullptr || w != width || h != height) std::abort();
    FreePNGFile();
    g_TextureScale = 1;
}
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
    uint8_t* png = ReadPNG(block, length, &w, &h, false);
    if (png != nullptr) Shrink(block, length, w, h, 2 << (block[size - 1] % 3));
    FreeQOIF(png);
    // libjpeg's fatal errors are runtime errors: silenced, they only mark
    // the evaluation failed.
    g_SilentErrors = 1;
    FreeJPEG(ReadJPEG(block, length, &w, &h, false));
    g_SilentErrors = 0;
    FreeGIF(ReadGIF(block, length, &w, &h, false, true));
    FreeQOIF(ReadQOIF(block, length, &w, &h, false));
    std::free(block);
    return 0;
}
