// Pixels read back from what was drawn (screen capture to PNG, single
// pixels) and the texture and tile-set information built-ins.
//
// Sections: capture and read-back; textures.
#include "Function/Function_GraphicsBuiltins.h"

#include "Background/Background_Main.h"
#include "Code/Code_FunctionArgs.h"
#include "Code/Code_MainArray.h"
#include "Code/Code_MainConvert.h"
#include "Base/Code_Value.h"
#include "Base/VM_ExecError.h"
#include "Base/Function_Result.h"
#include "Graphics/Graphics_Surface.h"
#include "Graphics/Graphics_Texture.h"
#include "Graphics/Graphics_TextureEntry.h"
#include "Graphics/Graphics_View.h"
#include "Graphics/Graphics_Window.h"
#include "Graphics_API/CommonOpenGL/Graphics_FunctionsM.h"
#include "Graphics_API/JPEG_Main.h"
#include "MemoryManager.h"

#include <cstring>

// ---------------------------------------------------------------------------
// Capture and read-back

namespace {

const char* FormatName(int32_t format) {
    switch (format) {
    case SURFACE_RGBA8UNORM: return "surface_rgba8unorm";
    case SURFACE_R16FLOAT: return "surface_r16float";
    case SURFACE_R32FLOAT: return "surface_r32float";
    case SURFACE_RGBA4UNORM: return "surface_rgba4unorm";
    case SURFACE_R8UNORM: return "surface_r8unorm";
    case SURFACE_RG8UNORM: return "surface_rg8unorm";
    case SURFACE_RGBA16FLOAT: return "surface_rgba16float";
    case SURFACE_RGBA32FLOAT: return "surface_rgba32float";
    default: return "surface_unknown";
    }
}

// Reads the rectangle from the current target and writes it as a PNG with
// every pixel opaque; a target of another format raises the message.
void SaveRect(const char* name, int32_t x, int32_t y, int32_t w, int32_t h, const char* message) {
    int32_t format = SURFACE_RGBA8UNORM;
    uint8_t* pixels = GR_ReadBackBuffer(x, y, w, h, &format);
    if (pixels == nullptr) return;
    if (format != SURFACE_RGBA8UNORM) {
        MemoryManager::Free(pixels);
        RuntimeError_Printf(message, FormatName(format));
        return;
    }
    const int64_t count = static_cast<int64_t>(w) * h;
    for (int64_t i = 0; i < count; ++i) pixels[i * 4 + 3] = 0xFF;
    write_png_file(name, pixels, w, h);
    MemoryManager::Free(pixels);
}

// The pixel under a room position (through the view being drawn), whole
// (alpha included) or as an array of 4.
void GetPixelExt(RValue& result, int argc, RValue* args) {
    const float x = QBGetFloat(argc, args, 0), y = QBGetFloat(argc, args, 1);
    float px = 0.0f, py = 0.0f;
    View_RoomToWindow(g_ViewCurrent, &px, &py, x, y);
    if (!GR_GetPixel(static_cast<int32_t>(px), static_cast<int32_t>(py), &result)) return;
    if (KindOf(result) == KIND_NUMBER) Result_SetReal(result, static_cast<uint32_t>(static_cast<int64_t>(result.val)));
}

}  // namespace

void F_ScreenSave(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    const char* name = QBGetString(argc, args, 0);
    int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    GR_GetApplicationSurfaceRect(&x1, &y1, &x2, &y2);
    SaveRect(name, x1, y1, x2 - x1, y2 - y1, "screen_save() trying to save screen from surface with unsupported format %s");
}

void F_ScreenSavePart(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    const char* name = QBGetString(argc, args, 0);
    int32_t x = QBGetInt32(argc, args, 1), y = QBGetInt32(argc, args, 2);
    int32_t w = QBGetInt32(argc, args, 3), h = QBGetInt32(argc, args, 4);
    if (x < 0) {
        w += x;
        x = 0;
    }
    if (y < 0) {
        h += y;
        y = 0;
    }
    if (w > Window_GetWidth() - x) w = Window_GetWidth() - x;
    if (h > Window_GetHeight() - y) h = Window_GetHeight() - y;
    if (w < 1 || h < 1) return;
    SaveRect(name, x, y, w, h, "screen_save_part() trying to save screen from surface with unsupported format %s");
}

