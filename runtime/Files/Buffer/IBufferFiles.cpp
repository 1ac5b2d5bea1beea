// Saving a buffer's used bytes as a whole file and loading a file's bytes
// into a buffer.
#include "Buffer/IBuffer.h"

#include "Base/LoadSave.h"
#include "MemoryManager.h"

#include <cstring>

// The range is clamped to the used bytes, so with 10 used, offset 8 and size -1 write the last 2.
// An empty range still reaches the write, with a null pointer and length 0.
bool IBuffer::Save(const char* name, int32_t offset, int32_t size) {
    int64_t used = m_UsedSize;
    int64_t start = offset < 0 ? 0 : offset;
    if (start > used - 1) start = used > 0 ? used - 1 : 0;
    int64_t length = size < 0 ? used : size;
    if (length > used - start) length = used - start;
    if (length < 0) length = 0;
    return LoadSave_WriteFile(name, length > 0 ? m_pData + start : nullptr, static_cast<int32_t>(length)) != 0;
}

bool IBuffer::Load(const char* name, int32_t sourceOffset, int32_t size, int32_t destinationOffset) {
    // Web addresses are refused before the file lookups.
    if (name == nullptr || std::strncmp(name, "http://", 7) == 0 || std::strncmp(name, "https://", 8) == 0)
        return false;
    uint32_t length = 0;
    void* block = nullptr;
    // A save file wins over a bundle file of the same name.
    if (LoadSave_SaveFileExists(name)) block = LoadSave_ReadSaveFile(name, &length);
    else if (LoadSave_BundleFileExists(name)) block = LoadSave_ReadBundleFile(name, &length);
    if (block == nullptr) return false;
    CopyMemoryToBuffer(this, static_cast<const uint8_t*>(block), static_cast<int32_t>(length), sourceOffset, size,
                       destinationOffset, m_Type == BUFFER_GROW || m_Size == 0, Wraps(), false);
    // The block belongs to this method once read, so it is freed after the copy.
    MemoryManager::Free(block);
    return true;
}
