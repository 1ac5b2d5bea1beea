// Skeleton drawing: a posed skeleton's attachments as triangles in the vertex
// batch, turned about the skeleton's position by the angle, coloured by the
// product of draw, skeleton, slot and attachment colours; the dark colour
// through the tint uniform; slot blend modes when enabled; clipping; and the
// bounds as lines.
//   ---- Entry points
//   ---- Skeleton triangles
//   ---- Bounds lines
#include "Animation/SkeletonAnimation_Class.h"

#include "Animation/SkeletonAnimation_Internal.h"
#include "Animation/SkeletonRuntime.h"
#include "Graphics/Graphics_Draw.h"
#include "Graphics/Graphics_Texture.h"
#include "Graphics_API/CommonOpenGL/Graphics_FunctionsM.h"
#include "Graphics_API/CommonOpenGL/TexturesM.h"
#include "Graphics_API/CommonOpenGL/VertexBatch.h"
#include "Instance/Instance_Types.h"
#include "Base/Run_Main.h"
#include "Shader/Shader_Main.h"
#include "Sprite/Sprite_Class.h"

#include <cmath>
#include <cstring>

// Poses a skeleton for one draw call and writes its slots, in draw order, as plain triangles into
// the shared vertex batch. The entry points differ in whose CSkeletonInstance they use: the
// current instance's, a given instance's, or a temporary one that lives for the call. They run its
// Update first, because DrawSkeleton and DrawBounds only read the pose and bounds that Update
// leaves behind. The tint cache and the scratch vertices are shared by all sprites, while the
// clipper belongs to the sprite and is made at the first clipping attachment.
bool g_SkeletonBlendModes = false;

namespace {
// The shader last seen, its tint uniform and the values last uploaded.
struct TintCache {
    CShader* shader = nullptr;
    // Stays -1 while there is no shader or the shader lacks the uniform; DrawSkeleton then skips
    // the tint altogether.
    int32_t handle = -1;
    float values[4] = {0, 0, 0, 0};
};
TintCache s_tint;
// World positions of one attachment, grown to the largest met.
std::vector<float> s_scratch;
// Two triangles that share the diagonal from corner 0 to corner 2, in the corner order
// ComputeWorldVertices writes.
const uint16_t kQuadTriangles[6] = {0, 1, 2, 2, 3, 0};

struct BlendPair {
    uint32_t source, destination;
};
// By slot blend mode: straight alpha, premultiplied alpha.
constexpr BlendPair kBlendStraight[4] = {{5, 6}, {5, 2}, {9, 6}, {2, 4}};
// Differs from the straight table only in modes 0 and 1, where the source factor is 2 in place of
// 5.
constexpr BlendPair kBlendPremultiplied[4] = {{2, 6}, {2, 2}, {9, 6}, {2, 4}};
// Used for a mode outside 0 to 3, whether or not the sprite is premultiplied.
constexpr BlendPair kBlendOther = {5, 6};

// Truncates rather than rounds, so 0.5 gives 127 and 1.0 gives 255. The mask keeps the result
// within its own byte when the four channels are shifted together, and the step through int32_t
// keeps small negative values defined.
uint32_t Channel(float value) { return static_cast<uint32_t>(static_cast<int32_t>(value * 255.0f)) & 0xFF; }
}  // namespace

// ---- Entry points

void CSkeletonSprite::Draw(uint32_t colour, CSprite* sprite, float frame, float x, float y, float xscale, float yscale,
                           float angle, float alpha) {
    // The state comes from the instance being drawn, not from this sprite. Without one, DrawNamed
    // poses a temporary state with the default animation and skin.
    CInstance* instance = g_pCurrentSkeletonInstance;
    CSkeletonInstance* state = instance ? instance->GetSkeletonAnimation() : nullptr;
    if (!state) {
        DrawNamed(nullptr, nullptr, colour, nullptr, sprite, frame, x, y, xscale, yscale, angle, alpha);
        return;
    }
    skel::SetYDown(true);
    // Passing the instance makes Update raise the animation update event even when the pose is
    // unchanged, and world transforms are refreshed after that event, so bones a script moves
    // there show in the triangles below.
    state->Update(instance, sprite, frame, x, y, xscale, yscale, angle);
    if (!state->m_pSkeleton) return;
    DrawSkeleton(state->m_pSkeleton, colour, alpha, angle, state->m_pSkeleton->x, state->m_pSkeleton->y);
    if (state->m_drawCollision) DrawBounds(state->m_pBounds);
}

