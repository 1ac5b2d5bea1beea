// Script-built debug views: the debug-reference table and its reads and
// writes, the view list with its sections and widgets, copy and paste as
// JSON, and the debug-view built-ins.
//   ---- Debug references
//   ---- The view list
//   ---- Copy and paste
//   ---- Built-ins
#include "DebugOverlay/DebugOverlay_DebugViews.h"

#include "Debug/Debug_Overlay.h"
#include "DebugOverlay/DebugOverlay_Internal.h"

#include "Code/Code_Function.h"
#include "Code/Code_FunctionArgs.h"
#include "Code/Code_MainArray.h"
#include "Code/Code_MainConvert.h"
#include "Code/Code_MainCodeObject.h"
#include "Code/Code_Variable.h"
#include "Code/VM_ExecCall.h"
#include "Base/VM_ExecError.h"
#include "Base/Function_Result.h"
#include "Base/LoadSave.h"
#include "Instance/Instance_Iterator.h"
#include "Instance/Instance_Lookup.h"
#include "Instance/Instance_Object.h"
#include "Instance/Instance_GCPtrSet.h"
#include "MemoryManager.h"
#include "Base/Run_Async.h"
#include "Base/GameFile.h"
#include "Support/Support_Json.h"
#include "Variable/Variable_BuiltIn.h"

#include <json-c/json.h>

#include <cmath>
#include <cstdio>
#include <cstring>

// Lets a script build debug windows whose widgets read and write live variables through indirect
// references. F_RefCreate files DbgRef records in s_refs and gives the script their table index;
// the widget built-ins turn that index back into a record and link a control that keeps a raw
// pointer to it. New controls go to the last section of the last view, so the order of the
// script's calls decides where each one lands. Reading, writing, copying and pasting a value pass
// through Access, which resolves the reference afresh each time. This number mirrors the capacity
// of s_refs.
int32_t DebugRef_TableCapacity = 0;

// ---------------------------------------------------------------------------
// Debug references

namespace {

// Records live until the end of the run; a table index never changes. The
// table is never destroyed, so the records stay reachable until then.
std::vector<DbgRef*>& s_refs = *new std::vector<DbgRef*>();

// Takes ownership of the record and returns its index, the number a script's reference carries. An
// empty slot is reused before the table grows.
int32_t AddRef(DbgRef* ref) {
    for (size_t i = 0; i < s_refs.size(); ++i) {
        if (s_refs[i] == nullptr) {
            s_refs[i] = ref;
            return static_cast<int32_t>(i);
        }
    }
    // Grows by half, counting from at least 10: an empty table asks for 15, a full one of 15 for
    // 22, then 33. Growth moves the pointers but not the records, so DbgRef pointers held by
    // controls and by other records stay valid.
    if (s_refs.size() == s_refs.capacity()) s_refs.reserve(std::max<size_t>(s_refs.size(), 10) * 3 / 2);
    s_refs.push_back(ref);
    DebugRef_TableCapacity = static_cast<int32_t>(s_refs.capacity());
    return static_cast<int32_t>(s_refs.size()) - 1;
}

// Index 2 gives "@2"; a negative index means no index and gives an empty text.
std::string IndexSuffix(int32_t index) { return index >= 0 ? "@" + std::to_string(index) : std::string(); }

// The weak reference of a root, kept reachable through the root set.
WeakRef* WeakTo(CObjectBase* target) {
    auto* weak = new WeakRef();
    weak->SetTarget(target);
    target->AddWeakRef(weak);
    if (g_pGCRootSet != nullptr && g_pGCRootSet->m_set != nullptr) g_pGCRootSet->m_set->Insert(weak);
    return weak;
}

bool IsArray(const RValue& v) { return KindOf(v) == KIND_ARRAY && v.pArray != nullptr; }
bool IsObject(const RValue& v) { return KindOf(v) == KIND_OBJECT && v.pObj != nullptr; }

// Resolves an index reference to a number. The output is written only on success, so the caller's
// value survives a failure.
bool ReadIndex(const DbgRef* ref, int32_t* index) {
    RValue value;
    RValue_SetUndefined(&value);
    const bool ok = DbgRef_Get(ref, &value);
    if (ok) *index = RValue_ToInt32(&value);
    RValue_Free(&value);
    return ok;
}

// A read outside the array fails and leaves the output as it was.
bool ReadElement(RValue& array, int32_t index, RValue* out) {
    if (index < 0 || index >= array.pArray->m_length) return false;
    RValue_Assign(out, &array.pArray->m_pArray[index]);
    return true;
}

// The object when it is alive (not an instance that was destroyed).
CObjectBase* Alive(CObjectBase* target) {
    if (target == nullptr) return nullptr;
    // The destroyed flag exists only for instances, so the kind is checked before the cast; a
    // struct or other object passes as it is.
    if (target->m_objectKind == OBJECT_KIND_INSTANCE &&
        (Instance_GetFlags(reinterpret_cast<CInstance*>(target)) & INSTANCE_FLAG_DESTROYED))
        return nullptr;
    return target;
}

// The target of a root when it is alive.
CObjectBase* RootTarget(const DbgRef* ref) {
    return ref->target != nullptr ? Alive(ref->target->m_target) : nullptr;
}

// The struct or live instance a base's value holds, or null.
CObjectBase* HolderOf(const RValue& v) {
    if (IsObject(v)) return v.pObj;
    if (KindOf(v) == KIND_REF && static_cast<int32_t>(static_cast<uint64_t>(v.v64) >> 32) == REFTYPE_INSTANCE)
        return Alive(reinterpret_cast<CObjectBase*>(Instance_FindById(static_cast<int32_t>(v.v64 & 0xFFFFFFFF))));
    return nullptr;
}

// Reads (out non-null) or writes (value non-null) what the reference names.
// An element is written in the base's own array (the base's value read here
// shares it), never into a copy.
bool Access(const DbgRef* ref, RValue* out, const RValue* value) {
    // A reference with a base is resolved by first reading the base, which may have a base of its
    // own. A record can only name records created before it, so the recursion ends.
    if (ref->base != nullptr) {
        RValue base;
        RValue_SetUndefined(&base);
        bool ok = DbgRef_Get(ref->base, &base);
        int32_t index = ref->index;
        // An index held in another reference applies only to arrays; with a struct or instance as
        // the base the access fails here.
        if (ok && ref->indexRef != nullptr) ok = IsArray(base) && ReadIndex(ref->indexRef, &index);
        if (ok) {
            CObjectBase* holder = nullptr;
            if (IsArray(base)) {
                // Reading and writing have different limits: a read needs an existing element,
                // while a write refuses only a negative index.
                if (out != nullptr) ok = ReadElement(base, index, out);
                else if ((ok = index >= 0)) RValueArray_SetElement(&base, value, nullptr, index);
            } else if (ref->slot >= 0 && (holder = HolderOf(base)) != nullptr) {
                // Reached only when the base is not an array. The slot then names a variable of
                // the struct or live instance that the base currently holds, so the reference
                // follows the base when it is given another object.
                ok = out != nullptr ? Variable_GetValueDirect(holder, ref->slot, index, out, false, false)
                                    : Variable_SetValueDirect(holder, ref->slot, index, value);
            } else {
                ok = false;
            }
        }
        // Releases the hold on the base's value on success and failure alike; no return may be
        // added between the read and this line.
        RValue_Free(&base);
        return ok;
    }
    int32_t index = ref->index;
    // A root whose index reference can't be read falls back to its stored index, unlike an element
    // of a base, which fails.
    if (ref->indexRef != nullptr && !ReadIndex(ref->indexRef, &index)) index = ref->index;
    CObjectBase* target = RootTarget(ref);
    // Fails quietly once the target is gone, so widgets can outlive the instance they show.
    if (target == nullptr || ref->slot < 0) return false;
    return out != nullptr ? Variable_GetValueDirect(target, ref->slot, index, out, false, false)
                          : Variable_SetValueDirect(target, ref->slot, index, value);
}

DbgRef* NewRef() { return new DbgRef(); }

}  // namespace

