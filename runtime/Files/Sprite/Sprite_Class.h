// Sprites: frames (page entries of the data file, or owned entries and
// textures made at run time), origin, bounding box and collision masks,
// nine-slice and skeleton data, and the sprite table.
#pragma once
#include <cstdint>
#include <cstddef>

struct TPE;
struct FileRequest;
class CBitmap32;
class CInstance;
class CSkeletonSprite;
class TBitmap;
class TBitmapFrames;
class NineSlice;  // Sprite/Sprite_NineSlice.h
struct VectorData;  // Sprite/Sprite_Vector.h
struct InstanceBBox;  // Instance/Instance_Types.h

// One tile of a tilemap as the tile tests see it: its rectangle in room
// space with the room x of its top-right and the room y of its bottom-left
// corner, and the tile set image positions of its four corners (0 for the
// room top-left, 1 top-right, 2 bottom-right, 3 bottom-left).
struct TileRoomRecord {
    float left, top, right, bottom;
    float topRightX, bottomLeftY;
};
struct TileSourceRecord {
    float u[4], v[4];
};

// Sprite types.
constexpr int32_t SPRITE_TYPE_BITMAP = 0;
constexpr int32_t SPRITE_TYPE_VECTOR = 1;
constexpr int32_t SPRITE_TYPE_SKELETON = 2;
// Collision kinds.
constexpr int32_t SPRITE_COLLISION_BOX = 0;
constexpr int32_t SPRITE_COLLISION_PRECISE = 1;
constexpr int32_t SPRITE_COLLISION_ROTATED_RECT = 2;
constexpr int32_t SPRITE_COLLISION_SKELETON = 3;
// The frame count of a skeleton sprite.
constexpr int32_t SPRITE_SKELETON_FRAMES = 2147483647;


// One collision mask made at run time: rows of (width + 7) / 8 bytes.
struct SpriteMask {
    int32_t m_length = 0;
    uint8_t* m_bytes = nullptr;
};

class CSequence;

class CSprite {
public:
    CSprite();
    virtual ~CSprite();
    CSprite(const CSprite&) = delete;
    CSprite& operator=(const CSprite&) = delete;

    // Releases what the sprite owns and resets it; playback speed, file
    // masks and the bounding radius stay.
    void Clear();
    // Clear() that keeps the sprite's place in the table and its name.
    void ClearKeepingIdentity();
    // Fills the sprite from its SPRT record, which the caller has checked
    // (Sprite_CheckRecord).
    bool LoadFromData(const uint8_t* record, const uint8_t* fileBase);
    // Attaches shared nine-slice settings (null detaches); Sprite_NineSlice.cpp.
    void SetNineSlice(NineSlice* nineSlice);
    bool NineSliceEnabled() const;

    // Boxes and masks.
    void ComputeBoundingBox();
    void ComputeCullRadius();
    void SetBBoxMode(int32_t mode);
    // {left, top, right, bottom}; only in the manual mode.
    void SetBBox(const float* box);
    // The mask bytes of a frame, or null (solid everywhere).
    const uint8_t* GetMaskData(int32_t frame) const;
    bool TestMaskPixel(int32_t x, int32_t y, const uint8_t* mask) const;
    // The collision box under the scales as offsets from the position,
    // honouring nine-slice stretching.
    void GetScaledBBox(float xscale, float yscale, float* left, float* top, float* right, float* bottom) const;
    // The page entry of a frame, null beyond the entries.
    TPE* GetFrameEntry(int32_t frame) const;
    // The number of frame entries the sprite holds (owned or in the file).
    int32_t EntryCount() const { return m_entryCount; }

    void FreeMasks();

