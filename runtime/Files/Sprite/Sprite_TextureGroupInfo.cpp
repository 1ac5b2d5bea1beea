// The texture groups' debug text, drawn by the debug overlay's frame end.
#include "Sprite/Sprite_TextureGroup.h"

#include "Debug/Debug_Overlay.h"

#include <algorithm>

namespace {

// Draws a two-column list of group names and load statuses as outlined debug text. A first pass
// over the groups measures the names to place the status column, and a second prints the rows,
// asking for each status afresh.
constexpr uint32_t kTextColour = 0xFFFFFFFFu;
constexpr uint32_t kOutlineColour = 0xFF000000u;

const char* StatusName(int32_t status) {
    switch (status) {
        case TEXGROUP_UNLOADED: return "Unloaded";
        case TEXGROUP_LOADING: return "Loading";
        case TEXGROUP_LOADED: return "Loaded";
        case TEXGROUP_FETCHED: return "Fetched";
        default: return "Unknown";
    }
}

}  // namespace

void TextureGroup_DrawInfo() {
    const int32_t count = TextureGroup_Count();
    int32_t column = 200;
    for (int32_t i = 0; i < count; ++i) {
        const TextureGroup* group = TextureGroup_Get(i);
        // A name 250 wide makes the column 270 and puts the statuses at x 280. Internal names are
        // measured too, though not printed.
        if (group != nullptr && group->name != nullptr) column = std::max(column, DebugText_Width(group->name) + 20);
    }
    const float statusX = static_cast<float>(10 + column);
    const float line = DebugText_LineHeight();
    DebugText_DrawOutlined(kOutlineColour, kTextColour, 10.0f, 100.0f, "Texture Group Info");
    float y = 100.0f + 2.0f * line;
    DebugText_DrawOutlined(kOutlineColour, kTextColour, 10.0f, y, "Name:");
    DebugText_DrawOutlined(kOutlineColour, kTextColour, statusX, y, "Status:");
    for (int32_t i = 0; i < count; ++i) {
        const TextureGroup* group = TextureGroup_Get(i);
        if (group == nullptr || TextureGroup_IsInternalName(group->name)) continue;
        y += line;
        // Printed through %s so that a percent sign in a name is not read as a format.
        DebugText_DrawOutlined(kOutlineColour, kTextColour, 10.0f, y, "%s", group->name != nullptr ? group->name : "");
        DebugText_DrawOutlined(kOutlineColour, kTextColour, statusX, y, "%s", StatusName(TextureGroup_GetStatus(i)));
    }
}
