// Drawing the script-built debug views with the overlay library: a view is
// a window of collapsible sections with Copy and Paste buttons, a section
// lays its widgets out in label and control columns, and each widget kind
// reads its reference every frame and writes it back when changed.
#include "DebugOverlay/DebugOverlay_DebugViews.h"

#include "Debug/Debug_Overlay.h"
#include "Debug/ImGuiAdapter.h"
#include "DebugOverlay/DebugOverlay_Internal.h"

#include "Code/Code_MainConvert.h"
#include "Code/VM_ExecCall.h"
#include "Base/VM_ExecError.h"
#include "Graphics/Graphics_Texture.h"
#include "IO/iPad/SystemServices.h"
#include "MemoryManager.h"
#include "Base/Run_Async.h"
#include "Code/Code_MainArith.h"
#include "Sprite/Sprite_Class.h"
#include "Support/Support_Data_Structures.h"

#include <cstdio>
#include <cstring>

namespace {
// Drawing descends from DebugViewWindow through the list of views to a view's sections and a
// section's widgets, with the id of each section and widget pushed around its drawing so that
// equal labels stay distinct. A widget's value is not kept between frames: Read fetches it through
// the DbgRef, the library edits a copy, and the result goes back only when the library reports a
// change. After a failed read nothing is written. Begin and end calls of the library must stay
// paired on every path, early returns included.
int32_t s_nextId = 0;
}  // namespace

// The count rises before it is returned, so the first id is 1, not 0.
int32_t DebugNode_NextId() { return ++s_nextId; }

// ---------------------------------------------------------------------------
// Views and sections

void DebugView::Draw() {
    // The next-window settings go to whichever window begins next, so a
    // hidden view sets none: it is placed when first shown.
    if (!visible) return;
    // Position and size are imposed once; repeating them each frame would undo the user's moving
    // and resizing. The library picks the place only when both coordinates are -1: x = -1 with y =
    // 50 is taken as a real position.
    if (!placed) {
        if (x != -1 || y != -1) ImGui::SetNextWindowPos(ImVec2(static_cast<float>(x), static_cast<float>(y)));
        ImGui::SetNextWindowSize(ImVec2(static_cast<float>(width), static_cast<float>(height)));
        placed = true;
    }
    // The field carries the state between frames: it is imposed before Begin and read back below,
    // so a click on the title bar lasts.
    ImGui::SetNextWindowCollapsed(collapsed);
    // The close button clears visible, which makes the next Draw return at its top.
    if (ImGui::Begin(name.c_str(), &visible)) {
        ImGui::BeginChild("##Sections");
        for (DebugSection* s = first; s != nullptr; s = static_cast<DebugSection*>(s->next)) {
            ImGui::PushID(s->id);
            s->Draw();
            ImGui::PopID();
        }
        ImGui::EndChild();
    }
    // Both calls stand outside the test above: the query needs this window current, hence before
    // End, and End must answer Begin even when Begin returned false.
    collapsed = ImGui::IsWindowCollapsed();
    ImGui::End();
}

// The header and its two buttons are drawn for a closed section too, so Copy and Paste work
// without opening it.
void DebugSection::Draw() {
    const bool open =
        ImGui::CollapsingHeader(name.c_str(), openByDefault ? ImGuiTreeNodeFlags_DefaultOpen : ImGuiTreeNodeFlags_None);
    const float right = ImGui::GetWindowContentRegionMax().x;
    // Offsets count back from the content's right edge: with right at 400, Copy spans 278 to 338
    // and Paste 340 to 400.
    ImGui::SameLine(right - 122.0f);
    if (ImGui::Button("Copy##foo", ImVec2(60.0f, 20.0f))) Clipboard_SetText(DebugSection_CopyText(this).c_str());
    ImGui::SameLine(right - 60.0f);
    if (ImGui::Button("Paste##foo", ImVec2(60.0f, 20.0f)) && Clipboard_HasText()) {
        // The returned text is this code's to release, once the paste is done with it.
        char* text = Clipboard_GetText();
        DebugSection_PasteText(this, text);
        if (text != nullptr) MemoryManager::Free(text);
    }
    if (!open) return;
    int32_t columns = 1;
    // Stands for no widget yet, so the first widget sets the columns whatever its flag.
    int32_t previous = -1;
    for (DebugNode* w = first; w != nullptr; w = w->next) {
        if (w->fullWidth != previous) {
            columns = w->fullWidth ? 1 : 2;
            ImGui::Columns(columns, nullptr, true);
            previous = w->fullWidth;
        }
        ImGui::PushID(w->id);
        w->Draw();
        ImGui::PopID();
    }
    // Without this the next section's header would land inside the columns of this one.
    if (columns != 1) ImGui::Columns(1);
}

