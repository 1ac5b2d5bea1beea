// Frames of run-time sprites: CPU bitmaps, the textures and owned page
// entries made from them, frames read back from texture pages, copying a
// sprite, and the loaders that turn images, files and surfaces into frames.
#include "Animation/SkeletonAnimation_Class.h"
#include "Base/VM_ExecError.h"
#include "Base/Debug_Console.h"
#include "Graphics/Graphics_Bitmap32.h"
#include "Graphics/Graphics_Surface.h"
#include "Graphics/Graphics_Texture.h"
#include "Graphics/Graphics_TextureEntry.h"
#include "Graphics_API/CommonOpenGL/Graphics_FunctionsM.h"
#include "Graphics_API/CommonOpenGL/TexturesM.h"
#include "Graphics_API/JPEG_Main.h"
#include "Base/LoadSave.h"
#include "MemoryManager.h"
#include "Platform/TBitmap.h"
#include "Sprite/Sprite_Class.h"
#include "Sprite/Sprite_NineSlice.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {
// A texture owning a copy of encoded image data (ASTC files, decoded images' files).
int32_t TextureFromOwnedCopy(const uint8_t* data, int32_t size) {
    // Null data or an empty length gives -1, the id used across this code for no texture.
    // Otherwise the caller keeps its buffer: the bytes are copied to a new block, and that block
    // is what Texture_TakeFileData receives, so the caller may free its own data right after the
    // call.
    if (data == nullptr || size <= 0) return -1;
    auto* copy = static_cast<uint8_t*>(MM_ALLOC(static_cast<size_t>(size)));
    std::memcpy(copy, data, static_cast<size_t>(size));
    return Texture_TakeFileData(copy, size);
}

// Deletes each frame bitmap and then the array, and leaves null and 0 behind so a second call
// finds nothing to delete. Slots may be null, since deleting a null pointer does nothing. m_numb
// is left alone: GenerateBitmaps still needs it after this call to know how many frames to read
// back.
void FreeBitmapArray(CSprite* s) {
    for (int32_t i = 0; s->m_ppBitmaps != nullptr && i < s->m_bitmapCount; ++i) delete s->m_ppBitmaps[i];
    MM_FREE(s->m_ppBitmaps);
    s->m_ppBitmaps = nullptr;
    s->m_bitmapCount = 0;
}

// Gives back entries this sprite allocated, as CreateTPEs, Assign and AddFromSprite do. Borrowed
// entries are left untouched by the early return, because their memory belongs to the data file.
// TextureEntry_RemoveRuntime undoes the matching TextureEntry_AddRuntime and must come before the
// free, while the entry still exists.
void ReleaseOwnedEntries(CSprite* s) {
    if (!s->m_entriesOwned || s->m_ppEntries == nullptr) return;
    for (int32_t i = 0; i < s->m_ownedEntryCount; ++i) {
        TextureEntry_RemoveRuntime(s->m_ppEntries[i]);
        MM_FREE(s->m_ppEntries[i]);
    }
    MM_FREE(s->m_ppEntries);
    s->m_ppEntries = nullptr;
    s->m_entryCount = 0;
    s->m_entriesOwned = false;
    s->m_ownedEntryCount = 0;
}

// True when the sprite has entries it must neither change nor free. A list made by Assign counts
// too: there the array is the sprite's own (m_entryListOwned) but the entries in it are still
// those of the data file. A sprite with no list at all is not borrowing, so textures and entries
// can be made for it.
bool EntriesBorrowed(const CSprite* s) { return s->m_ppEntries != nullptr && !s->m_entriesOwned; }
}  // namespace

// ---------------------------------------------------------------------------
// Textures and entries from bitmaps

void CSprite::CreateTextures(bool) {
    // The raw (uncopied) upload of the bitmap block is not used: a texture
    // always holds its own copy, so a bitmap may go away before it.
    for (int32_t i = 0; i < m_textureCount; ++i) {
        // Old textures go first, even for a sprite with borrowed entries, and each slot is set to
        // -1 so no freed id is left in the array if the function returns just below.
        if (m_pTextures[i] >= 0) Texture_Free(m_pTextures[i]);
        m_pTextures[i] = -1;
    }
    if (EntriesBorrowed(this)) return;
    const int32_t n = std::max(m_numb, 0);
    // One slot more than needed keeps the requested size above zero when there are no frames. The
    // array follows m_numb, not m_bitmapCount, so callers must set m_numb before calling; a frame
    // without a valid bitmap keeps -1.
    m_pTextures = static_cast<int32_t*>(MM_REALLOC(m_pTextures, sizeof(int32_t) * static_cast<size_t>(n + 1)));
    m_textureCount = n;
    for (int32_t i = 0; i < n; ++i) {
        m_pTextures[i] = -1;
        CBitmap32* b = i < m_bitmapCount && m_ppBitmaps != nullptr ? m_ppBitmaps[i] : nullptr;
        if (b == nullptr || !b->IsValid()) continue;
        m_pTextures[i] = Texture_CreateFromBitmap(b);
        if (m_preload && m_pTextures[i] >= 0) Texture_Preload(m_pTextures[i]);
    }
}

