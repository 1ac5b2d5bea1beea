// The Texture window ("Textures"): pages through the texture table and shows
// one texture's figures and image, unfiltered over an optional checkerboard,
// optionally its alpha as grey levels, with a magnifier under the mouse. The
// library only records draws, so render states are switched between them by
// draw-list callbacks the overlay renderer runs in order.
#include "DebugOverlay/DebugOverlay_TextureView.h"

#include "Debug/Debug_Overlay.h"
#include "Debug/ImGuiAdapter.h"
#include "DebugOverlay/DebugOverlay_Internal.h"

#include "Graphics/Graphics_Texture.h"
#include "Graphics_API/CommonOpenGL/Graphics_FunctionsM.h"
#include "Graphics_API/CommonOpenGL/ImGuiGfx.h"
#include "Sprite/Sprite_TextureGroup.h"

#include <algorithm>
#include <cmath>

// A width of 1 or less never enters the loop, so 1 / 2 gives 0 and the caller gets an image of no
// size. A width of 300 stops at 512 and gives 256.
int32_t TextureView_ImageWidth(float contentWidth) {
    // The next power of two at or above the width, halved.
    int32_t p = 1;
    while (static_cast<float>(p) < contentWidth) p *= 2;
    return p / 2;
}

// The corner centres the region on the mouse and is then held inside the image: with s 256 and
// zoom 1 the region is 64, so a mouse at x 250 asks for 218 and gets 192. The inner max keeps the
// upper bound from falling below 0 for an image smaller than the region, as std::clamp needs
// ordered bounds.
void TextureView_Magnifier(int32_t zoom, float mouseX, float mouseY, float s, float h, float* region, float* cornerX,
                           float* cornerY, int32_t* tooltip) {
    // Zoom 1 gives z 2: a region of 64 shown at 128. From zoom 2 on the tooltip stays at 256 and
    // only the region shrinks, from 32 down to 4 at zoom 5.
    const float z = std::pow(2.0f, static_cast<float>(zoom));
    *region = 128.0f / z;
    *cornerX = std::clamp(mouseX - *region / 2, 0.0f, std::max(s - *region, 0.0f));
    *cornerY = std::clamp(mouseY - *region / 2, 0.0f, std::max(h - *region, 0.0f));
    *tooltip = static_cast<int32_t>(std::min(64.0f * z, 256.0f));
}

namespace {

// Maps components of 0 to 1 to bytes, cutting the fraction: 0.125 becomes 31 and 0.5 becomes 127.
// Alpha is fixed at opaque.
ImU32 Packed(const float c[3]) {
    return IM_COL32(static_cast<int32_t>(c[0] * 255), static_cast<int32_t>(c[1] * 255),
                    static_cast<int32_t>(c[2] * 255), 255);
}

// Draw only records; the static callbacks run later, when the renderer walks the draw lists, and
// reach the window through the pointer recorded with them. The window therefore has to stay alive
// until the frame it recorded has been rendered.
class ZKTextureView final : public DebugWindow {
public:
    ZKTextureView() : DebugWindow("Texture", kOverlayWindowTexture) {
        ImGuiGfx_DeclareSamplerCallback(setNoTexFilter);
        ImGuiGfx_DeclareSamplerCallback(restoreTexFilter);
    }
    void Draw() override;

private:
    static void setNoTexFilter(const ImDrawList*, const ImDrawCmd* cmd);
    static void storeDrawAlphaBlend(const ImDrawList*, const ImDrawCmd* cmd);
    static void setDrawAlphaBlend(const ImDrawList*, const ImDrawCmd* cmd);
    static void restoreDrawAlphaBlend(const ImDrawList*, const ImDrawCmd* cmd);
    static void restoreTexFilter(const ImDrawList*, const ImDrawCmd* cmd);
    void Checkerboard(ImDrawList* list, ImVec2 p, float width, float height, float square);
    void Picture(ImDrawList* list, ImVec2 p, ImVec2 size, GPUTexture* texture, ImVec2 uv0, ImVec2 uv1, bool item);

