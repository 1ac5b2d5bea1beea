// The skeleton runtime: atlases read from text, skeleton data read from JSON,
// skeletons posed with y-down world transforms, animation states with tracks,
// mixes and events, skins, attachments, bounds and clipping. The file formats
// are laid down in docs/skeleton-formats.md. The engine's side of skeletal
// animation (SkeletonAnimation_Class) is its only user; it knows nothing of
// the engine.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace skel {

struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    void Set(float red, float green, float blue, float alpha) { r = red, g = green, b = blue, a = alpha; }
    void Clamp();
};

// ---- Atlas

struct AtlasPage {
    std::string name;
    int32_t width = 0, height = 0;
    void* rendererObject = nullptr;  // what the page-texture hook stored
    AtlasPage* next = nullptr;
};

struct AtlasRegion {
    std::string name;
    AtlasPage* page = nullptr;
    int32_t x = 0, y = 0, width = 0, height = 0;
    bool rotate = false;
    float offsetX = 0, offsetY = 0;
    int32_t originalWidth = 0, originalHeight = 0;
    float u = 0, v = 0, u2 = 0, v2 = 0;
};

struct Atlas {
    AtlasPage* pages = nullptr;
    std::vector<AtlasRegion*> regions;
    void* rendererObject = nullptr;
};

// The hooks an atlas calls for each page, in page order, while it is made
// (with the folder joined to the page's file name) and while it is disposed.
using PageCreateHook = void (*)(AtlasPage* page, const char* path);
using PageDisposeHook = void (*)(AtlasPage* page);
void SetPageHooks(PageCreateHook create, PageDisposeHook dispose);

// Reads an atlas; null and *error set when the text is damaged.
Atlas* Atlas_Create(const char* text, int32_t length, const char* folder, void* rendererObject,
                    std::string* error = nullptr);
void Atlas_Dispose(Atlas* atlas);
AtlasRegion* Atlas_FindRegion(const Atlas* atlas, const std::string& name);
// A free-standing page and region (custom attachments); disposed with the atlas.
Atlas* Atlas_CreateSingle(const std::string& pageName, int32_t width, int32_t height, void* rendererObject,
                          const std::string& regionName, int32_t regionWidth, int32_t regionHeight, float u,
                          float v, float u2, float v2);

// ---- Data

struct BoneData {
    int32_t index = 0;
    std::string name;
    BoneData* parent = nullptr;
    float length = 0, x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1, shearX = 0, shearY = 0;
};

enum BlendMode : int32_t { BLEND_NORMAL = 0, BLEND_ADDITIVE = 1, BLEND_MULTIPLY = 2, BLEND_SCREEN = 3 };

struct SlotData {
    int32_t index = 0;
    std::string name;
    BoneData* boneData = nullptr;
    Color color;
    bool hasDarkColor = false;
    Color darkColor{0, 0, 0, 1};
    std::string attachmentName;  // empty: none
    int32_t blendMode = BLEND_NORMAL;
};

// Attachment kinds by their numbers.
enum AttachmentType : int32_t {
    ATTACHMENT_REGION = 0,
    ATTACHMENT_BOUNDING_BOX = 1,
    ATTACHMENT_MESH = 2,
    ATTACHMENT_CLIPPING = 6,
};

struct Bone;
struct Slot;

struct Attachment {
    explicit Attachment(AttachmentType kind) : type(kind) {}
    virtual ~Attachment() = default;
    AttachmentType type;
    std::string name;
};

// The corners of a region, counter-clockwise in the data's y-up space:
// bottom-left, upper-left, upper-right, bottom-right.
struct RegionAttachment : Attachment {
    RegionAttachment() : Attachment(ATTACHMENT_REGION) {}
    std::string path;
    float x = 0, y = 0, scaleX = 1, scaleY = 1, rotation = 0, width = 0, height = 0;
    Color color;
    AtlasRegion* region = nullptr;
    float offset[8] = {};
    float uvs[8] = {};
    // Sets the corners from the values and the region (size, offsets, rotation).
    void UpdateOffset();
    void SetUVs(float u, float v, float u2, float v2, bool rotate);
    void ComputeWorldVertices(const Bone& bone, float* out, int32_t offset, int32_t stride) const;
};

// Vertices either plain (x, y per vertex, bound to the slot's bone) or
// weighted (bones not empty: per vertex a count, then bone, x, y, weight).
struct VertexAttachment : Attachment {
    using Attachment::Attachment;
    std::vector<int32_t> bones;
    std::vector<float> vertices;
    int32_t worldVerticesLength = 0;
    void ComputeWorldVertices(const Slot& slot, float* out) const;
};

struct MeshAttachment : VertexAttachment {
    MeshAttachment() : VertexAttachment(ATTACHMENT_MESH) {}
    std::string path;
    Color color;
    AtlasRegion* region = nullptr;
    std::vector<float> regionUVs, uvs;
    std::vector<uint16_t> triangles;
    void UpdateUVs();
};

