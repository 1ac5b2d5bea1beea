// The steps every layer and layer-element built-in shares: the preset
// result and the argument count, the room the built-ins act on, a layer
// argument (a name, or a layer reference or id) and an element argument (an
// element id, looked up through the room's cache and id table, of one kind).
#pragma once
#include "Base/Code_Value.h"
#include "Base/Function_Result.h"
#include "Layer/Layer_Types.h"

#include <cstdint>

class CInstance;
class CRoom;

using LayerBuiltin = void (*)(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);

namespace layerfn {

// Sets the result to the real preset; false after raising "<name>() - wrong
// number of arguments" when the count is not the wanted one.
bool Start(RValue& result, int argc, int wanted, const char* name, double preset = -1.0);
// The same with a message of the built-in's own.
bool StartWith(RValue& result, int argc, int wanted, const char* message, double preset = -1.0);
// A reference of the given type with the index.
void SetRef(RValue& result, int32_t type, int32_t index);
// The room the layer built-ins act on (null for none).
CRoom* Room();
// Argument `index` as a layer: a string names one (case-insensitive, from
// the lowest depth), anything else is a layer reference or id. Null when the
// room has none.
CLayer* LayerArg(CRoom* room, int argc, RValue* args, int index);
// Argument `index` as an element id; null when the room has no such element
// or it is of another kind (kind 0 takes any kind).
CLayerElementBase* ElementArg(CRoom* room, int argc, RValue* args, int index, int32_t kind);
template <typename T>
T* ElementOf(CRoom* room, int argc, RValue* args, int index, int32_t kind) {
    return static_cast<T*>(ElementArg(room, argc, args, index, kind));
}
// A setter of two arguments (element, value) on an element of one kind: the
// preset -1, the count, the look-up, then apply(element).
template <typename T, typename Apply>
void SetField(RValue& result, int argc, RValue* args, const char* name, int32_t kind, Apply apply) {
    if (!Start(result, argc, 2, name)) return;
    if (T* e = ElementOf<T>(Room(), argc, args, 0, kind)) apply(e);
}
// A getter of one argument: the preset -1, the count, then the second
// default, the look-up and read(element) as a real.
template <typename T, typename Read>
void GetField(RValue& result, int argc, RValue* args, const char* name, int32_t kind, double second, Read read) {
    if (!Start(result, argc, 1, name)) return;
    Result_SetReal(result, second);
    if (T* e = ElementOf<T>(Room(), argc, args, 0, kind)) Result_SetReal(result, read(e));
}
// The first element of the layer, in list order, with that id, or null.
CLayerElementBase* FindOnLayer(CLayer* layer, int32_t id);
// Removes the element of that id from the target room, and a dynamic layer
// it leaves empty (the element destroy built-ins; no kind check).
void DestroyElement(int argc, RValue* args);
// The number of frames of a sprite, 0 when it does not exist.
int32_t SpriteFrameCount(int32_t sprite);
// The frame wrapped into 0..count - 1; unchanged for no frames or a frame
// already in range.
float WrapFrame(float frame, int32_t count);

}  // namespace layerfn

// The built-ins of one family by name; the layer registrar enters them in
// its fixed order.
struct LayerBuiltinRow {
    const char* name;
    LayerBuiltin function;
};
struct LayerBuiltinFamily {
    const LayerBuiltinRow* rows;
    int32_t count;
};
LayerBuiltinFamily LayerGeneral_Rows();
LayerBuiltinFamily LayerBackground_Rows();
LayerBuiltinFamily LayerSprite_Rows();
LayerBuiltinFamily LayerTilemap_Rows();
LayerBuiltinFamily LayerTile_Rows();
LayerBuiltinFamily LayerSequence_Rows();
