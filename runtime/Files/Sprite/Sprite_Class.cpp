// The sprite record: construction, clearing, filling from an SPRT record
// (checked beforehand by the table's reader), nine-slice settings, bounding
// boxes and collision masks.
#include "Sprite/Sprite_Class.h"

#include "Animation/Animation_Skeleton.h"
#include "Animation/SkeletonFormat.h"
#include "Animation/SkeletonRuntime.h"
#include "Base/Debug_Console.h"
#include "Graphics/Graphics_Bitmap32.h"
#include "Graphics/Graphics_Texture.h"
#include "Graphics/Graphics_TextureEntry.h"
#include "Instance/Instance_Types.h"
#include "Instance/Instance_GC.h"
#include "MemoryManager.h"
#include "Base/GameFile.h"
#include "Base/Runner_FormView.h"
#include "Sequence/Sequence_Class.h"
#include "Sequence/Sequence_Layout.h"
#include "Sprite/Sprite_NineSlice.h"
#include "Sprite/Sprite_Record.h"
#include "Sprite/Sprite_Vector.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

using FormView::F32;
using FormView::I32;
using FormView::U32;

// Squaring drops the sign, so the result also holds for an origin outside the frame. With a 64 x
// 32 frame and origin (32, 16), all four corners lie sqrt(1024 + 256) = 35.8 away, giving 36. With
// origin (0, 0) the far corner decides: sqrt(4096 + 1024) = 71.6, giving 72.
int32_t Sprite_BoundingRadius(int32_t width, int32_t height, int32_t xOrigin, int32_t yOrigin) {
    // The multiplication goes through unsigned because signed overflow is undefined in C++.
    const auto corner = [](int32_t dx, int32_t dy) {
        // Each product in 32 bits, the sum in single precision.
        const float sum = static_cast<float>(static_cast<int32_t>(static_cast<uint32_t>(dx) * static_cast<uint32_t>(dx))) +
                          static_cast<float>(static_cast<int32_t>(static_cast<uint32_t>(dy) * static_cast<uint32_t>(dy)));
        return static_cast<int32_t>(std::ceil(std::sqrt(sum)));
    };
    const int32_t w = width - xOrigin;
    const int32_t h = height - yOrigin;
    return std::max(std::max(corner(xOrigin, yOrigin), corner(w, yOrigin)),
                    std::max(corner(xOrigin, h), corner(w, h)));
}

float fmod_wrap(float a, float b) {
    // A b of zero or less is caught here, before it can reach fmod as a divisor.
    if (b <= 0.0f || (a >= 0.0f && a < b)) return a;
    // The inner fmod keeps the sign of a, so b is added to lift a negative remainder, and the
    // outer fmod takes b off again where it was not needed. For b = 8, a = -3 gives -3, 5, 5 and a
    // = 19 gives 3, 11, 3.
    return std::fmod(std::fmod(a, b) + b, b);
}

// The in-class initial values are null pointers and zero counts, so here Clear has nothing to
// release and just sets the defaults.
CSprite::CSprite() { Clear(); }

CSprite::~CSprite() { Clear(); }

// Masks that are not owned are left alone, pointer and count included. Dropping the flag at the
// end makes a second call do nothing, which matters because the destructor runs Clear again on a
// sprite that may already be cleared.
void CSprite::FreeMasks() {
    if (m_masksOwned) {
        for (int32_t i = 0; i < m_maskCount; ++i) {
            MemoryManager::Free(m_pMasks[i].m_bytes);
            m_pMasks[i].m_length = 0;
        }
        MemoryManager::Free(m_pMasks);
        m_pMasks = nullptr;
        m_maskCount = 0;
        m_masksOwned = false;
    }
}

// Clear resets the index to 0 and the name to null, so both are saved around it. The name is a
// borrowed pointer that Clear does not free.
void CSprite::ClearKeepingIdentity() {
    const int32_t index = m_index;
    const char* name = m_pName;
    Clear();
    m_index = index;
    m_pName = name;
}

