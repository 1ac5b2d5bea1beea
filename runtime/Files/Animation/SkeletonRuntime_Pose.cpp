// The skeleton runtime's poses: data look-ups, skins, bones and their world
// transforms, slots, and the world vertices of attachments.
//   ---- Data and skins
//   ---- Bones
//   ---- Skeleton
//   ---- Attachments
#include "Animation/SkeletonRuntime.h"

#include <cmath>

namespace skel {

namespace {
// One flag for every skeleton. UpdateWorldTransform reads it on each run, so a change shows in
// world transforms only after the next update.
bool s_yDown = false;
constexpr float DegRad = 3.1415927f / 180.0f;
constexpr float RadDeg = 180.0f / 3.1415927f;
float CosDeg(float degrees) { return std::cos(degrees * DegRad); }
float SinDeg(float degrees) { return std::sin(degrees * DegRad); }

// Linear search giving the first match, or null when no item has the name. The list keeps
// ownership, so the pointer holds only as long as the item stays in the list.
template <typename T>
T* FindNamed(const std::vector<std::unique_ptr<T>>& list, const std::string& name) {
    for (const auto& item : list)
        if (item->name == name) return item.get();
    return nullptr;
}
}  // namespace

void SetYDown(bool yDown) { s_yDown = yDown; }
bool GetYDown() { return s_yDown; }

// ---- Data and skins

BoneData* SkeletonData::FindBone(const std::string& name) const { return FindNamed(bones, name); }
SlotData* SkeletonData::FindSlot(const std::string& name) const { return FindNamed(slots, name); }
Skin* SkeletonData::FindSkin(const std::string& name) const { return FindNamed(skins, name); }
Animation* SkeletonData::FindAnimation(const std::string& name) const { return FindNamed(animations, name); }
EventData* SkeletonData::FindEvent(const std::string& name) const { return FindNamed(events, name); }

// Keeps at most one entry per slot and name: a second call for the same pair replaces the
// attachment in place, since an added duplicate would never be reached by GetAttachment, which
// stops at the first match.
void Skin::SetAttachment(int32_t slotIndex, const std::string& name, Attachment* attachment) {
    for (Entry& entry : entries)
        if (entry.slotIndex == slotIndex && entry.name == name) {
            entry.attachment = attachment;
            return;
        }
    entries.push_back({slotIndex, name, attachment});
}

Attachment* Skin::GetAttachment(int32_t slotIndex, const std::string& name) const {
    for (const Entry& entry : entries)
        if (entry.slotIndex == slotIndex && entry.name == name) return entry.attachment;
    return nullptr;
}

// Where both skins have an entry for the same slot and name, the one from other wins.
void Skin::AddSkin(const Skin& other) {
    for (const Entry& entry : other.entries) SetAttachment(entry.slotIndex, entry.name, entry.attachment);
}

// ---- Bones

void Bone::SetToSetupPose() {
    // Resets the local values alone; a to d, worldX and worldY stay stale until
    // Skeleton::UpdateWorldTransform runs.
    x = data->x, y = data->y, rotation = data->rotation;
    scaleX = data->scaleX, scaleY = data->scaleY, shearX = data->shearX, shearY = data->shearY;
}

// The bone's x axis in the world is the column (a, c) and its y axis is (b, d). Angles come back
// in degrees from -180 to 180; the scales are the lengths of the same columns, so a mirrored bone
// still reports positive scales.
float Bone::WorldRotationX() const { return std::atan2(c, a) * RadDeg; }
float Bone::WorldRotationY() const { return std::atan2(d, b) * RadDeg; }
float Bone::WorldScaleX() const { return std::sqrt(a * a + c * c); }
float Bone::WorldScaleY() const { return std::sqrt(b * b + d * d); }

void Bone::WorldToLocal(float wx, float wy, float* localX, float* localY) const {
    // Inverts the 2x2 matrix by its determinant. With a = d = 2, b = c = 0 and the bone at (10,
    // 0), the world point (14, 6) gives dx 4, dy 6, det 4, and so local (2, 3).
    const float det = a * d - b * c;
    // A bone scaled to nothing has no inverse; the zero here makes the result (0, 0) instead of a
    // division by zero.
    const float inv = det != 0 ? 1.0f / det : 0.0f;
    const float dx = wx - worldX, dy = wy - worldY;
    *localX = (dx * d - dy * b) * inv;
    *localY = (dy * a - dx * c) * inv;
}

// ---- Skeleton

Skeleton::Skeleton(SkeletonData* skeletonData) : data(skeletonData) {
    // Sized once, before any address is taken: parent, slot.bone and drawOrder point into these
    // vectors, so adding or removing elements later would leave them dangling.
    bones.resize(data->bones.size());
    for (size_t i = 0; i < bones.size(); ++i) {
        bones[i].data = data->bones[i].get();
        // The data's parent pointer leads to BoneData, not to this skeleton's Bone, so it is
        // translated through the index, which must equal the bone's place in data->bones.
        bones[i].parent = data->bones[i]->parent ? &bones[static_cast<size_t>(data->bones[i]->parent->index)] : nullptr;
        bones[i].SetToSetupPose();
    }
    slots.resize(data->slots.size());
    for (size_t i = 0; i < slots.size(); ++i) {
        slots[i].data = data->slots[i].get();
        slots[i].bone = &bones[static_cast<size_t>(data->slots[i]->boneData->index)];
        // Weighted vertices name bones by index, so a slot needs the whole list and not just its
        // own bone.
        slots[i].skeletonBones = &bones;
    }
    // Needs slot.data set for each slot, so it comes after the loop.
    SetSlotsToSetupPose();
}

void Skeleton::SetBonesToSetupPose() {
    for (Bone& bone : bones) bone.SetToSetupPose();
}

void Skeleton::SetSlotsToSetupPose() {
    // The setup draw order is the order of the slots themselves; the list is rebuilt because an
    // animation may have rearranged it.
    drawOrder.clear();
    for (Slot& slot : slots) {
        drawOrder.push_back(&slot);
        slot.color = slot.data->color;
        slot.hasDarkColor = slot.data->hasDarkColor;
        slot.darkColor = slot.data->darkColor;
        // The name is resolved through the current skin and then the default one, so the same
        // setup pose can show different attachments after a skin change. A name found in neither
        // leaves the slot empty.
        slot.attachment = slot.data->attachmentName.empty() ? nullptr
                                                            : GetAttachment(slot.data->index, slot.data->attachmentName);
    }
}

// Bones come parents first (the reader sees to it), so one pass in order
// finds every parent's transform done.
void Skeleton::UpdateWorldTransform() {
    // Flipping the y scale at the root is enough to turn the whole skeleton, since each child
    // multiplies its parent's matrix.
    const float sx = scaleX, sy = s_yDown ? -scaleY : scaleY;
    for (Bone& bone : bones) {
        float pa, pb, pc, pd, px, py;
        if (bone.parent) {
            pa = bone.parent->a, pb = bone.parent->b, pc = bone.parent->c, pd = bone.parent->d;
            px = bone.parent->worldX, py = bone.parent->worldY;
        } else {
            // A bone without a parent hangs from the skeleton itself: its scale forms the matrix
            // and its x and y the origin.
            pa = sx, pb = 0, pc = 0, pd = sy, px = x, py = y;
        }
        bone.appliedRotation = bone.rotation;
        // The y axis stands 90 degrees ahead of the x axis unless shear pulls them apart. A root
        // bone turned by 90 with scales of 1 and no shear gets a = 0, b = -1, c = 1, d = 0 with y
        // up.
        const float rotationY = bone.rotation + 90 + bone.shearY;
        const float la = CosDeg(bone.rotation + bone.shearX) * bone.scaleX;
        const float lb = CosDeg(rotationY) * bone.scaleY;
        const float lc = SinDeg(bone.rotation + bone.shearX) * bone.scaleX;
        const float ld = SinDeg(rotationY) * bone.scaleY;
        // The position uses the parent's matrix alone; the bone's own rotation and scale affect
        // its children and attachments, not its own origin.
        bone.worldX = pa * bone.x + pb * bone.y + px;
        bone.worldY = pc * bone.x + pd * bone.y + py;
        bone.a = pa * la + pb * lc;
        bone.b = pa * lb + pb * ld;
        bone.c = pc * la + pd * lc;
        bone.d = pc * lb + pd * ld;
    }
}

Bone* Skeleton::FindBone(const std::string& name) {
    for (Bone& bone : bones)
        if (bone.data->name == name) return &bone;
    return nullptr;
}

Slot* Skeleton::FindSlot(const std::string& name) {
    for (Slot& slot : slots)
        if (slot.data->name == name) return &slot;
    return nullptr;
}

Attachment* Skeleton::GetAttachment(int32_t slotIndex, const std::string& name) const {
    // The current skin comes first and the default skin fills its gaps, so a skin need hold only
    // what differs from the default.
    if (skin)
        if (Attachment* found = skin->GetAttachment(slotIndex, name)) return found;
    return data->defaultSkin ? data->defaultSkin->GetAttachment(slotIndex, name) : nullptr;
}

bool Skeleton::SetSkinByName(const std::string& name) {
    Skin* found = data->FindSkin(name);
    // An unknown name leaves the current skin and the slots as they were.
    if (!found) return false;
    SetSkin(found);
    return true;
}

// Passing null clears the skin but leaves the slots showing what they show. SetSlotsToSetupPose
// afterwards resolves them afresh.
void Skeleton::SetSkin(Skin* newSkin) {
    if (newSkin == skin) return;
    if (newSkin) {
        if (skin) {
            // Slots showing an attachment of the old skin show the new skin's of that name.
            for (Slot& slot : slots) {
                // A slot that shows nothing stays that way; a skin change does not bring back a
                // hidden attachment.
                if (!slot.attachment) continue;
                for (const Skin::Entry& entry : skin->entries)
                    if (entry.slotIndex == slot.data->index && entry.attachment == slot.attachment) {
                        // If the new skin has nothing under that name, the slot keeps the old
                        // skin's attachment.
                        if (Attachment* swap = newSkin->GetAttachment(entry.slotIndex, entry.name))
                            slot.attachment = swap;
                        break;
                    }
            }
        } else {
            // With no earlier skin to match against, the setup attachment names are looked up
            // instead, and a match replaces whatever the slot shows at the moment.
            for (Slot& slot : slots)
                if (!slot.data->attachmentName.empty())
                    if (Attachment* a = newSkin->GetAttachment(slot.data->index, slot.data->attachmentName))
                        slot.attachment = a;
        }
    }
    // Assigned last, because the loop above still reads the old skin's entries.
    skin = newSkin;
}

// ---- Attachments

void RegionAttachment::SetUVs(float u, float v, float u2, float v2, bool rotate) {
    // The corner order must match offset in UpdateOffset. A rotated region lies on its page a
    // quarter turn round, so each corner takes the page corner next to it.
    if (rotate) {
        uvs[0] = u2, uvs[1] = v2;  // bottom-left
        uvs[2] = u, uvs[3] = v2;   // upper-left
        uvs[4] = u, uvs[5] = v;    // upper-right
        uvs[6] = u2, uvs[7] = v;   // bottom-right
    } else {
        uvs[0] = u, uvs[1] = v2;
        uvs[2] = u, uvs[3] = v;
        uvs[4] = u2, uvs[5] = v;
        uvs[6] = u2, uvs[7] = v2;
    }
}

// Must run again after a change to size, scale, rotation, position or region, since
// ComputeWorldVertices reads just the stored corners.
void RegionAttachment::UpdateOffset() {
    float regionW = width, regionH = height, origW = width, origH = height, offX = 0, offY = 0;
    if (region && region->originalWidth > 0 && region->originalHeight > 0) {
        regionW = static_cast<float>(region->width), regionH = static_cast<float>(region->height);
        origW = static_cast<float>(region->originalWidth), origH = static_cast<float>(region->originalHeight);
        offX = region->offsetX, offY = region->offsetY;
    }
    // Trimmed borders are put back by measuring in original pixels. Width 100, original width 50,
    // region width 40, offsetX 5 and scaleX 1 give a factor of 2, localX = -50 + 10 = -40 and
    // localX2 = -40 + 80 = 40.
    const float regionScaleX = origW != 0 ? width / origW * scaleX : 0;
    const float regionScaleY = origH != 0 ? height / origH * scaleY : 0;
    const float localX = -width / 2 * scaleX + offX * regionScaleX;
    const float localY = -height / 2 * scaleY + offY * regionScaleY;
    const float localX2 = localX + regionW * regionScaleX;
    const float localY2 = localY + regionH * regionScaleY;
    const float cosine = CosDeg(rotation), sine = SinDeg(rotation);
    const float lxc = localX * cosine + x, lxs = localX * sine;
    const float lyc = localY * cosine + y, lys = localY * sine;
    const float lx2c = localX2 * cosine + x, lx2s = localX2 * sine;
    const float ly2c = localY2 * cosine + y, ly2s = localY2 * sine;
    offset[0] = lxc - lys, offset[1] = lyc + lxs;      // bottom-left
    offset[2] = lxc - ly2s, offset[3] = ly2c + lxs;    // upper-left
    offset[4] = lx2c - ly2s, offset[5] = ly2c + lx2s;  // upper-right
    offset[6] = lx2c - lys, offset[7] = lyc + lx2s;    // bottom-right
}

// Writes x and y at start, start + stride and so on, leaving the floats between them alone. With
// stride 8 the corners land at 0, 8, 16 and 24, so other vertex data can be interleaved.
void RegionAttachment::ComputeWorldVertices(const Bone& bone, float* out, int32_t start, int32_t stride) const {
    for (int32_t corner = 0; corner < 4; ++corner) {
        const float ox = offset[2 * corner], oy = offset[2 * corner + 1];
        out[start + corner * stride] = ox * bone.a + oy * bone.b + bone.worldX;
        out[start + corner * stride + 1] = ox * bone.c + oy * bone.d + bone.worldY;
    }
}

void VertexAttachment::ComputeWorldVertices(const Slot& slot, float* out) const {
    if (bones.empty()) {
        const Bone& bone = *slot.bone;
        // Both limits apply, so neither the stored vertices nor the caller's buffer, sized by
        // worldVerticesLength, is overrun.
        for (size_t i = 0; i + 1 < vertices.size() && i < static_cast<size_t>(worldVerticesLength); i += 2) {
            const float vx = vertices[i], vy = vertices[i + 1];
            out[i] = vx * bone.a + vy * bone.b + bone.worldX;
            out[i + 1] = vx * bone.c + vy * bone.d + bone.worldY;
        }
        return;
    }
    // Weighted: each vertex is the weighted sum of its bones' transforms.
    const std::vector<Bone>& all = *slot.skeletonBones;
    // Two cursors walk in step: b through runs of a count followed by that many bone indices, v
    // through x, y, weight triples. The run 2, 0, 3 means two triples, the first for bone 0 and
    // the second for bone 3.
    size_t v = 0, b = 0;
    for (int32_t w = 0; w + 1 < worldVerticesLength && b < bones.size(); w += 2) {
        float wx = 0, wy = 0;
        const int32_t count = bones[b++];
        for (int32_t k = 0; k < count && b < bones.size() && v + 2 < vertices.size(); ++k, v += 3) {
            const Bone& bone = all[static_cast<size_t>(bones[b++])];
            const float vx = vertices[v], vy = vertices[v + 1], weight = vertices[v + 2];
            // The weights are used as given and not normalised; a sum other than 1 would scale the
            // vertex's position.
            wx += (vx * bone.a + vy * bone.b + bone.worldX) * weight;
            wy += (vx * bone.c + vy * bone.d + bone.worldY) * weight;
        }
        out[w] = wx;
        out[w + 1] = wy;
    }
}

// Maps UVs given relative to the region onto the page. With u from 0.25 to 0.75 and v from 0 to
// 0.5, the pair (0.5, 1) becomes (0.5, 0.5). Without a region the values pass through unchanged.
void MeshAttachment::UpdateUVs() {
    uvs.resize(regionUVs.size());
    float u = 0, v = 0, w = 1, h = 1;
    if (region) u = region->u, v = region->v, w = region->u2 - region->u, h = region->v2 - region->v;
    for (size_t i = 0; i + 1 < regionUVs.size(); i += 2) {
        // On a rotated region the two axes trade places and one runs backwards, in agreement with
        // RegionAttachment::SetUVs: (0, 0), the upper-left corner, lands at (u, v2).
        if (region && region->rotate) {
            uvs[i] = u + regionUVs[i + 1] * w;
            uvs[i + 1] = v + (1 - regionUVs[i]) * h;
        } else {
            uvs[i] = u + regionUVs[i] * w;
            uvs[i + 1] = v + regionUVs[i + 1] * h;
        }
    }
}

}  // namespace skel
