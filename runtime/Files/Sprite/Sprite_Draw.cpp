// Drawing one frame of a sprite: the frame is wrapped, the sprite's bounding
// sphere is tested against the view frustum (for the methods that cull) and
// the frame's page entry, or without entries its texture, goes to the quad
// routines of the texture table.
#include "Animation/SkeletonAnimation_Class.h"
#include "Base/VM_ExecError.h"
#include "Base/Debug_AssetUse.h"
#include "Debug/Profiler.h"
#include "Base/Debug_Console.h"
#include "Graphics/Graphics_Texture.h"
#include "Graphics_API/CommonOpenGL/Graphics_FunctionsM.h"
#include "Instance/Instance_Types.h"
#include "Sprite/Sprite_Class.h"
#include "Sprite/Sprite_NineSlice.h"

#include <algorithm>
#include <cmath>

namespace {
// Degrees to the quad routines' radians, multiplied by pi before the division.
float Radians(float degrees) { return degrees * 3.1415927f / 180.0f; }
// DrawPart, DrawGeneral, DrawTiled and DrawPos raise this when nine-slice drawing is on; the
// plain, stretched and instance draws hand the sprite to m_pNineSlice instead.
constexpr const char* kNineSliceRefused = "This function can't be used to draw sprites that have nine-slice drawing enabled";

// A bare cast would turn -0.5 into 0. Flooring gives -1, which WrapFrame then turns into the last
// frame.
int32_t Floor(float f) { return static_cast<int32_t>(std::floor(f)); }

// A sprite with frames draws a frame index given as an argument; with a
// sequence of its own a negative index draws nothing.
bool Drawable(const CSprite* sprite, float frame) {
    // Without a sequence a negative index passes and is wrapped later, so -1 on a sprite of 4
    // frames draws frame 3.
    return sprite->m_numb >= 1 && !(frame < 0.0f && sprite->m_pSequence != nullptr);
}

// True when the sphere at (x, y) on the current depth, moved by the world
// matrix, may be visible (a NaN anywhere counts as visible).
bool SphereVisible(float x, float y, float radius) {
    // This comes before the matrix is fetched, so with culling off every sphere passes at no cost.
    if (g_SpriteCullingOff) return true;
    Matrix m;
    GR_GetMatrix(MATRIX_WORLD, &m);
    // Depth takes part in all three sums below because a world matrix that tilts or moves along z
    // can carry the sphere out of view.
    const float z = GR_Depth;
    const float px = m.m[0] * x + m.m[4] * y + m.m[8] * z + m.m[12];
    const float py = m.m[1] * x + m.m[5] * y + m.m[9] * z + m.m[13];
    const float pz = m.m[2] * x + m.m[6] * y + m.m[10] * z + m.m[14];
    const auto len = [](float a, float b, float c) { return std::sqrt(a * a + b * b + c * c); };
    // The radius grows by the longest row of the matrix's 3x3 part. A matrix that doubles all axes
    // turns a radius of 10 into 20.
    const float scale = std::max(std::max(len(m.m[0], m.m[4], m.m[8]), len(m.m[1], m.m[5], m.m[9])),
                                 len(m.m[2], m.m[6], m.m[10]));
    const float r = radius * scale;
    const ViewFrustum* frustum = GR_GetViewFrustum();
    // Without a frustum there is nothing to test against, so the sprite is drawn.
    if (frustum == nullptr) return true;
    // A plane rejects the sphere when the centre lies more than r behind it. With r = 20 a value
    // of -15 still passes and -25 is culled. A NaN makes the comparison false, which is how it
    // ends up visible.
    for (const auto& p : frustum->planes)
        if (p[0] * px + p[1] * py + p[2] * pz + p[3] < -r) return false;
    return true;
}

// The caller owns the flag, which has to outlive the call for the message to stay single; a local
// static does this.
void LogOnce(bool* logged, const char* text) {
    if (*logged) return;
    *logged = true;
    LogConsole.Output("%s", text);
}

// Sprites of an unknown type draw nothing (logged once).
void SkipUnbuiltType(const CSprite*) {
    // One flag serves all sprites, so a second sprite of another unknown type adds no further line
    // to the log.
    static bool s_other = false;
    LogOnce(&s_other, "Sprite: sprites of this type are not drawn\n");
}

// A skeleton sprite draws its skeleton; for an instance, that instance's own
// state at image_index plus the wrap carry, which the draw uses up.
void DrawSkeletonSprite(CSprite* sprite, CInstance* instance, uint32_t colour, float frame, float x, float y,
                        float xscale, float yscale, float angle, float alpha) {
    // Leaving here, before the global is touched, means there is nothing to restore.
    if (!sprite->m_pSkeletonData) return;
    // The skeleton draw runs with the global naming this instance, or null when there is none. The
    // old value is put back afterwards, so a draw nested inside another leaves the outer one's
    // instance in place.
    CInstance* const previous = g_pCurrentSkeletonInstance;
    g_pCurrentSkeletonInstance = instance;
    sprite->m_pSkeletonData->Draw(colour, sprite, frame, x, y, xscale, yscale, angle, alpha);
    g_pCurrentSkeletonInstance = previous;
}

// Call this once per draw, because reading clears the carry. With image_index 3.5 and a carry of
// 0.25 the first call gives 3.75 and a second gives 3.5.
float InstanceSkeletonFrame(CInstance* instance) {
    const float frame = instance->GetImageIndex() + instance->i_pendingFrames;
    instance->i_pendingFrames = 0.0f;
    return frame;
}
}  // namespace

