// Text and binary files by id. Every file is a memory file: read whole when
// opened, written back whole to the save area when closed.
//
// Sections: ids; binary files; text files; closing at the end of the game.
#include "Function/Function_FileInternal.h"

#include "Buffer/IBuffer.h"
#include "Code/Code_FunctionArgs.h"
#include "Code/Code_MainConvert.h"
#include "Base/VM_ExecError.h"
#include "Base/Debug_Console.h"
#include "Base/Function_Result.h"
#include "Base/LoadSave.h"
#include "IO/LoadSaveFOpen.h"
#include "MemoryManager.h"

#include <cstdio>
#include <cstring>
#include <string>

// ---- ids

namespace {

// The lowest free id; -1 after "Cannot open another file (maximum exceeded).".
int32_t ChooseId(bool binary) {
    // Slot 0 is never handed out, which matches the id checks below that refuse anything under 1.
    // Binary and text files have separate tables, so the same number can be open in both at once.
    // With 1 and 3 in use, the answer is 2. The slot is not marked here: it stays free until the
    // caller sets its open mark.
    for (int32_t id = 1; id < FILE_TABLE_SIZE; ++id) {
        const bool free = binary ? g_Files.binaryOpen[id] == 0 : g_Files.textMode[id] == TEXT_FILE_CLOSED;
        if (!free) continue;
        // A free slot can still hold a name, because F_FileBinOpen stores the name before it tries
        // to open and leaves it there on failure. It is dropped here, before the caller's StrDup
        // overwrites the pointer.
        File_ForgetName(binary ? &g_Files.binary[id].name : &g_Files.text[id].name);
        return id;
    }
    RuntimeError_Printf("Cannot open another file (maximum exceeded).");
    return -1;
}

// Gate for the binary functions that need a live file: it takes the id from argument 0, reports
// the caller's message and returns null when the id is unusable.
BinaryFileEntry* OpenBinary(int argc, RValue* args, const char* error) {
    const int32_t id = QBGetInt32(argc, args, 0);
    // The range test must come first, since it guards the table lookups after it. The null test is
    // not redundant: a slot stays marked open with no file when the reopening in F_FileBinRewrite
    // fails.
    if (id < 1 || id >= FILE_TABLE_SIZE || g_Files.binaryOpen[id] == 0 || g_Files.binary[id].file == nullptr) {
        RuntimeError_Printf("%s", error);
        return nullptr;
    }
    return &g_Files.binary[id];
}

// The mode must match exactly, so a file open for writing is refused by the reading functions and
// the reverse. A closed or out-of-range id gets the same message as one open in the wrong mode.
TextFileEntry* OpenText(int argc, RValue* args, int32_t mode) {
    const int32_t id = QBGetInt32(argc, args, 0);
    if (id < 1 || id >= FILE_TABLE_SIZE || g_Files.textMode[id] != mode || g_Files.text[id].file == nullptr) {
        RuntimeError_Printf(mode == TEXT_FILE_READ ? "File is not opened for reading." : "File not opened for writing.");
        return nullptr;
    }
    return &g_Files.text[id];
}

}  // namespace

// ---- binary files

void F_FileBinOpen(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    // Set first, so that every early return below leaves -1 as the answer.
    Result_SetReal(result, -1);
    const char* name = QBGetString(argc, args, 0);
    const int32_t mode = QBGetInt32(argc, args, 1);
    const int32_t id = ChooseId(true);
    if (id < 0) return;
    std::string path = File_FoundPath(name);
    // A name that is not found falls back to its place in the save area, where the writing modes
    // can create it. If that is empty too, no open is tried and the call ends with the console
    // message.
    if (path.empty()) path = File_SavePath(name);
    BinaryFileEntry& entry = g_Files.binary[id];
    entry.name = MemoryManager::StrDup(path.c_str());
    const char* text = mode == 0 ? "rb" : mode == 1 ? "wb" : "rw";
    if (mode != 0 && !path.empty()) File_CreateDirectoryFor(path.c_str());
    LoadSaveMemoryFile* file = path.empty() ? nullptr : LoadSaveFOpen_Open(path.c_str(), text);
    if (file == nullptr) {
        LogConsole.Output("Error opening binary file %s\n", name ? name : "");
        return;
    }
    entry.file = file;
    // The mode is kept as the script gave it: F_FileBinReadByte accepts 0 and 2,
    // F_FileBinWriteByte 1 and 2.
    entry.mode = mode;
    // This mark claims the id, so it is set only once the file is really open.
    g_Files.binaryOpen[id] = 1;
    Result_SetReal(result, id);
}