DbgRef* DbgRef_Find(int32_t index) {
    return index >= 0 && index < static_cast<int32_t>(s_refs.size()) ? s_refs[static_cast<size_t>(index)] : nullptr;
}

int32_t DbgRef_Count() { return static_cast<int32_t>(s_refs.size()); }

// Ends all references at once. Controls hold raw pointers to these records, so no view may use its
// widgets after this call.
void DbgRef_FreeAll() {
    for (DbgRef* ref : s_refs) {
        if (ref == nullptr) continue;
        // The weak reference was put in the root set by WeakTo; left there, it would stay rooted
        // after its record is gone.
        if (ref->target != nullptr && g_pGCRootSet != nullptr && g_pGCRootSet->m_set != nullptr)
            g_pGCRootSet->m_set->Remove(ref->target);
        delete ref;
    }
    // Swapping with an empty vector also gives the storage back, which clear would not do, so the
    // capacity really is the 0 set next.
    std::vector<DbgRef*>().swap(s_refs);
    DebugRef_TableCapacity = 0;
}

// Exactly one of the two pointers handed to Access is non-null, and that selects reading or
// writing. A null reference answers false.
bool DbgRef_Get(const DbgRef* ref, RValue* out) { return ref != nullptr && Access(ref, out, nullptr); }
bool DbgRef_Set(const DbgRef* ref, const RValue* value) { return ref != nullptr && Access(ref, nullptr, value); }

// Starts a chain at a variable of an object. The name, such as "hp" or "list@3", is the default
// widget label and also the key used by copy and paste, so a change to its form makes text copied
// earlier stop matching.
int32_t DbgRef_CreateRoot(CObjectBase* target, int32_t slot, int32_t index) {
    DbgRef* ref = NewRef();
    ref->target = WeakTo(target);
    ref->slot = slot;
    ref->index = index;
    ref->name = std::string(Variable_GetName(0, slot)) + IndexSuffix(index);
    return AddRef(ref);
}