// The C++ remainder takes the sign of the dividend, hence the correction: with 4 frames, 5 gives 1
// and -1 gives -1 + 4 = 3. A sprite without frames gives 0, which avoids dividing by zero.
int32_t CSprite::WrapFrame(int32_t frame) const {
    if (m_numb <= 0) return 0;
    int32_t r = frame % m_numb;
    return r < 0 ? r + m_numb : r;
}

// The result is of two kinds: the address of a page entry when the sprite has entries, otherwise a
// texture id. In both cases -1 means there is nothing to bind, as for vector sprites.
intptr_t CSprite::GetTexture(int32_t frame) const {
    if (m_type == SPRITE_TYPE_VECTOR || m_numb < 1) return -1;
    AssetUse_Note(kAssetUseSprite, m_index);  // bound as a texture
    const int32_t i = WrapFrame(frame);
    if (m_ppEntries != nullptr) {
        TPE* entry = GetFrameEntry(i);
        return entry != nullptr ? reinterpret_cast<intptr_t>(entry) : -1;
    }
    // The frame count and the texture count are separate fields, so a wrapped frame can still lie
    // past the last texture.
    return i < m_textureCount ? m_pTextures[i] : -1;
}

// Each slot is set to -1 after its texture is freed, so a second call frees nothing and GetTexture
// reports no texture. The array and its count stay as they are.
void CSprite::FreeTextures() {
    for (int32_t i = 0; i < m_textureCount; ++i) {
        if (m_pTextures[i] >= 0) Texture_Free(m_pTextures[i]);
        m_pTextures[i] = -1;
    }
}

namespace {
// What one wrapped frame draws from. A frame beyond the entries a sprite
// holds (a skeleton's huge frame count) draws nothing and reports nothing.
struct FrameSource {
    // Tells the caller to return at once, without calling a quad routine and without a console
    // message.
    bool skip = false;
    TPE* entry = nullptr;
    int32_t texture = -1;
    // Chooses between the GR_TPE and the GR_Texture routines, and later between the two messages
    // in Report. It is kept apart from entry because an entry in the table may itself be null.
    bool fromEntries = false;
};

// The frame must already be wrapped, since just the upper bound is checked before the arrays are
// indexed.
FrameSource SourceOf(const CSprite* sprite, int32_t frame) {
    AssetUse_Note(kAssetUseSprite, sprite->m_index);
    FrameSource s;
    if (sprite->m_ppEntries != nullptr) {
        s.fromEntries = true;
        // With a frame count of 100 but a single entry, frame 5 survives the wrap and is stopped
        // here.
        if (frame >= sprite->m_entryCount) s.skip = true;
        else s.entry = sprite->m_ppEntries[frame];
    } else {
        // Unlike the entry case this does not set skip: the id -1 goes on to the quad routine, and
        // a false result from it is reported.
        s.texture = frame < sprite->m_textureCount ? sprite->m_pTextures[frame] : -1;
    }
    return s;
}

// Both messages are used as format strings, so each must hold exactly one %s for the name. Where
// the two texts differ, their numbers show in the console which source failed.
void Report(const CSprite* sprite, const FrameSource& s, const char* entryMessage, const char* textureMessage) {
    Console_Output(s.fromEntries ? entryMessage : textureMessage, sprite->m_pName != nullptr ? sprite->m_pName : "");
}
}  // namespace

