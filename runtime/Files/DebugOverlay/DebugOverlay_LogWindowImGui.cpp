// The Log window ("console"): the overlay's log text over a one-line console.
// A typed line is echoed, split into arguments and run: a function or script
// is called and its result printed, a built-in variable's value printed,
// anything else reported as unknown. The input line completes names in a
// popup (Tab) and recalls earlier lines (Up, Down).
//   ---- Commands
//   ---- Completion
//   ---- The window
#include "DebugOverlay/DebugOverlay_LogWindow.h"

#include "Base/Debug_Console.h"
#include "Debug/Debug_Overlay.h"
#include "Debug/ImGuiAdapter.h"
#include "DebugOverlay/DebugOverlay_Internal.h"

#include "Code/Code_Function.h"
#include "Code/Code_MainArray.h"
#include "Code/Code_MainConvert.h"
#include "Instance/Instance_Object.h"
#include "Code/VM_ExecException.h"
#include "Function/Function_Resource.h"
#include "MemoryManager.h"
#include "Object/Object_Main.h"
#include "Base/GameFile.h"
#include "Script/Script_Main.h"
#include "Variable/Variable_BuiltIn.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

// ---------------------------------------------------------------------------
// Commands

namespace {

// Draw shows the log and one input field; Enter either takes the highlighted completion or sends
// the line through RunLine, Console_Tokenise and Console_Execute. Completion takes two steps: a
// choice made by Enter or mouse is only noted in chosen, and a later MyCallback puts it into the
// text, because the library holds its own copy of an active field. Candidates and arguments are
// borrowed pointers, into the name tables and into the input buffer. The log lock is held while
// the console's contents are drawn and a command runs.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

}  // namespace

// The answers point into the line itself, which must outlive them and is changed by the call. The
// line show "a b" c gives show, a b and c.
std::vector<char*> Console_Tokenise(char* line) {
    std::vector<char*> args;
    char* p = line;
    while (*p != '\0') {
        while (IsBlank(*p)) ++p;
        if (*p == '\0') break;
        char* start = p;
        bool quoted = false;
        // Quotes are tracked anywhere in an argument, so blanks between them do not end it.
        while (*p != '\0' && (quoted || !IsBlank(*p))) {
            if (*p == '"') quoted = !quoted;
            ++p;
        }
        // Noted before the terminator is written; at the end of the line, stepping on would leave
        // the buffer.
        const bool more = *p != '\0';
        *p = '\0';
        const size_t length = std::strlen(start);
        // Only a pair enclosing the whole argument is removed: x="a b" keeps its quotes, a lone
        // quote stays, and "" becomes an empty argument.
        if (length >= 2 && start[0] == '"' && start[length - 1] == '"') {
            start[length - 1] = '\0';
            ++start;
        }
        args.push_back(start);
        if (more) ++p;
    }
    return args;
}

void Console_ParseArgument(RValue* out, const char* text) {
    RValue_SetUndefined(out);
    if (text == nullptr) return;
    // The order of the tests decides a clash: an asset named like a boolean or a number wins over
    // both.
    if (std::strcmp(text, "global") == 0) {
        out->pObj = g_pGlobal;
        out->flags = 0;
        out->kind = KIND_OBJECT;
        return;
    }
    if (Asset_GetRefByName(text, out)) return;
    if (std::strcmp(text, "true") == 0 || std::strcmp(text, "false") == 0) {
        out->val = text[0] == 't' ? 1.0 : 0.0;
        out->flags = 0;
        out->kind = KIND_BOOL;
        return;
    }
    char* end = nullptr;
    const double number = std::strtod(text, &end);
    // The whole text must be consumed: 1e3 is the number 1000, while 12abc stays a string. Empty
    // text is ruled out separately, since strtod would stop at its terminator and it would pass as
    // 0.
    if (*text != '\0' && end != nullptr && *end == '\0') {
        out->val = number;
        out->flags = 0;
        out->kind = KIND_NUMBER;
        return;
    }
    RValue_InitString(out, text);
}