// Draws with the instance's own state when it has one, and the animation, skin and position set
// here then stay on that instance. Otherwise a temporary state built from this sprite is used and
// deleted at the end.
void CSkeletonSprite::DrawNamed(const char* animation, const char* skin, uint32_t colour, CInstance* instance,
                                CSprite* sprite, float frame, float x, float y, float xscale, float yscale,
                                float angle, float alpha) {
    skel::SetYDown(true);
    CSkeletonInstance* own = instance ? instance->GetSkeletonAnimation() : nullptr;
    CSkeletonInstance* state = own ? own : new CSkeletonInstance(this);
    const skel::Animation* before = state->m_pCurrentAnimation;
    if (animation) {
        // Set only when the name differs, because setting the same animation again would restart
        // it.
        if (state->GetAnimationName(0) != animation) state->SetAnimationOnTrack(animation, 0, true, nullptr);
    } else {
        // A null name stands for the first animation in the data, and it is set anew on each call
        // without the name test above.
        state->SetAnimationOnTrack(nullptr, 0, true, nullptr);
    }
    if (skin) {
        if (state->GetSkinName() != skin) state->SetSkin(skin);
    } else {
        state->SetSkin(nullptr);
    }
    // SetAnimationOnTrack marks the state dirty only when the new animation starts without a mix.
    // Comparing the pointers catches the mixed case too, so Update applies the change even if
    // frame and position are the same.
    if (state->m_pCurrentAnimation != before) state->m_dirty = 1;
    // With a null instance Update raises no animation update event and looks up no sprite, so the
    // frame rate comes from the sprite passed in.
    state->Update(nullptr, sprite, frame, x, y, xscale, yscale, angle);
    if (state->m_pSkeleton)
        DrawSkeleton(state->m_pSkeleton, colour, alpha, angle, state->m_pSkeleton->x, state->m_pSkeleton->y);
    if (state != own) delete state;
}

// Takes a time in seconds and turns it into the nearest whole frame, since Update works in frames.
void CSkeletonSprite::DrawTime(const char* animation, const char* skin, uint32_t colour, float time, float x, float y,
                               float xscale, float yscale, float angle, float alpha) {
    skel::SetYDown(true);
    CSkeletonInstance state(this);
    state.SetAnimationOnTrack(animation, 0, true, nullptr);
    if (skin) state.SetSkin(skin);
    else state.SetSkin(nullptr);
    const float n = state.GetTrackFrame(0, nullptr);
    const double duration = state.m_pCurrentAnimation ? state.m_pCurrentAnimation->duration : 0.0;
    // For a 2 second animation at 30 frames per second n is 60, so a time of 0.51 gives 15.3 and
    // rounds to frame 15. A duration of zero gives frame 0 and avoids the division.
    const float frame = duration > 0 ? static_cast<float>(std::floor(n * time / duration + 0.5)) : 0.0f;
    state.Update(nullptr, nullptr, frame, x, y, xscale, yscale, angle);
    if (state.m_pSkeleton) DrawSkeleton(state.m_pSkeleton, colour, alpha, angle, state.m_pSkeleton->x, state.m_pSkeleton->y);
}

// Poses a copy, so the source keeps its own animation, skin and frame.
void CSkeletonSprite::DrawInstanceCopy(CSkeletonInstance* source, const char* animation, const char* skin,
                                       uint32_t colour, float frame, float x, float y, float xscale, float yscale,
                                       float angle, float alpha) {
    if (!source) return;
    skel::SetYDown(true);
    CSkeletonInstance copy(nullptr);
    copy.CopyFrom(source);
    copy.SetAnimationOnTrack(animation, 0, true, nullptr);
    // Here a null skin keeps the one CopyFrom took over, where DrawNamed and DrawTime would go
    // back to the default skin.
    if (skin) copy.SetSkin(skin);
    copy.Update(nullptr, nullptr, frame, x, y, xscale, yscale, angle);
    if (!copy.m_pSkeleton) return;
    // Has to follow SetSkin, which puts the slots back to their setup pose, and Update, which
    // applies the animation; either could replace the attachments set here. Slots that are empty
    // in the source are emptied in the copy as well.
    if (source->m_pSkeleton)
        for (const skel::Slot& slot : source->m_pSkeleton->slots)
            copy.SetAttachment(slot.data->name.c_str(), slot.attachment ? slot.attachment->name.c_str() : nullptr,
                               true);
    DrawSkeleton(copy.m_pSkeleton, colour, alpha, angle, copy.m_pSkeleton->x, copy.m_pSkeleton->y);
}

