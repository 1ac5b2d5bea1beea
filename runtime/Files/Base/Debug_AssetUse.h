// The assets a run used, for tools: with ZENTRIK_ASSET_USE=PATH set, the
// sprites drawn (or bound as a texture), the sounds played, the rooms
// entered, the objects instanced, the fonts drawn with and the shaders set
// are marked, and at the game's end every asset of those kinds is appended
// to PATH as "kind index name 0|1" (1: used), after a "# run PID" line.
// Unset, a mark costs one test of a flag.
#pragma once
#include <cstdint>

// Asset types as the tag manager numbers them.
enum AssetUseKind : int32_t {
    kAssetUseObject = 0,
    kAssetUseSprite = 1,
    kAssetUseSound = 2,
    kAssetUseRoom = 3,
    kAssetUseFont = 6,
    kAssetUseShader = 8,
};

extern bool g_AssetUseOn;
void AssetUse_Mark(AssetUseKind kind, int32_t index);
// Points the marks at another file (null or empty: off) and clears them.
void AssetUse_SetFile(const char* path);
inline void AssetUse_Note(AssetUseKind kind, int32_t index) {
    if (g_AssetUseOn) AssetUse_Mark(kind, index);
}
// Appends the run's marks to the file (nothing when the setting is unset).
void AssetUse_Write();
