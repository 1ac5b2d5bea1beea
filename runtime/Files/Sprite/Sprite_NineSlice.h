// Nine-slice settings: four borders that cut a frame into a 3 x 3 grid, an
// enabled flag and a tile mode for each edge and the centre. A script-visible
// native struct ("NineSlice") that sprites point to and may share; drawn at
// any size with the corners kept at their pixel size.
#pragma once
#include "Instance/Instance_Object.h"

#include <cstdint>

class CSprite;

constexpr int32_t OBJECT_KIND_NINESLICE = 20;

// Tile modes (the corners always stretch).
enum NineSliceMode : int32_t {
    NINESLICE_STRETCH = 0,
    NINESLICE_REPEAT = 1,
    NINESLICE_MIRROR = 2,
    NINESLICE_ONCE = 3,
    NINESLICE_HIDE = 4,
};
// Tile mode indexes.
enum NineSlicePart : int32_t {
    NINESLICE_LEFT = 0,
    NINESLICE_TOP = 1,
    NINESLICE_RIGHT = 2,
    NINESLICE_BOTTOM = 3,
    NINESLICE_CENTRE = 4,
};

class NineSlice : public CObjectBase {
public:
    // A new struct (borders 0, disabled, all stretch), registered with the
    // collector and bound to the shared "NineSlicePrototype".
    NineSlice();
    ~NineSlice() override;
    void Free(uint32_t flags) override;
    void FreeDeferred(uint32_t flags, GCReleaseList* list) override;

    // Draws a frame of a bitmap sprite at a signed target size (a negative
    // width mirrors left-right, a negative height top-bottom). ignoreOrigin
    // puts the frame's top-left on (x, y); otherwise the sprite's origin,
    // scaled with the target, goes there. Angle in degrees.
    void Draw(uint32_t colour, int32_t frame, CSprite* sprite, bool ignoreOrigin, float x, float y, float width,
              float height, float angle, float alpha);

    // A sprite takes or drops the struct: while any sprite holds it, it is a
    // collector root.
    void Attach();
    void Detach();

    int32_t m_left = 0, m_top = 0, m_right = 0, m_bottom = 0;
    bool m_enabled = false;
    int32_t m_tileModes[5] = {};
    bool m_dirty = true;  // the cached mesh must be rebuilt
    // What the cached mesh was built for.
    float m_cachedWidth = 0.0f, m_cachedHeight = 0.0f;
    int32_t m_cachedSprite = -1, m_cachedFrame = -1;
    float m_originOffset[2] = {};
    // The mesh: positions relative to the draw position (signs applied, the
    // origin not), and texture coordinates.
    int32_t m_meshCapacity = 0, m_meshCount = 0;
    float* m_pPositions = nullptr;
    float* m_pUVs = nullptr;
    int32_t m_attached = 0;

private:
    void BuildMesh(int32_t frame, CSprite* sprite, float width, float height);
    void AddVertex(float x, float y, float u, float v);
};

// Forgets the shared prototype (the collector's globals are going away).
void NineSlice_ForgetPrototype();
