// The texture loader's page and group requests (see Sprite_TextureLoader.h).
#include "Sprite/Sprite_TextureLoader.h"

#include "Base/Debug_Console.h"
#include "Graphics/Graphics_Texture.h"
#include "Graphics_API/CommonOpenGL/TexturesM.h"
#include "Graphics_API/CommonOpenGL/VertexBatch.h"
#include "Graphics_API/JPEG_Main.h"
#include "Base/LoadSave.h"
#include "JobManager.h"
#include "MemoryManager.h"
#include "Sprite/Sprite_TextureGroup.h"

#include <cstdio>
#include <cstring>

// Loads texture pages from files, singly or by group, either at once or in steps over several
// Update calls. A page request walks through the states in StepPage: find the file, read it,
// perhaps decode it on a worker, make the texture, upload it, report to the group. A group request
// in StepGroup starts requests for its pages and then waits on the group's flags. Queued requests
// sit in two lists under one lock, and answers from readers and decoders are matched to them by
// id. Synchronous requests run the same steps in a loop and stay out of the lists.
bool TextureLoadManager::s_implicitLoading = true;
bool TextureLoadManager::s_debugMode = false;
bool TextureLoadManager::s_async = true;
int32_t TextureLoadManager::s_fallbackSprite = -1;

namespace {

// Guards both lists and the requests in them. It is taken again while held, for example when
// ProcessGroupRequest reaches ProcessPageRequest through StepGroup, so one thread must be able to
// lock it twice.
Mutex* s_lock = nullptr;

template <typename T>
struct List {
    T* head = nullptr;
    T* tail = nullptr;
    int32_t count = 0;
    void Append(T* r) {
        r->prev = tail;
        r->next = nullptr;
        (tail ? tail->next : head) = r;
        tail = r;
        ++count;
    }
    // A missing neighbour means r is at that end, so head or tail moves instead. Taking B out of
    // A, B, C joins A to C; taking out the only entry leaves both ends null. The request itself is
    // not freed.
    void Unlink(T* r) {
        (r->prev ? r->prev->next : head) = r->next;
        (r->next ? r->next->prev : tail) = r->prev;
        r->prev = r->next = nullptr;
        --count;
    }
};
List<PageRequest> s_pages;
List<GroupRequest> s_groups;

// Clear does not reset the counters, so a late answer to a dropped request is not taken for one
// queued soon afterwards.
int32_t s_nextPageId = 0;
int32_t s_nextGroupId = 0;

int32_t NextId(int32_t* counter) {
    const int32_t id = (*counter)++;
    if (*counter < 0) *counter = 0;
    return id;
}

struct Locked {
    Locked() { TextureLoadManager::Lock()->Lock(); }
    ~Locked() { TextureLoadManager::Lock()->Unlock(); }
};

// The request is in no list yet. Kind 1 goes on to upload the texture to the GPU; kind 0 stops
// once the texture has been made.
PageRequest* NewPageRequest(int32_t textureId, uint8_t kind) {
    auto* r = new PageRequest();
    r->id = NextId(&s_nextPageId);
    r->textureId = textureId;
    r->kind = kind;
    r->fileName = nullptr;
    r->data = nullptr;
    r->size = 0;
    r->pixels = nullptr;
    r->width = r->height = 0;
    r->decoder = -1;
    r->state = PAGEREQ_NEW;
    r->cancelled = 0;
    r->page = nullptr;
    r->prev = r->next = nullptr;
    return r;
}

// Whoever takes over data or pixels leaves null behind, so this frees just what the request still
// owns. A listed request must be unlinked first.
void FreePageRequest(PageRequest* r) {
    MM_FREE(r->fileName);
    MM_FREE(r->data.exchange(nullptr));
    MM_FREE(r->pixels.exchange(nullptr));
    delete r;
}

GroupRequest* NewGroupRequest(int32_t group, uint8_t kind) {
    auto* r = new GroupRequest();
    r->id = NextId(&s_nextGroupId);
    r->group = group;
    r->kind = kind;
    r->state = 0;
    r->cancelled = 0;
    r->prev = r->next = nullptr;
    return r;
}

// Answers carry an id, not a pointer, because the request may be gone when they arrive. The caller
// holds the lock.
PageRequest* FindPageRequestById(int32_t id) {
    for (PageRequest* r = s_pages.head; r != nullptr; r = r->next)
        if (r->id == id) return r;
    return nullptr;
}

// Cancelled requests are passed over, so a page can be asked for again while its old request winds
// down. The caller holds the lock.
PageRequest* FindPageRequest(int32_t textureId, uint8_t kind) {
    for (PageRequest* r = s_pages.head; r != nullptr; r = r->next)
        if (r->textureId == textureId && r->kind == kind && !r->cancelled) return r;
    return nullptr;
}

// A borrowed texture does not count, so such a page still gets loaded.
bool Resident(const TexturePage* page) { return page->texture != nullptr && !page->borrowed; }

bool GroupIsDynamic(int32_t index) {
    const TextureGroup* g = TextureGroup_Get(index);
    return g != nullptr && g->loadType == TEXGROUP_DYNAMIC;
}

bool PageInGroup(int32_t textureId, int32_t group) {
    const TexturePage* page = Texture_GetIfUsed(textureId);
    return page != nullptr && page->group == group;
}

// The page's file could not be had; the next step marks the page.
void LoadFailed(PageRequest* r) { r->state = PAGEREQ_FILEMISSING; }

// Makes the page's own GPU texture from the encoded data (states 5 and 6).
void InstallTexture(PageRequest* r) {
    // Taken out of the request, so that FreePageRequest cannot free bytes the texture goes on
    // using.
    uint8_t* data = r->data.exchange(nullptr);
    const int32_t size = r->size;
    if (g_TextureDebugMessages >= 1)
        LogConsole.Output("Loaded texture - %s - %d(%08x)\n", r->fileName ? r->fileName : "", size, size);
    int32_t width = 0, height = 0;
    GPUTexture* texture = Graphics::CreateTextureFromFile(data, size, &width, &height, 6, false);
    texture->ownsData = true;  // the file's bytes now belong to the texture
    texture->textureId = r->textureId;
    TexturePage* page = r->page;
    page->width = static_cast<int16_t>(width);
    page->height = static_cast<int16_t>(height);
    page->gpuWidth = static_cast<int16_t>(texture->width);
    page->gpuHeight = static_cast<int16_t>(texture->height);
    // The size of one texel in texture coordinates, 1/512 for a texture 512 wide. A zero size
    // gives 1 and avoids the division.
    page->texelWidth = texture->width != 0 ? 1.0f / static_cast<float>(texture->width) : 1.0f;
    page->texelHeight = texture->height != 0 ? 1.0f / static_cast<float>(texture->height) : 1.0f;
    page->texture = texture;
    page->borrowed = 0;
    page->loadFailed = 0;
}

void DropData(PageRequest* r) {
    MM_FREE(r->data.exchange(nullptr));
    MM_FREE(r->pixels.exchange(nullptr));
}

// A page's file: read whole from the save area, or from the bundle (through
// the asynchronous read when async). Sets the next state.
void LocateFile(PageRequest* r, bool async) {
    char name[260];
    TextureLoader_PageFileName(r->page, name, sizeof name);
    MM_FREE(r->fileName);
    const size_t length = std::strlen(name);
    r->fileName = static_cast<char*>(MM_ALLOC(length + 1));
    std::memcpy(r->fileName, name, length + 1);
    // The save area is asked first, so a file there takes the place of a bundled one with the same
    // name.
    if (LoadSave_SaveFileExists(name)) {
        uint32_t size = 0;
        void* block = LoadSave_ReadSaveFile(name, &size);
        if (block == nullptr) {
            LoadFailed(r);
            return;
        }
        r->size = static_cast<int32_t>(size);
        r->data = static_cast<uint8_t*>(block);
        // Only async kind 1 requests get the worker decode, whose pixels go straight into the
        // upload. The others make the texture from the encoded bytes.
        r->state = async && r->kind == 1 ? PAGEREQ_INMEMORY : PAGEREQ_MAKETEXTURE;
        return;
    }
    if (async) {
        // Set before the read starts, because OnFileRead throws away an answer for a request that
        // is not in this state.
        r->state = PAGEREQ_READING;
        if (!LoadSave_ReadBundleFileCallback(name, &TextureLoadManager::OnFileRead,
                                             reinterpret_cast<void*>(static_cast<intptr_t>(r->id))))
            LoadFailed(r);
        return;
    }
    uint32_t size = 0;
    void* block = LoadSave_ReadBundleFile(name, &size);
    if (block == nullptr) {
        LoadFailed(r);
        return;
    }
    r->size = static_cast<int32_t>(size);
    r->data = static_cast<uint8_t*>(block);
    r->state = PAGEREQ_MAKETEXTURE;
}

// Starts the worker decode of a page file in memory (state 3).
void StartDecode(PageRequest* r) {
    // The request keeps the encoded bytes during the decode; InstallTexture needs them afterwards
    // as well.
    const uint8_t* data = r->data;
    const auto size = static_cast<uint32_t>(r->size);
    const auto user = static_cast<intptr_t>(r->id);
    ImageDecodedFn done = &TextureLoadManager::OnImageDecoded;
    bool (*decode)(const void*, uint32_t, ImageDecodedFn, intptr_t, int32_t, int32_t) = nullptr;
    switch (Image_Recognise(data, size)) {
    case IMAGE_GIF: r->decoder = 3; decode = &ReadGIFAsync; break;
    case IMAGE_PNG: r->decoder = 1; decode = &ReadPNGAsync; break;
    case IMAGE_QOIF:
    case IMAGE_QOIF_PACKED: r->decoder = 2; decode = &ReadQOIFAsync; break;
    case IMAGE_JPEG: r->decoder = 4; decode = &ReadJPEGAsync; break;
    // No decode function is chosen here, so ASTC data goes to PAGEREQ_MAKETEXTURE as it is, like
    // an unrecognised format.
    case IMAGE_ASTC: r->decoder = 5; break;
    default: break;
    }
    if (decode == nullptr) {
        r->state = PAGEREQ_MAKETEXTURE;
        return;
    }
    // The state is set first: the answer may come before the call returns.
    r->state = PAGEREQ_DECODING;
    // A decoder that turns the job down is no failure: the texture is made from the encoded bytes
    // instead.
    if (!decode(data, size, done, user, -1, 1)) r->state = PAGEREQ_MAKETEXTURE;
}

// One step of a page request; true when it has reached state 10.
bool StepPage(PageRequest* r, bool async) {
    TexturePage* page = r->page;
    // An async kind 1 PNG from the bundle goes NEW, LOCATE, READING, INMEMORY, DECODING, DECODED,
    // DONE, FINISHED. Run synchronously it goes NEW, LOCATE, MAKETEXTURE, UPLOAD, DONE, FINISHED,
    // and kind 0 leaves out UPLOAD.
    const int32_t finishState = r->kind == 1 ? int32_t{PAGEREQ_UPLOAD} : int32_t{PAGEREQ_DONE};
    switch (r->state.load()) {
    case PAGEREQ_NEW:
        if (r->textureId < 0 || r->textureId >= Texture_Count()) {
            r->state = PAGEREQ_NOPAGE;
        } else {
            // An id in range may still belong to no used page; the null is caught in the next
            // state.
            r->page = Texture_GetIfUsed(r->textureId);
            r->state = PAGEREQ_LOCATE;
        }
        break;
    case PAGEREQ_LOCATE:
        // Another request may have loaded the page since this one was made, in which case the file
        // is not read again.
        if (r->cancelled)
            r->state = PAGEREQ_CANCELLED;
        else if (page == nullptr)
            r->state = PAGEREQ_NOPAGE;
        else if (Resident(page))
            r->state = finishState;
        else
            LocateFile(r, async);
        break;
    // Nothing happens until the answer moves the state on, not even for a cancelled request, since
    // a decoder may still be reading r->data.
    case PAGEREQ_READING:
    case PAGEREQ_DECODING: break;
    case PAGEREQ_INMEMORY:
    case PAGEREQ_MAKETEXTURE:
    case PAGEREQ_DECODED: {
        const int32_t state = r->state;
        // The tests from PAGEREQ_LOCATE are repeated because the request may have been cancelled,
        // or the page loaded by another request, while the file was on its way.
        if (r->cancelled) {
            DropData(r);
            r->state = PAGEREQ_CANCELLED;
        } else if (page == nullptr) {
            DropData(r);
            r->state = PAGEREQ_NOPAGE;
        } else if (Resident(page)) {
            DropData(r);
            r->state = state == PAGEREQ_DECODED ? PAGEREQ_DONE : finishState;
        } else if (r->data.load() == nullptr) {
            LoadFailed(r);
        } else if (state == PAGEREQ_INMEMORY) {
            StartDecode(r);
        } else {
            InstallTexture(r);
            if (state == PAGEREQ_DECODED) {
                // This does the work of PAGEREQ_UPLOAD with the worker's pixels, so that state is
                // skipped. The pixels are freed right after the call.
                uint8_t* pixels = r->pixels.exchange(nullptr);
                Graphics::PrepareTextureWithPixels(page->texture, pixels, r->width, r->height);
                MM_FREE(pixels);
                r->state = PAGEREQ_DONE;
            } else {
                r->state = finishState;
            }
        }
        break;
    }
    case PAGEREQ_UPLOAD:
        if (r->cancelled) {
            r->state = PAGEREQ_CANCELLED;
            break;
        }
        if (page != nullptr && Resident(page)) Graphics::PrepareTexture(page->texture);
        r->state = PAGEREQ_DONE;
        break;
    case PAGEREQ_FILEMISSING:
        // Marked before the fall through, so that the status update below sees the failure and a
        // waiting group request can end in state 6.
        if (page != nullptr) page->loadFailed = -1;
        [[fallthrough]];
    case PAGEREQ_DONE:
    case PAGEREQ_CANCELLED:
    case PAGEREQ_NOPAGE:
    case PAGEREQ_DECODEFAILED:
        // This is how a group request learns of progress: it watches the group's flags, not its
        // page requests.
        if (page != nullptr) TextureGroup_UpdateStatusByIndex(page->group);
        r->state = PAGEREQ_FINISHED;
        break;
    default: r->state = PAGEREQ_FINISHED; break;
    }
    return r->state == PAGEREQ_FINISHED;
}

// State 0 starts the page requests, 1 waits, 2 is done, 3 cancelled, 5 no such group, 6 failed and
// 4 the end. The result is true for cancelled as well as done, so it does not prove that the group
// is loaded.
bool StepGroup(GroupRequest* r, bool async) {
    TextureGroup* group = TextureGroup_Get(r->group);
    switch (r->state) {
    case 0:
        if (group == nullptr) {
            r->state = 5;
            break;
        }
        for (int32_t i = 0; i < group->pageCount; ++i) {
            const int32_t id = group->pages[i];
            if (id < 0 || id >= Texture_Count()) continue;
            // No pointer is kept: an async request now belongs to the list, and a synchronous one
            // has been finished and freed when the call returns.
            TextureLoadManager::ProcessPageRequest(NewPageRequest(id, r->kind), async);
        }
        r->state = 1;
        break;
    case 1:
        if (r->cancelled)
            r->state = 3;
        else if (group == nullptr)
            r->state = 5;
        else if (group->loadFailed)
            r->state = 6;
        else if (group->allLoaded && (r->kind != 1 || group->allUploaded))
            r->state = 2;
        else if (!async)
            r->state = 6;  // run to its end: nothing more will arrive, so it failed
        break;
    case 2:
    case 3:
        r->state = 4;
        return true;
    case 5:
    case 6:
        r->state = 4;
        return false;
    default: break;
    }
    return false;
}

}  // namespace