// Can be run repeatedly: each thing released has its pointer nulled or its ownership flag dropped,
// otherwise the destructor's pass would free it twice. Besides the fields named in the header,
// m_fromGameData and m_perFrameMasks also keep their values.
void CSprite::Clear() {
    VectorData_Free(m_pVector);
    m_pVector = nullptr;
    delete m_pSkeletonData;
    m_pSkeletonData = nullptr;
    // Two kinds of ownership are told apart. Owned entries are unregistered and freed one by one,
    // then their array. Entries lying in the data file must not be freed, so for them just the
    // pointer array goes. The branches exclude each other because both free the same array.
    if (m_entriesOwned && m_ppEntries != nullptr) {
        for (int32_t i = 0; i < m_ownedEntryCount; ++i) {
            TextureEntry_RemoveRuntime(m_ppEntries[i]);
            MemoryManager::Free(m_ppEntries[i]);
        }
        MemoryManager::Free(m_ppEntries);
        m_entriesOwned = false;
    } else if (m_entryListOwned) {
        MemoryManager::Free(m_ppEntries);
    }
    m_entryListOwned = false;
    // The bitmaps go here, while their pointer array is still needed; the array itself is freed
    // further down.
    for (int32_t i = 0; m_ppBitmaps != nullptr && i < m_bitmapCount; ++i) {
        delete m_ppBitmaps[i];
        m_ppBitmaps[i] = nullptr;
    }
    SetNineSlice(nullptr);
    // The sequence is a collected object, so it is not deleted: with its root removed, the
    // collector may reclaim it.
    if (m_pSequence) GC_RemoveRoot(m_pSequence);
    m_pSequence = nullptr;
    for (int32_t i = 0; i < m_textureCount; ++i) {
        // Slots without a texture hold a negative id and are skipped.
        if (m_pTextures[i] >= 0) Texture_Free(m_pTextures[i]);
        m_pTextures[i] = -1;
    }
    MemoryManager::Free(m_ppBitmaps);
    m_ppBitmaps = nullptr;
    m_bitmapCount = 0;
    m_numb = 0;
    MemoryManager::Free(m_pTextures);
    m_pTextures = nullptr;
    m_ppEntries = nullptr;
    m_entryCount = 0;
    m_textureCount = 0;
    m_bboxLeft = m_bboxTop = m_bboxRight = m_bboxBottom = 0.0f;
    m_width = 1;
    m_height = 1;
    m_transparent = true;
    m_smooth = false;
    m_preload = true;
    m_bboxMode = 0;
    m_collisionKind = SPRITE_COLLISION_PRECISE;
    m_xOrigin = 0;
    m_yOrigin = 0;
    FreeMasks();
    m_pName = nullptr;
    m_index = 0;
    m_type = SPRITE_TYPE_BITMAP;
}

TPE* CSprite::GetFrameEntry(int32_t frame) const {
    // A null result does not prove the frame is out of range, since a zero offset in the file also
    // leaves a null entry inside the list.
    if (m_ppEntries == nullptr || frame < 0 || frame >= m_entryCount) return nullptr;
    return m_ppEntries[frame];
}

namespace {
// The frame entries of a checked frame list: pointers into the data file.
void ReadEntries(CSprite* sprite, const uint8_t* list, uint32_t count, const uint8_t* fileBase) {
    // The old pointer is overwritten, not freed, so a sprite that already holds entries has to be
    // cleared before it is filled.
    sprite->m_ppEntries = nullptr;
    sprite->m_entryCount = 0;
    sprite->m_entriesOwned = false;
    if (count == 0) return;
    sprite->m_ppEntries =
        static_cast<TPE**>(MemoryManager::Alloc(sizeof(TPE*) * count, __FILE__, __LINE__, true));
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t offset = U32(list + 4 * i);
        // The entry is used in place, so the data file has to stay loaded for as long as the
        // sprite holds this list.
        sprite->m_ppEntries[i] = offset != 0 ? reinterpret_cast<TPE*>(const_cast<uint8_t*>(fileBase) + offset) : nullptr;
    }
    sprite->m_entryCount = static_cast<int32_t>(count);
    // Tells Clear to free the pointer array but not the entries it points to.
    sprite->m_entryListOwned = true;
}

