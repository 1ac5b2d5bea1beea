// The ini built-ins: one current ini at a time, written back to the save
// area when it is flushed (closed, replaced, asked to, or at the game's end).
#include "Function/Function_FileInternal.h"

#include "Base/IniFile.h"
#include "Code/Code_FunctionArgs.h"
#include "Code/Code_MainConvert.h"
#include "Base/VM_ExecError.h"
#include "Base/Function_Result.h"
#include "MemoryManager.h"

#include <cstdio>
#include <cstdlib>

namespace {

// Flushes (writing the file when changed) and deletes the current ini.
void CloseCurrent() {
    // Having no ini is a normal state here, so opening the first ini and closing down without one
    // both pass through quietly.
    if (g_Files.ini == nullptr) return;
    // Flush hands over the ini's text as a block the caller must free. Only the write-back matters
    // here, so the text is dropped at once.
    MemoryManager::Free(g_Files.ini->Flush());
    delete g_Files.ini;
    // Clearing the pointer is what tells Current and the next flush that no ini is open; left set,
    // it would point at the deleted object.
    g_Files.ini = nullptr;
}

// The null is still returned after the error is raised, so the built-ins test the result before
// using it.
IniFile* Current(const char* error) {
    if (g_Files.ini == nullptr) RuntimeError_Printf("%s", error);
    return g_Files.ini;
}

constexpr const char* kReadError = "Trying to read from undefined INI file";
constexpr const char* kWriteError = "Trying to write to undefined INI file";
constexpr const char* kChangeError = "Trying to change undefined INI file";

}  // namespace

void File_FlushIni() { CloseCurrent(); }

void F_IniOpenFromString(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    // A call without arguments opens an empty ini.
    const char* text = argc > 0 ? QBGetString(argc, args, 0) : "";
    CloseCurrent();
    g_Files.ini = new IniFile();
    g_Files.ini->LoadFromText(text != nullptr ? text : "");
}

void F_IniOpen(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    const char* name = QBGetString(argc, args, 0);
    // This test stands ahead of CloseCurrent, so a null or empty name leaves the ini that is
    // already open in place.
    if (name == nullptr || name[0] == '\0') return;
    CloseCurrent();
    g_Files.ini = new IniFile(name, false);
}

void F_IniClose(RValue& result, CInstance*, CInstance*, int, RValue*) {
    // Closing with nothing open is no error: the script gets an empty string.
    if (g_Files.ini == nullptr) {
        File_SetString(result, "");
        return;
    }
    char* text = g_Files.ini->Flush();
    // The result is set while the block from Flush is still alive; the block is freed right after.
    File_SetString(result, text);
    MemoryManager::Free(text);
    delete g_Files.ini;
    g_Files.ini = nullptr;
}

void F_IniReadString(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    IniFile* ini = Current(kReadError);
    if (ini == nullptr) return;
    const char* value = ini->GetValue(QBGetString(argc, args, 0), QBGetString(argc, args, 1));
    if (value != nullptr) {
        File_SetString(result, value);
        return;
    }
    // The third argument is the default, used when the section and key give no value.
    File_SetString(result, QBGetString(argc, args, 2));
}

void F_IniReadReal(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    IniFile* ini = Current(kReadError);
    if (ini == nullptr) {
        // The default is answered here even without an ini, where F_IniReadString leaves the
        // result as it came in.
        Result_SetReal(result, QBGetReal(argc, args, 2));
        return;
    }
    const char* value = ini->GetValue(QBGetString(argc, args, 0), QBGetString(argc, args, 1));
    // The default covers a missing value only. A stored text without a leading number goes through
    // atof: "abc" reads as 0, and "12abc" as 12.
    Result_SetReal(result, value != nullptr ? std::atof(value) : QBGetReal(argc, args, 2));
}

void F_IniWriteString(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    if (IniFile* ini = Current(kWriteError))
        ini->SetValue(QBGetString(argc, args, 0), QBGetString(argc, args, 1), QBGetString(argc, args, 2));
}

void F_IniWriteReal(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    IniFile* ini = Current(kWriteError);
    if (ini == nullptr) return;
    char text[256];
    // Six decimals are kept, so 0.1234567 is stored as 0.123457.
    std::snprintf(text, sizeof text, "%f", QBGetReal(argc, args, 2));
    ini->SetValue(QBGetString(argc, args, 0), QBGetString(argc, args, 1), text);
}

void F_IniKeyExists(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    // Without an ini the result stays as it was passed in.
    if (IniFile* ini = Current(kReadError))
        Result_SetReal(result, ini->GetValue(QBGetString(argc, args, 0), QBGetString(argc, args, 1)) ? 1 : 0);
}

void F_IniSectionExists(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    if (IniFile* ini = Current(kReadError)) Result_SetReal(result, ini->FindSection(QBGetString(argc, args, 0)) ? 1 : 0);
}

void F_IniKeyDelete(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    if (IniFile* ini = Current(kChangeError)) ini->DeleteKey(QBGetString(argc, args, 0), QBGetString(argc, args, 1));
}

void F_IniSectionDelete(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    if (IniFile* ini = Current(kChangeError)) ini->DeleteSection(QBGetString(argc, args, 0));
}
