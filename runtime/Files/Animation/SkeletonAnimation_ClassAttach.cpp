// Attachments, slots and bones of one skeleton instance: attachment look-up
// over the current skin, the other skins and the instance's custom
// attachments (regions made from sprite frames, each with a small atlas of
// its own); slot colours; bone data and bone state through ds_maps.
//   ---- Attachments
//   ---- Custom attachments
//   ---- Slots
//   ---- Bones
#include "Animation/SkeletonAnimation_Class.h"

#include "Animation/SkeletonAnimation_Internal.h"
#include "Animation/SkeletonRuntime.h"
#include "Code/Code_MainConvert.h"
#include "Base/VM_ExecError.h"
#include "Base/Debug_Console.h"
#include "Graphics/Graphics_Texture.h"
#include "Instance/Instance_Types.h"
#include "Sprite/Sprite_Class.h"
#include "Support/Support_Data_StructuresMap.h"

#include <algorithm>
#include <cmath>

// The public calls here look up a slot, bone or attachment by name, then read or change it on this
// instance or in its skeleton data, and mostly do nothing or report failure when the name is
// unknown. Custom attachments live in two parallel vectors, the attachment and its one-region
// atlas at the same index, and slots hold bare pointers into the first, so removal has to repoint
// or clear the slots. Bone calls pass values through a ds_map under the data-structure lock. This
// helper leaves the output alone when the key is missing, and the setters count on that to treat
// absent keys as "keep the current value".
bool SkeletonDS::MapGetNumber(CDS_Map* map, const char* key, double* out) {
    RValue k{};
    RValue_InitString(&k, key);
    CHashEntry* entry = map->Find(&k);
    RValue_Free(&k);
    if (!entry) return false;
    *out = RValue_ToReal(&entry->m_value);
    return true;
}

// ---- Attachments

void CSkeletonInstance::SetAttachment(const char* slotName, const char* attachment, bool customOnly) {
    // Each refused call leaves the slots as they were. A skin is required even for a custom
    // attachment, because this check comes before the customOnly branch.
    if (!m_pSkeleton) {
        Console_Output("Skeleton instance invalid - attempting to set attachment \"%s\" on slot \"%s\"\n",
                       attachment ? attachment : "", slotName ? slotName : "");
        return;
    }
    if (!m_pSkeleton->skin) {
        Console_Output("Skeleton instance has no skin set so cannot set attachment \"%s\" on slot \"%s\"\n",
                       attachment ? attachment : "", slotName ? slotName : "");
        return;
    }
    skel::Slot* slot = slotName ? m_pSkeleton->FindSlot(slotName) : nullptr;
    if (!slot) return;
    // A null name is the request to empty the slot. An unknown name is different: it falls through
    // all the searches below and the slot keeps what it shows.
    if (!attachment) {
        slot->attachment = nullptr;
        return;
    }
    // The order of search decides which attachment wins when a name occurs more than once: the
    // current skin, then the other skins in list order, then the custom ones. With customOnly the
    // skins are skipped, so a custom attachment can be reached even when a skin has one of the
    // same name.
    if (!customOnly) {
        // Skins are searched by slot index together with the name, so the same attachment name may
        // stand for different things in different slots.
        const int32_t index = slot->data ? slot->data->index : -1;
        if (skel::Attachment* a = m_pSkeleton->skin->GetAttachment(index, attachment)) {
            slot->attachment = a;
            return;
        }
        for (const auto& skin : m_pSkeletonData->skins) {
            // The current skin has already been searched above.
            if (skin.get() == m_pSkeleton->skin) continue;
            if (skel::Attachment* a = skin->GetAttachment(index, attachment)) {
                slot->attachment = a;
                return;
            }
        }
    }
    // Custom attachments are not tied to a slot, so the name alone decides and one attachment can
    // be shown in several slots at once.
    for (skel::RegionAttachment* a : m_customAttachments)
        if (a->name == attachment) {
            slot->attachment = a;
            return;
        }
}

