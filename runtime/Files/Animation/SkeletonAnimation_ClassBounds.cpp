// Skeleton bounds: the bounding-box polygons turned by the instance's angle,
// the queries on them, the precise collision tests of collision kind 3 and
// the slot hit test behind skeleton_find_slot.
//   ---- Rotation and queries
//   ---- Collision tests
//   ---- Slots at a point
#include "Animation/SkeletonAnimation_Class.h"

#include "Animation/SkeletonAnimation_Internal.h"
#include "Animation/SkeletonRuntime.h"
#include "Instance/Instance_Types.h"
#include "Sprite/Sprite_Class.h"

#include <algorithm>
#include <cmath>

// ---- Rotation and queries

void SkeletonBounds_Rotate(skel::SkeletonBounds* bounds, float angle, float cx, float cy) {
    // Turns every vertex in place about (cx, cy) and rebuilds the enclosing box. As the polygons
    // are overwritten, a second call turns them further, so it belongs after a fresh computation
    // of the bounds.
    if (!bounds) return;
    // Degrees to radians. An angle of 90 about the origin takes (10, 0) to (0, 10).
    const double phi = static_cast<double>(angle) * SkeletonDS::Pi / 180.0;
    const double c = std::cos(phi), s = std::sin(phi);
    bool first = true;
    for (std::vector<float>& polygon : bounds->polygons)
        for (size_t i = 0; i + 1 < polygon.size(); i += 2) {
            // Both differences are taken before either coordinate is written, since the new y
            // needs the old x as well.
            const double dx = polygon[i] - cx, dy = polygon[i + 1] - cy;
            polygon[i] = static_cast<float>(c * dx - s * dy + cx);
            polygon[i + 1] = static_cast<float>(s * dx + c * dy + cy);
            // The first vertex restarts the box, so no limit from before the turn survives.
            // Without a single vertex the box stays as it was.
            if (first) {
                bounds->minX = bounds->maxX = polygon[i];
                bounds->minY = bounds->maxY = polygon[i + 1];
                first = false;
            }
            bounds->minX = std::min(bounds->minX, polygon[i]), bounds->maxX = std::max(bounds->maxX, polygon[i]);
            bounds->minY = std::min(bounds->minY, polygon[i + 1]);
            bounds->maxY = std::max(bounds->maxY, polygon[i + 1]);
        }
}

bool CSkeletonInstance::GetMinMax(float* minX, float* minY, float* maxX, float* maxY) {
    // The bounds are refreshed before they are read. On a false return the four outputs are
    // untouched, so the caller must check the result first.
    if (!m_pSkeleton || !m_pBounds) return false;
    RefreshBounds();
    if (m_pBounds->polygons.empty()) return false;
    *minX = m_pBounds->minX, *minY = m_pBounds->minY, *maxX = m_pBounds->maxX, *maxY = m_pBounds->maxY;
    return true;
}

int32_t CSkeletonInstance::GetNumBounds() {
    // A missing skeleton or bounds counts as no polygons. The number is the upper limit for the
    // index of GetBounds.
    if (!m_pSkeleton || !m_pBounds) return 0;
    RefreshBounds();
    return static_cast<int32_t>(m_pBounds->polygons.size());
}

bool CSkeletonInstance::GetBounds(int32_t index, std::string* name, int32_t* count, std::vector<float>* coordinates) {
    // The negative test must come before the cast to size_t below, which would turn -1 into a huge
    // number.
    if (index < 0 || !m_pSkeleton || !m_pBounds) return false;
    RefreshBounds();
    if (static_cast<size_t>(index) >= m_pBounds->polygons.size()) return false;
    // Polygons and bounding boxes run in parallel, so the same index gives the outline and its
    // name. The outline is a flat x, y list: 8 floats are 4 vertices, and the count reports
    // vertices.
    const std::vector<float>& polygon = m_pBounds->polygons[static_cast<size_t>(index)];
    *name = m_pBounds->boundingBoxes[static_cast<size_t>(index)]->name;
    *count = static_cast<int32_t>(polygon.size() / 2);
    // Optional, for callers that want only the name and count. It is a copy, so a later refresh
    // does not alter it.
    if (coordinates) *coordinates = polygon;
    return true;
}

// ---- Collision tests

bool CSkeletonInstance::CollidePoint(float frame, float x, float y, float xscale, float yscale, float angle, float px,
                                     float py) {
    // As in the other collision tests, the skeleton is first posed with the frame and transform
    // passed in, and the query then runs on the resulting bounds. The earlier pose is not put back
    // afterwards.
    Update(nullptr, nullptr, frame, x, y, xscale, yscale, angle);
    return m_pBounds && m_pBounds->ContainsPoint(px, py);
}

