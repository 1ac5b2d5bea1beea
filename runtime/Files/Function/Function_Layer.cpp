// The general layer built-ins and the layer registrar.
//
// Sections:
//   Shared steps     - preset, argument count, room, layer and element look-up
//   Layers           - finding, creating, destroying and querying layers
//   Layer instances  - putting instances on layers, destroying them
//   Layer fields     - visibility, offsets, speeds, scripts, shader, depth
//   Elements         - an element's layer and kind, moving it
//   Room and depth   - the target room and the forced drawing depth
//   Registration     - the 184 names in their fixed order
#include "Function/Function_Layer.h"

#include "Code/Code_Function.h"
#include "Code/Code_FunctionArgs.h"
#include "Code/Code_Main.h"
#include "Code/Code_MainArray.h"
#include "Code/Code_MainConvert.h"
#include "Base/VM_ExecError.h"
#include "Base/Debug_Console.h"
#include "Function/Function_GraphicsBuiltins.h"
#include "Function/Function_Resource.h"
#include "Base/Function_Result.h"
#include "Graphics_API/CommonOpenGL/Graphics_FunctionsM.h"
#include "Instance/Instance_Types.h"
#include "Instance/Instance_Lookup.h"
#include "Instance/Instance_Object.h"
#include "Layer/Layer_Manager.h"
#include "Object/Object_Class.h"
#include "Room/Room_Types.h"
#include "Room/Room_Main.h"
#include "Run/Run_Registrars.h"
#include "Sprite/Sprite_Class.h"

#include <cmath>
#include <cstdio>
#include <cstring>

// ---------------------------------------------------------------------------
// Shared steps

namespace layerfn {

bool Start(RValue& result, int argc, int wanted, const char* name, double preset) {
    Result_SetReal(result, preset);
    if (argc == wanted) return true;
    RuntimeError_Printf("%s() - wrong number of arguments", name);
    return false;
}

bool StartWith(RValue& result, int argc, int wanted, const char* message, double preset) {
    Result_SetReal(result, preset);
    if (argc == wanted) return true;
    RuntimeError_Printf("%s", message);
    return false;
}

void SetRef(RValue& result, int32_t type, int32_t index) {
    RValue_Free(&result);
    result.v64 = RefType_Encode(type, static_cast<uint32_t>(index));
    result.flags = 0;
    result.kind = KIND_REF;
}

CRoom* Room() { return CLayerManager::GetTargetRoom(); }

CLayer* LayerArg(CRoom* room, int argc, RValue* args, int index) {
    if (KindOf(*QBGetArgument(argc, args, index)) == KIND_STRING) {
        return CLayerManager::GetLayerFromName(room, QBGetString(argc, args, index));
    }
    const int32_t id = QBGetRef(argc, args, index, REFTYPE_LAYER, 0, nullptr, 1, 0);
    return CLayerManager::GetLayerFromID(room, id);
}

CLayerElementBase* ElementArg(CRoom* room, int argc, RValue* args, int index, int32_t kind) {
    const int32_t id = QBGetInt32(argc, args, index);
    CLayerElementBase* element = CLayerManager::GetElementFromID(room, id);
    if (!element || (kind != 0 && element->m_type != kind)) return nullptr;
    return element;
}

CLayerElementBase* FindOnLayer(CLayer* layer, int32_t id) {
    for (CLayerElementBase* e = layer ? layer->m_pFirstElement : nullptr; e; e = e->m_pNext)
        if (e->m_id == id) return e;
    return nullptr;
}

void DestroyElement(int argc, RValue* args) {
    const int32_t id = QBGetInt32(argc, args, 0);
    CLayerManager::RemoveElement(Room(), id, true, false);
}

int32_t SpriteFrameCount(int32_t sprite) { return Layer_GetSpriteFrameCount(sprite); }

float WrapFrame(float frame, int32_t count) {
    if (count <= 0 || (frame >= 0.0f && frame < static_cast<float>(count))) return frame;
    const float n = static_cast<float>(count);
    return std::fmod(std::fmod(frame, n) + n, n);
}

}  // namespace layerfn