    // Precise collision tests (Sprite_Collision.cpp): whether a set mask pixel
    // of the frame, placed by position, origin, scale and angle (degrees),
    // meets the other shape. Boxes are instance boxes in room space. The
    // plain forms scan pixel centres in floats, the Int forms whole pixels
    // (the integer-collision option). A missing mask is solid everywhere.
    bool CollisionSprite(int32_t frame, const InstanceBBox& box, const CSprite* other, int32_t otherFrame,
                         const InstanceBBox& otherBox, float x, float y, float xscale, float yscale, float angle,
                         float otherX, float otherY, float otherXscale, float otherYscale, float otherAngle) const;
    bool CollisionSpriteInt(int32_t frame, const InstanceBBox& box, const CSprite* other, int32_t otherFrame,
                            const InstanceBBox& otherBox, float x, float y, float xscale, float yscale, float angle,
                            float otherX, float otherY, float otherXscale, float otherYscale, float otherAngle) const;
    bool CollisionPoint(int32_t frame, int32_t x, int32_t y, float xscale, float yscale, float angle, float px,
                        float py) const;
    bool CollisionPointInt(int32_t frame, int32_t x, int32_t y, int32_t px, int32_t py, float xscale, float yscale,
                           float angle) const;
    bool CollisionRectangle(int32_t frame, const InstanceBBox& box, const InstanceBBox& rect, float x, float y,
                            float xscale, float yscale, float angle) const;
    bool CollisionRectangleInt(int32_t frame, const InstanceBBox& box, int32_t x, int32_t y, const InstanceBBox& rect,
                               float xscale, float yscale, float angle) const;
    // The ellipse inscribed in rect (whole numbers); integer scan in both styles.
    bool CollisionEllipse(int32_t frame, const InstanceBBox& box, int32_t x, int32_t y, const InstanceBBox& rect,
                          float xscale, float yscale, float angle) const;
    bool CollisionLine(int32_t frame, const InstanceBBox& box, float x, float y, float xscale, float yscale,
                       float angle, float x1, float y1, float x2, float y2) const;
    bool CollisionLineInt(int32_t frame, const InstanceBBox& box, int32_t x, int32_t y, int32_t x1, int32_t y1,
                          int32_t x2, int32_t y2, float xscale, float yscale, float angle) const;
    // This sprite placed as an instance against one tile of a tile set whose
    // mask is `tileset`'s frame 0.
    bool CollisionTile(int32_t frame, const InstanceBBox& box, const TileRoomRecord& room,
                       const TileSourceRecord& source, const CSprite* tileset, float x, float y, float xscale,
                       float yscale, float angle) const;

    // Vector sprites (Sprite_Vector.cpp): reads vector data (false, with the
    // sprite unchanged, for damaged data); loads a ".qbs" file from the save
    // area or the bundle; draws one frame (angle in degrees).
    bool LoadSWF(const uint8_t* data, size_t size, int32_t xOrigin, int32_t yOrigin);
    bool LoadSWFFile(const char* file, int32_t xOrigin, int32_t yOrigin);
    void DrawSWF(int32_t frame, uint32_t colour, float xOrigin, float yOrigin, float x, float y, float xscale,
                 float yscale, float angle, float alpha);
    // Tiles of a vector frame over an area (Sprite_Draw.cpp).
    void DrawSWFTiled(int32_t frame, bool htiled, bool vtiled, uint32_t colour, float x, float y, float xscale,
                      float yscale, float areaLeft, float areaTop, float areaWidth, float areaHeight, float alpha);
    // Masks from the bitmaps for precise, transparent run-time sprites.
    void CreateMask();
    // sprite_collision_mask: box by mode, masks by kind (0 precise, 1 none,
    // 2 ellipse, 3 diamond); tolerance in the top byte.
    void CollisionMask(bool separate, int32_t bboxMode, const float* box, int32_t kind, uint32_t tolerance);
    // Fills one mask (its bytes already sized); or-ed with previous when given.
    void BuildMaskForFrame(const SpriteMask* previous, SpriteMask* out, const CBitmap32* bitmap, int32_t kind,
                           uint32_t tolerance) const;

    // Frames as CPU bitmaps and the textures and owned entries made from them.
    void CreateTextures(bool raw);
    void CreateTPEs();
    // Bitmaps of every frame read back from the pages; false when a frame fails.
    bool GenerateBitmaps();
    // A new TBitmap of the frame's bitmap (the caller deletes it), or null.
    TBitmap* GetFrameBitmap(int32_t frame) const;
    // {left, top, right, bottom} in a new block the caller frees (MM_FREE).
    float* GetFrameBBox(int32_t frame) const;
    // Makes this sprite a copy of a bitmap sprite (index and name are reset).
    void Assign(const CSprite* source);

