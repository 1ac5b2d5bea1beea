// The placeholder image of a sprite whose picture is not there (a failed
// download, a player's avatar): a filled circle in the draw colour.
#include "Sprite/Sprite_Class.h"

#include "Graphics/Graphics_Draw.h"
#include "Graphics/Graphics_Bitmap32.h"
#include "Graphics/Graphics_Surface.h"
#include "Platform/TBitmap.h"

namespace {
constexpr int32_t kPlaceholderSize = 64;
constexpr int32_t kSurfaceRgba8 = 6;
}  // namespace

int32_t Sprite_FillPlaceholder(int32_t index) {
    CSprite* sprite = Sprite_Data(index);
    if (sprite == nullptr) return -1;
    const int32_t surface = Surface_Create(kPlaceholderSize, kPlaceholderSize, -1, kSurfaceRgba8);
    if (surface < 0) return -1;
    if (!Surface_SetTarget(0, surface)) {
        Surface_Free(surface, false);
        return -1;
    }
    const float r = kPlaceholderSize / 2.0f;
    const uint32_t colour = GR_Draw_GetColour();
    GR_Draw_Ellipse(0.0f, 0.0f, 2.0f * r, 2.0f * r, colour, colour, false);
    CBitmap32* bitmap = GR_Surface_Screenshot_Part(surface, 0, 0, kPlaceholderSize, kPlaceholderSize);
    Surface_ResetTarget();
    if (bitmap != nullptr) {
        TBitmap* image = bitmap->ToTBitmap();
        delete bitmap;
        if (image != nullptr) {
            sprite->CreateFromSurface(image, SPRITE_COLLISION_PRECISE, true, true, false, 0, 0, false);
            delete image;
        }
    }
    Surface_Free(surface, false);
    return index;
}
