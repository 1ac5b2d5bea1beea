// Skeleton sprite data: the atlas, the skeleton data read from JSON and the
// binding of atlas pages to engine textures (page entries of the data file,
// or textures made from page files); the queries the sprite code makes.
//   ---- Page textures
//   ---- Loading
//   ---- Queries and lists
//   ---- Shared helpers
#include "Animation/SkeletonAnimation_Class.h"

#include "Animation/SkeletonAnimation_Internal.h"
#include "Animation/SkeletonFormat.h"
#include "Animation/SkeletonRuntime.h"
#include "Base/Debug_Console.h"
#include "Graphics/Graphics_Texture.h"
#include "Graphics_API/JPEG_Main.h"
#include "Base/LoadSave.h"
#include "MemoryManager.h"
#include "Base/Run_Main.h"
#include "Sprite/Sprite_Class.h"
#include "Support/Support_Data_StructuresMap.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>
#include <vector>

namespace {

// ---- Page textures

// Pages the embedded load binds to texture page entries, in page order; a
// surplus of atlas pages all take the last entry.
struct EmbeddedPages {
    std::vector<TPE*> entries;
    std::vector<int32_t> widths, heights;
    size_t next = 0;
    void Clear() { entries.clear(), widths.clear(), heights.clear(), next = 0; }
};
EmbeddedPages s_embedded;
// Set only while a sprite disposes its atlas: page textures are released then.
bool s_disposing = false;

constexpr int32_t kFormatRGBA8 = 6;
constexpr int32_t kMaxSide = 16384;
constexpr uint32_t kWordPNG = 0x474E5089u, kWordQOIF = 0x716F6966u, kWordQOIZ = 0x716F7A32u;
constexpr uint32_t kWordRAW = 0x20574152u, kWordGIF = 0x38464947u, kWordASTC = 0x5CA1AB13u;
constexpr uint32_t kRawHeader = 16;

uint32_t Word(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }

// A file from the save area, else the bundle; null when neither has it.
void* ReadEitherFile(const char* name, uint32_t* length) {
    *length = 0;
    if (LoadSave_SaveFileExists(name)) return LoadSave_ReadSaveFile(name, length);
    if (LoadSave_BundleFileExists(name)) return LoadSave_ReadBundleFile(name, length);
    return nullptr;
}

// Makes the page's texture from its file, chosen by the file's first word.
void PageFromFile(skel::AtlasPage* page, const char* path) {
    uint32_t length = 0;
    auto* data = static_cast<uint8_t*>(ReadEitherFile(path, &length));
    if (!data) return;
    // Freed however the page ends (a damaged JPEG raises a runtime error),
    // unless the page's texture takes the bytes.
    struct Hold {
        uint8_t* data;
        ~Hold() { MM_FREE(data); }
    } hold{data};
    int32_t w = 0, h = 0;
    uint8_t* pixels = nullptr;
    void (*release)(void*) = nullptr;
    bool pngShared = false;
    const uint32_t first = length >= 4 ? Word(data) : 0;
    const auto size = static_cast<int32_t>(std::min<uint32_t>(length, 0x7FFFFFFF));
    if (first == kWordPNG) {
        pixels = LoadPNGFile(data, size, &w, &h, false);
        pngShared = true;
    } else if (first == kWordQOIF || first == kWordQOIZ) {
        pixels = ReadQOIF(data, length, &w, &h, false);
        release = FreeQOIF;
    } else if (first == kWordRAW) {
        // Width and height from the header; the pixels must all be there.
        if (length >= kRawHeader) {
            const uint32_t rw = Word(data + 4), rh = Word(data + 8);
            if (rw >= 1 && rh >= 1 && rw <= kMaxSide && rh <= kMaxSide &&
                uint64_t{length} >= kRawHeader + uint64_t{rw} * rh * 4) {
                w = static_cast<int32_t>(rw), h = static_cast<int32_t>(rh);
                pixels = data + kRawHeader;
            }
        }
    } else if (first == kWordGIF) {
        pixels = ReadGIF(data, length, &w, &h, false, true);
        release = FreeGIF;
    } else if ((first & 0xFFFFFFu) == 0xFFD8FFu) {
        pixels = ReadJPEG(data, length, &w, &h, false);
        release = FreeJPEG;
    } else if (first == kWordASTC) {
        // The file is the texture's image: the texture takes the bytes over
        // (it reads them whenever it is made again on the GPU), and the page
        // takes the size its header gives, as a decoded page takes its own.
        auto* record = new SkeletonPageTexture();
        hold.data = nullptr;
        record->textureId = Texture_TakeFileData(data, size);
        if (const TexturePage* texture = Texture_GetIfUsed(record->textureId);
            texture && texture->width > 0 && texture->height > 0) {
            page->width = texture->width;
            page->height = texture->height;
        }
        page->rendererObject = record;
        return;
    }
    if (pixels && w > 0 && h > 0 && w <= kMaxSide && h <= kMaxSide) {
        // The texture is made at the decoded size, whatever size the atlas
        // declares: the pixels are copied, and their block goes below. (At
        // another size they would be taken for an encoded file and kept.)
        auto* record = new SkeletonPageTexture();
        record->textureId = Texture_CreateFromPixels(w, h, pixels, w * h * 4, kFormatRGBA8, 0);
        page->width = w;
        page->height = h;
        page->rendererObject = record;
    }
    if (pngShared) FreePNGFile();
    else if (release && pixels) release(pixels);
}

void SkeletonAtlas_CreatePageTexture(skel::AtlasPage* page, const char* path) {
    // An atlas made for a background request carries the request.
    if (void* request = page->rendererObject) {
        page->rendererObject = nullptr;
        SkeletonLoad_AddPage(request, page, path);
        return;
    }
    if (!s_embedded.entries.empty()) {
        auto* record = new SkeletonPageTexture();
        const size_t at = s_embedded.next;
        record->pageEntry = s_embedded.entries[at];
        page->width = s_embedded.widths[at];
        page->height = s_embedded.heights[at];
        page->rendererObject = record;
        if (s_embedded.next + 1 < s_embedded.entries.size()) ++s_embedded.next;
        return;
    }
    PageFromFile(page, path);
}

void SkeletonAtlas_DisposePageTexture(skel::AtlasPage* page) {
    if (!s_disposing || !page->rendererObject) return;
    auto* record = static_cast<SkeletonPageTexture*>(page->rendererObject);
    if (record->textureId != -1 && !record->borrowed) Texture_Free(record->textureId);
    delete record;
    page->rendererObject = nullptr;
}

// The runtime's page hooks are the engine's whenever a skeleton sprite is
// made, and its world points y down: collision tests may pose a skeleton
// before anything draws one.
void InstallHooks() {
    skel::SetPageHooks(SkeletonAtlas_CreatePageTexture, SkeletonAtlas_DisposePageTexture);
    skel::SetYDown(true);
}

struct LoaderErrors {
    int32_t count = 0;
    std::string last;
};
LoaderErrors s_errors;

}  // namespace

