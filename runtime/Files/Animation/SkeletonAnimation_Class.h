// Skeletal animation: a skeleton sprite's shared data (CSkeletonSprite), one
// instance's pose and animation state (CSkeletonInstance), script-made skins
// (SkeletonSkin), drawing, attachments, slots and bones, bounds and hit
// tests. The skeleton runtime underneath is SkeletonRuntime.h.
#pragma once
#include "Instance/Instance_Object.h"

#include <cstdint>
#include <string>
#include <vector>

namespace skel {
struct Atlas;
struct AtlasPage;
struct SkeletonData;
class Skeleton;
class AnimationState;
struct AnimationStateData;
struct SkeletonBounds;
class SkeletonClipping;
struct Animation;
struct Skin;
struct RegionAttachment;
struct Slot;
}  // namespace skel

class CSprite;
class CInstance;
struct TPE;
struct InstanceBBox;

// What every atlas page carries: the texture it draws from.
struct SkeletonPageTexture {
    TPE* pageEntry = nullptr;  // a texture page of the game data file, or null
    int32_t textureId = -1;    // a texture of its own, -1 for none
    uint8_t borrowed = 0;      // 1: the texture belongs to something else
    // The page entry's texture page when set, else the texture id.
    int32_t Texture() const;
};

class CSkeletonSprite {
public:
    // From a pair of files: "folder/name.atlas" and "folder/name.json",
    // read at once (request id < 0) or through the texture loader.
    CSkeletonSprite(const char* path, int32_t requestId);
    CSkeletonSprite();
    // A pair's path as the two forms read it: the folder up to and including
    // the last separator ("" for none) and the name after it, up to its last '.'.
    static void SplitPath(const std::string& path, std::string* name, std::string* folder);
    virtual ~CSkeletonSprite();
    CSkeletonSprite(const CSkeletonSprite&) = delete;
    CSkeletonSprite& operator=(const CSkeletonSprite&) = delete;

    // Payload versions 0 and 1 (one page) and 2 and 3 (a page table bound to
    // the sprite's texture page entries). data points at the (scrambled)
    // JSON text, which the atlas text follows; both are unscrambled in place.
    bool LoadEmbedded(uint8_t* data, int32_t jsonLength, int32_t atlasLength, int32_t wordA, int32_t pageWidth,
                      int32_t pageHeight, CSprite* sprite);
    bool LoadEmbedded(uint8_t* data, int32_t jsonLength, int32_t atlasLength, int32_t pageCount, CSprite* sprite);
    bool LoadFromFiles(const std::string& name, const std::string& folder);
    // The background load (SkeletonAnimation_ClassAsync.cpp): the texts are
    // read into the loader's request and parsed on a worker; at the end, on
    // the main thread, the pages get textures from the files the loader read.
    void LoadAsync(const std::string& name, const std::string& folder, int32_t requestId);
    bool FinishAsyncLoad(struct FileRequest* request);

    bool IsLoaded() const;
    int32_t GetAtlasPageCount() const;
    int32_t GetAtlasPageTexture(int32_t index) const;
    bool IsPremultiplied() const { return m_premultiplied != 0; }
    std::vector<std::string> GetSlotAttachmentNames(const char* slotName) const;
    const std::string& LastError() const { return m_error; }

    // Drawing (SkeletonAnimation_ClassDraw.cpp).
    void Draw(uint32_t colour, CSprite* sprite, float frame, float x, float y, float xscale, float yscale,
              float angle, float alpha);
    void DrawNamed(const char* animation, const char* skin, uint32_t colour, CInstance* instance, CSprite* sprite,
                   float frame, float x, float y, float xscale, float yscale, float angle, float alpha);
    void DrawTime(const char* animation, const char* skin, uint32_t colour, float time, float x, float y,
                  float xscale, float yscale, float angle, float alpha);
    void DrawInstanceCopy(class CSkeletonInstance* source, const char* animation, const char* skin, uint32_t colour,
                          float frame, float x, float y, float xscale, float yscale, float angle, float alpha);
    void DrawCollision(const char* animation, CSprite* sprite, float frame, float x, float y, float xscale,
                       float yscale, float angle);
    void DrawSkeleton(skel::Skeleton* skeleton, uint32_t colour, float alpha, float angle, float cx, float cy);
    static void DrawBounds(const skel::SkeletonBounds* bounds);