// Makes one entry per bitmap, covering the whole bitmap. It must run after CreateTextures, because
// it copies the ids out of m_pTextures; with the order reversed the entries would hold ids of
// textures that are then freed. With borrowed entries it does nothing, and with no bitmaps it
// leaves the sprite without a list.
void CSprite::CreateTPEs() {
    if (EntriesBorrowed(this)) return;
    ReleaseOwnedEntries(this);
    if (m_bitmapCount <= 0) return;
    m_ppEntries = static_cast<TPE**>(MM_CALLOC(sizeof(TPE*) * static_cast<size_t>(m_bitmapCount)));
    for (int32_t i = 0; i < m_bitmapCount; ++i) {
        // The zeroed block leaves the page position and the offsets at 0, as the texture holds
        // just this frame. A 32 by 48 bitmap gives width, targetWidth and frameWidth 32 and the
        // three heights 48, so nothing is scaled or trimmed.
        auto* e = static_cast<TPE*>(MM_CALLOC(sizeof(TPE)));
        const CBitmap32* b = m_ppBitmaps[i];
        const auto w = static_cast<int16_t>(b != nullptr ? b->GetWidth() : 0);
        const auto h = static_cast<int16_t>(b != nullptr ? b->GetHeight() : 0);
        e->width = e->targetWidth = e->frameWidth = w;
        e->height = e->targetHeight = e->frameHeight = h;
        e->texture = static_cast<int16_t>(i < m_textureCount ? m_pTextures[i] : -1);
        TextureEntry_AddRuntime(e);
        m_ppEntries[i] = e;
    }
    m_entriesOwned = true;
    // The list now goes away together with its entries in ReleaseOwnedEntries, so the separate
    // flag for an own list of borrowed entries must be off.
    m_entryListOwned = false;
    m_ownedEntryCount = m_bitmapCount;
    m_entryCount = m_bitmapCount;
}

// ---------------------------------------------------------------------------
// Frames read back from pages

CBitmap32* GenerateBitmapDataForFrame(const CSprite* sprite, int32_t frame) {
    // Reads one frame back from its texture page and rebuilds it at full frame size, with the
    // trimmed border filled in as transparent pixels. Returns a new bitmap that the caller must
    // delete, or null when the sprite is not a bitmap sprite, the frame is out of range, or its
    // entry or page texture cannot be had.
    if (sprite == nullptr || frame < 0 || frame >= sprite->m_numb || sprite->m_type != SPRITE_TYPE_BITMAP)
        return nullptr;
    const TPE* e = sprite->GetFrameEntry(frame);
    if (e == nullptr) return nullptr;
    TexturePage* page = Texture_Get(e->texture, false, true, true, false);
    if (page == nullptr || page->borrowed || page->texture == nullptr) return nullptr;
    // The copy below moves whole pixels as 32-bit values, so a texture with another layout cannot
    // be used and is reported instead.
    if (page->texture->format != SURFACE_RGBA8UNORM) {
        RuntimeError_Printf("GenerateBitmapDataForFrame() - can't use texture with format %s, must be %s",
                            Surface_GetFormatName(page->texture->format), Surface_GetFormatName(SURFACE_RGBA8UNORM));
        return nullptr;
    }
    const int32_t w = e->width, h = e->height, tw = e->targetWidth, th = e->targetHeight;
    if (w <= 0 || h <= 0 || tw <= 0 || th <= 0) return nullptr;
    uint8_t* src = GR_Texture_ReadPixels(page->texture, e->x, e->y, w, h);
    if (src == nullptr) return nullptr;
    // The entry may ask to be drawn at another size than it has on the page. With width 32,
    // targetWidth 64, frameWidth 40 and xOffset 4, sx is 2, the bitmap is max(64, 80) = 80 wide
    // and the image starts at column 8.
    const float sx = static_cast<float>(tw) / static_cast<float>(w);
    const float sy = static_cast<float>(th) / static_cast<float>(h);
    const int32_t bw = std::max(tw, static_cast<int32_t>(sx * static_cast<float>(e->frameWidth)));
    const int32_t bh = std::max(th, static_cast<int32_t>(sy * static_cast<float>(e->frameHeight)));
    int32_t dx = static_cast<int32_t>(sx * static_cast<float>(e->xOffset));
    int32_t dy = static_cast<int32_t>(sy * static_cast<float>(e->yOffset));
    // Keeps the image inside the bitmap, since the loops below do not check columns or rows. In
    // the example above an xOffset of 10 gives dx 20, and 20 + 64 is past 80, so dx becomes 16.
    if (dx + tw > bw) dx = bw - tw;
    if (dy + th > bh) dy = bh - th;
    auto* result = new CBitmap32(bw, bh, 0);
    uint8_t* out = result->GetData(nullptr);
    // Pixels outside the image's rectangle are not written again below, so they must be cleared to
    // transparent black here.
    std::memset(out, 0, static_cast<size_t>(bw) * static_cast<size_t>(bh) * 4);
    const auto* in = reinterpret_cast<const uint32_t*>(src);
    auto* dst = reinterpret_cast<uint32_t*>(out);
    if (tw == w && th == h) {
        for (int32_t r = 0; r < h; ++r)
            std::memcpy(dst + static_cast<size_t>(dy + r) * bw + dx, in + static_cast<size_t>(r) * w,
                        static_cast<size_t>(w) * 4);
    } else {
        // Nearest-pixel scaling. The fraction that dx lost when it was cut to a whole number is
        // carried into the sampling position: sx 1.5 and xOffset 3 give 4.5, so dx is 4 and fx is
        // 0.5.
        const float fx = sx * static_cast<float>(e->xOffset) - std::trunc(sx * static_cast<float>(e->xOffset));
        const float fy = sy * static_cast<float>(e->yOffset) - std::trunc(sy * static_cast<float>(e->yOffset));
        const float ix = sx > 0.0f ? 1.0f / sx : 1.0f, iy = sy > 0.0f ? 1.0f / sy : 1.0f;
        for (int32_t r = 0; r < th; ++r) {
            const int32_t row = std::min(static_cast<int32_t>(fy + static_cast<float>(r) * iy), h - 1);
            for (int32_t j = 0; j < tw; ++j) {
                // The added fraction can carry the last samples past the source, hence the limit.
                // With w 3, tw 10 and xOffset 2, fx is about 0.667 and ix 0.3, so the last column
                // computes to 3 and is held at 2.
                const int32_t col = std::min(static_cast<int32_t>(fx + static_cast<float>(j) * ix), w - 1);
                dst[static_cast<size_t>(dy + r) * bw + dx + j] = in[static_cast<size_t>(row) * w + col];
            }
        }
    }
    MM_FREE(src);
    return result;
}