int32_t SkeletonPageTexture::Texture() const { return pageEntry ? pageEntry->texture : textureId; }

// ---- Loading

CSkeletonSprite::CSkeletonSprite() { InstallHooks(); }

void CSkeletonSprite::SplitPath(const std::string& path, std::string* name, std::string* folder) {
    // From the end: the first '.' before any separator ends the name; the
    // first separator ends the folder. Without one the folder is the root.
    size_t dot = std::string::npos, sep = std::string::npos;
    for (size_t i = path.size(); i-- > 0;) {
        if (path[i] == '/' || path[i] == '\\') {
            sep = i;
            break;
        }
        if (path[i] == '.' && dot == std::string::npos) dot = i;
    }
    const size_t start = sep == std::string::npos ? 0 : sep + 1;
    *folder = path.substr(0, start);
    *name = path.substr(start, (dot == std::string::npos ? path.size() : dot) - start);
}

CSkeletonSprite::CSkeletonSprite(const char* path, int32_t requestId) {
    InstallHooks();
    s_embedded.Clear();
    if (!path) return;
    std::string name, folder;
    SplitPath(path, &name, &folder);
    if (requestId >= 0) LoadAsync(name, folder, requestId);
    else LoadFromFiles(name, folder);
}

CSkeletonSprite::~CSkeletonSprite() {
    delete m_pSkeletonData;
    delete m_pClipper;
    s_disposing = true;
    skel::Atlas_Dispose(m_pAtlas);
    s_disposing = false;
}

