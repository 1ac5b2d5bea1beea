// The nine-slice built-ins of the sprite area: fetching (and making) a
// sprite's nine-slice struct, attaching or detaching one, and making one.
#include "Code/Code_FunctionArgs.h"
#include "Code/Code_Function.h"
#include "Base/Code_Value.h"
#include "Base/VM_ExecError.h"
#include "Base/Debug_Console.h"
#include "Function/Function_Resource.h"
#include "Base/Function_Result.h"
#include "Sprite/Sprite_Class.h"
#include "Sprite/Sprite_NineSlice.h"

namespace {
// Hands a sprite's nine-slice struct to scripts and lets them replace or remove it. The getter and
// setter both resolve argument 0 through one logging lookup, while the maker touches no sprite and
// returns a nine-slice that belongs to none until the setter attaches it. Returned structs are
// written straight into the result, after its old value has been freed.
void SetObject(RValue& result, CObjectBase* object) {
    RValue_Free(&result);
    result.pObj = object;
    result.flags = 0;
    result.kind = KIND_OBJECT;
}

// The sprite of argument 0; logs when there is none.
CSprite* SpriteArg(int argc, RValue* args) {
    const int32_t index = QBGetRefValue(argc, args, 0, REFTYPE_SPRITE, 0);
    CSprite* sprite = Sprite_Data(index);
    if (sprite == nullptr) LogConsole.Output("Sprite id %d not found\n", index);
    return sprite;
}
}  // namespace

void F_SpriteGetNineSlice(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    if (argc != 1) {
        RuntimeError_Printf("Invalid number of arguments to sprite_get_nineslice() - should be 1 argument");
        return;
    }
    CSprite* sprite = SpriteArg(argc, args);
    if (sprite == nullptr) {
        Result_SetReal(result, -1);
        return;
    }
    // Reading can change the sprite: without a nine-slice it gets a new one here, so the script
    // receives the struct the sprite holds and not a loose copy.
    if (sprite->m_pNineSlice == nullptr) sprite->SetNineSlice(new NineSlice());
    SetObject(result, sprite->m_pNineSlice);
}

void F_SpriteSetNineSlice(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    if (argc != 2) {
        RuntimeError_Printf("Invalid number of arguments passed to sprite_set_nineslice() - should be 2 arguments");
        return;
    }
    // Set before the lookup, so each path from here on answers -1, success included.
    Result_SetReal(result, -1);
    CSprite* sprite = SpriteArg(argc, args);
    if (sprite == nullptr) return;
    const RValue& value = args[1];
    // An object of another kind skips the -1 test and falls through to the log line.
    if (KindOf(value) == KIND_OBJECT) {
        if (value.pObj != nullptr && value.pObj->m_objectKind == OBJECT_KIND_NINESLICE) {
            sprite->SetNineSlice(static_cast<NineSlice*>(value.pObj));
            return;
        }
    } else if (QBGetInt32(argc, args, 1) == -1) {
        sprite->SetNineSlice(nullptr);
        return;
    }
    LogConsole.Output("Invalid second argument passed to sprite_set_nineslice() - should be a nineslice object\n");
}

void F_SpriteNineSliceCreate(RValue& result, CInstance*, CInstance*, int, RValue*) {
    SetObject(result, new NineSlice());
}