// Refills the CPU bitmaps from the texture pages, so the entries and their pages must still be in
// place when it is called. A sprite without frames succeeds with no bitmaps. Callers that want to
// edit or re-upload frames rely on the true result meaning that each frame was read.
bool CSprite::GenerateBitmaps() {
    if (m_type != SPRITE_TYPE_BITMAP) return false;
    FreeBitmapArray(this);
    if (m_numb <= 0) return true;
    m_ppBitmaps = static_cast<CBitmap32**>(MM_CALLOC(sizeof(CBitmap32*) * static_cast<size_t>(m_numb)));
    for (int32_t i = 0; i < m_numb; ++i) {
        CBitmap32* b = GenerateBitmapDataForFrame(this, i);
        if (b == nullptr) return false;
        m_ppBitmaps[i] = b;
        // The count rises only once the slot is filled. If frame 3 cannot be read, the function
        // returns false with frames 0 to 2 kept and a count of 3, which FreeBitmapArray can still
        // release correctly.
        m_bitmapCount = i + 1;
    }
    return true;
}

TBitmap* CSprite::GetFrameBitmap(int32_t frame) const {
    // Serves only frames that have a CPU bitmap. A sprite drawn from page entries gives null here
    // until GenerateBitmaps has filled the array.
    if (frame < 0 || frame >= m_numb || m_ppBitmaps == nullptr || m_bitmapCount == 0 || m_type != SPRITE_TYPE_BITMAP ||
        frame >= m_bitmapCount || m_ppBitmaps[frame] == nullptr)
        return nullptr;
    return m_ppBitmaps[frame]->ToTBitmap();
}

float* CSprite::GetFrameBBox(int32_t frame) const {
    // The result is a separate block and not a pointer into the sprite. A frame out of range, or
    // one with neither entry nor bitmap, gives four zeros. Without an entry list the box comes
    // from the opaque pixels, and the zeroed block is freed first because GetOpaqueBounds supplies
    // its own.
    auto* box = static_cast<float*>(MM_CALLOC(sizeof(float) * 4));
    if (frame < 0 || frame >= m_numb) return box;
    if (m_ppEntries == nullptr) {
        if (frame < m_bitmapCount && m_ppBitmaps[frame] != nullptr) {
            MM_FREE(box);
            return m_ppBitmaps[frame]->GetOpaqueBounds();
        }
        return box;
    }
    if (const TPE* e = GetFrameEntry(frame)) {
        // With an entry the box is the trimmed rectangle inside the frame: offset 4, 6 and size 20
        // by 10 give 4, 6, 24, 16. The right and bottom values are therefore one past the last
        // pixel.
        box[0] = e->xOffset;
        box[1] = e->yOffset;
        box[2] = static_cast<float>(e->xOffset + e->width);
        box[3] = static_cast<float>(e->yOffset + e->height);
    }
    return box;
}

// ---------------------------------------------------------------------------
// Copying