// The index is read from indexRef at each access, so the reference moves along as that variable
// changes. The name shows the index's name, as in "list@i", not its current number.
int32_t DbgRef_CreateRootIndexed(CObjectBase* target, int32_t slot, DbgRef* indexRef) {
    DbgRef* ref = NewRef();
    ref->target = WeakTo(target);
    ref->slot = slot;
    ref->indexRef = indexRef;
    ref->name = std::string(Variable_GetName(0, slot)) + "@" + indexRef->name;
    return AddRef(ref);
}

// Refers to a variable of whatever the base holds or, with slot -1, to an element of its array.
// The name comes from the base and the index alone; the slot does not appear in it.
int32_t DbgRef_CreateMember(DbgRef* base, int32_t slot, int32_t index) {
    DbgRef* ref = NewRef();
    ref->base = base;
    ref->slot = slot;
    ref->index = index;
    ref->name = base->name + IndexSuffix(index);
    return AddRef(ref);
}

int32_t DbgRef_CreateElement(DbgRef* base, int32_t index) { return DbgRef_CreateMember(base, -1, index); }

// Like DbgRef_CreateElement, but with an index that is looked up at each access.
int32_t DbgRef_CreateIndexedBy(DbgRef* base, DbgRef* indexRef) {
    DbgRef* ref = NewRef();
    ref->base = base;
    ref->indexRef = indexRef;
    ref->name = base->name + "@" + indexRef->name;
    return AddRef(ref);
}

// ---------------------------------------------------------------------------
// The view list

namespace {
DebugView* s_firstView = nullptr;
DebugView* s_lastView = nullptr;

// Appends at the tail, so a list keeps the order of creation. The ends are passed by reference and
// are changed for an empty list as well.
template <typename Node>
void Link(Node*& first, Node*& last, Node* node) {
    node->previous = last;
    node->next = nullptr;
    if (last != nullptr) last->next = node;
    else first = node;
    last = node;
}

// Walks the list comparing addresses and reads nothing through the given pointer until it has been
// found. A script can therefore pass a view that is no longer listed and get false. The node is
// only detached; the caller deletes it.
template <typename Node>
bool Unlink(Node*& first, Node*& last, Node* node) {
    Node* found = first;
    while (found != nullptr && found != node) found = static_cast<Node*>(found->next);
    if (found == nullptr) return false;
    if (node->previous != nullptr) node->previous->next = node->next;
    else first = static_cast<Node*>(node->next);
    if (node->next != nullptr) node->next->previous = node->previous;
    else last = static_cast<Node*>(node->previous);
    return true;
}
}  // namespace

DebugSection::~DebugSection() {
    for (DebugNode* w = first; w != nullptr;) {
        DebugNode* next = w->next;
        delete w;
        w = next;
    }
}

// Deleting a view deletes its sections, and each section its widgets. The next pointer is read
// first because the node is gone after delete. Debug references are left alone: they belong to the
// table.
DebugView::~DebugView() {
    for (DebugNode* s = first; s != nullptr;) {
        DebugNode* next = s->next;
        delete s;
        s = next;
    }
}

DebugControl::DebugControl(DebugWidgetKind k) : kind(k) {
    fullWidth = k == DebugWidgetKind::SameLine || k == DebugWidgetKind::Button || k == DebugWidgetKind::Text;
}

DebugControl::~DebugControl() {
    // These values were copied in by F_DbgDropDown, and each copy holds its own reference that
    // must be released.
    for (RValue& v : itemValues) RValue_Free(&v);
}

DebugView* DebugViews_First() { return s_firstView; }

// The new view becomes the last one and so receives the sections added next. The list owns it; the
// returned pointer is what scripts use as a handle.
DebugView* DebugViews_AddView(const char* name, bool visible, int32_t x, int32_t y, int32_t width, int32_t height) {
    auto* view = new DebugView();
    view->id = DebugNode_NextId();
    view->name = name != nullptr ? name : "";
    view->visible = visible;
    view->x = x;
    view->y = y;
    view->width = width;
    view->height = height;
    Link(s_firstView, s_lastView, view);
    // Adding a view, section or widget turns the overlay on, even when the view itself is created
    // hidden.
    DebugOverlay_Flags |= kOverlayShown | kOverlayDebugView;
    return view;
}

// Goes into the last view. A script that has made none gets a view named "Default" with the same
// position and size that F_DbgView uses for omitted arguments.
DebugSection* DebugViews_AddSection(const char* name, bool open) {
    if (s_lastView == nullptr) DebugViews_AddView("Default", true, -1, -1, 500, 400);
    auto* section = new DebugSection();
    section->id = DebugNode_NextId();
    section->name = name != nullptr ? name : "";
    section->openByDefault = open;
    DebugSection* first = s_lastView->first;
    DebugSection* last = s_lastView->last;
    Link(first, last, section);
    // Link changed the local copies of the ends; without writing them back the view would lose its
    // first section or its new tail.
    s_lastView->first = first;
    s_lastView->last = last;
    DebugOverlay_Flags |= kOverlayShown | kOverlayDebugView;
    return section;
}

