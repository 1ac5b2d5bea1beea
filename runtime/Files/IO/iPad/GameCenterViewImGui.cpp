// The local Game Center service's view, drawn in the window over the game
// by the overlay library: a title, the signed-in player, sections of rows
// (a label and its value) and a Done button. It stays until the player
// closes it; then the service answers that the view finished.
#include "IO/iPad/GameCenter.h"

#include "Debug/Debug_Overlay.h"
#include "Debug/ImGuiAdapter.h"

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
};
View s_view;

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

void Draw() {
    if (!s_view.open) return;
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

}  // namespace

bool GameCenterView_Open(GameCenterViewPage page, void (*onClose)()) {
    if (s_view.open) return false;
    s_view.open = true;
    s_view.page = std::move(page);
    s_view.onClose = onClose;
    for (bool& armed : s_view.armed) armed = false;
    s_view.drawn = 0;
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