struct BoundingBoxAttachment : VertexAttachment {
    BoundingBoxAttachment() : VertexAttachment(ATTACHMENT_BOUNDING_BOX) {}
};

struct ClippingAttachment : VertexAttachment {
    ClippingAttachment() : VertexAttachment(ATTACHMENT_CLIPPING) {}
    SlotData* endSlot = nullptr;
};

struct Skin {
    std::string name;
    struct Entry {
        int32_t slotIndex;
        std::string name;
        Attachment* attachment;
    };
    std::vector<Entry> entries;  // in the order they were added; attachments not owned
    void SetAttachment(int32_t slotIndex, const std::string& name, Attachment* attachment);
    Attachment* GetAttachment(int32_t slotIndex, const std::string& name) const;
    void AddSkin(const Skin& other);
};

struct EventData {
    std::string name;
    int32_t intValue = 0;
    float floatValue = 0;
    std::string stringValue;
    bool hasString = false;
};

struct Event {
    const EventData* data = nullptr;
    float time = 0;
    int32_t intValue = 0;
    float floatValue = 0;
    std::string stringValue;
    bool hasString = false;  // false: the key gave no text
};

// A key's curve: linear, stepped or a cubic from (0, 0) to (1, 1) through
// the two control points.
struct Curve {
    enum Kind : uint8_t { LINEAR, STEPPED, BEZIER } kind = LINEAR;
    float cx1 = 0, cy1 = 0, cx2 = 1, cy2 = 1;
    float Apply(float t) const;
};

class Skeleton;

enum TimelineKind : uint8_t {
    TIMELINE_ROTATE, TIMELINE_TRANSLATE, TIMELINE_SCALE, TIMELINE_SHEAR,
    TIMELINE_ATTACHMENT, TIMELINE_COLOR, TIMELINE_DARK, TIMELINE_DRAW_ORDER, TIMELINE_EVENT,
};

// One timeline: keys sorted by time. Values per key depend on the kind
// (rotate 1, translate/scale/shear 2, colour and dark 4).
struct Timeline {
    TimelineKind kind = TIMELINE_ROTATE;
    int32_t target = 0;  // bone or slot index
    std::vector<float> times;
    std::vector<float> values;
    std::vector<Curve> curves;
    std::vector<std::string> names;                // attachment keys ("" empties)
    std::vector<std::vector<int32_t>> drawOrders;  // draw-order keys (empty: setup order)
    std::vector<Event> events;                     // event keys
};

struct Animation {
    std::string name;
    float duration = 0;
    std::vector<Timeline> timelines;
};

struct SkeletonData {
    std::vector<std::unique_ptr<BoneData>> bones;
    std::vector<std::unique_ptr<SlotData>> slots;
    std::vector<std::unique_ptr<Skin>> skins;
    Skin* defaultSkin = nullptr;
    std::vector<std::unique_ptr<EventData>> events;
    std::vector<std::unique_ptr<Animation>> animations;
    std::vector<std::unique_ptr<Attachment>> attachments;  // every attachment the skins hold
    BoneData* FindBone(const std::string& name) const;
    SlotData* FindSlot(const std::string& name) const;
    Skin* FindSkin(const std::string& name) const;
    Animation* FindAnimation(const std::string& name) const;
    EventData* FindEvent(const std::string& name) const;
};

// Reads skeleton data from JSON text, resolving region and mesh paths in the
// atlas (null atlas: regions left unset). Null and *error on failure.
SkeletonData* ReadSkeletonJson(const char* text, int32_t length, Atlas* atlas, std::string* error);

// ---- Skeleton

// World transforms point y down when set (the data itself is y-up).
void SetYDown(bool yDown);
bool GetYDown();

struct Bone {
    BoneData* data = nullptr;
    Bone* parent = nullptr;
    float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1, shearX = 0, shearY = 0;
    float appliedRotation = 0;
    float a = 1, b = 0, c = 0, d = 1, worldX = 0, worldY = 0;
    void SetToSetupPose();
    float WorldRotationX() const;
    float WorldRotationY() const;
    float WorldScaleX() const;
    float WorldScaleY() const;
    void WorldToLocal(float worldX, float worldY, float* localX, float* localY) const;
};

struct Slot {
    SlotData* data = nullptr;
    Bone* bone = nullptr;
    Color color;
    Color darkColor{0, 0, 0, 1};
    bool hasDarkColor = false;
    Attachment* attachment = nullptr;
    const std::vector<Bone>* skeletonBones = nullptr;  // for weighted vertices
};

