// Buffer files: the immediate save and load built-ins, and deferred saves
// and loads (alone or collected into a named group) carried by requests on
// the pending list, whose file work the asynchronous phase performs before
// it delivers their event 72.
//
// Sections: requests; deferred saves and loads; built-ins.
#include "Buffer/Buffer_Manager.h"
#include "Buffer/Buffer_ManagerBuiltins.h"
#include "Buffer/IBuffer.h"

#include "Code/Code_FunctionArgs.h"
#include "Code/Code_MainConvert.h"
#include "Base/VM_ExecError.h"
#include "Base/Debug_Console.h"
#include "Base/Function_Result.h"
#include "Base/LoadSave.h"
#include "JobManager.h"
#include "MemoryManager.h"
#include "Base/Run_Async.h"
#include "Support/Support_Data_StructuresMap.h"

#include <cstring>
#include <string>

// ---- requests

namespace {

// Writes buffers to files and reads them back, either at once through IBuffer or later through
// requests on the asynchronous pending list. A deferred call makes an item, which either waits in
// the open group or goes straight into a request built by MakeRequest. Perform later does the file
// work for the request's items, and AsyncDone lowers the buffer counts of loads and builds the
// event's map. A save carries its own copy of the bytes, while a load keeps only the buffer's
// index and holds its reference count up until it is done. The open group is shared state, and it
// holds either saves or loads.
struct AsyncItem {
    AsyncItem* next;
    int32_t buffer;
    char* name;
    uint8_t* data;  // a save's copy of its bytes
    // For a save, the clipped number of bytes in data; for a load, the size exactly as the script
    // gave it.
    int32_t size;
    int32_t offset;
    void* user;
    bool skip;
};

// Frees the names and copied bytes along with the items; a null list is fine. It doesn't lower the
// reference counts that loads raised, so a caller dropping live loads has to do that first.
void FreeItems(AsyncItem* item) {
    while (item != nullptr) {
        // Read before the item is deleted, since the link lives inside it.
        AsyncItem* next = item->next;
        MemoryManager::Free(item->name);
        MemoryManager::Free(item->data);
        delete item;
        item = next;
    }
}

// The open group and what it collected (newest first).
struct AsyncGroupState {
    char* name = nullptr;
    bool open = false;
    // At most one of the two lists has items, because each deferred call refuses when the other
    // one is filled. Both are empty again once a request has been made or refused.
    AsyncItem* saves = nullptr;
    AsyncItem* loads = nullptr;
    std::string subtitle, slotTitle;
    bool showDialog = false;
    int32_t accountIndex = -1;
};
AsyncGroupState g_Group;

// One request for a whole list of items that share a group and a direction. It owns the items and
// its copy of the group name, and reports a single status for all of them.
class ASYNC_SAVE_LOAD_REQ_CONTEXT : public HTTP_REQ_CONTEXT {
public:
    ASYNC_SAVE_LOAD_REQ_CONTEXT(AsyncProcessFn completion, AsyncItem* items, const char* group, bool isSave,
                                bool byGroupEnd)
        : HTTP_REQ_CONTEXT(nullptr, 0, completion, nullptr, nullptr, false),
          m_items(items),
          m_group(MemoryManager::StrDup(group != nullptr ? group : "")),
          m_isSave(isSave),
          m_byGroupEnd(byGroupEnd),
          m_plainNames(group == nullptr || group[0] == '\0') {
        // Also serves as the mark of this request type: Buffer_PerformPendingSaves compares this
        // pointer before it casts a pending record.
        m_pPoll = &ASYNC_SAVE_LOAD_REQ_CONTEXT::Process;
    }
    ~ASYNC_SAVE_LOAD_REQ_CONTEXT() override {
        // The items last as long as the request because AsyncDone still reads their buffer indices
        // after the files are done.
        FreeItems(m_items);
        MemoryManager::Free(m_group);
    }

    // The file work, once, on the main thread in the asynchronous phase.
    static void Process(HTTP_REQ_CONTEXT* record);
    // Saves the request's files now (the end of the game).
    void Perform();

