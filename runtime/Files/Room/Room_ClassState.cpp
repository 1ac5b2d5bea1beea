// A live room in saved games: the writer of the saved room (settings, eight
// views, layers with their background, tilemap, sprite and tile elements,
// active and deactivated instances) and its reader. Reading goes through a
// staged copy: the whole room is read and checked before any room changes.
#include "Room/Room_Class.h"

#include "Code/Code_Main.h"
#include "Code/Code_MainConvert.h"
#include "Base/VM_ExecError.h"
#include "Instance/Instance_Types.h"
#include "Instance/Instance_GC.h"
#include "Instance/Instance_Main.h"
#include "Layer/Layer_Manager.h"
#include "Object/Object_Class.h"
#include "Object/Object_Main.h"
#include "Room/Room_SavedState.h"
#include "MemoryManager.h"
#include "Buffer/Run_SaveIO.h"
#include "Base/GameFile.h"

#include <unordered_set>

namespace {

// The smallest instance record: 46 values of 4 bytes.
constexpr int64_t kInstanceBytes = 46 * 4;
// The smallest saved layer: 16 values of 4 bytes and a name.
constexpr int64_t kLayerBytes = 16 * 4 + 1;

// A script value as saved: a method is -1, anything else its number.
int32_t ScriptForSave(const RValue& value) {
    switch (KindOf(value)) {
    case KIND_NUMBER:
    case KIND_BOOL: return Real_TruncateToInt32(value.val);
    case KIND_INT32: return value.v32;
    case KIND_INT64:
    case KIND_REF: return static_cast<int32_t>(value.v64);
    default: return -1;
    }
}

void ReadInstances(SaveIn& in, const char* what, std::vector<CInstance*>* out, bool deactivated) {
    const int32_t count = in.Count(what, kInstanceBytes);
    out->reserve(static_cast<size_t>(count));
    for (int32_t i = 0; i < count && in.Ok(); ++i) {
        auto* instance = new CInstance(0, InternalObjectIndex, false, 0.0f, 0.0f);
        out->push_back(instance);
        const int32_t before = in.Buffer()->m_Position;
        if (!instance->LoadState(in.Values(), false)) {
            in.Fail("an instance record at byte %d is damaged", before);
            return;
        }
        if (!instance->m_pObject || instance->i_objectindex < 0) {
            in.Fail("instance %d names the unknown object %d", instance->i_id, instance->i_objectindex);
            return;
        }
        // No instance has a negative id, and a room start never binds one to
        // its layer element: at the room's next start it would drop off its
        // layer while still flagged as on it, and each load of a later save
        // would make it a new layer.
        if (instance->i_id < 0) {
            in.Fail("instance %d has a negative id", instance->i_id);
            return;
        }
        if (deactivated) instance->m_Instflags |= INSTANCE_IN_DEACTIVATED_LIST;
        else instance->m_Instflags &= ~INSTANCE_IN_DEACTIVATED_LIST;
    }
}

// An instance of a room being filled from a save joins it.
void Adopt(CRoom* room, RoomInstanceList* list, CInstance* instance, bool current) {
    if (g_GC.m_enabled) GC_AddRoot(instance);
    instance->m_Instflags &= ~(INSTANCE_ON_LAYER | INSTANCE_IN_TREE);
    RoomInstanceList_Append(list, instance);
    if (current) {
        Instance_AddToIdTable(instance);
        if (instance->m_pObject && !(instance->m_Instflags & INSTANCE_DEACTIVATED))
            instance->m_pObject->AddInstance(instance);
    }
    // Kept rooms keep their instances' layer elements between visits, so
    // every room gets them back, not only the current one. A kept room's
    // instance goes only onto the layer its record names: one that names no
    // layer of the room (it was off its layer when saved) waits for the
    // room's next start, which places it by depth, so that a load adds no
    // layer the save did not hold and saving again gives the same bytes.
    if (current) {
        CLayerManager::AddInstanceByDepth(room, instance);
    } else if (instance->m_nLayerID != -1) {
        if (CLayer* layer = CLayerManager::GetLayerFromID(room, instance->m_nLayerID))
            CLayerManager::AddInstanceToLayer(room, layer, instance);
    }
}

}  // namespace

// ---------------------------------------------------------------------------
// Writing

void CRoom::SaveView(const CRoomView* view, SaveOut& out) {
    out.Bool(view->visible);
    for (float v : {view->viewX, view->viewY, view->viewWidth, view->viewHeight}) out.S32(Real_TruncateToInt32(v));
    for (int32_t v : {view->portX, view->portY, view->portWidth, view->portHeight}) out.S32(v);
    out.F32(view->angle);
    for (int32_t v : {view->borderH, view->borderV, view->speedH, view->speedV, view->objectFollowed, view->surfaceId,
                      view->cameraId})
        out.S32(v);
}

