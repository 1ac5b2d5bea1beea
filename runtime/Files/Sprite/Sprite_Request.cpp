// The sprite side of sprite_add_ext's file requests: the image file is read
// (from the bundle through a worker, from the save area at once), decoded on
// a worker, cut into frame entries with their opaque rectangles and a box,
// and built into the sprite on the main thread by the texture loader.
#include "Animation/Animation_Skeleton.h"
#include "Base/Debug_Console.h"
#include "Graphics/Graphics_Texture.h"
#include "Graphics/Graphics_TextureEntry.h"
#include "Graphics_API/CommonOpenGL/TexturesM.h"
#include "Graphics_API/JPEG_Main.h"
#include "Base/LoadSave.h"
#include "JobManager.h"
#include "MemoryManager.h"
#include "Base/Run_Async.h"
#include "Sprite/Sprite_Class.h"
#include "Sprite/Sprite_TextureLoader.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <strings.h>

namespace {

// Holds the loader's lock for a scope, so each early return in the callbacks below releases it. A
// pointer from FindAddRequest is used only while the lock is held.
struct Locked {
    Locked() { TextureLoadManager::Lock()->Lock(); }
    ~Locked() { TextureLoadManager::Lock()->Unlock(); }
};

// The callbacks' user value carries a request's id, not its address. Each callback looks the id up
// again, so a request that has gone in the meantime shows up as null instead of a stale pointer.
intptr_t IdOf(const void* user) { return reinterpret_cast<intptr_t>(user); }

// On the decoding worker: frame entries with their opaque rectangles, the box.
void OnDecoded(uint8_t* pixels, int32_t width, int32_t height, intptr_t user) {
    // The callback owns the pixels on every path: it frees them, or leaves them in the request
    // when that wants a prefetch.
    Locked lock;
    FileRequest* r = TextureLoadManager::FindAddRequest(static_cast<int32_t>(user));
    if (r == nullptr) {
        MM_FREE(pixels);
        return;
    }
    const int32_t n = r->frameCount > 0 ? r->frameCount : 1;
    // More frames than columns gives frames 0 wide: each is then an empty
    // 1 x 1 entry at column 0, and nothing is scanned.
    if (pixels == nullptr || width <= 0 || height <= 0) {
        MM_FREE(pixels);
        r->state = FILEREQ_NODECODE;
        return;
    }
    // Integer division drops leftover columns on the right: a width of 100 with 3 frames gives
    // frames 33 wide, and column 99 belongs to none.
    const int32_t fw = width / n;
    auto** entries = static_cast<TPE**>(MM_CALLOC(sizeof(TPE*) * static_cast<size_t>(n)));
    const auto* px = reinterpret_cast<const uint32_t*>(pixels);
    float left = 0, right = 0, top = 0, bottom = 0;
    bool any = false;
    for (int32_t i = 0; i < n; ++i) {
        // The bounds start inside out, so the first pixel found replaces all four. c1 still at -1
        // after the scan means the frame has no visible pixel.
        int32_t c0 = width, c1 = -1, r0 = height, r1 = -1;
        for (int32_t y = 0; fw > 0 && y < height; ++y) {
            const uint32_t* row = px + static_cast<size_t>(y) * static_cast<size_t>(width);
            for (int32_t x = i * fw; x < (i + 1) * fw; ++x) {
                // The top byte is alpha. Any value but 0 counts, so faint edge pixels widen the
                // rectangle too.
                if ((row[x] >> 24) == 0) continue;
                c0 = std::min(c0, x);
                c1 = std::max(c1, x);
                r0 = std::min(r0, y);
                r1 = std::max(r1, y);
            }
        }
        auto* e = static_cast<TPE*>(MM_CALLOC(sizeof(TPE)));
        e->frameWidth = static_cast<int16_t>(fw);
        e->frameHeight = static_cast<int16_t>(height);
        // No texture exists yet; LoadFromRequest fills this in once it has made one.
        e->texture = -1;
        // x and y are places in the whole strip, the offsets are places in the frame. With frames
        // 32 wide, frame 1 with visible columns 40 to 50 gets x 40, width 11 and xOffset 8.
        if (c1 >= 0) {
            e->x = static_cast<int16_t>(c0);
            e->y = static_cast<int16_t>(r0);
            e->width = e->targetWidth = static_cast<int16_t>(c1 - c0 + 1);
            e->height = e->targetHeight = static_cast<int16_t>(r1 - r0 + 1);
            e->xOffset = static_cast<int16_t>(c0 - i * fw);
            e->yOffset = static_cast<int16_t>(r0);
            const auto l = static_cast<float>(c0 - i * fw), rr = static_cast<float>(c1 - i * fw);
            // The box is the union over all frames in frame coordinates, with right and bottom
            // inclusive: columns 40 to 50 of that frame 1 count as 8 to 18. The first frame with
            // visible pixels sets it, empty frames leave it alone, and it stays all 0 if every
            // frame is empty.
            left = any ? std::min(left, l) : l;
            right = any ? std::max(right, rr) : rr;
            top = any ? std::min(top, static_cast<float>(r0)) : static_cast<float>(r0);
            bottom = any ? std::max(bottom, static_cast<float>(r1)) : static_cast<float>(r1);
            any = true;
        } else {
            e->x = static_cast<int16_t>(i * fw);
            e->width = e->height = e->targetWidth = e->targetHeight = 1;
        }
        entries[i] = e;
    }
    // Entries from an earlier decode are replaced. The loop relies on the old array also holding n
    // entries, so it must run with the count that array was built with.
    if (r->frameEntries != nullptr) {
        for (int32_t i = 0; i < n; ++i) MM_FREE(r->frameEntries[i]);
        MM_FREE(r->frameEntries);
    }
    r->frameEntries = entries;
    r->frameCount = n;
    r->box[0] = left;
    r->box[1] = right;
    r->box[2] = top;
    r->box[3] = bottom;
    MM_FREE(r->mainPixels);
    r->mainPixels = nullptr;
    // Without prefetch only the size, entries and box are kept, and the texture is made later from
    // the encoded file alone.
    if (r->prefetch)
        r->mainPixels = pixels;
    else
        MM_FREE(pixels);
    r->width = width;
    r->height = height;
    // The state changes last, still under the lock, when all that the build reads is in place.
    r->state = FILEREQ_BUILD;
}

// Picks the decoder from the file's contents, not its name. Both callers hold the lock. The
// encoded bytes stay with the request, and the result arrives in OnDecoded under the request's id.
void StartDecode(FileRequest* r) {
    const uint8_t* data = r->mainData.load();
    const auto size = static_cast<uint32_t>(r->mainSize.load());
    const intptr_t user = r->id;
    bool started = false;
    const char* what = nullptr;
    switch (Image_Recognise(data, size)) {
    case IMAGE_QOIF:
    case IMAGE_QOIF_PACKED:
        started = ReadQOIFAsync(data, size, &OnDecoded, user, -1, 0);
        what = "QIOF";
        break;
    case IMAGE_GIF:
        started = ReadGIFAsync(data, size, &OnDecoded, user, -1, 0);
        what = "GIF";
        break;
    case IMAGE_PNG:
        started = ReadPNGAsync(data, size, &OnDecoded, user, -1, 0);
        what = "PNG";
        break;
    case IMAGE_JPEG:
        started = ReadJPEGAsync(data, size, &OnDecoded, user, -1, 0);
        what = "JPEG";
        break;
    default: break;
    }
    if (started) return;
    // An unrecognised format leaves what null and fails without a message; only a known format
    // whose decoder did not start is logged.
    if (what != nullptr) LogConsole.Output("sprite_add_ext() - couldn't decompress %s\n", what);
    r->state = FILEREQ_NODECODE;
}

// The whole file (or null) for the request; the request keeps it.
void OnFileLoaded(void* data, uint32_t size, void* user) {
    Locked lock;
    FileRequest* r = TextureLoadManager::FindAddRequest(static_cast<int32_t>(IdOf(user)));
    if (r == nullptr) {
        MM_FREE(data);
        return;
    }
    // An empty file counts as a missing one, which keeps it apart from a file that was read but
    // could not be decoded.
    if (data == nullptr || size == 0) {
        MM_FREE(data);
        r->state = FILEREQ_NOFILE;
        return;
    }
    MM_FREE(r->mainData.exchange(static_cast<uint8_t*>(data)));
    r->mainSize = static_cast<int32_t>(size);
    StartDecode(r);
}

}  // namespace

