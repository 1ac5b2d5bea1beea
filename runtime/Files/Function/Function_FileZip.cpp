// Zip built-ins (zip_unzip, zip_unzip_async, zip_create, zip_add_file,
// zip_save) and load_csv.
//
// A save runs once in the asynchronous phase: the source files are read, the
// archive is built in memory with libzip (its default method and level) and
// written whole to the save area; the event (subtype 72) carries "id" and
// "status". A save resets the object's status first.
#include "Code/Code_FunctionArgs.h"
#include "Code/Code_MainConvert.h"
#include "Base/Code_Value.h"
#include "Base/VM_ExecError.h"
#include "Base/Debug_Console.h"
#include "Buffer/Buffer_Manager.h"
#include "Function/Function_FileInternal.h"
#include "Base/Function_Result.h"
#include "Base/LoadSave.h"
#include "Instance/Instance_GC.h"
#include "Instance/Instance_Object.h"
#include "JobManager.h"
#include "MemoryManager.h"
#include "Base/Run_Async.h"
#include "Run/Run_Command.h"
#include "Support/Support_Data_StructuresMap.h"
#include "Support/Support_Various.h"

#include <zip.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The object kind of zip objects.
constexpr int32_t OBJECT_KIND_ZIP = 28;

// One file to pack: the name it gets inside the archive and the path it is read from. F_ZipAddFile
// stores only the names, and BuildArchive opens the source, so a file that does not exist shows up
// at the save and not when it is added.
struct ZipEntry {
    std::string destination;
    std::string source;
    int32_t level;
};

// A zip object: the entries added and the state of its save.
class CZipObject : public CObjectBase {
public:
    // Enters the object in the GC's object table and files its handle under the current
    // generation. It must be made with new, since Free and FreeDeferred both end in delete this.
    explicit CZipObject(int32_t level) : CObjectBase(0, KIND_UNSET), m_level(level) {
        m_handle = GCObjectTable::Add(&g_GCObjectTable, this);
        m_generation = GC_GetCurrentGeneration();
        GC_TrackHandle(m_generation, m_handle);
        m_objectKind = OBJECT_KIND_ZIP;
    }
    // Frees the variables while the object is still whole, then the object itself; nothing may
    // touch it after this call.
    void Free(uint32_t flags) override {
        FreeVariables(flags, nullptr);
        delete this;
    }
    // The same teardown as Free, except that the caller's release list goes on to FreeVariables
    // where Free passes null.
    void FreeDeferred(uint32_t flags, GCReleaseList* list) override {
        FreeVariables(flags, list);
        delete this;
    }

    // Id of the latest save request, or -1 until a save has been started.
    int32_t m_id = -1;
    int32_t m_level;
    // Set by F_ZipSave, cleared by ZipSaveRequest::Release. While it is true zip_add_file and
    // zip_save refuse the object, so the entries and the output path stay unchanged while Poll
    // reads them.
    std::atomic<bool> m_saving{false};
    std::string m_outputPath;
    // 0 unless the build or the write of the latest save failed, then -1; Done copies it into the
    // event.
    int32_t m_status = 0;
    // Kept in the order added. A save does not clear the list, so a second save packs the earlier
    // entries again together with those added since.
    std::vector<ZipEntry> m_entries;
};

// Null when the argument is absent, is no object, or is an object of another class. The kind is
// tested before pObj is read, because the pointer means something only for KIND_OBJECT.
CZipObject* ZipArg(int argc, RValue* args, int index) {
    if (index >= argc || KindOf(args[index]) != KIND_OBJECT || !args[index].pObj) return nullptr;
    return dynamic_cast<CZipObject*>(args[index].pObj);
}

// Looks at the kind without converting, so a number is not taken for a path.
bool IsString(int argc, RValue* args, int index) { return index < argc && KindOf(args[index]) == KIND_STRING; }

// Reads a source file: the save area first, then the bundle.
void* ReadSource(const char* name, uint32_t* length) {
    // The block returned belongs to the caller, who gives it back with MemoryManager::Free.
    if (LoadSave_SaveFileExists(name)) return LoadSave_ReadSaveFile(name, length);
    if (LoadSave_BundleFileExists(name)) return LoadSave_ReadBundleFile(name, length);
    return nullptr;
}

