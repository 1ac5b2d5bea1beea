// The in-window text input and login dialogs (see Debug/InputQueryWindow.h):
// an overlay client drawing one centred window until it is answered.
#include "Debug/InputQuery.h"
#include "Debug/InputQueryWindow.h"

#include "Debug/Debug_Overlay.h"
#include "Debug/ImGuiAdapter.h"

#include <cstring>
#include <string>

namespace {

constexpr size_t kFieldBytes = 1024;

struct WindowDialog {
    int32_t id = -1;
    int32_t kind = DIALOG_TEXT;
    std::string prompt;
    char field1[kFieldBytes] = {};
    char field2[kFieldBytes] = {};
    bool focused = false;  // the first field was given the keyboard
};
WindowDialog s_dialog;

void CopyField(char* field, const char* text) {
    field[0] = 0;
    if (text != nullptr) std::strncpy(field, text, kFieldBytes - 1);
    field[kFieldBytes - 1] = 0;
}

void Draw();

void Finish(const std::string& recorded) {
    s_dialog.id = -1;
    DebugOverlay_RemoveClient(Draw);
    InputQuery_WindowAnswered(recorded.c_str());
}

void AnswerText() {
    const int32_t id = s_dialog.id;
    const std::string text = s_dialog.field1;
    InputQuery_Answer(id, 1, text.c_str());
    Finish(InputQuery_TextAnswerLine(text));
}

void AnswerLogin(bool ok) {
    const int32_t id = s_dialog.id;
    if (!ok) {
        InputQuery_AnswerLogin(id, 0, "");
        Finish("Cancel");
        return;
    }
    const std::string name = s_dialog.field1, password = s_dialog.field2;
    InputQuery_AnswerLogin(id, static_cast<int32_t>(name.size()), (name + "#" + password).c_str());
    Finish(name + "\t" + password);
}

void Draw() {
    if (s_dialog.id < 0) return;
    const ImGuiIO& io = ImGui::GetIO();
    ImGui::SetNextWindowPos(ImVec2(io.DisplaySize.x * 0.5f, io.DisplaySize.y * 0.5f), ImGuiCond_Always,
                            ImVec2(0.5f, 0.5f));
    ImGui::SetNextWindowSizeConstraints(ImVec2(320.0f, 0.0f), ImVec2(io.DisplaySize.x, io.DisplaySize.y));
    // No title: a text input shows its prompt line, a login only its fields.
    const ImGuiWindowFlags flags = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoMove |
                                   ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_AlwaysAutoResize;
    ImGui::Begin("###ZentrikDialog", nullptr, flags);
    if (!s_dialog.focused) {
        ImGui::SetKeyboardFocusHere();
        s_dialog.focused = true;
    }
    if (s_dialog.kind == DIALOG_LOGIN) {
        ImGui::TextUnformatted("User name");
        bool enter = ImGui::InputText("##username", s_dialog.field1, kFieldBytes, ImGuiInputTextFlags_EnterReturnsTrue);
        ImGui::TextUnformatted("Password");
        enter |= ImGui::InputText("##password", s_dialog.field2, kFieldBytes,
                                  ImGuiInputTextFlags_Password | ImGuiInputTextFlags_EnterReturnsTrue);
        const bool ok = ImGui::Button("OK");
        ImGui::SameLine();
        const bool cancel = ImGui::Button("Cancel");
        if (ok || enter) AnswerLogin(true);
        else if (cancel) AnswerLogin(false);
    } else {
        if (!s_dialog.prompt.empty()) ImGui::TextWrapped("%s", s_dialog.prompt.c_str());
        const bool enter = ImGui::InputText("##text", s_dialog.field1, kFieldBytes, ImGuiInputTextFlags_EnterReturnsTrue);
        if (ImGui::Button("OK") || enter) AnswerText();
    }
    ImGui::End();
}

}  // namespace

void InputQueryWindow_Show(int32_t id, int32_t kind, const char* text1, const char* text2) {
    s_dialog.id = id;
    s_dialog.kind = kind;
    s_dialog.focused = false;
    if (kind == DIALOG_LOGIN) {
        s_dialog.prompt.clear();
        CopyField(s_dialog.field1, text1);
        CopyField(s_dialog.field2, text2);
    } else {
        s_dialog.prompt = text1 != nullptr ? text1 : "";
        CopyField(s_dialog.field1, text2);
        CopyField(s_dialog.field2, nullptr);
    }
    DebugOverlay_AddClient(Draw);
}

int32_t InputQueryWindow_ShownId() { return s_dialog.id; }

void InputQueryWindow_Close() {
    s_dialog.id = -1;
    DebugOverlay_RemoveClient(Draw);
}