// ---------------------------------------------------------------------------

void TextureLoader_PageFileName(const TexturePage* page, char* out, int32_t size) {
    // Group "level1" with directory "tex", extension ".png" and file index 2 gives
    // tex/level1_2.png, or level1_2.png without a directory. A page of no group with page index 7
    // gives texture_7.qbtex. Longer names are cut to the buffer.
    const TextureGroup* group = TextureGroup_Get(page->group);
    if (group != nullptr && group->directory[0] != '\0')
        std::snprintf(out, static_cast<size_t>(size), "%s/%s_%d%s", group->directory, group->name, page->fileIndex,
                      group->extension);
    else if (group != nullptr)
        std::snprintf(out, static_cast<size_t>(size), "%s_%d%s", group->name, page->fileIndex, group->extension);
    else
        std::snprintf(out, static_cast<size_t>(size), "texture_%d.qbtex", page->pageIndex);
}

void TextureLoadManager::Init() {
    CreateLock();
    s_implicitLoading = true;
    s_debugMode = false;
    s_async = true;
    s_fallbackSprite = -1;
}

void TextureLoadManager::CreateLock() {
    if (s_lock == nullptr) s_lock = new Mutex("TextureLoadMutex");
}

// Creates the mutex on first use, so locking does not depend on Init having run.
Mutex* TextureLoadManager::Lock() {
    CreateLock();
    return s_lock;
}