// The type decides the path: vector and skeleton sprites have their own drawing, other unknown
// types are skipped, and a bitmap goes to its nine-slice or to the quad routines.
void CSprite::Draw(uint32_t colour, float frame, float x, float y, float xscale, float yscale, float angle,
                   float alpha) {
    if (!Drawable(this, frame)) return;
    ProfileScope profile(kProfSpriteDraw);
    // The larger absolute scale is used so that mirrored sprites keep a positive radius: a radius
    // of 10 with scales -3 and 2 is tested as 30. Skeleton sprites go on without this test.
    if (m_type != SPRITE_TYPE_SKELETON &&
        !SphereVisible(x, y, std::max(std::fabs(m_cullRadius * xscale), std::fabs(m_cullRadius * yscale))))
        return;
    if (m_type == SPRITE_TYPE_VECTOR) {
        DrawSWF(WrapFrame(Floor(frame)), colour, static_cast<float>(m_xOrigin), static_cast<float>(m_yOrigin), x, y,
                xscale, yscale, angle, alpha);
        return;
    }
    if (m_type == SPRITE_TYPE_SKELETON) {
        // The current instance is passed back in, so the global keeps its value during this draw.
        // The frame stays unfloored, and its fraction reaches the skeleton.
        DrawSkeletonSprite(this, g_pCurrentSkeletonInstance, colour, frame, x, y, xscale, yscale, angle, alpha);
        return;
    }
    if (m_type != SPRITE_TYPE_BITMAP) {
        SkipUnbuiltType(this);
        return;
    }
    if (NineSliceEnabled()) {
        // Nine-slice takes a target size instead of a scale, so a width of 64 at xscale 2 is
        // passed as 128.
        m_pNineSlice->Draw(colour, WrapFrame(Floor(frame)), this, false, x, y, static_cast<float>(m_width) * xscale,
                           static_cast<float>(m_height) * yscale, angle, alpha);
        return;
    }
    // Flooring comes before wrapping: with 4 frames, 4.7 becomes 4 and then 0, while -0.5 becomes
    // -1 and then 3.
    const FrameSource s = SourceOf(this, WrapFrame(Floor(frame)));
    if (s.skip) return;
    const auto ox = static_cast<float>(m_xOrigin), oy = static_cast<float>(m_yOrigin);
    // The angle becomes radians just for these quad routines; the vector, skeleton and nine-slice
    // calls above receive it in degrees.
    const bool drew = s.fromEntries
                          ? GR_TPE_Draw(s.entry, colour, ox, oy, x, y, xscale, yscale, Radians(angle), alpha)
                          : GR_Texture_Draw(s.texture, colour, ox, oy, x, y, xscale, yscale, Radians(angle), alpha);
    if (!drew) Report(this, s, "Error attempting to draw sprite %s\n", "Error attempting to draw sprite %s\n");
}