// Closes the file and opens it again under the path stored at opening, keeping the same id. The
// mode becomes 1 whatever it was, so byte reads on this id are refused afterwards.
void F_FileBinRewrite(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    BinaryFileEntry* entry = OpenBinary(argc, args, "Trying to rewrite unopened file.");
    if (entry == nullptr) return;
    LoadSaveFOpen_Close(entry->file);
    entry->file = LoadSaveFOpen_Open(entry->name, "wb+");
    if (entry->file != nullptr) LoadSaveFOpen_Seek(entry->file, 0, 0);
    entry->mode = 1;
}

// Checks the id itself instead of calling OpenBinary, so that a slot whose file is null can still
// be released. The result is 1 only if there was a file and closing it succeeded; the slot is
// freed either way.
void F_FileBinClose(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    Result_SetReal(result, 0);
    const int32_t id = QBGetInt32(argc, args, 0);
    if (id < 1 || id >= FILE_TABLE_SIZE || g_Files.binaryOpen[id] == 0) {
        RuntimeError_Printf("Trying to close unopened file.");
        return;
    }
    BinaryFileEntry& entry = g_Files.binary[id];
    const bool saved = entry.file != nullptr && LoadSaveFOpen_Close(entry.file);
    entry.file = nullptr;
    File_ForgetName(&entry.name);
    g_Files.binaryOpen[id] = 0;
    Result_SetReal(result, saved ? 1 : 0);
}

void F_FileBinPosition(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    if (BinaryFileEntry* entry = OpenBinary(argc, args, "File is not opened."))
        Result_SetReal(result, LoadSaveFOpen_Tell(entry->file));
}

// The size is taken from the memory buffer, not from the device.
void F_FileBinSize(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    if (BinaryFileEntry* entry = OpenBinary(argc, args, "File is not opened."))
        Result_SetReal(result, entry->file->buffer->m_Size);
}

void F_FileBinSeek(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    if (BinaryFileEntry* entry = OpenBinary(argc, args, "File is not opened."))
        LoadSaveFOpen_Seek(entry->file, QBGetInt32(argc, args, 1), 0);
}

void F_FileBinReadByte(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    BinaryFileEntry* entry = OpenBinary(argc, args, "File is not opened.");
    if (entry == nullptr) return;
    Result_SetReal(result, 0);
    uint8_t byte = 0;
    // The mode is tested before the read, so a refused call does not move the position. A wrong
    // mode and a failed read give the same error, with 0 already set as the result.
    if ((entry->mode != 0 && entry->mode != 2) || LoadSaveFOpen_Read(&byte, 1, 1, entry->file) != 1) {
        RuntimeError_Printf("Error reading byte.");
        return;
    }
    Result_SetReal(result, byte);
}

// A file open only for reading is ignored without a message, unlike the error F_FileBinReadByte
// reports for a wrong mode.
void F_FileBinWriteByte(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    BinaryFileEntry* entry = OpenBinary(argc, args, "File is not opened.");
    if (entry == nullptr || (entry->mode != 1 && entry->mode != 2)) return;
    // Only the low eight bits are kept: 300 is written as 44 and -1 as 255.
    const auto byte = static_cast<uint8_t>(QBGetInt32(argc, args, 1));
    LoadSaveFOpen_Write(&byte, 1, 1, entry->file);
}

// ---- text files

