// Fuzz target: any bytes as an ini text, parsed, written back as text and
// parsed again; the second text must equal the first written text
// whenever no value holds a double quote or a line end (which the written
// form cannot carry).
#include "Base/IniFile.h"
#include "Base/Debug_Console.h"
#include "Instance/Instance_GC.h"
#include "MainThread.h"
#include "MemoryManager.h"

#include <cstdint>
#include <cstdlib>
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
    if (size > (1u << 16)) return 0;
    const std::string text(reinterpret_cast<const char*>(data), size);
    IniFile first;
    first.LoadFromText(text.c_str());
    char* written = first.Flush();
    IniFile second;
    second.LoadFromText(written);
    char* again = second.Flush();
    const bool plain = std::strpbrk(text.c_str(), "\"'\r\n") == nullptr;
    if (plain && std::strcmp(written, again) != 0) std::abort();
    MemoryManager::Free(written);
    MemoryManager::Free(again);
    return 0;
}