namespace {

using namespace layerfn;
using Args = RValue*;

void NewArray(RValue& result) {
    RValue_Free(&result);
    result.pArray = RValueArray_Create();
    result.pArray->m_owner = g_CurrentArrayOwner;
    result.flags = 0;
    result.kind = KIND_ARRAY;
}

void PutReal(RValue& array, int32_t index, double value) {
    RValue* cell = RValue_PrepareArrayWrite(&array, index);
    if (!cell) return;
    RValue_Free(cell);
    cell->val = value;
    cell->flags = 0;
    cell->kind = KIND_NUMBER;
}

// ---------------------------------------------------------------------------
// Layers

void F_LayerGetId(RValue& result, CInstance*, CInstance*, int argc, Args args) {
    SetRef(result, REFTYPE_LAYER, -1);
    if (argc != 1) {
        RuntimeError_Printf("layer_get_id() - takes a single argument");
        return;
    }
    const char* name = QBGetString(argc, args, 0);
    if (CLayer* layer = CLayerManager::GetLayerFromName(Room(), name)) SetRef(result, REFTYPE_LAYER, layer->m_id);
}

void F_LayerGetIdAtDepth(RValue& result, CInstance*, CInstance*, int argc, Args args) {
    Result_SetReal(result, -1.0);
    if (argc != 1) {
        RuntimeError_Printf("layer_get_id_at_depth() - takes a single argument");
        return;
    }
    const int32_t depth = QBGetInt32(argc, args, 0);
    CRoom* room = Room();
    int32_t count = 0;
    for (CLayer* l = room ? room->m_pFirstLayer : nullptr; l; l = l->m_pNext)
        if (!l->m_dynamic && l->m_depth == depth) ++count;
    if (count == 0) {
        const double none = -1.0;
        RValue_SetRealArray(&result, 1, &none);
        return;
    }
    NewArray(result);
    int32_t at = 0;
    for (CLayer* l = room->m_pFirstLayer; l; l = l->m_pNext) {
        if (l->m_dynamic || l->m_depth != depth) continue;
        RValue* cell = RValue_PrepareArrayWrite(&result, at++);
        if (!cell) continue;
        RValue_Free(cell);
        cell->v64 = RefType_Encode(REFTYPE_LAYER, static_cast<uint32_t>(l->m_id));
        cell->flags = 0;
        cell->kind = KIND_REF;
    }
}

void F_LayerGetDepth(RValue& result, CInstance*, CInstance*, int argc, Args args) {
    if (!Start(result, argc, 1, "layer_get_depth")) return;
    CLayer* layer = LayerArg(Room(), argc, args, 0);
    if (!layer) {
        Console_Output("layer_get_depth() - layer not found in current room\n");
        return;
    }
    Result_SetReal(result, layer->m_depth);
}

void F_LayerCreate(RValue& result, CInstance*, CInstance*, int argc, Args args) {
    SetRef(result, REFTYPE_LAYER, -1);
    if (argc < 1) {
        RuntimeError_Printf("layer_create() - must have at least 1 argument");
        return;
    }
    const int32_t depth = QBGetInt32(argc, args, 0);
    const char* name = argc > 1 ? QBGetString(argc, args, 1) : nullptr;
    CRoom* room = Room();
    if (!room) {
        // A layer made with no room to hold it would be lost.
        RuntimeError_Printf("layer_create() - can't create layer");
        return;
    }
    CLayer* layer = CLayerManager::AddLayer(room, depth, name);
    if (!name) {
        char made[16];
        std::snprintf(made, sizeof made, "%s_%x", "_layer", static_cast<uint32_t>(layer->m_id));
        layer->m_pName = VM_StrDup(made);
    }
    SetRef(result, REFTYPE_LAYER, layer->m_id);
}

void F_LayerDestroy(RValue& result, CInstance*, CInstance*, int argc, Args args) {
    if (!Start(result, argc, 1, "layer_destroy")) return;
    CRoom* room = Room();
    CLayer* layer = LayerArg(room, argc, args, 0);
    if (!layer) {
        Console_Output("layer_destroy() - layer not found in current room\n");
        return;
    }
    CLayerManager::RemoveLayer(room, layer->m_id);
}

void F_LayerExists(RValue& result, CInstance*, CInstance*, int argc, Args args) {
    if (!StartWith(result, argc, 1, "layer_exists() - wrong number of arguments", 0.0)) return;
    if (LayerArg(Room(), argc, args, 0)) Result_SetReal(result, 1.0);
}

void F_LayerGetAll(RValue& result, CInstance*, CInstance*, int argc, Args) {
    if (!StartWith(result, argc, 0, "layer_get_all() - doesn't take any arguments")) return;
    CRoom* room = Room();
    if (!room) return;
    NewArray(result);
    int32_t at = 0;
    for (CLayer* l = room->m_pFirstLayer; l; l = l->m_pNext)
        if (!l->m_dynamic) PutReal(result, at++, l->m_id);
}

void F_LayerGetAllElements(RValue& result, CInstance*, CInstance*, int argc, Args args) {
    if (!StartWith(result, argc, 1, "layer_get_all_elements() - takes one argument")) return;
    CLayer* layer = LayerArg(Room(), argc, args, 0);
    if (!layer) {
        Console_Output("layer_get_all_elements() - can't find specified layer\n");
        return;
    }
    NewArray(result);
    int32_t at = 0;
    for (CLayerElementBase* e = layer->m_pFirstElement; e; e = e->m_pNext) {
        if (e->m_type == LAYER_ELEMENT_INSTANCE) {
            const CInstance* instance = static_cast<CLayerInstanceElement*>(e)->m_pInstance;
            if (instance && (instance->m_Instflags & (INSTANCE_DESTROYED | INSTANCE_DESTROY_PENDING))) continue;
        }
        PutReal(result, at++, e->m_id);
    }
}

void F_LayerGetName(RValue& result, CInstance*, CInstance*, int argc, Args args) {
    if (!StartWith(result, argc, 1, "layer_get_name() - takes a layer name or ID")) return;
    CLayer* layer = LayerArg(Room(), argc, args, 0);
    if (!layer) return;
    RValue_Free(&result);
    RValue_InitString(&result, layer->m_pName ? layer->m_pName : "");
}

// ---------------------------------------------------------------------------
// Layer instances

void F_LayerDestroyInstances(RValue& result, CInstance*, CInstance*, int argc, Args args) {
    if (!StartWith(result, argc, 1, "layer_destroy_instances() - takes one argument")) return;
    CRoom* room = Room();
    CLayer* layer = LayerArg(room, argc, args, 0);
    if (!layer) {
        Console_Output("layer_destroy_instances() - can't find specified layer\n");
        return;
    }
    // Destroy events may change the list: the walk goes on from the element
    // before the removed one, or from the head.
    CLayerElementBase* e = layer->m_pFirstElement;
    while (e) {
        if (e->m_type != LAYER_ELEMENT_INSTANCE) {
            e = e->m_pNext;
            continue;
        }
        CLayerElementBase* before = e->m_pPrev;
        CLayerElementBase* found = CLayerManager::GetElementFromID(room, e->m_id);
        if (found != e) {
            e = e->m_pNext;
            continue;
        }
        CLayerManager::RemoveElementFromLayer(room, layer, e, true);
        e = before ? before->m_pNext : layer->m_pFirstElement;
    }
}

// The instance's element is all a dynamic layer holds.
bool OnlyElementOfDynamic(CRoom* room, const CLayer* layer, int32_t id) {
    return layer->m_dynamic && layer->m_elementCount == 1 &&
           layer->m_pFirstElement == room->m_instanceElementMap.Find(id);
}

void F_LayerAddInstance(RValue& result, CInstance*, CInstance*, int argc, Args args) {
    if (!Start(result, argc, 2, "layer_add_instance")) return;
    CRoom* room = Room();
    CLayer* layer = LayerArg(room, argc, args, 0);
    if (!layer) {
        RuntimeError_Printf("layer_add_instance() - could not find specified layer in current room");
        return;
    }
    const int32_t id = QBGetInt32(argc, args, 1);
    if (room == Run_Room) {
        CInstance* instance = id >= 0 ? Instance_FindById(id) : nullptr;
        if (!instance) {
            RuntimeError_Printf("layer_add_instance() - could not find specified instance");
            return;
        }
        if (instance->m_Instflags & INSTANCE_ON_LAYER) {
            // Taking the only instance of a dynamic layer off would remove
            // the layer it is to go back on.
            if (instance->m_nLayerID == layer->m_id && OnlyElementOfDynamic(room, layer, id)) return;
            if (CLayer* current = CLayerManager::GetLayerFromID(room, instance->m_nLayerID)) {
                CLayerManager::RemoveInstanceFromLayer(room, current, instance);
            } else {
                instance->m_Instflags &= ~INSTANCE_ON_LAYER;
                instance->m_nLayerID = -1;
            }
        }
        CLayerManager::AddInstanceToLayer(room, layer, instance);
        return;
    }
    // Another room: the element records the id until that room is built.
    if (auto* held = static_cast<CLayerElementBase*>(room->m_instanceElementMap.Find(id))) {
        if (held->m_pLayer == layer && OnlyElementOfDynamic(room, layer, id)) return;
        CLayerManager::RemoveInstanceIdFromLayer(room, held->m_pLayer, id);
    }
    auto* element = static_cast<CLayerInstanceElement*>(CLayerManager::GetNewElement(LAYER_ELEMENT_INSTANCE));
    element->m_instanceID = id;
    CLayerManager::AddElement(room, layer, element, false);
}

void F_LayerHasInstance(RValue& result, CInstance*, CInstance*, int argc, Args args) {
    Result_SetBool(result, false);
    if (argc != 2) {
        RuntimeError_Printf("layer_has_instance() - wrong number of arguments");
        return;
    }
    CLayer* layer = LayerArg(Room(), argc, args, 0);
    if (!layer) {
        Console_Output("layer_has_instance() - could not find specified layer in current room\n");
        return;
    }
    const int32_t value = QBGetInt32(argc, args, 1);
    if (value > 99999) {
        CInstance* instance = Instance_FindById(value);
        if (!instance) {
            Console_Output("layer_has_instance() - could not find specified instance\n");
            return;
        }
        Result_SetBool(result, (instance->m_Instflags & INSTANCE_ON_LAYER) && instance->m_nLayerID == layer->m_id);
        return;
    }
    for (CLayerElementBase* e = layer->m_pFirstElement; e; e = e->m_pNext) {
        if (e->m_type != LAYER_ELEMENT_INSTANCE) continue;
        const CInstance* instance = static_cast<CLayerInstanceElement*>(e)->m_pInstance;
        if (!instance) continue;
        if (instance->i_objectindex == value || (instance->m_pObject && instance->m_pObject->IsDerivedFrom(value))) {
            Result_SetBool(result, true);
            return;
        }
    }
}

// ---------------------------------------------------------------------------
// Layer fields

void F_LayerSetVisible(RValue& result, CInstance*, CInstance*, int argc, Args args) {
    if (!Start(result, argc, 2, "layer_set_visible")) return;
    CLayer* layer = LayerArg(Room(), argc, args, 0);
    if (!layer) {
        Console_Output("layer_set_visible() - could not find specified layer in current room\n");
        return;
    }
    layer->m_visible = QBGetBool(argc, args, 1) ? 1 : 0;
}

void F_LayerGetVisible(RValue& result, CInstance*, CInstance*, int argc, Args args) {
    if (!Start(result, argc, 1, "layer_get_visible", 0.0)) return;
    CLayer* layer = LayerArg(Room(), argc, args, 0);
    if (!layer) {
        Console_Output("layer_get_visible() - could not find specified layer in current room\n");
        return;
    }
    Result_SetReal(result, layer->m_visible ? 1.0 : 0.0);
}

// The four float fields the offset and speed built-ins share.
float CLayer::*const kFloatFields[4] = {&CLayer::m_xoffset, &CLayer::m_yoffset, &CLayer::m_hspeed, &CLayer::m_vspeed};
const char* const kSetterNames[4] = {"layer_x", "layer_y", "layer_hspeed", "layer_vspeed"};
const char* const kGetterNames[4] = {"layer_get_x", "layer_get_y", "layer_get_hspeed", "layer_get_vspeed"};

template <int Field>
void F_LayerSetFloat(RValue& result, CInstance*, CInstance*, int argc, Args args) {
    if (!Start(result, argc, 2, kSetterNames[Field])) return;
    CLayer* layer = LayerArg(Room(), argc, args, 0);
    if (!layer) return;
    layer->*kFloatFields[Field] = QBGetFloat(argc, args, 1);
}

template <int Field>
void F_LayerGetFloat(RValue& result, CInstance*, CInstance*, int argc, Args args) {
    if (!Start(result, argc, 1, kGetterNames[Field], 0.0)) return;
    if (CLayer* layer = LayerArg(Room(), argc, args, 0)) Result_SetReal(result, layer->*kFloatFields[Field]);
}

template <bool Begin>
void F_LayerScript(RValue& result, CInstance*, CInstance*, int argc, Args args) {
    if (!Start(result, argc, 2, Begin ? "layer_script_begin" : "layer_script_end")) return;
    CLayer* layer = LayerArg(Room(), argc, args, 0);
    if (!layer) return;
    const RValue* value = QBGetArgument(argc, args, 1);
    if (Begin) {
        layer->SetBeginScript(*value);
    } else {
        layer->SetEndScript(*value);
    }
    Layer_NoteScript(*value);
}

template <bool Begin>
void F_LayerGetScript(RValue& result, CInstance*, CInstance*, int argc, Args args) {
    if (!Start(result, argc, 1, Begin ? "layer_get_script_begin" : "layer_get_script_end")) return;
    CLayer* layer = LayerArg(Room(), argc, args, 0);
    if (!layer) return;
    RValue_Free(&result);
    RValue_Copy(&result, Begin ? &layer->m_beginScript : &layer->m_endScript);
}

void F_LayerShader(RValue& result, CInstance*, CInstance*, int argc, Args args) {
    if (!Start(result, argc, 2, "layer_shader")) return;
    if (CLayer* layer = LayerArg(Room(), argc, args, 0)) layer->m_shaderID = QBGetInt32(argc, args, 1);
}

void F_LayerGetShader(RValue& result, CInstance*, CInstance*, int argc, Args args) {
    if (!Start(result, argc, 1, "layer_get_shader")) return;
    if (CLayer* layer = LayerArg(Room(), argc, args, 0)) Result_SetReal(result, layer->m_shaderID);
}

void F_LayerDepth(RValue& result, CInstance*, CInstance*, int argc, Args args) {
    if (!StartWith(result, argc, 2, "layer_depth() - wrong number of parameters")) return;
    CRoom* room = Room();
    CLayer* layer = LayerArg(room, argc, args, 0);
    if (!layer) {
        Console_Output("layer_depth() - can't find specified layer\n");
        return;
    }
    const int32_t depth = QBGetInt32(argc, args, 1);
    if (depth == layer->m_depth) return;
    CLayerManager::ChangeLayerDepth(room, layer, depth, false);
    for (CLayerElementBase* e = layer->m_pFirstElement; e; e = e->m_pNext) {
        if (e->m_type != LAYER_ELEMENT_INSTANCE) continue;
        CInstance* instance = static_cast<CLayerInstanceElement*>(e)->m_pInstance;
        if (!instance) continue;
        instance->i_depth = static_cast<float>(depth);
        Layer_QueueRelayer(instance, true);
    }
}

// ---------------------------------------------------------------------------
// Elements

// The element named by argument 0 with its messages; null after one.
CLayerElementBase* ElementWithMessages(int argc, Args args, const char* name, CRoom** roomOut) {
    CRoom* room = Room();
    if (!room) {
        Console_Output("%s() - room is invalid\n", name);
        return nullptr;
    }
    CLayerElementBase* element = CLayerManager::GetElementFromID(room, QBGetInt32(argc, args, 0));
    if (!element) {
        Console_Output("%s() - can't find specified element\n", name);
        return nullptr;
    }
    if (roomOut) *roomOut = room;
    return element;
}

void F_LayerGetElementLayer(RValue& result, CInstance*, CInstance*, int argc, Args args) {
    if (!StartWith(result, argc, 1, "layer_get_element_layer() - takes a single parameter")) return;
    CLayerElementBase* element = ElementWithMessages(argc, args, "layer_get_element_layer", nullptr);
    if (!element) return;
    if (!element->m_pLayer) {
        Console_Output("layer_get_element_layer() - element is not on a valid layer\n");
        return;
    }
    Result_SetReal(result, element->m_pLayer->m_id);
}

void F_LayerGetElementType(RValue& result, CInstance*, CInstance*, int argc, Args args) {
    if (!StartWith(result, argc, 1, "layer_get_element_type() - takes a single parameter")) return;
    if (CLayerElementBase* element = ElementWithMessages(argc, args, "layer_get_element_type", nullptr))
        Result_SetReal(result, element->m_type);
}

void F_LayerElementMove(RValue& result, CInstance*, CInstance*, int argc, Args args) {
    if (!StartWith(result, argc, 2, "layer_element_move() - takes two parameters")) return;
    CRoom* room = nullptr;
    CLayerElementBase* element = ElementWithMessages(argc, args, "layer_element_move", &room);
    if (!element) return;
    const int32_t targetId = QBGetRef(argc, args, 1, REFTYPE_LAYER, 0, nullptr, 1, 0);
    CLayer* target = CLayerManager::GetLayerFromID(room, targetId);
    if (!target) {
        Console_Output("layer_element_move() - can't find target layer\n");
        return;
    }
    if (element->m_pLayer == target) return;
    if (element->m_pLayer) CLayerManager::UnlinkElement(element->m_pLayer, element);
    CInstance* instance = nullptr;
    if (element->m_type == LAYER_ELEMENT_INSTANCE) {
        instance = static_cast<CLayerInstanceElement*>(element)->m_pInstance;
        if (instance) {
            instance->m_nLayerID = target->m_id;
            instance->m_Instflags |= INSTANCE_ON_LAYER;
        }
    }
    CLayerManager::LinkElement(room, target, element, false);
    if (instance) CLayerManager::RepositionInstanceElement(room, instance);
}

// ---------------------------------------------------------------------------
// Room and depth

void F_LayerSetTargetRoom(RValue&, CInstance*, CInstance*, int argc, Args args) {
    LayerTargetRoom = QBGetInt32(argc, args, 0);
}

void F_LayerGetTargetRoom(RValue& result, CInstance*, CInstance*, int, Args) {
    Result_SetReal(result, LayerTargetRoom);
}

void F_LayerResetTargetRoom(RValue&, CInstance*, CInstance*, int, Args) { LayerTargetRoom = -1; }

void F_LayerForceDrawDepth(RValue&, CInstance*, CInstance*, int argc, Args args) {
    if (argc != 2) {
        RuntimeError_Printf("layer_force_draw_depth() - takes two parameters");
        return;
    }
    g_ForceDrawDepth = QBGetBool(argc, args, 0);
    g_ForcedDrawDepth = GR_ClampDepth(static_cast<float>(QBGetInt32(argc, args, 1)));
}

void F_LayerIsDrawDepthForced(RValue& result, CInstance*, CInstance*, int, Args) {
    Result_SetReal(result, g_ForceDrawDepth ? 1.0 : 0.0);
}

void F_LayerGetForcedDepth(RValue& result, CInstance*, CInstance*, int, Args) {
    Result_SetReal(result, g_ForcedDrawDepth);
}

const LayerBuiltinRow kGeneralRows[] = {
    {"layer_get_id", F_LayerGetId},
    {"layer_get_id_at_depth", F_LayerGetIdAtDepth},
    {"layer_get_depth", F_LayerGetDepth},
    {"layer_create", F_LayerCreate},
    {"layer_destroy", F_LayerDestroy},
    {"layer_destroy_instances", F_LayerDestroyInstances},
    {"layer_add_instance", F_LayerAddInstance},
    {"layer_has_instance", F_LayerHasInstance},
    {"layer_set_visible", F_LayerSetVisible},
    {"layer_get_visible", F_LayerGetVisible},
    {"layer_exists", F_LayerExists},
    {"layer_x", F_LayerSetFloat<0>},
    {"layer_y", F_LayerSetFloat<1>},
    {"layer_get_x", F_LayerGetFloat<0>},
    {"layer_get_y", F_LayerGetFloat<1>},
    {"layer_hspeed", F_LayerSetFloat<2>},
    {"layer_vspeed", F_LayerSetFloat<3>},
    {"layer_get_hspeed", F_LayerGetFloat<2>},
    {"layer_get_vspeed", F_LayerGetFloat<3>},
    {"layer_script_begin", F_LayerScript<true>},
    {"layer_script_end", F_LayerScript<false>},
    {"layer_shader", F_LayerShader},
    {"layer_get_script_begin", F_LayerGetScript<true>},
    {"layer_get_script_end", F_LayerGetScript<false>},
    {"layer_get_shader", F_LayerGetShader},
    {"layer_set_target_room", F_LayerSetTargetRoom},
    {"layer_get_target_room", F_LayerGetTargetRoom},
    {"layer_reset_target_room", F_LayerResetTargetRoom},
    {"layer_get_all", F_LayerGetAll},
    {"layer_get_all_elements", F_LayerGetAllElements},
    {"layer_get_name", F_LayerGetName},
    {"layer_depth", F_LayerDepth},
    {"layer_get_element_layer", F_LayerGetElementLayer},
    {"layer_get_element_type", F_LayerGetElementType},
    {"layer_element_move", F_LayerElementMove},
    {"layer_force_draw_depth", F_LayerForceDrawDepth},
    {"layer_is_draw_depth_forced", F_LayerIsDrawDepthForced},
    {"layer_get_forced_depth", F_LayerGetForcedDepth},
};

// The tile set queries belong to the drawing and resource areas; this
// registrar enters them among the tilemap rows.
const LayerBuiltinRow kTilesetRows[] = {
    {"tileset_get_texture", F_TilesetGetTexture},
    {"tileset_get_uvs", F_TilesetGetUvs},
    {"tileset_get_name", F_TilesetGetName},
    {"tileset_get_info", F_TilesetGetInfo},
};

// ---------------------------------------------------------------------------
// Registration

struct LayerName {
    const char* name;
    int32_t count;
};

// Every layer built-in in registration order, with its registered count.
const LayerName kLayerNames[] = {
    {"layer_get_id", 1}, {"layer_get_id_at_depth", 1}, {"layer_get_depth", 1}, {"layer_create", 2},
    {"layer_destroy", 1}, {"layer_destroy_instances", 1}, {"layer_add_instance", 2}, {"layer_has_instance", 2},
    {"layer_set_visible", 2}, {"layer_get_visible", 1}, {"layer_exists", 1}, {"layer_x", 2}, {"layer_y", 2},
    {"layer_get_x", 1}, {"layer_get_y", 1}, {"layer_hspeed", 2}, {"layer_vspeed", 2}, {"layer_get_hspeed", 1},
    {"layer_get_vspeed", 1}, {"layer_script_begin", 2}, {"layer_script_end", 2}, {"layer_shader", 2},
    {"layer_get_script_begin", 1}, {"layer_get_script_end", 1}, {"layer_get_shader", 1},
    {"layer_set_target_room", 1}, {"layer_get_target_room", 0}, {"layer_reset_target_room", 0},
    {"layer_get_all", 0}, {"layer_get_all_elements", 1}, {"layer_get_name", 1}, {"layer_depth", 2},
    {"layer_get_element_layer", 1}, {"layer_get_element_type", 1}, {"layer_element_move", 2},
    {"layer_force_draw_depth", 2}, {"layer_is_draw_depth_forced", 0}, {"layer_get_forced_depth", 0},
    {"layer_background_get_id", 1}, {"layer_background_exists", 2}, {"layer_background_create", 2},
    {"layer_background_destroy", 1}, {"layer_background_visible", 2}, {"layer_background_htiled", 2},
    {"layer_background_vtiled", 2}, {"layer_background_xscale", 2}, {"layer_background_yscale", 2},
    {"layer_background_stretch", 2}, {"layer_background_blend", 2}, {"layer_background_alpha", 2},
    {"layer_background_index", 2}, {"layer_background_speed", 2}, {"layer_background_sprite", 2},
    {"layer_background_change", 2}, {"layer_background_get_visible", 1}, {"layer_background_get_sprite", 1},
    {"layer_background_get_htiled", 1}, {"layer_background_get_vtiled", 1}, {"layer_background_get_xscale", 1},
    {"layer_background_get_yscale", 1}, {"layer_background_get_stretch", 1}, {"layer_background_get_blend", 1},
    {"layer_background_get_alpha", 1}, {"layer_background_get_index", 1}, {"layer_background_get_speed", 1},
    {"layer_sprite_get_id", 2}, {"layer_sprite_exists", 2}, {"layer_sprite_create", 4},
    {"layer_sprite_destroy", 1}, {"layer_sprite_change", 2}, {"layer_sprite_index", 2},
    {"layer_sprite_speed", 2}, {"layer_sprite_xscale", 2}, {"layer_sprite_yscale", 2},
    {"layer_sprite_angle", 2}, {"layer_sprite_blend", 2}, {"layer_sprite_alpha", 2}, {"layer_sprite_x", 2},
    {"layer_sprite_y", 2}, {"layer_sprite_get_sprite", 1}, {"layer_sprite_get_index", 1},
    {"layer_sprite_get_speed", 1}, {"layer_sprite_get_xscale", 1}, {"layer_sprite_get_yscale", 1},
    {"layer_sprite_get_angle", 1}, {"layer_sprite_get_blend", 1}, {"layer_sprite_get_alpha", 1},
    {"layer_sprite_get_x", 1}, {"layer_sprite_get_y", 1}, {"instance_activate_layer", 1},
    {"instance_deactivate_layer", 1}, {"layer_tilemap_get_id", 1}, {"layer_tilemap_exists", 2},
    {"layer_tilemap_create", 6}, {"layer_tilemap_destroy", 1}, {"tilemap_tileset", 2}, {"tilemap_x", 2},
    {"tilemap_y", 2}, {"tilemap_set", 4}, {"tilemap_set_at_pixel", 4}, {"tileset_get_texture", 1},
    {"tileset_get_uvs", 1}, {"tileset_get_name", 1}, {"tileset_get_info", 1}, {"tilemap_get_tileset", 1},
    {"tilemap_get_tile_width", 1}, {"tilemap_get_tile_height", 1}, {"tilemap_get_width", 1},
    {"tilemap_get_height", 1}, {"tilemap_set_width", 2}, {"tilemap_set_height", 2}, {"tilemap_get_x", 1},
    {"tilemap_get_y", 1}, {"tilemap_get", 3}, {"tilemap_get_at_pixel", 3}, {"tilemap_get_cell_x_at_pixel", 3},
    {"tilemap_get_cell_y_at_pixel", 3}, {"tilemap_clear", 2}, {"draw_tilemap", 3}, {"draw_tile", 5},
    {"tilemap_set_global_mask", 1}, {"tilemap_get_global_mask", 0}, {"tilemap_set_mask", 2},
    {"tilemap_get_mask", 1}, {"tilemap_get_frame", 1}, {"tile_set_empty", 1}, {"tile_set_index", 2},
    {"tile_set_flip", 2}, {"tile_set_mirror", 2}, {"tile_set_rotate", 2}, {"tile_get_empty", 1},
    {"tile_get_index", 1}, {"tile_get_flip", 1}, {"tile_get_mirror", 1}, {"tile_get_rotate", 1},
    {"layer_tile_exists", 2}, {"layer_tile_create", 8}, {"layer_tile_destroy", 1}, {"layer_tile_change", 2},
    {"layer_tile_xscale", 2}, {"layer_tile_yscale", 2}, {"layer_tile_blend", 2}, {"layer_tile_alpha", 2},
    {"layer_tile_x", 2}, {"layer_tile_y", 2}, {"layer_tile_region", 5}, {"layer_tile_visible", 2},
    {"layer_tile_get_sprite", 1}, {"layer_tile_get_xscale", 1}, {"layer_tile_get_yscale", 1},
    {"layer_tile_get_blend", 1}, {"layer_tile_get_alpha", 1}, {"layer_tile_get_x", 1}, {"layer_tile_get_y", 1},
    {"layer_tile_get_region", 1}, {"layer_tile_get_visible", 1}, {"layer_instance_get_instance", 1},
    {"layer_sequence_create", 4}, {"layer_sequence_destroy", 1}, {"layer_sequence_exists", 2},
    {"layer_sequence_x", 2}, {"layer_sequence_y", 2}, {"layer_sequence_angle", 2}, {"layer_sequence_xscale", 2},
    {"layer_sequence_yscale", 2}, {"layer_sequence_headpos", 2}, {"layer_sequence_headdir", 2},
    {"layer_sequence_pause", 1}, {"layer_sequence_play", 1}, {"layer_sequence_speedscale", 2},
    {"layer_sequence_get_x", 1}, {"layer_sequence_get_y", 1}, {"layer_sequence_get_angle", 1},
    {"layer_sequence_get_xscale", 1}, {"layer_sequence_get_yscale", 1}, {"layer_sequence_get_headpos", 1},
    {"layer_sequence_get_headdir", 1}, {"layer_sequence_get_sequence", 1}, {"layer_sequence_get_instance", 1},
    {"layer_sequence_is_paused", 1}, {"layer_sequence_is_finished", 1}, {"layer_sequence_get_speedscale", 1},
    {"layer_sequence_get_length", 1}, {"sequence_instance_exists", 1},
};
static_assert(sizeof(kLayerNames) / sizeof(kLayerNames[0]) == 184, "the layer registrar enters 184 names");

}  // namespace

LayerBuiltinFamily LayerGeneral_Rows() {
    return {kGeneralRows, static_cast<int32_t>(sizeof(kGeneralRows) / sizeof(kGeneralRows[0]))};
}

void Room_Layers_RegisterBuiltins() {
    const LayerBuiltinFamily families[] = {LayerGeneral_Rows(),  LayerBackground_Rows(), LayerSprite_Rows(),
                                           LayerTilemap_Rows(),  LayerTile_Rows(),       LayerSequence_Rows(),
                                           {kTilesetRows, 4}};
    // Every name has a row in one of the families; a name without one would
    // stay unregistered (and the registrar's count fall short of 184).
    for (const LayerName& entry : kLayerNames) {
        LayerBuiltin function = nullptr;
        for (const LayerBuiltinFamily& family : families)
            for (int32_t i = 0; i < family.count; ++i)
                if (std::strcmp(family.rows[i].name, entry.name) == 0) function = family.rows[i].function;
        if (function) RegisterBuiltinFunction(entry.name, function, entry.count);
    }
}