void F_DrawGetpixel(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    GetPixelExt(result, argc, args);
    if (KindOf(result) == KIND_NUMBER) {
        Result_SetReal(result, static_cast<uint32_t>(result.val) & 0xFFFFFFu);
    } else if (KindOf(result) == KIND_ARRAY) {
        double v[3];
        for (int i = 0; i < 3; ++i) v[i] = RValueArray_ElementPtr(&result, i)->val;
        RValue_CreateRealArray(&result, 3, v);
    }
}

void F_DrawGetpixelExt(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    GetPixelExt(result, argc, args);
}

// ---------------------------------------------------------------------------
// Textures

namespace {

// The cropped size over the full image's (1 for an image of no size).
double Share(int16_t cropped, int16_t full) { return full != 0 ? static_cast<double>(cropped) / full : 1.0; }

// [u0, v0, u1, v1, x offset, y offset, cropped / original width and height]
// of a page entry; the whole image for anything else.
void EntryUVs(RValue& result, const TPE* entry) {
    const TexturePage* page = entry != nullptr ? Texture_Get(entry->texture, false, false, false, true) : nullptr;
    if (page == nullptr || page->width <= 0 || page->height <= 0) {
        const double whole[8] = {0, 0, 1, 1, 0, 0, 1, 1};
        RValue_CreateRealArray(&result, 8, whole);
        return;
    }
    const double pw = page->width, ph = page->height;
    const double v[8] = {entry->x / pw,
                         entry->y / ph,
                         (entry->x + entry->width) / pw,
                         (entry->y + entry->height) / ph,
                         static_cast<double>(entry->xOffset),
                         static_cast<double>(entry->yOffset),
                         Share(entry->targetWidth, entry->frameWidth),
                         Share(entry->targetHeight, entry->frameHeight)};
    RValue_CreateRealArray(&result, 8, v);
}

// A texture argument, a number or a pointer (anything else raises the type
// error first).
const RValue* TextureArg(int argc, RValue* args, int index) {
    QBGetPtrOrInt(argc, args, index);
    return QBGetArgument(argc, args, index);
}

// A texture argument as a texture id: a plain id, or a known entry's page.
int32_t TextureIdArg(int argc, RValue* args, int index) {
    return TextureValue_Resolve(TextureArg(argc, args, index)).textureId;
}

}  // namespace

void F_TextureGetWidth(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    Result_SetReal(result, Texture_GetUExtent(TextureArg(argc, args, 0)));
}
void F_TextureGetHeight(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    Result_SetReal(result, Texture_GetVExtent(TextureArg(argc, args, 0)));
}

void F_TextureGetUvs(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    const TextureValue t = TextureValue_Resolve(TextureArg(argc, args, 0));
    EntryUVs(result, t.kind == TEXTURE_VALUE_ENTRY ? reinterpret_cast<const TPE*>(t.entry) : nullptr);
}

void F_TexturePreload(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    const int32_t id = TextureIdArg(argc, args, 0);
    if (id >= 0) Texture_Preload(id);
}

void F_TextureSetPriority(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    const int32_t id = TextureIdArg(argc, args, 0);
    QBGetInt32(argc, args, 1);
    if (id >= 0) Texture_SetPriority(id);
}

void F_TextureGlobalScale(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    const int32_t scale = QBGetInt32(argc, args, 0);
    if (scale <= 0 || (scale & (scale - 1)) != 0) {
        RuntimeError_Printf("texture global scale needs to be a positive power of 2 integer (i.e. 1, 2, 4, 8....)");
        return;
    }
    g_TextureScale = scale;
}

// The tile set's texture value (its entry, else its texture id) as a pointer.
void F_TilesetGetTexture(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    const CBackground* b = Background_Get(QBGetInt32(argc, args, 0));
    if (b == nullptr) {
        RuntimeError_Printf("Trying to get texture from non-existing background.");
        return;
    }
    RValue_Free(&result);
    result.v64 = 0;
    result.ptr = reinterpret_cast<void*>(b->GetTexture());
    result.flags = 0;
    result.kind = KIND_PTR;
}

void F_TilesetGetUvs(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    const CBackground* b = Background_Get(QBGetInt32(argc, args, 0));
    if (b == nullptr) {
        RuntimeError_Printf("Trying to get texture from non-existing background.");
        return;
    }
    EntryUVs(result, b->m_pEntry);
}