bool TextureLoadManager::ProcessPageRequest(PageRequest* r, bool async) {
    if (async) {
        Locked lock;
        // Read before the step, which moves a new request on. That first step only looks up the
        // page, so the request is listed before its file read can be answered.
        const bool wasNew = r->state == PAGEREQ_NEW;
        StepPage(r, true);
        if (wasNew) s_pages.Append(r);
        return true;
    }
    while (!StepPage(r, false)) {
    }
    // A synchronous request ends here, so the caller must not touch r afterwards.
    FreePageRequest(r);
    return true;
}

// Unlike a page request, a synchronous group request is left for the caller to delete. A new async
// one returns true for being queued, whatever becomes of it.
bool TextureLoadManager::ProcessGroupRequest(GroupRequest* r, bool async) {
    if (async) {
        Locked lock;
        const bool wasNew = r->state == 0;
        const bool result = StepGroup(r, true);
        if (wasNew) {
            s_groups.Append(r);
            return true;
        }
        return result;
    }
    bool result = false;
    while (r->state != 4) result = StepGroup(r, false);
    return result;
}

// Moves each queued request on by one step. Pages go before groups, so a group request sees the
// flags its pages changed in the same pass.
void TextureLoadManager::Update() {
    Locked lock;
    for (PageRequest* r = s_pages.head; r != nullptr;) {
        // Saved first, because a finished request is freed before the loop moves on.
        PageRequest* next = r->next;
        if (StepPage(r, true)) {
            s_pages.Unlink(r);
            FreePageRequest(r);
        }
        r = next;
    }
    TextureLoader_UpdateFileRequests();
    for (GroupRequest* r = s_groups.head; r != nullptr;) {
        GroupRequest* next = r->next;
        StepGroup(r, true);
        // The end is read from the state, since StepGroup also returns false for a request that
        // ended in failure.
        if (r->state == 4) {
            s_groups.Unlink(r);
            delete r;
        }
        r = next;
    }
}