void CRoom::SaveBackgroundElement(const CLayerBackgroundData* background, SaveOut& out) {
    const CLayerBackgroundData none;
    const CLayerBackgroundData& b = background ? *background : none;
    out.Bool(b.visible);
    out.Bool(b.foreground);
    out.S32(b.spriteIndex);
    out.Bool(b.htiled);
    out.Bool(b.vtiled);
    out.F32(b.xscale);
    out.F32(b.yscale);
    out.Bool(b.stretch);
    out.S32(b.blend);
    out.F32(b.alpha);
    out.F32(b.imageIndex);
    out.F32(b.imageSpeed);
    out.S32(b.speedType);
}

void CRoom::SaveLayer(const CLayer* layer, SaveOut& out) {
    out.S32(layer->m_id);
    out.Text(layer->m_pName);
    out.S32(layer->m_depth);
    out.F32(layer->m_xoffset);
    out.F32(layer->m_yoffset);
    out.F32(layer->m_hspeed);
    out.F32(layer->m_vspeed);
    out.Bool(layer->m_visible != 0);
    out.Bool(layer->m_dynamic != 0);
    out.S32(ScriptForSave(layer->m_beginScript));
    out.S32(ScriptForSave(layer->m_endScript));
    out.S32(KindOf(layer->m_effect) == KIND_UNDEFINED ? -1 : ScriptForSave(layer->m_effect));
    out.S32(layer->m_shaderID);

    int32_t counts[LAYER_ELEMENT_KIND_COUNT + 1] = {};
    for (const CLayerElementBase* e = layer->m_pFirstElement; e; e = e->m_pNext)
        if (e->m_type >= 1 && e->m_type <= LAYER_ELEMENT_KIND_COUNT) ++counts[e->m_type];

    out.S32(counts[LAYER_ELEMENT_BACKGROUND]);
    for (const CLayerElementBase* e = layer->m_pFirstElement; e; e = e->m_pNext)
        if (e->m_type == LAYER_ELEMENT_BACKGROUND)
            SaveBackgroundElement(static_cast<const CLayerBackgroundElement*>(e)->m_pBackground, out);

    out.S32(counts[LAYER_ELEMENT_TILEMAP]);
    for (CLayerElementBase* e = layer->m_pFirstElement; e; e = e->m_pNext) {
        if (e->m_type != LAYER_ELEMENT_TILEMAP) continue;
        auto* t = static_cast<CLayerTilemapElement*>(e);
        t->DecodeCells();  // cells still in the data image are run-length encoded
        out.S32(t->m_backgroundIndex);
        out.Text(t->m_pName);
        out.F32(t->m_x);
        out.F32(t->m_y);
        const int32_t width = t->m_mapWidth > 0 ? t->m_mapWidth : 0;
        const int32_t height = t->m_mapHeight > 0 ? t->m_mapHeight : 0;
        out.S32(width);
        out.S32(height);
        out.F32(t->m_animationFrame);
        const int64_t cells = static_cast<int64_t>(width) * height;
        for (int64_t i = 0; i < cells; ++i) out.U32(t->m_pTiles ? t->m_pTiles[i] : 0u);
        out.U32(t->m_tiles_mask);
    }

    out.S32(counts[LAYER_ELEMENT_SPRITE]);
    for (const CLayerElementBase* e = layer->m_pFirstElement; e; e = e->m_pNext) {
        if (e->m_type != LAYER_ELEMENT_SPRITE) continue;
        const auto* s = static_cast<const CLayerSpriteElement*>(e);
        out.S32(s->m_spriteIndex);
        out.F32(s->m_imageSpeed);
        out.S32(s->m_speedType);
        out.F32(s->m_imageScaleX);
        out.F32(s->m_imageScaleY);
        out.F32(s->m_imageAngle);
        out.U32(s->m_imageBlend);
        out.F32(s->m_imageAlpha);
        out.F32(s->m_x);
        out.F32(s->m_y);
    }

    out.S32(counts[LAYER_ELEMENT_TILE]);
    for (const CLayerElementBase* e = layer->m_pFirstElement; e; e = e->m_pNext) {
        if (e->m_type != LAYER_ELEMENT_TILE) continue;
        const auto* t = static_cast<const CLayerTileElement*>(e);
        out.Bool(t->m_visible != 0);
        out.S32(t->m_index);
        out.F32(t->m_x);
        out.F32(t->m_y);
        out.S32(t->m_w);
        out.S32(t->m_h);
        out.F32(t->m_xscale);
        out.F32(t->m_yscale);
        out.F32(t->m_kept);
        out.U32(t->m_blend);
        out.F32(t->m_alpha);
        out.S32(t->m_xo);
        out.S32(t->m_yo);
    }
}

