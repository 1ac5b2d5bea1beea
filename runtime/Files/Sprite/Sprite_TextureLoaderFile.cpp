// The texture loader's file requests: images added at run time from files or
// URLs, and a skeleton's atlas page files, read and decoded in the background
// and ended by one image-loaded event (see Sprite_TextureLoader.h).
#include "Sprite/Sprite_TextureLoader.h"

#include "Animation/Animation_Skeleton.h"
#include "Code/Code_Main.h"
#include "Graphics_API/JPEG_Main.h"
#include "Base/LoadSave.h"
#include "JobManager.h"
#include "MemoryManager.h"
#include "Base/Run_Async.h"
#include "Base/Run_Options.h"
#include "Sprite/Sprite_Class.h"
#include "Support/Support_Data_StructuresMap.h"

namespace {

// Doubly linked list of the queued requests, in order of arrival. The list owns them: the update
// and the clear unlink a request and then delete it. With count 0, head and tail are both null.
struct FileList {
    FileRequest* head = nullptr;
    FileRequest* tail = nullptr;
    int32_t count = 0;
};
FileList s_files;
int32_t s_nextFileId = 0;

constexpr int32_t kImageLoadedSubtype = 60;

// Holds the loader's mutex for a scope, so each return path releases it. Callbacks take it and
// then call FindAddRequest, which takes it again, so the mutex must let its owner lock it more
// than once.
struct Locked {
    Locked() { TextureLoadManager::Lock()->Lock(); }
    ~Locked() { TextureLoadManager::Lock()->Unlock(); }
};

// Adds at the tail, so requests are stepped in the order they were queued. From here on the list
// frees the request.
void Append(FileRequest* r) {
    Locked lock;
    r->prev = s_files.tail;
    r->next = nullptr;
    (s_files.tail ? s_files.tail->next : s_files.head) = r;
    s_files.tail = r;
    ++s_files.count;
}

// Takes no lock itself; both callers already hold it. Without a prev the head moves on, without a
// next the tail moves back. The request is not freed here.
void Unlink(FileRequest* r) {
    (r->prev ? r->prev->next : s_files.head) = r->next;
    (r->next ? r->next->prev : s_files.tail) = r->prev;
    r->prev = r->next = nullptr;
    --s_files.count;
}

// Worker answers carry the request id and a file index in one word.
intptr_t PackUser(int32_t id, int32_t index) {
    // Id in the high 32 bits, index in the low: id 5 with index 2 gives 0x0000000500000002. The
    // casts through uint32_t keep a negative value from spreading its sign over the other half.
    // This needs an intptr_t of 64 bits.
    return static_cast<intptr_t>(static_cast<uint64_t>(static_cast<uint32_t>(id)) << 32 |
                                 static_cast<uint32_t>(index));
}
int32_t UserId(intptr_t user) { return static_cast<int32_t>(static_cast<uint64_t>(user) >> 32); }
int32_t UserIndex(intptr_t user) { return static_cast<int32_t>(static_cast<uint64_t>(user) & 0xFFFFFFFFu); }

void PostImageLoaded(const FileRequest* r, int32_t status) {
    // Each entry is a key, a number and a string; the string is null for the numeric entries.
    // Status is 0 for success, -2 for aborted and -3 to -6 for the failures.
    const int32_t map = DS_MapCreateFromPairs(4, "filename", 0.0, r->fileName ? r->fileName : "", "id",
                                              static_cast<double>(r->spriteIndex), nullptr, "http_status",
                                              static_cast<double>(r->httpStatus), nullptr, "status",
                                              static_cast<double>(status), nullptr);
    PostAsyncEvent(map, kImageLoadedSubtype);
}

// Runs as a read callback, or directly from StartExtraReads. It takes over data: the buffer is
// either stored in the request or freed here.
void OnExtraFileRead(void* data, uint32_t size, void* user) {
    const auto packed = reinterpret_cast<intptr_t>(user);
    Locked lock;
    FileRequest* r = TextureLoadManager::FindAddRequest(UserId(packed));
    const int32_t i = UserIndex(packed);
    // The request may have been deleted while its file was read, which is why it is looked up by
    // id and not held by pointer.
    if (r == nullptr || i < 0 || i >= r->extraCount || r->extraData == nullptr) {
        MM_FREE(data);
        return;
    }
    r->extraData[i] = static_cast<uint8_t*>(data);
    // A failed read is stored as null with size 0, which StartExtraDecodes skips. It still counts
    // as answered.
    r->extraSize[i] = data != nullptr ? static_cast<int32_t>(size) : 0;
    --r->pending;
}

// Takes over pixels in the same way. There is no count to lower here: DecodersFinished is
// submitted against the decoders' task token.
void OnExtraDecoded(uint8_t* pixels, int32_t width, int32_t height, intptr_t user) {
    Locked lock;
    FileRequest* r = TextureLoadManager::FindAddRequest(UserId(user));
    const int32_t i = UserIndex(user);
    if (r == nullptr || i < 0 || i >= r->extraCount || r->extraPixels == nullptr) {
        MM_FREE(pixels);
        return;
    }
    MM_FREE(r->extraPixels[i]);
    r->extraPixels[i] = pixels;
    r->extraWidth[i] = width;
    r->extraHeight[i] = height;
}

// On a worker: waits (by resubmitting itself) until every extra file is read.
void WaitForExtraFiles(void* argument) {
    // The argument is the id itself in pointer form, so there is nothing to free.
    const auto id = static_cast<int32_t>(reinterpret_cast<intptr_t>(argument));
    bool again = false;
    {
        Locked lock;
        FileRequest* r = TextureLoadManager::FindAddRequest(id);
        if (r == nullptr) return;
        // With prefetch the images are decoded now; without it the sprite is built from the file
        // bytes alone.
        if (r->pending > 0)
            again = true;
        else
            r->state = r->prefetch ? FILEREQ_DECODE : FILEREQ_BUILD;
    }
    if (!again) return;
    // Sleeps after the lock is released, since the read callbacks need the lock to lower pending.
    Thread_SleepMs(1);
    // If the job is refused nothing else would move the request out of READING, so it goes to
    // NOFILE and ends with an event.
    if (g_pJobManager->SubmitJob(&WaitForExtraFiles, argument, -1, nullptr, 0, false) < 0) {
        Locked lock;
        if (FileRequest* r = TextureLoadManager::FindAddRequest(id)) r->state = FILEREQ_NOFILE;
    }
}

// On a worker, after the decoders: the sprite can be built.
void DecodersFinished(void* argument) {
    Locked lock;
    if (FileRequest* r = TextureLoadManager::FindAddRequest(static_cast<int32_t>(reinterpret_cast<intptr_t>(argument))))
        r->state = FILEREQ_BUILD;
}

void StartExtraReads(FileRequest* r) {
    const int32_t n = r->extraCount;
    r->extraData = static_cast<uint8_t**>(MM_CALLOC(sizeof(uint8_t*) * n));
    r->extraSize = static_cast<int32_t*>(MM_CALLOC(sizeof(int32_t) * n));
    r->extraPixels = static_cast<uint8_t**>(MM_CALLOC(sizeof(uint8_t*) * n));
    r->extraWidth = static_cast<int32_t*>(MM_CALLOC(sizeof(int32_t) * n));
    r->extraHeight = static_cast<int32_t*>(MM_CALLOC(sizeof(int32_t) * n));
    // Set before the first read starts, because an answer may lower it at once.
    r->pending = n;
    for (int32_t i = 0; i < n; ++i) {
        const char* name = r->extraNames[i];
        // A file in the save area wins over a bundle file of the same name. It is read here and
        // now, and delivered through the same callback as a background read.
        if (name != nullptr && LoadSave_SaveFileExists(name)) {
            uint32_t size = 0;
            void* data = LoadSave_ReadSaveFile(name, &size);
            OnExtraFileRead(data, size, reinterpret_cast<void*>(PackUser(r->id, i)));
        } else if (name == nullptr || !LoadSave_BundleFileExists(name)) {
            // No such file: the entry stays null with size 0, but it must be counted off or
            // WaitForExtraFiles would resubmit itself without end.
            --r->pending;
        } else if (!LoadSave_ReadBundleFileCallback(name, &OnExtraFileRead,
                                                    reinterpret_cast<void*>(PackUser(r->id, i)))) {
            // The background read could not start, so the file is read on this thread.
            uint32_t size = 0;
            void* data = LoadSave_ReadBundleFile(name, &size);
            OnExtraFileRead(data, size, reinterpret_cast<void*>(PackUser(r->id, i)));
        }
    }
}

// Starts one decoder for each file that was read and whose format is recognised, then a closing
// job that depends on their token. False without a job manager or when the closing job is refused;
// the caller then sets NODECODE.
bool StartExtraDecodes(FileRequest* r) {
    JobManager* jobs = g_pJobManager;
    if (jobs == nullptr) return false;
    const int32_t token = jobs->CreateTaskToken();
    for (int32_t i = 0; i < r->extraCount; ++i) {
        const uint8_t* data = r->extraData[i];
        const auto size = static_cast<uint32_t>(r->extraSize[i]);
        if (data == nullptr || size == 0) continue;
        const intptr_t user = PackUser(r->id, i);
        switch (Image_Recognise(data, size)) {
        case IMAGE_GIF: ReadGIFAsync(data, size, &OnExtraDecoded, user, token, 0); break;
        case IMAGE_PNG: ReadPNGAsync(data, size, &OnExtraDecoded, user, token, 0); break;
        case IMAGE_QOIF:
        case IMAGE_QOIF_PACKED: ReadQOIFAsync(data, size, &OnExtraDecoded, user, token, 0); break;
        case IMAGE_JPEG: ReadJPEGAsync(data, size, &OnExtraDecoded, user, token, 0); break;
        default: break;
        }
    }
    jobs->ReleaseTaskToken(token);
    // Set before the closing job is submitted: that job stores BUILD, and a later store of
    // DECODING would overwrite it and leave the request stuck.
    r->state = FILEREQ_DECODING;
    return jobs->SubmitJob(&DecodersFinished, reinterpret_cast<void*>(static_cast<intptr_t>(r->id)), -1, &token, 1,
                           false) >= 0;
}

}  // namespace