// A frame block: count, entry offsets, then the mask block.
void ReadFrameBlock(CSprite* sprite, const uint8_t* at, uint32_t count, const uint8_t* fileBase) {
    ReadEntries(sprite, at, count, fileBase);
    sprite->m_numb = static_cast<int32_t>(count);
    // The parameter at points past the count, to the first offset. With 3 frames the offsets take
    // 12 bytes, so the mask count is at byte 12 and the mask bytes start at byte 16.
    const uint8_t* masks = at + 4 * static_cast<size_t>(count);
    const uint32_t maskCount = U32(masks);
    if (maskCount > 0) {
        sprite->m_pFileMasks = masks + 4;
        sprite->m_fileMaskCount = static_cast<int32_t>(maskCount);
        // A mask count that differs from the frame count, such as 1 mask for 3 frames, makes
        // GetMaskData answer the first mask for any frame.
        sprite->m_perFrameMasks = maskCount == count;
    } else {
        sprite->m_pFileMasks = nullptr;
        sprite->m_fileMaskCount = 0;
    }
    // Uses size and origin, so LoadFromData has to read those fields before it gets here.
    sprite->m_cullRadius = Sprite_BoundingRadius(sprite->m_width, sprite->m_height, sprite->m_xOrigin, sprite->m_yOrigin);
}
}  // namespace

// A skeleton record's payload (checked by Sprite_CheckRecord): versions 0
// to 3 build the skeleton; from 4 on none is built. A payload that builds no
// skeleton is reported and leaves the sprite without one.
static void LoadSkeletonPayload(CSprite* sprite, const uint8_t* record, const uint8_t* payload) {
    // The sprite's name is given to it after its record is read.
    const auto report = [record](const char* text) {
        bool named = false;
        const char* name = GameFile_Text(U32(record + SprtRecord::Name), "sprite name", &named);
        Skeleton_NoteError(name ? name : "", text);
    };
    const uint32_t version = U32(payload);
    // This returns before anything is allocated or changed on the sprite.
    if (version >= SkeletonFormat::FirstUnreadVersion) {
        report("");
        return;
    }
    const auto json = static_cast<int32_t>(U32(payload + 8)), atlas = static_cast<int32_t>(U32(payload + 12));
    auto* skeleton = new CSkeletonSprite();
    auto* body = const_cast<uint8_t*>(payload + SkeletonFormat::HeaderSize);
    // The two layouts differ in the words before the data: versions 0 and 1 have three, so the
    // data starts at body + 12, while versions 2 and 3 have one, so it starts at body + 4.
    const bool ok = version <= 1 ? skeleton->LoadEmbedded(body + 12, json, atlas, static_cast<int32_t>(U32(body)),
                                                          static_cast<int32_t>(U32(body + 4)),
                                                          static_cast<int32_t>(U32(body + 8)), sprite)
                                 : skeleton->LoadEmbedded(body + 4, json, atlas, static_cast<int32_t>(U32(body)), sprite);
    if (!ok || !skeleton->IsLoaded()) {
        report(skeleton->LastError().c_str());
        delete skeleton;
        return;
    }
    // The old skeleton is replaced only once the new one has loaded. The measuring call receives
    // nothing but the sprite, so the skeleton has to be attached first.
    delete sprite->m_pSkeletonData;
    sprite->m_pSkeletonData = skeleton;
    Sprite_MeasureSkeleton(sprite);
}