// ---------------------------------------------------------------------------
// Widgets

namespace {

// A value read for the frame; released at the end of the scope.
struct Read {
    RValue value;
    bool ok;
    explicit Read(const DbgRef* ref) {
        // Set first because the destructor frees the value even when ref is null and DbgRef_Get
        // never runs.
        RValue_SetUndefined(&value);
        ok = ref != nullptr && DbgRef_Get(ref, &value);
    }
    ~Read() { RValue_Free(&value); }
    // Copying is barred so that one value read is released by one destructor.
    Read(const Read&) = delete;
    Read& operator=(const Read&) = delete;
};

// A plain number holds no storage, so nothing needs freeing after the write.
void WriteReal(const DbgRef* ref, double v) {
    RValue value;
    value.val = v;
    value.flags = 0;
    value.kind = KIND_NUMBER;
    DbgRef_Set(ref, &value);
}

const char* TextOf(const RValue& value) { return QBGetString(1, &value, 0); }

// Copies the text into the 1024-byte buffer, cut at a character boundary.
void FillBuffer(char* buffer, const char* text) {
    size_t n = std::strlen(text);
    if (n > 1023) {
        // Leaves room for the terminator. If a two-byte character starts at byte 1022, byte 1023
        // is its continuation, so n steps back to 1022 and the whole character is dropped.
        n = 1023;
        while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
    }
    std::memcpy(buffer, text, n);
    buffer[n] = '\0';
}

// Draws a caption, then the image, and returns at the first thing lacking; a sprite whose texture
// page is not available still gets its caption.
void SpritePreview(DebugControl& c, const RValue& spriteValue, const RValue& imageValue) {
    const int32_t index = RValue_ToInt32(&spriteValue);
    CSprite* sprite = Sprite_Exists(index) ? Sprite_Data(index) : nullptr;
    if (sprite == nullptr || sprite->m_numb <= 0 || sprite->m_ppEntries == nullptr) return;
    // The result indexes m_ppEntries directly, so it has to lie between 0 and m_numb - 1.
    const int32_t frame = DebugViews_WrapFrame(RValue_ToInt32(&imageValue), sprite->m_numb);
    ImGui::Text("%s - frame %d/%d", sprite->m_pName != nullptr ? sprite->m_pName : "", frame, sprite->m_numb);
    const TPE* entry = sprite->m_ppEntries[frame];
    TexturePage* page = entry != nullptr ? Texture_GetIfUsed(entry->texture) : nullptr;
    if (page == nullptr || page->texture == nullptr || entry->width <= 0 || entry->height <= 0) return;
    // A missing height follows the entry's proportions, a missing width does not: for a 64 by 32
    // entry, width 100 alone gives 100 by 50, height 100 alone gives 64 by 100.
    const float w = c.width > 0 ? static_cast<float>(c.width) : static_cast<float>(entry->width);
    const float h = c.height > 0 ? static_cast<float>(c.height)
                                 : w * static_cast<float>(entry->height) / static_cast<float>(entry->width);
    const ImVec2 cursor = ImGui::GetCursorPos();
    ImGui::SetCursorPos(ImVec2(cursor.x + entry->xOffset, cursor.y + entry->yOffset));
    // Page pixels become texture coordinates: with a texelWidth of 1/1024, an entry at x 128 and
    // 64 wide runs from 0.125 to 0.1875.
    const ImVec2 uv0(entry->x * page->texelWidth, entry->y * page->texelHeight);
    const ImVec2 uv1((entry->x + entry->width) * page->texelWidth, (entry->y + entry->height) * page->texelHeight);
    ImGui::Image(static_cast<ImTextureID>(page->texture), ImVec2(w, h), uv0, uv1);
}

}  // namespace