void CSkeletonSprite::DrawCollision(const char* animation, CSprite* sprite, float frame, float x, float y,
                                    float xscale, float yscale, float angle) {
    skel::SetYDown(true);
    CSkeletonInstance state(this);
    state.SetAnimationOnTrack(animation, 0, true, nullptr);
    state.Update(nullptr, sprite, frame, x, y, xscale, yscale, angle);
    // The bounds are null when the sprite has no skeleton data, which DrawBounds accepts.
    DrawBounds(state.m_pBounds);
}

// ---- Skeleton triangles

void CSkeletonSprite::DrawSkeleton(skel::Skeleton* skeleton, uint32_t colour, float alpha, float angle, float cx,
                                   float cy) {
    uint32_t saved[4] = {};
    static constexpr int32_t kBlendStates[4] = {RS_SRCBLEND, RS_DESTBLEND, RS_SRCBLENDALPHA, RS_DESTBLENDALPHA};
    if (g_SkeletonBlendModes)
        for (int32_t i = 0; i < 4; ++i) saved[i] = g_RenderStates.GetRenderState(kBlendStates[i]);
    const skel::Color defaultDark{0, 0, 0, 0};
    CShader* shader = Shader_GetPending();
    bool shaderChanged = false;
    // A handle belongs to one shader, so it is looked up again only when the pending shader
    // changes. The flag then forces one upload even if the tint equals the cached values, which
    // went to the previous shader.
    if (shader != s_tint.shader) {
        s_tint.shader = shader;
        s_tint.handle = shader ? Shader_GetUniform(shader, "zk_SpineTintBlackColour") : -1;
        shaderChanged = true;
    }
    if (!skeleton->slots.empty()) {
        const float red = (colour & 0xFF) / 255.0f, green = (colour >> 8 & 0xFF) / 255.0f;
        const float blue = (colour >> 16 & 0xFF) / 255.0f;
        // Degrees to radians with the sign turned, for y growing downwards: an angle of 90 gives c
        // = 0 and s = -1, so a point one unit right of the centre ends up one unit above it.
        const double theta = static_cast<double>(angle) * SkeletonDS::Pi / -180.0;
        const float c = static_cast<float>(std::cos(theta)), s = static_cast<float>(std::sin(theta));
        const float depth = GR_Depth;
        for (skel::Slot* slot : skeleton->drawOrder) {
            skel::Attachment* attachment = slot->attachment;
            if (!attachment) {
                // A clip may end at this slot even though it has nothing to draw; without this
                // call the clip would run on into later slots.
                if (m_pClipper) m_pClipper->ClipEnd(*slot);
                continue;
            }
            if (g_SkeletonBlendModes) {
                const int32_t mode = slot->data->blendMode;
                const BlendPair pair = mode >= 0 && mode < 4
                                           ? (m_premultiplied ? kBlendPremultiplied[mode] : kBlendStraight[mode])
                                           : kBlendOther;
                g_RenderStates.SetRenderState(RS_SRCBLEND, pair.source);
                g_RenderStates.SetRenderState(RS_DESTBLEND, pair.destination);
                g_RenderStates.SetRenderState(RS_SRCBLENDALPHA, pair.source);
                g_RenderStates.SetRenderState(RS_DESTBLENDALPHA, pair.destination);
            }
            skel::Color attachmentColour;
            if (attachment->type == skel::ATTACHMENT_REGION)
                attachmentColour = static_cast<skel::RegionAttachment*>(attachment)->color;
            else if (attachment->type == skel::ATTACHMENT_MESH)
                attachmentColour = static_cast<skel::MeshAttachment*>(attachment)->color;
            if (s_tint.shader && s_tint.handle != -1) {
                const skel::Color& dark = slot->hasDarkColor ? slot->darkColor : defaultDark;
                const float tint[4] = {red * dark.r, green * dark.g, blue * dark.b, alpha};
                if (shaderChanged || std::memcmp(tint, s_tint.values, sizeof tint) != 0) {
                    // Triangles already in the batch belong to the old tint, so they must be drawn
                    // before the uniform changes.
                    VertexBatch_Flush();
                    std::memcpy(s_tint.values, tint, sizeof tint);
                    Shader_SetUniformFArray(s_tint.handle, 4, tint);
                }
                shaderChanged = false;
            }
            // A clipping attachment draws nothing itself; it opens a clip that applies to the
            // slots after it in draw order.
            if (attachment->type == skel::ATTACHMENT_CLIPPING) {
                if (!m_pClipper) m_pClipper = new skel::SkeletonClipping();
                m_pClipper->ClipStart(*slot, static_cast<skel::ClippingAttachment*>(attachment));
                continue;
            }
            const float* uvs = nullptr;
            const uint16_t* triangles = nullptr;
            // Attachment types other than region and mesh leave these at zero, so they draw
            // nothing but still reach ClipEnd below.
            int32_t indexCount = 0, vertexFloats = 0;
            skel::AtlasRegion* region = nullptr;
            if (attachment->type == skel::ATTACHMENT_REGION) {
                auto* r = static_cast<skel::RegionAttachment*>(attachment);
                if (s_scratch.size() < 8) s_scratch.resize(8);
                r->ComputeWorldVertices(*slot->bone, s_scratch.data(), 0, 2);
                uvs = r->uvs;
                triangles = kQuadTriangles;
                indexCount = 6;
                vertexFloats = 8;
                region = r->region;
            } else if (attachment->type == skel::ATTACHMENT_MESH) {
                auto* m = static_cast<skel::MeshAttachment*>(attachment);
                // Doubles from 8 until the mesh fits, so 50 floats ask for 64. The buffer never
                // shrinks, which spares an allocation for later attachments.
                size_t need = 8;
                while (need < static_cast<size_t>(m->worldVerticesLength)) need *= 2;
                if (s_scratch.size() < need) s_scratch.resize(need);
                m->ComputeWorldVertices(*slot, s_scratch.data());
                uvs = m->uvs.data();
                triangles = m->triangles.data();
                indexCount = static_cast<int32_t>(m->triangles.size());
                vertexFloats = m->worldVerticesLength;
                region = m->region;
            }
            // Taken only after the resizing above, which may move the buffer.
            const float* vertices = s_scratch.data();
            const SkeletonPageTexture* page =
                region && region->page ? static_cast<SkeletonPageTexture*>(region->page->rendererObject) : nullptr;
            TexturePage* texture = page ? Texture_Get(page->Texture(), false, false, false, true) : nullptr;
            // The clipper returns its own vertices, coordinates and indices. All of them must be
            // swapped together, as the new indices refer to the clipped vertices; an attachment
            // clipped away entirely leaves zero counts and is not drawn.
            if (m_pClipper && m_pClipper->IsClipping() && indexCount > 0) {
                m_pClipper->ClipTriangles(vertices, triangles, indexCount, uvs);
                vertices = m_pClipper->clippedVertices.data();
                uvs = m_pClipper->clippedUVs.data();
                triangles = m_pClipper->clippedTriangles.data();
                vertexFloats = static_cast<int32_t>(m_pClipper->clippedVertices.size());
                indexCount = static_cast<int32_t>(m_pClipper->clippedTriangles.size());
            }
            if (vertexFloats >= 2 && indexCount > 0 && texture && texture->texture) {
                // Red goes in the lowest byte and alpha in the highest, the same order in which
                // the draw colour was unpacked.
                const uint32_t word =
                    Channel(red * (attachmentColour.r * (skeleton->color.r * slot->color.r))) |
                    Channel(green * (attachmentColour.g * (skeleton->color.g * slot->color.g))) << 8 |
                    Channel(blue * (attachmentColour.b * (skeleton->color.b * slot->color.b))) << 16 |
                    Channel(attachmentColour.a * (skeleton->color.a * slot->color.a) * alpha) << 24;
                // Atlas coordinates to the texture's: a page entry's rectangle,
                // or the page itself on a texture that may be larger.
                float u0 = 0, v0 = 0, us = 1, vs = 1;
                // For an entry at x 256 and 512 wide on a texture 1024 wide, u0 is 0.25 and us is
                // 0.5, so an atlas u of 0.5 becomes 0.5.
                if (page->pageEntry) {
                    u0 = page->pageEntry->x * texture->texelWidth;
                    v0 = page->pageEntry->y * texture->texelHeight;
                    us = page->pageEntry->width * texture->texelWidth;
                    vs = page->pageEntry->height * texture->texelHeight;
                } else {
                    us = texture->width * texture->texelWidth;
                    vs = texture->height * texture->texelHeight;
                }
                // Rounded down to a multiple of three so that no triangle is split between two
                // allocations: a limit of 1000 gives 999, and 2001 indices go out as 999, 999 and
                // 3.
                const int32_t maxVerts = VertexBatch_MaxVerts() / 3 * 3;
                for (int32_t start = 0; start < indexCount; start += maxVerts) {
                    const int32_t n = std::min(indexCount - start, maxVerts);
                    auto* out = static_cast<Vertex24*>(
                        VertexBatch_Alloc(PRIM_TRIANGLELIST, texture->texture, kLayoutTextured, n));
                    // The vertices are written out per index, so a corner shared by two triangles
                    // is repeated; a region's four corners become six vertices.
                    for (int32_t k = 0; k < n; ++k) {
                        const uint16_t i = triangles[start + k];
                        // The skeleton is posed without the angle, so the turn about its position
                        // happens here, on the finished world vertices.
                        const float wx = vertices[2 * i] - cx, wy = vertices[2 * i + 1] - cy;
                        out[k] = Vertex24{c * wx - s * wy + cx, s * wx + c * wy + cy, depth, word,
                                          u0 + uvs[2 * i] * us, v0 + uvs[2 * i + 1] * vs};
                    }
                }
            }
            // Comes after the triangles, so the slot at which a clip ends is still clipped itself.
            if (m_pClipper) m_pClipper->ClipEnd(*slot);
        }
        // Closes a clip whose end slot never came up in the draw order, so that it cannot carry
        // over into the next skeleton drawn with this sprite.
        if (m_pClipper) m_pClipper->ClipEnd();
    }
    if (g_SkeletonBlendModes)
        for (int32_t i = 0; i < 4; ++i) g_RenderStates.SetRenderState(kBlendStates[i], saved[i]);
}