void F_FileTextOpenFromString(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    Result_SetReal(result, -1);
    const RValue* value = QBGetArgument(argc, args, 0);
    // The kind is checked before pRefString is touched, because that member is meaningful only for
    // a string value.
    if (KindOf(*value) != KIND_STRING) {
        LogConsole.Output("ERROR!!! :: wrong type for filename\n");
        return;
    }
    const char* text = value->pRefString != nullptr && value->pRefString->m_text ? value->pRefString->m_text : "";
    const int32_t id = ChooseId(false);
    if (id < 0) return;
    const auto length = static_cast<int32_t>(std::strlen(text));
    auto* buffer = new CBuffer(length, BUFFER_GROW, 1);
    // The text is copied, so the file does not depend on how long the script's string lives. From
    // here on the entry is read and closed like any other text file.
    if (length > 0) std::memcpy(buffer->m_pData, text, static_cast<size_t>(length));
    g_Files.text[id].file = new LoadSaveMemoryFile{buffer, nullptr, false};
    g_Files.text[id].name = MemoryManager::StrDup("FileFromString");
    g_Files.textMode[id] = TEXT_FILE_READ;
    Result_SetReal(result, id);
}

void F_FileTextOpenRead(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    Result_SetReal(result, -1);
    const char* name = QBGetString(argc, args, 0);
    const std::string path = File_FoundPath(name);
    LoadSaveMemoryFile* file = nullptr;
    if (!path.empty()) {
        const int32_t id = ChooseId(false);
        // ChooseId has already reported the full table, so this return skips the console message
        // below.
        if (id < 0) return;
        file = LoadSaveFOpen_Open(path.c_str(), "rt");
        if (file != nullptr) {
            g_Files.text[id].file = file;
            g_Files.text[id].name = MemoryManager::StrDup(path.c_str());
            g_Files.textMode[id] = TEXT_FILE_READ;
            Result_SetReal(result, id);
            return;
        }
    }
    LogConsole.Output("ERROR!!! :: Failed to open file: %s\n", name ? name : "");
}

namespace {

// Shared by write and append. The slot is filled only after the file has opened, so each early
// return leaves it free and the result at -1.
void OpenForWriting(RValue& result, const std::string& path, const char* mode) {
    Result_SetReal(result, -1);
    if (path.empty()) return;  // a refused name, already reported
    const int32_t id = ChooseId(false);
    if (id < 0) return;
    File_CreateDirectoryFor(path.c_str());
    LoadSaveMemoryFile* file = LoadSaveFOpen_Open(path.c_str(), mode);
    if (file == nullptr) return;
    g_Files.text[id].file = file;
    g_Files.text[id].name = MemoryManager::StrDup(path.c_str());
    g_Files.textMode[id] = TEXT_FILE_WRITE;
    Result_SetReal(result, id);
}

}  // namespace

void F_FileTextOpenWrite(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    OpenForWriting(result, File_SavePath(QBGetString(argc, args, 0)), "w");
}

void F_FileTextOpenAppend(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    const char* name = QBGetString(argc, args, 0);
    const std::string path = File_SavePath(name);
    // A file only in the bundle is first copied into the save area.
    if (!path.empty() && !LoadSave_SaveFileExists(name) && LoadSave_BundleFileExists(name)) {
        uint32_t length = 0;
        if (void* block = LoadSave_ReadBundleFile(name, &length)) {
            LoadSave_WriteFile(name, block, static_cast<int32_t>(length));
            MemoryManager::Free(block);
        }
    }
    // The copy above has to be finished by now, so that "a+" finds the bundled content and adds
    // after it.
    OpenForWriting(result, path, "a+");
}

// Closing an id that is in range but already closed quietly gives 0; only an id outside the table
// is an error. F_FileBinClose reports both.
void F_FileTextClose(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    Result_SetReal(result, 0);
    const int32_t id = QBGetInt32(argc, args, 0);
    if (id < 1 || id >= FILE_TABLE_SIZE) {
        RuntimeError_Printf("Trying to close text file that has not been opened.");
        return;
    }
    if (g_Files.textMode[id] == TEXT_FILE_CLOSED) return;
    TextFileEntry& entry = g_Files.text[id];
    const bool saved = LoadSaveFOpen_Close(entry.file);
    entry.file = nullptr;
    File_ForgetName(&entry.name);
    g_Files.textMode[id] = TEXT_FILE_CLOSED;
    Result_SetReal(result, saved ? 1 : 0);
}

void F_FileTextEof(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    if (TextFileEntry* entry = OpenText(argc, args, TEXT_FILE_READ))
        Result_SetReal(result, LoadSaveFOpen_Eof(entry->file) ? 1 : 0);
}