// Takes ownership of the widget and puts it in the newest section of the last view. If the newest
// view has no section yet, one is made there, even when earlier views have some.
void DebugViews_AddWidget(DebugWidget* widget) {
    if (s_lastView == nullptr || s_lastView->last == nullptr) DebugViews_AddSection("Default", true);
    DebugSection* section = s_lastView->last;
    widget->id = DebugNode_NextId();
    DebugWidget* first = section->first;
    DebugWidget* last = section->last;
    Link(first, last, widget);
    section->first = first;
    section->last = last;
    DebugOverlay_Flags |= kOverlayShown | kOverlayDebugView;
}

// Compares addresses without reading through the argument, so it can be asked about a view that
// was deleted.
bool DebugViews_ViewExists(const DebugView* view) {
    for (DebugView* v = s_firstView; v != nullptr; v = static_cast<DebugView*>(v->next))
        if (v == view) return true;
    return false;
}

bool DebugViews_SectionExists(const DebugSection* section) {
    for (DebugView* v = s_firstView; v != nullptr; v = static_cast<DebugView*>(v->next))
        for (DebugSection* s = v->first; s != nullptr; s = static_cast<DebugSection*>(s->next))
            if (s == section) return true;
    return false;
}

// When the last view goes, the one before it becomes the last and receives the sections and
// widgets added afterwards.
bool DebugViews_DeleteView(DebugView* view) {
    if (!Unlink(s_firstView, s_lastView, view)) return false;
    delete view;
    return true;
}

// A section doesn't know its view, so each view's list is tried until one contains it.
bool DebugViews_DeleteSection(DebugSection* section) {
    for (DebugView* v = s_firstView; v != nullptr; v = static_cast<DebugView*>(v->next)) {
        DebugSection* first = v->first;
        DebugSection* last = v->last;
        if (Unlink(first, last, section)) {
            v->first = first;
            v->last = last;
            delete section;
            return true;
        }
    }
    return false;
}

// Each pass removes the head, which is sure to be on the list, so the loop ends with both ends
// null.
void DebugViews_Clear() {
    while (s_firstView != nullptr) DebugViews_DeleteView(s_firstView);
}

int32_t DebugViews_Count() {
    int32_t n = 0;
    for (DebugView* v = s_firstView; v != nullptr; v = static_cast<DebugView*>(v->next)) ++n;
    return n;
}

namespace {
// Null past the end of the list; a negative index gives the first view, as the loop then takes no
// step.
DebugView* ViewAt(int32_t index) {
    DebugView* v = s_firstView;
    for (int32_t i = 0; v != nullptr && i < index; ++i) v = static_cast<DebugView*>(v->next);
    return v;
}
}  // namespace

const char* DebugViews_Name(int32_t index) { return ViewAt(index) != nullptr ? ViewAt(index)->name.c_str() : ""; }
// Points into the view itself so that the caller can switch it, and is valid only until that view
// is deleted.
bool* DebugViews_Visible(int32_t index) { return ViewAt(index) != nullptr ? &ViewAt(index)->visible : nullptr; }

// Splits at commas, with an optional number after the first colon of each item. An item without
// one takes the previous value plus 1: "Red:3,Green,Blue:10" gives 3, 4 and 10. Null gives no
// items, while an empty text gives one item with an empty name and value 0.
void DebugViews_ParseChoices(const char* text, std::vector<std::string>* names, std::vector<int64_t>* values) {
    names->clear();
    values->clear();
    int64_t next = 0;
    const char* p = text;
    while (p != nullptr) {
        const char* comma = std::strchr(p, ',');
        std::string item = comma != nullptr ? std::string(p, comma) : std::string(p);
        const size_t colon = item.find(':');
        int64_t value = next;
        if (colon != std::string::npos) {
            // A text after the colon that isn't a number reads as 0, and the count goes on from
            // there.
            value = std::strtoll(item.c_str() + colon + 1, nullptr, 10);
            item.resize(colon);
        }
        names->push_back(item);
        values->push_back(value);
        next = value + 1;
        p = comma != nullptr ? comma + 1 : nullptr;
    }
}

// Compares as doubles, so 2.0 selects the choice 2. A value matching no choice, such as 2.5,
// selects the first; with duplicates the earliest wins.
int32_t DebugViews_Selection(const std::vector<int64_t>& values, double value) {
    for (size_t i = 0; i < values.size(); ++i)
        if (static_cast<double>(values[i]) == value) return static_cast<int32_t>(i);
    return 0;
}

// The remainder of a negative number is negative in C++, hence the correction: with 4 frames, 9
// gives 1 and -1 gives 3.
int32_t DebugViews_WrapFrame(int32_t frame, int32_t count) {
    if (count <= 0) return 0;
    const int32_t f = frame % count;
    return f < 0 ? f + count : f;
}

// ---------------------------------------------------------------------------
// Copy and paste