// A negative kind matches every kind. The lock is released on return, so a caller that goes on to
// read the request must hold it around the call.
GroupRequest* TextureLoadManager::FindGroupRequest(int32_t group, int32_t kind) {
    Locked lock;
    for (GroupRequest* r = s_groups.head; r != nullptr; r = r->next)
        if (r->group == group && (kind < 0 || r->kind == kind) && !r->cancelled && r->state != 4) return r;
    return nullptr;
}

bool TextureLoadManager::GroupRequestExists(int32_t id) {
    Locked lock;
    for (GroupRequest* r = s_groups.head; r != nullptr; r = r->next)
        if (r->id == id) return true;
    return false;
}

// Takes ownership of data: it goes to the request or is freed. An empty file counts as missing.
void TextureLoadManager::OnFileRead(void* data, uint32_t size, void* user) {
    const auto id = static_cast<int32_t>(reinterpret_cast<intptr_t>(user));
    Locked lock;
    PageRequest* r = FindPageRequestById(id);
    if (r == nullptr || r->state != PAGEREQ_READING) {
        MM_FREE(data);
        return;
    }
    if (data != nullptr && size != 0) {
        r->size = static_cast<int32_t>(size);
        r->data = static_cast<uint8_t*>(data);
        r->state = r->kind == 1 ? PAGEREQ_INMEMORY : PAGEREQ_MAKETEXTURE;
    } else {
        MM_FREE(data);
        r->state = PAGEREQ_FILEMISSING;
    }
}