void F_FileTextEoln(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    if (TextFileEntry* entry = OpenText(argc, args, TEXT_FILE_READ))
        Result_SetReal(result, LoadSaveFOpen_Eoln(entry->file) ? 1 : 0);
}

// Reads up to the line end but leaves it unread for F_FileTextReadln. With "ab\r\ncd" the first
// call gives "ab", and a second call gives an empty string because the position still stands at
// "\r".
void F_FileTextReadString(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    TextFileEntry* entry = OpenText(argc, args, TEXT_FILE_READ);
    if (entry == nullptr) return;
    std::string text;
    for (;;) {
        const int c = LoadSaveFOpen_GetC(entry->file);
        const bool lineEnd = c == '\r' || c == '\n';
        // The end marker and a byte of value 255 (the same signed char) are dropped.
        if (!lineEnd && c != -1) text += static_cast<char>(c);
        // This test is what ends the loop at the end of the file, since -1 alone does not. A line
        // end that is the last byte is stepped back over here as well, so it stays unread as it
        // would in mid-file.
        if (LoadSaveFOpen_Eof(entry->file)) {
            if (lineEnd) LoadSaveFOpen_Seek(entry->file, -1, 1);
            break;
        }
        if (lineEnd) {
            LoadSaveFOpen_Seek(entry->file, -1, 1);
            break;
        }
    }
    File_SetString(result, text.c_str());
}

void F_FileTextReadReal(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    TextFileEntry* entry = OpenText(argc, args, TEXT_FILE_READ);
    if (entry == nullptr) return;
    // Stays 0 as the answer if no number is stored.
    double value = 0.0;
    LoadSaveFOpen_ReadReal(entry->file, &value);
    Result_SetReal(result, value);
}

// Returns the rest of the line with its line end included, and stops only after "\n". Once
// F_FileTextReadString has taken "ab" from "ab\r\ncd", this gives "\r\n" and leaves the position
// at "cd".
void F_FileTextReadln(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    TextFileEntry* entry = OpenText(argc, args, TEXT_FILE_READ);
    if (entry == nullptr) return;
    std::string text;
    for (;;) {
        const int c = LoadSaveFOpen_GetC(entry->file);
        if (c == -1) break;
        text += static_cast<char>(c);
        if (LoadSaveFOpen_Eof(entry->file) || c == '\n') break;
    }
    File_SetString(result, text.c_str());
}

void F_FileTextWriteString(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    TextFileEntry* entry = OpenText(argc, args, TEXT_FILE_WRITE);
    if (entry == nullptr) return;
    LoadSaveFOpen_WriteText(entry->file, QBGetString(argc, args, 1));
}

void F_FileTextWriteReal(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    TextFileEntry* entry = OpenText(argc, args, TEXT_FILE_WRITE);
    if (entry == nullptr) return;
    char text[64];
    // %g keeps six significant digits, so 3.14159265 is written as "3.14159 " and 1234567 as
    // "1.23457e+06 ". The trailing space separates numbers written one after another.
    std::snprintf(text, sizeof text, "%g ", QBGetReal(argc, args, 1));
    LoadSaveFOpen_WriteText(entry->file, text);
}

// The line end is "\r\n" on every platform; F_FileTextWriteString adds none of its own.
void F_FileTextWriteln(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    if (TextFileEntry* entry = OpenText(argc, args, TEXT_FILE_WRITE)) LoadSaveFOpen_WriteText(entry->file, "\r\n");
}

// ---- closing at the end of the game

void File_CloseTextAndBinary() {
    for (int32_t id = 0; id < FILE_TABLE_SIZE; ++id) {
        BinaryFileEntry& binary = g_Files.binary[id];
        // The file pointer is tested rather than the open mark, as a marked slot may have no file.
        // After the loop both tables are empty and ids start again from 1.
        if (binary.file != nullptr) LoadSaveFOpen_Close(binary.file);
        binary.file = nullptr;
        File_ForgetName(&binary.name);
        g_Files.binaryOpen[id] = 0;
        // Text files written and never closed reach the device too.
        TextFileEntry& text = g_Files.text[id];
        if (text.file != nullptr) LoadSaveFOpen_Close(text.file);
        text.file = nullptr;
        File_ForgetName(&text.name);
        g_Files.textMode[id] = TEXT_FILE_CLOSED;
    }
}