namespace {

// Stores the current value under the reference's name. A value that can't be read, say of a
// destroyed instance, is left out. The JSON object takes over the new node; widgets that share a
// name share one key, where the last value stays.
void CopyRef(json_object* object, const DbgRef* ref) {
    if (ref == nullptr) return;
    RValue value;
    RValue_SetUndefined(&value);
    if (DbgRef_Get(ref, &value)) json_object_object_add(object, ref->name.c_str(), JSON_FromValue(nullptr, &value));
    RValue_Free(&value);
}

// Writes only when the key is this reference's name. Widgets with the same name each take the
// value.
void PasteRef(const DbgRef* ref, const char* key, json_object* json) {
    if (ref == nullptr || ref->name != key) return;
    RValue value;
    RValue_SetUndefined(&value);
    JSON_ToValue(&value, nullptr, json);
    DbgRef_Set(ref, &value);
    RValue_Free(&value);
}

// CopyTo and PasteFrom both ask this, so a paste can't write to a kind that the copy leaves out,
// such as a watch, a text or a button.
bool CopiesValues(DebugWidgetKind k) {
    return k == DebugWidgetKind::Slider || k == DebugWidgetKind::IntSlider || k == DebugWidgetKind::DropDown ||
           k == DebugWidgetKind::TextInput || k == DebugWidgetKind::Checkbox || k == DebugWidgetKind::Colour ||
           k == DebugWidgetKind::Sprite;
}

}  // namespace

void DebugControl::CopyTo(json_object* object) {
    if (!CopiesValues(kind)) return;
    CopyRef(object, ref);
    // A sprite widget shows two variables, the sprite and its frame, so both are copied, each
    // under its own name.
    if (kind == DebugWidgetKind::Sprite) CopyRef(object, imageRef);
}

void DebugControl::PasteFrom(const char* key, json_object* value) {
    if (!CopiesValues(kind)) return;
    PasteRef(ref, key, value);
    if (kind == DebugWidgetKind::Sprite) PasteRef(imageRef, key, value);
}

std::string DebugSection_CopyText(DebugSection* section) {
    json_object* object = json_object_new_object();
    for (DebugNode* w = section->first; w != nullptr; w = w->next) w->CopyTo(object);
    // The text belongs to the JSON object, so it is copied before the object is released.
    std::string text = json_object_to_json_string_ext(object, JSON_C_TO_STRING_PRETTY);
    json_object_put(object);
    return text;
}

// Text that doesn't parse, or whose outermost value isn't an object, changes nothing.
void DebugSection_PasteText(DebugSection* section, const char* text) {
    json_object* parsed = text != nullptr ? json_tokener_parse(text) : nullptr;
    if (parsed == nullptr) return;
    if (json_object_is_type(parsed, json_type_object)) {
        json_object_object_foreach(parsed, key, value) {
            // Each key is offered to every widget of the section; a key that matches no name is
            // ignored.
            for (DebugNode* w = section->first; w != nullptr; w = w->next) w->PasteFrom(key, value);
        }
    }
    json_object_put(parsed);
}

// ---------------------------------------------------------------------------
// Built-ins

namespace {

// A reference value packs its type in the upper 32 bits and its index or id in the lower 32:
// 0x0000000500000002 is type 5, index 2.
bool IsDbgRef(const RValue& v) {
    return KindOf(v) == KIND_REF && static_cast<int32_t>(static_cast<uint64_t>(v.v64) >> 32) == REFTYPE_DBGREF;
}

int32_t RefTypeOf(const RValue& v) { return static_cast<int32_t>(static_cast<uint64_t>(v.v64) >> 32); }

// A debug-reference argument; null (reported by the getter) when invalid.
DbgRef* RefArgument(int argc, RValue* args, int index) {
    const int32_t i = QBGetRef(argc, args, index, REFTYPE_DBGREF, DbgRef_Count(),
                               reinterpret_cast<const void* const*>(s_refs.data()), 0, 0);
    return i >= 0 ? DbgRef_Find(i) : nullptr;
}

// An undefined argument counts as left out, so a script can skip one in the middle and still give
// a later one.
bool Given(int argc, const RValue* args, int index) {
    return index < argc && KindOf(args[index]) != KIND_UNDEFINED;
}

// Only a string counts as a label; otherwise the reference's name serves. The text isn't owned by
// the caller, and AddControl copies it at once.
const char* LabelOr(int argc, RValue* args, int index, const DbgRef* ref) {
    return index < argc && KindOf(args[index]) == KIND_STRING ? QBGetString(argc, args, index) : ref->name.c_str();
}

// Frees what the result held before overwriting its fields, as nothing else would release it
// afterwards.
void SetPointer(RValue& result, void* pointer) {
    RValue_Free(&result);
    result.ptr = pointer;
    result.flags = 0;
    result.kind = KIND_PTR;
}

// The control is already linked and owned by its section on return; callers then fill in further
// fields through the pointer.
DebugControl* AddControl(DebugWidgetKind kind, DbgRef* ref, const char* label) {
    auto* control = new DebugControl(kind);
    control->ref = ref;
    control->label = label != nullptr ? label : "";
    DebugViews_AddWidget(control);
    return control;
}

// The struct a value is, else the first live instance (or the global
// object) the value designates through the instance iterator: an id, an
// instance or object reference, an object index, self, other, all, global.
CObjectBase* DesignatedTarget(const RValue& v, CInstance* self, CInstance* other) {
    if (KindOf(v) == KIND_OBJECT) return v.pObj;
    int32_t target = 0;
    if (KindOf(v) == KIND_REF) {
        const int32_t type = RefTypeOf(v);
        if (type != REFTYPE_INSTANCE && type != REFTYPE_OBJECT) return nullptr;
        target = static_cast<int32_t>(v.v64 & 0xFFFFFFFF);
    } else if (KindIsNumeric(KindOf(v))) {
        target = RValue_ToInt32(&v);
    } else {
        return nullptr;
    }
    InstanceIterator walk;
    InstanceIterator::Begin(&walk, target, self, other, false);
    for (CInstance* i = InstanceIterator::Current(&walk); i != nullptr;
         InstanceIterator::Next(&walk), i = InstanceIterator::Current(&walk)) {
        auto* object = reinterpret_cast<CObjectBase*>(i);
        // The liveness flags apply only to instances, so the global object is returned without
        // testing them, while instances that are not live are passed over.
        if (object->m_objectKind != OBJECT_KIND_INSTANCE || !(Instance_GetFlags(i) & INSTANCE_FLAGS_NOT_LIVE))
            return object;
    }
    return nullptr;
}

// A name is turned into a slot, which is added when new, so a reference may be made before the
// variable exists. A number is used as the slot itself.
int32_t SlotOf(int argc, RValue* args, int index) {
    if (KindOf(args[index]) == KIND_STRING) return Variable_GetOrAddSlot(nullptr, QBGetString(argc, args, index));
    return QBGetInt32(argc, args, index);
}

}  // namespace