// Plain fields come first, then frames or shapes by type, then the optional sequence and
// nine-slice blocks. A false return leaves whatever was read so far on the sprite, and Clear
// releases it.
bool CSprite::LoadFromData(const uint8_t* record, const uint8_t* fileBase) {
    using namespace SprtRecord;
    m_bboxLeft = static_cast<float>(I32(record + BBoxLeft));
    m_bboxRight = static_cast<float>(I32(record + BBoxRight));
    m_bboxBottom = static_cast<float>(I32(record + BBoxBottom));
    m_bboxTop = static_cast<float>(I32(record + BBoxTop));
    m_transparent = U32(record + Transparent) != 0;
    m_smooth = U32(record + Smooth) != 0;
    m_preload = U32(record + Preload) != 0;
    m_bboxMode = I32(record + BBoxMode);
    m_collisionKind = I32(record + CollisionKind);
    m_width = I32(record + Width);
    m_height = I32(record + Height);
    m_xOrigin = I32(record + XOrigin);
    m_yOrigin = I32(record + YOrigin);
    // This value is provisional: ReadFrameBlock sets the count again, and a versioned record
    // restarts it from 0.
    m_numb = I32(record + FrameCount);
    m_fromGameData = true;

    SprtLayout layout = SprtRecord_Layout(record);
    // The position of the frame count depends on the type. Bitmap and skeleton data start with the
    // count, followed by the entries. Vector data start with a format word, and from format 8 on
    // the count and entries follow it; older formats have no entries.
    if (layout.versioned && (layout.type == SPRITE_TYPE_BITMAP || layout.type == SPRITE_TYPE_SKELETON)) {
        layout.frameCount = U32(record + layout.data);
        layout.entries = layout.data + 4;
    } else if (layout.versioned && layout.type == SPRITE_TYPE_VECTOR && U32(record + layout.data) >= 8) {
        layout.frameCount = U32(record + layout.data + 4);
        layout.entries = layout.data + 8;
    }
    if (!layout.versioned) {
        m_type = SPRITE_TYPE_BITMAP;
        ReadFrameBlock(this, record + layout.entries, layout.frameCount, fileBase);
    } else {
        m_type = I32(record + Type);
        m_playbackSpeed = F32(record + PlaybackSpeed);
        m_playbackSpeedType = I32(record + PlaybackSpeedType);
        m_numb = 0;
        if (m_type == SPRITE_TYPE_BITMAP) {
            ReadFrameBlock(this, record + layout.entries, layout.frameCount, fileBase);
        } else if (m_type == SPRITE_TYPE_VECTOR) {
            // The entries (format 8 and later), then the shapes after them,
            // bounded by the file.
            const uint32_t format = U32(record + layout.data);
            if (format >= 8) ReadEntries(this, record + layout.entries, layout.frameCount, fileBase);
            // Steps over the format word and, from format 8 on, the count and the entries. With 3
            // frames that is 4 + 4 + 12 = 20 bytes past the data start; for an older format it is
            // 4.
            const uint8_t* shapes = record + layout.data + 4 + (format >= 8 ? 4 + 4 * size_t{layout.frameCount} : 0);
            const auto consumed = static_cast<uint64_t>(shapes - fileBase);
            // The comparison has to come first: the sizes are unsigned, so subtracting a larger
            // consumed would wrap to a huge remaining length.
            if (consumed > g_GameFileSize || !LoadSWF(shapes, g_GameFileSize - consumed, m_xOrigin, m_yOrigin))
                return false;
        } else if (m_type == SPRITE_TYPE_SKELETON) {
            ReadEntries(this, record + layout.entries, layout.frameCount, fileBase);
            LoadSkeletonPayload(this, record, record + layout.entries + 4 * size_t{layout.frameCount});
            // A skeleton sprite counts its frames so whether or not its
            // skeleton loaded.
            m_numb = SPRITE_SKELETON_FRAMES;
        }
        if (layout.sequence != 0) {
            // The block's first word is not read; the sequence record
            // follows it. The sprite's origin becomes the sequence's.
            auto* sequence = new CSequence();
            // Rooted before reading starts, so a collection during the read cannot take it. It is
            // also stored on the sprite at once, so that Clear finds it and removes the root even
            // when the read fails.
            GC_AddRoot(sequence);
            m_pSequence = sequence;
            const std::string what = "sprite " + std::to_string(m_index) + "'s sequence";
            if (!Sequence_ReadRecord(sequence, layout.sequence + FormLayout::SequenceRecord::SpriteBlockRecord,
                                     what.c_str()))
                return false;
            // The cast drops any fraction toward zero, so 15.7 becomes 15.
            m_xOrigin = static_cast<int32_t>(sequence->m_xorigin);
            m_yOrigin = static_cast<int32_t>(sequence->m_yorigin);
        }
        if (layout.nineSlice != 0) {
            // Unlike the frame data, which is addressed from the record, this offset counts from
            // the start of the file. The block is ten words: four margins, the enabled flag and
            // five tile modes.
            const uint8_t* block = fileBase + layout.nineSlice;
            auto* nine = new NineSlice();
            nine->m_left = I32(block);
            nine->m_top = I32(block + 4);
            nine->m_right = I32(block + 8);
            nine->m_bottom = I32(block + 12);
            nine->m_enabled = U32(block + 16) != 0;
            for (int32_t i = 0; i < 5; ++i) nine->m_tileModes[i] = I32(block + 20 + 4 * i);
            nine->m_dirty = true;
            SetNineSlice(nine);
        }
    }
    return true;
}