void Console_Execute(int32_t argc, char** argv, bool quiet) {
    if (argc < 1) return;
    int32_t id = -1;
    // Scripts are tried only after the built-in functions, so a function hides a script of the
    // same name.
    if (!FindFunctionId(argv[0], &id) || id < 0) id = Script_FindIndex(argv[0]);
    auto* global = reinterpret_cast<CInstance*>(g_pGlobal);
    if (id >= 0) {
        std::vector<RValue> values(static_cast<size_t>(argc));
        // The first value is the function's id and the arguments follow it: three words make an
        // argc of 3, one id and two arguments.
        values[0].val = id;
        values[0].flags = 0;
        values[0].kind = KIND_NUMBER;
        for (int32_t i = 1; i < argc; ++i) Console_ParseArgument(&values[static_cast<size_t>(i)], argv[i]);
        RValue result;
        RValue_SetUndefined(&result);
        std::string output;
        // Exceptions end here and become log text, so a failing command neither stops the
        // overlay's frame nor skips the releases below.
        try {
            F_ScriptExecute(result, global, global, argc, values.data());
            output += QBGetString(1, &result, 0);
        } catch (const QBZKCException& e) {
            const RValue& value = e.GetValue();
            // A report: its message, then each line of its stack.
            output += "ERROR : " + QBZKCException_MemberText(value, "message") + "\n";
            // The stack is optional: a thrown value that is no object, or has no such array,
            // prints its message alone.
            const RValue* stack = KindOf(value) == KIND_OBJECT && value.pObj != nullptr
                                      ? value.pObj->FindVariable("stacktrace")
                                      : nullptr;
            if (stack != nullptr && KindOf(*stack) == KIND_ARRAY && stack->pArray != nullptr) {
                for (int32_t i = 0; i < stack->pArray->m_length; ++i) {
                    const RValue& line = stack->pArray->m_pArray[i];
                    // An entry that is not a string still leaves an empty line.
                    if (KindOf(line) == KIND_STRING) output += QBGetString(1, &line, 0);
                    output += "\n";
                }
            }
        } catch (...) {
            output += "ERROR : unhandled exception";
        }
        // The text is passed as an argument, not as the format, so percent signs in a result print
        // as they are.
        if (!quiet) LogConsole.Output("%s\n", output.c_str());
        RValue_Free(&result);
        for (RValue& v : values) RValue_Free(&v);
        return;
    }
    const int32_t variable = Variable_BuiltIn_Find(argv[0]);
    if (variable >= 0) {
        RValue value;
        value.val = 0.0;
        value.flags = 0;
        value.kind = KIND_NUMBER;
        // The global is no instance: a per-instance variable has nothing to
        // read there and answers the preset 0, as does a getter that writes
        // nothing.
        if (variable >= g_BuiltinVariableFirstGlobal) {
            PFUNC_BuiltInVarGet getter = g_BuiltinVariables[variable].m_getter;
            if (getter != nullptr) getter(global, 0, &value);
        }
        if (!quiet) LogConsole.Output("%s\n", QBGetString(1, &value, 0));
        RValue_Free(&value);
        return;
    }
    // Printed even when quiet is set, unlike results and variable values.
    LogConsole.Output("ERROR : unknown command \"%s\"\n", argv[0]);
}

// ---------------------------------------------------------------------------
// Completion

void Console_FindCandidates(std::vector<const char*>* candidates, const char* word) {
    candidates->clear();
    // An empty word would match every name, as strstr finds it anywhere.
    auto take = [&](const char* name) {
        if (name != nullptr && std::strstr(name, word) != nullptr) candidates->push_back(name);
    };
    for (int32_t i = 0; i < g_BuiltinFunctionCount; ++i) {
        const char* name = g_BuiltinFunctions[i].m_name;
        // Skips names with @ as their first or second character.
        if (name == nullptr || name[0] == '@' || (name[0] != '\0' && name[1] == '@')) continue;
        take(name);
    }
    for (int32_t i = 0; i < g_BuiltinVariableCount; ++i) take(g_BuiltinVariables[i].m_name);
    for (int32_t i = 0; i < ObjectCount; ++i)
        if (Object_Exists(i)) take(Object_GetName(i));
    for (uint32_t i = 0; i < g_StringCount; ++i) {
        const char* text = GameFile_GetString(i);
        // Only strings without spaces, line breaks or @ are offered.
        if (text == nullptr || std::strpbrk(text, " \r\n@") != nullptr || std::strstr(text, word) == nullptr) continue;
        // Object names and the like can also occur among the strings; the scan keeps a string
        // already listed from appearing twice.
        const bool seen = std::any_of(candidates->begin(), candidates->end(),
                                      [&](const char* c) { return std::strcmp(c, text) == 0; });
        if (!seen) candidates->push_back(text);
    }
    const size_t length = std::strlen(word);
    // For the word ra the order is rad, random, draw: a name beginning with it precedes a shorter
    // one that merely contains it. The final strcmp makes the order of equal lengths definite.
    std::stable_sort(candidates->begin(), candidates->end(), [&](const char* a, const char* b) {
        const bool pa = std::strncmp(a, word, length) == 0, pb = std::strncmp(b, word, length) == 0;
        if (pa != pb) return pa;
        const size_t la = std::strlen(a), lb = std::strlen(b);
        if (la != lb) return la < lb;
        return std::strcmp(a, b) < 0;
    });
}