// Two routes: a debug reference as the first argument gives a child of it, anything else must
// designate an object and gives a root. A failure leaves the result as it came in.
void F_RefCreate(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args) {
    if (argc < 1) return;
    const RValue& target = args[0];
    int32_t created = -1;
    if (IsDbgRef(target)) {
        DbgRef* base = RefArgument(argc, args, 0);
        if (base == nullptr) return;
        if (argc == 1) {
            created = DbgRef_CreateMember(base, -1, kDbgRefNoIndex);
        } else if (KindOf(args[1]) == KIND_STRING) {
            // A string names a variable of the struct or instance that the base holds, with an
            // optional array index after it.
            const int32_t slot = Variable_GetOrAddSlot(nullptr, QBGetString(argc, args, 1));
            created = DbgRef_CreateMember(base, slot, argc > 2 ? QBGetInt32(argc, args, 2) : kDbgRefNoIndex);
        } else if (KindOf(args[1]) == KIND_REF) {
            // Of the reference types, only a debug reference can serve as an index.
            if (!IsDbgRef(args[1])) {
                RuntimeError_Printf("argument 1 invalid handle, expecting dbgref got %s", RefType_GetName(RefTypeOf(args[1])));
                return;
            }
            DbgRef* indexRef = RefArgument(argc, args, 1);
            if (indexRef == nullptr) return;
            created = DbgRef_CreateIndexedBy(base, indexRef);
        } else {
            int32_t index = QBGetInt32(argc, args, argc > 2 ? 2 : 1);
            if (index < 0) index = kDbgRefNoIndex;
            created = DbgRef_CreateElement(base, index);
        }
    } else {
        // Stops references that can't stand for an object. One to another kind of asset gets past
        // this test, but DesignatedTarget answers null for it and it ends in the error below.
        if (KindOf(target) == KIND_REF && RefTypeOf(target) != REFTYPE_INSTANCE &&
            (RefTypeOf(target) & 0xFF000000) != REFTYPE_ASSET_FAMILY) {
            RuntimeError_Printf("argument 0 invalid handle, expecting dbgref got %s", RefType_GetName(RefTypeOf(target)));
            return;
        }
        // An object that stands for several instances is settled here, once: the reference stays
        // with the first live one found, and later instances don't join it.
        CObjectBase* object = DesignatedTarget(target, self, other);
        if (argc < 2) return;
        const int32_t slot = SlotOf(argc, args, 1);
        if (object == nullptr) {
            RuntimeError_Printf("Unable to create a ref");
            return;
        }
        // A debug reference as the third argument makes an index that follows a variable; a number
        // fixes it for good.
        if (argc > 2 && IsDbgRef(args[2])) {
            DbgRef* indexRef = RefArgument(argc, args, 2);
            if (indexRef == nullptr) return;
            created = DbgRef_CreateRootIndexed(object, slot, indexRef);
        } else {
            created = DbgRef_CreateRoot(object, slot, argc > 2 ? QBGetInt32(argc, args, 2) : kDbgRefNoIndex);
        }
    }
    if (created >= 0) Result_SetRef(result, REFTYPE_DBGREF, created);
}

// The script gets the view's address as its handle. Position defaults to -1, -1 and size to 500 by
// 400.
void F_DbgView(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    const char* name = QBGetString(argc, args, 0);
    const bool visible = QBGetBool(argc, args, 1);
    const int32_t x = Given(argc, args, 2) ? QBGetInt32(argc, args, 2) : -1;
    const int32_t y = Given(argc, args, 3) ? QBGetInt32(argc, args, 3) : -1;
    const int32_t w = Given(argc, args, 4) ? QBGetInt32(argc, args, 4) : 500;
    const int32_t h = Given(argc, args, 5) ? QBGetInt32(argc, args, 5) : 400;
    SetPointer(result, DebugViews_AddView(name, visible, x, y, w, h));
}

