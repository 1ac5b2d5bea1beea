// The room resource built-ins: they read and change room templates in the
// room table (a change shows the next time the room starts from its
// template), edit a template's instance records, and describe a template
// as a struct.
#include "Camera/Camera_Manager.h"
#include "Code/Code_Function.h"
#include "Code/Code_FunctionArgs.h"
#include "Code/Code_MainArray.h"
#include "Code/Code_MainCodeObject.h"
#include "Code/Code_MainConvert.h"
#include "Code/VM_ExecCompiled.h"
#include "Base/VM_ExecError.h"
#include "Function/Function_MathMethod.h"
#include "Function/Function_Resource.h"
#include "Base/Function_Result.h"
#include "Instance/Instance_Main.h"
#include "Instance/Instance_Object.h"
#include "Layer/Layer_Manager.h"
#include "Layer/Layer_Types.h"
#include "MemoryManager.h"
#include "Object/Object_Main.h"
#include "Room/Room_Types.h"
#include "Room/Room_Layout.h"
#include "Room/Room_Main.h"
#include "Base/GameFile.h"
#include "Sequence/Sequence_Struct.h"

#include <cstring>
#include <vector>

namespace {

namespace RF = FormLayout::Room;
using Args = RValue*;

// Implements the script calls that inspect and alter room templates. Most setters pass a small
// lambda to one helper, which checks the argument count, finds the room and runs the lambda only
// if there is one. Queries put a fallback in the result first or return without touching it. The
// largest part builds the struct of room_get_info from the inside out: helpers fill a local array
// or struct, then hand it to its parent, which ends the local's hold. Instance records are raw
// bytes read at fixed offsets, while views, layers and elements are read from typed objects.
bool Count(int argc, int wanted, const char* name) {
    if (argc == wanted) return true;
    RuntimeError_Printf("%s() - wrong number of arguments", name);
    return false;
}

// Argument 0 as a room of the table (an out-of-range index or another type
// reports); null for an empty entry.
CRoom* RoomArg(int argc, Args args) {
    const int32_t index = QBGetRef(argc, args, 0, REFTYPE_ROOM, Room_GetCount(), nullptr, 0, 0);
    return Room_GetData(index);
}

int32_t I32At(const uint8_t* record, uint32_t at) {
    int32_t v;
    // The record is a plain byte buffer, so the field may be unaligned; memcpy reads it without
    // breaking alignment or aliasing rules.
    std::memcpy(&v, record + at, 4);
    return v;
}
float F32At(const uint8_t* record, uint32_t at) {
    float v;
    // Copies the bit pattern and converts nothing: the bits 0x3F800000 come out as 1.0. A field
    // must therefore be read with the reader that matches its stored type.
    std::memcpy(&v, record + at, 4);
    return v;
}

// ---------------------------------------------------------------------------
// Templates

void F_RoomExists(RValue& result, CInstance*, CInstance*, int argc, Args args) {
    // Set first, so the early returns below answer false.
    Result_SetBool(result, false);
    if (argc < 1) return;
    const uint32_t kind = KindOf(args[0]);
    // Strings, arrays and other kinds are answered with false before any conversion is tried; only
    // numbers and references go on to be read as an index.
    if (!KindIsNumeric(kind) && kind != KIND_REF) return;
    const int32_t index = QBGetRefValue(argc, args, 0, REFTYPE_ROOM, 1);
    Result_SetBool(result, Room_Exists(index));
}

void F_RoomGetName(RValue& result, CInstance*, CInstance*, int argc, Args args) {
    if (!Count(argc, 1, "room_get_name")) return;
    const int32_t index = QBGetRefValue(argc, args, 0, REFTYPE_ROOM, 0);
    RValue_Free(&result);
    RValue_InitString(&result, Room_GetName(index));
}

// The result is left as the caller set it.
template <typename Apply>
void Change(RValue&, int argc, Args args, int wanted, const char* name, Apply apply) {
    // The count is checked before any argument is read, so the lambda may use args up to wanted -
    // 1. An empty table entry skips the lambda without a message.
    if (!Count(argc, wanted, name)) return;
    if (CRoom* room = RoomArg(argc, args)) apply(room);
}

void F_RoomSetWidth(RValue& r, CInstance*, CInstance*, int argc, Args args) {
    // Capturing by reference is fine because Change runs the lambda before it returns. The value
    // is converted only when the room exists.
    Change(r, argc, args, 2, "room_set_width", [&](CRoom* room) { room->m_width = QBGetInt32(argc, args, 1); });
}
void F_RoomSetHeight(RValue& r, CInstance*, CInstance*, int argc, Args args) {
    Change(r, argc, args, 2, "room_set_height", [&](CRoom* room) { room->m_height = QBGetInt32(argc, args, 1); });
}
void F_RoomSetPersistent(RValue& r, CInstance*, CInstance*, int argc, Args args) {
    Change(r, argc, args, 2, "room_set_persistent",
           [&](CRoom* room) { room->m_persistent = QBGetBool(argc, args, 1); });
}
void F_RoomSetBackgroundColour(RValue& r, CInstance*, CInstance*, int argc, Args args) {
    // This function is registered under two spellings, so the name for the error message is taken
    // from the running built-in and matches the one the script used.
    Change(r, argc, args, 3, Function_GetName(g_pCurrentBuiltin), [&](CRoom* room) {
        // The cast keeps the bits, so a colour given as -1 is stored as 0xFFFFFFFF.
        room->m_colour = static_cast<uint32_t>(QBGetInt32(argc, args, 1));
        room->m_showColour = QBGetBool(argc, args, 2);
    });
}
void F_RoomSetViewEnabled(RValue& r, CInstance*, CInstance*, int argc, Args args) {
    Change(r, argc, args, 2, "room_set_view_enabled",
           [&](CRoom* room) { room->m_enableViews = QBGetBool(argc, args, 1); });
}

CRoomView* ViewOf(CRoom* room, int argc, Args args) {
    const int32_t view = QBGetInt32(argc, args, 1);
    // The whole chain of tests is the condition of the conditional operator. Views 0 to 7 are
    // valid, so 8 or -1 gives null, as does a null room. The entry itself may be null too, which
    // callers must expect.
    return room && view >= 0 && view < 8 ? room->m_Views[view] : nullptr;
}

void F_RoomSetViewport(RValue& r, CInstance*, CInstance*, int argc, Args args) {
    Change(r, argc, args, 7, "room_set_viewport", [&](CRoom* room) {
        CRoomView* view = ViewOf(room, argc, args);
        if (!view) return;
        // Argument 1 was used up by ViewOf, so the fields start at 2. Only the visible flag and
        // the port rectangle change; the view's own rectangle is left alone.
        view->visible = QBGetBool(argc, args, 2);
        view->portX = QBGetInt32(argc, args, 3);
        view->portY = QBGetInt32(argc, args, 4);
        view->portWidth = QBGetInt32(argc, args, 5);
        view->portHeight = QBGetInt32(argc, args, 6);
    });
}

void F_RoomGetViewport(RValue& result, CInstance*, CInstance*, int argc, Args args) {
    if (!Count(argc, 2, "room_get_viewport")) return;
    // The defaults stand when the room or the view is missing, so a script then gets five zeros
    // and no error. The order matches arguments 2 to 6 of room_set_viewport, so the values can be
    // passed back in the same sequence.
    double values[5] = {0, 0, 0, 0, 0};
    if (const CRoomView* view = ViewOf(RoomArg(argc, args), argc, args)) {
        values[0] = view->visible ? 1 : 0;
        values[1] = view->portX;
        values[2] = view->portY;
        values[3] = view->portWidth;
        values[4] = view->portHeight;
    }
    RValue_SetRealArray(&result, 5, values);
}

void F_RoomGetCamera(RValue& result, CInstance*, CInstance*, int argc, Args args) {
    // Placed before the count check, so a wrong count, an empty room and a bad view number all
    // leave -1.
    Result_SetReal(result, -1.0);
    if (!Count(argc, 2, "room_get_camera")) return;
    if (const CRoomView* view = ViewOf(RoomArg(argc, args), argc, args)) Result_SetReal(result, view->cameraId);
}

void F_RoomSetCamera(RValue& r, CInstance*, CInstance*, int argc, Args args) {
    Change(r, argc, args, 3, "room_set_camera", [&](CRoom* room) {
        // Stored as given, without looking up the camera. An id of -1 is returned by
        // room_get_camera just as it returns -1 for a missing view.
        if (CRoomView* view = ViewOf(room, argc, args)) view->cameraId = QBGetInt32(argc, args, 2);
    });
}

void F_RoomAdd(RValue& result, CInstance*, CInstance*, int argc, Args) {
    if (!Count(argc, 0, "room_add")) return;
    Result_SetReal(result, Room_Add());
}

void F_RoomDuplicate(RValue& result, CInstance*, CInstance*, int argc, Args args) {
    Result_SetReal(result, -1.0);
    if (!Count(argc, 1, "room_duplicate")) return;
    // Room_Duplicate needs the index and not the room, so RoomArg is not used here.
    const int32_t index = QBGetRef(argc, args, 0, REFTYPE_ROOM, Room_GetCount(), nullptr, 0, 0);
    const int32_t copy = Room_Duplicate(index);
    // A negative index means that no copy was made, and the -1 from above stays as the answer.
    if (copy < 0) return;
    // The copy's view cameras belong to the copy.
    if (CRoom* room = Room_GetData(copy))
        for (CRoomView* view : room->m_Views)
            if (view)
                if (CCamera* camera = CCameraManager::GetCamera(view->cameraId)) camera->m_roomClone = 0;
    // Replaces the -1 only after the cameras of the new room have been updated.
    Result_SetReal(result, copy);
}

void F_RoomAssign(RValue&, CInstance*, CInstance*, int argc, Args args) {
    if (!Count(argc, 2, "room_assign")) return;
    // The room to overwrite comes first and the one to copy from second, both read against the
    // size of the table.
    const int32_t index = QBGetRef(argc, args, 0, REFTYPE_ROOM, Room_GetCount(), nullptr, 0, 0);
    const int32_t source = QBGetRef(argc, args, 1, REFTYPE_ROOM, Room_GetCount(), nullptr, 0, 0);
    if (!Room_Assign(index, source)) RuntimeError_Printf("Error assigning a room.");
}

// ---------------------------------------------------------------------------
// Instance records

void F_RoomInstanceAdd(RValue& result, CInstance*, CInstance*, int argc, Args args) {
    // The result becomes an instance reference to -1 before anything is checked, so a wrong count
    // or an empty room still returns a value of the reference kind. Success later replaces only
    // the encoded number.
    RValue_Free(&result);
    result.v64 = RefType_Encode(REFTYPE_INSTANCE, static_cast<uint32_t>(-1));
    result.flags = 0;
    result.kind = KIND_REF;
    if (!Count(argc, 4, "room_instance_add")) return;
    CRoom* room = RoomArg(argc, args);
    if (!room) return;
    // Scripts pass x, y, object, while AddRecordInstance wants the object first, hence argument 3
    // ahead of 1 and 2.
    const int32_t id = room->AddRecordInstance(QBGetInt32(argc, args, 3), QBGetFloat(argc, args, 1),
                                               QBGetFloat(argc, args, 2));
    result.v64 = RefType_Encode(REFTYPE_INSTANCE, static_cast<uint32_t>(id));
}

void F_RoomInstanceClear(RValue& r, CInstance*, CInstance*, int argc, Args args) {
    Change(r, argc, args, 1, "room_instance_clear", [](CRoom* room) { room->FreeRecordInstances(); });
}

// ---------------------------------------------------------------------------
// room_get_info

CObjectBase* NewStruct(RValue* value) {
    // The struct is held by value; the returned pointer is borrowed and is good only while that
    // value, or whatever it was given to, keeps the struct.
    RValue_NewStruct(value);
    InitPlainStruct(value);
    return value->pObj;
}
// Integers are widened to double, which holds every 32-bit value exactly.
void Num(CObjectBase* s, const char* name, double value) { s->SetVarReal(name, value, 7); }
void Flag(CObjectBase* s, const char* name, bool value) { s->SetVarBool(name, value ? 1 : 0, 7); }
// A null name becomes an empty string, so SetVarString is not handed a null pointer from here.
void Text(CObjectBase* s, const char* name, const char* value) { s->SetVarString(name, value ? value : "", 7); }
// Stores the value as a member and releases the caller's hold on it.
void Give(CObjectBase* s, const char* name, RValue* value) {
    // Must come before the free, which drops the local's hold on the struct or array.
    s->SetVarValue(name, value, 7);
    RValue_Free(value);
}
void NewArray(RValue* array) {
    // Overwrites the value without freeing it, so it must hold nothing yet; callers pass a freshly
    // declared local.
    array->pArray = RValueArray_Create();
    array->pArray->m_owner = g_CurrentArrayOwner;
    array->flags = 0;
    array->kind = KIND_ARRAY;
}
RValue* Cell(RValue* array, int32_t index) {
    RValue* cell = RValue_PrepareArrayWrite(array, index);
    // Releases the old content, because callers then write the fields of the cell directly. They
    // finish with one cell before asking for the next.
    RValue_Free(cell);
    return cell;
}
// The pointer returned is to the struct and not to the cell, so members can still be added after
// the struct sits in the array.
CObjectBase* StructAt(RValue* array, int32_t index) { return NewStruct(Cell(array, index)); }
void RealAt(RValue* array, int32_t index, double value) {
    RValue* cell = Cell(array, index);
    cell->val = value;
    cell->flags = 0;
    cell->kind = KIND_NUMBER;
}
// The code index as scripts see it, -1 for none.
double CodeRef(int32_t code) { return code >= 0 ? code + 100000.0 : -1.0; }
// The function behind a method value, -1 for any other value.
double Callable(const RValue& value) { return Method_GetFunctionIndex(&value); }

void AddViews(CObjectBase* info, const CRoom* room) {
    RValue views;
    NewArray(&views);
    // All eight views are listed, used or not, so an index in the script's array equals the view
    // number.
    for (int32_t i = 0; i < 8; ++i) {
        CObjectBase* s = StructAt(&views, i);
        // Stands in for a null entry: its struct has the same members, filled with the default
        // values of CRoomView. Being static, it is built once.
        static const CRoomView kNone;
        const CRoomView& v = room->m_Views[i] ? *room->m_Views[i] : kNone;
        Flag(s, "visible", v.visible);
        Num(s, "xview", v.viewX);
        Num(s, "yview", v.viewY);
        Num(s, "wview", v.viewWidth);
        Num(s, "hview", v.viewHeight);
        Num(s, "xport", v.portX);
        Num(s, "yport", v.portY);
        Num(s, "wport", v.portWidth);
        Num(s, "hport", v.portHeight);
        Num(s, "hborder", v.borderH);
        Num(s, "vborder", v.borderV);
        Num(s, "hspeed", v.speedH);
        Num(s, "vspeed", v.speedV);
        Num(s, "object", v.objectFollowed);
        // The stored id goes out as it is; the view rectangle above comes from the template's view
        // and is not asked of the camera.
        Num(s, "cameraID", v.cameraId);
    }
    Give(info, "views", &views);
}

void AddEffectInfo(CObjectBase* layerInfo, const CLayerEffectInfo* effect) {
    RValue value;
    // Three levels are open at once: the effect struct, its parameter array and the values of one
    // parameter. Each is handed to its parent as soon as it is complete, the effect struct last.
    CObjectBase* s = NewStruct(&value);
    Text(s, "name", effect->m_pType);
    Flag(s, "singleLayerOnly", effect->m_singleLayerOnly != 0);
    RValue params;
    NewArray(&params);
    for (int32_t i = 0; i < effect->m_paramCount; ++i) {
        const CLayerEffectParam& p = effect->m_pParams[i];
        CObjectBase* ps = StructAt(&params, i);
        Text(ps, "name", p.m_pName);
        RValue values;
        NewArray(&values);
        // Runs from the last value to the first, so the first write already reaches the highest
        // index: a count of 3 writes cells 2, 1, 0. A null value pointer or a count of 0 leaves
        // the array empty, yet it is still stored.
        for (int32_t v = p.m_count - 1; v >= 0 && p.m_pValues; --v) {
            RValue* cell = Cell(&values, v);
            // The type decides how the untyped buffer is read: 1 as floats, 2 as 32-bit integers,
            // 3 as single bytes. Anything else is taken as an array of string pointers, so a new
            // numeric type needs its own case before the default.
            switch (p.m_type) {
            case 1:
                cell->val = static_cast<const float*>(p.m_pValues)[v];
                cell->flags = 0;
                cell->kind = KIND_NUMBER;
                break;
            case 2:
                cell->v32 = static_cast<const int32_t*>(p.m_pValues)[v];
                cell->flags = 0;
                cell->kind = KIND_INT32;
                break;
            case 3:
                // A boolean value keeps its number in the double field, so any nonzero byte is
                // stored as 1.0.
                cell->val = static_cast<const uint8_t*>(p.m_pValues)[v] != 0 ? 1.0 : 0.0;
                cell->flags = 0;
                cell->kind = KIND_BOOL;
                break;
            default: {
                const char* t = static_cast<char* const*>(p.m_pValues)[v];
                // Single entries may be null and then show as an empty string.
                RValue_InitString(cell, t ? t : "");
                break;
            }
            }
        }
        Give(ps, "values", &values);
    }
    Give(s, "effectParams", &params);
    Give(layerInfo, "effectInfo", &value);
}

// The cells of a tilemap row by row: decoded from the run-length data when
// they still lie in the data image, else copied.
void AddTiles(CObjectBase* s, const CLayerTilemapElement* e) {
    const int64_t count = e->CellCount();
    RValue tiles;
    NewArray(&tiles);
    // Without cells or data the array stays empty, but the member is still added, so scripts can
    // rely on it once tiles were asked for.
    if (count > 0 && e->m_pTiles) {
        // Starts as zeros, so a cell that is not written afterwards reads as 0.
        std::vector<uint32_t> cells(static_cast<size_t>(count), 0);
        // The same pointer has two meanings: encoded bytes while it lies in the data image, plain
        // 32-bit cells otherwise. Copying the encoded form directly would give wrong cells and
        // could read beyond its end.
        if (e->CellsInImage()) {
            Layer_DecodeTilemapCells(reinterpret_cast<const uint8_t*>(e->m_pTiles), e->m_encodedLimit, cells.data(),
                                     count);
        } else {
            // The size is in bytes: 300 cells copy 1200.
            std::memcpy(cells.data(), e->m_pTiles, sizeof(uint32_t) * cells.size());
        }
        // Backwards for the same reason as the effect values, so that the highest index is written
        // first.
        for (int64_t i = count - 1; i >= 0; --i) RealAt(&tiles, static_cast<int32_t>(i), cells[static_cast<size_t>(i)]);
    }
    Give(s, "tiles", &tiles);
}

void AddElement(RValue* elements, int32_t index, const CLayerElementBase* element, bool tiles) {
    CObjectBase* s = StructAt(elements, index);
    // An unnamed element has no name member at all, unlike a layer, whose missing name shows as an
    // empty string.
    if (element->m_pName) Text(s, "name", element->m_pName);
    Num(s, "id", element->m_id);
    Num(s, "type", element->m_type);
    // The type tag is what justifies each static_cast below, so a case must cast to the class that
    // carries its tag.
    switch (element->m_type) {
    case LAYER_ELEMENT_BACKGROUND: {
        const CLayerBackgroundData* b = static_cast<const CLayerBackgroundElement*>(element)->m_pBackground;
        // Leaves a struct with only the common members when the background data is missing.
        if (!b) break;
        Flag(s, "visible", b->visible);
        Num(s, "sprite_index", b->spriteIndex);
        Flag(s, "htiled", b->htiled);
        Flag(s, "vtiled", b->vtiled);
        Num(s, "xscale", b->xscale);
        Num(s, "yscale", b->yscale);
        Flag(s, "stretch", b->stretch);
        // Made unsigned before it widens to double, so a value with the top bit set shows as
        // positive: the bits of -1 give 4294967295.
        Num(s, "blendColour", static_cast<uint32_t>(b->blend));
        Num(s, "blendAlpha", b->alpha);
        Num(s, "image_index", b->imageIndex);
        Num(s, "image_speed", b->imageSpeed);
        Num(s, "speed_type", b->speedType);
        break;
    }
    case LAYER_ELEMENT_INSTANCE:
        Num(s, "inst_id", static_cast<const CLayerInstanceElement*>(element)->m_instanceID);
        break;
    case LAYER_ELEMENT_SPRITE: {
        const auto* e = static_cast<const CLayerSpriteElement*>(element);
        Num(s, "sprite_index", e->m_spriteIndex);
        Num(s, "image_index", e->m_imageIndex);
        Num(s, "image_speed", e->m_imageSpeed);
        Num(s, "speed_type", e->m_speedType);
        Num(s, "image_xscale", e->m_imageScaleX);
        Num(s, "image_yscale", e->m_imageScaleY);
        Num(s, "image_angle", e->m_imageAngle);
        Num(s, "image_blend", e->m_imageBlend);
        Num(s, "image_alpha", e->m_imageAlpha);
        Num(s, "x", e->m_x);
        Num(s, "y", e->m_y);
        break;
    }
    case LAYER_ELEMENT_TILEMAP: {
        const auto* e = static_cast<const CLayerTilemapElement*>(element);
        Num(s, "x", e->m_x);
        Num(s, "y", e->m_y);
        Num(s, "width", e->m_mapWidth);
        Num(s, "height", e->m_mapHeight);
        Num(s, "data_mask", e->m_tiles_mask);
        Num(s, "tileset_index", e->m_backgroundIndex);
        // With the flag off the tiles member is absent, while the size, mask and tileset are still
        // given.
        if (tiles) AddTiles(s, e);
        break;
    }
    case LAYER_ELEMENT_PARTICLESYSTEM: {
        const auto* e = static_cast<const CLayerParticleSystemElement*>(element);
        Num(s, "x", e->m_x);
        Num(s, "y", e->m_y);
        Num(s, "ps", e->m_psIndex);
        Num(s, "xscale", e->m_xscale);
        Num(s, "yscale", e->m_yscale);
        Num(s, "angle", e->m_angle);
        Num(s, "blend", e->m_blend);
        Num(s, "alpha", e->m_alpha);
        break;
    }
    case LAYER_ELEMENT_TILE: {
        const auto* e = static_cast<const CLayerTileElement*>(element);
        Flag(s, "visible", e->m_visible);
        Num(s, "sprite_index", e->m_index);
        Num(s, "x", e->m_x);
        Num(s, "y", e->m_y);
        Num(s, "width", e->m_w);
        Num(s, "height", e->m_h);
        Num(s, "image_xscale", e->m_xscale);
        Num(s, "image_yscale", e->m_yscale);
        // Tiles have no angle to read here, so the member is a constant that gives them the same
        // image fields as sprites.
        Num(s, "image_angle", 0.0);
        Num(s, "image_blend", e->m_blend);
        Num(s, "image_alpha", e->m_alpha);
        Num(s, "xo", e->m_xo);
        Num(s, "yo", e->m_yo);
        break;
    }
    case LAYER_ELEMENT_SEQUENCE: {
        const auto* e = static_cast<const CLayerSequenceElement*>(element);
        Num(s, "seq_id", e->m_sequenceIndex);
        Num(s, "image_speed", e->m_speedScale);
        Num(s, "speedType", e->m_speedType);
        Num(s, "image_xscale", e->m_xscale);
        Num(s, "image_yscale", e->m_yscale);
        Num(s, "image_angle", e->m_angle);
        Num(s, "image_blend", e->m_blend);
        Num(s, "image_alpha", e->m_alpha);
        // The casts drop the fraction towards zero, so 12.7 shows as 12 and -12.7 as -12. The
        // sprite case passes its position on without such a cast.
        Num(s, "x", static_cast<int32_t>(e->m_x));
        Num(s, "y", static_cast<int32_t>(e->m_y));
        Num(s, "head_position", static_cast<int32_t>(e->m_headPosition));
        break;
    }
    // Unlisted types keep the id and type written above.
    default: break;
    }
}

void AddLayers(CObjectBase* info, const CRoom* room, bool elements, bool tiles) {
    RValue layers;
    NewArray(&layers);
    int32_t at = 0;
    for (const CLayer* layer = room->m_pFirstLayer; layer; layer = layer->m_pNext) {
        // The struct enters the array before it is filled, and the array follows the order of the
        // linked list.
        CObjectBase* s = StructAt(&layers, at++);
        Num(s, "id", layer->m_id);
        Text(s, "name", layer->m_pName);
        Num(s, "depth", layer->m_depth);
        Num(s, "xoffset", layer->m_xoffset);
        Num(s, "yoffset", layer->m_yoffset);
        Num(s, "hspeed", layer->m_hspeed);
        Num(s, "vspeed", layer->m_vspeed);
        Flag(s, "visible", layer->m_visible);
        // The layer holds scripts as values, and scripts see the function index instead, or -1
        // when the value is no method.
        Num(s, "beginScript", Callable(layer->m_beginScript));
        Num(s, "endScript", Callable(layer->m_endScript));
        Num(s, "effect", Callable(layer->m_effect));
        Flag(s, "effectEnabled", layer->m_effectEnabled);
        Flag(s, "effectToBeEnabled", layer->m_effectToBeEnabled);
        Num(s, "shaderID", layer->m_shaderID);
        // The effectInfo member exists only on layers that have initial effect data, so a script
        // must test for it.
        if (layer->m_pInitialEffectInfo) AddEffectInfo(s, layer->m_pInitialEffectInfo);
        // Ends the work on this layer only; its struct is already in the array and simply lacks an
        // elements member. A layer without elements gets an empty array instead when they are
        // wanted.
        if (!elements) continue;
        RValue list;
        NewArray(&list);
        int32_t n = 0;
        for (const CLayerElementBase* e = layer->m_pFirstElement; e; e = e->m_pNext) AddElement(&list, n++, e, tiles);
        Give(s, "elements", &list);
    }
    Give(info, "layers", &layers);
}

void AddInstances(CObjectBase* info, const CRoom* room) {
    RValue instances;
    NewArray(&instances);
    // Array index and record index are the same, so the order of the records is kept.
    for (int32_t i = 0; i < room->InstanceRecordCount(); ++i) {
        const uint8_t* r = room->InstanceRecord(i);
        CObjectBase* s = StructAt(&instances, i);
        Num(s, "x", I32At(r, RF::InstX));
        Num(s, "y", I32At(r, RF::InstY));
        const int32_t object = I32At(r, RF::InstObject);
        // A record naming no object shows the name a missing object has.
        Text(s, "object_index", Object_Exists(object) ? Object_GetName(object) : "<undefined>");
        Num(s, "id", I32At(r, RF::InstId));
        // Adds 100000 to a valid code index: 5 shows as 100005 and 0 as 100000, while any negative
        // index shows as -1.
        Num(s, "creation_code", CodeRef(I32At(r, RF::InstCreationCode)));
        Num(s, "pre_creation_code", CodeRef(I32At(r, RF::InstPreCreationCode)));
        // The scales are stored as floats. Read with the integer reader, a scale of 1.0 would show
        // as 1065353216.
        Num(s, "xscale", F32At(r, RF::InstXScale));
        Num(s, "yscale", F32At(r, RF::InstYScale));
        Num(s, "image_speed", F32At(r, RF::InstImageSpeed));
        Num(s, "image_index", I32At(r, RF::InstImageIndex));
        Num(s, "colour", static_cast<uint32_t>(I32At(r, RF::InstColour)));
        Num(s, "angle", F32At(r, RF::InstAngle));
    }
    Give(info, "instances", &instances);
}

void F_RoomGetInfo(RValue& result, CInstance*, CInstance*, int argc, Args args) {
    // The room is required and five flags may follow, so the shared check for an exact count does
    // not fit.
    if (argc < 1 || argc > 6) {
        RuntimeError_Printf("room_get_info() - wrong number of arguments");
        return;
    }
    CRoom* room = RoomArg(argc, args);
    // An empty table entry returns with the result still as the caller set it.
    if (!room) return;
    // A flag that was not passed counts as true. With three arguments, flags 1 and 2 are read and
    // 3 to 5 are on.
    const auto flag = [&](int index) { return argc <= index || QBGetBool(argc, args, index); };
    // The flags nest: elements matters only with layers, and tiles only with both. All of them are
    // read before the result is freed on the next line.
    const bool views = flag(1), instances = flag(2), layers = flag(3), elements = flag(4), tiles = flag(5);
    RValue_Free(&result);
    // The struct is put in the result at once, so the result holds it while the members are added.
    CObjectBase* info = NewStruct(&result);
    Num(info, "width", room->m_width);
    Num(info, "height", room->m_height);
    Flag(info, "persistent", room->m_persistent);
    Num(info, "colour", room->m_colour);
    // A room without creation code passes -1 on, which CodeRef leaves as -1.
    Num(info, "creationCode", CodeRef(room->m_pCreationCode ? room->m_pCreationCode->m_index : -1));
    Flag(info, "physicsWorld", room->m_physicsWorld);
    Num(info, "physicsGravityX", room->m_physicsGravityX);
    Num(info, "physicsGravityY", room->m_physicsGravityY);
    Num(info, "physicsPixToMeters", room->m_physicsPixToMeters);
    Flag(info, "enableViews", room->m_enableViews);
    Flag(info, "clearDisplayBuffer", room->m_clearDisplayBuffer);
    Flag(info, "clearViewportBackground", room->m_clearScreen);
    if (views) AddViews(info, room);
    if (layers) AddLayers(info, room, elements, tiles);
    if (instances) AddInstances(info, room);
}

}  // namespace

