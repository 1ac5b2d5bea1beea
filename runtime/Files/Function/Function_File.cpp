// The file area's built-ins: files and directories, file search, file names,
// parameters and the environment; the registration of the whole file area
// and its closing at the end of the game.
//
// Sections: shared state and paths; files and directories; file search;
// file names, parameters and environment; registration and the end.
#include "Function/Function_File.h"
#include "Function/Function_FileInternal.h"

#include "Base/IniFile.h"
#include "Buffer/Buffer_Manager.h"
#include "Code/Code_Function.h"
#include "Code/Code_FunctionArgs.h"
#include "Code/Code_MainConvert.h"
#include "Base/VM_ExecError.h"
#include "Base/Debug_Console.h"
#include "Base/Function_Result.h"
#include "Base/LoadSave.h"
#include "IO/iPad/Http.h"
#include "MemoryManager.h"
#include "Base/Run_Async.h"
#include "Base/Run_Options.h"
#include "Support/Support_Various.h"

#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

// ---- shared state and paths

FileState g_Files{};

// Turns null into the empty string. F_ParameterString and F_EnvironmentGetVariable rely on this
// for an index out of range and a variable that is not set.
void File_SetString(RValue& result, const char* text) { RValue_SetString(&result, text != nullptr ? text : ""); }

// Takes the address of the pointer so that the holder's own copy is nulled together with the free
// and cannot be used afterwards.
void File_ForgetName(char** name) {
    MemoryManager::Free(*name);
    *name = nullptr;
}

// An empty string means that the name could not be mapped into the save area. Callers test for it
// before they use the path.
std::string File_SavePath(const char* name) {
    char path[LOADSAVE_PATH_SIZE];
    if (LoadSave_SaveFileName(path, sizeof path, name) != 0) return std::string();
    return path;
}

// Has no failure value, unlike File_SavePath: the mapping's outcome is not looked at.
std::string File_BundlePath(const char* name) {
    char path[LOADSAVE_PATH_SIZE];
    LoadSave_BundleFileName(path, sizeof path, name);
    return path;
}

// A file in the save area hides one of the same name in the bundle. If the saved file exists but
// its path cannot be made, the bundle is still tried; an empty string means that neither gave a
// path.
std::string File_FoundPath(const char* name) {
    char path[LOADSAVE_PATH_SIZE];
    if (LoadSave_SaveFileExists(name) && LoadSave_SaveFileNameForReading(path, sizeof path, name) == 0) return path;
    if (LoadSave_BundleFileExists(name)) return File_BundlePath(name);
    return std::string();
}

// ---- files and directories

