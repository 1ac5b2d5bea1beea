// Fuzz target: any bytes as a JSON text, read with the engine's tokener into
// values (structs, arrays, marks) and into maps and lists, written back and
// read again; the text written straight from the values must be the tree's.
// A map written, read and written again must give the same text (a hand-made
// int64 mark one trip later).
#include "Code/VM_ExecGC.h"
#include "Base/Debug_Console.h"
#include "Instance/Instance_GC.h"
#include "MainThread.h"
#include "MemoryManager.h"
#include "Support/Support_Data_StructuresMap.h"
#include "Support/Support_Json.h"
#include "Base/Code_Value.h"

#include <json-c/json.h>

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
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 16)) return 0;
    const std::string text(reinterpret_cast<const char*>(data), size);

    // Values: parse, write, parse the written text again.
    RValue value;
    if (JSON_ParseText(&value, text.c_str())) {
        json_object* json = JSON_FromValue(nullptr, &value);
        std::string written = json_object_to_json_string_ext(json, JSON_C_TO_STRING_PLAIN);
        // The text written straight from the values is the tree's text.
        if (JSON_WriteText(&value, JSON_C_TO_STRING_PLAIN) != written) std::abort();
        if (JSON_WriteText(&value, JSON_C_TO_STRING_PRETTY) !=
            json_object_to_json_string_ext(json, JSON_C_TO_STRING_PRETTY))
            std::abort();
        json_object_put(json);
        RValue again;
        if (!JSON_ParseText(&again, written.c_str())) std::abort();
        RValue_Free(&again);
    }
    RValue_Free(&value);

    // Maps: read, write, read, write; the two texts agree. A hand-made int64
    // mark of a small number is written as a JSON integer, which a map reads
    // as a number: a text holding "@i64@" may settle one trip later.
    int32_t first = JSON_TextToDsMap(text.c_str(), -1);
    if (first >= 0) {
        char* written = nullptr;
        JSON_DsMapToText(first, &written);
        int32_t second = JSON_TextToDsMap(written, -1);
        if (second < 0) std::abort();
        char* again = nullptr;
        JSON_DsMapToText(second, &again);
        if (std::strcmp(written, again) != 0) {
            if (text.find("@i64@") == std::string::npos) std::abort();
            int32_t third = JSON_TextToDsMap(again, -1);
            if (third < 0) std::abort();
            char* settled = nullptr;
            JSON_DsMapToText(third, &settled);
            if (std::strcmp(again, settled) != 0) std::abort();
            MemoryManager::Free(settled);
            DS_MapDestroyIndex(third);
        }
        MemoryManager::Free(written);
        MemoryManager::Free(again);
        DS_MapDestroyIndex(second);
        DS_MapDestroyIndex(first);
    }
    GC_CollectAll();
    return 0;
}