// Builds the archive of the entries in memory: its bytes, or false.
bool BuildArchive(CZipObject* object, std::string* bytes) {
    zip_error_t error;
    zip_error_init(&error);
    // An empty memory source takes the place of a file on disk; libzip writes the finished archive
    // into it.
    zip_source_t* target = zip_source_buffer_create(nullptr, 0, 0, &error);
    zip_t* archive = target ? zip_open_from_source(target, ZIP_TRUNCATE, &error) : nullptr;
    zip_error_fini(&error);
    if (!archive) {
        // The archive takes over the source only when the open succeeds, so after a failed open it
        // still has to be freed here.
        if (target) zip_source_free(target);
        LogConsole.Output("Couldn't start creation of zip: %s\n", object->m_outputPath.c_str());
        return false;
    }
    // zip_close and zip_discard drop the archive's own reference to the target. This extra one
    // keeps the finished bytes readable after the close, and is why each exit below frees the
    // target once.
    zip_source_keep(target);
    bool ok = true;
    for (const ZipEntry& entry : object->m_entries) {
        uint32_t length = 0;
        void* data = ReadSource(entry.source.c_str(), &length);
        if (!data) {
            LogConsole.Output("Couldn't load file: %s to add to zip: %s\n", entry.source.c_str(),
                              object->m_outputPath.c_str());
            // One unreadable source fails the whole archive, but the loop goes on so that a single
            // save logs each file that could not be loaded.
            ok = false;
            continue;
        }
        // libzip frees the copy with the C allocator once it is written.
        void* copy = std::malloc(length ? length : 1);
        // An empty source has length 0. It still gets a block of one byte, as malloc(0) may return
        // null, while libzip is told the true length.
        std::memcpy(copy, data, length);
        MemoryManager::Free(data);
        // An entry the archive refuses (a destination name it already
        // holds) is left out; the others still make the archive.
        zip_source_t* source = zip_source_buffer(archive, copy, length, 1);
        if (!source) {
            std::free(copy);
            continue;
        }
        // Once added, the source and its copy belong to the archive. After a refusal they are
        // still ours, and freeing the source frees the copy with it.
        if (zip_file_add(archive, entry.destination.c_str(), source, ZIP_FL_ENC_UTF_8) < 0) zip_source_free(source);
    }
    if (!ok) {
        zip_discard(archive);
        zip_source_free(target);
        return false;
    }
    // The entries are compressed and written to the target here. A failed close leaves the archive
    // open, so it must be discarded before the target is let go.
    if (zip_close(archive) != 0) {
        LogConsole.Output("Couldn't finish creation of zip: %s\n", object->m_outputPath.c_str());
        zip_discard(archive);
        zip_source_free(target);
        return false;
    }
    // The size comes from seeking to the end: if tell gives 300, the string grows to 300 bytes and
    // the read must return exactly 300. A negative size skips the read and yields false.
    bool read = zip_source_open(target) == 0;
    if (read) {
        zip_source_seek(target, 0, SEEK_END);
        zip_int64_t size = zip_source_tell(target);
        zip_source_seek(target, 0, SEEK_SET);
        bytes->resize(static_cast<size_t>(size > 0 ? size : 0));
        read = size >= 0 && zip_source_read(target, bytes->data(), static_cast<zip_uint64_t>(size)) == size;
        zip_source_close(target);
    }
    zip_source_free(target);
    return read;
}

// A zip save: runs once in the asynchronous phase and holds the object until
// its event is delivered.
class ZipSaveRequest : public HTTP_REQ_CONTEXT {
public:
    explicit ZipSaveRequest(CZipObject* object)
        : HTTP_REQ_CONTEXT(nullptr, 0, &ZipSaveRequest::Done, &ZipSaveRequest::Release, nullptr, true),
          m_object(object) {
        m_pPoll = &ZipSaveRequest::Poll;
    }

    static void Poll(HTTP_REQ_CONTEXT* record) {
        auto* request = static_cast<ZipSaveRequest*>(record);
        // A poll after completion would build and write the archive a second time.
        if (request->m_state == ASYNC_STATE_COMPLETE) return;
        CZipObject* object = request->m_object;
        std::string bytes;
        if (!BuildArchive(object, &bytes)) {
            object->m_status = -1;
        } else if (LoadSave_WriteFile(object->m_outputPath.c_str(), bytes.data(), static_cast<int32_t>(bytes.size())) !=
                   1) {
            LogConsole.Output("Couldn't write file: %s\n", object->m_outputPath.c_str());
            object->m_status = -1;
        }
        // Reached after a failure too, so that the script still gets its event, then with status
        // -1.
        request->m_state = ASYNC_STATE_COMPLETE;
    }

    // The 2 counts pairs, each given as key, number and string, with a null string for a numeric
    // value. A failed save with id 5 gives id = 5, status = -1.
    static int32_t Done(HTTP_REQ_CONTEXT* record, void*, int32_t* mapIndex) {
        auto* request = static_cast<ZipSaveRequest*>(record);
        CZipObject* object = request->m_object;
        *mapIndex = DS_MapCreateFromPairs(2, "id", static_cast<double>(request->m_id),
                                          static_cast<const char*>(nullptr), "status",
                                          static_cast<double>(object->m_status), static_cast<const char*>(nullptr));
        return 72;
    }