    AsyncItem* m_items;
    char* m_group;
    bool m_isSave;
    // Starts as success and drops to 0 at the first item that fails. It never goes back up, so one
    // bad file marks the whole request as failed.
    int32_t m_status = 1;
    int32_t m_error = 0;
    bool m_byGroupEnd;
    // True for an empty group name: the files are then named as the script gave them, with no
    // directory in front.
    bool m_plainNames;
};

// With directory "default" and name "a.bin" the path is "default/a.bin"; with an empty directory
// or plain names it is just "a.bin".
std::string ItemPath(const std::string& directory, bool plain, const char* name) {
    if (directory.empty() || plain) return name;
    return directory + "/" + name;
}

// The save area wins over the bundle. If the save file exists but can't be read, the answer is
// null and the bundle isn't tried.
void* ReadEither(const std::string& path, uint32_t* length) {
    if (LoadSave_SaveFileExists(path.c_str())) return LoadSave_ReadSaveFile(path.c_str(), length);
    if (LoadSave_BundleFileExists(path.c_str())) return LoadSave_ReadBundleFile(path.c_str(), length);
    return nullptr;
}

// Completion callback that MakeRequest gives each request, which is what makes the cast below
// valid. The map it builds carries the request id, so a script can match the event with the id it
// was given.
int32_t AsyncDone(HTTP_REQ_CONTEXT* record, void*, int32_t* mapIndex) {
    auto* request = static_cast<ASYNC_SAVE_LOAD_REQ_CONTEXT*>(record);
    // Only loads raised a count, so only loads lower one. The buffer may have gone in the
    // meantime, as Buffer_Delete and Buffer_FreeAll ignore counts; that case is logged and nothing
    // is touched.
    if (!request->m_isSave) {
        for (AsyncItem* item = request->m_items; item != nullptr; item = item->next) {
            if (item->buffer < 0 || item->buffer >= Buffer_TableSize) {
                LogConsole.Output("Attempting to dec buffer ref count on buffer with invalid index %d\n", item->buffer);
            } else if (IBuffer* buffer = Buffer_Get(item->buffer)) {
                if (buffer->m_RefCount <= 0) LogConsole.Output("Decrementing buffer ref count to less than zero\n");
                --buffer->m_RefCount;
            } else {
                LogConsole.Output("Attempting to dec buffer ref count on buffer that doesn't exist index: %d\n",
                                  item->buffer);
            }
        }
    }
    *mapIndex = DS_MapCreateFromPairs(3, "id", static_cast<double>(request->m_id), static_cast<const char*>(nullptr),
                                      "status", static_cast<double>(request->m_status),
                                      static_cast<const char*>(nullptr), "error",
                                      static_cast<double>(request->m_error), static_cast<const char*>(nullptr));
    return 72;
}

}  // namespace

void ASYNC_SAVE_LOAD_REQ_CONTEXT::Perform() {
    // Makes the work happen once. A save written early by Buffer_PerformPendingSaves would
    // otherwise be written again if the asynchronous phase still reached it.
    if (m_state == ASYNC_STATE_COMPLETE) return;
    if (m_isSave) {
        char mapped[LOADSAVE_PATH_SIZE];
        mapped[0] = '\0';
        // A group the save area refuses (".." leads out of it) writes
        // nothing: the plain names are not where the script asked.
        if (m_group[0] != '\0' && (LoadSave_SaveFileName(mapped, 1024, m_group) != 0 || mapped[0] == '\0')) {
            m_status = 0;
        } else {
            for (AsyncItem* item = m_items; item != nullptr; item = item->next) {
                const std::string path = ItemPath(mapped, m_plainNames, item->name);
                // A failed write lowers the status but doesn't stop the loop, so the remaining
                // files are still written.
                if (LoadSave_WriteFile(path.c_str(), item->data, item->size) == 0) m_status = 0;
            }
        }
    } else {
        for (AsyncItem* item = m_items; item != nullptr; item = item->next) {
            if (item->skip) continue;
            uint32_t length = 0;
            void* block = nullptr;
            // The group name is used directly as the directory here, whereas a save first maps it
            // through LoadSave_SaveFileName.
            const std::string path = ItemPath(m_group, m_plainNames, item->name);
            // A save-area file that is there but cannot be read fails the
            // item; no other file is read in its place.
            if (LoadSave_SaveFileExists(path.c_str())) {
                block = LoadSave_ReadSaveFile(path.c_str(), &length);
            } else {
                if (LoadSave_BundleFileExists(path.c_str())) block = LoadSave_ReadBundleFile(path.c_str(), &length);
                // Last resort is the name without its group. For "a.bin" in group "default" the
                // order is "default/a.bin" in the save area, the same path in the bundle, then
                // "a.bin" in either place.
                if (block == nullptr) block = ReadEither(item->name, &length);
            }
            if (block == nullptr) {
                m_status = 0;
                continue;
            }
            // Looked up again by index, since the buffer may have been removed after the load was
            // queued. The bytes are then dropped, and the status isn't lowered for it.
            if (IBuffer* buffer = Buffer_Get(item->buffer))
                IBuffer::CopyMemoryToBuffer(buffer, static_cast<const uint8_t*>(block), static_cast<int32_t>(length), 0,
                                            item->size, item->offset, true, false, false);
            MemoryManager::Free(block);
        }
    }
    // Set after failures as well; whether the files worked is told by m_status alone.
    m_state = ASYNC_STATE_COMPLETE;
}

