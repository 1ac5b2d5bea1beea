// The local Game Center service's view over the game and its input. The GUI
// pass draws it in the game's own look when it can (Run/Run_ServiceView.h);
// then the overlay library only takes its input: the closing keys, a click
// on the Done prompt, Up and Down or a drag to scroll. Otherwise the
// library draws it too: a title, the signed-in player, sections of rows (a
// label and its value) and a Done button. It stays until the player closes
// it; then the service answers that the view finished.
#include "IO/iPad/GameCenter.h"

#include "Debug/Debug_Overlay.h"
#include "Debug/ImGuiAdapter.h"
#include "Run/Run_GUI.h"

#include <algorithm>
#include <cmath>

#include <utility>

namespace {

// The keys that close the view: the game's back keys (Escape, and Backspace
// of the phone's form) and its select keys.
constexpr int kClosingKeyCount = 4;
constexpr ImGuiKey kClosingKeys[kClosingKeyCount] = {ImGuiKey_Escape, ImGuiKey_Backspace, ImGuiKey_Enter,
                                                     ImGuiKey_Space};

struct View {
    bool open = false;
    GameCenterViewPage page;
    void (*onClose)() = nullptr;
    // Per closing key: seen up since the view opened, so that a key that was
    // down when it opened (the press that asked for it) does not close it.
    bool armed[kClosingKeyCount] = {};
    int drawn = 0;  // frames drawn; the first one's input may predate the view
    uint32_t serial = 0;  // this opening's number
    // Drawn in the game's look (for this opening, once the GUI pass drew
    // it), how, and the lines scrolled by; a drag's pointer height left over
    // from whole steps.
    bool inGame = false;
    GameCenterViewInGame look;
    int32_t scroll = 0;
    float dragged = 0.0f;
};
View s_view;
uint32_t s_openings = 0;

void Draw();

void Hide() {
    s_view.open = false;
    s_view.onClose = nullptr;
    DebugOverlay_RemoveClient(Draw);
}


// Whether a closing key is down after it was seen up while the view was open.
bool Keyed() {
    bool keyed = false;
    for (int i = 0; i < kClosingKeyCount; ++i) {
        const bool down = ImGui::IsKeyDown(ImGui::GetKeyIndex(kClosingKeys[i]));
        keyed |= down && s_view.armed[i];
        if (!down && s_view.drawn > 0) s_view.armed[i] = true;
    }
    ++s_view.drawn;
    return keyed;
}

// The overlay library's own drawing of the page.
void DrawPanel() {
    const ImGuiIO& io = ImGui::GetIO();
    // Readable on a phone-sized frame and in a desktop window alike.
    const float shortSide = io.DisplaySize.x < io.DisplaySize.y ? io.DisplaySize.x : io.DisplaySize.y;
    const float fontScale = shortSide >= 500.0f ? 2.0f : 1.5f;
    ImGui::SetNextWindowPos(ImVec2(io.DisplaySize.x * 0.5f, io.DisplaySize.y * 0.5f), ImGuiCond_Always,
                            ImVec2(0.5f, 0.5f));
    ImGui::SetNextWindowSize(ImVec2(io.DisplaySize.x * 0.9f, io.DisplaySize.y * 0.75f), ImGuiCond_Always);
    ImGui::SetNextWindowBgAlpha(0.96f);
    const ImGuiWindowFlags flags = ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoResize |
                                   ImGuiWindowFlags_NoSavedSettings;
    const std::string title = s_view.page.title + "###ZentrikGameCenterView";
    ImGui::Begin(title.c_str(), nullptr, flags);
    ImGui::SetWindowFontScale(fontScale);
    ImGui::TextDisabled("%s", s_view.page.player.c_str());
    ImGui::Separator();
    const float footer = ImGui::GetFrameHeightWithSpacing() + ImGui::GetStyle().ItemSpacing.y;
    ImGui::BeginChild("rows", ImVec2(0.0f, -footer), false);
    int tableId = 0;
    for (const GameCenterViewSection& section : s_view.page.sections) {
        ImGui::Spacing();
        ImGui::TextColored(ImVec4(0.95f, 0.82f, 0.25f, 1.0f), "%s", section.heading.c_str());
        if (section.rows.empty()) {
            ImGui::TextDisabled("%s", section.empty.c_str());
            continue;
        }
        ImGui::PushID(tableId++);
        if (ImGui::BeginTable("section", 2, ImGuiTableFlags_RowBg)) {
            ImGui::TableSetupColumn("label", ImGuiTableColumnFlags_WidthStretch);
            ImGui::TableSetupColumn("value", ImGuiTableColumnFlags_WidthFixed);
            for (const GameCenterViewRow& row : section.rows) {
                ImGui::TableNextRow();
                ImGui::TableSetColumnIndex(0);
                // A long board name wraps inside its column instead of being cut
                // short against the value beside it.
                ImGui::TextWrapped("%s", row.label.c_str());
                ImGui::TableSetColumnIndex(1);
                ImGui::TextUnformatted(row.value.c_str());
            }
            ImGui::EndTable();
        }
        ImGui::PopID();
    }
    ImGui::EndChild();
    const bool done = ImGui::Button("Done", ImVec2(-1.0f, 0.0f));
    const bool keyed = Keyed();
    ImGui::End();
    if (done || keyed) GameCenterView_Close();
}

// A point in GUI units in the library's display units (the GUI's axes are
// the window's, scaled and moved).
ImVec2 DisplayPoint(float x, float y) {
    const float* m = GUI_WindowToGUIMatrix();
    const float s = DebugOverlay_Scale > 0.0f ? DebugOverlay_Scale : 1.0f;
    return ImVec2((x - m[12]) / m[0] / s, (y - m[13]) / m[5] / s);
}

void ScrollBy(int32_t lines) { s_view.scroll = std::clamp(s_view.scroll + lines, 0, s_view.look.scrollLimit); }

// The input of the view the GUI pass drew: an invisible window over the
// whole frame takes it, so that the game beneath gets none, as beneath the
// platform's own view; the Done prompt is a button where the pass drew it.
void TakeInput() {
    const ImGuiIO& io = ImGui::GetIO();
    ImGui::SetNextWindowPos(ImVec2(0.0f, 0.0f), ImGuiCond_Always);
    ImGui::SetNextWindowSize(io.DisplaySize, ImGuiCond_Always);
    const ImGuiWindowFlags flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoBackground |
                                   ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
                                   ImGuiWindowFlags_NoScrollWithMouse;
    ImGui::Begin("###ZentrikGameCenterView", nullptr, flags);
    bool done = false;
    if (s_view.inGame) {
        const GameCenterViewInGame& look = s_view.look;
        const ImVec2 a = DisplayPoint(look.doneLeft, look.doneTop), b = DisplayPoint(look.doneRight, look.doneBottom);
        if (b.x > a.x && b.y > a.y) {
            ImGui::SetCursorScreenPos(a);
            done = ImGui::InvisibleButton("done", ImVec2(b.x - a.x, b.y - a.y));
        }
        // The rows are a read-only list: Up and Down or a drag scroll it. A
        // touch's first frame moves the pointer to it: no drag yet.
        if (ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_DownArrow))) ScrollBy(1);
        if (ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_UpArrow))) ScrollBy(-1);
        if (ImGui::IsMouseDown(0) && !ImGui::IsMouseClicked(0) && !ImGui::IsItemActive() && look.step > 0.0f) {
            const float* m = GUI_WindowToGUIMatrix();
            const float s = DebugOverlay_Scale > 0.0f ? DebugOverlay_Scale : 1.0f;
            s_view.dragged += io.MouseDelta.y * s * m[5];
            const float steps = std::trunc(s_view.dragged / look.step);
            if (steps != 0.0f) {
                ScrollBy(-static_cast<int32_t>(steps));
                s_view.dragged -= steps * look.step;
            }
        } else {
            s_view.dragged = 0.0f;
        }
    }
    const bool keyed = Keyed();
    ImGui::End();
    if (done || keyed) GameCenterView_Close();
}