// An unknown slot, an empty slot and a missing skeleton all give the same empty string.
std::string CSkeletonInstance::GetAttachment(const char* slotName) const {
    const skel::Slot* slot = m_pSkeleton && slotName ? m_pSkeleton->FindSlot(slotName) : nullptr;
    return slot && slot->attachment ? slot->attachment->name : std::string();
}

// Asks whether a name could be found, without changing a slot. It searches the skeleton data
// rather than the posed skeleton, so no current skin is needed and none is preferred. The pointer
// returned belongs to the attachment's own name and is valid only as long as that attachment;
// replacing or destroying a custom attachment ends it.
const char* CSkeletonInstance::FindAttachment(const char* slotName, const char* attachment, bool customOnly) const {
    if (!attachment) return nullptr;
    if (!customOnly && m_pSkeletonData) {
        const skel::SlotData* slot = slotName ? m_pSkeletonData->FindSlot(slotName) : nullptr;
        const int32_t index = slot ? slot->index : -1;
        for (const auto& skin : m_pSkeletonData->skins)
            if (skel::Attachment* a = skin->GetAttachment(index, attachment)) return a->name.c_str();
    }
    for (skel::RegionAttachment* a : m_customAttachments)
        if (a->name == attachment) return a->name.c_str();
    return nullptr;
}

// ---- Custom attachments

void CSkeletonInstance::CreateAttachmentFromSprite(const char* name, CSprite* sprite, int32_t frame, uint32_t colour,
                                                   bool replace, float x, float y, float xscale, float yscale,
                                                   float rotation, float alpha) {
    if (!sprite || !sprite->m_ppEntries || sprite->m_entryCount <= 0) {
        Console_Output("ERROR: Sprite '%s' is not valid for use as an attachment\n",
                       sprite && sprite->m_pName ? sprite->m_pName : "");
        return;
    }
    // The frame wraps into the frames that both counts cover. With 4 frames, frame 5 gives 5 % 4 =
    // 1; frame -1 gives -1, as the remainder keeps the sign, and adding 4 makes it 3.
    const int32_t count = std::min(sprite->m_numb, sprite->m_entryCount);
    int32_t index = count > 0 ? frame % count : frame;
    if (index < 0) index += count;
    // Still needed after the wrap: with a count of zero or less nothing was wrapped, and a single
    // entry may be null.
    if (index < 0 || index >= sprite->m_entryCount || !sprite->m_ppEntries[index]) return;
    const TPE* e = sprite->m_ppEntries[index];
    const TexturePage* page = Texture_Get(e->texture, true, false, false, false);
    // Texel sizes turn the entry's pixel rectangle into texture coordinates. With a texel width of
    // 1/1024, an entry at x 256 and 128 wide runs from u 0.25 to 0.375. Without a page all four
    // coordinates are 0.
    const float tw = page ? page->texelWidth : 0, th = page ? page->texelHeight : 0;
    if (e->width != e->frameWidth || e->height != e->frameHeight)
        Console_Output("WARNING: Sprite '%s' is cropped, sprites used by Spine must be uncropped\n",
                       sprite->m_pName ? sprite->m_pName : "");
    // The entry's offset is taken off the requested position, and the colour is split from its low
    // byte upwards into red, green and blue: 0x0000FF is pure red. Alpha comes as its own
    // argument, so the top byte of the colour is ignored.
    CreateCustomAttachment(name, sprite->m_pName ? sprite->m_pName : "", e->texture, e->width, e->height,
                           replace, tw * e->x, th * e->y, tw * (e->x + e->width),
                           th * (e->y + e->height), x - e->xOffset, y - e->yOffset, xscale, yscale,
                           rotation, (colour & 0xFF) / 255.0f, (colour >> 8 & 0xFF) / 255.0f,
                           (colour >> 16 & 0xFF) / 255.0f, alpha);
}

