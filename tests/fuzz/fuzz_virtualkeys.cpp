// Fuzz target: any bytes as the virtual-key block of a saved game, read into
// a copy and, when whole, made the table; the frame's hit test then runs
// with touches the input places. A damaged block must leave the table as it
// was; a table read from a block saves as a block that reads as the same
// table.
//
// Input: byte 0 counts the touches, each taking 4 bytes from the end (x and
// y in window pixels, 16 bits each, as a window has them); the rest is the
// block.
#include "FuzzSupport.h"

#include "Buffer/Buffer_Manager.h"
#include "Buffer/IBuffer.h"
#include "IO/IO_Main.h"
#include "IO/IO_Touch.h"
#include "IO/IO_VirtualKeys.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

int32_t BufferOf(const uint8_t* data, size_t size) {
    const int32_t index = Buffer_Create(size > 0 ? static_cast<int32_t>(size) : 1, BUFFER_FIXED, 1);
    IBuffer* buffer = Buffer_Get(index);
    if (size > 0) std::memcpy(buffer->m_pData, data, size);
    buffer->m_UsedSize = static_cast<int32_t>(size);
    return index;
}

int32_t Read16(const uint8_t* at) {
    int16_t v;
    std::memcpy(&v, at, 2);
    return v;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::QuietRuntime();
    IO_Init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > (1u << 16)) return 0;
    size_t touches = data[0] % 8;
    if (touches * 4 > size - 1) touches = (size - 1) / 4;
    const uint8_t* block = data + 1;
    const size_t blockSize = size - 1 - touches * 4;

    static VirtualKey before[VIRTUAL_KEY_COUNT], loaded[VIRTUAL_KEY_COUNT], again[VIRTUAL_KEY_COUNT];
    std::memcpy(before, IO_VirtualKeys(), sizeof before);
    const int32_t index = BufferOf(block, blockSize);
    const bool read = IO_LoadVirtualKeys(Buffer_Get(index));
    Buffer_Delete(index);
    if (!read) {
        if (std::memcmp(before, IO_VirtualKeys(), sizeof before) != 0) std::abort();
        return 0;
    }
    std::memcpy(loaded, IO_VirtualKeys(), sizeof loaded);

    const int32_t saved = Buffer_Create(64, BUFFER_GROW, 1);
    IBuffer* buffer = Buffer_Get(saved);
    if (!IO_SaveVirtualKeys(buffer)) std::abort();
    buffer->Seek(0, 0);
    if (!IO_ReadVirtualKeys(buffer, again) || std::memcmp(loaded, again, sizeof loaded) != 0) std::abort();
    Buffer_Delete(saved);

    Touch_ClearPoints();
    for (size_t t = 0; t < touches; ++t) {
        const uint8_t* at = data + size - 4 * (t + 1);
        g_TouchPoints[t] = TouchPoint{TOUCH_RECORD, Read16(at), Read16(at + 2), static_cast<int32_t>(t)};
    }
    IO_UpdateVirtualKeys();
    IO_Clear();
    return 0;
}