void F_DbgSection(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    const bool open = Given(argc, args, 1) ? QBGetBool(argc, args, 1) : true;
    SetPointer(result, DebugViews_AddSection(QBGetString(argc, args, 0), open));
}

// The handle may be stale, so deletion goes through the list search, which ignores a pointer it
// doesn't find.
void F_DbgViewDelete(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    auto* view = static_cast<DebugView*>(QBGetPtr(argc, args, 0));
    if (view != nullptr) DebugViews_DeleteView(view);
}

void F_DbgViewExists(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    Result_SetBool(result, DebugViews_ViewExists(static_cast<DebugView*>(QBGetPtr(argc, args, 0))));
}

void F_DbgSectionDelete(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    auto* section = static_cast<DebugSection*>(QBGetPtr(argc, args, 0));
    if (section != nullptr) DebugViews_DeleteSection(section);
}

void F_DbgSectionExists(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    Result_SetBool(result, DebugViews_SectionExists(static_cast<DebugSection*>(QBGetPtr(argc, args, 0))));
}

namespace {
// A bound that is omitted keeps the default handed in by the built-in. Without a valid reference
// no widget is added.
void Slider(DebugWidgetKind kind, double minimum, double maximum, int argc, RValue* args) {
    DbgRef* ref = RefArgument(argc, args, 0);
    if (ref == nullptr) return;
    if (Given(argc, args, 1)) minimum = QBGetReal(argc, args, 1);
    if (Given(argc, args, 2)) maximum = QBGetReal(argc, args, 2);
    DebugControl* c = AddControl(kind, ref, LabelOr(argc, args, 3, ref));
    c->minimum = minimum;
    c->maximum = maximum;
}

void Simple(DebugWidgetKind kind, int argc, RValue* args) {
    DbgRef* ref = RefArgument(argc, args, 0);
    if (ref != nullptr) AddControl(kind, ref, LabelOr(argc, args, 1, ref));
}
}  // namespace

void F_DbgSlider(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    Slider(DebugWidgetKind::Slider, 2.2250738585072014e-308, 1.7976931348623157e308, argc, args);
}

void F_DbgSliderInt(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    Slider(DebugWidgetKind::IntSlider, 0, 0, argc, args);
}

void F_DbgWatch(RValue&, CInstance*, CInstance*, int argc, RValue* args) { Simple(DebugWidgetKind::Watch, argc, args); }
void F_DbgCheckbox(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    Simple(DebugWidgetKind::Checkbox, argc, args);
}
void F_DbgColour(RValue&, CInstance*, CInstance*, int argc, RValue* args) { Simple(DebugWidgetKind::Colour, argc, args); }

void F_DbgSameLine(RValue&, CInstance*, CInstance*, int, RValue*) {
    AddControl(DebugWidgetKind::SameLine, nullptr, "");
}

// The third argument is names when it is an array and the label otherwise, so the label sits in
// fourth place after names and in third without them. The second argument is either an array of
// values or a text for DebugViews_ParseChoices.
void F_DbgDropDown(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    DbgRef* ref = RefArgument(argc, args, 0);
    if (ref == nullptr || argc < 2) return;
    const bool namesGiven = argc > 2 && KindOf(args[2]) == KIND_ARRAY;
    const char* label = ref->name.c_str();
    if (argc >= 4) label = namesGiven ? QBGetString(argc, args, 3) : QBGetString(argc, args, 2);
    else if (argc == 3 && !namesGiven) label = QBGetString(argc, args, 2);
    // Built by hand instead of through AddControl so that the choices are complete before the
    // control is linked.
    auto* c = new DebugControl(DebugWidgetKind::DropDown);
    c->ref = ref;
    c->label = label;
    if (KindOf(args[1]) == KIND_ARRAY && args[1].pArray != nullptr) {
        const RValueArray* values = args[1].pArray;
        const RValueArray* names = namesGiven ? args[2].pArray : nullptr;
        for (int32_t i = 0; i < values->m_length; ++i) {
            RValue copy;
            RValue_SetUndefined(&copy);
            RValue_Assign(&copy, &values->m_pArray[i]);
            // The copy isn't freed here: itemValues now holds its reference, which ~DebugControl
            // releases.
            c->itemValues.push_back(copy);
            // Names past the end of a shorter names array are the values' texts.
            const RValue* shown = names != nullptr && i < names->m_length ? &names->m_pArray[i] : &values->m_pArray[i];
            // The getter expects an argument list, so the element is passed as a list of one. With
            // values 1, 2, 3 and names "a", "b", the choices read "a", "b" and the text of 3.
            c->itemNames.emplace_back(QBGetString(1, shown, 0));
        }
    } else {
        // Marks that the choices are plain integers in itemNumbers and that itemValues stays
        // empty.
        c->choiceList = true;
        DebugViews_ParseChoices(QBGetString(argc, args, 1), &c->itemNames, &c->itemNumbers);
    }
    DebugViews_AddWidget(c);
}