// Builds a region attachment with a private one-region atlas around an existing texture, then
// either appends the pair or swaps it in for the one of the same name. Names stay unique among the
// custom attachments: a duplicate without replace raises an error before anything is allocated.
void CSkeletonInstance::CreateCustomAttachment(const char* name, const char* pageName, int32_t textureId,
                                               int32_t width, int32_t height, bool replace, float u0, float v0,
                                               float u1, float v1, float x, float y, float xscale, float yscale,
                                               float rotation, float red, float green, float blue, float alpha) {
    const std::string n = name ? name : "";
    // Starts as one past the end, meaning "append"; a match moves it to the index to replace.
    size_t at = m_customAttachments.size();
    for (size_t i = 0; i < m_customAttachments.size(); ++i)
        if (m_customAttachments[i]->name == n) {
            if (!replace) {
                RuntimeError_Printf("Custom attachment with name '%s' already exists", n.c_str());
                return;
            }
            at = i;
            break;
        }
    const TexturePage* texture = Texture_Get(textureId, true, false, false, false);
    auto* record = new SkeletonPageTexture();
    // The page record only points at a texture that belongs to someone else, and the borrowed mark
    // records that. The record itself is freed in DisposeCustomAtlas.
    record->textureId = textureId;
    record->borrowed = 1;
    // The page takes the texture's real size when the texture is found, otherwise the region's own
    // size stands in.
    skel::Atlas* atlas = skel::Atlas_CreateSingle(pageName ? pageName : "", texture ? texture->width : width,
                                                  texture ? texture->height : height, record, n, width, height, u0,
                                                  v0, u1, v1);
    auto* attachment = new skel::RegionAttachment();
    attachment->name = attachment->path = n;
    attachment->region = atlas->regions[0];
    attachment->width = static_cast<float>(width);
    attachment->height = static_cast<float>(height);
    attachment->x = x, attachment->y = y, attachment->scaleX = xscale, attachment->scaleY = yscale;
    attachment->rotation = rotation;
    attachment->color.Set(red, green, blue, alpha);
    // Sprite frames are stored top row first: v grows downwards, as the
    // region's upper edge takes v0.
    attachment->SetUVs(u0, v0, u1, v1, false);
    // Must follow the size, position, scale and rotation above, since the corner offsets are
    // worked out from them. Changing one of those later needs another call.
    attachment->UpdateOffset();
    if (at < m_customAttachments.size()) {
        skel::RegionAttachment* old = m_customAttachments[at];
        // Slots showing the old attachment are moved to the new one before the old is deleted;
        // otherwise they would be left with dangling pointers. Replacing therefore changes what is
        // on show at once, with no new SetAttachment.
        if (m_pSkeleton)
            for (skel::Slot& slot : m_pSkeleton->slots)
                if (slot.attachment == old) slot.attachment = attachment;
        delete old;
        DisposeCustomAtlas(m_customAtlases[at]);
        m_customAttachments[at] = attachment;
        m_customAtlases[at] = atlas;
    } else {
        // Both vectors grow together, so one index serves for both.
        m_customAttachments.push_back(attachment);
        m_customAtlases.push_back(atlas);
    }
}

// Returns false for a null or unknown name. Slots that show the attachment are emptied first, as
// they hold a bare pointer to it. Both vectors lose the same index, which keeps the later pairs
// matched.
bool CSkeletonInstance::DestroyCustomAttachment(const char* name) {
    for (size_t i = 0; name && i < m_customAttachments.size(); ++i) {
        if (m_customAttachments[i]->name != name) continue;
        if (m_pSkeleton)
            for (skel::Slot& slot : m_pSkeleton->slots)
                if (slot.attachment == m_customAttachments[i]) slot.attachment = nullptr;
        DisposeCustomAtlas(m_customAtlases[i]);
        delete m_customAttachments[i];
        m_customAttachments.erase(m_customAttachments.begin() + static_cast<std::ptrdiff_t>(i));
        m_customAtlases.erase(m_customAtlases.begin() + static_cast<std::ptrdiff_t>(i));
        return true;
    }
    return false;
}

