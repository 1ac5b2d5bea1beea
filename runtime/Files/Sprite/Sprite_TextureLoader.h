// The texture loader: brings the pages of dynamic texture groups (and pages
// stored outside the data file) into memory, and carries the file requests of
// images added at run time. Every request is a small state machine advanced
// on the main thread, once a frame and at once for synchronous loads; worker
// threads (file reads, decode jobs) only store their results into a request
// found by id under "TextureLoadMutex" and move it to its next state.
#pragma once
#include <atomic>
#include <cstdint>

class Mutex;
class CSkeletonSprite;
struct TPE;
struct TexturePage;

// Whether the page can be drawn with its own texture now; starts loads as
// needed. Always true when assumeLoaded and the id is valid.
bool Texture_EnsureLoaded(int32_t id, bool assumeLoaded, bool force, bool sync, bool groupLoad);

// Page request states.
enum PageRequestState : int32_t {
    PAGEREQ_NEW = 0,
    PAGEREQ_LOCATE = 1,
    PAGEREQ_READING = 2,
    PAGEREQ_INMEMORY = 3,
    PAGEREQ_DECODING = 4,
    PAGEREQ_MAKETEXTURE = 5,
    PAGEREQ_DECODED = 6,
    PAGEREQ_UPLOAD = 7,
    PAGEREQ_DONE = 8,
    PAGEREQ_CANCELLED = 9,
    PAGEREQ_FINISHED = 10,
    PAGEREQ_NOPAGE = 11,
    PAGEREQ_FILEMISSING = 12,
    PAGEREQ_DECODEFAILED = 13,
};

struct PageRequest {
    int32_t id;
    int32_t textureId;
    uint8_t kind;  // 1: also upload; 0: only make the GPU texture
    char* fileName;
    std::atomic<uint8_t*> data;
    std::atomic<int32_t> size;
    std::atomic<uint8_t*> pixels;
    std::atomic<int32_t> width, height;
    int32_t decoder;  // -1 none, 1 PNG, 2 QOI-style, 3 GIF, 4 JPEG, 5 ASTC
    std::atomic<int32_t> state;
    uint8_t cancelled;
    TexturePage* page;
    PageRequest* prev;
    PageRequest* next;
};

struct GroupRequest {
    int32_t id;
    int32_t group;
    uint8_t kind;
    int32_t state;
    std::atomic<uint8_t> cancelled;
    GroupRequest* prev;
    GroupRequest* next;
};

// File request states.
enum FileRequestState : int32_t {
    FILEREQ_NEW = 0,
    FILEREQ_WAITING = 1,      // the sprite side reads and decodes the main file
    FILEREQ_EXTRAFILES = 2,   // a skeleton's atlas pages are to be read
    FILEREQ_READING = 3,
    FILEREQ_DECODE = 4,
    FILEREQ_DECODING = 5,
    FILEREQ_BUILD = 6,
    FILEREQ_SUCCESS = 7,
    FILEREQ_ABORTED = 8,
    FILEREQ_CANCELLED = 9,
    FILEREQ_FAILED = 10,
    FILEREQ_FINISHED = 11,
    FILEREQ_NOTHING = 12,     // nothing to load, or the sprite is gone
    FILEREQ_NOFILE = 13,      // a job could not start or the main file could not be had
    FILEREQ_NODECODE = 14,    // decoding could not start or failed
    FILEREQ_NOSPRITE = 15,    // the sprite could not be built
};

// A run-time image (sprite_add_ext, skeleton sprites) read and decoded in the
// background; ends with one image-loaded event unless cancelled.
struct FileRequest {
    FileRequest(const char* name, int32_t sprite, int32_t frames, int32_t xorigin, int32_t yorigin, bool prefetch);
    ~FileRequest();
    FileRequest(const FileRequest&) = delete;
    FileRequest& operator=(const FileRequest&) = delete;