class Skeleton {
public:
    explicit Skeleton(SkeletonData* data);
    Skeleton(const Skeleton&) = delete;
    Skeleton& operator=(const Skeleton&) = delete;
    SkeletonData* data;
    std::vector<Bone> bones;
    std::vector<Slot> slots;
    std::vector<Slot*> drawOrder;
    Skin* skin = nullptr;
    Color color;
    float x = 0, y = 0, scaleX = 1, scaleY = 1;

    void UpdateWorldTransform();
    void SetBonesToSetupPose();
    void SetSlotsToSetupPose();
    Bone* FindBone(const std::string& name);
    Slot* FindSlot(const std::string& name);
    // The skin's attachment for the slot, else the default skin's.
    Attachment* GetAttachment(int32_t slotIndex, const std::string& name) const;
    // Sets the skin by name (false when there is none); attachments of the
    // old skin that the slots show are swapped for the new skin's.
    bool SetSkinByName(const std::string& name);
    void SetSkin(Skin* newSkin);
};

// ---- Animation state

class AnimationState;

struct TrackEntry {
    Animation* animation = nullptr;
    int32_t trackIndex = 0;
    bool loop = false;
    float trackTime = 0, trackLast = -1, timeScale = 1;
    float mixDuration = 0, mixTime = 0;
    TrackEntry* mixingFrom = nullptr;  // owned
    bool completed = false;
    float AnimationTime() const;
};

// Notices a listener gets.
enum EventType : int32_t { EVENT_START = 0, EVENT_INTERRUPT, EVENT_END, EVENT_COMPLETE, EVENT_DISPOSE, EVENT_EVENT };
using StateListener = void (*)(AnimationState* state, EventType type, TrackEntry* entry, const Event* event);

struct AnimationStateData {
    explicit AnimationStateData(SkeletonData* data) : skeletonData(data) {}
    SkeletonData* skeletonData;
    float defaultMix = 0;
    std::vector<std::pair<std::pair<const Animation*, const Animation*>, float>> mixes;
    bool SetMix(const std::string& from, const std::string& to, float duration);
    void SetMix(const Animation* from, const Animation* to, float duration);
    float GetMix(const Animation* from, const Animation* to) const;
};

class AnimationState {
public:
    explicit AnimationState(AnimationStateData* data);
    ~AnimationState();
    AnimationState(const AnimationState&) = delete;
    AnimationState& operator=(const AnimationState&) = delete;

    AnimationStateData* data;
    std::vector<TrackEntry*> tracks;
    void* userData = nullptr;
    StateListener listener = nullptr;

    TrackEntry* GetCurrent(int32_t track) const;
    TrackEntry* SetAnimation(int32_t track, Animation* animation, bool loop);
    TrackEntry* SetEmptyAnimation(int32_t track, float mixDuration);
    void ClearTrack(int32_t track);
    void Update(float delta);
    // Poses the skeleton: bones start from the setup pose; each track's
    // mixing-from chain, then the entry, are laid over it; event keys passed
    // since the last application are reported.
    void Apply(Skeleton& skeleton);

private:
    void Notify(EventType type, TrackEntry* entry, const Event* event = nullptr);
    void DisposeEntry(TrackEntry* entry);
    TrackEntry* Start(int32_t track, Animation* animation, bool loop);
    void ApplyEntry(Skeleton& skeleton, TrackEntry* entry, float alpha, bool fireEvents);
};

Animation* EmptyAnimation();

// ---- Bounds and clipping

struct SkeletonBounds {
    std::vector<BoundingBoxAttachment*> boundingBoxes;
    std::vector<std::vector<float>> polygons;
    float minX = 0, minY = 0, maxX = 0, maxY = 0;
    void Update(const Skeleton& skeleton, bool updateAabb);
    // The first polygon holding the point / crossed by the segment, else null.
    const std::vector<float>* ContainsPoint(float x, float y) const;
    const std::vector<float>* IntersectsSegment(float x1, float y1, float x2, float y2) const;
};
bool PolygonContainsPoint(const std::vector<float>& polygon, float x, float y);
bool PolygonIntersectsSegment(const std::vector<float>& polygon, float x1, float y1, float x2, float y2);

// Clips triangles against the polygon of a clipping attachment, convex or not.
class SkeletonClipping {
public:
    void ClipStart(const Slot& slot, const ClippingAttachment* clip);
    void ClipEnd(const Slot& slot);
    void ClipEnd();
    bool IsClipping() const { return m_clipAttachment != nullptr; }
    void ClipTriangles(const float* vertices, const uint16_t* triangles, int32_t triangleCount, const float* uvs);
    std::vector<float> clippedVertices, clippedUVs;
    std::vector<uint16_t> clippedTriangles;

private:
    const ClippingAttachment* m_clipAttachment = nullptr;
    std::vector<std::vector<float>> m_convex;  // the clip polygon as convex polygons, counter-clockwise
};

}  // namespace skel