bool CSkeletonInstance::CollideLine(float frame, float x, float y, float xscale, float yscale, float angle, float x1,
                                    float y1, float x2, float y2) {
    Update(nullptr, nullptr, frame, x, y, xscale, yscale, angle);
    return m_pBounds && m_pBounds->IntersectsSegment(x1, y1, x2, y2);
}

// The diagonal first, then the four sides; a polygon wholly inside touches none.
bool CSkeletonInstance::CollideRectangle(float frame, float x, float y, float xscale, float yscale, float angle,
                                         float x1, float y1, float x2, float y2) {
    Update(nullptr, nullptr, frame, x, y, xscale, yscale, angle);
    if (!m_pBounds) return false;
    // The diagonal finds some polygons that no side would: a small one round the middle of a
    // rectangle from (0, 0) to (10, 10) crosses none of the four sides but does meet the diagonal.
    const float segments[5][4] = {{x1, y1, x2, y2}, {x1, y1, x2, y1}, {x2, y1, x2, y2}, {x2, y2, x1, y2},
                                  {x1, y2, x1, y1}};
    for (const auto& s : segments)
        if (m_pBounds->IntersectsSegment(s[0], s[1], s[2], s[3])) return true;
    return false;
}

// The box holds left, top, right and bottom of the ellipse. The method walks the whole-number
// points where that box and the skeleton's bounds overlap, and reports a hit at the first one that
// passes the ellipse, polygon and grid tests in turn.
bool CSkeletonInstance::CollideEllipse(const float* box, float frame, float x, float y, float xscale, float yscale,
                                       float angle) {
    Update(nullptr, nullptr, frame, x, y, xscale, yscale, angle);
    if (!m_pBounds || m_pBounds->polygons.empty()) return false;
    const skel::SkeletonBounds& b = *m_pBounds;
    // Centre and half sizes: a box from 10 to 30 has its centre at 20 and a half width of 10.
    const float cx = (box[0] + box[2]) / 2, cy = (box[1] + box[3]) / 2;
    const float hw = (box[2] - box[0]) / 2, hh = (box[3] - box[1]) / 2;
    // How far the skeleton's origin lies from the left and top of its bounds.
    const float dx = m_pSkeleton->x - b.minX, dy = m_pSkeleton->y - b.minY;
    // The larger of the two left edges and the smaller of the two right edges limit the scan, both
    // ends included. If the boxes lie apart, the start usually exceeds the end and the loops do
    // not run.
    const int32_t i0 = static_cast<int32_t>(std::max(b.minX, box[0])), i1 = static_cast<int32_t>(std::min(b.maxX, box[2]));
    const int32_t j0 = static_cast<int32_t>(std::max(b.minY, box[1])), j1 = static_cast<int32_t>(std::min(b.maxY, box[3]));
    const bool plain = xscale == 1 && yscale == 1 && std::fabs(angle) < 0.0001f;
    const float theta = angle * -SkeletonDS::Pi / 180;
    const float c = std::cos(theta), s = std::sin(theta);
    const float w = b.maxX - b.minX, h = b.maxY - b.minY;
    for (int32_t i = i0; i <= i1; ++i)
        for (int32_t j = j0; j <= j1; ++j) {
            // The ellipse is tested with offsets from its centre, so the point is shifted first.
            if (!Ellipse_Holds(i - cx, j - cy, hw, hh)) continue;
            if (!b.ContainsPoint(static_cast<float>(i), static_cast<float>(j))) continue;
            if (plain) {
                const int32_t gi = i - static_cast<int32_t>(x - dx - 0.5f), gj = j - static_cast<int32_t>(y - dy - 0.5f);
                if (gi < 0 || gi >= w || gj < 0 || gj >= h) continue;
            } else {
                const float g = std::floor(dx + (c * (i - x) + s * (j - y)) / xscale);
                const float hh2 = std::floor(dy + (c * (j - y) - s * (i - x)) / yscale);
                if (g < 0 || g >= w || hh2 < 0 || hh2 >= h) continue;
            }
            return true;
        }
    return false;
}