// Copies the name (null becomes "") and turns a negative frame count into 0. The request gets its
// id here but joins the list only in ProcessFileRequest with queue set.
FileRequest::FileRequest(const char* name, int32_t sprite, int32_t frames, int32_t xorigin, int32_t yorigin,
                         bool prefetchPixels)
    : id(TextureLoadManager::NextFileRequestId()),
      spriteIndex(sprite),
      frameCount(frames > 0 ? frames : 0),
      originX(xorigin),
      originY(yorigin),
      prefetch(prefetchPixels ? 1 : 0),
      fileName(VM_StrDup(name != nullptr ? name : "")) {}

// After a successful build (done) the main data, frame entries, extra file bytes and skeleton are
// left alone. Otherwise they are freed here with the rest.
FileRequest::~FileRequest() {
    MM_FREE(fileName);
    MM_FREE(mainPixels);
    if (!done) {
        MM_FREE(mainData.load());
        for (int32_t i = 0; frameEntries != nullptr && i < frameCount; ++i) MM_FREE(frameEntries[i]);
        MM_FREE(frameEntries);
    }
    MM_FREE(directory);
    MM_FREE(atlasData.load());
    MM_FREE(skeletonData.load());
    for (int32_t i = 0; i < extraCount; ++i) {
        if (extraNames != nullptr) MM_FREE(extraNames[i]);
        if (extraPixels != nullptr) MM_FREE(extraPixels[i]);
        if (!done && extraData != nullptr) MM_FREE(extraData[i]);
    }
    MM_FREE(extraNames);
    MM_FREE(extraData);
    MM_FREE(extraSize);
    MM_FREE(extraPixels);
    MM_FREE(extraWidth);
    MM_FREE(extraHeight);
    if (!done) delete skeleton;
}