// The small atlas's page record is this instance's; its texture is borrowed.
void CSkeletonInstance::DisposeCustomAtlas(skel::Atlas* atlas) {
    if (!atlas) return;
    for (skel::AtlasPage* page = atlas->pages; page; page = page->next) {
        delete static_cast<SkeletonPageTexture*>(page->rendererObject);
        // Cleared so that the atlas's own disposal does not meet a pointer to the deleted record.
        page->rendererObject = nullptr;
    }
    skel::Atlas_Dispose(atlas);
}

// ---- Slots

void CSkeletonInstance::SetSlotColour(const char* slotName, uint32_t colour) {
    // Red is the low byte and blue the third, each scaled from 0..255 to 0..1, so 0xFF8000 gives r
    // 0, g about 0.5 and b 1. The slot's alpha is left alone; SetSlotAlpha handles it.
    skel::Slot* slot = m_pSkeleton && slotName ? m_pSkeleton->FindSlot(slotName) : nullptr;
    if (!slot) return;
    slot->color.r = (colour & 0xFF) / 255.0f;
    slot->color.g = (colour >> 8 & 0xFF) / 255.0f;
    slot->color.b = (colour >> 16 & 0xFF) / 255.0f;
}

void CSkeletonInstance::SetSlotAlpha(const char* slotName, float alpha) {
    skel::Slot* slot = m_pSkeleton && slotName ? m_pSkeleton->FindSlot(slotName) : nullptr;
    if (slot) slot->color.a = alpha;
}

// Packs the colour in the byte order SetSlotColour reads, with the top byte always 0xFF, so the
// slot's alpha does not appear here. An unknown slot reads as opaque white.
uint32_t CSkeletonInstance::GetSlotColour(const char* slotName) const {
    const skel::Slot* slot = m_pSkeleton && slotName ? m_pSkeleton->FindSlot(slotName) : nullptr;
    if (!slot) return 0xFFFFFFFFu;
    // Clamped on a copy: a channel outside 0..1 would spill into its neighbour's byte, and the
    // slot itself must not change.
    skel::Color c = slot->color;
    c.Clamp();
    return static_cast<uint32_t>(c.r * 255) | static_cast<uint32_t>(c.g * 255) << 8 |
           static_cast<uint32_t>(c.b * 255) << 16 | 0xFF000000u;
}

float CSkeletonInstance::GetSlotAlpha(const char* slotName) const {
    const skel::Slot* slot = m_pSkeleton && slotName ? m_pSkeleton->FindSlot(slotName) : nullptr;
    return slot ? slot->color.a : 1.0f;
}

// Appends one new map per slot to the list, without clearing what the list already holds. Each
// map's id goes in as a plain number. The lock is held throughout so that the list found at the
// start stays valid while it is filled.
void CSkeletonInstance::ListSlotData(int32_t list) const {
    if (!m_pSkeleton) return;
    DS_LockGuard lock;
    CDS_List* target = g_DSLists.At(list);
    if (!target) return;
    for (const skel::Slot& slot : m_pSkeleton->slots) {
        if (!slot.data) continue;
        const std::string attachment = slot.attachment ? slot.attachment->name : "(none)";
        const int32_t map = DS_MapCreateFromPairs(3, "name", 0.0, slot.data->name.c_str(), "bone", 0.0,
                                                  slot.data->boneData->name.c_str(), "attachment", 0.0,
                                                  attachment.c_str());
        SkeletonDS::ListAddNumber(target, map);
    }
}

// ---- Bones