int32_t Sprite_AddExtHttpLoaded(HTTP_REQ_CONTEXT* record, void* user, int32_t*) {
    const int32_t id = *static_cast<const int32_t*>(user);
    Locked lock;
    FileRequest* r = TextureLoadManager::FindAddRequest(id);
    if (r == nullptr) return -1;
    // Stored before the checks, so a failed download keeps its status as well.
    r->httpStatus = record->m_httpStatus;
    const int32_t size = record->m_pData != nullptr ? record->m_size : 0;
    if (record->m_httpStatus != 200 || size <= 0 || !Sprite_Exists(r->spriteIndex)) {
        r->state = FILEREQ_NOFILE;
        return -1;
    }
    // The download record keeps its own buffer, so the request gets a copy, unlike in
    // OnFileLoaded, which takes the buffer over.
    auto* copy = static_cast<uint8_t*>(MM_ALLOC(static_cast<size_t>(size)));
    std::memcpy(copy, record->m_pData, static_cast<size_t>(size));
    MM_FREE(r->mainData.exchange(copy));
    r->mainSize = size;
    StartDecode(r);
    return -1;  // the loader posts the image-loaded event
}

// Frees the heap-held id that Sprite_AddExtHttpLoaded reads, so it must run after that. With the
// pointer cleared, a second call deletes null, which does nothing.
void Sprite_ReleaseExtDownload(HTTP_REQ_CONTEXT* record) {
    delete static_cast<int32_t*>(record->m_pUserData);
    record->m_pUserData = nullptr;
}