// ---------------------------------------------------------------------------
// The window

namespace {

// The console's state between frames. The popup has its own window, but shares this object's
// candidates, highlight and choice with the input field's callback.
class ZKLogWindow final : public DebugWindow {
public:
    ZKLogWindow() : DebugWindow("Log", kOverlayWindowLog) {}
    void Draw() override;
    static int MyCallback(ImGuiInputTextCallbackData* data);

private:
    void RunLine();
    void UpdateCompletion(ImGuiInputTextCallbackData* data);
    void DrawCompletionPopup(ImVec2 position, ImVec2 size, bool* focused);
    int32_t WordStart(ImGuiInputTextCallbackData* data) const;

    bool scrollToBottom = true;
    bool reclaimFocus = true;
    char input[1024] = {};
    bool scrollToSelection = false;
    bool popupActive = false;
    // Candidate waiting to be inserted by the callback, or -1 for none.
    int32_t chosen = -1;
    int32_t highlighted = -1;
    // Length at the last search; the callback runs every frame, and an unchanged length skips the
    // search.
    int32_t lastWordLength = -1;
    std::vector<const char*> candidates;
    std::vector<std::string> history;  // oldest first
    int32_t historyCursor = -1;        // none
};

int32_t ZKLogWindow::WordStart(ImGuiInputTextCallbackData* data) const {
    int32_t i = data->CursorPos;
    while (i > 0 && !IsBlank(data->Buf[i])) --i;
    return i;
}

void ZKLogWindow::UpdateCompletion(ImGuiInputTextCallbackData* data) {
    // Nothing lies before the cursor, so there is no word to complete.
    if (data->CursorPos < 1) return;
    const int32_t start = WordStart(data);
    const int32_t length = data->CursorPos - start;
    if (length < 2 || length == lastWordLength) return;
    lastWordLength = length;
    const std::string word(data->Buf + start, static_cast<size_t>(length));
    Console_FindCandidates(&candidates, word.c_str());
    // A search without results does not close an open popup; it leaves the list empty.
    if (!candidates.empty()) {
        popupActive = true;
        highlighted = 0;
        reclaimFocus = true;
    }
}

// A static function, as the library takes a plain pointer; the window itself arrives through
// UserData.
int ZKLogWindow::MyCallback(ImGuiInputTextCallbackData* data) {
    auto* w = static_cast<ZKLogWindow*>(data->UserData);
    switch (data->EventFlag) {
    case ImGuiInputTextFlags_CallbackAlways:
        // While the popup is closed this event does nothing, so completion starts only with the
        // completion key. Once it is open, the list follows the typing.
        if (!w->popupActive) break;
        if (w->chosen == -1) {
            w->UpdateCompletion(data);
            break;
        }
        // The list may have been emptied since the highlight was set; then highlight 0 fails this
        // test and the popup just closes.
        if (w->chosen < static_cast<int32_t>(w->candidates.size())) {
            const int32_t start = w->WordStart(data);
            // With dra at the start of the line and the cursor at 3, the three characters go, the
            // cursor falls to 0 and the name is inserted there. Going through the library's calls
            // keeps its length and cursor right.
            data->DeleteChars(start, data->CursorPos - start);
            data->InsertChars(data->CursorPos, w->candidates[static_cast<size_t>(w->chosen)]);
        }
        w->popupActive = false;
        w->chosen = w->highlighted = -1;
        break;
    case ImGuiInputTextFlags_CallbackCompletion: w->UpdateCompletion(data); break;
    case ImGuiInputTextFlags_CallbackHistory: {
        const bool up = data->EventKey == ImGuiKey_UpArrow;
        if (w->popupActive) {
            const int32_t count = static_cast<int32_t>(w->candidates.size());
            if (count > 0) {
                // The highlight wraps: with three candidates, Up from 0 goes to 2 and Down from 2
                // goes to 0.
                if (up) w->highlighted = w->highlighted <= 0 ? count - 1 : w->highlighted - 1;
                else w->highlighted = (w->highlighted + 1) % count;
            }
            w->scrollToSelection = true;
            break;
        }
        const int32_t count = static_cast<int32_t>(w->history.size());
        if (count == 0) break;
        // The first press of either arrow recalls the newest line. After lines a, b and c,
        // pressing Up repeatedly gives c, b, a and c again.
        if (w->historyCursor < 0) w->historyCursor = count - 1;
        else if (up) w->historyCursor = w->historyCursor == 0 ? count - 1 : w->historyCursor - 1;
        else w->historyCursor = w->historyCursor == count - 1 ? 0 : w->historyCursor + 1;
        data->DeleteChars(0, data->BufTextLen);
        data->InsertChars(0, w->history[static_cast<size_t>(w->historyCursor)].c_str());
        break;
    }
    default: break;
    }
    return 0;
}

void ZKLogWindow::RunLine() {
    scrollToBottom = true;
    // Copied before splitting, which writes terminators into input.
    std::string entry = input;
    std::vector<char*> args = Console_Tokenise(input);
    // A line of blanks is neither echoed nor kept in the history.
    if (!args.empty()) {
        history.push_back(std::move(entry));
        // Read from the history because entry has been moved from.
        LogConsole.Output(">%s\n", history.back().c_str());
        Console_Execute(static_cast<int32_t>(args.size()), args.data(), false);
    }
    reclaimFocus = true;
    // Cleared only after the command has run, as the arguments point into this buffer.
    input[0] = '\0';
    historyCursor = -1;
    popupActive = false;
    highlighted = -1;
    lastWordLength = -1;
}

void ZKLogWindow::DrawCompletionPopup(ImVec2 position, ImVec2 size, bool* focused) {
    ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0.0f);
    ImGui::SetNextWindowPos(position, ImGuiCond_Always, ImVec2(0.0f, 0.0f));
    ImGui::SetNextWindowSize(size, ImGuiCond_Always);
    const ImGuiWindowFlags flags = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
                                   ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_HorizontalScrollbar |
                                   ImGuiWindowFlags_NoNav;
    ImGui::Begin("input_popup", nullptr, flags);
    // Keeps the Tab key from stepping into the list.
    ImGui::PushAllowKeyboardFocus(false);
    for (int32_t i = 0; i < static_cast<int32_t>(candidates.size()); ++i) {
        const bool isHighlighted = i == highlighted;
        // Pushed and popped under the same condition, which must agree for the style stack to
        // balance.
        if (isHighlighted) ImGui::PushStyleColor(ImGuiCol_Border, ImVec4(1.0f, 0.0f, 0.0f, 1.0f));
        // The index tells apart candidates with the same text.
        ImGui::PushID(i);
        if (ImGui::Selectable(candidates[static_cast<size_t>(i)], isHighlighted)) chosen = i;
        ImGui::PopID();
        if (isHighlighted) {
            if (scrollToSelection) {
                // Centres the highlighted entry once per arrow key, leaving the user free to
                // scroll otherwise.
                ImGui::SetScrollHereY(0.5f);
                scrollToSelection = false;
            }
            ImGui::PopStyleColor();
        }
    }
    *focused = ImGui::IsWindowFocused();
    ImGui::PopAllowKeyboardFocus();
    ImGui::End();
    ImGui::PopStyleVar();
}