// ---------------------------------------------------------------------------
// Boxes and masks

void CSprite::ComputeCullRadius() { m_cullRadius = Sprite_BoundingRadius(m_width, m_height, m_xOrigin, m_yOrigin); }

// Mode 0 takes the box from the pixels, mode 1 the full frame, and mode 2 keeps a box set by hand.
// The radius is refreshed in each mode because it depends on size and origin, not on the box.
void CSprite::ComputeBoundingBox() {
    ComputeCullRadius();
    // This also comes before the vector case below, so a manual box on a vector sprite is kept.
    if (m_bboxMode == 2) return;
    if (!m_transparent || m_bboxMode == 1) {
        m_bboxLeft = 0.0f;
        m_bboxTop = 0.0f;
        // Right and bottom name the last pixel inside the box, so a 64 wide frame ends at 63.
        // GetScaledBBox adds the 1 back.
        m_bboxRight = static_cast<float>(m_width - 1);
        m_bboxBottom = static_cast<float>(m_height - 1);
    }
    if (m_numb == 0) m_bboxLeft = m_bboxTop = m_bboxRight = m_bboxBottom = 0.0f;
    if (m_type == SPRITE_TYPE_VECTOR) {
        // A vector sprite's box is its shapes' bounds, whatever the mode.
        float box[4];
        if (VectorData_GetBounds(m_pVector, box)) {
            m_bboxLeft = box[0];
            m_bboxTop = box[1];
            m_bboxRight = box[2];
            m_bboxBottom = box[3];
        }
        return;
    }
    if (m_bboxMode != 0) return;
    // Without CPU frames the frames are read back from their pages for the
    // time of the computation.
    CBitmap32** bitmaps = m_ppBitmaps;
    int32_t count = m_bitmapCount;
    bool temporary = false;
    if (m_ppBitmaps == nullptr || m_bitmapCount == 0) {
        // Nothing can be read back for other sprite types or without frames, so the box stays as
        // it is.
        if (m_type != SPRITE_TYPE_BITMAP || m_numb <= 0) return;
        bitmaps = static_cast<CBitmap32**>(MM_CALLOC(sizeof(CBitmap32*) * static_cast<size_t>(m_numb)));
        count = 0;
        temporary = true;
        while (count < m_numb && (bitmaps[count] = GenerateBitmapDataForFrame(this, count)) != nullptr) ++count;
        // Reading stops at the first frame that fails, and the box is then built from the frames
        // before it. With none read, just the pointer array is left to free.
        if (count == 0) {
            MM_FREE(bitmaps);
            return;
        }
    }
    // Starts with the box inside out, so the first bounds pull every side in. In a 64 wide sprite,
    // frames opaque over 10..20 and 15..40 give left min(63, 10, 15) = 10 and right max(0, 20, 40)
    // = 40.
    float left = static_cast<float>(m_width - 1), top = static_cast<float>(m_height - 1), right = 0.0f, bottom = 0.0f;
    bool any = false;
    for (int32_t i = 0; i < count; ++i) {
        if (bitmaps[i] == nullptr) continue;
        float* b = bitmaps[i]->GetOpaqueBounds();
        left = std::min(left, b[0]);
        top = std::min(top, b[1]);
        right = std::max(right, b[2]);
        bottom = std::max(bottom, b[3]);
        // GetOpaqueBounds hands over a new block for each call, which has to be freed here.
        MemoryManager::Free(b);
        any = true;
    }
    // Bitmaps from m_ppBitmaps belong to the sprite and must survive; those read back for this
    // call are deleted.
    if (temporary) {
        for (int32_t i = 0; i < count; ++i) delete bitmaps[i];
        MM_FREE(bitmaps);
    }
    if (!any) return;
    m_bboxLeft = left;
    m_bboxTop = top;
    m_bboxRight = right;
    m_bboxBottom = bottom;
}