// Draws as Draw would with white, scale 1, no rotation and full alpha, but through the simple quad
// routines, which take a position and nothing else.
void CSprite::DrawSimple(float frame, float x, float y) {
    ProfileScope profile(kProfSpriteDrawSimple);
    if (!Drawable(this, frame)) return;
    // Skeleton sprites are handled before the sphere test, so they are not culled here either.
    if (m_type == SPRITE_TYPE_SKELETON) {
        DrawSkeletonSprite(this, g_pCurrentSkeletonInstance, 0xFFFFFFu, frame, x, y, 1, 1, 0, 1);
        return;
    }
    if (!SphereVisible(x, y, static_cast<float>(m_cullRadius))) return;
    if (m_type == SPRITE_TYPE_VECTOR) {
        DrawSWF(WrapFrame(Floor(frame)), 0xFFFFFFu, static_cast<float>(m_xOrigin), static_cast<float>(m_yOrigin), x, y,
                1, 1, 0, 1);
        return;
    }
    if (m_type != SPRITE_TYPE_BITMAP) {
        SkipUnbuiltType(this);
        return;
    }
    if (NineSliceEnabled()) {
        m_pNineSlice->Draw(0xFFFFFFu, WrapFrame(Floor(frame)), this, false, x, y, static_cast<float>(m_width),
                           static_cast<float>(m_height), 0.0f, 1.0f);
        return;
    }
    const FrameSource s = SourceOf(this, WrapFrame(Floor(frame)));
    if (s.skip) return;
    // The simple routines take no origin, so it is subtracted first: x = 100 with an origin of 16
    // draws from 84.
    const float dx = x - static_cast<float>(m_xOrigin), dy = y - static_cast<float>(m_yOrigin);
    const bool drew = s.fromEntries ? GR_TPE_DrawSimple(s.entry, dx, dy) : GR_Texture_DrawSimple(s.texture, dx, dy);
    if (!drew)
        Report(this, s, "Error attempting to draw sprite (7) %s\n", "Error attempting to draw sprite (6) %s\n");
}

void CSprite::DrawInstance(CInstance* instance) {
    // This tests the frame count and not Drawable, so a negative image_index is wrapped and drawn
    // even when the sprite has a sequence.
    if (m_numb < 1 || instance == nullptr) return;
    ProfileScope profile(kProfSpriteDraw);
    const float x = instance->i_x, y = instance->i_y;
    const float xscale = instance->i_imagescalex, yscale = instance->i_imagescaley;
    // As in Draw, but with the instance's own scales; its position is the centre of the sphere.
    if (m_type != SPRITE_TYPE_SKELETON &&
        !SphereVisible(x, y, std::max(std::fabs(m_cullRadius * xscale), std::fabs(m_cullRadius * yscale))))
        return;
    if (m_type == SPRITE_TYPE_VECTOR) {
        DrawSWF(WrapFrame(Floor(instance->GetImageIndex())), instance->i_imageblend, static_cast<float>(m_xOrigin),
                static_cast<float>(m_yOrigin), x, y, xscale, yscale, instance->i_imageangle, instance->i_imagealpha);
        return;
    }
    if (m_type == SPRITE_TYPE_SKELETON) {
        // The skeleton belongs to the instance being drawn, not to whichever one is current. The
        // carry is used up even if the sprite turns out to have no skeleton data, since the
        // arguments are evaluated first.
        DrawSkeletonSprite(this, instance, instance->i_imageblend, InstanceSkeletonFrame(instance), x, y, xscale,
                           yscale, instance->i_imageangle, instance->i_imagealpha);
        return;
    }
    if (m_type != SPRITE_TYPE_BITMAP) {
        SkipUnbuiltType(this);
        return;
    }
    if (NineSliceEnabled()) {
        m_pNineSlice->Draw(instance->i_imageblend, WrapFrame(Floor(instance->GetImageIndex())), this, false, x, y,
                           static_cast<float>(m_width) * xscale, static_cast<float>(m_height) * yscale,
                           instance->i_imageangle, instance->i_imagealpha);
        return;
    }
    const FrameSource s = SourceOf(this, WrapFrame(Floor(instance->GetImageIndex())));
    if (s.skip) return;
    const auto ox = static_cast<float>(m_xOrigin), oy = static_cast<float>(m_yOrigin);
    const float angle = Radians(instance->i_imageangle);
    const uint32_t colour = instance->i_imageblend;
    const float alpha = instance->i_imagealpha;
    const bool drew = s.fromEntries ? GR_TPE_Draw(s.entry, colour, ox, oy, x, y, xscale, yscale, angle, alpha)
                                    : GR_Texture_Draw(s.texture, colour, ox, oy, x, y, xscale, yscale, angle, alpha);
    if (!drew)
        Report(this, s, "Error attempting to draw sprite (3) %s\n", "Error attempting to draw sprite (4) %s\n");
}