bool CSkeletonSprite::Build(const char* json, int32_t jsonLength, const char* atlas, int32_t atlasLength,
                            const char* folder) {
    m_pAtlas = skel::Atlas_Create(atlas, atlasLength, folder, nullptr, &m_error);
    if (!m_pAtlas) return false;
    m_pSkeletonData = skel::ReadSkeletonJson(json, jsonLength, m_pAtlas, &m_error);
    return m_pSkeletonData != nullptr;
}

bool CSkeletonSprite::LoadFromFiles(const std::string& name, const std::string& folder) {
    const std::string atlasName = folder + name + ".atlas", jsonName = folder + name + ".json";
    uint32_t atlasLength = 0, jsonLength = 0;
    void* atlas = ReadEitherFile(atlasName.c_str(), &atlasLength);
    void* json = ReadEitherFile(jsonName.c_str(), &jsonLength);
    // Freed however the load ends: a page file that does not decode raises.
    struct Hold {
        void* atlas;
        void* json;
        ~Hold() {
            MM_FREE(atlas);
            MM_FREE(json);
        }
    } hold{atlas, json};
    bool ok = false;
    if (atlas && json) {
        s_embedded.Clear();
        m_pAtlas = skel::Atlas_Create(static_cast<const char*>(atlas), static_cast<int32_t>(atlasLength),
                                      folder.c_str(), nullptr, &m_error);
        if (m_pAtlas) {
            if (!m_pAtlas->regions.empty())
                Console_Output("First region name: %s, x: %d, y: %d\n", m_pAtlas->regions[0]->name.c_str(),
                               m_pAtlas->regions[0]->x, m_pAtlas->regions[0]->y);
            if (m_pAtlas->pages)
                Console_Output("First page name: %s, size: %d, %d\n", m_pAtlas->pages->name.c_str(),
                               m_pAtlas->pages->width, m_pAtlas->pages->height);
            m_pSkeletonData = skel::ReadSkeletonJson(static_cast<const char*>(json), static_cast<int32_t>(jsonLength),
                                                     m_pAtlas, &m_error);
        }
        if (m_pSkeletonData) {
            Console_Output("Default skin name: %s\n",
                           m_pSkeletonData->defaultSkin ? m_pSkeletonData->defaultSkin->name.c_str() : "");
            ok = true;
        } else {
            Console_Output("Error: %s\n", m_error.c_str());
        }
    }
    return ok;
}

// The texts are unscrambled in a copy: the data file stays as it was read.
bool CSkeletonSprite::LoadEmbedded(uint8_t* data, int32_t jsonLength, int32_t atlasLength, int32_t, int32_t pageWidth,
                                   int32_t pageHeight, CSprite* sprite) {
    InstallHooks();
    std::string json(reinterpret_cast<const char*>(data), static_cast<size_t>(jsonLength));
    std::string atlas(reinterpret_cast<const char*>(data) + jsonLength, static_cast<size_t>(atlasLength));
    SkeletonFormat::Unscramble(reinterpret_cast<uint8_t*>(json.data()), json.size());
    SkeletonFormat::Unscramble(reinterpret_cast<uint8_t*>(atlas.data()), atlas.size());
    s_embedded.Clear();
    // The one page shows the sprite's first page entry.
    s_embedded.entries.push_back(sprite && sprite->m_entryCount > 0 ? sprite->m_ppEntries[0] : nullptr);
    s_embedded.widths.push_back(pageWidth);
    s_embedded.heights.push_back(pageHeight);
    const bool ok = Build(json.data(), jsonLength, atlas.data(), atlasLength, "");
    s_embedded.Clear();
    return ok;
}

