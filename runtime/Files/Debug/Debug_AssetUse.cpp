/*
 * Records which assets a run has touched and appends a usage report to the file named by
 * ZENTRIK_ASSET_USE or AssetUse_SetFile. AssetUse_Mark sets one byte per kind and index, and
 * AssetUse_Write then walks the ids that exist and gives each a line ending in 1 or 0. An empty
 * path turns the report off.
 */
#include "Base/Debug_AssetUse.h"

#include "Tags/TagManager.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {
std::string s_path = std::getenv("ZENTRIK_ASSET_USE") != nullptr ? std::getenv("ZENTRIK_ASSET_USE") : "";
constexpr AssetUseKind kKinds[] = {kAssetUseObject, kAssetUseSprite, kAssetUseSound,
                                   kAssetUseRoom,   kAssetUseFont,   kAssetUseShader};
// Indexed by the kind's own value, not by its place in kKinds; s_used has the same nine slots.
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
    // Marking index 5 in an empty vector grows it to six bytes, the new ones zero.
    if (static_cast<size_t>(index) >= used.size()) used.resize(static_cast<size_t>(index) + 1);
    used[static_cast<size_t>(index)] = 1;
}

// One write in append mode, so that runs ending at once do not mix lines.
void AssetUse_Write() {
    if (!g_AssetUseOn) return;
    std::string text = "# run " + std::to_string(getpid()) + "\n";
    for (AssetUseKind kind : kKinds) {
        std::vector<int32_t> ids;
        Asset_CollectIds(kind, &ids);
        const std::vector<uint8_t>& used = s_used[kind];
        for (int32_t id : ids) {
            const char* name = Asset_GetName(id, kind);
            // An id past the vector's end was never marked; a negative one turns huge in the cast
            // and fails the same test.
            const bool hit = static_cast<size_t>(id) < used.size() && used[static_cast<size_t>(id)] != 0;
            text += std::string(kKindNames[kind]) + " " + std::to_string(id) + " " +
                    (name != nullptr && name[0] != '\0' ? name : "-") + (hit ? " 1\n" : " 0\n");
        }
    }
    const int fd = open(s_path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    const bool written = fd >= 0 && write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    if (fd >= 0) close(fd);
    if (!written) std::fprintf(stderr, "zentrik: ZENTRIK_ASSET_USE: cannot append to %s\n", s_path.c_str());
}