// Takes just position and frame from the instance; its scale, angle, blend and alpha are ignored,
// which is why the sphere test below uses the plain radius.
void CSprite::DrawInstanceSimple(CInstance* instance) {
    if (instance == nullptr) return;
    ProfileScope profile(kProfSpriteDrawSimple);
    const float x = instance->i_x, y = instance->i_y;
    if (m_type != SPRITE_TYPE_SKELETON && !SphereVisible(x, y, static_cast<float>(m_cullRadius))) return;
    if (m_numb < 1) return;
    if (m_type == SPRITE_TYPE_VECTOR) {
        // The cast rounds toward zero, so an image_index of -0.5 gives frame 0 here, whereas
        // DrawInstance floors it to -1 and draws the last frame.
        DrawSWF(WrapFrame(static_cast<int32_t>(instance->GetImageIndex())), 0xFFFFFFu, static_cast<float>(m_xOrigin),
                static_cast<float>(m_yOrigin), x, y, 1, 1, 0, 1);
        return;
    }
    if (m_type == SPRITE_TYPE_SKELETON) {
        DrawSkeletonSprite(this, instance, 0xFFFFFFu, InstanceSkeletonFrame(instance), x, y, 1, 1, 0, 1);
        return;
    }
    if (m_type != SPRITE_TYPE_BITMAP) {
        SkipUnbuiltType(this);
        return;
    }
    if (NineSliceEnabled()) {
        // The frame is wrapped as a float first, then rounded toward zero.
        const float f = fmod_wrap(instance->GetImageIndex(), static_cast<float>(m_numb));
        m_pNineSlice->Draw(0xFFFFFFu, static_cast<int32_t>(f), this, false, x, y, static_cast<float>(m_width),
                           static_cast<float>(m_height), 0.0f, 1.0f);
        return;
    }
    // The frame is rounded toward zero here (not floored as elsewhere).
    const FrameSource s = SourceOf(this, WrapFrame(static_cast<int32_t>(instance->GetImageIndex())));
    if (s.skip) return;
    const float dx = x - static_cast<float>(m_xOrigin), dy = y - static_cast<float>(m_yOrigin);
    const bool drew = s.fromEntries ? GR_TPE_DrawSimple(s.entry, dx, dy) : GR_Texture_DrawSimple(s.texture, dx, dy);
    if (!drew)
        Report(this, s, "Error attempting to draw sprite (9) %s\n", "Error attempting to draw sprite (8) %s\n");
}

void CSprite::DrawStretched(uint32_t colour, float frame, float x, float y, float width, float height, float alpha) {
    // The sprite's size is a divisor below and so must be at least 1. A zero or negative target
    // size draws nothing, so this method cannot mirror. No sphere test is made.
    if (height <= 0.0f || width <= 0.0f || !Drawable(this, frame) || m_width < 1 || m_height < 1) return;
    if (m_type == SPRITE_TYPE_VECTOR) {
        // The frame goes unwrapped: the vector path wraps it into its own frames.
        DrawSWF(static_cast<int32_t>(frame), colour, 0, 0, x, y, width / static_cast<float>(m_width),
                height / static_cast<float>(m_height), 0, alpha);
        return;
    }
    // Skeleton sprites are let through and drawn below as a flat image from their entry or
    // texture; frames beyond their entries draw nothing.
    if (m_type != SPRITE_TYPE_BITMAP && m_type != SPRITE_TYPE_SKELETON) {
        SkipUnbuiltType(this);
        return;
    }
    // The type is checked again because skeleton sprites also reach this point and must not take
    // the nine-slice path.
    if (m_type == SPRITE_TYPE_BITMAP && NineSliceEnabled()) {
        m_pNineSlice->Draw(colour, WrapFrame(Floor(frame)), this, true, x, y, width, height, 0.0f, alpha);
        return;
    }
    // The scale follows from the requested size: 200 wide on a sprite 50 wide gives 4. The origin
    // passed below is 0, so x and y place the top left corner.
    const float xscale = width / static_cast<float>(m_width), yscale = height / static_cast<float>(m_height);
    const FrameSource s = SourceOf(this, WrapFrame(Floor(frame)));
    if (s.skip) return;
    const bool drew = s.fromEntries ? GR_TPE_Draw(s.entry, colour, 0, 0, x, y, xscale, yscale, 0, alpha)
                                    : GR_Texture_Draw(s.texture, colour, 0, 0, x, y, xscale, yscale, 0, alpha);
    if (!drew)
        Report(this, s, "Error attempting to draw sprite (10) %s\n", "Error attempting to draw sprite (11) %s\n");
}