int32_t TextureLoadManager::NextFileRequestId() {
    Locked lock;
    const int32_t id = s_nextFileId++;
    if (s_nextFileId < 0) s_nextFileId = 0;
    return id;
}

// The pointer stays good only while the caller holds the lock, since the update deletes finished
// requests.
FileRequest* TextureLoadManager::FindAddRequest(int32_t id) {
    Locked lock;
    for (FileRequest* r = s_files.head; r != nullptr; r = r->next)
        if (r->id == id) return r;
    return nullptr;
}

// Only marks the requests. Each one ends at its next check, in EXTRAFILES, DECODE or BUILD, with
// status -2; one already past BUILD is not affected.
void TextureLoadManager::AbortFileRequests(int32_t sprite) {
    Locked lock;
    for (FileRequest* r = s_files.head; r != nullptr; r = r->next)
        if (r->spriteIndex == sprite) r->aborted = 1;
}

// Takes one step. True comes back on the step that finishes a successful, aborted or cancelled
// request; a failure posts its event in one step, finishes in the next, and returns false in both.
bool TextureLoadManager::ProcessFileRequest(FileRequest* r, bool queue) {
    switch (r->state.load()) {
    case FILEREQ_NEW:
        r->state = FILEREQ_WAITING;
        if (queue) Append(r);
        return false;
    // These states wait for the sprite side or a worker to move them on, or are the end.
    case FILEREQ_WAITING:
    case FILEREQ_READING:
    case FILEREQ_DECODING:
    case FILEREQ_FINISHED: return false;
    case FILEREQ_EXTRAFILES:
        // Cancelled is tested before aborted: a cancelled request ends without an event, an
        // aborted one posts its event.
        if (r->cancelled) {
            r->state = FILEREQ_CANCELLED;
        } else if (r->aborted) {
            r->state = FILEREQ_ABORTED;
        } else if (r->skeleton != nullptr && r->extraCount > 0) {
            StartExtraReads(r);
            r->state = FILEREQ_READING;
            if (g_pJobManager == nullptr ||
                g_pJobManager->SubmitJob(&WaitForExtraFiles, reinterpret_cast<void*>(static_cast<intptr_t>(r->id)),
                                         -1, nullptr, 0, false) < 0)
                r->state = FILEREQ_NOFILE;
        } else {
            r->state = FILEREQ_NOTHING;
        }
        return false;
    case FILEREQ_DECODE:
        if (r->cancelled)
            r->state = FILEREQ_CANCELLED;
        else if (r->aborted)
            r->state = FILEREQ_ABORTED;
        else if (r->skeleton != nullptr && r->extraCount > 0) {
            if (!StartExtraDecodes(r)) r->state = FILEREQ_NODECODE;
        } else
            r->state = FILEREQ_NOTHING;
        return false;
    case FILEREQ_BUILD:
        if (r->cancelled)
            r->state = FILEREQ_CANCELLED;
        else if (r->aborted)
            r->state = FILEREQ_ABORTED;
        else if (!Sprite_Exists(r->spriteIndex))
            r->state = FILEREQ_NOTHING;
        else
            r->state = Sprite_BuildFromFileRequest(r) ? FILEREQ_SUCCESS : FILEREQ_NOSPRITE;
        return false;
    case FILEREQ_SUCCESS:
        PostImageLoaded(r, 0);
        // Must be set before the request is deleted, or the destructor would free what the sprite
        // was built from.
        r->done = true;
        r->state = FILEREQ_FINISHED;
        return true;
    case FILEREQ_ABORTED:
        PostImageLoaded(r, -2);
        r->state = FILEREQ_FINISHED;
        return true;
    case FILEREQ_CANCELLED:
        r->state = FILEREQ_FINISHED;
        return true;
    case FILEREQ_FAILED:
        r->state = FILEREQ_FINISHED;
        return false;
    case FILEREQ_NOTHING:
    case FILEREQ_NOFILE:
    case FILEREQ_NODECODE:
    case FILEREQ_NOSPRITE:
        // NOTHING gives -3, NOFILE -4, NODECODE -5 and NOSPRITE -6, so these four states must keep
        // consecutive values.
        PostImageLoaded(r, -3 - (r->state - FILEREQ_NOTHING));
        r->state = FILEREQ_FAILED;
        return false;
    default: r->state = FILEREQ_FINISHED; return false;
    }
}

int32_t TextureLoadManager::FileRequestCount() { return s_files.count; }

void TextureLoader_UpdateFileRequests() {
    Locked lock;
    for (FileRequest* r = s_files.head; r != nullptr;) {
        // Read before the step, because the request may be deleted below.
        FileRequest* next = r->next;
        TextureLoadManager::ProcessFileRequest(r, false);
        if (r->state == FILEREQ_FINISHED) {
            Unlink(r);
            delete r;
        }
        r = next;
    }
}

bool TextureLoader_FileRequestsWaiting() {
    Locked lock;
    // Only states that a worker will end count here; WAITING belongs to the sprite side.
    for (FileRequest* r = s_files.head; r != nullptr; r = r->next)
        if (r->state == FILEREQ_READING || r->state == FILEREQ_DECODING) return true;
    return false;
}

// Posts no events and does not wait. Decoders read straight from extraData, so no request may
// still be decoding here; TextureLoader_FileRequestsWaiting tells.
void TextureLoader_ClearFileRequests() {
    Locked lock;
    while (s_files.head != nullptr) {
        FileRequest* r = s_files.head;
        Unlink(r);
        delete r;
    }
}