void ZKLogWindow::Draw() {
    ImGui::SetNextWindowSize(ImVec2(500.0f, 400.0f), ImGuiCond_FirstUseEver);
    const bool visible = ImGui::Begin("console", &open);
    ImVec2 popupPosition, popupSize;
    if (visible) {
        // Held while the log's text pointer is in use. RunLine and Clear work on the log inside
        // this scope, so the mutex has to allow the same thread to lock it again.
        std::lock_guard<std::recursive_mutex> lock(g_ImGuiTextMutex);
        const ImGuiStyle& style = ImGui::GetStyle();
        // Height kept free below the log for the separator and input row; the negative child
        // height means all but this much.
        const float reserve = style.ItemSpacing.y + ImGui::GetFrameHeightWithSpacing();
        ImGui::BeginChild("scrolling", ImVec2(0.0f, -reserve), false, 0);
        ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(0.0f, 1.0f));
        size_t length = 0;
        const char* text = DebugOverlay_LogTextLocked(&length);
        ImGui::TextUnformatted(text, text + length);
        if (scrollToBottom) ImGui::SetScrollHereY(1.0f);
        ImGui::PopStyleVar();
        ImGui::EndChild();
        ImGui::Separator();

        if (ImGui::IsWindowAppearing() || reclaimFocus) {
            ImGui::SetKeyboardFocusHere();
            reclaimFocus = false;
        }
        // A negative width stops short of the right edge, leaving room for the two buttons: with a
        // spacing of 8, 96 pixels.
        ImGui::PushItemWidth(-12.0f * style.ItemSpacing.x);
        ImGuiInputTextFlags flags = ImGuiInputTextFlags_EnterReturnsTrue | ImGuiInputTextFlags_CallbackCompletion |
                                    ImGuiInputTextFlags_CallbackHistory | ImGuiInputTextFlags_CallbackAlways;
        if (popupActive) flags |= ImGuiInputTextFlags_AlwaysOverwrite;
        if (ImGui::InputText("##Console", input, sizeof input, flags, &ZKLogWindow::MyCallback, this)) {
            // With the popup open, Enter takes the highlighted entry and the line is not run.
            if (popupActive) chosen = highlighted;
            else RunLine();
        }
        // The callback runs only while the field is active, so focus goes back to it, the item
        // just before, or the choice would not be inserted.
        if (chosen != -1) ImGui::SetKeyboardFocusHere(-1);
        // These refer to the last item drawn, so they must directly follow the input field.
        const ImVec2 inputMin = ImGui::GetItemRectMin(), inputMax = ImGui::GetItemRectMax();
        // Returns the keyboard to the field when nothing holds it, except in the frame of a mouse
        // click, which another item may be about to take.
        if (ImGui::IsWindowFocused(ImGuiFocusedFlags_RootAndChildWindows) && !ImGui::IsAnyItemActive() &&
            !ImGui::IsMouseClicked(0)) {
            if (ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), true)) {
                popupActive = false;
                chosen = highlighted = -1;
                input[0] = '\0';
            }
            ImGui::SetKeyboardFocusHere(-1);
        }
        // The popup sits under the field, 60 pixels narrower and four rows high.
        popupPosition = ImVec2(inputMin.x, inputMax.y);
        popupSize = ImVec2(inputMax.x - inputMin.x - 60.0f, 4.0f * ImGui::GetFrameHeightWithSpacing());
        ImGui::PopItemWidth();
        ImGui::SameLine();
        if (ImGui::Button("Clear")) DebugOverlay_LogClear();
        ImGui::SameLine();
        if (ImGui::Button("Copy")) ImGui::LogToClipboard(-1);
    }
    RecordCollapsed();
    // Asked before End, while the console is still the current window.
    const bool windowFocused = ImGui::IsWindowFocused();
    ImGui::End();
    // Drawn after End, as a window of its own; its position and size are set only when the console
    // was visible.
    if (popupActive && visible) {
        bool popupFocused = false;
        DrawCompletionPopup(popupPosition, popupSize, &popupFocused);
        // The popup closes once neither window has the focus; a click inside it keeps it open.
        if (!windowFocused && !popupFocused) popupActive = false;
    }
}

}  // namespace

DebugWindow* DebugOverlay_NewLogWindow() { return new ZKLogWindow(); }