void Draw() {
    if (!s_view.open) return;
    // The library's panel only for a game the GUI pass cannot draw it for,
    // from the second frame on: a first frame without a GUI pass (a room
    // change) does not flash it.
    if (s_view.inGame || s_view.drawn == 0) TakeInput();
    else DrawPanel();
}

}  // namespace

bool GameCenterView_Open(GameCenterViewPage page, void (*onClose)()) {
    if (s_view.open) return false;
    s_view.open = true;
    s_view.page = std::move(page);
    s_view.onClose = onClose;
    for (bool& armed : s_view.armed) armed = false;
    s_view.drawn = 0;
    s_view.serial = ++s_openings;
    s_view.inGame = false;
    s_view.look = GameCenterViewInGame{};
    s_view.scroll = 0;
    s_view.dragged = 0.0f;
    DebugOverlay_AddClient(Draw);
    return true;
}

const GameCenterViewPage* GameCenterView_Shown() { return s_view.open ? &s_view.page : nullptr; }

void GameCenterView_Close() {
    if (!s_view.open) return;
    void (*onClose)() = s_view.onClose;
    Hide();
    if (onClose != nullptr) onClose();
}

void GameCenterView_Dismiss() {
    if (s_view.open) Hide();
}

uint32_t GameCenterView_Serial() { return s_view.open ? s_view.serial : 0; }

void GameCenterView_DrawnInGame(const GameCenterViewInGame& look) {
    if (!s_view.open) return;
    s_view.inGame = true;
    s_view.look = look;
    s_view.scroll = std::clamp(s_view.scroll, 0, look.scrollLimit);
}

int32_t GameCenterView_Scroll() { return s_view.open ? s_view.scroll : 0; }
