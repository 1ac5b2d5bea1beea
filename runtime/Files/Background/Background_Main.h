// Backgrounds: the image assets of the BGND chunk that rooms use as the
// images of their tile sets (tile grid, separators and tile animation), the
// table of backgrounds with their names, and their textures.
#pragma once
#include <cstdint>
#include <vector>

struct TPE;
class CBitmap32;

// The BGND record: offsets from the record's start. Version 2 and later
// carry the tile fields and the tile frame table.
namespace BgndRecord {
constexpr uint32_t Name = 0;
constexpr uint32_t Transparent = 4;
constexpr uint32_t Smooth = 8;
constexpr uint32_t Preload = 12;
constexpr uint32_t Entry = 16;
constexpr uint32_t Version = 20;
constexpr uint32_t V1Size = 24;
constexpr uint32_t TileWidth = 24;
constexpr uint32_t TileHeight = 28;
constexpr uint32_t SeparatorH = 32;
constexpr uint32_t SeparatorV = 36;
constexpr uint32_t TileColumns = 40;
constexpr uint32_t FramesPerTile = 44;
constexpr uint32_t TileCount = 48;
constexpr uint32_t CollisionSprite = 52;  // the tile set's collision sprite, -1 none
constexpr uint32_t FrameLength = 56;      // 64-bit, microseconds
constexpr uint32_t FrameTable = 64;       // tile count x frames per tile u32
}  // namespace BgndRecord

class CBackground {
public:
    CBackground();
    ~CBackground();
    CBackground(const CBackground&) = delete;
    CBackground& operator=(const CBackground&) = delete;

    // Fills the background from a record the chunk reader has checked.
    void LoadFromChunk(const uint8_t* record, const uint8_t* fileBase);
    // Releases the bitmap, the owned entry and the texture; tile fields 0.
    void Reset();
    int32_t GetWidth() const { return m_width; }
    int32_t GetHeight() const { return m_height; }
    // The script-visible texture value: the image entry's address when there
    // is one, else the texture id.
    intptr_t GetTexture() const;
    // Draws a part of the background (rotation in degrees).
    void DrawGeneral(uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4, float left, float top, float width,
                     float height, float x, float y, float xscale, float yscale, float rotation, float alpha);
    // A texture from the bitmap (none without one), preloaded when asked.
    void CreateTexture();
    void FreeTexture();
    // Keeps the data file's entry; otherwise (re)makes an owned entry over
    // the whole bitmap and its texture.
    void InitTPE();
    // Tile i's row of frames (frames per tile entries), null beyond the table.
    const uint32_t* TileFrames(int32_t tile) const;

    int32_t m_width = 0, m_height = 0;
    bool m_transparent = false, m_smooth = false, m_preload = false;
    int32_t m_texture = -1;
    CBitmap32* m_pBitmap = nullptr;
    TPE* m_pEntry = nullptr;
    bool m_entryOwned = false;
    int32_t m_tileWidth = 0, m_tileHeight = 0;
    int32_t m_separatorH = 0, m_separatorV = 0;
    int32_t m_tileColumns = 0, m_framesPerTile = 0, m_tileCount = 0;
    int32_t m_collisionSprite = -1;
    int64_t m_frameLength = 0;  // microseconds
    const uint8_t* m_pFrameTable = nullptr;  // in the data file
};

// The BGND reader: checks the chunk whole (records, names, entries, tile
// frame tables), then fills the table. False with one message on damage.
bool Background_Load(uint8_t* body, uint32_t size, uint8_t* fileBase);
// Deletes every background and frees the background and name arrays.
void Background_DeleteAll();
// Shutdown: frees the textures, then deletes everything.
void Background_Free();
// Creates the GPU textures of the tile sets.
void Tileset_InitTextures();
bool Background_Exists(int32_t index);
// Null outside the table or for an empty slot.
CBackground* Background_Get(int32_t index);
// "<undefined>" for a missing background.
const char* Background_GetName(int32_t index);
// The lowest index whose name equals the text exactly, else -1.
int32_t Background_Find(const char* name);
// Appends the index of every existing background, in order.
void Background_CollectIndices(std::vector<int32_t>* list);
int32_t Background_Count();