// SameLine, Text and Button draw in place and return. The other kinds write the label, step to the
// control column, and step on once more at the end so that the next label starts on the left.
void DebugControl::Draw() {
    if (kind == DebugWidgetKind::SameLine) {
        ImGui::SameLine();
        return;
    }
    if (kind == DebugWidgetKind::Text) {
        if (ref == nullptr) {
            ImGui::TextUnformatted(label.c_str());
        } else {
            Read r(ref);
            ImGui::TextUnformatted(r.ok ? TextOf(r.value) : "Unable to evaluate");
        }
        return;
    }
    if (kind == DebugWidgetKind::Button) {
        Read r(ref);
        const bool callable = r.ok && IsCallable(&r.value);
        // The matching EndDisabled tests the same flag, so callable must not change in between.
        if (!callable) ImGui::BeginDisabled();
        // Called in the next step's asynchronous phase.
        if (ImGui::Button(label.c_str(), ImVec2(static_cast<float>(width), static_cast<float>(height))) && callable)
            Async_QueueScriptCall(&r.value, nullptr);
        if (!callable) ImGui::EndDisabled();
        return;
    }
    ImGui::TextUnformatted(label.c_str());
    ImGui::NextColumn();
    char id[32];
    // The control's address gives a distinct id, hidden because the library does not show text
    // after ##.
    std::snprintf(id, sizeof id, "##%p", static_cast<void*>(this));
    Read r(ref);
    // A fallback value is shown greyed; the writes below test r.ok as well.
    if (!r.ok) ImGui::BeginDisabled();
    switch (kind) {
    case DebugWidgetKind::Slider: {
        float v = r.ok ? static_cast<float>(RValue_ToReal(&r.value)) : 0.0f;
        // True only in a frame where the user changes the slider, so an untouched one does not
        // overwrite the script's value.
        if (ImGui::SliderFloat(id, &v, static_cast<float>(minimum), static_cast<float>(maximum), "%.3f") && r.ok)
            WriteReal(ref, v);
        break;
    }
    case DebugWidgetKind::IntSlider: {
        int v = r.ok ? RValue_ToInt32(&r.value) : 0;
        if (ImGui::SliderInt(id, &v, static_cast<int>(minimum), static_cast<int>(maximum), "%d") && r.ok)
            WriteReal(ref, v);
        break;
    }
    case DebugWidgetKind::DropDown: {
        int selection = 0;
        // With choiceList the value is looked up in itemNumbers; otherwise it is compared with
        // itemValues within g_MathEpsilon, and a value matching none leaves the first entry
        // selected.
        if (r.ok && choiceList) {
            selection = DebugViews_Selection(itemNumbers, RValue_ToReal(&r.value));
        } else if (r.ok) {
            for (size_t i = 0; i < itemValues.size(); ++i)
                if (RValue_Compare(&itemValues[i], &r.value, false, g_MathEpsilon) == 0) {
                    selection = static_cast<int>(i);
                    break;
                }
        }
        std::vector<const char*> names;
        for (const std::string& n : itemNames) names.push_back(n.c_str());
        // The range test also covers an empty list, which has no entry 0 to take. The position
        // chosen in itemNames is used for the value list too, so the two must run parallel.
        if (ImGui::Combo(id, &selection, names.data(), static_cast<int>(names.size()), 4) && r.ok &&
            selection >= 0 && selection < static_cast<int>(names.size())) {
            if (choiceList) WriteReal(ref, static_cast<double>(itemNumbers[static_cast<size_t>(selection)]));
            else DbgRef_Set(ref, &itemValues[static_cast<size_t>(selection)]);
        }
        break;
    }
    case DebugWidgetKind::Watch: ImGui::TextUnformatted(r.ok ? TextOf(r.value) : "Unable to evaluate"); break;
    case DebugWidgetKind::TextInput: {
        // Refilled every frame; while the field is being edited the library works on its own copy,
        // so the typing is not disturbed.
        FillBuffer(buffer, !r.ok ? "" : KindOf(r.value) == KIND_UNSET ? "unset" : TextOf(r.value));
        if (ImGui::InputText(id, buffer, sizeof buffer) && r.ok) {
            RValue value;
            RValue_SetUndefined(&value);
            bool failed = false;
            // The text "42" is stored as the 64-bit integer 42 for kind 2, as the real 42.0 for
            // kind 3, and as a string otherwise.
            if (inputKind == 2) {
                value.v64 = StringToInt64(buffer, false, &failed);
                value.flags = 0;
                value.kind = KIND_INT64;
            } else if (inputKind == 3) {
                value.val = StringToReal(buffer, false, &failed);
                value.flags = 0;
                value.kind = KIND_NUMBER;
            } else {
                RValue_InitString(&value, buffer);
            }
            DbgRef_Set(ref, &value);
            RValue_Free(&value);
        }
        break;
    }
    case DebugWidgetKind::Checkbox: {
        bool v = r.ok && RValue_ToBool(&r.value);
        if (ImGui::Checkbox(id, &v) && r.ok) {
            RValue value;
            // A boolean is held as 1.0 or 0.0 in val; only its kind tells it from a number.
            value.val = v ? 1.0 : 0.0;
            value.flags = 0;
            value.kind = KIND_BOOL;
            DbgRef_Set(ref, &value);
        }
        break;
    }
    case DebugWidgetKind::Colour: {
        const uint32_t c = r.ok ? static_cast<uint32_t>(RValue_ToInt32(&r.value)) : 0;
        // Red is the lowest byte and alpha the highest: 0x80FF0000 gives red 0, green 0, blue 1.0
        // and alpha 128/255.
        float rgba[4] = {(c & 0xFF) / 255.0f, (c >> 8 & 0xFF) / 255.0f, (c >> 16 & 0xFF) / 255.0f,
                         (c >> 24 & 0xFF) / 255.0f};
        if (ImGui::ColorEdit4(id, rgba) && r.ok) {
            RValue value;
            // Channels are cut, not rounded: 0.5 becomes 127. The sum is 64-bit because an alpha
            // of 128 or more, shifted by 24, exceeds the int32 range.
            value.v64 = static_cast<int64_t>(rgba[0] * 255) + (static_cast<int64_t>(rgba[1] * 255) << 8) +
                        (static_cast<int64_t>(rgba[2] * 255) << 16) + (static_cast<int64_t>(rgba[3] * 255) << 24);
            value.flags = 0;
            value.kind = KIND_INT64;
            DbgRef_Set(ref, &value);
        }
        break;
    }
    case DebugWidgetKind::Sprite: {
        // The preview needs both references readable, and writes to neither.
        Read image(imageRef);
        if (r.ok && image.ok) SpritePreview(*this, r.value, image.value);
        break;
    }
    default: break;
    }
    if (!r.ok) ImGui::EndDisabled();
    ImGui::NextColumn();
}

// ---------------------------------------------------------------------------
// The DebugView entry of the window list

namespace {

// Begins no window of its own, as each view opens one. Its entry in the Debug menu therefore
// switches all views together, on top of each view's own visible flag.
class DebugViewWindow final : public DebugWindow {
public:
    DebugViewWindow() : DebugWindow("DebugView", kOverlayDebugView) {}
    void Draw() override {
        for (DebugView* v = DebugViews_First(); v != nullptr; v = static_cast<DebugView*>(v->next)) v->Draw();
    }
};

}  // namespace

DebugWindow* DebugOverlay_NewDebugViewWindow() { return new DebugViewWindow(); }
