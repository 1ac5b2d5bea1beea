// Reading sprite arguments and writing sprite results for the sprite
// built-ins. Three readings: quiet (no message, no range check), typed (a
// wrong kind is refused with a message, any index passes) and strict (also
// an index naming no sprite is refused with a message).
#pragma once
#include "Code/Code_Function.h"
#include "Code/Code_FunctionArgs.h"
#include "Base/Code_Value.h"
#include "Sprite/Sprite_Class.h"

#include <cstdint>

enum class SpriteArgMode { Quiet, Typed, Strict };

inline int32_t SpriteArg(int argc, const RValue* args, int index, SpriteArgMode mode) {
    switch (mode) {
    case SpriteArgMode::Quiet:
        return QBGetRef(argc, args, index, REFTYPE_SPRITE, Sprite_TableSize(), nullptr, 1, 1);
    case SpriteArgMode::Typed:
        return QBGetRef(argc, args, index, REFTYPE_SPRITE, Sprite_TableSize(), nullptr, 1, 0);
    case SpriteArgMode::Strict:
        break;
    }
    return QBGetRef(argc, args, index, REFTYPE_SPRITE, Sprite_TableSize(),
                    reinterpret_cast<const void* const*>(Sprite_Slots()), 0, 0);
}

// A sprite reference (index -1 included) as the result.
inline void Result_SetSprite(RValue& result, int32_t index) {
    RValue_Free(&result);
    result.v64 = RefType_Encode(REFTYPE_SPRITE, static_cast<uint32_t>(index));
    result.flags = 0;
    result.kind = KIND_REF;
}