// Pixels go to the request, or are freed when it is gone or no longer decoding.
void TextureLoadManager::OnImageDecoded(uint8_t* pixels, int32_t width, int32_t height, intptr_t user) {
    Locked lock;
    PageRequest* r = FindPageRequestById(static_cast<int32_t>(user));
    if (r == nullptr || r->state != PAGEREQ_DECODING) {
        MM_FREE(pixels);
        return;
    }
    if (pixels == nullptr) {
        r->state = PAGEREQ_DECODEFAILED;
        return;
    }
    r->pixels = pixels;
    r->width = width;
    r->height = height;
    r->state = PAGEREQ_DECODED;
}

bool TextureLoadManager::LoadGroup(int32_t index, bool upload, bool async) {
    TextureGroup* group = TextureGroup_Get(index);
    if (group == nullptr) {
        LogConsole.Output("TextureLoadManager::LoadGroup(): Texture group with index %d not found\n", index);
        return false;
    }
    if (group->loadType == TEXGROUP_DEFAULT) {
        LogConsole.Output("TextureLoadManager::LoadGroup(): Only dynamic groups can be loaded with "
                          "texturegroup_load() - \"%s\" is of type Default\n",
                          group->name);
        return true;
    }
    if (group->allLoaded && (!upload || group->allUploaded)) return true;
    // An upload looks for a pending kind 1 request, while a plain load accepts either kind. If one
    // is found, nothing new is queued and the result is false.
    if (FindGroupRequest(index, upload ? 1 : -1) != nullptr) return false;
    GroupRequest* r = NewGroupRequest(index, upload ? 1 : 0);
    // True here means queued, not loaded; Update does the rest and deletes the request.
    if (async) return ProcessGroupRequest(r, true);
    ProcessGroupRequest(r, false);
    delete r;
    // Judged by the flags, because the request's own result is also true after a cancel.
    return group->allLoaded && (!upload || group->allUploaded);
}