bool CSkeletonInstance::GetBoneData(const char* boneName, int32_t mapIndex) {
    // This is the bone's setup data, not its current pose, which GetBoneState reports.
    skel::BoneData* bone = m_pSkeletonData && boneName ? m_pSkeletonData->FindBone(boneName) : nullptr;
    DS_LockGuard lock;
    CDS_Map* map = g_DSMaps.At(mapIndex);
    if (!bone || !map) return false;
    // Cleared only once bone and map are both known, so a failed call leaves the caller's map
    // intact.
    map->Clear();
    SkeletonDS::MapPutNumber(map, "length", bone->length);
    SkeletonDS::MapPutNumber(map, "x", bone->x);
    SkeletonDS::MapPutNumber(map, "y", bone->y);
    SkeletonDS::MapPutNumber(map, "angle", bone->rotation);
    SkeletonDS::MapPutNumber(map, "xscale", bone->scaleX);
    SkeletonDS::MapPutNumber(map, "yscale", bone->scaleY);
    // A root bone gets an empty string here, whereas GetBoneState leaves the key out.
    SkeletonDS::MapPutString(map, "parent", bone->parent ? bone->parent->name.c_str() : "");
    return true;
}

// Writes back the numeric keys that are present and keeps the other fields. "parent" is not read,
// so the hierarchy cannot be changed this way. The posed bones are not touched here.
bool CSkeletonInstance::SetBoneData(const char* boneName, int32_t mapIndex) {
    skel::BoneData* bone = m_pSkeletonData && boneName ? m_pSkeletonData->FindBone(boneName) : nullptr;
    DS_LockGuard lock;
    CDS_Map* map = g_DSMaps.At(mapIndex);
    if (!bone || !map) return false;
    double v;
    if (SkeletonDS::MapGetNumber(map, "length", &v)) bone->length = static_cast<float>(v);
    if (SkeletonDS::MapGetNumber(map, "x", &v)) bone->x = static_cast<float>(v);
    if (SkeletonDS::MapGetNumber(map, "y", &v)) bone->y = static_cast<float>(v);
    if (SkeletonDS::MapGetNumber(map, "angle", &v)) bone->rotation = static_cast<float>(v);
    if (SkeletonDS::MapGetNumber(map, "xscale", &v)) bone->scaleX = static_cast<float>(v);
    if (SkeletonDS::MapGetNumber(map, "yscale", &v)) bone->scaleY = static_cast<float>(v);
    return true;
}

namespace {
// The bone's room position: its skeleton-space world position turned about
// the skeleton's position by the instance's angle.
void RoomPosition(const skel::Skeleton& s, const skel::Bone& bone, float angle, double* x, double* y) {
    // The minus sign makes a positive angle turn counter-clockwise on a screen whose y grows
    // downwards. With the skeleton at (100, 100), a bone at (110, 100) and an angle of 90, the
    // result is (100, 90), straight above.
    const double theta = static_cast<double>(angle) * SkeletonDS::Pi / -180.0;
    *x = s.x + std::cos(theta) * (bone.worldX - s.x) - std::sin(theta) * (bone.worldY - s.y);
    *y = s.y + std::sin(theta) * (bone.worldX - s.x) + std::cos(theta) * (bone.worldY - s.y);
}
}  // namespace

bool CSkeletonInstance::GetBoneState(CInstance* instance, const char* boneName, int32_t mapIndex) {
    skel::Bone* bone = m_pSkeleton && boneName ? m_pSkeleton->FindBone(boneName) : nullptr;
    DS_LockGuard lock;
    CDS_Map* map = g_DSMaps.At(mapIndex);
    if (!bone || !map) return false;
    const float a = instance ? instance->i_imageangle : 0.0f;
    double wx, wy;
    // Uses the world position from the last time the skeleton's transforms were worked out;
    // nothing here updates them.
    RoomPosition(*m_pSkeleton, *bone, a, &wx, &wy);
    map->Clear();
    SkeletonDS::MapPutNumber(map, "x", bone->x);
    SkeletonDS::MapPutNumber(map, "y", bone->y);
    SkeletonDS::MapPutNumber(map, "angle", bone->rotation);
    SkeletonDS::MapPutNumber(map, "xscale", bone->scaleX);
    SkeletonDS::MapPutNumber(map, "yscale", bone->scaleY);
    SkeletonDS::MapPutNumber(map, "worldX", wx);
    SkeletonDS::MapPutNumber(map, "worldY", wy);
    SkeletonDS::MapPutNumber(map, "worldAngleX", bone->WorldRotationX() - a);
    SkeletonDS::MapPutNumber(map, "worldAngleY", bone->WorldRotationY() - a);
    SkeletonDS::MapPutNumber(map, "worldScaleX", bone->WorldScaleX());
    SkeletonDS::MapPutNumber(map, "worldScaleY", bone->WorldScaleY());
    SkeletonDS::MapPutNumber(map, "appliedAngle", bone->appliedRotation);
    if (bone->parent) SkeletonDS::MapPutString(map, "parent", bone->parent->data->name.c_str());
    return true;
}