bool CSkeletonInstance::CollideSkeleton(CSkeletonInstance* other, float frame, float x, float y, float xscale,
                                        float yscale, float angle, float otherFrame, float ox, float oy, float oxscale,
                                        float oyscale, float oangle) {
    if (!other) return false;
    // Both skeletons need posing before either set of bounds is read; each keeps its new pose
    // after the call.
    Update(nullptr, nullptr, frame, x, y, xscale, yscale, angle);
    other->Update(nullptr, nullptr, otherFrame, ox, oy, oxscale, oyscale, oangle);
    if (!m_pBounds || !other->m_pBounds) return false;
    // Each edge of the other skeleton's polygons is tested as a segment against this skeleton's
    // bounds, and the first contact ends the search.
    for (const std::vector<float>& polygon : other->m_pBounds->polygons) {
        const size_t n = polygon.size() / 2;
        if (polygon.size() < 2) continue;
        for (size_t k = 0; k < n; ++k) {
            // The remainder closes the outline: with 4 vertices, the edge from vertex 3 leads back
            // to vertex 0.
            const size_t next = (k + 1) % n;
            if (m_pBounds->IntersectsSegment(polygon[2 * k], polygon[2 * k + 1], polygon[2 * next],
                                             polygon[2 * next + 1]))
                return true;
        }
    }
    return false;
}

bool CSkeletonInstance::CollideMask(CSprite* otherSprite, const InstanceBBox& otherBox, int32_t otherFrame,
                                    float frame, float x, float y, float xscale, float yscale, float angle, float ox,
                                    float oy, float oxscale, float oyscale, float oangle) {
    // Tests this skeleton's polygons against another sprite's pixel mask. Points in the overlap of
    // the two boxes are carried back into the mask's own coordinates, and one point lying in both
    // shapes is enough.
    Update(nullptr, nullptr, frame, x, y, xscale, yscale, angle);
    if (!otherSprite || otherSprite->m_numb <= 0 || !m_pBounds) return false;
    const uint8_t* mask = otherSprite->GetMaskData(otherFrame);
    const skel::SkeletonBounds& b = *m_pBounds;
    // Only the overlap of the bounds and the other instance's box is scanned, cut down to whole
    // numbers.
    const int32_t i0 = static_cast<int32_t>(std::max(b.minX, otherBox.left));
    const int32_t i1 = static_cast<int32_t>(std::min(b.maxX, otherBox.right));
    const int32_t j0 = static_cast<int32_t>(std::max(b.minY, otherBox.top));
    const int32_t j1 = static_cast<int32_t>(std::min(b.maxY, otherBox.bottom));
    // The negated angle, used with the formulas below, undoes the other instance's rotation.
    const float theta = oangle * -SkeletonDS::Pi / 180;
    const float c = std::cos(theta), s = std::sin(theta);
    for (int32_t i = i0; i <= i1; ++i)
        for (int32_t j = j0; j <= j1; ++j) {
            // Room to mask: take off the other's position, turn back, divide by its scale, then
            // add the sprite's origin. With no rotation, position 100, scale 2 and origin 16, room
            // x 110 gives (110 - 100) / 2 + 16 = 21.
            const int32_t mx = static_cast<int32_t>((c * (i - ox) + s * (j - oy)) / oxscale + otherSprite->m_xOrigin);
            const int32_t my = static_cast<int32_t>((c * (j - oy) - s * (i - ox)) / oyscale + otherSprite->m_yOrigin);
            if (!otherSprite->TestMaskPixel(mx, my, mask)) continue;
            if (b.ContainsPoint(static_cast<float>(i), static_cast<float>(j))) return true;
        }
    return false;
}

// ---- Slots at a point

namespace {
// The sign tells on which side of the direction a the vector b lies: (1, 0) with (0, 1) gives 1,
// and with (0, -1) gives -1. The three hit tests below are built on it.
float Cross(float ax, float ay, float bx, float by) { return ax * by - ay * bx; }

// A hit needs the point on the positive side of all four edges. For the edge from (0, 0) to (10,
// 0), the point (5, 3) gives 30 and passes, while (5, -3) gives -30 and fails. A point exactly on
// an edge gives 0 and does not count.
bool RegionHit(const skel::Slot& slot, float px, float py) {
    float c[8];
    // Fills four corners as x, y pairs, starting at 0 with a step of 2. The cast relies on the
    // caller having checked the attachment's type.
    static_cast<const skel::RegionAttachment*>(slot.attachment)->ComputeWorldVertices(*slot.bone, c, 0, 2);
    for (int32_t k = 0; k < 4; ++k) {
        const int32_t n = (k + 1) % 4;
        if (!(Cross(c[2 * n] - c[2 * k], c[2 * n + 1] - c[2 * k + 1], px - c[2 * k], py - c[2 * k + 1]) > 0))
            return false;
    }
    return true;
}
}  // namespace