// ---- Bounds lines

void CSkeletonSprite::DrawBounds(const skel::SkeletonBounds* bounds) {
    if (!bounds) return;
    // The lines use the current draw colour, not the colour passed to the entry points.
    const uint32_t colour = GR_Draw_GetColour();
    // A shader set by the script takes textured vertices: under one, each
    // line is two of them on the white texture (u, v 0) at the current depth.
    const bool shader = Shader_GetPending() != nullptr;
    const auto line = [&](float ax, float ay, float bx, float by) {
        if (!shader) {
            GR_Draw_Line(ax, ay, bx, by, colour, colour);
            return;
        }
        auto* v = static_cast<Vertex24*>(VertexBatch_Alloc(PRIM_LINELIST, Graphics::WhiteTexture(), kLayoutTextured, 2));
        v[0] = Vertex24{ax, ay, GR_Depth, colour, 0.0f, 0.0f};
        v[1] = Vertex24{bx, by, GR_Depth, colour, 0.0f, 0.0f};
    };
    // The box around all the polygons is drawn first, then each polygon's own outline.
    const float x0 = bounds->minX, y0 = bounds->minY, x1 = bounds->maxX, y1 = bounds->maxY;
    line(x0, y0, x0, y1);
    line(x0, y1, x1, y1);
    line(x1, y1, x1, y0);
    line(x1, y0, x0, y0);
    for (const std::vector<float>& p : bounds->polygons) {
        const size_t n = p.size() / 2;
        for (size_t k = 0; k < n; ++k) {
            // The remainder joins the last point to the first: with four points, k = 3 leads back
            // to 0.
            const size_t next = (k + 1) % n;
            line(p[2 * k], p[2 * k + 1], p[2 * next], p[2 * next + 1]);
        }
    }
}