bool CSkeletonInstance::SetBoneState(CInstance* instance, const char* boneName, int32_t mapIndex) {
    skel::Bone* bone = m_pSkeleton && boneName ? m_pSkeleton->FindBone(boneName) : nullptr;
    DS_LockGuard lock;
    CDS_Map* map = g_DSMaps.At(mapIndex);
    if (!bone || !map) return false;
    double v;
    // These keys are local values and go straight into the bone. Position is settled separately
    // below, because it can come from either the world or the local keys.
    if (SkeletonDS::MapGetNumber(map, "angle", &v)) bone->rotation = static_cast<float>(v);
    if (SkeletonDS::MapGetNumber(map, "xscale", &v)) bone->scaleX = static_cast<float>(v);
    if (SkeletonDS::MapGetNumber(map, "yscale", &v)) bone->scaleY = static_cast<float>(v);
    const float a = instance ? instance->i_imageangle : 0.0f;
    double targetX, targetY;
    // The bone's present room position is the default target, so a missing worldX or worldY key
    // means no move on that axis.
    RoomPosition(*m_pSkeleton, *bone, a, &targetX, &targetY);
    SkeletonDS::MapGetNumber(map, "worldX", &targetX);
    SkeletonDS::MapGetNumber(map, "worldY", &targetY);
    const skel::Skeleton& s = *m_pSkeleton;
    // The opposite turn to RoomPosition, taking the target back to skeleton space. With the
    // skeleton at (100, 100) and an angle of 90, the target (100, 90) returns to (110, 100).
    const double phi = static_cast<double>(a) * SkeletonDS::Pi / 180.0;
    const double tx = s.x + std::cos(phi) * (targetX - s.x) - std::sin(phi) * (targetY - s.y);
    const double ty = s.y + std::sin(phi) * (targetX - s.x) + std::cos(phi) * (targetY - s.y);
    // World keys win only if they really move the bone. A map filled by GetBoneState and edited
    // only in "x" or "y" still carries the old world position; the 0.01 tolerance absorbs the
    // rounding of the two turns, and the local keys are then used.
    if (std::fabs(tx - bone->worldX) >= 0.01 || std::fabs(ty - bone->worldY) >= 0.01) {
        float lx, ly;
        if (bone->parent) {
            // The bone's x and y are relative to its parent, so the target goes back through the
            // parent's world transform as last worked out.
            bone->parent->WorldToLocal(static_cast<float>(tx), static_cast<float>(ty), &lx, &ly);
        } else {
            // The root's parent space is the skeleton's own.
            const float sy = skel::GetYDown() ? -s.scaleY : s.scaleY;
            // Undoes the skeleton's position and scale. With the skeleton at x 100 and scale 2, a
            // target of 110 gives a local x of 5. A zero scale cannot be undone, so 0 is used
            // instead of dividing.
            lx = s.scaleX != 0 ? static_cast<float>((tx - s.x) / s.scaleX) : 0.0f;
            ly = sy != 0 ? static_cast<float>((ty - s.y) / sy) : 0.0f;
        }
        bone->x = lx, bone->y = ly;
    } else {
        if (SkeletonDS::MapGetNumber(map, "x", &v)) bone->x = static_cast<float>(v);
        if (SkeletonDS::MapGetNumber(map, "y", &v)) bone->y = static_cast<float>(v);
    }
    return true;
}