// The counts repeat those the functions check themselves. room_get_info is entered with -1 because
// it takes one to six arguments and checks the range in its own body.
void Function_ResourceRoom_Register() {
    RegisterBuiltinFunction("room_exists", &F_RoomExists, 1);
    RegisterBuiltinFunction("room_get_name", &F_RoomGetName, 1);
    RegisterBuiltinFunction("room_set_width", &F_RoomSetWidth, 2);
    RegisterBuiltinFunction("room_set_height", &F_RoomSetHeight, 2);
    RegisterBuiltinFunction("room_set_persistent", &F_RoomSetPersistent, 2);
    RegisterBuiltinFunction("room_set_background_colour", &F_RoomSetBackgroundColour, 3);
    // The second spelling shares the function above; the error text tells them apart through the
    // running built-in.
    RegisterBuiltinFunction("room_set_background_color", &F_RoomSetBackgroundColour, 3);
    RegisterBuiltinFunction("room_set_view_enabled", &F_RoomSetViewEnabled, 2);
    RegisterBuiltinFunction("room_set_viewport", &F_RoomSetViewport, 7);
    RegisterBuiltinFunction("room_get_viewport", &F_RoomGetViewport, 2);
    RegisterBuiltinFunction("room_get_camera", &F_RoomGetCamera, 2);
    RegisterBuiltinFunction("room_set_camera", &F_RoomSetCamera, 3);
    RegisterBuiltinFunction("room_add", &F_RoomAdd, 0);
    RegisterBuiltinFunction("room_duplicate", &F_RoomDuplicate, 1);
    RegisterBuiltinFunction("room_assign", &F_RoomAssign, 2);
    RegisterBuiltinFunction("room_instance_add", &F_RoomInstanceAdd, 4);
    RegisterBuiltinFunction("room_instance_clear", &F_RoomInstanceClear, 1);
    RegisterBuiltinFunction("room_get_info", &F_RoomGetInfo, -1);
}
