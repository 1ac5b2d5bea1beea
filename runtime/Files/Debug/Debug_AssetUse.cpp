#include "Debug/Debug_AssetUse.h"

#include "Tags/TagManager.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {
std::string s_path = std::getenv("ZENTRIK_ASSET_USE") != nullptr ? std::getenv("ZENTRIK_ASSET_USE") : "";
constexpr AssetUseKind kKinds[] = {kAssetUseObject, kAssetUseSprite, kAssetUseSound,
                                   kAssetUseRoom,   kAssetUseFont,   kAssetUseShader};
constexpr const char* kKindNames[] = {"object", "sprite", "sound", "room", "", "", "font", "", "shader"};
std::vector<uint8_t> s_used[9];
}  // namespace

bool g_AssetUseOn = !s_path.empty();

void AssetUse_SetFile(const char* path) {
    s_path = path != nullptr ? path : "";
    g_AssetUseOn = !s_path.empty();
    for (std::vector<uint8_t>& used : s_used) used.clear();
}

void AssetUse_Mark(AssetUseKind kind, int32_t index) {
    if (index < 0 || index > 1 << 20) return;
    std::vector<uint8_t>& used = s_used[kind];
    if (static_cast<size_t>(index) >= used.size()) used.resize(static_cast<size_t>(index) + 1);
    used[static_cast<size_t>(index)] = 1;
}

void AssetUse_Write() {
    if (!g_AssetUseOn) return;
    FILE* out = std::fopen(s_path.c_str(), "a");
    if (out == nullptr) {
        std::fprintf(stderr, "zentrik: ZENTRIK_ASSET_USE: cannot append to %s\n", s_path.c_str());
        return;
    }
    std::fprintf(out, "# run %d\n", static_cast<int>(getpid()));
    for (AssetUseKind kind : kKinds) {
        std::vector<int32_t> ids;
        Asset_CollectIds(kind, &ids);
        const std::vector<uint8_t>& used = s_used[kind];
        for (int32_t id : ids) {
            const char* name = Asset_GetName(id, kind);
            const bool hit = static_cast<size_t>(id) < used.size() && used[static_cast<size_t>(id)] != 0;
            std::fprintf(out, "%s %d %s %d\n", kKindNames[kind], id, name != nullptr && name[0] ? name : "-", hit);
        }
    }
    std::fclose(out);
}