    int32_t id;
    int32_t spriteIndex;
    int32_t frameCount;
    int32_t originX, originY;
    uint8_t prefetch;
    char* fileName;
    std::atomic<uint8_t*> mainData{nullptr};
    std::atomic<int32_t> mainSize{0};
    uint8_t* mainPixels = nullptr;
    int32_t width = 0, height = 0;  // of the decoded main image
    int32_t httpStatus = 200;
    TPE** frameEntries = nullptr;  // frameCount entries, built by the sprite side
    float box[4] = {0, 0, 0, 0};   // left, right, top, bottom of the opaque area
    CSkeletonSprite* skeleton = nullptr;
    char* directory = nullptr;
    std::atomic<uint8_t*> atlasData{nullptr};
    std::atomic<int32_t> atlasSize{0};
    std::atomic<uint8_t*> skeletonData{nullptr};
    std::atomic<int32_t> skeletonSize{0};
    char** extraNames = nullptr;
    int32_t extraCount = 0;
    uint8_t** extraData = nullptr;
    int32_t* extraSize = nullptr;
    uint8_t** extraPixels = nullptr;
    int32_t* extraWidth = nullptr;
    int32_t* extraHeight = nullptr;
    std::atomic<int32_t> pending{0};
    std::atomic<int32_t> state{FILEREQ_NEW};
    uint8_t cancelled = 0;
    uint8_t aborted = 0;
    bool done = false;
    FileRequest* prev = nullptr;
    FileRequest* next = nullptr;
};

class TextureLoadManager {
public:
    static void Init();
    static void CreateLock();
    static Mutex* Lock();
    // Once a frame: page requests, then file requests, then group requests.
    static void Update();
    static bool LoadGroup(int32_t group, bool upload, bool async);
    static bool UnloadGroup(int32_t group);
    static void CancelTextureRequests(int32_t id, bool withGroup);
    static void CancelGroupRequests(int32_t group, bool withPages);
    // Worker callbacks of page requests (user = request id).
    static void OnFileRead(void* data, uint32_t size, void* user);
    static void OnImageDecoded(uint8_t* pixels, int32_t width, int32_t height, intptr_t user);

    // Steps a page or group request (async: one step; else to its end).
    static bool ProcessPageRequest(PageRequest* request, bool async);
    static bool ProcessGroupRequest(GroupRequest* request, bool async);
    // A group request of the group (of that kind; -1 any) in the list, or null.
    static GroupRequest* FindGroupRequest(int32_t group, int32_t kind);
    static bool GroupRequestExists(int32_t id);

    // File requests.
    static bool ProcessFileRequest(FileRequest* request, bool queue);
    static FileRequest* FindAddRequest(int32_t id);
    static void AbortFileRequests(int32_t sprite);
    static int32_t NextFileRequestId();

    // Ends every request (shutdown, tests): waits for the workers' answers,
    // then frees each request and what it holds.
    static void Clear();
    static int32_t PageRequestCount();
    static int32_t GroupRequestCount();
    static int32_t FileRequestCount();

    static bool s_implicitLoading;
    static bool s_debugMode;
    static bool s_async;
    static int32_t s_fallbackSprite;
    static int32_t FallbackSprite() { return s_fallbackSprite; }
};

// The file-request list's share of the loader (Sprite_TextureLoaderFile.cpp).
void TextureLoader_UpdateFileRequests();
bool TextureLoader_FileRequestsWaiting();
void TextureLoader_ClearFileRequests();

// The file name of a page (at most 259 characters): "dir/group_N.ext",
// "group_N.ext", or "texture_N.qbtex" for a page without a group.
void TextureLoader_PageFileName(const TexturePage* page, char* out, int32_t size);

// sprite_add_ext from a URL (Sprite_Request.cpp): the download's completion
// stores the body in the file request (user: the request's id in a new
// int32_t) and starts its decoding; the loader posts the event. Released by
// the clean-up.
class HTTP_REQ_CONTEXT;
int32_t Sprite_AddExtHttpLoaded(HTTP_REQ_CONTEXT* record, void* user, int32_t* mapIndex);
void Sprite_ReleaseExtDownload(HTTP_REQ_CONTEXT* record);