    // Frames from images (sprite_add, sprite_replace, surfaces).
    bool LoadFromFile(const char* path, int32_t frames, bool precise, bool removeBackground, bool smooth, bool spare,
                      int32_t xOrigin, int32_t yOrigin, bool keepAlpha);
    bool LoadFromPixels(const uint8_t* pixels, int32_t width, int32_t height, int32_t frames, int32_t collisionKind,
                        bool removeBackground, bool smooth, int32_t xOrigin, int32_t yOrigin, bool keepAlpha);
    // PNG, GIF or JPEG data: decoded, then LoadFromPixels; false when it does not decode.
    bool LoadFromImageData(const uint8_t* data, int32_t size, int32_t frames, int32_t collisionKind,
                           bool removeBackground, bool smooth, int32_t xOrigin, int32_t yOrigin, bool keepAlpha);
    bool LoadFromASTCData(const uint8_t* data, int32_t size, int32_t collisionKind, int32_t xOrigin, int32_t yOrigin);
    void LoadStrip(TBitmapFrames* source, bool removeBackground, bool smooth, int32_t frames, bool keepAlpha);
    void LoadFromFrames(TBitmapFrames* source, bool removeBackground, bool smooth);
    void CreateFromSurface(TBitmap* image, int32_t collisionKind, bool removeBackground, bool smooth, bool preload,
                           int32_t xOrigin, int32_t yOrigin, bool keepAlpha);
    void AddFromSurface(TBitmap* image, bool removeBackground, bool smooth, bool keepAlpha);
    // The frames a finished sprite_add_ext request decoded.
    bool LoadFromRequest(FileRequest* request);
    // Starts reading and decoding an image file for sprite_add_ext.
    bool RequestLoad(const char* file, int32_t frames, int32_t xOrigin, int32_t yOrigin, bool prefetch,
                     bool fromBundle);
    // sprite_merge and sprite_set_alpha_from_sprite.
    void AddFromSprite(const CSprite* source);
    void SetAlphaFromSprite(const CSprite* source);

    // Drawing one frame (frames wrap into the frame count; colours are
    // engine colours, angles degrees). Each culls or not as its caller needs.
    void Draw(uint32_t colour, float frame, float x, float y, float xscale, float yscale, float angle, float alpha);
    void DrawSimple(float frame, float x, float y);
    void DrawInstance(CInstance* instance);
    void DrawInstanceSimple(CInstance* instance);
    void DrawStretched(uint32_t colour, float frame, float x, float y, float width, float height, float alpha);
    void DrawPart(uint32_t colour, float frame, float left, float top, float width, float height, float x, float y,
                  float xscale, float yscale, float alpha);
    void DrawGeneral(uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4, float frame, float left, float top,
                     float width, float height, float x, float y, float xscale, float yscale, float angle,
                     float alpha);
    void DrawTiled(bool htiled, bool vtiled, uint32_t colour, float frame, float x, float y, float xscale,
                   float yscale, float areaLeft, float areaTop, float areaWidth, float areaHeight, float alpha);
    void DrawPos(uint32_t colour, float frame, float x1, float y1, float x2, float y2, float x3, float y3, float x4,
                 float y4, float alpha);
    // The frame's entry (as an integer pointer value) or, without entries,
    // its texture id; -1 for a vector sprite, no frames, or a frame beyond
    // the entries.
    intptr_t GetTexture(int32_t frame) const;
    void FreeTextures();
    // Wraps an index into 0..frame count - 1.
    int32_t WrapFrame(int32_t frame) const;

    int32_t m_maskCount = 0;  // run-time masks
    SpriteMask* m_pMasks = nullptr;
    int32_t m_bitmapCount = 0;
    CBitmap32** m_ppBitmaps = nullptr;
    int32_t m_textureCount = 0;
    int32_t* m_pTextures = nullptr;
    TPE** m_ppEntries = nullptr;
    int32_t m_entryCount = 0;  // entries in m_ppEntries
    CSkeletonSprite* m_pSkeletonData = nullptr;
    const uint8_t* m_pFileMasks = nullptr;
    const char* m_pName = nullptr;
    NineSlice* m_pNineSlice = nullptr;
    VectorData* m_pVector = nullptr;  // items and timeline of a vector sprite
    int32_t m_bboxMode = 0;
    float m_bboxLeft = 0.0f;
    float m_bboxTop = 0.0f;
    float m_bboxRight = 0.0f;
    float m_bboxBottom = 0.0f;
    int32_t m_numb = 0;  // frame count
    int32_t m_width = 1;
    int32_t m_height = 1;
    int32_t m_xOrigin = 0;
    int32_t m_yOrigin = 0;
    int32_t m_cullRadius = 0;
    int32_t m_ownedEntryCount = 0;
    int32_t m_index = 0;
    int32_t m_fileMaskCount = 0;
    float m_playbackSpeed = 30.0f;
    int32_t m_playbackSpeedType = 0;
    // The sequence the sprite plays its frames through (a collector root), or null.
    CSequence* m_pSequence = nullptr;
    int32_t m_type = SPRITE_TYPE_BITMAP;
    bool m_fromGameData = false;
    int32_t m_collisionKind = SPRITE_COLLISION_PRECISE;
    bool m_masksOwned = false;
    bool m_transparent = true;
    bool m_smooth = false;
    bool m_preload = true;
    bool m_perFrameMasks = true;
    bool m_entriesOwned = false;
    // The pointer array over the data file's entries was made for this
    // sprite (entries in place are never freed; a shared array is not ours).
    bool m_entryListOwned = false;
};