void CSprite::Assign(const CSprite* source) {
    // Copying a sprite onto itself must stop here, because Clear below would destroy the source
    // before it is read. A null source or one that is not a bitmap sprite also leaves this sprite
    // as it was.
    if (source == nullptr || source == this || source->m_type != SPRITE_TYPE_BITMAP) return;
    Clear();
    m_width = source->m_width;
    m_height = source->m_height;
    m_bboxLeft = source->m_bboxLeft;
    m_bboxTop = source->m_bboxTop;
    m_bboxRight = source->m_bboxRight;
    m_bboxBottom = source->m_bboxBottom;
    m_transparent = source->m_transparent;
    m_smooth = source->m_smooth;
    m_preload = source->m_preload;
    m_bboxMode = source->m_bboxMode;
    m_collisionKind = source->m_collisionKind;
    m_xOrigin = source->m_xOrigin;
    m_yOrigin = source->m_yOrigin;
    // The frame count has to be in place before CreateTextures in the last branch, which sizes the
    // texture array by it.
    m_numb = source->m_numb;
    m_cullRadius = source->m_cullRadius;
    // The source's masks from the data file, or none: masks left from this
    // sprite's own record would be read at the source's size.
    m_pFileMasks = source->m_pFileMasks;
    m_fileMaskCount = source->m_fileMaskCount;
    m_perFrameMasks = source->m_perFrameMasks;
    const bool sourceOwns = source->m_entriesOwned;
    // Three cases follow. Borrowed entries are shared by pointer; owned entries without CPU
    // bitmaps need their textures read back and uploaded again; in the remaining case the bitmaps
    // are copied and fresh textures and entries are built from them.
    if (source->m_ppEntries != nullptr && !sourceOwns) {
        // Entries of the data file: this sprite keeps its own list of the
        // same entries, so it never depends on the source's list living on.
        if (source->m_entryCount > 0) {
            m_ppEntries = static_cast<TPE**>(MM_ALLOC(sizeof(TPE*) * static_cast<size_t>(source->m_entryCount)));
            std::memcpy(m_ppEntries, source->m_ppEntries, sizeof(TPE*) * static_cast<size_t>(source->m_entryCount));
            m_entryListOwned = true;
        }
        m_entryCount = source->m_entryCount;
        m_entriesOwned = false;
    } else if (source->m_ppEntries != nullptr && (source->m_ppBitmaps == nullptr || source->m_bitmapCount == 0)) {
        // Textures made straight from an image file: copied through the GPU.
        m_textureCount = source->m_textureCount;
        m_pTextures = static_cast<int32_t*>(MM_ALLOC(sizeof(int32_t) * static_cast<size_t>(m_textureCount + 1)));
        for (int32_t i = 0; i < m_textureCount; ++i) {
            // The slot is set to -1 before anything can fail, so a texture that cannot be read
            // leaves a frame without a page. Positions stay the same as in the source's array,
            // which the entry loop below depends on.
            m_pTextures[i] = -1;
            TexturePage* page = Texture_Get(source->m_pTextures[i], false, true, true, false);
            if (page == nullptr || page->borrowed || page->texture == nullptr) continue;
            GPUTexture* t = page->texture;
            uint8_t* pixels = GR_Texture_ReadPixels(t, 0, 0, t->width, t->height);
            if (pixels == nullptr) continue;
            const int64_t bytes = int64_t{t->width} * t->height * GR_SurfaceFormatBytes(t->format);
            m_pTextures[i] =
                Texture_CreateFromPixels(t->width, t->height, pixels, static_cast<int32_t>(bytes), t->format, 0);
            MM_FREE(pixels);
        }
        const int32_t n = source->m_ownedEntryCount;
        m_ppEntries = static_cast<TPE**>(MM_CALLOC(sizeof(TPE*) * static_cast<size_t>(std::max(n, 1))));
        for (int32_t i = 0; i < n; ++i) {
            // The whole entry is copied, then its texture id is swapped for that of the copy. The
            // id is looked up by position: with source textures 7 and 9, an entry on 9 is found at
            // j = 1 and takes m_pTextures[1]. The comparison casts to 16 bits because that is how
            // entries store the id.
            auto* e = static_cast<TPE*>(MM_ALLOC(sizeof(TPE)));
            std::memcpy(e, source->m_ppEntries[i], sizeof(TPE));
            int32_t j = 0;
            while (j < source->m_textureCount && static_cast<int16_t>(source->m_pTextures[j]) != e->texture) ++j;
            if (j < source->m_textureCount) {
                e->texture = static_cast<int16_t>(m_pTextures[j]);
            } else {
                LogConsole.Output("CSprite::Assign() Error duplicating TPE data for sprite %d\n", source->m_index);
                e->texture = -1;
            }
            // A copied entry is a new object at a new address, so it is registered by itself;
            // ReleaseOwnedEntries later takes it out again.
            TextureEntry_AddRuntime(e);
            m_ppEntries[i] = e;
        }
        m_ownedEntryCount = n;
        m_entryCount = n;
        m_entriesOwned = true;
    } else {
        if (source->m_bitmapCount > 0 && source->m_ppBitmaps != nullptr) {
            m_ppBitmaps = static_cast<CBitmap32**>(MM_CALLOC(sizeof(CBitmap32*) * static_cast<size_t>(source->m_bitmapCount)));
            for (int32_t i = 0; i < source->m_bitmapCount; ++i)
                m_ppBitmaps[i] = source->m_ppBitmaps[i] != nullptr ? new CBitmap32(source->m_ppBitmaps[i]) : nullptr;
            m_bitmapCount = source->m_bitmapCount;
        }
        CreateTextures(false);
        if (source->m_ppEntries == nullptr || sourceOwns) CreateTPEs();
    }
    CreateMask();
    if (source->m_pNineSlice != nullptr) {
        const NineSlice& from = *source->m_pNineSlice;
        // The copy gets a nine-slice object of its own, so changing or deleting one sprite leaves
        // the other's settings alone.
        auto* nine = new NineSlice();
        nine->m_left = from.m_left;
        nine->m_top = from.m_top;
        nine->m_right = from.m_right;
        nine->m_bottom = from.m_bottom;
        nine->m_enabled = from.m_enabled;
        for (int32_t i = 0; i < 5; ++i) nine->m_tileModes[i] = from.m_tileModes[i];
        SetNineSlice(nine);
    }
}

// ---------------------------------------------------------------------------
// Frames from images