// Returns true even when the file cannot be read; that failure shows only in the request's state.
bool CSprite::RequestLoad(const char* file, int32_t frames, int32_t xOrigin, int32_t yOrigin, bool prefetch,
                          bool fromBundle) {
    const size_t n = std::strlen(file);
    // The length test keeps file + n - 5 from pointing before the start of a short name.
    if (n >= 5 && strcasecmp(file + n - 5, ".json") == 0) {
        // A skeleton pair: the skeleton side reads and parses its texts,
        // then the loader reads the atlas's pages.
        auto* r = new FileRequest(file, m_index, frames, xOrigin, yOrigin, prefetch);
        r->skeleton = new CSkeletonSprite();
        TextureLoadManager::ProcessFileRequest(r, true);
        std::string name, folder;
        CSkeletonSprite::SplitPath(file, &name, &folder);
        r->skeleton->LoadAsync(name, folder, r->id);
        return true;
    }
    auto* r = new FileRequest(file, m_index, frames, xOrigin, yOrigin, prefetch);
    // The id is taken before the request goes to the loader, and this path uses only the id
    // afterwards.
    const int32_t id = r->id;
    TextureLoadManager::ProcessFileRequest(r, true);
    void* user = reinterpret_cast<void*>(static_cast<intptr_t>(id));
    if (fromBundle) {
        // If the callback read does not start, the file is read here and goes through the same
        // callback, which also handles a null result.
        if (!LoadSave_ReadBundleFileCallback(file, &OnFileLoaded, user)) {
            uint32_t size = 0;
            void* data = LoadSave_ReadBundleFile(file, &size);
            OnFileLoaded(data, size, user);
        }
    } else {
        uint32_t size = 0;
        void* data = LoadSave_ReadSaveFile(file, &size);
        OnFileLoaded(data, size, user);
    }
    return true;
}

bool CSprite::LoadFromRequest(FileRequest* r) {
    // Index and name are carried across Clear, so the sprite keeps its identity even if the build
    // then fails.
    const int32_t index = m_index;
    const char* name = m_pName;
    Clear();
    m_index = index;
    m_pName = name;
    if (r->skeleton != nullptr) {
        // The pages get their textures; a skeleton that did not load fails the build.
        if (!r->skeleton->FinishAsyncLoad(r) || !r->skeleton->IsLoaded()) return false;
        // The skeleton moves to the sprite, and clearing the request's pointer leaves it one
        // owner. On the failure path above it stays with the request.
        m_pSkeletonData = r->skeleton;
        r->skeleton = nullptr;
        // Origin and collision kind stay as clearing left them.
        Sprite_MeasureSkeleton(this);
        return true;
    }
    const int32_t frames = r->frameCount > 0 ? r->frameCount : 1;
    m_transparent = false;
    m_smooth = false;
    m_numb = frames;
    // The same division as in OnDecoded, so the sprite's width matches the frameWidth of its
    // entries.
    m_width = r->width / frames;
    m_height = r->height;
    m_bboxMode = 0;
    m_preload = true;
    m_collisionKind = SPRITE_COLLISION_BOX;
    m_xOrigin = r->originX;
    m_yOrigin = r->originY;
    // The texture owns the encoded file from here on.
    uint8_t* data = r->mainData.exchange(nullptr);
    int32_t texture = -1;
    if (data != nullptr) {
        texture = Texture_CreateFromFileData(data, r->mainSize);
        TexturePage* page = Texture_GetIfUsed(texture);
        if (page != nullptr && page->texture != nullptr) {
            // The encoded bytes now belong to the texture; if no usable page came back, they are
            // freed here instead.
            page->texture->ownsData = true;
            if (r->mainPixels != nullptr)
                Graphics::PrepareTextureWithPixels(page->texture, r->mainPixels, r->width, r->height);
        } else {
            MM_FREE(data);
        }
    }
    MM_FREE(r->mainPixels);
    r->mainPixels = nullptr;
    m_pTextures = static_cast<int32_t*>(MM_ALLOC(sizeof(int32_t) * 2));
    m_pTextures[0] = texture;
    m_textureCount = 1;
    // The entry array changes hands without a copy. It has one entry per frame because OnDecoded
    // stored the array and its count together.
    if (r->frameEntries != nullptr) {
        m_ppEntries = r->frameEntries;
        r->frameEntries = nullptr;
        for (int32_t i = 0; i < frames; ++i) {
            m_ppEntries[i]->texture = static_cast<int16_t>(texture);
            TextureEntry_AddRuntime(m_ppEntries[i]);
        }
        m_entriesOwned = true;
        m_ownedEntryCount = frames;
        m_entryCount = frames;
    }
    // With a count of 0, NineSlice::Draw returns before it looks for a frame.
    if (m_ppEntries == nullptr) m_numb = 0;  // nothing was decoded
    ComputeCullRadius();
    // The request's order is left, right, top, bottom, as OnDecoded wrote it.
    m_bboxLeft = r->box[0];
    m_bboxRight = r->box[1];
    m_bboxTop = r->box[2];
    m_bboxBottom = r->box[3];
    return true;
}