void CSprite::DrawPart(uint32_t colour, float frame, float left, float top, float width, float height, float x,
                       float y, float xscale, float yscale, float alpha) {
    // Vector, skeleton and unknown types return here without a log line.
    if (!Drawable(this, frame) || m_type != SPRITE_TYPE_BITMAP) return;
    if (NineSliceEnabled()) RuntimeError_Printf("%s", kNineSliceRefused);
    const FrameSource s = SourceOf(this, WrapFrame(Floor(frame)));
    if (s.skip) return;
    // The sprite's origin is not used: left and top choose the part within the frame, and x and y
    // place that part, unrotated.
    const bool drew =
        s.fromEntries ? GR_TPE_DrawPart(s.entry, colour, left, top, width, height, x, y, xscale, yscale, 0, alpha)
                      : GR_Texture_DrawPart(s.texture, colour, left, top, width, height, x, y, xscale, yscale, 0, alpha);
    if (!drew)
        Report(this, s, "Error attempting to draw sprite (12) %s\n", "Error attempting to draw sprite (13) %s\n");
}

void CSprite::DrawGeneral(uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4, float frame, float left, float top,
                          float width, float height, float x, float y, float xscale, float yscale, float angle,
                          float alpha) {
    if (!Drawable(this, frame) || m_type != SPRITE_TYPE_BITMAP) return;
    const float w = width * xscale, h = height * yscale;
    const float theta = Radians(angle);
    // Finds the centre of the rotated rectangle, whose pivot is its top left corner at (x, y),
    // with y growing downward. For w = 100, h = 40 and 90 degrees it lies at x + 20, y - 50.
    const float cx = x + (w * std::cos(theta) + h * std::sin(theta)) / 2.0f;
    const float cy = y + (h * std::cos(theta) - w * std::sin(theta)) / 2.0f;
    // The radius is half the diagonal of the drawn part, so 30 by 40 gives 25. The sprite's own
    // cull radius would describe the whole frame around its origin. Nine-slice is refused after
    // this test, so a culled part raises no error.
    if (!SphereVisible(cx, cy, 0.5f * std::sqrt(w * w + h * h))) return;
    if (NineSliceEnabled()) RuntimeError_Printf("%s", kNineSliceRefused);
    const FrameSource s = SourceOf(this, WrapFrame(Floor(frame)));
    if (s.skip) return;
    const bool drew = s.fromEntries ? GR_TPE_DrawGeneral(s.entry, c1, c2, c3, c4, left, top, width, height, x, y,
                                                         xscale, yscale, theta, alpha)
                                    : GR_Texture_DrawGeneral(s.texture, c1, c2, c3, c4, left, top, width, height, x,
                                                             y, xscale, yscale, theta, alpha);
    if (!drew)
        Report(this, s, "Error attempting to draw sprite (14) %s\n", "Error attempting to draw sprite (15) %s\n");
}

void CSprite::DrawTiled(bool htiled, bool vtiled, uint32_t colour, float frame, float x, float y, float xscale,
                        float yscale, float areaLeft, float areaTop, float areaWidth, float areaHeight, float alpha) {
    if (!Drawable(this, frame)) return;
    if (m_type == SPRITE_TYPE_VECTOR) {
        // The frame is passed on unwrapped, as in DrawStretched.
        DrawSWFTiled(static_cast<int32_t>(frame), htiled, vtiled, colour, x, y, xscale, yscale, areaLeft, areaTop,
                     areaWidth, areaHeight, alpha);
        return;
    }
    if (NineSliceEnabled()) RuntimeError_Printf("%s", kNineSliceRefused);
    const FrameSource s = SourceOf(this, WrapFrame(Floor(frame)));
    if (s.skip) return;
    const auto ox = static_cast<float>(m_xOrigin), oy = static_cast<float>(m_yOrigin);
    // The area rectangle is passed to the texture routine but not to the entry routine, which gets
    // just the tiling flags and the placement.
    const bool drew = s.fromEntries ? GR_TPE_DrawTiled(s.entry, htiled, vtiled, colour, ox, oy, x, y, xscale, yscale,
                                                       alpha)
                                    : GR_Texture_DrawTiled(s.texture, htiled, vtiled, colour, ox, oy, x, y, xscale,
                                                           yscale, areaLeft, areaTop, areaWidth, areaHeight, alpha);
    if (!drew)
        Report(this, s, "Error attempting to draw sprite (16) %s\n", "Error attempting to draw sprite (17) %s\n");
}