// The largest distance from the origin to a corner of the frame, rounded up.
int32_t Sprite_BoundingRadius(int32_t width, int32_t height, int32_t xOrigin, int32_t yOrigin);
// A frame position wrapped into [0, b): a itself when b <= 0 or it already
// lies there, else fmodf(fmodf(a, b) + b, b).
float fmod_wrap(float a, float b);
// Whether a point (u, v) from an ellipse's centre lies in the ellipse of
// half sizes (rx, ry), its edge included. Plainly divided: an ellipse of no
// width or no height holds no point (its terms are infinite or not a number).
template <typename T>
bool Ellipse_Holds(T u, T v, T rx, T ry) {
    const T a = u / rx, b = v / ry;
    return a * a + b * b <= 1;
}

bool Sprite_Exists(int32_t index);
// The sprite, null when out of range or empty.
CSprite* Sprite_Data(int32_t index);
// "<undefined>" when the index names no sprite.
const char* Sprite_GetName(int32_t index);
// The index of the sprite of that name, or -1.
int32_t Sprite_Find(const char* name);
// The number of slots that hold a sprite.
int32_t Sprite_Count();
// The table's length (slots, empty ones included).
int32_t Sprite_TableSize();
// The table's slots (null for an empty one), Sprite_TableSize of them.
CSprite* const* Sprite_Slots();
bool Sprite_Delete(int32_t index);
// Appends an empty sprite to the table; its index.
int32_t Sprite_AddEmpty();
// Makes the sprite's only frame a 64 x 64 filled circle in the draw colour
// (drawn on a surface and read back); the index, or -1 without a sprite or
// when the surface cannot be drawn to.
int32_t Sprite_FillPlaceholder(int32_t index);
// sprite_add: a new sprite from an image file (save area first, then the
// bundle) or a URL; the index, -1 on failure (the slot is reused next time).
int32_t Sprite_Add(const char* file, int32_t frames, bool precise, bool removeBackground, bool smooth, bool spare,
                   int32_t xOrigin, int32_t yOrigin, bool placeholder);
// sprite_add_ext: the index at once; frames arrive through the texture
// loader, which posts the image-loaded event.
int32_t Sprite_AddExt(const char* file, int32_t frames, int32_t xOrigin, int32_t yOrigin, bool prefetch);
bool Sprite_Replace(int32_t index, const char* file, int32_t frames, bool precise, bool removeBackground, bool smooth,
                    bool spare, int32_t xOrigin, int32_t yOrigin);
// The new index, -1 when the index names no sprite.
int32_t Sprite_Duplicate(int32_t index);
bool Sprite_Assign(int32_t destination, int32_t source);
// A new bitmap of a frame read back from its page, or null.
CBitmap32* GenerateBitmapDataForFrame(const CSprite* sprite, int32_t frame);
// When the sprite plays from its own sequence whose frames track has a key:
// the start of the first frame key.
bool Sprite_GetFirstFrameKeyStart(const CSprite* sprite, float* start);
// The sprite-frames track a sprite's own sequence starts with, or null.
class SequenceTrack;
SequenceTrack* Sprite_FramesTrack(const CSprite* sprite);

struct FileRequest;
// The texture id of the sprite's first frame, -1 when it has none.
int32_t Sprite_FirstFrameTexture(int32_t sprite);
// Builds the sprite (or skeleton sprite) of a finished file request on the
// main thread; false when it cannot be built.
bool Sprite_BuildFromFileRequest(FileRequest* request);

// Tile tests (Sprite_Collision.cpp) against one tile through its tile set's
// mask (frame 0 of the tile set's collision sprite; none: solid).
bool Tile_CollisionRectangle(const CSprite* tileset, const TileRoomRecord& room, const TileSourceRecord& source,
                             float left, float top, float right, float bottom);
bool Tile_CollisionEllipse(const CSprite* tileset, const TileRoomRecord& room, const TileSourceRecord& source,
                           float x1, float y1, float x2, float y2);
bool Tile_CollisionLine(const CSprite* tileset, const TileRoomRecord& room, const TileSourceRecord& source, float x1,
                        float y1, float x2, float y2);
// The shape against the tile's rectangle alone.
bool Tile_CollisionEllipseBox(const TileRoomRecord& room, float x1, float y1, float x2, float y2);
bool Tile_CollisionLineBox(const TileRoomRecord& room, float x1, float y1, float x2, float y2);