bool TextureLoadManager::UnloadGroup(int32_t index) {
    TextureGroup* group = TextureGroup_Get(index);
    if (group == nullptr) {
        LogConsole.Output("TextureLoadManager::UnloadGroup(): Texture group with index %d not found\n", index);
        return false;
    }
    if (group->loadType == TEXGROUP_DEFAULT) {
        LogConsole.Output("TextureLoadManager::UnloadGroup(): Texture group %s is in WAD and can't be unloaded\n",
                          group->name);
        return false;
    }
    // Comes before the pages are freed, or a queued request could load them again.
    CancelGroupRequests(index, true);
    // Sends out batched vertices that may still use these textures before they are freed.
    VertexBatch_Flush();
    for (int32_t i = 0; i < group->pageCount; ++i)
        if (Texture_GetIfUsed(group->pages[i]) != nullptr) Texture_Free(group->pages[i]);
    TextureGroup_UpdateStatusByIndex(index);
    return true;
}

// Sets flags only; the requests stay listed until later Update calls step them to their end.
void TextureLoadManager::CancelTextureRequests(int32_t id, bool withGroup) {
    Locked lock;
    for (PageRequest* r = s_pages.head; r != nullptr; r = r->next)
        if (r->textureId == id) r->cancelled = 1;
    const TexturePage* page = Texture_GetIfUsed(id);
    if (withGroup && page != nullptr && page->group >= 0)
        for (GroupRequest* r = s_groups.head; r != nullptr; r = r->next)
            if (r->group == page->group) r->cancelled = 1;
}