namespace {

// The empty path that File_SavePath gives for a refused name counts as no directory. stat follows
// links, so a link to a directory counts as one.
bool IsDirectory(const std::string& path) {
    struct stat info {};
    return !path.empty() && stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

void F_FileExists(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    const char* name = QBGetString(argc, args, 0);
    Result_SetReal(result, LoadSave_BundleFileExists(name) || LoadSave_SaveFileExists(name) ? 1 : 0);
}

// Works on the save area alone: a file that exists only in the bundle gives 0 and stays. Otherwise
// the result is whatever LoadSave_DeleteFile returns.
void F_FileDelete(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    const char* name = QBGetString(argc, args, 0);
    Result_SetReal(result, LoadSave_SaveFileExists(name) ? LoadSave_DeleteFile(name) : 0);
}

// Both names are mapped into the save area, so a bundle file cannot be renamed. The result is set
// to 0 first, which makes the early return report failure.
void F_FileRename(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    Result_SetReal(result, 0);
    const char* from = QBGetString(argc, args, 0);
    const std::string to = File_SavePath(QBGetString(argc, args, 1));
    if (to.empty() || !LoadSave_SaveFileExists(from)) return;
    Result_SetReal(result, std::rename(File_SavePath(from).c_str(), to.c_str()) == 0 ? 1 : 0);
}

// Success is 0 and failure -1, unlike the 1 and 0 of file_rename. The result starts at -1, so each
// path that does not finish the write reports failure without setting it again.
void F_FileCopy(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    Result_SetReal(result, -1);
    const std::string source = QBGetString(argc, args, 0);
    const std::string destination = QBGetString(argc, args, 1);
    // The destination's folders come first, found source or not.
    const std::string target = File_SavePath(destination.c_str());
    if (!target.empty()) File_CreateDirectoryFor(target.c_str());
    // The whole source, then the whole destination through the one writer: a
    // read or write error gives -1 and leaves any old destination as it was.
    uint32_t length = 0;
    void* block = nullptr;
    // The save area is asked first, the same preference as in File_FoundPath. The bundle is tried
    // only when no saved file of that name exists, not when reading one fails.
    if (LoadSave_SaveFileExists(source.c_str())) block = LoadSave_ReadSaveFile(source.c_str(), &length);
    else if (LoadSave_BundleFileExists(source.c_str())) block = LoadSave_ReadBundleFile(source.c_str(), &length);
    // Null stands for a source that is in neither area as well as for one that could not be read.
    if (block == nullptr) {
        LogConsole.Output("Unable to open source file %s\n", source.c_str());
        return;
    }
    if (LoadSave_WriteFile(destination.c_str(), block, static_cast<int32_t>(length)) != 0) Result_SetReal(result, 0);
    else LogConsole.Output("Unable to open destination file %s\n", destination.c_str());
    // Reached after a good and a failed write alike. The earlier return has no block to release.
    MemoryManager::Free(block);
}

// Looks at the mapped paths with stat. A name refused by the save area can still be found in the
// bundle.
void F_DirectoryExists(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    const char* name = QBGetString(argc, args, 0);
    Result_SetReal(result, IsDirectory(File_SavePath(name)) || IsDirectory(File_BundlePath(name)) ? 1 : 0);
}

void F_DirectoryCreate(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    const std::string path = File_SavePath(QBGetString(argc, args, 0));
    Result_SetReal(result, path.empty() ? 0 : File_CreateDirectory(path.c_str()));
}

// Writes no result, and passes the name on as given, where F_DirectoryCreate maps it first.
void F_DirectoryDestroy(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    File_RemoveDirectory(QBGetString(argc, args, 0));
}

// Reads neither of its two arguments and gives 0 whatever they are.
void F_FileAttributes(RValue& result, CInstance*, CInstance*, int, RValue*) { Result_SetReal(result, 0); }

// ---- file search

namespace {

bool IsWild(const std::string& part) { return part.find_first_of("*?[") != std::string::npos; }

// The names in the folder, opened inside its file area, that the pattern
// matches: never "." or "..", and a leading '.' only by a '.' in the
// pattern, as glob does.
std::vector<std::string> Matches(const std::string& folder, const std::string& pattern) {
    std::vector<std::string> names;
    // O_DIRECTORY makes the open fail on a plain file, so a wildcard folder component that also
    // matches files gets no names from them.
    const int fd = LoadSave_OpenInArea(folder.c_str(), O_RDONLY | O_DIRECTORY, false);
    if (fd < 0) return names;
    // On success the listing takes over the descriptor and closedir closes it. On failure it still
    // belongs to this function, hence the close below.
    DIR* listing = fdopendir(fd);
    if (listing == nullptr) {
        close(fd);
        return names;
    }
    while (const dirent* entry = readdir(listing)) {
        const std::string name = entry->d_name;
        // The two explicit tests are needed because a pattern such as ".*" would match "." and
        // "..". FNM_PERIOD keeps "*" from matching ".hidden", which ".*" does match.
        if (name != "." && name != ".." && fnmatch(pattern.c_str(), name.c_str(), FNM_PERIOD) == 0)
            names.push_back(name);
    }
    closedir(listing);
    return names;
}

// Adds the paths below the folder that the components from the one at `at`
// match. A wildcard folder component stands for each entry it matches, which
// is listed only when it opens as a folder inside its area (so ".?/*" never
// reaches "../*", nor a link a folder that leads out).
void ExpandBelow(const std::string& folder, const std::vector<std::string>& parts, size_t at,
                 std::vector<std::string>* paths) {
    // Keeps a match in the root from becoming "//name".
    const std::string prefix = folder == "/" ? folder : folder + "/";
    // The last component is checked against the listing even when it has no wildcard, so a plain
    // name is added only if such an entry exists. Folders are added as well as files.
    if (at + 1 == parts.size()) {
        for (const std::string& name : Matches(folder, parts[at])) paths->push_back(prefix + name);
    } else if (!IsWild(parts[at])) {
        // A plain component after a wildcard is joined on without a check. If there is no such
        // folder, the later open in Matches fails and the branch adds nothing.
        ExpandBelow(prefix + parts[at], parts, at + 1, paths);
    } else {
        // With parts "a", "lev*", "*.txt" and folder "/a", at is 1. An entry "lev1" leads to a
        // call with "/a/lev1" and at 2, which adds paths such as "/a/lev1/x.txt".
        for (const std::string& name : Matches(folder, parts[at])) ExpandBelow(prefix + name, parts, at + 1, paths);
    }
}

// Adds the names of the matches of the pattern (a mapped path), in the
// collating order of their whole paths, each name once.
void Expand(const std::string& pattern) {
    // Only an absolute path with a last component can be expanded. A pattern that ends in a slash
    // names nothing to match.
    if (pattern.empty() || pattern[0] != '/' || pattern.back() == '/') return;
    std::vector<std::string> parts;
    // Splits at slashes and drops empty components: "/a//b*" gives "a" and "b*". At the second
    // slash start equals slash, so nothing is added and the scan moves on by one.
    for (size_t start = 1; start <= pattern.size();) {
        size_t slash = pattern.find('/', start);
        if (slash == std::string::npos) slash = pattern.size();
        if (slash > start) parts.push_back(pattern.substr(start, slash - start));
        start = slash + 1;
    }
    if (parts.empty()) return;
    // The folder up to the first wildcard component is taken as written.
    size_t first = 0;
    while (first + 1 < parts.size() && !IsWild(parts[first])) ++first;
    std::string folder;
    for (size_t i = 0; i < first; ++i) folder += "/" + parts[i];
    if (folder.empty()) folder = "/";
    std::vector<std::string> paths;
    ExpandBelow(folder, parts, first, &paths);
    // readdir promises no order, so the sort is what makes it predictable. strcoll follows the
    // collation rules of the current locale.
    std::sort(paths.begin(), paths.end(),
              [](const std::string& a, const std::string& b) { return std::strcoll(a.c_str(), b.c_str()) < 0; });
    // Appends to what an earlier call left, so the second of the two calls in F_FileFindFirst puts
    // its names behind the first's and drops those already there. Within one call, "/s/a/x.txt"
    // and "/s/b/x.txt" also give a single "x.txt", because only the last component is kept.
    for (const std::string& path : paths) {
        const std::string name = path.substr(path.rfind('/') + 1);
        if (std::find(g_Files.found.begin(), g_Files.found.end(), name) == g_Files.found.end())
            g_Files.found.push_back(name);
    }
}

}  // namespace

// There is one search at a time, held in g_Files. A new one drops the old names before it reads
// its arguments, and all names are collected here, so file_find_next only steps through a list and
// does not see later changes on disk.
void F_FileFindFirst(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    File_SetString(result, "");
    g_Files.searching = false;
    g_Files.found.clear();
    g_Files.foundIndex = 0;
    const char* mask = QBGetString(argc, args, 0);
    QBGetInt32(argc, args, 1);  // the attributes: read, no effect
    // Names are taken as the file system stores them.
    char path[LOADSAVE_PATH_SIZE];
    // A mask the save area refuses does not end the search; the bundle is still expanded. Save
    // area names come first because of this order.
    if (LoadSave_SaveFileNameForReading(path, sizeof path, mask) == 0) Expand(path);
    Expand(File_BundlePath(mask));
    // searching is still false here, so file_find_next gives the empty string after a search
    // without matches.
    if (g_Files.found.empty()) return;
    g_Files.searching = true;
    File_SetString(result, g_Files.found[0].c_str());
}

// The index moves before it is used, since the first name was already given by file_find_first.
// With two names the next call gives index 1, and the one after that reaches 2 and gives the empty
// string. The search stays open until it is closed or replaced.
void F_FileFindNext(RValue& result, CInstance*, CInstance*, int, RValue*) {
    File_SetString(result, "");
    if (!g_Files.searching) return;
    ++g_Files.foundIndex;
    if (g_Files.foundIndex < static_cast<int32_t>(g_Files.found.size()))
        File_SetString(result, g_Files.found[static_cast<size_t>(g_Files.foundIndex)].c_str());
}

void F_FileFindClose(RValue&, CInstance*, CInstance*, int, RValue*) {
    if (g_Files.searching) g_Files.found.clear();
    g_Files.searching = false;
}

// ---- file names, parameters and environment

void F_FilenameName(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    // File_GetName returns a string that has to be freed here, after the result is set. The drive
    // and extension built-ins follow the same steps.
    char* name = File_GetName(QBGetString(argc, args, 0));
    File_SetString(result, name);
    MemoryManager::Free(name);
}

namespace {

// The directory a plain name was found in: the save area's or the bundle's.
std::string FoundDirectory(const char* name) {
    // The slash is kept in the returned text: "/save/a.txt" gives "/save/". A name found in
    // neither area has no slash and gives an empty string.
    std::string path = File_FoundPath(name);
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace

// The answer ends in a separator unless it is empty. A null name raises the error and leaves the
// result untouched.
void F_FilenamePath(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    const char* name = QBGetString(argc, args, 0);
    if (name == nullptr) {
        RuntimeError_Printf("null string passed to filename_path");
        return;
    }
    // An empty name is answered at once, before the lookup in FoundDirectory. filename_dir has no
    // such shortcut.
    if (name[0] == '\0') {
        File_SetString(result, "");
        return;
    }
    char* head = Support_ExtractFilePath(name, 1);
    std::string path = head;
    MemoryManager::Free(head);
    // A name without a folder part is looked up in the save area and then the bundle, and the
    // folder it was found in is used. If it is in neither, the path stays empty.
    if (path.empty()) path = FoundDirectory(name);
    // A backslash also counts as a separator, so a path that ends in one gets no slash added.
    if (!path.empty() && path.back() != '/' && path.back() != '\\') path += '/';
    File_SetString(result, path.c_str());
}

void F_FilenameDir(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    const char* name = QBGetString(argc, args, 0);
    if (name == nullptr) {
        RuntimeError_Printf("null string passed to filename_dir");
        return;
    }
    char* head = Support_ExtractFilePath(name, 0);
    std::string path = head;
    MemoryManager::Free(head);
    if (path.empty()) path = FoundDirectory(name);
    // The size test keeps the root: "/" stays "/", while "/save/" becomes "/save". At most one
    // separator is removed.
    if (path.size() >= 2 && (path.back() == '/' || path.back() == '\\')) path.pop_back();
    File_SetString(result, path.c_str());
}

void F_FilenameDrive(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    char* drive = File_GetDrive(QBGetString(argc, args, 0));
    File_SetString(result, drive);
    MemoryManager::Free(drive);
}

void F_FilenameExt(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    char* extension = File_GetExtension(QBGetString(argc, args, 0));
    File_SetString(result, extension);
    MemoryManager::Free(extension);
}

// A null name gives the empty string without the second argument being read.
void F_FilenameChangeExt(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    const char* text = QBGetString(argc, args, 0);
    if (text == nullptr) {
        File_SetString(result, "");
        return;
    }
    const std::string name = text;
    const std::string extension = QBGetString(argc, args, 1);
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos) {
        File_SetString(result, (name.substr(0, dot) + extension).c_str());
    } else if (!extension.empty() && extension[0] != '.') {
        // The missing dot is supplied: "a" with "png" gives "a.png".
        File_SetString(result, (name + "." + extension).c_str());
    } else {
        // Covers an extension that brings its own dot, "a" with ".png" giving "a.png", and an
        // empty one, which leaves "a" without a trailing dot.
        File_SetString(result, (name + extension).c_str());
    }
}

int32_t File_ParameterCount() { return Runner_GetParameterCount(); }

// Valid indexes run from 0 to one below the count; outside them *out is null. A parameter that is
// itself null gives an empty string, so null means only that the index was out of range. The
// caller frees the string through MemoryManager.
void File_ParameterString(char** out, int32_t index) {
    *out = nullptr;
    if (index < 0 || index >= Runner_GetParameterCount()) return;
    const char* parameter = Runner_GetParameter(index);
    *out = MemoryManager::StrDup(parameter != nullptr ? parameter : "");
}

void F_ParameterCount(RValue& result, CInstance*, CInstance*, int, RValue*) {
    Result_SetReal(result, File_ParameterCount());
}

void F_ParameterString(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    char* parameter = nullptr;
    File_ParameterString(&parameter, QBGetInt32(argc, args, 0));
    // An index out of range arrives here as null and becomes the empty string.
    File_SetString(result, parameter);
    MemoryManager::Free(parameter);
}

void F_EnvironmentGetVariable(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    // The text belongs to the environment, so unlike the other strings here it is not freed.
    const char* value = std::getenv(QBGetString(argc, args, 0));
    File_SetString(result, value);
}

// ---- registration and the end

void File_InitFunctions() {
    // Nothing from an earlier game stays open.
    for (int32_t id = 0; id < FILE_TABLE_SIZE; ++id) {
        // The two tables mark a free slot differently: binaryOpen with 0, textMode with
        // TEXT_FILE_CLOSED.
        g_Files.binary[id] = BinaryFileEntry{nullptr, 0, nullptr};
        g_Files.binaryOpen[id] = 0;
        g_Files.text[id] = TextFileEntry{nullptr, nullptr};
        g_Files.textMode[id] = TEXT_FILE_CLOSED;
    }
    // The last number has to agree with what the handler reads. F_FileRename reads arguments 0 and
    // 1 and is registered with 2; F_FileFindNext reads none and is registered with 0.
    RegisterBuiltinFunction("file_bin_open", F_FileBinOpen, 2);
    RegisterBuiltinFunction("file_bin_rewrite", F_FileBinRewrite, 1);
    RegisterBuiltinFunction("file_bin_close", F_FileBinClose, 1);
    RegisterBuiltinFunction("file_bin_position", F_FileBinPosition, 1);
    RegisterBuiltinFunction("file_bin_size", F_FileBinSize, 1);
    RegisterBuiltinFunction("file_bin_seek", F_FileBinSeek, 2);
    RegisterBuiltinFunction("file_bin_read_byte", F_FileBinReadByte, 1);
    RegisterBuiltinFunction("file_bin_write_byte", F_FileBinWriteByte, 2);
    RegisterBuiltinFunction("file_text_open_from_string", F_FileTextOpenFromString, 1);
    RegisterBuiltinFunction("file_text_open_read", F_FileTextOpenRead, 1);
    RegisterBuiltinFunction("file_text_open_write", F_FileTextOpenWrite, 1);
    RegisterBuiltinFunction("file_text_open_append", F_FileTextOpenAppend, 1);
    RegisterBuiltinFunction("file_text_close", F_FileTextClose, 1);
    RegisterBuiltinFunction("file_text_read_string", F_FileTextReadString, 1);
    RegisterBuiltinFunction("file_text_read_real", F_FileTextReadReal, 1);
    RegisterBuiltinFunction("file_text_readln", F_FileTextReadln, 1);
    RegisterBuiltinFunction("file_text_eof", F_FileTextEof, 1);
    RegisterBuiltinFunction("file_text_eoln", F_FileTextEoln, 1);
    RegisterBuiltinFunction("file_text_write_string", F_FileTextWriteString, 2);
    RegisterBuiltinFunction("file_text_write_real", F_FileTextWriteReal, 2);
    RegisterBuiltinFunction("file_text_writeln", F_FileTextWriteln, 1);
    RegisterBuiltinFunction("file_exists", F_FileExists, 1);
    RegisterBuiltinFunction("file_delete", F_FileDelete, 1);
    RegisterBuiltinFunction("file_rename", F_FileRename, 2);
    RegisterBuiltinFunction("file_copy", F_FileCopy, 2);
    RegisterBuiltinFunction("directory_exists", F_DirectoryExists, 1);
    RegisterBuiltinFunction("directory_create", F_DirectoryCreate, 1);
    RegisterBuiltinFunction("directory_destroy", F_DirectoryDestroy, 1);
    RegisterBuiltinFunction("file_find_first", F_FileFindFirst, 2);
    RegisterBuiltinFunction("file_find_next", F_FileFindNext, 0);
    RegisterBuiltinFunction("file_find_close", F_FileFindClose, 0);
    // Registered with two arguments although the handler looks at neither.
    RegisterBuiltinFunction("file_attributes", F_FileAttributes, 2);
    RegisterBuiltinFunction("filename_name", F_FilenameName, 1);
    RegisterBuiltinFunction("filename_path", F_FilenamePath, 1);
    RegisterBuiltinFunction("filename_dir", F_FilenameDir, 1);
    RegisterBuiltinFunction("filename_drive", F_FilenameDrive, 1);
    RegisterBuiltinFunction("filename_ext", F_FilenameExt, 1);
    RegisterBuiltinFunction("filename_change_ext", F_FilenameChangeExt, 2);
    RegisterBuiltinFunction("parameter_count", F_ParameterCount, 0);
    RegisterBuiltinFunction("parameter_string", F_ParameterString, 1);
    RegisterBuiltinFunction("environment_get_variable", F_EnvironmentGetVariable, 1);
    RegisterBuiltinFunction("ini_open_from_string", F_IniOpenFromString, 1);
    RegisterBuiltinFunction("ini_open", F_IniOpen, 1);
    RegisterBuiltinFunction("ini_close", F_IniClose, 0);
    RegisterBuiltinFunction("ini_read_string", F_IniReadString, 3);
    RegisterBuiltinFunction("ini_read_real", F_IniReadReal, 3);
    RegisterBuiltinFunction("ini_write_string", F_IniWriteString, 3);
    RegisterBuiltinFunction("ini_write_real", F_IniWriteReal, 3);
    RegisterBuiltinFunction("ini_key_exists", F_IniKeyExists, 2);
    RegisterBuiltinFunction("ini_section_exists", F_IniSectionExists, 1);
    RegisterBuiltinFunction("ini_key_delete", F_IniKeyDelete, 2);
    RegisterBuiltinFunction("ini_section_delete", F_IniSectionDelete, 1);
    RegisterBuiltinFunction("http_post_string", F_HttpPostString, 2);
    RegisterBuiltinFunction("http_get", F_HttpGet, 1);
    RegisterBuiltinFunction("http_get_file", F_HttpGetFile, 2);
    RegisterBuiltinFunction("http_request", F_HttpRequest, 4);
    RegisterBuiltinFunction("http_get_request_crossorigin", F_HttpGetRequestCrossOrigin, 0);
    RegisterBuiltinFunction("http_set_request_crossorigin", F_HttpSetRequestCrossOrigin, 1);
    RegisterBuiltinFunction("json_encode", F_JsonEncode, -1);
    RegisterBuiltinFunction("json_decode", F_JsonDecode, 1);
    RegisterBuiltinFunction("json_stringify", F_JsonStringify, -1);
    RegisterBuiltinFunction("json_parse", F_JsonParse, 1);
    RegisterBuiltinFunction("zip_unzip", F_ZipUnzip, 2);
    RegisterBuiltinFunction("zip_unzip_async", F_ZipUnzipAsync, 2);
    RegisterBuiltinFunction("zip_create", F_ZipCreate, -1);
    RegisterBuiltinFunction("zip_add_file", F_ZipAddFile, 3);
    RegisterBuiltinFunction("zip_save", F_ZipSave, 2);
    RegisterBuiltinFunction("load_csv", F_LoadCsv, 1);
}

// Open files are closed and the ini file flushed before anything else. The calls after that depend
// on their order, so a new step should be placed with care.
void File_CloseAll() {
    File_CloseTextAndBinary();
    File_FlushIni();
    // The names and the flag go together, so a later file_find_next finds no search and gives the
    // empty string.
    g_Files.found.clear();
    g_Files.searching = false;
    // Buffer saves still waiting for the asynchronous phase are written
    // before the pending list goes.
    Buffer_PerformPendingSaves();
    Http_CancelAll();
    Async_FreeAll();
}