void CSprite::SetBBoxMode(int32_t mode) {
    // The unsigned cast turns negative modes into large numbers, so one comparison rejects both
    // ends. Switching to mode 2 keeps the current box as the starting point for SetBBox.
    if (static_cast<uint32_t>(mode) > 2 || mode == m_bboxMode) return;
    m_bboxMode = mode;
    ComputeBoundingBox();
}

void CSprite::SetBBox(const float* box) {
    if (m_bboxMode != 2) return;
    m_bboxLeft = box[0];
    m_bboxTop = box[1];
    m_bboxRight = box[2];
    m_bboxBottom = box[3];
}

// Masks made at run time take precedence over those in the data file. Frames wrap in both
// directions: with 4 masks, frame 5 reads mask 1 and frame -1 reads mask 3.
const uint8_t* CSprite::GetMaskData(int32_t frame) const {
    const auto wrap = [](int32_t frame, int32_t count) {
        int32_t n = frame % count;
        return n < 0 ? n + count : n;
    };
    if (m_pMasks != nullptr && m_maskCount > 0) {
        if (!m_perFrameMasks) return m_pMasks[0].m_bytes;
        return m_pMasks[wrap(frame, m_maskCount)].m_bytes;
    }
    if (m_pFileMasks != nullptr && m_fileMaskCount > 0) {
        if (!m_perFrameMasks) return m_pFileMasks;
        // File masks lie back to back without a length table, so the offset follows from the
        // sprite's size. A 10 x 8 sprite has 2 bytes a row and 16 a mask, so frame 3 starts at
        // byte 48.
        const size_t maskBytes = static_cast<size_t>(m_height) * static_cast<size_t>((m_width + 7) / 8);
        return m_pFileMasks + maskBytes * static_cast<size_t>(wrap(frame, m_fileMaskCount));
    }
    return nullptr;
}

bool CSprite::TestMaskPixel(int32_t x, int32_t y, const uint8_t* mask) const {
    // Tested before the range check, so a missing mask counts as solid even for coordinates
    // outside the frame.
    if (mask == nullptr) return true;
    if (x < 0 || y < 0 || x >= m_width || y >= m_height) return false;
    const int32_t rowBytes = (m_width + 7) / 8;
    // The leftmost pixel is the highest bit of its byte. In a 12 wide mask, pixel (10, 3) is in
    // byte 3 * 2 + 1 = 7, at bit 7 - 2 = 5.
    return (mask[static_cast<size_t>(y) * static_cast<size_t>(rowBytes) + static_cast<size_t>(x / 8)] >> (7 - (x % 8))) & 1;
}

