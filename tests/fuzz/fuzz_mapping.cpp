// Fuzz target: any bytes as controller mapping text, added line by line to
// the hardware mapping list as a mapping file is, and as one pad's mapping
// under test. Every record written back as a line must parse to a record
// that writes the same line.
#include "FuzzSupport.h"

#include "IO/Gamepad_Class.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Writes the record, parses the line and writes that again: the same text.
void CheckWritesBack(const GamepadMapping* mapping) {
    char* first = GamepadMapping_ToText(mapping);
    GamepadMapping* again = GamepadMapping_Parse(first);
    if (again == nullptr) std::abort();
    char* second = GamepadMapping_ToText(again);
    if (std::strcmp(first, second) != 0) std::abort();
    MemoryManager::Free(first);
    MemoryManager::Free(second);
    GamepadMapping_Delete(again);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::QuietRuntime();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 16)) return 0;
    const std::string text(reinterpret_cast<const char*>(data), size);
    GamepadMapping_AddLines(text.data(), static_cast<int32_t>(text.size()));
    for (const GamepadMapping* mapping = HardwareMappingList; mapping; mapping = mapping->next) CheckWritesBack(mapping);
    GamepadMapping_FreeList();

    CGamepad pad(4, 2);
    pad.TestMapping(text.c_str());
    if (char* line = pad.GetMappingText()) {
        CheckWritesBack(pad.m_mapping);
        MemoryManager::Free(line);
    }
    pad.RemoveMapping();
    return 0;
}