void CSprite::LoadStrip(TBitmapFrames* source, bool removeBackground, bool smooth, int32_t frames, bool keepAlpha) {
    // Cuts the first image into equal frames laid side by side. It makes CPU bitmaps only; the
    // caller has to make textures, entries, bounding box and mask afterwards, as LoadFromPixels
    // does.
    TBitmap* image = source != nullptr ? source->GetFrame(0) : nullptr;
    ClearKeepingIdentity();
    m_transparent = removeBackground;
    m_smooth = smooth;
    m_numb = frames;
    if (image == nullptr) {
        LogConsole.Output("CSprite::LoadStrip :: Unable to load sprite data\n");
        return;
    }
    // The count is a divisor just below, so anything under 1 is treated as a single frame.
    if (frames < 1) frames = 1;
    m_numb = frames;
    // Whole-number division: an image 100 pixels wide cut into 3 frames gives a width of 33,
    // frames starting at columns 0, 33 and 66, and one column on the right that belongs to no
    // frame.
    m_width = image->GetWidth() / frames;
    m_height = image->GetHeight();
    CBitmap32 strip;
    // When alpha is kept, the image is loaded without background removal or smoothing, whatever
    // the arguments say; the sprite still remembers both in m_transparent and m_smooth.
    if (keepAlpha)
        strip.Load(image, false, false, true);
    else
        strip.Load(image, removeBackground, smooth, false);
    delete image;
    m_ppBitmaps = static_cast<CBitmap32**>(MM_CALLOC(sizeof(CBitmap32*) * static_cast<size_t>(frames)));
    m_bitmapCount = frames;
    for (int32_t i = 0; i < frames; ++i) m_ppBitmaps[i] = new CBitmap32(&strip, m_width * i, 0, m_width, m_height);
}

void CSprite::LoadFromFrames(TBitmapFrames* source, bool removeBackground, bool smooth) {
    // One bitmap per frame of the source, for images that carry their own frames. As with
    // LoadStrip, the caller must make the textures and entries afterwards.
    ClearKeepingIdentity();
    m_transparent = removeBackground;
    m_smooth = smooth;
    const int32_t n = source->GetFrameCount();
    m_numb = n;
    m_ppBitmaps = static_cast<CBitmap32**>(MM_CALLOC(sizeof(CBitmap32*) * static_cast<size_t>(std::max(n, 1))));
    m_bitmapCount = n;
    for (int32_t i = 0; i < n; ++i) {
        TBitmap* image = source->GetFrame(i);
        // The first frame alone decides the sprite's size; later frames are loaded as they are and
        // not resized here.
        if (i == 0 && image != nullptr) {
            m_width = image->GetWidth();
            m_height = image->GetHeight();
        }
        m_ppBitmaps[i] = new CBitmap32();
        m_ppBitmaps[i]->LoadOpaque(image, removeBackground, smooth);
        // GetFrame hands over a bitmap that must be deleted here, once its pixels have been loaded
        // into the frame.
        delete image;
    }
}

bool CSprite::LoadFromPixels(const uint8_t* pixels, int32_t width, int32_t height, int32_t frames,
                             int32_t collisionKind, bool removeBackground, bool smooth, int32_t xOrigin,
                             int32_t yOrigin, bool keepAlpha) {
    TBitmapFrames* source = TBitmapFrames::CreateFromPixels(pixels, width, height);
    // A nonzero Query means the source brings its own frames, and then the frames argument and
    // keepAlpha have no effect. Otherwise the image is taken as a strip.
    if (source->Query() != 0)
        LoadFromFrames(source, removeBackground, smooth);
    else
        LoadStrip(source, removeBackground, smooth, frames, keepAlpha);
    delete source;
    // These settings follow the loaders, which begin by clearing the sprite, and come before
    // CreateTextures, which reads m_preload to decide whether each new texture is loaded right
    // away. Textures then have to exist before the entries that refer to them.
    m_bboxMode = 0;
    m_preload = true;
    m_collisionKind = collisionKind;
    m_xOrigin = xOrigin;
    m_yOrigin = yOrigin;
    CreateTextures(false);
    CreateTPEs();
    ComputeBoundingBox();
    CreateMask();
    return true;
}

bool CSprite::LoadFromImageData(const uint8_t* data, int32_t size, int32_t frames, int32_t collisionKind,
                                bool removeBackground, bool smooth, int32_t xOrigin, int32_t yOrigin,
                                bool keepAlpha) {
    // The format is decided by the bytes, not by a file name. On an unknown format or failed
    // decoding the function returns false before the sprite is touched, so its old frames survive.
    if (data == nullptr || size <= 0) return false;
    int32_t w = 0, h = 0;
    uint8_t* pixels = nullptr;
    switch (Image_Recognise(data, static_cast<uint32_t>(size))) {
        case IMAGE_PNG: pixels = ReadPNG(data, static_cast<uint32_t>(size), &w, &h, false); break;
        case IMAGE_GIF: pixels = ReadGIF(data, static_cast<uint32_t>(size), &w, &h, false, true); break;
        case IMAGE_JPEG: pixels = ReadJPEG(data, static_cast<uint32_t>(size), &w, &h, false); break;
        default: return false;
    }
    if (pixels == nullptr) return false;
    LoadFromPixels(pixels, w, h, frames, collisionKind, removeBackground, smooth, xOrigin, yOrigin, keepAlpha);
    FreeQOIF(pixels);
    return true;
}

