// The texture table: one slot per texture (the data file's texture pages and
// textures made at run time), addressed by texture id; texture page entries
// that cut images out of the pages; the look-up every drawing path uses, with
// its fallback while a page is not resident; and the routines that draw
// whole textures and page entries into the vertex batch.
#pragma once
#include <cstdint>

struct GPUTexture;
struct RValue;
class CBitmap32;

// Texture ids are kept in 16-bit fields of page entries: the table never
// grows to this many slots.
constexpr int32_t kMaxTextures = 32768;

// A texture page entry: which rectangle of which page holds an image, and
// where it sits in the full (uncropped) image. 22 bytes, little-endian, read
// in place from the data file (so it may lie at any address).
struct __attribute__((packed)) TPE {
    int16_t x, y;                    // the rectangle on the page
    int16_t width, height;
    int16_t xOffset, yOffset;        // where its top-left lies in the full image
    int16_t targetWidth, targetHeight;  // the size it is drawn at
    int16_t frameWidth, frameHeight;    // the full image
    int16_t texture;                 // TXTR index in the file; texture id once loaded
};
static_assert(sizeof(TPE) == 22, "page entries are 22 bytes");

struct TexturePage {
    GPUTexture* texture;   // null while not resident
    int16_t width, height;
    float texelWidth, texelHeight;  // 1 / GPU width, 1 / GPU height
    int16_t gpuWidth, gpuHeight;
    int32_t mipLevels;
    int32_t pageIndex;     // position in the TXTR chunk; -1 made at run time
    int32_t fileIndex;     // number of the page's file within its group
    int32_t group;         // -1 none
    int32_t loadFailed;    // -1 when the page's file could not be had
    uint8_t inUse;
    uint8_t borrowed;      // texture belongs to another page (fallback)
    uint8_t internalGroup;
};

// ---- the table

// The TXTR reader (after TPAG): makes a slot per record, patches the page
// entries and the groups' page lists to texture ids. False, with the game
// file's error, for a damaged chunk (nothing is made then).
bool Texture_Load(uint8_t* body, uint32_t size);
// A slot for one TXTR record (its encoded image in place, or none).
int32_t Texture_CreateForPage(const uint8_t* data, uint32_t size, bool scaled);
// A render target gets depth and stencil buffers unless depth is false.
int32_t Texture_CreateRenderTarget(int32_t width, int32_t height, bool renderTarget, bool extraFlag, int32_t format,
                                   bool depth = true);
// Encoded image bytes that outlive the texture.
int32_t Texture_CreateFromFileData(const uint8_t* data, int32_t size);
// Encoded image bytes (a memory-manager block) the texture takes over: they
// are freed with it, or at once when no texture could be made (-1).
int32_t Texture_TakeFileData(uint8_t* data, int32_t size);
// Raw pixels of a surface format when size matches, else encoded image data.
int32_t Texture_CreateFromPixels(int32_t width, int32_t height, const uint8_t* pixels, int32_t size, int32_t format,
                                 uint32_t flags);
int32_t Texture_CreateFromBitmap(CBitmap32* bitmap);
// An 8-bit alpha map as white pixels of that alpha (glyph caches); -1 on failure.
int32_t Texture_CreateFromAlphaMap(int32_t width, int32_t height, const uint8_t* alpha);
bool Texture_IsFormatSupported(int32_t format);

int32_t Texture_Count();
// The page of a slot in use, else null; never starts a load.
TexturePage* Texture_GetIfUsed(int32_t id);
// The page to draw with (its own texture, a fallback's, or null); the flags
// go to Texture_EnsureLoaded.
TexturePage* Texture_Get(int32_t id, bool assumeLoaded, bool force, bool sync, bool groupLoad);
GPUTexture* Texture_GetGPUTexture(int32_t id);
void Texture_Preload(int32_t id);
void Texture_SetPriority(int32_t id);
void Texture_Free(int32_t id);
void Texture_FreeAll();
// Releases the slots of the data file's pages (their images lie in the data
// file, which is going away).
void Texture_ReleaseGamePages();
void Texture_ClearTable();
// Releases the GL objects of every GPU texture; with all false render
// targets keep theirs (their contents exist nowhere else).
void Texture_FlushAll(int32_t all);

// ---- script texture values (resolved by Graphics_TextureEntry.h)

// Whether the page can be drawn with its own texture now; starts loads as
// needed (Sprite_TextureLoader.h). The one-argument form is a draw's ask.
bool Texture_EnsureLoaded(int32_t id, bool assumeLoaded, bool force, bool sync, bool groupLoad);
bool Texture_EnsureLoaded(int32_t id);
// The texel size (1 / GPU width and height) of a usable texture; false when
// the id names none.
bool Texture_GetTexelSize(int32_t id, float* width, float* height);
// texture_get_width and texture_get_height: the fraction of the GPU texture
// the image covers; 1 for no usable texture.
float Texture_GetUExtent(const RValue* value);
float Texture_GetVExtent(const RValue* value);

// ---- texture debug messages (texture_debug_messages)

extern int32_t g_TextureDebugMessages;
// Called by the GPU layer whenever debug messages are on.
void Texture_LogUnpacked(GPUTexture* texture);
void Texture_LogFlushed(GPUTexture* texture);

// The global texture scale (2 under the options file's half-resolution rule).
extern int32_t g_TextureScale;

// ---- drawing (one quad or a run of tiles into the vertex batch)

// c1..c4: top-left, top-right, bottom-right, bottom-left colours.
bool GR_Texture_DrawQuad(GPUTexture* texture, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4, float x1, float y1,
                         float x2, float y2, float x3, float y3, float x4, float y4, float u0, float v0, float u1,
                         float v1);
bool GR_Texture_DrawSimple(int32_t id, float x, float y);
bool GR_TPE_DrawPos(TPE* entry, uint32_t colour, float x1, float y1, float x2, float y2, float x3, float y3, float x4,
                    float y4, float alpha);
bool GR_TPE_DrawSimple(TPE* entry, float x, float y);
bool GR_Texture_Draw(int32_t id, uint32_t colour, float xorigin, float yorigin, float x, float y, float xscale,
                     float yscale, float angle, float alpha);
bool GR_TPE_Draw(TPE* entry, uint32_t colour, float xorigin, float yorigin, float x, float y, float xscale,
                 float yscale, float angle, float alpha);
bool GR_Texture_DrawPart(int32_t id, uint32_t colour, float left, float top, float width, float height, float x,
                         float y, float xscale, float yscale, float angle, float alpha);
bool GR_TPE_DrawPart(TPE* entry, uint32_t colour, float left, float top, float width, float height, float x, float y,
                     float xscale, float yscale, float angle, float alpha);
bool GR_Texture_DrawGeneral(int32_t id, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4, float left, float top,
                            float width, float height, float x, float y, float xscale, float yscale, float angle,
                            float alpha);
bool GR_TPE_DrawGeneral(TPE* entry, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4, float left, float top,
                        float width, float height, float x, float y, float xscale, float yscale, float angle,
                        float alpha);
bool GR_Texture_DrawTiled(int32_t id, bool tileX, bool tileY, uint32_t colour, float xorigin, float yorigin, float x,
                          float y, float xscale, float yscale, float areaLeft, float areaTop, float areaWidth,
                          float areaHeight, float alpha);
bool GR_TPE_DrawTiled(TPE* entry, bool tileX, bool tileY, uint32_t colour, float xorigin, float yorigin, float x,
                      float y, float xscale, float yscale, float alpha);