void TextureLoadManager::CancelGroupRequests(int32_t group, bool withPages) {
    Locked lock;
    for (GroupRequest* r = s_groups.head; r != nullptr; r = r->next)
        if (r->group == group) r->cancelled = 1;
    // Pages are matched by the group stored in them, so requests made for a single page are
    // cancelled too.
    if (withPages)
        for (PageRequest* r = s_pages.head; r != nullptr; r = r->next)
            if (PageInGroup(r->textureId, group)) r->cancelled = 1;
}

void TextureLoadManager::Clear() {
    // Answers still owed by workers arrive first; they find their requests.
    for (int32_t tries = 0; tries < 5000; ++tries) {
        bool waiting = false;
        {
            Locked lock;
            for (PageRequest* r = s_pages.head; r != nullptr; r = r->next)
                if (r->state == PAGEREQ_READING || r->state == PAGEREQ_DECODING) waiting = true;
        }
        if (!waiting && !TextureLoader_FileRequestsWaiting()) break;
        // The lock is free during the sleep, so that OnFileRead and OnImageDecoded can get in.
        // After 5000 sleeps of 1 ms, about 5 seconds or more, the wait is given up.
        Thread_SleepMs(1);
    }
    Locked lock;
    while (s_pages.head != nullptr) {
        PageRequest* r = s_pages.head;
        s_pages.Unlink(r);
        FreePageRequest(r);
    }
    while (s_groups.head != nullptr) {
        GroupRequest* r = s_groups.head;
        s_groups.Unlink(r);
        delete r;
    }
    TextureLoader_ClearFileRequests();
}

int32_t TextureLoadManager::PageRequestCount() { return s_pages.count; }
int32_t TextureLoadManager::GroupRequestCount() { return s_groups.count; }

// ---------------------------------------------------------------------------

bool Texture_EnsureLoaded(int32_t id, bool assumeLoaded, bool force, bool sync, bool groupLoad) {
    // The result tells whether the page can be taken as loaded now; assumeLoaded makes it true
    // even while the load is under way.
    TexturePage* page = Texture_GetIfUsed(id);
    if (page == nullptr) return false;
    const bool resident = Resident(page);
    // With implicit loading off, only a forced call or a page of an internal group starts a load.
    if (!force && !page->internalGroup && !TextureLoadManager::s_implicitLoading) return assumeLoaded || resident;
    const bool async = !sync && TextureLoadManager::s_async;
    if (groupLoad && GroupIsDynamic(page->group)) {
        // Not null, since GroupIsDynamic has just found the same group.
        const TextureGroup* group = TextureGroup_Get(page->group);
        if (group->allLoaded) return true;
        // One request covers the whole group, so touching one page brings in the others. A request
        // already pending is not doubled.
        if (TextureLoadManager::FindGroupRequest(page->group, 1) == nullptr) {
            GroupRequest* r = NewGroupRequest(page->group, 1);
            TextureLoadManager::ProcessGroupRequest(r, async);
            if (!async) delete r;
        }
        return assumeLoaded || Resident(page);
    }
    if (resident) return true;
    bool pending;
    {
        Locked lock;
        // Keeps repeated calls from queuing the same page again while its first request is
        // pending.
        pending = FindPageRequest(id, 1) != nullptr;
    }
    if (!pending) TextureLoadManager::ProcessPageRequest(NewPageRequest(id, 1), async);
    return assumeLoaded || Resident(page);
}