    // Lists of the data's names into a ds_list; slot data as new ds_maps.
    void ListAnimations(int32_t list) const;
    void ListSkins(int32_t list) const;
    void ListBones(int32_t list) const;
    void ListSlots(int32_t list) const;
    void ListSlotData(int32_t list) const;

    // Hit test behind skeleton_find_slot: the slots' names, topmost first.
    void FindSlotsAtPoint(CInstance* instance, const char* animation, const char* skin, int32_t list, float frame,
                          float x, float y, float xscale, float yscale, float angle, float px, float py);

    skel::SkeletonData* m_pSkeletonData = nullptr;
    skel::Atlas* m_pAtlas = nullptr;
    skel::SkeletonClipping* m_pClipper = nullptr;
    uint8_t m_premultiplied = 0;
    std::string m_error;  // the readers' last error text

private:
    bool Build(const char* json, int32_t jsonLength, const char* atlas, int32_t atlasLength, const char* folder);
};

// A script-made skin (object kind 23): a rooted collector object while a
// skeleton instance uses it.
class SkeletonSkin : public CObjectBase {
public:
    explicit SkeletonSkin(skel::Skin* skin);
    ~SkeletonSkin() override;
    void Free(uint32_t flags) override;
    void FreeDeferred(uint32_t flags, GCReleaseList* list) override;
    void ClearWeakRefs() override;

    skel::Skin* m_pSkin = nullptr;
    uint8_t m_owned = 1;
    int32_t m_refCount = 0;
};

class CSkeletonInstance {
public:
    explicit CSkeletonInstance(CSkeletonSprite* sprite);
    ~CSkeletonInstance();
    CSkeletonInstance(const CSkeletonInstance&) = delete;
    CSkeletonInstance& operator=(const CSkeletonInstance&) = delete;

    void Init(skel::SkeletonData* data);
    void CopyFrom(CSkeletonInstance* source);

    // Animation control; tracks count from 0.
    bool SetAnimation(const char* name, bool loop, CInstance* instance);
    bool SetAnimationOnTrack(const char* name, int32_t track, bool loop, CInstance* instance);
    std::string GetAnimationName(int32_t track) const;
    void SetMix(const char* from, const char* to, float seconds);
    void ClearTrack(int32_t track, bool reset, float mix);
    float GetTrackFrame(int32_t track, const CSprite* sprite) const;
    float GetFrame(int32_t track) const;
    void SetFrame(int32_t track, float frame);
    bool IsLooping(int32_t track) const;
    bool IsFinished(int32_t track) const;
    double GetAnimationDuration(const char* name) const;
    int32_t GetAnimationFrames(const char* name) const;
    std::vector<float> GetEventFrames(const char* animation, const char* event) const;

    // Skins.
    void SetSkin(const char* name);
    void SetCustomSkin(SkeletonSkin* skin);
    std::string GetSkinName() const;
    SkeletonSkin* CreateSkin(const char* name, const std::vector<std::string>& skins);

    // Poses the skeleton for the frame position and transform; true when
    // the animation was applied. With an instance, Other event 58 runs.
    bool Update(CInstance* instance, const CSprite* sprite, float frame, float x, float y, float xscale,
                float yscale, float angle);
    void SyncWithInstance(CInstance* instance);
    bool GetBoundingBox(InstanceBBox* box, float frame, float x, float y, float xscale, float yscale, float angle);