void CSprite::DrawPos(uint32_t colour, float frame, float x1, float y1, float x2, float y2, float x3, float y3,
                      float x4, float y4, float alpha) {
    if (!Drawable(this, frame)) return;
    if (NineSliceEnabled()) RuntimeError_Printf("%s", kNineSliceRefused);
    // Free corners are supported for page entries alone; a sprite that has just textures draws
    // nothing and reports nothing.
    if (m_ppEntries == nullptr) return;
    const FrameSource s = SourceOf(this, WrapFrame(Floor(frame)));
    if (s.skip) return;
    if (!GR_TPE_DrawPos(s.entry, colour, x1, y1, x2, y2, x3, y3, x4, y4, alpha))
        Console_Output("Error attempting to draw sprite (5) %s\n", m_pName != nullptr ? m_pName : "");
}

void CSprite::DrawSWFTiled(int32_t frame, bool htiled, bool vtiled, uint32_t colour, float x, float y, float xscale,
                           float yscale, float areaLeft, float areaTop, float areaWidth, float areaHeight, float alpha) {
    // A zero scale would make the tile size zero, and that size is a divisor below.
    if (xscale == 0.0f || yscale == 0.0f) return;
    const float tw = std::fabs(xscale) * static_cast<float>(m_width), th = std::fabs(yscale) * static_cast<float>(m_height);
    // These are the distances from a tile's left and top edges to its origin. A mirrored tile has
    // its origin measured from the other side: width 64, origin 16 and xscale -1 give -16 + 64 =
    // 48.
    float ox = static_cast<float>(m_xOrigin) * xscale, oy = static_cast<float>(m_yOrigin) * yscale;
    if (ox < 0.0f) ox += tw;
    if (oy < 0.0f) oy += th;
    // Brings an offset into the range from 0 up to, but not including, the tile size. With size
    // 64, -10 becomes 54 and 130 becomes 2. The outer fmod turns a sum of exactly 64, as for -64,
    // back into 0.
    const auto anchor = [](float a, float size) {
        if (size > 0.0f && (a < 0.0f || a >= size)) a = std::fmod(size + std::fmod(a, size), size);
        return a;
    };
    const float ax = anchor(x - areaLeft - ox, tw), ay = anchor(y - areaTop - oy, th);
    // The extra tile makes up for the first one starting before the area. For an area of 200 and
    // tiles of 64, ceil gives 4; if the first tile starts at -63, four would end at 193, and the
    // fifth closes the gap.
    const double columns = htiled ? std::ceil(areaWidth / tw) + 1.0 : 1.0;
    const double rows = vtiled ? std::ceil(areaHeight / th) + 1.0 : 1.0;
    // A NaN count (a zero-sized sprite) draws nothing.
    if (!(columns >= 1.0) || !(rows >= 1.0)) return;
    // This is where the first tile's origin goes, not its edge. It steps back one tile unless a
    // tile starts exactly on the area's edge. On an axis without tiling the given position is used
    // and the area has no effect.
    const float sx = htiled ? areaLeft + ox + ax - (ax > 0.0f ? tw : 0.0f) : x;
    const float sy = vtiled ? areaTop + oy + ay - (ay > 0.0f ? th : 0.0f) : y;
    // DrawSWF gets the scale as well, so it is given the unscaled origin; the scaled ox and oy
    // served to find the start.
    const auto ox0 = static_cast<float>(m_xOrigin), oy0 = static_cast<float>(m_yOrigin);
    // Each position is computed from the start by multiplication, so rounding errors do not add up
    // across many tiles.
    for (int64_t j = 0; j < static_cast<int64_t>(rows); ++j)
        for (int64_t i = 0; i < static_cast<int64_t>(columns); ++i)
            DrawSWF(frame, colour, ox0, oy0, sx + static_cast<float>(i) * tw, sy + static_cast<float>(j) * th, xscale,
                    yscale, 0, alpha);
}