bool CSprite::LoadFromASTCData(const uint8_t* data, int32_t size, int32_t collisionKind, int32_t xOrigin,
                               int32_t yOrigin) {
    // The header is read up to byte 12, so at least 13 bytes are needed. The leading signature is
    // not tested here but by LoadFromFile, before it calls this.
    if (data == nullptr || size < 13) return false;
    ClearKeepingIdentity();
    m_numb = 1;
    // Width and height are three bytes each, lowest byte first: 0x2C, 0x01, 0x00 is 44 + 256 =
    // 300.
    m_width = data[7] | data[8] << 8 | data[9] << 16;
    m_height = data[10] | data[11] << 8 | data[12] << 16;
    // One bitmap of the image's size that carries no pixels: the box comes
    // out 0, 0, 0, 0 and no mask is made from it.
    m_ppBitmaps = static_cast<CBitmap32**>(MM_CALLOC(sizeof(CBitmap32*)));
    m_ppBitmaps[0] = new CBitmap32();
    m_ppBitmaps[0]->m_width = m_width;
    m_ppBitmaps[0]->m_height = m_height;
    m_bitmapCount = 1;
    m_bboxMode = 0;
    m_preload = true;
    m_collisionKind = collisionKind;
    m_xOrigin = xOrigin;
    m_yOrigin = yOrigin;
    // The texture holds its own copy of the file as encoded data of its true length.
    m_pTextures = static_cast<int32_t*>(MM_ALLOC(sizeof(int32_t) * 2));
    m_textureCount = 1;
    // The slot is filled directly instead of through CreateTextures, which would free this texture
    // and try to build one from the bitmap without pixels. CreateTPEs comes next, since it takes
    // the frame's size from that bitmap and its page from this slot.
    m_pTextures[0] = TextureFromOwnedCopy(data, size);
    CreateTPEs();
    ComputeBoundingBox();
    CreateMask();
    return true;
}

bool CSprite::LoadFromFile(const char* path, int32_t frames, bool precise, bool removeBackground, bool smooth,
                           bool, int32_t xOrigin, int32_t yOrigin, bool keepAlpha) {
    if (path == nullptr) return false;
    const size_t len = std::strlen(path);
    // The length test keeps the pointer inside the string: five characters is the shortest path
    // that can end in .json. Case does not matter.
    if (len > 4 && strcasecmp(path + len - 5, ".json") == 0) {
        // A skeleton pair; when it does not load, the file is tried as an image.
        auto* skeleton = new CSkeletonSprite(path, -1);
        if (skeleton->IsLoaded()) {
            // Clear drops the index and name, so they are saved around it. The skeleton is loaded
            // before Clear, so a file that fails to load costs the sprite nothing.
            const int32_t index = m_index;
            const char* name = m_pName;
            Clear();
            m_index = index;
            m_pName = name;
            // Origin and collision kind stay as clearing left them (0, 0
            // and precise); only the skeleton, frames and size are set.
            m_pSkeletonData = skeleton;
            Sprite_MeasureSkeleton(this);
            return true;
        }
        delete skeleton;
    }
    // The save area is looked in first, so a saved file hides one of the same name in the bundle.
    uint32_t size = 0;
    void* data = nullptr;
    if (LoadSave_SaveFileExists(path))
        data = LoadSave_ReadSaveFile(path, &size);
    else if (LoadSave_BundleFileExists(path))
        data = LoadSave_ReadBundleFile(path, &size);
    if (data == nullptr || size == 0) {
        MM_FREE(data);
        return false;
    }
    // Freed however the load ends: a damaged JPEG raises a runtime error.
    struct Hold {
        void* data;
        ~Hold() { MM_FREE(data); }
    } hold{data};
    const auto* bytes = static_cast<const uint8_t*>(data);
    const int32_t kind = precise ? SPRITE_COLLISION_PRECISE : SPRITE_COLLISION_BOX;
    // These four bytes open an ASTC file. Such a file always becomes a single frame, so the frame
    // count, background removal and smoothing are not passed on.
    if (size >= 4 && bytes[0] == 0x13 && bytes[1] == 0xAB && bytes[2] == 0xA1 && bytes[3] == 0x5C)
        return LoadFromASTCData(bytes, static_cast<int32_t>(size), kind, xOrigin, yOrigin);
    return LoadFromImageData(bytes, static_cast<int32_t>(size), frames, kind, removeBackground, smooth, xOrigin,
                             yOrigin, keepAlpha);
}

namespace {
CBitmap32* BitmapOfImage(TBitmap* image, bool removeBackground, bool smooth, bool keepAlpha) {
    // The caller owns the returned bitmap. Both loading calls take the same options and differ
    // only in whether the image's own alpha is kept.
    auto* b = new CBitmap32();
    if (keepAlpha)
        b->LoadKeepAlpha(image, removeBackground, smooth);
    else
        b->LoadOpaque(image, removeBackground, smooth);
    return b;
}
}  // namespace

void CSprite::CreateFromSurface(TBitmap* image, int32_t collisionKind, bool removeBackground, bool smooth,
                                bool preload, int32_t xOrigin, int32_t yOrigin, bool keepAlpha) {
    ClearKeepingIdentity();
    m_numb = 1;
    // A null image gives a sprite of size 0 by 0 that still counts one frame. Unlike the strip and
    // frame loaders, this function does not delete the image, which stays with the caller.
    m_width = image != nullptr ? image->GetWidth() : 0;
    m_height = image != nullptr ? image->GetHeight() : 0;
    m_bboxMode = 0;
    m_transparent = removeBackground;
    m_smooth = smooth;
    m_preload = preload;
    m_collisionKind = collisionKind;
    m_xOrigin = xOrigin;
    m_yOrigin = yOrigin;
    m_ppBitmaps = static_cast<CBitmap32**>(MM_CALLOC(sizeof(CBitmap32*)));
    m_ppBitmaps[0] = BitmapOfImage(image, removeBackground, smooth, keepAlpha);
    m_bitmapCount = 1;
    CreateTextures(false);
    CreateTPEs();
    ComputeBoundingBox();
    CreateMask();
}