    // Attachments, slots and bones (SkeletonAnimation_ClassAttach.cpp).
    void SetAttachment(const char* slot, const char* attachment, bool customOnly);
    std::string GetAttachment(const char* slot) const;
    const char* FindAttachment(const char* slot, const char* attachment, bool customOnly) const;
    void CreateAttachmentFromSprite(const char* name, CSprite* sprite, int32_t frame, uint32_t colour, bool replace,
                                    float x, float y, float xscale, float yscale, float rotation, float alpha);
    void CreateCustomAttachment(const char* name, const char* pageName, int32_t textureId, int32_t width,
                                int32_t height, bool replace, float u0, float v0, float u1, float v1, float x,
                                float y, float xscale, float yscale, float rotation, float red, float green,
                                float blue, float alpha);
    bool DestroyCustomAttachment(const char* name);
    void SetSlotColour(const char* slot, uint32_t colour);
    void SetSlotAlpha(const char* slot, float alpha);
    uint32_t GetSlotColour(const char* slot) const;
    float GetSlotAlpha(const char* slot) const;
    void ListSlotData(int32_t list) const;
    bool GetBoneData(const char* bone, int32_t map);
    bool SetBoneData(const char* bone, int32_t map);
    bool GetBoneState(CInstance* instance, const char* bone, int32_t map);
    bool SetBoneState(CInstance* instance, const char* bone, int32_t map);

    // Bounds and collision (SkeletonAnimation_ClassBounds.cpp).
    bool GetMinMax(float* minX, float* minY, float* maxX, float* maxY);
    int32_t GetNumBounds();
    bool GetBounds(int32_t index, std::string* name, int32_t* count, std::vector<float>* coordinates);
    bool CollidePoint(float frame, float x, float y, float xscale, float yscale, float angle, float px, float py);
    bool CollideLine(float frame, float x, float y, float xscale, float yscale, float angle, float x1, float y1,
                     float x2, float y2);
    bool CollideRectangle(float frame, float x, float y, float xscale, float yscale, float angle, float x1, float y1,
                          float x2, float y2);
    bool CollideEllipse(const float* box, float frame, float x, float y, float xscale, float yscale, float angle);
    bool CollideSkeleton(CSkeletonInstance* other, float frame, float x, float y, float xscale, float yscale,
                         float angle, float otherFrame, float ox, float oy, float oxscale, float oyscale,
                         float oangle);
    bool CollideMask(CSprite* otherSprite, const InstanceBBox& otherBox, int32_t otherFrame, float frame, float x,
                     float y, float xscale, float yscale, float angle, float ox, float oy, float oxscale,
                     float oyscale, float oangle);

    float m_lastPosition = 0;
    int32_t m_lastDirection = 0;
    uint8_t m_drawCollision = 0;
    uint8_t m_dirty = 0;
    float m_lastAngle = 0;
    std::vector<skel::RegionAttachment*> m_customAttachments;
    std::vector<skel::Atlas*> m_customAtlases;
    skel::Skeleton* m_pSkeleton = nullptr;
    skel::SkeletonBounds* m_pBounds = nullptr;
    skel::Animation* m_pCurrentAnimation = nullptr;
    skel::AnimationState* m_pAnimationState = nullptr;
    skel::AnimationStateData* m_pAnimationStateData = nullptr;
    skel::SkeletonData* m_pSkeletonData = nullptr;
    SkeletonSkin* m_pCustomSkin = nullptr;

private:
    void ReleaseCustomSkin();
    void RefreshBounds();
    void DisposeCustomAtlas(skel::Atlas* atlas);
};

// The instance skeleton updates are made for; animation events go to it.
extern CInstance* g_pCurrentSkeletonInstance;
// draw_enable_skeleton_blendmodes.
extern bool g_SkeletonBlendModes;

// The frames-per-second rule: the sprite's speed when it counts frames per
// second, else the game clock's rate.
double Skeleton_FramesPerSecond(const CSprite* sprite);
// Saturating float to int conversion; NaN gives 0.
int32_t Skeleton_FrameToInt(double value);
// The duration in seconds of a skeleton sprite's first animation (particles).
float Skeleton_FirstAnimationDuration(const CSprite* sprite);
// Loader errors met while the data file's sprites were read.
int32_t Skeleton_ErrorCount();
const char* Skeleton_LastError();
void Skeleton_NoteError(const char* spriteName, const char* text);
// The page hook's background branch: the page's file joins the request.
void SkeletonLoad_AddPage(void* request, skel::AtlasPage* page, const char* path);
// Makes the sprite a skeleton sprite of its CSkeletonSprite: type 2, the
// skeleton frame count, and the size of its bounds in the setup pose (the
// size it had when there are none).
void Sprite_MeasureSkeleton(CSprite* sprite);