void ASYNC_SAVE_LOAD_REQ_CONTEXT::Process(HTTP_REQ_CONTEXT* record) {
    static_cast<ASYNC_SAVE_LOAD_REQ_CONTEXT*>(record)->Perform();
}

// ---- deferred saves and loads

namespace {

// The request for the items; -1 (the group closed, the items dropped and the
// loads' counts lowered) after "Do not mix buffer loads from bundle and
// savedata in one group.".
int32_t MakeRequest(bool isSave, AsyncItem* items, const char* group, bool byGroupEnd, bool takeGroupLists) {
    // The group lets go of its lists before anything else. Whatever follows, the items belong to
    // the request or are freed here, and the group must not keep pointers to them.
    if (takeGroupLists) {
        g_Group.saves = nullptr;
        g_Group.loads = nullptr;
    }
    if (!isSave) {
        int32_t count = 0;
        for (AsyncItem* item = items; item != nullptr; item = item->next) ++count;
        bool bundle = false;
        // A single file may come from either place, so the test is made only for two or more. It
        // uses the plain names, without the group, and stops at the first one found in the bundle.
        if (count > 1) {
            for (AsyncItem* item = items; item != nullptr && !bundle; item = item->next) {
                LogConsole.Output("LOAD: checking file %s\n", item->name);
                bundle = LoadSave_BundleFileExists(item->name);
            }
        }
        LogConsole.Output("LOAD: numFiles %d, numBundleFiles %d\n", count, bundle ? 1 : 0);
        if (count > 1 && bundle) {
            // No request will exist to run AsyncDone, so the counts Buffer_LoadAsync raised are
            // lowered here. Otherwise scripts could no longer delete or resize these buffers.
            for (AsyncItem* item = items; item != nullptr; item = item->next)
                if (IBuffer* buffer = Buffer_Get(item->buffer)) --buffer->m_RefCount;
            FreeItems(items);
            // Refusing closes the group as well, and the name is set to null so that
            // F_BufferAsyncGroupEnd doesn't free it a second time.
            MemoryManager::Free(g_Group.name);
            g_Group.name = nullptr;
            g_Group.open = false;
            RuntimeError_Printf("Do not mix buffer loads from bundle and savedata in one group.");
            return -1;
        }
    }
    // Held while the request is constructed and its id is read. From here on the request owns the
    // items, and group may be freed because the constructor copied it.
    MutexLock lock(Async_HttpMutex());
    auto* request = new ASYNC_SAVE_LOAD_REQ_CONTEXT(AsyncDone, items, group, isSave, byGroupEnd);
    return request->m_id;
}

// The index of a live buffer, else "Illegal Buffer Index %d" and -1.
int32_t LiveIndex(int32_t index) {
    if (Buffer_Get(index) != nullptr) return index;
    RuntimeError_Printf("Illegal Buffer Index %d", index);
    return -1;
}

}  // namespace

int32_t Buffer_SaveAsync(int32_t index, const char* name, int32_t offset, int32_t size, bool grouped) {
    // A request is entirely saves or entirely loads, so the group can't hold both. This is checked
    // before an item is made, so there is nothing to undo.
    if (grouped && g_Group.loads != nullptr) {
        RuntimeError_Printf("mixing async save and loads in the same group");
        return -1;
    }
    if (LiveIndex(index) < 0) return -1;
    IBuffer* buffer = Buffer_Get(index);
    const int64_t used = buffer->m_UsedSize;
    // Limits the range to the used bytes. With 10 used, offset 4 and size 20 give 6 bytes from 4;
    // offset 15 gives 0 bytes from 10, and a negative size takes all that is left. The 64-bit sums
    // keep offset plus size from overflowing.
    int64_t start = offset < 0 ? 0 : offset;
    if (start > used) start = used;
    int64_t length = size;
    if (length < 0 || start + length > used) length = used - start;
    auto* item = new AsyncItem{nullptr, index, MemoryManager::StrDup(name != nullptr ? name : ""), nullptr,
                               static_cast<int32_t>(length), static_cast<int32_t>(start), nullptr, false};
    if (length > 0) {
        // The bytes are copied now, so the script may change, resize or delete the buffer before
        // the file is written. That is why a save, unlike a load, raises no reference count.
        item->data = static_cast<uint8_t*>(MemoryManager::Alloc(static_cast<size_t>(length), __FILE__, __LINE__, false));
        std::memcpy(item->data, buffer->m_pData + start, static_cast<size_t>(length));
    }
    if (!grouped) return MakeRequest(true, item, "default", false, false);
    // Outside an open group the list holds only this item, and the request is made at once. Inside
    // one there is no id yet, so the answer is -1, which is not an error there.
    item->next = g_Group.saves;
    g_Group.saves = item;
    if (g_Group.open) return -1;
    return MakeRequest(true, g_Group.saves, "default", false, true);
}

