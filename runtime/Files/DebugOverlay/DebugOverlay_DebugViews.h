// Script-built debug views: debug references (records naming a variable of
// an instance or struct, an array element, or a chain of such steps), and
// the views, sections and widgets that scripts build with the debug-view
// built-ins. The model and the built-ins live in DebugOverlay_DebugViews.cpp,
// the drawing in DebugOverlay_DebugViewsImGui.cpp.
#pragma once
#include "Base/Code_Value.h"

#include <cstdint>
#include <string>
#include <vector>

class CInstance;
class WeakRef;
struct json_object;

// ---------------------------------------------------------------------------
// Debug references

constexpr int32_t kDbgRefNoIndex = static_cast<int32_t>(0x80000000u);

struct DbgRef {
    DbgRef* base = nullptr;      // relative to this one, or null for a root
    DbgRef* indexRef = nullptr;  // its value (as int32) is the index, or null
    WeakRef* target = nullptr;   // a root's instance or struct
    int32_t slot = -1;           // -1: an array element
    int32_t index = kDbgRefNoIndex;
    std::string name;
};

// The record of a table index, null when there is none.
DbgRef* DbgRef_Find(int32_t index);
int32_t DbgRef_Count();
// Frees every record (the runner's shutdown).
void DbgRef_FreeAll();
bool DbgRef_Get(const DbgRef* ref, RValue* out);
bool DbgRef_Set(const DbgRef* ref, const RValue* value);
// The creators; each answers the new record's table index.
int32_t DbgRef_CreateRoot(CObjectBase* target, int32_t slot, int32_t index);
int32_t DbgRef_CreateRootIndexed(CObjectBase* target, int32_t slot, DbgRef* indexRef);
int32_t DbgRef_CreateMember(DbgRef* base, int32_t slot, int32_t index);
int32_t DbgRef_CreateElement(DbgRef* base, int32_t index);
int32_t DbgRef_CreateIndexedBy(DbgRef* base, DbgRef* indexRef);

// ---------------------------------------------------------------------------
// Views, sections and widgets

class DebugNode {
public:
    virtual ~DebugNode() = default;
    virtual void Draw() = 0;
    // Copy and paste of a section's values as JSON keyed by reference names.
    virtual void CopyTo(json_object*) {}
    virtual void PasteFrom(const char*, json_object*) {}

    DebugNode* next = nullptr;
    DebugNode* previous = nullptr;
    int32_t fullWidth = 0;  // 1: same line, button and text widgets
    int32_t id = 0;
    int32_t columnMask = 1;
};

class DebugWidget : public DebugNode {
public:
    std::string label;
    DbgRef* ref = nullptr;
};

class DebugSection final : public DebugNode {
public:
    ~DebugSection() override;
    void Draw() override;
    std::string name;
    DebugWidget* first = nullptr;
    DebugWidget* last = nullptr;
    bool openByDefault = true;
};

class DebugView final : public DebugNode {
public:
    ~DebugView() override;
    void Draw() override;
    std::string name;
    bool visible = true;
    bool collapsed = false;
    int32_t x = -1, y = -1, width = 500, height = 400;
    DebugSection* first = nullptr;
    DebugSection* last = nullptr;
    bool placed = false;  // position and size given to the library once
};

enum class DebugWidgetKind {
    Slider, IntSlider, DropDown, Watch, SameLine, Button, TextInput, Checkbox, Colour, Text, Sprite
};

// One widget class for every kind: the kind picks the control.
class DebugControl final : public DebugWidget {
public:
    explicit DebugControl(DebugWidgetKind k);
    ~DebugControl() override;
    void Draw() override;
    void CopyTo(json_object* object) override;
    void PasteFrom(const char* key, json_object* value) override;

    DebugWidgetKind kind;
    double minimum = 0.0, maximum = 0.0;       // sliders
    std::vector<std::string> itemNames;        // drop-downs
    std::vector<int64_t> itemNumbers;          // the values of a choice list
    std::vector<RValue> itemValues;            // the array form's values (held)
    bool choiceList = false;
    int32_t width = 150, height = 25;          // buttons; sprites (-1 automatic)
    char buffer[1024] = {};                    // text inputs
    int32_t inputKind = 1;                     // 1 string, 2 integer, 3 real
    DbgRef* imageRef = nullptr;                // sprites
};

// The view list, in creation order.
DebugView* DebugViews_First();
// Appends a view; a section to the last view (a view "Default" first when
// there is none); a widget to the last section of the last view (a view
// and a section "Default" first when missing).
DebugView* DebugViews_AddView(const char* name, bool visible, int32_t x, int32_t y, int32_t width, int32_t height);
DebugSection* DebugViews_AddSection(const char* name, bool open);
void DebugViews_AddWidget(DebugWidget* widget);
bool DebugViews_DeleteView(DebugView* view);
bool DebugViews_DeleteSection(DebugSection* section);
bool DebugViews_ViewExists(const DebugView* view);
bool DebugViews_SectionExists(const DebugSection* section);
// Removes every view (program exit and tests).
void DebugViews_Clear();

// The drop-down choice list "Low,Mid:5,High": names and values (a value
// after a colon, else the previous one plus one, from 0).
void DebugViews_ParseChoices(const char* text, std::vector<std::string>* names, std::vector<int64_t>* values);
// The index of a number among a choice list's values, 0 when absent.
int32_t DebugViews_Selection(const std::vector<int64_t>& values, double value);
// A section's values as pretty-printed JSON, and the values of a JSON text
// written back (keys matching no reference are ignored).
std::string DebugSection_CopyText(DebugSection* section);
void DebugSection_PasteText(DebugSection* section, const char* text);
// The sprite preview's frame: the image index wrapped into 0 to count - 1.
int32_t DebugViews_WrapFrame(int32_t frame, int32_t count);

// ---------------------------------------------------------------------------
// The debug-view built-ins (the graphics registrar registers them)

void F_RefCreate(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_DbgView(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_DbgSection(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_DbgViewDelete(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_DbgViewExists(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_DbgSectionDelete(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_DbgSectionExists(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_DbgSlider(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_DbgSliderInt(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_DbgDropDown(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_DbgWatch(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_DbgSameLine(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_DbgButton(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_DbgTextInput(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_DbgCheckbox(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_DbgColour(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_DbgText(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_DbgSprite(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_DbgAddFontGlyphs(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_IsMouseOverDebugOverlay(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_IsKeyboardUsedDebugOverlay(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
