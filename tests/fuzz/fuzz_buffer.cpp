// Fuzz target: any bytes placed into a buffer of each type, inflated (the
// buffer's own inflation and the memory stream's length-prefixed form),
// taken as Base64 text, and read with every data type at awkward positions.
// Nothing may read or write outside the blocks involved.
//
// Input: byte 0 picks the buffer type, byte 1 the alignment and an offset;
// the rest are the buffer's bytes.
#include "Buffer/IBuffer.h"
#include "Base/Code_Value.h"
#include "Code/VM_ExecException.h"
#include "Base/Debug_Console.h"
#include "Instance/Instance_GC.h"
#include "MainThread.h"
#include "MemoryManager.h"
#include "Support/Support_Stream.h"

#include <cstdint>
#include <cstring>
#include <string>

namespace {
void DropLogLine(const char*) {}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    MemoryManager::Init();
    Thread_MarkMainThread();
    Console_SetSystemLog(&DropLogLine);
    ConsoleOutputHook = &DropLogLine;
    g_GC.m_enabled = false;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2 || size > (1u << 20)) return 0;
    const int32_t type = data[0] % 5;
    const int32_t alignment = 1 << (data[1] % 10);
    const int32_t shift = static_cast<int8_t>(data[1]);
    const uint8_t* body = data + 2;
    const auto n = static_cast<int32_t>(size - 2);
    IBuffer* buffer = type == BUFFER_FAST ? static_cast<IBuffer*>(new CFastBuffer(n, type, alignment))
                                          : static_cast<IBuffer*>(new CBuffer(n, type, alignment));
    if (n > 0) std::memcpy(buffer->m_pData, body, static_cast<size_t>(n));
    buffer->m_UsedSize = n;
    try {
        int32_t length = 0;
        MemoryManager::Free(buffer->Decompress(&length));

        CStream stream(0);
        stream.WriteBytes(body, n);
        stream.Seek(0, 0);
        delete ZDecompressStream(&stream);
        stream.Seek(shift, 0);
        delete ZDecompressStream(&stream);

        const std::string text(reinterpret_cast<const char*>(body), static_cast<size_t>(n));
        CBuffer decoded;
        decoded.Base64Decode(text.c_str(), shift, -1);
        buffer->Base64Decode(text.c_str(), shift, -1);

        const int32_t positions[] = {0, 1, n - 1, n, n + 3, shift, n / 2 + 1, -1};
        for (int32_t dataType = 0; dataType <= 14; ++dataType) {
            for (int32_t position : positions) {
                RValue value;
                RValue_SetUndefined(&value);
                buffer->Seek(0, position);
                buffer->Read(dataType, &value);
                buffer->Seek(1, position);
                buffer->Read(dataType, &value);
                buffer->Peek(position, dataType, &value);
                RValue_Free(&value);
            }
        }
        uint8_t scratch[64];
        buffer->Seek(1, shift);
        buffer->ReadBytes(scratch, 1, static_cast<int32_t>(sizeof scratch));
        char* copy = buffer->ReadString();
        MemoryManager::Free(copy);
    } catch (const QBZKCException&) {
    }
    delete buffer;
    return 0;
}