void CSprite::AddFromSurface(TBitmap* image, bool removeBackground, bool smooth, bool keepAlpha) {
    if (image == nullptr) return;
    // The first frame added to an empty sprite sets its size; frames added later are resized to it
    // below.
    if (m_numb <= 0) {
        m_width = image->GetWidth();
        m_height = image->GetHeight();
    }
    const int32_t n = m_numb + 1;
    m_ppBitmaps = static_cast<CBitmap32**>(MM_REALLOC(m_ppBitmaps, sizeof(CBitmap32*) * static_cast<size_t>(n)));
    // Reallocated memory holds no defined values, so the new slots are nulled before the delete
    // below may look at one. With 2 frames and 2 bitmaps, n is 3 and slot 2 is nulled, then
    // filled.
    for (int32_t i = m_bitmapCount; i < n; ++i) m_ppBitmaps[i] = nullptr;
    delete m_ppBitmaps[n - 1];
    m_ppBitmaps[n - 1] = BitmapOfImage(image, removeBackground, smooth, keepAlpha);
    m_numb = n;
    ReleaseOwnedEntries(this);
    m_bitmapCount = n;
    m_ppBitmaps[n - 1]->Resize(m_width, m_height);
    CreateTextures(false);
    CreateTPEs();
    ComputeBoundingBox();
    CreateMask();
}

// ---------------------------------------------------------------------------
// Merging and alpha from another sprite

