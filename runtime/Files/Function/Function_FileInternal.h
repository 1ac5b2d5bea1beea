// State and helpers the file built-ins' source files share.
#pragma once
#include "Base/Code_Value.h"

#include <cstdint>
#include <string>
#include <vector>

class IniFile;
struct LoadSaveMemoryFile;
class CInstance;

constexpr int32_t FILE_TABLE_SIZE = 32;  // ids 1 to 31 are handed out

struct BinaryFileEntry {
    char* name;  // the mapped path
    int32_t mode;  // 0 read, 1 write, 2 read and write
    LoadSaveMemoryFile* file;
};

struct TextFileEntry {
    char* name;  // the mapped path, or "FileFromString"
    LoadSaveMemoryFile* file;
};

constexpr int32_t TEXT_FILE_CLOSED = 0;
constexpr int32_t TEXT_FILE_READ = 1;
constexpr int32_t TEXT_FILE_WRITE = 2;

struct FileState {
    BinaryFileEntry binary[FILE_TABLE_SIZE];
    uint8_t binaryOpen[FILE_TABLE_SIZE];
    TextFileEntry text[FILE_TABLE_SIZE];
    int32_t textMode[FILE_TABLE_SIZE];
    std::vector<std::string> found;  // the file search's names
    int32_t foundIndex;
    bool searching;
    IniFile* ini;  // the ini built-ins' current ini
};
extern FileState g_Files;

// Sets a string result (an empty text for null).
void File_SetString(RValue& result, const char* text);
// Frees the text of an entry's name.
void File_ForgetName(char** name);
// The save-area path of the name when the file is there, else the bundle
// path when it is there; empty when neither.
std::string File_FoundPath(const char* name);
std::string File_SavePath(const char* name);
std::string File_BundlePath(const char* name);

// Closes every open file (written ones written back) and forgets the ini
// without writing it; or writes the ini (File_CloseAll).
void File_CloseTextAndBinary();
void File_FlushIni();

#define FILE_BUILTIN(name) void name(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args)
// Binary files.
FILE_BUILTIN(F_FileBinOpen);
FILE_BUILTIN(F_FileBinRewrite);
FILE_BUILTIN(F_FileBinClose);
FILE_BUILTIN(F_FileBinPosition);
FILE_BUILTIN(F_FileBinSize);
FILE_BUILTIN(F_FileBinSeek);
FILE_BUILTIN(F_FileBinReadByte);
FILE_BUILTIN(F_FileBinWriteByte);
// Text files.
FILE_BUILTIN(F_FileTextOpenFromString);
FILE_BUILTIN(F_FileTextOpenRead);
FILE_BUILTIN(F_FileTextOpenWrite);
FILE_BUILTIN(F_FileTextOpenAppend);
FILE_BUILTIN(F_FileTextClose);
FILE_BUILTIN(F_FileTextReadString);
FILE_BUILTIN(F_FileTextReadReal);
FILE_BUILTIN(F_FileTextReadln);
FILE_BUILTIN(F_FileTextEof);
FILE_BUILTIN(F_FileTextEoln);
FILE_BUILTIN(F_FileTextWriteString);
FILE_BUILTIN(F_FileTextWriteReal);
FILE_BUILTIN(F_FileTextWriteln);
// Ini files.
FILE_BUILTIN(F_IniOpenFromString);
FILE_BUILTIN(F_IniOpen);
FILE_BUILTIN(F_IniClose);
FILE_BUILTIN(F_IniReadString);
FILE_BUILTIN(F_IniReadReal);
FILE_BUILTIN(F_IniWriteString);
FILE_BUILTIN(F_IniWriteReal);
FILE_BUILTIN(F_IniKeyExists);
FILE_BUILTIN(F_IniSectionExists);
FILE_BUILTIN(F_IniKeyDelete);
FILE_BUILTIN(F_IniSectionDelete);
// JSON conversion (Function_FileJson.cpp).
FILE_BUILTIN(F_JsonEncode);
FILE_BUILTIN(F_JsonDecode);
FILE_BUILTIN(F_JsonStringify);
FILE_BUILTIN(F_JsonParse);
// Zip archives and CSV (Function_FileZip.cpp).
FILE_BUILTIN(F_ZipUnzip);
FILE_BUILTIN(F_ZipUnzipAsync);
FILE_BUILTIN(F_ZipCreate);
FILE_BUILTIN(F_ZipAddFile);
FILE_BUILTIN(F_ZipSave);
FILE_BUILTIN(F_LoadCsv);
// HTTP requests (Function_FileHttp.cpp).
FILE_BUILTIN(F_HttpGet);
FILE_BUILTIN(F_HttpPostString);
FILE_BUILTIN(F_HttpGetFile);
FILE_BUILTIN(F_HttpRequest);
FILE_BUILTIN(F_HttpGetRequestCrossOrigin);
FILE_BUILTIN(F_HttpSetRequestCrossOrigin);
#undef FILE_BUILTIN