bool CSkeletonSprite::LoadEmbedded(uint8_t* data, int32_t jsonLength, int32_t atlasLength, int32_t pageCount,
                                   CSprite* sprite) {
    InstallHooks();
    if (pageCount < 0 || (pageCount > 0 && (!sprite || pageCount > sprite->m_entryCount))) {
        m_error = "the page table names " + std::to_string(pageCount) + " pages but the sprite has " +
                  std::to_string(sprite ? sprite->m_entryCount : 0) + " page entries";
        return false;
    }
    std::string json(reinterpret_cast<const char*>(data), static_cast<size_t>(jsonLength));
    std::string atlas(reinterpret_cast<const char*>(data) + jsonLength, static_cast<size_t>(atlasLength));
    SkeletonFormat::Unscramble(reinterpret_cast<uint8_t*>(json.data()), json.size());
    SkeletonFormat::Unscramble(reinterpret_cast<uint8_t*>(atlas.data()), atlas.size());
    s_embedded.Clear();
    const uint8_t* records = data + jsonLength + atlasLength;
    for (int32_t i = 0; i < pageCount; ++i) {
        s_embedded.entries.push_back(sprite->m_ppEntries[i]);
        s_embedded.widths.push_back(static_cast<int32_t>(Word(records + 12 * i)));
        s_embedded.heights.push_back(static_cast<int32_t>(Word(records + 12 * i + 4)));
    }
    const bool ok = Build(json.data(), jsonLength, atlas.data(), atlasLength, "");
    s_embedded.Clear();
    return ok;
}

// ---- Queries and lists

bool CSkeletonSprite::IsLoaded() const { return m_pSkeletonData && m_pAtlas; }

int32_t CSkeletonSprite::GetAtlasPageCount() const {
    int32_t count = 0;
    for (skel::AtlasPage* page = m_pAtlas ? m_pAtlas->pages : nullptr; page; page = page->next) ++count;
    return count;
}

int32_t CSkeletonSprite::GetAtlasPageTexture(int32_t index) const {
    if (!m_pAtlas || !m_pAtlas->pages) return -1;
    skel::AtlasPage* page = m_pAtlas->pages;
    for (int32_t i = 0; i < index && page; ++i) page = page->next;
    if (!page) page = m_pAtlas->pages;
    auto* record = static_cast<SkeletonPageTexture*>(page->rendererObject);
    return record ? record->Texture() : -1;
}

std::vector<std::string> CSkeletonSprite::GetSlotAttachmentNames(const char* slotName) const {
    std::set<std::string> names;
    const skel::SlotData* slot = m_pSkeletonData && slotName ? m_pSkeletonData->FindSlot(slotName) : nullptr;
    if (!slot) return {};
    for (const auto& skin : m_pSkeletonData->skins)
        for (const skel::Skin::Entry& entry : skin->entries)
            if (entry.slotIndex == slot->index) names.insert(entry.name);
    return {names.begin(), names.end()};
}

namespace {
template <typename List>
void AddNames(int32_t list, const List& items) {
    DS_LockGuard lock;
    CDS_List* target = g_DSLists.At(list);
    if (!target) return;
    for (const auto& item : items) SkeletonDS::ListAddString(target, item->name.c_str());
}

int32_t NewSlotMap(const std::string& name, const std::string& bone, const std::string& attachment) {
    return DS_MapCreateFromPairs(3, "name", 0.0, name.c_str(), "bone", 0.0, bone.c_str(), "attachment", 0.0,
                                 attachment.empty() ? "(none)" : attachment.c_str());
}
}  // namespace

void CSkeletonSprite::ListAnimations(int32_t list) const {
    if (m_pSkeletonData) AddNames(list, m_pSkeletonData->animations);
}
void CSkeletonSprite::ListSkins(int32_t list) const {
    if (m_pSkeletonData) AddNames(list, m_pSkeletonData->skins);
}
void CSkeletonSprite::ListBones(int32_t list) const {
    if (m_pSkeletonData) AddNames(list, m_pSkeletonData->bones);
}
void CSkeletonSprite::ListSlots(int32_t list) const {
    if (m_pSkeletonData) AddNames(list, m_pSkeletonData->slots);
}
void CSkeletonSprite::ListSlotData(int32_t list) const {
    if (!m_pSkeletonData) return;
    DS_LockGuard lock;
    CDS_List* target = g_DSLists.At(list);
    if (!target) return;
    for (const auto& slot : m_pSkeletonData->slots)
        SkeletonDS::ListAddNumber(target, NewSlotMap(slot->name, slot->boneData->name, slot->attachmentName));
}

// ---- Shared helpers

double Skeleton_FramesPerSecond(const CSprite* sprite) {
    if (sprite && sprite->m_playbackSpeedType == 0) return sprite->m_playbackSpeed;
    return FrameClock_GetFPS();
}