void CRoom::SaveState(SaveOut& out) {
    if (m_pPhysicsWorld || m_physicsWorld) RuntimeError_Printf("ERROR: game_save unavailable for rooms using physics");
    out.Text(m_pCaption);
    out.S32(m_width);
    out.S32(m_height);
    out.S32(m_speed);
    out.Bool(m_persistent);
    out.U32(m_colour);
    out.Bool(m_showColour);
    out.Text(m_pCreationCodeName);
    out.Bool(m_enableViews);
    for (const CRoomView* view : m_Views) SaveView(view, out);
    out.S32(m_layerCount);
    for (const CLayer* layer = m_pFirstLayer; layer; layer = layer->m_pNext) SaveLayer(layer, out);
    out.S32(m_active.m_count);
    for (CInstance* instance = m_active.m_pFirst; instance; instance = instance->m_pNext)
        instance->SaveState(out.Values());
    out.S32(m_deactivated.m_count);
    for (CInstance* instance = m_deactivated.m_pFirst; instance; instance = instance->m_pNext)
        instance->SaveState(out.Values());
}

// ---------------------------------------------------------------------------
// Reading

void CRoom::LoadView(CRoomView* view, SaveIn& in) {
    view->visible = in.Bool("a view");
    view->viewX = static_cast<float>(in.S32("a view"));
    view->viewY = static_cast<float>(in.S32("a view"));
    view->viewWidth = static_cast<float>(in.S32("a view"));
    view->viewHeight = static_cast<float>(in.S32("a view"));
    view->portX = in.S32("a view");
    view->portY = in.S32("a view");
    view->portWidth = in.S32("a view");
    view->portHeight = in.S32("a view");
    view->angle = in.F32("a view");
    view->borderH = in.S32("a view");
    view->borderV = in.S32("a view");
    view->speedH = in.S32("a view");
    view->speedV = in.S32("a view");
    view->objectFollowed = in.S32("a view");
    view->surfaceId = in.S32("a view");
    view->cameraId = in.S32("a view");
}

SavedRoom::~SavedRoom() {
    for (std::vector<CInstance*>* list : {&active, &deactivated}) {
        for (CInstance* instance : *list) delete instance;
        list->clear();
    }
}

bool SavedRoom_Read(SaveIn& in, SavedRoom* out) {
    out->caption = in.Text("a room caption", &out->hasCaption);
    out->width = in.S32("a room");
    out->height = in.S32("a room");
    out->speed = in.S32("a room");
    out->persistent = in.Bool("a room");
    out->colour = in.U32("a room");
    out->showColour = in.Bool("a room");
    out->creationCodeName = in.Text("a room", &out->hasCreationCodeName);
    out->enableViews = in.Bool("a room");
    for (CRoomView& view : out->views) CRoom::LoadView(&view, in);
    const int32_t layers = in.Count("the layer count", kLayerBytes);
    out->layers.resize(static_cast<size_t>(layers));
    for (size_t i = 0; i < out->layers.size() && in.Ok(); ++i) {
        if (!SavedLayer_Read(in, &out->layers[i])) break;
        for (size_t j = 0; j < i; ++j)
            if (out->layers[j].id == out->layers[i].id) return in.Fail("two layers have the id %d", out->layers[i].id);
    }
    ReadInstances(in, "the active instance count", &out->active, false);
    ReadInstances(in, "the deactivated instance count", &out->deactivated, true);
    if (!in.Ok()) return false;
    // A room's layers hold its instances by id, so no two of a room may
    // share one: the second would be left off its layer, and a later load
    // of the room without the first would put it on.
    std::unordered_set<int32_t> ids;
    for (const std::vector<CInstance*>* list : {&out->active, &out->deactivated})
        for (const CInstance* instance : *list)
            if (!ids.insert(instance->i_id).second) return in.Fail("two instances have the id %d", instance->i_id);
    return true;
}

namespace {
void ReplaceText(char** text, bool present, const std::string& value) {
    if (*text && !GameData_Contains(*text)) MemoryManager::Free(*text);
    *text = present ? VM_StrDup(value.c_str()) : nullptr;
}
}  // namespace

void SavedRoom_Apply(CRoom* room, SavedRoom& saved, bool current) {
    ReplaceText(&room->m_pCaption, saved.hasCaption, saved.caption);
    room->m_width = saved.width;
    room->m_height = saved.height;
    room->m_speed = saved.speed;
    room->m_persistent = saved.persistent;
    room->m_colour = saved.colour;
    room->m_showColour = saved.showColour;
    ReplaceText(&room->m_pCreationCodeName, saved.hasCreationCodeName, saved.creationCodeName);
    room->m_enableViews = saved.enableViews;
    for (int32_t i = 0; i < 8; ++i) *room->m_Views[i] = saved.views[i];
    for (const SavedLayer& layer : saved.layers) SavedLayer_Apply(room, layer, current);
    for (CInstance* instance : saved.active) Adopt(room, &room->m_active, instance, current);
    for (CInstance* instance : saved.deactivated) Adopt(room, &room->m_deactivated, instance, current);
    saved.active.clear();
    saved.deactivated.clear();
}

bool CRoom::LoadState(SaveIn& in, bool isCurrent) {
    SavedRoom saved;
    if (!SavedRoom_Read(in, &saved)) return false;
    SavedRoom_Apply(this, saved, isCurrent);
    return true;
}