int32_t Buffer_LoadAsync(int32_t index, const char* name, int32_t offset, int32_t size, bool grouped) {
    if (grouped && g_Group.saves != nullptr) {
        RuntimeError_Printf("mixing async save and loads in the same group");
        return -1;
    }
    if (LiveIndex(index) < 0) return -1;
    // Raised until AsyncDone so that F_BufferDelete and F_BufferResize refuse the buffer while the
    // load is due. Each queued load counts once: two loads into one buffer make it 2.
    ++Buffer_Get(index)->m_RefCount;
    // Size and offset are kept unchecked, as the file's length isn't known until Perform reads it.
    auto* item = new AsyncItem{nullptr, index, MemoryManager::StrDup(name != nullptr ? name : ""), nullptr, size,
                               offset, nullptr, false};
    if (!grouped) return MakeRequest(false, item, "default", false, false);
    item->next = g_Group.loads;
    g_Group.loads = item;
    if (g_Group.open) return -1;
    return MakeRequest(false, g_Group.loads, "default", false, true);
}

bool Buffer_InAsyncGroup() { return g_Group.open; }

void Buffer_PerformPendingSaves() {
    // Saves the asynchronous phase has not reached yet are written now.
    Async_ForEachPending([](HTTP_REQ_CONTEXT* record) {
        // The pending list also holds other kinds of request, so the cast is made only after this
        // match. Loads are skipped.
        if (record->m_pPoll == &ASYNC_SAVE_LOAD_REQ_CONTEXT::Process) {
            auto* request = static_cast<ASYNC_SAVE_LOAD_REQ_CONTEXT*>(record);
            if (request->m_isSave) request->Perform();
        }
    });
}

// Doesn't lower the counts of loads still waiting in the group; when Buffer_FreeAll calls it the
// buffers are already gone. Requests already made are not affected.
void Buffer_ResetAsyncGroup() {
    FreeItems(g_Group.saves);
    FreeItems(g_Group.loads);
    MemoryManager::Free(g_Group.name);
    // A fresh state also clears the pointers just freed, so a second call finds nothing to free.
    g_Group = AsyncGroupState();
}

// ---- built-ins

void F_BufferSave(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    Result_SetReal(result, 0);
    // Passes 0 and -1 for the range that F_BufferSaveExt takes from the script.
    if (IBuffer* buffer = buffer_args::Live(argc, args, 0, nullptr)) buffer->Save(QBGetString(argc, args, 1), 0, -1);
}

void F_BufferSaveExt(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    if (IBuffer* buffer = buffer_args::Live(argc, args, 0, nullptr))
        buffer->Save(QBGetString(argc, args, 1), QBGetInt32(argc, args, 2), QBGetInt32(argc, args, 3));
}

void F_BufferLoad(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    Result_SetReal(result, -1);
    const char* name = QBGetString(argc, args, 0);
    // Loaded before it gets a slot, so a failed load is undone with a plain delete and the script
    // receives -1.
    auto* buffer = new CBuffer();
    if (!buffer->Load(name, 0, -1, 0)) {
        delete buffer;
        LogConsole.Output("ERROR!!! :: Failed to open file: %s for buffer_load()\n", name != nullptr ? name : "");
        return;
    }
    Buffer_MakeReference(&result, Buffer_Adopt(buffer));
}

void F_BufferLoadExt(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    // Reads into an existing buffer. The script's third argument goes to the last parameter of
    // Load, the one F_BufferLoadPartial fills from its fifth.
    if (IBuffer* buffer = buffer_args::Live(argc, args, 0, nullptr))
        buffer->Load(QBGetString(argc, args, 1), 0, -1, QBGetInt32(argc, args, 2));
}