    // Delivered or dropped: the object is no longer held by the save.
    static void Release(HTTP_REQ_CONTEXT* record) {
        auto* request = static_cast<ZipSaveRequest*>(record);
        // The pointer is cleared below, so a second call does nothing.
        if (!request->m_object) return;
        // The flag is cleared while the root still holds the object; after GC_RemoveRoot this
        // request no longer keeps it alive.
        request->m_object->m_saving = false;
        GC_RemoveRoot(request->m_object);
        request->m_object = nullptr;
    }

    CZipObject* m_object;
};

}  // namespace

void F_ZipUnzip(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    char archive[1024], folder[1024];
    Unzip_MapPaths(QBGetString(argc, args, 0), QBGetString(argc, args, 1), archive, folder);
    // An empty folder after the mapping means there is nowhere to unpack to, and the result is 0.
    Result_SetReal(result, folder[0] ? Unzip_ToFolder(archive, folder) : 0);
}

void F_ZipUnzipAsync(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    char archive[1024], folder[1024];
    Unzip_MapPaths(QBGetString(argc, args, 0), QBGetString(argc, args, 1), archive, folder);
    // Outside an async group an empty folder ends the call with -1. Inside a group the request is
    // passed on even then.
    if (!folder[0] && !Buffer_InAsyncGroup()) {
        Result_SetReal(result, -1);
        return;
    }
    Result_SetReal(result, Unzip_StartAsync(archive, folder));
}

void F_ZipCreate(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    int32_t level = argc > 0 ? QBGetInt32(argc, args, 0) : 0;
    // Both ends are allowed: 9 is kept, while 10 or -1 is logged and becomes 0.
    if (level < 0 || level > 9) {
        LogConsole.Output("zip_create() - compression level must be between 0 and 9 but specified value was %d - "
                          "reverting to default\n",
                          level);
        level = 0;
    }
    // The old value of the result has to be released before its fields are overwritten.
    RValue_Free(&result);
    result.pObj = new CZipObject(level);
    result.flags = 0;
    result.kind = KIND_OBJECT;
}

void F_ZipAddFile(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    if (argc < 3) {
        RuntimeError_Printf("zip_add_file() - wrong number of arguments passed to function");
        return;
    }
    CZipObject* object = ZipArg(argc, args, 0);
    if (!object) {
        RuntimeError_Printf("zip_add_file() - first argument should be zip file object");
        return;
    }
    if (!IsString(argc, args, 1)) {
        RuntimeError_Printf("zip_add_file() - second argument should be path to destination location in zip file");
        return;
    }
    if (!IsString(argc, args, 2)) {
        RuntimeError_Printf("zip_add_file() - third argument should be path to source file");
        return;
    }
    if (object->m_saving) {
        RuntimeError_Printf("zip_add_file() - can't add new file as specified zip file is currently being saved");
        return;
    }
    int32_t level = argc > 3 ? QBGetInt32(argc, args, 3) : 0;
    object->m_entries.push_back(ZipEntry{QBGetString(argc, args, 1), QBGetString(argc, args, 2), level});
    Result_SetReal(result, 0);
}

void F_ZipSave(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    // Set before the checks, so that each early return below leaves -1 as the result.
    Result_SetReal(result, -1);
    if (Buffer_InAsyncGroup()) {
        RuntimeError_Printf("zip_save() not supported within buffer_async_group_begin()/buffer_async_group_end() block");
        return;
    }
    if (argc != 2) {
        RuntimeError_Printf("zip_save() - wrong number of arguments passed to function");
        return;
    }
    CZipObject* object = ZipArg(argc, args, 0);
    if (!object) {
        RuntimeError_Printf("zip_save() - first argument should be zip file object");
        return;
    }
    if (!IsString(argc, args, 1)) {
        RuntimeError_Printf("zip_save() - second argument should be output path");
        return;
    }
    if (object->m_saving) {
        RuntimeError_Printf(
            "zip_save() - can't trigger save as a save of the specified zip file is currently in progress");
        return;
    }
    if (object->m_entries.empty()) return;  // nothing to write: no event
    object->m_outputPath = QBGetString(argc, args, 1);
    object->m_status = 0;
    object->m_saving = true;
    // Rooted before the request exists, so the object outlives the script's own references until
    // Release removes the root.
    GC_AddRoot(object);
    // Held until the return, so creating the request and reading its id form one step under the
    // mutex.
    MutexLock lock(Async_HttpMutex());
    auto* request = new ZipSaveRequest(object);
    object->m_id = request->m_id;
    Result_SetReal(result, object->m_id);
}

void F_LoadCsv(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    if (!IsString(argc, args, 0)) {
        RuntimeError_Printf("load_csv - parameter should be a filename");
        Result_SetReal(result, -1);
        return;
    }
    Result_SetReal(result, CSV_Load(QBGetString(argc, args, 0)));
}
