// Memory files over grow buffers.
#include "IO/LoadSaveFOpen.h"

#include "Buffer/IBuffer.h"
#include "Base/LoadSave.h"
#include "MemoryManager.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>

// A file is held whole in a grow buffer between open and close, and the buffer's position serves
// as the file position. Opening fills the buffer from the bundle or the save area, the calls in
// between move over it or change it in memory alone, and closing writes the used bytes back when
// the mode was writable. A handle ends in one Close or Abandon, which frees its buffer and path
// too.
LoadSaveMemoryFile* LoadSaveFOpen_Open(const char* path, const char* mode) {
    if (path == nullptr || path[0] == '\0' || mode == nullptr) return nullptr;
    const bool read = std::strchr(mode, 'r') != nullptr;
    const bool write = std::strchr(mode, 'w') != nullptr;
    const bool append = std::strchr(mode, 'a') != nullptr;
    const bool update = std::strchr(mode, '+') != nullptr;
    const bool text = std::strchr(mode, 't') != nullptr;
    const bool writable = write || append || update;
    uint8_t* data = nullptr;
    uint32_t length = 0;
    if (read || append) {
        // Found quietly: the bundle first, then the save area.
        if (LoadSave_BundleFileExists(path)) data = static_cast<uint8_t*>(LoadSave_ReadBundleFile(path, &length));
        if (data == nullptr && LoadSave_SaveFileExists(path))
            data = static_cast<uint8_t*>(LoadSave_ReadSaveFile(path, &length));
    }
    // Only a pure reader needs the file to exist: r+ or a on a missing name goes on with an empty
    // buffer.
    if (data == nullptr && !writable) return nullptr;
    auto* buffer = new CBuffer(data != nullptr ? static_cast<int32_t>(length) : 0, BUFFER_GROW, 1);
    if (data != nullptr) {
        if (length > 0) std::memcpy(buffer->m_pData, data, length);
        // The mark stays in the buffer and only the position passes it, so a file of EF BB BF 41
        // opened with rt yields 41 first.
        if (text && length > 2 && data[0] == 0xEF && data[1] == 0xBB && data[2] == 0xBF) buffer->m_Position = 3;
        MemoryManager::Free(data);
    }
    auto* file = new LoadSaveMemoryFile{buffer, nullptr, false};
    if (!writable) return file;
    if (append) buffer->m_Position = buffer->m_Size;
    // Close writes m_UsedSize bytes, so loaded content has to count as used, or an append without
    // writes could cut the file.
    buffer->m_UsedSize = buffer->m_Size;
    file->path = MemoryManager::StrDup(path);
    file->writeBack = true;
    return file;
}

// A read-only handle also gives false, as nothing was written. The handle is gone whatever the
// result, so a failed write-back cannot be tried again.
bool LoadSaveFOpen_Close(LoadSaveMemoryFile* file) {
    if (file == nullptr) return false;
    bool saved = false;
    if (file->writeBack && file->path != nullptr)
        saved = LoadSave_WriteFile(file->path, file->buffer->m_pData, file->buffer->m_UsedSize) != 0;
    MemoryManager::Free(file->path);
    delete file->buffer;
    delete file;
    return saved;
}

int32_t LoadSaveFOpen_Tell(LoadSaveMemoryFile* file) { return file->buffer->m_Position; }

int32_t LoadSaveFOpen_Seek(LoadSaveMemoryFile* file, int32_t offset, int whence) {
    if (whence >= 0 && whence <= 2) return file->buffer->Seek(whence, offset);
    return file->buffer->m_Position;
}

bool LoadSaveFOpen_Eof(LoadSaveMemoryFile* file) { return file->buffer->m_Position >= file->buffer->m_Size; }

bool LoadSaveFOpen_Eoln(LoadSaveMemoryFile* file) {
    if (LoadSaveFOpen_Eof(file)) return true;
    const uint8_t c = file->buffer->m_pData[file->buffer->m_Position];
    return c == '\r' || c == '\n';
}

int LoadSaveFOpen_GetC(LoadSaveMemoryFile* file) {
    CBuffer* b = file->buffer;
    if (b->m_Position < 0) b->m_Position = 0;
    if (b->m_Position >= b->m_Size) {
        if (b->m_Position < 0x7FFFFFFF) ++b->m_Position;
        return -1;
    }
    // Bytes from 0x80 up come back negative, 0xE9 as -23, and 0xFF gives the same -1 as the end;
    // Eof asked before the read tells them apart.
    return static_cast<signed char>(b->m_pData[b->m_Position++]);
}

int32_t LoadSaveFOpen_ReadReal(LoadSaveMemoryFile* file, double* out) {
    CBuffer* b = file->buffer;
    *out = 0.0;
    if (b->m_Position < 0) b->m_Position = 0;
    while (b->m_Position < b->m_Size && std::isspace(b->m_pData[b->m_Position])) ++b->m_Position;
    if (b->m_Position >= b->m_Size) return 0;
    // strtod stops at a terminator: the rest of the buffer as a text.
    const std::string rest(reinterpret_cast<const char*>(b->m_pData) + b->m_Position,
                           static_cast<size_t>(b->m_Size - b->m_Position));
    char* end = nullptr;
    const double value = std::strtod(rest.c_str(), &end);
    const auto consumed = static_cast<int32_t>(end - rest.c_str());
    if (consumed > 0) *out = value;
    // For two spaces and 12.5x the spaces are already passed, 4 characters are consumed and the
    // position rests on the x. Without a number 0 is returned, yet the white space stays passed.
    b->m_Position += consumed;
    return consumed;
}

int32_t LoadSaveFOpen_Read(void* destination, int32_t size, int32_t count, LoadSaveMemoryFile* file) {
    return file->buffer->ReadBytes(destination, size, count);
}

size_t LoadSaveFOpen_Write(const void* source, size_t size, size_t count, LoadSaveMemoryFile* file) {
    // The buffer counts in int32_t, and a size of 0 would divide by zero below.
    if (file == nullptr || size == 0 || size * count > 0x7FFFFFFFu) return 0;
    const int32_t written = file->buffer->WriteBytes(source, 1, static_cast<int32_t>(size * count));
    return static_cast<size_t>(written) / size;
}

void LoadSaveFOpen_Abandon(LoadSaveMemoryFile* file) {
    if (file == nullptr) return;
    MemoryManager::Free(file->path);
    delete file->buffer;
    delete file;
}

void LoadSaveFOpen_WriteText(LoadSaveMemoryFile* file, const char* text) {
    if (text == nullptr || text[0] == '\0') return;
    std::string out;
    for (size_t i = 0; text[i] != '\0'; ++i) {
        // Only this text is looked at, so a line feed at its very start gets a carriage return
        // whatever was written before it.
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) out += '\r';
        out += text[i];
    }
    file->buffer->WriteBytes(out.data(), 1, static_cast<int32_t>(out.size()));
}