    int32_t textureIndex = 0;
    bool gridEnable = true;
    bool drawAlphaEnable = false;
    bool tooltipZoomEnable = true;
    // The order must match the ids arrays of both the storing and the restoring callback. One set
    // is enough for two pictures a frame, since each picture closes its own pair before the next
    // one's callbacks run.
    int32_t savedBlend[5] = {};  // source, source alpha, destination, destination alpha, separate alpha
    int32_t savedFilters[2] = {};
    float dark[3] = {0.125f, 0.125f, 0.125f};
    float light[3] = {0.5f, 0.5f, 0.5f};
    int32_t zoom = 1;
};

// Valid only for callbacks added with the window itself as user data, as Picture does.
ZKTextureView* Self(const ImDrawCmd* cmd) { return static_cast<ZKTextureView*>(cmd->UserCallbackData); }

// Each state is read before it is overwritten, at the moment the renderer gets here, so the saved
// value is the one in effect for these draws and not the one during Draw.
void ZKTextureView::setNoTexFilter(const ImDrawList*, const ImDrawCmd* cmd) {
    ZKTextureView* w = Self(cmd);
    for (int32_t i = 0; i < 2; ++i) {
        w->savedFilters[i] = static_cast<int32_t>(g_RenderStates.GetSamplerState(0, i));
        g_RenderStates.SetSamplerState(0, i, 0);
    }
}

void ZKTextureView::storeDrawAlphaBlend(const ImDrawList*, const ImDrawCmd* cmd) {
    ZKTextureView* w = Self(cmd);
    const int32_t ids[5] = {RS_SRCBLEND, RS_SRCBLENDALPHA, RS_DESTBLEND, RS_DESTBLENDALPHA, RS_SEPALPHAENABLE};
    for (int32_t i = 0; i < 5; ++i) w->savedBlend[i] = static_cast<int32_t>(g_RenderStates.GetRenderState(ids[i]));
}

// What follows multiplies the destination colour by the drawn alpha and
// keeps the destination alpha.
void ZKTextureView::setDrawAlphaBlend(const ImDrawList*, const ImDrawCmd*) {
    g_RenderStates.SetRenderState(RS_SRCBLEND, 1);
    g_RenderStates.SetRenderState(RS_SRCBLENDALPHA, 1);
    g_RenderStates.SetRenderState(RS_DESTBLEND, 5);
    g_RenderStates.SetRenderState(RS_DESTBLENDALPHA, 2);
    g_RenderStates.SetRenderState(RS_SEPALPHAENABLE, 1);
}

// Puts the multiplying blend away again; without it everything drawn after the picture would be
// blended that way too.
void ZKTextureView::restoreDrawAlphaBlend(const ImDrawList*, const ImDrawCmd* cmd) {
    ZKTextureView* w = Self(cmd);
    const int32_t ids[5] = {RS_SRCBLEND, RS_SRCBLENDALPHA, RS_DESTBLEND, RS_DESTBLENDALPHA, RS_SEPALPHAENABLE};
    for (int32_t i = 0; i < 5; ++i) g_RenderStates.SetRenderState(ids[i], static_cast<uint32_t>(w->savedBlend[i]));
}

void ZKTextureView::restoreTexFilter(const ImDrawList*, const ImDrawCmd* cmd) {
    ZKTextureView* w = Self(cmd);
    for (int32_t i = 0; i < 2; ++i) g_RenderStates.SetSamplerState(0, i, static_cast<uint32_t>(w->savedFilters[i]));
}

// Squares from p over width x height, light first, each row starting with
// the other colour than the one above.
void ZKTextureView::Checkerboard(ImDrawList* list, ImVec2 p, float width, float height, float square) {
    // Light has index 0, so the sum of row and column picks light when even and dark when odd. The
    // loops advance by square, which must be positive for them to end.
    const ImU32 colours[2] = {Packed(light), Packed(dark)};
    int32_t row = 0;
    for (float y = 0; y < height; y += square, ++row) {
        int32_t column = 0;
        for (float x = 0; x < width; x += square, ++column)
            list->AddRectFilled(ImVec2(p.x + x, p.y + y), ImVec2(p.x + x + square, p.y + y + square),
                                colours[(row + column) & 1]);
    }
}

void ZKTextureView::Picture(ImDrawList* list, ImVec2 p, ImVec2 size, GPUTexture* texture, ImVec2 uv0, ImVec2 uv1,
                            bool item) {
    // The blend is saved and restored only around the alpha view, which
    // changes it: the renderer's opaque rectangles reach back over the
    // filter callbacks alone.
    list->AddCallback(setNoTexFilter, this);
    // The same flag guards storing, setting and restoring within one call, so a restore cannot run
    // without its store.
    if (drawAlphaEnable) list->AddCallback(storeDrawAlphaBlend, this);
    // The squares are 16 wide in the tooltip and 32 in the window, so a tooltip of 128 and an
    // image of 256 both show 8 columns.
    if (gridEnable && size.y > 0 && size.x >= 1) Checkerboard(list, p, size.x, size.y, item ? 16.0f : 32.0f);
    if (drawAlphaEnable) {
        // The alpha view multiplies what is already there, so it needs white beneath it: a texel
        // of alpha 0.25 leaves a grey of about 64 out of 255. The rectangle must be recorded
        // before the blend changes.
        list->AddRectFilled(p, ImVec2(p.x + size.x, p.y + size.y), IM_COL32_WHITE);
        list->AddCallback(setDrawAlphaBlend, this);
    }
    // The tooltip needs a layout item, because its window takes its size from its items. AddImage
    // merely paints at p and leaves the layout cursor where it was.
    if (item) ImGui::Image(static_cast<ImTextureID>(texture), size, uv0, uv1);
    else list->AddImage(static_cast<ImTextureID>(texture), p, ImVec2(p.x + size.x, p.y + size.y), uv0, uv1);
    if (drawAlphaEnable) list->AddCallback(restoreDrawAlphaBlend, this);
    list->AddCallback(restoreTexFilter, this);
}

void ZKTextureView::Draw() {
    ImGui::SetNextWindowSize(ImVec2(500.0f, 400.0f), ImGuiCond_FirstUseEver);
    if (ImGui::Begin("Textures", &open)) {
        ImGui::Columns(2, nullptr, true);
        // The drawing look-up: a page not resident is asked for, and a
        // fallback's texture stands in for it meanwhile.
        TexturePage* page = Texture_Get(textureIndex, false, false, false, true);
        ImGui::TextUnformatted("Texture Index");
        ImGui::NextColumn();
        // The page was looked up before the slider, so a new index shows from the next frame. The
        // max keeps the range from turning upside down when the table is empty.
        ImGui::SliderInt("##1", &textureIndex, 0, std::max(Texture_Count() - 1, 0), "%d");
        ImGui::NextColumn();
        if (page == nullptr) {
            ImGui::Columns(1);
            ImGui::TextUnformatted("texture is NULL");
        } else {
            // The group number is tested against the group count before the look-up; one outside
            // it shows as unknown.
            const TextureGroup* group = page->group >= 0 && page->group < TextureGroup_Count()
                                            ? TextureGroup_Get(page->group)
                                            : nullptr;
            // The value goes through a printf-style call, so its type must fit the format; that is
            // why width and height are cast to int32_t.
            auto row = [](const char* label, const char* format, auto value) {
                ImGui::TextUnformatted(label);
                ImGui::NextColumn();
                ImGui::Text(format, value);
                ImGui::NextColumn();
            };
            row("width", "%d", static_cast<int32_t>(page->width));
            row("height", "%d", static_cast<int32_t>(page->height));
            row("group", "%s", group != nullptr && group->name != nullptr ? group->name : "<unknown>");
            row("index in group", "%d", page->fileIndex);
            row("num mips", "%d", page->mipLevels);
            ImGui::Columns(1);

            ImGui::Checkbox("Grid Enable", &gridEnable);
            ImGui::SameLine();
            ImGui::ColorEdit3("dark", dark, ImGuiColorEditFlags_NoInputs);
            ImGui::SameLine();
            ImGui::ColorEdit3("light", light, ImGuiColorEditFlags_NoInputs);
            ImGui::SameLine();
            ImGui::Checkbox("Draw Alpha Enable", &drawAlphaEnable);
            ImGui::SameLine();
            ImGui::Checkbox("Tooltip Zoom Enable", &tooltipZoomEnable);
            ImGui::TextUnformatted("zoom");
            ImGui::SameLine();
            ImGui::SliderInt("##2", &zoom, 1, 5, "%d");

            // A texture of no size shows its figures without an image.
            GPUTexture* texture = page->texture;
            if (texture != nullptr && page->width > 0 && page->height > 0) {
                // Screen coordinates, which both the draw list and the mouse position use.
                const ImVec2 p = ImGui::GetCursorScreenPos();
                const float s = static_cast<float>(TextureView_ImageWidth(ImGui::GetContentRegionAvail().x));
                // Keeps the proportions: a 512 x 128 texture shown 256 wide is 64 high.
                const float h = static_cast<float>(page->height) * s / static_cast<float>(page->width);
                ImDrawList* list = ImGui::GetWindowDrawList();
                Picture(list, p, ImVec2(s, h), texture, ImVec2(0, 0), ImVec2(1, 1), false);
                const ImVec2 mouse = ImGui::GetIO().MousePos;
                // The bounds are inclusive, so a mouse exactly on p would pass even for an image
                // of no size; the last two tests keep the divisions by s and h below from dividing
                // by zero.
                if (tooltipZoomEnable && mouse.x >= p.x && mouse.y >= p.y && mouse.x <= p.x + s &&
                    mouse.y <= p.y + h && s > 0 && h > 0) {
                    float region, cx, cy;
                    int32_t t;
                    TextureView_Magnifier(zoom, mouse.x - p.x, mouse.y - p.y, s, h, &region, &cx, &cy, &t);
                    ImGui::BeginTooltip();
                    const ImVec2 q = ImGui::GetCursorScreenPos();
                    // The region is turned into texture coordinates by dividing by the shown size:
                    // with s 256, zoom 2 and a corner at 64, u runs from 0.25 to 0.375 across the
                    // tooltip's 256 pixels.
                    Picture(ImGui::GetWindowDrawList(), q, ImVec2(static_cast<float>(t), static_cast<float>(t)),
                            texture, ImVec2(cx / s, cy / h), ImVec2((cx + region) / s, (cy + region) / h), true);
                    ImGui::EndTooltip();
                }
            }
        }
    }
    RecordCollapsed();
    // ImGui wants End for every Begin, even when Begin returned false for a collapsed window.
    ImGui::End();
}

}  // namespace

DebugWindow* DebugOverlay_NewTextureView() { return new ZKTextureView(); }
