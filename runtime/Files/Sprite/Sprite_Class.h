// Sprites as the instance code reads them: frames, origin, collision box and
// kind, nine-slice and skeleton data, and the sprite table.
#pragma once
#include <cstdint>

// Sprite types.
constexpr int32_t SPRITE_TYPE_BITMAP = 0;
constexpr int32_t SPRITE_TYPE_SKELETON = 2;
// Collision kinds.
constexpr int32_t SPRITE_COLLISION_BOX = 0;
constexpr int32_t SPRITE_COLLISION_PRECISE = 1;
constexpr int32_t SPRITE_COLLISION_ROTATED_RECT = 2;
constexpr int32_t SPRITE_COLLISION_SKELETON = 3;

class CSprite {
public:
    // The collision box under the scales, honouring nine-slice stretching.
    void GetScaledBBox(float xscale, float yscale, float* left, float* top, float* right, float* bottom) const;

    int32_t m_numb = 0;  // frame count
    int32_t m_width = 0;
    int32_t m_height = 0;
    int32_t m_xOrigin = 0;
    int32_t m_yOrigin = 0;
    float m_bboxLeft = 0.0f;
    float m_bboxTop = 0.0f;
    float m_bboxRight = 0.0f;
    float m_bboxBottom = 0.0f;
    int32_t m_type = SPRITE_TYPE_BITMAP;
    int32_t m_collisionKind = SPRITE_COLLISION_BOX;
    bool m_nineSliceEnabled = false;
    void* m_pSkeletonData = nullptr;  // skeleton sprites
};

bool Sprite_Exists(int32_t index);
// The sprite, null when out of range or empty.
CSprite* Sprite_Data(int32_t index);
// Appends an empty sprite to the table; its index.
int32_t Sprite_AddEmpty();
// When the sprite plays from its own sequence whose frames track has a key:
// the start of the first frame key.
bool Sprite_GetFirstFrameKeyStart(const CSprite* sprite, float* start);

struct FileRequest;
// The texture id of the sprite's first frame, -1 when it has none.
int32_t Sprite_FirstFrameTexture(int32_t sprite);
// Builds the sprite (or skeleton sprite) of a finished file request on the
// main thread; false when it cannot be built.
bool Sprite_BuildFromFileRequest(FileRequest* request);