namespace {
// Maps a box coordinate through nine-slice stretching along one axis.
float NineSliceMap(float v, float low, float high, float size, float scaled) {
    // The margins keep their size and the middle takes up the rest. For size 64, margins of 8 and
    // a scaled size of 128, the stretch is 112: 32 maps to 8 + 112 * 24 / 48 = 64, and 60 maps to
    // 60 - 56 + 8 + 112 = 124.
    const float shown = std::min(scaled, low);
    // When both margins do not fit, the middle shrinks to nothing. The interpolation below divides
    // by the middle's source width, but it is reached just for v strictly between the margins,
    // where that width is above zero.
    const float stretch = (scaled < low + high || scaled < low) ? 0.0f : scaled - (low + high);
    float mapped;
    if (v <= low)
        mapped = v;
    else if (v >= size - high)
        mapped = v - (size - high) + shown + stretch;
    else
        mapped = shown + stretch * (v - low) / (size - low - high);
    // Holds the far margin inside a sprite smaller than its margins: at a scaled size of 10, the
    // 60 above would map to 4 + 8 = 12 and is cut to 10.
    return std::min(mapped, scaled);
}
}  // namespace

void CSprite::GetScaledBBox(float xscale, float yscale, float* left, float* top, float* right, float* bottom) const {
    // The box is built with positive scales and mirrored afterwards, because the nine-slice
    // mapping works on a positive scaled size.
    const float ax = std::fabs(xscale);
    const float ay = std::fabs(yscale);
    const float ox = static_cast<float>(m_xOrigin);
    const float oy = static_cast<float>(m_yOrigin);
    // With integer collision the far edges name the last covered pixel, so 1 comes off at the end,
    // after mirroring.
    const float e = g_IntegerCollision ? 1.0f : 0.0f;
    float x0, y0, x1, y1;
    if (!NineSliceEnabled()) {
        x0 = ax * (m_bboxLeft - ox);
        y0 = ay * (m_bboxTop - oy);
        // The added 1 turns the last pixel into its far edge. Box 0..63 with origin 32 at scale 2
        // spans 2 * (0 - 32) = -64 to 2 * (64 - 32) = 64.
        x1 = ax * (m_bboxRight + 1.0f - ox);
        y1 = ay * (m_bboxBottom + 1.0f - oy);
    } else {
        const NineSlice& n = *m_pNineSlice;
        const float w = static_cast<float>(m_width), h = static_cast<float>(m_height);
        const float sx = ax * w, sy = ay * h;
        const auto l = static_cast<float>(n.m_left), r = static_cast<float>(n.m_right);
        const auto t = static_cast<float>(n.m_top), b = static_cast<float>(n.m_bottom);
        // The origin is scaled plainly and not mapped through the slices, so it can lie at a
        // different point of the stretched image than the same pixel would.
        x0 = NineSliceMap(m_bboxLeft, l, r, w, sx) - ox * ax;
        x1 = NineSliceMap(m_bboxRight + 1.0f, l, r, w, sx) - ox * ax;
        y0 = NineSliceMap(m_bboxTop, t, b, h, sy) - oy * ay;
        y1 = NineSliceMap(m_bboxBottom + 1.0f, t, b, h, sy) - oy * ay;
    }
    // Mirroring swaps which edge is the smaller, which is why min and max choose the sides below.
    // Edges 0 and 64 become 0 and -64, giving left -64 and right 0 before e comes off.
    if (xscale < 0.0f) {
        x0 = -x0;
        x1 = -x1;
    }
    if (yscale < 0.0f) {
        y0 = -y0;
        y1 = -y1;
    }
    *left = std::min(x0, x1);
    *right = std::max(x0, x1) - e;
    *top = std::min(y0, y1);
    *bottom = std::max(y0, y1) - e;
}