void CSprite::AddFromSprite(const CSprite* source) {
    if (source == nullptr) return;
    // A destination without frames takes the source's size, so the merged frames keep their scale.
    if (m_numb <= 0) {
        m_width = source->m_width;
        m_height = source->m_height;
    }
    if (m_fromGameData) {
        RuntimeError_Printf(
            "sprite_merge() requires the destination sprite to have been either duplicated or loaded dynamically");
        return;
    }
    if (m_ppBitmaps != nullptr && m_bitmapCount != 0) {
        // With CPU bitmaps the merge works on those: a destination of 2 frames and a source of 3
        // give a total of 5, and the new frames land in slots 2 to 4. A source frame without a
        // bitmap is read back from its page; if that fails too, the slot stays null and the frame
        // gets no texture.
        const int32_t total = m_numb + source->m_numb;
        const int32_t old = m_bitmapCount;
        m_ppBitmaps =
            static_cast<CBitmap32**>(MM_REALLOC(m_ppBitmaps, sizeof(CBitmap32*) * static_cast<size_t>(std::max(total, 1))));
        for (int32_t i = old; i < total; ++i) m_ppBitmaps[i] = nullptr;
        m_bitmapCount = total;
        for (int32_t i = 0; i < source->m_numb; ++i) {
            CBitmap32*& slot = m_ppBitmaps[m_numb + i];
            delete slot;
            slot = i < source->m_bitmapCount && source->m_ppBitmaps[i] != nullptr
                       ? new CBitmap32(source->m_ppBitmaps[i])
                       : GenerateBitmapDataForFrame(source, i);
            if (slot != nullptr && (slot->GetWidth() != m_width || slot->GetHeight() != m_height))
                slot->Resize(m_width, m_height);
        }
        // The count is raised only after the loop, which uses the old value to place the new
        // frames, and before CreateTextures, which needs the new one.
        m_numb = total;
        CreateTextures(false);
        CreateTPEs();
        ComputeBoundingBox();
        return;
    }
    // Frames on texture pages: each source texture is copied through the GPU
    // and its owned entries are copied, scaled to this sprite's size. Only
    // the entries copied add frames, so every frame keeps an entry behind it.
    const int32_t firstTexture = m_textureCount;
    m_pTextures = static_cast<int32_t*>(
        MM_REALLOC(m_pTextures, sizeof(int32_t) * static_cast<size_t>(m_textureCount + source->m_textureCount + 1)));
    for (int32_t i = 0; i < source->m_textureCount; ++i) {
        int32_t id = -1;
        TexturePage* page = Texture_Get(source->m_pTextures[i], false, true, true, false);
        if (page != nullptr && !page->borrowed && page->texture != nullptr) {
            GPUTexture* t = page->texture;
            if (uint8_t* pixels = GR_Texture_ReadPixels(t, 0, 0, t->width, t->height)) {
                const int64_t bytes = int64_t{t->width} * t->height * GR_SurfaceFormatBytes(t->format);
                id = Texture_CreateFromPixels(t->width, t->height, pixels, static_cast<int32_t>(bytes), t->format, 0);
                MM_FREE(pixels);
            }
        }
        // A slot is added even when the copy failed, with -1, so position j in the source always
        // matches firstTexture + j here.
        m_pTextures[m_textureCount++] = id;
    }
    const int32_t copied = source->m_entriesOwned ? source->m_ownedEntryCount : 0;
    if (!m_entriesOwned) {
        // Entries borrowed from the data file become owned copies (same
        // page), so this sprite's frames stay ahead of the merged ones and
        // only copies are ever freed with it.
        TPE** owned = nullptr;
        if (m_ppEntries != nullptr && m_entryCount > 0) {
            owned = static_cast<TPE**>(MM_ALLOC(sizeof(TPE*) * static_cast<size_t>(m_entryCount)));
            for (int32_t i = 0; i < m_entryCount; ++i) {
                auto* e = static_cast<TPE*>(MM_CALLOC(sizeof(TPE)));
                if (m_ppEntries[i] != nullptr) std::memcpy(e, m_ppEntries[i], sizeof(TPE));
                else e->texture = -1;  // a frame without an entry still has no page
                TextureEntry_AddRuntime(e);
                owned[i] = e;
            }
        }
        // Only the array is freed, and only if it was this sprite's own; the entries it pointed to
        // belong to the data file.
        if (m_entryListOwned) MM_FREE(m_ppEntries);
        m_ppEntries = owned;
        m_ownedEntryCount = owned != nullptr ? m_entryCount : 0;
        m_entriesOwned = owned != nullptr;
        m_entryListOwned = false;
    }
    const int32_t oldCount = m_entriesOwned ? m_ownedEntryCount : 0;
    m_ppEntries = static_cast<TPE**>(
        MM_REALLOC(m_ppEntries, sizeof(TPE*) * static_cast<size_t>(std::max(oldCount + copied, 1))));
    // The lower limit of 1 avoids a division by zero for a source without a size. A destination 64
    // wide and a source 32 wide give sx 2, so an offset of 3 becomes 6 and a drawn width of 20
    // becomes 40.
    const float sx = static_cast<float>(m_width) / static_cast<float>(std::max(source->m_width, 1));
    const float sy = static_cast<float>(m_height) / static_cast<float>(std::max(source->m_height, 1));
    for (int32_t i = 0; i < copied; ++i) {
        auto* e = static_cast<TPE*>(MM_ALLOC(sizeof(TPE)));
        std::memcpy(e, source->m_ppEntries[i], sizeof(TPE));
        // Placement in the frame and drawn size follow the destination's size;
        // the rectangle on the copied page stays.
        e->xOffset = static_cast<int16_t>(static_cast<float>(e->xOffset) * sx);
        e->yOffset = static_cast<int16_t>(static_cast<float>(e->yOffset) * sy);
        e->targetWidth = static_cast<int16_t>(static_cast<float>(e->targetWidth) * sx);
        e->targetHeight = static_cast<int16_t>(static_cast<float>(e->targetHeight) * sy);
        // Finds which source texture the entry used and takes the copy at the same distance. With
        // 2 textures here before the merge and a match at j = 1, the entry gets slot 3.
        int32_t j = 0;
        while (j < source->m_textureCount && static_cast<int16_t>(source->m_pTextures[j]) != source->m_ppEntries[i]->texture) ++j;
        if (j < source->m_textureCount) {
            e->texture = static_cast<int16_t>(m_pTextures[firstTexture + j]);
        } else {
            Console_Output("CSprite::AddFromSprite() Error duplicating TPE data for sprite %d\n", source->m_index);
            e->texture = -1;
        }
        TextureEntry_AddRuntime(e);
        m_ppEntries[oldCount + i] = e;
    }
    m_entriesOwned = true;
    m_ownedEntryCount = oldCount + copied;
    m_entryCount = m_ownedEntryCount;
    m_numb += copied;
    // There are no CPU bitmaps to measure on this route, so the box is widened instead: a source
    // right edge of 31 at sx 2 counts as 62 and replaces a smaller one.
    m_bboxLeft = std::min(m_bboxLeft, source->m_bboxLeft * sx);
    m_bboxTop = std::min(m_bboxTop, source->m_bboxTop * sy);
    m_bboxRight = std::max(m_bboxRight, source->m_bboxRight * sx);
    m_bboxBottom = std::max(m_bboxBottom, source->m_bboxBottom * sy);
}

void CSprite::SetAlphaFromSprite(const CSprite* source) {
    // A source without frames must be turned away here, because its frame count is the divisor in
    // the loop below.
    if (source == nullptr || source->m_numb < 1) return;
    if (EntriesBorrowed(this)) {
        RuntimeError_Printf("sprite_set_alpha_from_sprite() requires the destination sprite to have been duplicated");
        return;
    }
    if (EntriesBorrowed(source)) {
        RuntimeError_Printf("sprite_set_alpha_from_sprite() requires the source sprite to have been duplicated");
        return;
    }
    for (int32_t i = 0; i < m_numb; ++i) {
        // A shorter source repeats: five frames against two source frames use 0, 1, 0, 1, 0. Pairs
        // where either side has no CPU bitmap are passed over, and that frame keeps its alpha.
        const int32_t j = i % source->m_numb;
        if (i >= m_bitmapCount || m_ppBitmaps[i] == nullptr) continue;
        if (j >= source->m_bitmapCount || source->m_ppBitmaps[j] == nullptr) continue;
        m_ppBitmaps[i]->ApplyAlphaFrom(source->m_ppBitmaps[j]);
    }
    // The textures hold their own copies of the pixels, so the changed bitmaps only show once both
    // textures and entries are made again.
    CreateTextures(false);
    CreateTPEs();
}
