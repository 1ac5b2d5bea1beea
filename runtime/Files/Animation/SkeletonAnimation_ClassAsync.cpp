// The background load of a skeleton's file pair for sprite_add_ext: the two
// texts read into the texture loader's request, parsed on a job worker
// (which lists the atlas's page files in the request for the loader to read
// and decode), and the page textures made on the main thread at the end.
// Workers find the request by id each time, under the loader's lock, and do
// nothing once it is gone.
#include "Animation/SkeletonAnimation_Class.h"

#include "Animation/SkeletonRuntime.h"
#include "Base/Debug_Console.h"
#include "Graphics/Graphics_Texture.h"
#include "Graphics_API/CommonOpenGL/TexturesM.h"
#include "Graphics_API/JPEG_Main.h"
#include "Base/LoadSave.h"
#include "JobManager.h"
#include "MemoryManager.h"
#include "Base/Run_Options.h"
#include "Sprite/Sprite_TextureLoader.h"

#include <cstring>

namespace {

struct Locked {
    Locked() { TextureLoadManager::Lock()->Lock(); }
    ~Locked() { TextureLoadManager::Lock()->Unlock(); }
};

void* IdArgument(int32_t id) { return reinterpret_cast<void*>(static_cast<intptr_t>(id)); }
int32_t IdOf(void* argument) { return static_cast<int32_t>(reinterpret_cast<intptr_t>(argument)); }

void StoreText(void* data, uint32_t length, void* user, bool atlas) {
    Locked lock;
    FileRequest* r = TextureLoadManager::FindAddRequest(IdOf(user));
    if (!r) {
        MM_FREE(data);
        return;
    }
    if (data && length > 0) {
        MM_FREE((atlas ? r->atlasData : r->skeletonData).exchange(static_cast<uint8_t*>(data)));
        (atlas ? r->atlasSize : r->skeletonSize) = static_cast<int32_t>(length);
    } else {
        MM_FREE(data);
    }
    --r->pending;
}

void SkeletonLoad_OnAtlasRead(void* data, uint32_t length, void* user) { StoreText(data, length, user, true); }
void SkeletonLoad_OnJsonRead(void* data, uint32_t length, void* user) { StoreText(data, length, user, false); }

// Reads a text now from the save area, else through the bundle's reader;
// a file in neither place is a finished read without data.
void ReadText(const std::string& name, LoadSaveReadCallback callback, int32_t id) {
    if (LoadSave_SaveFileExists(name.c_str())) {
        uint32_t length = 0;
        void* data = LoadSave_ReadSaveFile(name.c_str(), &length);
        callback(data, length, IdArgument(id));
    } else if (LoadSave_BundleFileExists(name.c_str())) {
        if (!LoadSave_ReadBundleFileCallback(name.c_str(), callback, IdArgument(id))) callback(nullptr, 0, IdArgument(id));
    } else {
        callback(nullptr, 0, IdArgument(id));
    }
}

// On a worker: once both texts are in, the atlas (its page files listed in
// the request) and the skeleton data; the request moves on or fails.
void SkeletonLoad_ParseJob(void* argument) {
    const int32_t id = IdOf(argument);
    bool again = false;
    {
        Locked lock;
        FileRequest* r = TextureLoadManager::FindAddRequest(id);
        if (!r) return;
        if (r->pending > 0) {
            again = true;
        } else if (!r->atlasData.load() || !r->skeletonData.load()) {
            r->state = FILEREQ_NOFILE;
        } else if (!r->skeleton) {
            r->state = FILEREQ_NOTHING;
        } else {
            CSkeletonSprite* s = r->skeleton;
            s->m_pAtlas = skel::Atlas_Create(reinterpret_cast<const char*>(r->atlasData.load()), r->atlasSize,
                                             r->directory ? r->directory : "", r, &s->m_error);
            if (s->m_pAtlas)
                s->m_pSkeletonData = skel::ReadSkeletonJson(reinterpret_cast<const char*>(r->skeletonData.load()),
                                                            r->skeletonSize, s->m_pAtlas, &s->m_error);
            if (s->m_pSkeletonData) {
                r->state = FILEREQ_EXTRAFILES;
            } else {
                Console_Output("Error: %s\n", s->m_error.c_str());
                r->state = FILEREQ_NOFILE;
            }
        }
    }
    if (again && g_pJobManager->SubmitJob(&SkeletonLoad_ParseJob, argument, -1, nullptr, 0, false) < 0) {
        Locked lock;
        if (FileRequest* r = TextureLoadManager::FindAddRequest(id)) r->state = FILEREQ_NOFILE;
    }
}

}  // namespace

// The page hook's background branch: the page's file joins the request's
// list (in page order); its texture comes at the end.
void SkeletonLoad_AddPage(void* request, skel::AtlasPage*, const char* path) {
    auto* r = static_cast<FileRequest*>(request);
    r->extraNames = static_cast<char**>(MM_REALLOC(r->extraNames, sizeof(char*) * static_cast<size_t>(r->extraCount + 1)));
    r->extraNames[r->extraCount++] = MemoryManager::StrDup(path);
}

void CSkeletonSprite::LoadAsync(const std::string& name, const std::string& folder, int32_t requestId) {
    {
        Locked lock;
        FileRequest* r = TextureLoadManager::FindAddRequest(requestId);
        if (!r) return;
        MM_FREE(r->directory);
        r->directory = MemoryManager::StrDup(folder.c_str());
        r->pending = 2;
    }
    ReadText(folder + name + ".atlas", &SkeletonLoad_OnAtlasRead, requestId);
    ReadText(folder + name + ".json", &SkeletonLoad_OnJsonRead, requestId);
    if (!g_pJobManager || g_pJobManager->SubmitJob(&SkeletonLoad_ParseJob, IdArgument(requestId), -1, nullptr, 0, false) < 0) {
        Locked lock;
        if (FileRequest* r = TextureLoadManager::FindAddRequest(requestId)) r->state = FILEREQ_NOFILE;
    }
}

bool CSkeletonSprite::FinishAsyncLoad(FileRequest* r) {
    if (!r || !m_pAtlas || m_pAtlas->rendererObject != r) return false;
    int32_t i = 0;
    for (skel::AtlasPage* page = m_pAtlas->pages; page; page = page->next, ++i) {
        auto* record = new SkeletonPageTexture();
        // Only image files the decoders know make a texture; any other page has none.
        if (i < r->extraCount && r->extraData && r->extraData[i] && r->extraSize[i] > 0 &&
            Image_Recognise(r->extraData[i], static_cast<uint32_t>(r->extraSize[i])) != IMAGE_UNKNOWN) {
            // The texture takes the file's bytes; decoded pixels, when the
            // loader decoded on workers, are uploaded into it.
            record->textureId = Texture_TakeFileData(r->extraData[i], r->extraSize[i]);
            r->extraData[i] = nullptr;
            TexturePage* texture = Texture_GetIfUsed(record->textureId);
            if (texture && texture->texture && r->extraPixels && r->extraPixels[i] && r->extraWidth[i] > 0 &&
                r->extraHeight[i] > 0)
                Graphics::PrepareTextureWithPixels(texture->texture, r->extraPixels[i], r->extraWidth[i],
                                                   r->extraHeight[i]);
        }
        page->rendererObject = record;
    }
    m_pAtlas->rendererObject = nullptr;
    return true;
}