void F_BufferLoadPartial(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    if (IBuffer* buffer = buffer_args::Live(argc, args, 0, nullptr))
        buffer->Load(QBGetString(argc, args, 1), QBGetInt32(argc, args, 2), QBGetInt32(argc, args, 3),
                     QBGetInt32(argc, args, 4));
}

void F_BufferSaveAsync(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    Result_SetReal(result, -1);
    const int32_t index = buffer_args::Index(argc, args, 0);
    // Always passed as grouped, so the save joins an open group and otherwise becomes a request of
    // its own under "default".
    Result_SetReal(result, Buffer_SaveAsync(index, QBGetString(argc, args, 1), QBGetInt32(argc, args, 2),
                                            QBGetInt32(argc, args, 3), true));
}

void F_BufferLoadAsync(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    Result_SetReal(result, -1);
    const int32_t index = buffer_args::Index(argc, args, 0);
    Result_SetReal(result, Buffer_LoadAsync(index, QBGetString(argc, args, 1), QBGetInt32(argc, args, 2),
                                            QBGetInt32(argc, args, 3), true));
}

void F_BufferAsyncGroupBegin(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    const char* name = QBGetString(argc, args, 0);
    if (g_Group.open) {
        RuntimeError_Printf("only one buffer group at a time");
        return;
    }
    // The name becomes one directory in front of each file name, so a slash in it would add
    // further levels.
    if (name != nullptr && std::strpbrk(name, " \t\r\n\\/") != nullptr) {
        RuntimeError_Printf("Group name should not contain whitespace or slash characters.");
        return;
    }
    // An empty name is allowed and makes the request use the plain file names.
    g_Group.name = MemoryManager::StrDup(name != nullptr ? name : "");
    g_Group.open = true;
}

void F_BufferAsyncGroupEnd(RValue& result, CInstance*, CInstance*, int, RValue*) {
    Result_SetReal(result, -1);
    if (!g_Group.open) {
        RuntimeError_Printf("no matching buffer_group_begin");
        return;
    }
    // With both lists empty this picks the save list, which is null, and the next test reports it.
    const bool isSave = g_Group.loads == nullptr;
    AsyncItem* items = isSave ? g_Group.saves : g_Group.loads;
    if (items == nullptr) {
        RuntimeError_Printf("no content in group to save");
        return;
    }
    // A copy, because MakeRequest frees the group's own name when it refuses a load.
    const std::string name = g_Group.name != nullptr ? g_Group.name : "";
    const int32_t id = MakeRequest(isSave, items, name.c_str(), true, true);
    g_Group.accountIndex = -1;
    MemoryManager::Free(g_Group.name);
    g_Group.name = nullptr;
    g_Group.open = false;
    Result_SetReal(result, id);
}

void F_BufferAsyncGroupOption(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    // The answer is 1 only in the branches that set it; an unknown option, and accountindex too,
    // leave 0.
    Result_SetReal(result, 0);
    const std::string option = QBGetString(argc, args, 0);
    if (option == "subtitle" || option == "slottitle") {
        (option == "subtitle" ? g_Group.subtitle : g_Group.slotTitle) = QBGetString(argc, args, 1);
        Result_SetReal(result, 1);
    } else if (option == "ps4_titleid" || option == "ps4_fingerprint" || option == "ps5_titleid" ||
               option == "ps5_fingerprint") {
        // Other platforms' save settings: nothing here reads them.
        Result_SetReal(result, 1);
    } else if (option == "showdialog") {
        g_Group.showDialog = QBGetBool(argc, args, 1);
        Result_SetReal(result, 1);
    } else if (option == "temprloc") {
        // Only folders inside the temporary directory may be added.
        const char* path = QBGetString(argc, args, 1);
        const char* temp = File_GetTempDirectory();
        if (path != nullptr && temp != nullptr && std::strncmp(path, temp, std::strlen(temp)) == 0 &&
            std::strstr(path, "..") == nullptr)
            AddAllowedPath(ALLOWED_PATHS_WRITE, path, true);
        else
            LogConsole.Output("temprloc %s refused: not inside the temporary directory\n", path != nullptr ? path : "");
    } else if (option == "accountindex") {
        g_Group.accountIndex = QBGetInt32(argc, args, 1);
    } else if (option == "savepadindex" || option == "saveslotsize" || option == "vita_outofspace_msg" ||
               option == "ps_create_backup" || option == "ps5_nospace_dialog" || option == "ps5_retrysavewhennospace") {
        // The value is read and dropped; nothing is stored for these options.
        QBGetInt32(argc, args, 1);
    } else {
        LogConsole.Output("unknown option %s passed to F_BUFFER_Async_Group_Option\n", option.c_str());
    }
}