// Tests the mesh triangle by triangle, so holes and dents in its outline are respected. The slot
// must hold a mesh attachment, as the cast is not checked.
bool SkeletonMesh_HitTest(const skel::Slot& slot, float px, float py) {
    const auto* mesh = static_cast<const skel::MeshAttachment*>(slot.attachment);
    std::vector<float> v(static_cast<size_t>(mesh->worldVerticesLength));
    mesh->ComputeWorldVertices(slot, v.data());
    // Triangles are stored as runs of three vertex indices; the bound skips an incomplete run at
    // the end.
    for (size_t t = 0; t + 2 < mesh->triangles.size(); t += 3) {
        bool inside = true;
        for (size_t e = 0; e < 3 && inside; ++e) {
            // These are vertex numbers, so each is doubled to reach its x in the flat vertex list.
            // The third edge wraps back to the triangle's first corner.
            const size_t a = mesh->triangles[t + e], b = mesh->triangles[t + (e + 1) % 3];
            inside = Cross(v[2 * b] - v[2 * a], v[2 * b + 1] - v[2 * a + 1], px - v[2 * a], py - v[2 * a + 1]) > 0;
        }
        if (inside) return true;
    }
    return false;
}

// The point must lie on the negative side of every edge, the opposite sign to the region and mesh
// tests. The slot must hold a bounding-box attachment.
bool SkeletonBoundingBox_HitTest(const skel::Slot& slot, float px, float py) {
    const auto* box = static_cast<const skel::BoundingBoxAttachment*>(slot.attachment);
    std::vector<float> v(static_cast<size_t>(box->worldVerticesLength));
    box->ComputeWorldVertices(slot, v.data());
    const size_t n = v.size() / 2;
    // Without this an empty outline would run the loop zero times and count as a hit.
    if (n < 2) return false;
    for (size_t k = 0; k < n; ++k) {
        const size_t next = (k + 1) % n;
        if (!(Cross(v[2 * next] - v[2 * k], v[2 * next + 1] - v[2 * k + 1], px - v[2 * k], py - v[2 * k + 1]) < 0))
            return false;
    }
    return true;
}

void CSkeletonSprite::FindSlotsAtPoint(CInstance* instance, const char* animation, const char* skin, int32_t list,
                                       float frame, float x, float y, float xscale, float yscale, float angle,
                                       float px, float py) {
    {
        // The list is emptied at the start, so a search without hits leaves it empty. The lock
        // covers only this block and is not held while the skeleton is posed.
        DS_LockGuard lock;
        CDS_List* target = g_DSLists.At(list);
        if (!target) return;
        target->Clear();
    }
    // The y direction is a setting shared by all skeletons, so it is fixed before the pose is
    // computed.
    skel::SetYDown(true);
    CSkeletonInstance* state = instance ? instance->GetSkeletonAnimation() : nullptr;
    CSkeletonInstance* temporary = nullptr;
    // An instance with its own skeleton is searched in its own state, and an animation or skin
    // passed in stays set on it afterwards. Otherwise a temporary skeleton is made from this
    // sprite and deleted at the end.
    if (state) {
        if (animation) state->SetAnimationOnTrack(animation, 0, true, nullptr);
        if (skin) state->SetSkin(skin);
    } else {
        state = temporary = new CSkeletonInstance(this);
        temporary->SetAnimationOnTrack(animation, 0, true, nullptr);
        temporary->SetSkin(skin);
    }
    state->Update(instance, nullptr, frame, x, y, xscale, yscale, angle);
    // Borrowed pointers to the slots' names, not copies.
    std::vector<const char*> hits;
    if (state->m_pSkeleton) {
        // The attachments' world vertices are those of the pose before the
        // drawing turns it by the angle.
        const float qx = px, qy = py;
        // The draw order runs from back to front, so hits collect with the rearmost slot first.
        // Slots without an attachment, or with a type not listed in the switch, never count.
        for (const skel::Slot* slot : state->m_pSkeleton->drawOrder) {
            if (!slot->attachment) continue;
            bool hit = false;
            switch (slot->attachment->type) {
            case skel::ATTACHMENT_REGION: hit = RegionHit(*slot, qx, qy); break;
            case skel::ATTACHMENT_MESH: hit = SkeletonMesh_HitTest(*slot, qx, qy); break;
            case skel::ATTACHMENT_BOUNDING_BOX: hit = SkeletonBoundingBox_HitTest(*slot, qx, qy); break;
            default: break;
            }
            if (hit) hits.push_back(slot->data->name.c_str());
        }
    }
    {
        DS_LockGuard lock;
        // Looked up again because the lock was released in between and the list may be gone. Going
        // through the hits backwards puts the frontmost slot first in the list.
        if (CDS_List* target = g_DSLists.At(list))
            for (auto it = hits.rbegin(); it != hits.rend(); ++it) SkeletonDS::ListAddString(target, *it);
    }
    delete temporary;
}