// The second argument is a function or a debug reference to a variable holding one. Other kinds of
// value add no button.
void F_DbgButton(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    if (argc < 2) return;
    const char* label = QBGetString(argc, args, 0);
    const RValue& function = args[1];
    DbgRef* ref = nullptr;
    const uint32_t kind = KindOf(function);
    const bool scriptRef = kind == KIND_REF && RefTypeOf(function) == REFTYPE_SCRIPT;
    if (kind == KIND_NUMBER || kind == KIND_OBJECT || kind == KIND_INT32 || kind == KIND_INT64 || scriptRef) {
        // Checked when the button is made, not when it is pressed. A debug reference skips this
        // check, as its variable may change later.
        if (!IsCallable(&function)) {
            RuntimeError_Printf("argument 1 needs to be function");
            return;
        }
        // The function is kept in a global of its own that a root refers to.
        static int32_t s_counter = 0;
        // The counter gives each button its own global, "@@DbgRef0@@", then "@@DbgRef1@@". With a
        // shared name a new button would replace the function of the earlier ones. The longest
        // possible name fits well within 48 bytes.
        char name[48];
        std::snprintf(name, sizeof name, "@@DbgRef%d@@", s_counter++);
        const int32_t slot = Variable_GetOrAddSlot(nullptr, name);
        // The global must be set through the same slot the root is made with, since the button
        // finds its function again by reading that reference.
        Variable_SetValueDirect(g_pGlobal, slot, kDbgRefNoIndex, &function);
        ref = DbgRef_Find(DbgRef_CreateRoot(g_pGlobal, slot, kDbgRefNoIndex));
    } else if (kind == KIND_REF) {
        ref = RefArgument(argc, args, 1);
    }
    if (ref == nullptr) return;
    DebugControl* c = AddControl(DebugWidgetKind::Button, ref, label);
    if (Given(argc, args, 2)) c->width = QBGetInt32(argc, args, 2);
    if (Given(argc, args, 3)) c->height = QBGetInt32(argc, args, 3);
}

void F_DbgTextInput(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    DbgRef* ref = RefArgument(argc, args, 0);
    if (ref == nullptr) return;
    DebugControl* c = AddControl(DebugWidgetKind::TextInput, ref, LabelOr(argc, args, 1, ref));
    const char* type = argc > 2 ? QBGetString(argc, args, 2) : "s";
    const char t = type != nullptr ? type[0] : 's';
    // Only the first letter of the type counts: "d" or "int" gives 2, "f", "g" or "real" gives 3,
    // and anything else, an empty text included, gives 1.
    c->inputKind = t == 'd' || t == 'i' ? 2 : t == 'f' || t == 'g' || t == 'r' ? 3 : 1;
}

void F_DbgText(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    if (argc < 1) return;
    // With a debug reference the control keeps it beside its name; any other argument is converted
    // to a string now and becomes a fixed label.
    if (IsDbgRef(args[0])) {
        DbgRef* ref = RefArgument(argc, args, 0);
        if (ref != nullptr) AddControl(DebugWidgetKind::Text, ref, ref->name.c_str());
    } else {
        AddControl(DebugWidgetKind::Text, nullptr, QBGetString(argc, args, 0));
    }
}

// Both references must be valid before anything is added: the first holds the sprite, the second
// the frame. Width and height are -1 when omitted.
void F_DbgSprite(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    DbgRef* sprite = RefArgument(argc, args, 0);
    DbgRef* image = RefArgument(argc, args, 1);
    if (sprite == nullptr || image == nullptr) return;
    DebugControl* c = AddControl(DebugWidgetKind::Sprite, sprite, LabelOr(argc, args, 2, sprite));
    c->imageRef = image;
    c->width = Given(argc, args, 3) ? QBGetInt32(argc, args, 3) : -1;
    c->height = Given(argc, args, 4) ? QBGetInt32(argc, args, 4) : -1;
}

void F_DbgAddFontGlyphs(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    const char* name = QBGetString(argc, args, 0);
    const int32_t size = Given(argc, args, 1) ? QBGetInt32(argc, args, 1) : 8;
    const int32_t range = Given(argc, args, 2) ? QBGetInt32(argc, args, 2) : -1;
    // The save area first, then the bundle.
    uint32_t length = 0;
    void* data = LoadSave_ReadSaveFile(name, &length);
    // Reached only when the save area has no such file, so a saved font takes precedence over a
    // bundled one of the same name. If neither is there, the call does nothing.
    if (data == nullptr) data = LoadSave_ReadBundleFile(name, &length);
    if (data == nullptr) return;
    DebugOverlay_AddFontGlyphs(data, static_cast<int32_t>(length), size, range);
}

void F_IsMouseOverDebugOverlay(RValue& result, CInstance*, CInstance*, int, RValue*) {
    Result_SetBool(result, DebugOverlay_WantsMouse());
}

void F_IsKeyboardUsedDebugOverlay(RValue& result, CInstance*, CInstance*, int, RValue*) {
    Result_SetBool(result, DebugOverlay_WantsKeyboard());
}
