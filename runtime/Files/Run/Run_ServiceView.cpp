// The local game service's view drawn in the game's own look. A phone's game
// service shows its own screen over the game; here the page the service
// built (IO/iPad/GameCenter.h) is drawn with the loaded game's UI font and
// panel art, at the scale the game draws its screens (GUI units
// per room unit of view 0), in capitals as the game writes every UI text:
// a dimmed backdrop, a bordered panel with the title, the player line and
// the sections' read-only rows, and a Done prompt at its foot. A page
// taller than the panel shows "..." where lines are scrolled out of sight.
//   ---- The game's resources
//   ---- Text
//   ---- Layout
//   ---- Drawing
#include "Run/Run_ServiceView.h"

#include "Camera/Camera_Manager.h"
#include "Font/Font_Class.h"
#include "Font/Font_Main.h"
#include "Graphics/Graphics_Text.h"
#include "Graphics_API/CommonOpenGL/VertexBatch.h"
#include "IO/iPad/GameCenter.h"
#include "Room/Room_Types.h"
#include "Sprite/Sprite_Class.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {
namespace service_view {

// ---- The game's resources

// Looked up by name in the loaded game: the UI font and the one-pixel block
// are needed; the panel's shape, backing and frame art are used when there.
constexpr const char* kFontName = "fnt_main";
constexpr const char* kPixelName = "s_Pixel";
constexpr const char* kShapeName = "s_PanelShape";
constexpr const char* kBackingName = "s_PanelBacking";
constexpr const char* kFrameName = "s_PanelBorder";

// Colours, blue in the high byte: the game's outline ink, its title yellow,
// its gold, its row grey, a quieter grey and the prompts' white.
constexpr uint32_t kInk = 0x1A1A1A;
constexpr uint32_t kTitleColour = 0x6BE2F7;
constexpr uint32_t kHeadingColour = 0x24CBDD;
constexpr uint32_t kTextColour = 0xE3E3E3;
constexpr uint32_t kQuietColour = 0x9A9A9A;
constexpr uint32_t kPromptColour = 0xFFFFFF;
constexpr uint32_t kRuleColour = 0x5A5A5A;
constexpr uint32_t kShadowColour = 0x000000;
constexpr float kBackdropAlpha = 0.6f;
constexpr float kShadowAlpha = 0.15f;

// Sizes in room units: text scales of the game's font (its menus draw at
// 0.6, its prompts at 0.4), the panel's margins and spacing.
constexpr float kTitleScale = 0.6f, kHeadingScale = 0.4f, kRowScale = 0.4f, kQuietScale = 0.35f;
constexpr float kPromptScale = 0.4f;
constexpr float kTitleOutline = 2.0f, kTextOutline = 1.0f;
constexpr float kSideMargin = 6.0f, kEndMargin = 16.0f, kMaxWidth = 300.0f, kPadding = 8.0f;
constexpr float kValueGap = 8.0f, kRowGap = 3.0f, kSectionGap = 7.0f, kRuleGap = 5.0f, kDoneMargin = 4.0f;
constexpr float kShadowX = 3.0f, kShadowY = 5.0f, kFrameWidth = 3.0f;
constexpr int32_t kTitleLines = 2, kHeadingLines = 2, kLabelLines = 2, kQuietLines = 3;
constexpr const char* kPrompt = "DONE [ESC]";
constexpr const char* kMore = "...";

struct Resources {
    int32_t font = -1;
    CSprite* pixel = nullptr;
    CSprite* shape = nullptr;
    CSprite* backing = nullptr;
    CSprite* frame = nullptr;
};

CSprite* SpriteNamed(const char* name) {
    const int32_t index = Sprite_Find(name);
    return index >= 0 ? Sprite_Data(index) : nullptr;
}

bool FindResources(Resources* r) {
    r->font = Font_Find(kFontName);
    r->pixel = SpriteNamed(kPixelName);
    if (r->font < 0 || !Font_Exists(r->font) || r->pixel == nullptr) return false;
    r->shape = SpriteNamed(kShapeName);
    r->backing = SpriteNamed(kBackingName);
    r->frame = SpriteNamed(kFrameName);
    return true;
}

// GUI units per room unit: the GUI's height over view 0's (or the room's)
// height, so that the view is drawn at the scale of the game's screens.
float RoomScale(float guiHeight) {
    const CRoom* room = Run_Room;
    float height = 0.0f;
    if (room != nullptr && room->m_enableViews) {
        for (const CRoomView* view : room->m_Views) {
            if (view == nullptr || !view->visible) continue;
            const CCamera* camera = CCameraManager::GetCamera(view->cameraId);
            height = camera != nullptr ? camera->m_viewHeight : view->viewHeight;
            break;
        }
    }
    if (height <= 0.0f && room != nullptr) height = static_cast<float>(room->m_height);
    const float k = height > 0.0f ? guiHeight / height : 1.0f;
    return std::clamp(k, 0.25f, 16.0f);
}

// ---- Text (measured with the game's font set; sizes in room units)

std::string Capitals(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

float LineHeight(float scale) { return static_cast<float>(GR_Text_Font()->TextHeight()) * scale; }
int32_t WrapPixels(float width, float scale) { return static_cast<int32_t>(width / scale); }
float Width(const std::string& text, float scale) {
    return static_cast<float>(GR_Text_Width(text.c_str(), -1, -1)) * scale;
}
int32_t LinesOf(const std::string& text, float width, float scale) {
    const int32_t h = GR_Text_Font()->TextHeight();
    return h > 0 ? GR_Text_Height(text.c_str(), -1, WrapPixels(width, scale)) / h : 1;
}
bool Fits(const std::string& text, float width, float scale, int32_t lines) {
    const int32_t wrap = WrapPixels(width, scale);
    return GR_Text_Width(text.c_str(), -1, wrap) <= wrap && LinesOf(text, width, scale) <= lines;
}

// The text, or as much of it as fits in `lines` lines of `width` followed by
// "...": a long board or achievement name stays inside the panel.
std::string Fitted(const std::string& text, float width, float scale, int32_t lines) {
    if (Fits(text, width, scale, lines)) return text;
    std::string cut = text;
    while (!cut.empty()) {
        // Whole UTF-8 characters only.
        do cut.pop_back();
        while (!cut.empty() && (static_cast<unsigned char>(cut.back()) & 0xC0) == 0x80);
        while (!cut.empty() && cut.back() == ' ') cut.pop_back();
        if (Fits(cut + kMore, width, scale, lines)) return cut + kMore;
    }
    return kMore;
}

// ---- Layout

// A body line: a section heading, a row (its label wrapped, its value on the
// right of its first line, or below it when both do not fit on one), a
// section's empty text, or the "..." of lines scrolled out of sight.
struct Line {
    enum Kind { kHeading, kRow, kQuiet } kind = kRow;
    std::string text, value;
    bool valueBelow = false;
    float top = 0.0f;     // space above, in room units
    float height = 0.0f;  // its text's height
};

struct Layout {
    uint32_t serial = 0;
    float width = 0.0f, height = 0.0f, k = 0.0f;  // what it was laid out for
    std::string title, player;
    float titleHeight = 0.0f;
    std::vector<Line> body;
    // The panel and its parts, in room units from the GUI's visible corner.
    float x = 0.0f, y = 0.0f, w = 0.0f, h = 0.0f;
    float headerHeight = 0.0f, bodyRoom = 0.0f, footerHeight = 0.0f;
    float moreHeight = 0.0f;
    int32_t scrollLimit = 0;
};
Layout s_layout;

float Extent(const Line& line) { return line.top + line.height; }

// Lines first..end fit under a "..." line (when first > 0).
int32_t ScrollLimit(const Layout& l) {
    float used = 0.0f;
    for (const Line& line : l.body) used += Extent(line);
    if (used <= l.bodyRoom) return 0;
    used = l.moreHeight;
    int32_t first = static_cast<int32_t>(l.body.size());
    while (first > 0 && used + Extent(l.body[static_cast<size_t>(first - 1)]) <= l.bodyRoom) {
        used += Extent(l.body[static_cast<size_t>(first - 1)]);
        --first;
    }
    return std::max(first, 1);
}

void LayOut(const GameCenterViewPage& page, float viewWidth, float viewHeight, Layout* l) {
    // A GUI too narrow for margins still gets a panel with room inside.
    l->w = std::max(std::min(viewWidth - 2.0f * kSideMargin, kMaxWidth), 2.0f * kPadding + kValueGap);
    const float inner = l->w - 2.0f * kPadding;
    l->title = Fitted(Capitals(page.title), inner, kTitleScale, kTitleLines);
    l->titleHeight = static_cast<float>(LinesOf(l->title, inner, kTitleScale)) * LineHeight(kTitleScale);
    l->player = Fitted(Capitals(page.player), inner, kQuietScale, 1);
    l->body.clear();
    const float rowHeight = LineHeight(kRowScale);
    for (const GameCenterViewSection& section : page.sections) {
        Line heading;
        heading.kind = Line::kHeading;
        heading.text = Fitted(Capitals(section.heading), inner, kHeadingScale, kHeadingLines);
        heading.top = l->body.empty() ? 0.0f : kSectionGap;
        heading.height = static_cast<float>(LinesOf(heading.text, inner, kHeadingScale)) * LineHeight(kHeadingScale);
        l->body.push_back(heading);
        if (section.rows.empty()) {
            Line quiet;
            quiet.kind = Line::kQuiet;
            quiet.text = Fitted(Capitals(section.empty), inner, kQuietScale, kQuietLines);
            quiet.top = kRowGap;
            quiet.height = static_cast<float>(LinesOf(quiet.text, inner, kQuietScale)) * LineHeight(kQuietScale);
            l->body.push_back(quiet);
        }
        for (const GameCenterViewRow& row : section.rows) {
            Line line;
            line.value = Fitted(Capitals(row.value), inner, kRowScale, 1);
            const std::string label = Capitals(row.label);
            line.valueBelow = Width(label, kRowScale) + kValueGap + Width(line.value, kRowScale) > inner;
            line.text = line.valueBelow ? Fitted(label, inner, kRowScale, kLabelLines) : label;
            line.top = kRowGap;
            const int32_t lines = line.valueBelow ? LinesOf(line.text, inner, kRowScale) + 1 : 1;
            line.height = static_cast<float>(lines) * rowHeight;
            l->body.push_back(line);
        }
    }
    l->moreHeight = kRowGap + rowHeight;
    l->headerHeight = l->titleHeight + kRowGap + LineHeight(kQuietScale) + 2.0f * kRuleGap;
    l->footerHeight = 2.0f * kRuleGap + LineHeight(kPromptScale);
    float bodyHeight = 0.0f;
    for (const Line& line : l->body) bodyHeight += Extent(line);
    const float fixed = 2.0f * kPadding + l->headerHeight + l->footerHeight;
    const float tallest = std::max(viewHeight - 2.0f * kEndMargin, fixed + l->moreHeight);
    l->bodyRoom = std::min(bodyHeight, tallest - fixed);
    l->h = fixed + l->bodyRoom;
    l->x = (viewWidth - l->w) * 0.5f;
    l->y = (viewHeight - l->h) * 0.5f;
    l->scrollLimit = ScrollLimit(*l);
}

// ---- Drawing (in room units: the world matrix scales them to GUI units)

// The text with the game's outline: eight copies in ink around it.
void Text(const std::string& text, float x, float y, float scale, uint32_t colour, float outline, int32_t halign,
          float wrapWidth = -1.0f) {
    GR_Text_SetHAlign(halign);
    const int32_t wrap = wrapWidth > 0.0f ? WrapPixels(wrapWidth, scale) : -1;
    static constexpr float kAround[8][2] = {{0, -1}, {0, 1}, {-1, 0}, {1, 0}, {-1, -1}, {1, 1}, {-1, 1}, {1, -1}};
    for (const auto& o : kAround)
        GR_Text_DrawTransformedColour(text.c_str(), -1, wrap, kInk, kInk, kInk, kInk, x + o[0] * outline,
                                      y + o[1] * outline, scale, scale, 0.0f, 1.0f);
    GR_Text_DrawTransformedColour(text.c_str(), -1, wrap, colour, colour, colour, colour, x, y, scale, scale, 0.0f,
                                  1.0f);
}

void Fill(const Resources& r, float x, float y, float w, float h, uint32_t colour, float alpha) {
    r.pixel->DrawStretched(colour, 0.0f, x, y, w, h, alpha);
}

void Panel(const Resources& r, const Layout& l) {
    if (r.shape != nullptr)
        r.shape->DrawStretched(kShadowColour, 0.0f, l.x + kShadowX, l.y + kShadowY, l.w, l.h, kShadowAlpha);
    if (r.backing != nullptr) r.backing->DrawStretched(kInk, 0.0f, l.x, l.y, l.w, l.h, 1.0f);
    else Fill(r, l.x, l.y, l.w, l.h, kInk, 1.0f);
    if (r.frame != nullptr) {
        r.frame->DrawStretched(0xFFFFFF, 0.0f, l.x, l.y, l.w, l.h, 1.0f);
        return;
    }
    Fill(r, l.x, l.y, l.w, kFrameWidth, kTextColour, 1.0f);
    Fill(r, l.x, l.y + l.h - kFrameWidth, l.w, kFrameWidth, kTextColour, 1.0f);
    Fill(r, l.x, l.y, kFrameWidth, l.h, kTextColour, 1.0f);
    Fill(r, l.x + l.w - kFrameWidth, l.y, kFrameWidth, l.h, kTextColour, 1.0f);
}

void More(float centre, float y) { Text(kMore, centre, y + kRowGap, kRowScale, kQuietColour, kTextOutline, 1); }

// The body from line `first` on, with "..." above when lines are scrolled
// past and below when more follow than fit.
void Body(const Layout& l, int32_t first, float top) {
    const float left = l.x + kPadding, right = l.x + l.w - kPadding, inner = right - left;
    const float centre = l.x + l.w * 0.5f, bottom = top + l.bodyRoom;
    float y = top;
    if (first > 0) {
        More(centre, y);
        y += l.moreHeight;
    }
    const float rowHeight = LineHeight(kRowScale);
    float rest = 0.0f;  // the lines from here to the end
    for (size_t i = static_cast<size_t>(first); i < l.body.size(); ++i) rest += Extent(l.body[i]);
    constexpr float kSlack = 0.01f;
    for (size_t i = static_cast<size_t>(first); i < l.body.size(); ++i) {
        const Line& line = l.body[i];
        // A line goes in when all the rest fit, or it and the "..." below do.
        if (y + rest > bottom + kSlack && y + Extent(line) + l.moreHeight > bottom + kSlack) {
            More(centre, y);
            break;
        }
        rest -= Extent(line);
        y += line.top;
        if (line.kind == Line::kHeading) {
            Text(line.text, left, y, kHeadingScale, kHeadingColour, kTextOutline, 0, inner);
        } else if (line.kind == Line::kQuiet) {
            Text(line.text, left, y, kQuietScale, kQuietColour, kTextOutline, 0, inner);
        } else {
            Text(line.text, left, y, kRowScale, kTextColour, kTextOutline, 0, line.valueBelow ? inner : -1.0f);
            const float valueY = line.valueBelow ? y + line.height - rowHeight : y;
            Text(line.value, right, valueY, kRowScale, kTextColour, kTextOutline, 2);
        }
        y += line.height;
    }
}

void Draw(const Resources& r, const Layout& l, float viewWidth, float viewHeight, int32_t first,
          GameCenterViewInGame* look) {
    Fill(r, 0.0f, 0.0f, viewWidth, viewHeight, kInk, kBackdropAlpha);
    Panel(r, l);
    const float left = l.x + kPadding, right = l.x + l.w - kPadding, centre = l.x + l.w * 0.5f;
    float y = l.y + kPadding;
    Text(l.title, centre, y, kTitleScale, kTitleColour, kTitleOutline, 1, right - left);
    y += l.titleHeight + kRowGap;
    Text(l.player, centre, y, kQuietScale, kQuietColour, kTextOutline, 1);
    y += LineHeight(kQuietScale) + kRuleGap;
    Fill(r, left, y, right - left, 1.0f, kRuleColour, 1.0f);
    y += kRuleGap;
    Body(l, first, y);
    y += l.bodyRoom + kRuleGap;
    Fill(r, left, y, right - left, 1.0f, kRuleColour, 1.0f);
    y += kRuleGap;
    Text(kPrompt, centre, y, kPromptScale, kPromptColour, kTextOutline, 1);
    const float half = Width(kPrompt, kPromptScale) * 0.5f;
    look->doneLeft = centre - half - kDoneMargin;
    look->doneRight = centre + half + kDoneMargin;
    look->doneTop = y - kDoneMargin;
    look->doneBottom = y + LineHeight(kPromptScale) + kDoneMargin;
    look->step = LineHeight(kRowScale) + kRowGap;
    look->scrollLimit = l.scrollLimit;
}

void DrawView(const CullBounds& gui) {
    const GameCenterViewPage* page = GameCenterView_Shown();
    if (page == nullptr) return;
    Resources r;
    if (!FindResources(&r)) return;
    const float guiWidth = gui.right - gui.left, guiHeight = gui.bottom - gui.top;
    if (guiWidth <= 0.0f || guiHeight <= 0.0f) return;
    const float k = RoomScale(guiHeight);
    const float viewWidth = guiWidth / k, viewHeight = guiHeight / k;

    // The game's text settings are kept for it.
    const int32_t font = GR_Text_GetFont(), halign = GR_Text_GetHAlign(), valign = GR_Text_GetVAlign();
    GR_Text_SetFont(r.font);
    GR_Text_SetVAlign(0);
    Layout& l = s_layout;
    const uint32_t serial = GameCenterView_Serial();
    if (l.serial != serial || l.width != viewWidth || l.height != viewHeight || l.k != k) {
        LayOut(*page, viewWidth, viewHeight, &l);
        l.serial = serial;
        l.width = viewWidth;
        l.height = viewHeight;
        l.k = k;
    }
    Matrix world, scaled;
    GR_GetMatrix(MATRIX_WORLD, &world);
    Matrix_Identity(&scaled);
    scaled.m[0] = scaled.m[5] = k;
    scaled.m[12] = gui.left;
    scaled.m[13] = gui.top;
    GR_SetMatrix(MATRIX_WORLD, scaled);
    GameCenterViewInGame look;
    Draw(r, l, viewWidth, viewHeight, std::clamp(GameCenterView_Scroll(), 0, l.scrollLimit), &look);
    VertexBatch_Flush();
    GR_SetMatrix(MATRIX_WORLD, world);
    GR_Text_SetFont(font);
    GR_Text_SetHAlign(halign);
    GR_Text_SetVAlign(valign);

    // The view's input reads the prompt in GUI units.
    look.doneLeft = gui.left + look.doneLeft * k;
    look.doneRight = gui.left + look.doneRight * k;
    look.doneTop = gui.top + look.doneTop * k;
    look.doneBottom = gui.top + look.doneBottom * k;
    look.step *= k;
    GameCenterView_DrawnInGame(look);
}

}  // namespace service_view
}  // namespace

void ServiceView_DrawGUI(const CullBounds& gui) { service_view::DrawView(gui); }
