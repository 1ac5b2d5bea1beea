// Fuzz target: any bytes as a data-structure text, read by each of the six
// containers (a stack, queue, list, priority queue and grid with the legacy
// switch off and on, a map also as a compact text). Whatever a container
// takes is written, and the written text must read back; written again after
// that it must not change.
#include "Code/VM_ExecGC.h"
#include "Base/Debug_Console.h"
#include "Instance/Instance_GC.h"
#include "MainThread.h"
#include "MemoryManager.h"
#include "Support/Support_Data_StructuresGrid.h"
#include "Support/Support_Data_StructuresList.h"
#include "Support/Support_Data_StructuresMap.h"
#include "Support/Support_Data_StructuresPriority.h"
#include "Support/Support_Data_StructuresQueue.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <type_traits>

namespace {

void DropLogLine(const char*) {}

// Reads the text into a new container; false when it was refused.
template <typename T>
bool ReadInto(T* container, const char* text, bool legacy) {
    if constexpr (std::is_same_v<T, CDS_Map>) return container->ReadFromString(text);
    else return container->ReadFromString(text, legacy);
}

template <typename T, typename... Args>
T* Make(Args... args) {
    return new T(args...);
}

// Empties the container (detaching its collector wrapper) and deletes it.
template <typename T>
void Dispose(T* container) {
    if constexpr (!std::is_same_v<T, CDS_Grid>) container->Clear();
    delete container;
}

template <typename T, typename... Args>
void RoundTrip(const char* text, bool legacy, Args... args) {
    T* first = Make<T>(args...);
    if (ReadInto(first, text, legacy)) {
        char* written = nullptr;
        first->WriteToString(&written);
        T* second = Make<T>(args...);
        if (!ReadInto(second, written, false)) std::abort();
        char* again = nullptr;
        second->WriteToString(&again);
        T* third = Make<T>(args...);
        if (!ReadInto(third, again, false)) std::abort();
        char* last = nullptr;
        third->WriteToString(&last);
        if (std::strcmp(again, last) != 0) std::abort();
        MemoryManager::Free(written);
        MemoryManager::Free(again);
        MemoryManager::Free(last);
        Dispose(second);
        Dispose(third);
    }
    Dispose(first);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    MemoryManager::Init();
    Thread_MarkMainThread();
    Console_SetSystemLog(&DropLogLine);
    ConsoleOutputHook = &DropLogLine;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 16)) return 0;
    const std::string text(reinterpret_cast<const char*>(data), size);
    for (bool legacy : {false, true}) {
        RoundTrip<CDS_Stack>(text.c_str(), legacy);
        RoundTrip<CDS_Queue>(text.c_str(), legacy);
        RoundTrip<CDS_List>(text.c_str(), legacy);
        RoundTrip<CDS_Priority>(text.c_str(), legacy);
        RoundTrip<CDS_Grid>(text.c_str(), legacy, 0, 0);
    }
    RoundTrip<CDS_Map>(text.c_str(), false);
    GC_CollectAll();
    return 0;
}