int32_t Skeleton_FrameToInt(double value) {
    if (std::isnan(value)) return 0;
    if (value >= 2147483647.0) return 2147483647;
    if (value <= -2147483648.0) return INT32_MIN;
    return static_cast<int32_t>(value);
}

float Skeleton_FirstAnimationDuration(const CSprite* sprite) {
    if (!sprite || !sprite->m_pSkeletonData || !sprite->m_pSkeletonData->m_pSkeletonData) return 0;
    const auto& animations = sprite->m_pSkeletonData->m_pSkeletonData->animations;
    return animations.empty() ? 0.0f : animations[0]->duration;
}

int32_t Skeleton_ErrorCount() { return s_errors.count; }
const char* Skeleton_LastError() { return s_errors.last.c_str(); }

void Skeleton_NoteError(const char* spriteName, const char* text) {
    ++s_errors.count;
    // The whole message is the last error the start-up report quotes.
    s_errors.last =
        std::string("Spine Error Detected: ") + (spriteName ? spriteName : "") + " - " + (text ? text : "") + "\n";
    const std::string bangs(77, '!');
    Console_Output("%s\n", bangs.c_str());
    Console_Output("%s\n", bangs.c_str());
    Console_Output("%s", s_errors.last.c_str());
    Console_Output("%s\n", bangs.c_str());
    Console_Output("%s\n", bangs.c_str());
}

namespace {
// The world extent of the skeleton's region and mesh attachments as posed
// now, each running extreme cut to a whole number as it is updated; false
// when no slot shows one.
bool AttachmentBounds(const skel::Skeleton& skeleton, float* left, float* top, float* right, float* bottom) {
    float l = 2147483648.0f, t = 2147483648.0f, r = -2147483648.0f, b = -2147483648.0f;
    bool any = false;
    std::vector<float> world;
    const auto take = [&](float x, float y) {
        l = std::trunc(std::min(l, x));
        t = std::trunc(std::min(t, y));
        r = std::trunc(std::max(r, x));
        b = std::trunc(std::max(b, y));
    };
    for (const skel::Slot& slot : skeleton.slots) {
        const skel::Attachment* attachment = slot.attachment;
        if (attachment == nullptr || slot.bone == nullptr) continue;
        if (attachment->type == skel::ATTACHMENT_REGION) {
            world.assign(8, 0.0f);
            static_cast<const skel::RegionAttachment*>(attachment)->ComputeWorldVertices(*slot.bone, world.data(), 0, 2);
        } else if (attachment->type == skel::ATTACHMENT_MESH) {
            const auto* mesh = static_cast<const skel::MeshAttachment*>(attachment);
            world.assign(static_cast<size_t>(std::max(mesh->worldVerticesLength, 0)), 0.0f);
            mesh->ComputeWorldVertices(slot, world.data());
        } else {
            continue;
        }
        any = true;
        for (size_t i = 0; i + 1 < world.size(); i += 2) take(world[i], world[i + 1]);
    }
    if (!any) return false;
    *left = l, *top = t, *right = r, *bottom = b;
    return true;
}
}  // namespace

void Sprite_MeasureSkeleton(CSprite* sprite) {
    sprite->m_type = SPRITE_TYPE_SKELETON;
    sprite->m_numb = SPRITE_SKELETON_FRAMES;
    // The size is that of what the skeleton shows in its set-up pose: its
    // current skin's regions and meshes, else those of the first skin that
    // shows any.
    CSkeletonInstance measure(sprite->m_pSkeletonData);
    skel::Skeleton* skeleton = measure.m_pSkeleton;
    if (skeleton == nullptr) return;
    skeleton->UpdateWorldTransform();
    float left = 0, top = 0, right = 0, bottom = 0;
    bool found = AttachmentBounds(*skeleton, &left, &top, &right, &bottom);
    for (size_t i = 0; !found && i < skeleton->data->skins.size(); ++i) {
        skeleton->SetSkin(skeleton->data->skins[i].get());
        skeleton->UpdateWorldTransform();
        found = AttachmentBounds(*skeleton, &left, &top, &right, &bottom);
    }
    if (!found) return;
    sprite->m_width = static_cast<int32_t>(right - left + 0.5f);
    sprite->m_height = static_cast<int32_t>(bottom - top + 0.5f);
}
