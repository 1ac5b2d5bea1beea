// The surface built-ins: creating, querying, resizing and freeing surfaces,
// making them the target, drawing them, saving them as PNG files, reading
// single pixels and copying between them. The drawing registrar enters them.
#include "Function/Function_Surface.h"

#include "Code/Code_Function.h"
#include "Code/Code_FunctionArgs.h"
#include "Code/Code_MainArray.h"
#include "Code/Code_MainConvert.h"
#include "Base/Code_Value.h"
#include "Base/VM_ExecError.h"
#include "Graphics/Graphics_Draw.h"
#include "Base/Function_Result.h"
#include "Graphics/Graphics_Surface.h"
#include "Graphics/Graphics_Texture.h"
#include "Graphics_API/CommonOpenGL/Graphics_FunctionsM.h"
#include "Graphics_API/CommonOpenGL/TexturesM.h"
#include "Graphics_API/JPEG_Main.h"
#include "MemoryManager.h"
#include "Room/Room_Types.h"
#include "Base/Run_Main.h"
#include "Debug/Debug_Link.h"
#include "Base/GameFile.h"

namespace {

// Shared by Exists and Copy. It is passed as the argument of a "%s" format and never as the format
// itself.
constexpr char kMissing[] = "Trying to use non-existing surface.";

// The id that comes back need not name a living surface. Callers test it with Exists or
// Surface_Exists, or leave that to the function they pass it to, and F_SurfaceFree also allows for
// a negative one.
int32_t SurfaceArg(int argc, RValue* args, int index) {
    return QBGetRefChecked(argc, args, index, REFTYPE_SURFACE, nullptr, 1, 0);
}

// Turns a plain id into a typed surface reference. The id is cast to 32 unsigned bits before
// encoding, so -1 goes in as 0xFFFFFFFF and does not spread its sign into the upper half of v64.
void SetSurfaceRef(RValue& result, int32_t id) {
    // The old value must be released while kind and payload still describe it; once v64 is
    // overwritten, whatever it held can no longer be reached.
    RValue_Free(&result);
    result.v64 = RefType_Encode(REFTYPE_SURFACE, static_cast<uint32_t>(id));
    result.flags = 0;
    result.kind = KIND_REF;
}

// The debugger's message list gets surface traffic unless the header turns it off.
bool PostMessages() { return g_pGEN8 != nullptr && g_pGEN8[0] == 0; }

// The existence test the drawing forms share; false after the message.
bool Exists(int32_t id) {
    if (Surface_Exists(id)) return true;
    // The message goes through "%s", so a percent sign in the text could never be read as a
    // format.
    RuntimeError_Printf("%s", kMissing);
    return false;
}

// Script colours arrive as signed integers, and the cast keeps the bit pattern: -1 becomes
// 0xFFFFFFFF.
uint32_t Colour(int argc, RValue* args, int index) { return static_cast<uint32_t>(QBGetInt32(argc, args, index)); }

// Writes a rectangle of a surface as a PNG file.
void Save(int32_t id, const char* name, int32_t x, int32_t y, int32_t w, int32_t h, const char* message) {
    // Existence is tested before the rectangle is looked at, so a caller may pass a width and
    // height measured on an id that names nothing.
    if (!Exists(id)) return;
    GPUTexture* t = Surface_GetGPUTexture(id);
    if (!t) return;
    // write_png_file is given bytes and a size but no pixel format, so only this one layout is let
    // through. The message parameter is itself a format string and must hold two %s: first the
    // format found, then the one required.
    if (t->format != SURFACE_RGBA8UNORM) {
        RuntimeError_Printf(message, Surface_GetFormatName(t->format), "surface_rgba8unorm");
        return;
    }
    // An empty or negative rectangle writes no file and gives no message.
    if (w < 1 || h < 1) return;
    uint8_t* pixels = GR_Surface_ReadPixels(t, x, y, w, h);
    if (!pixels) return;
    write_png_file(name, pixels, w, h);
    // The pixel buffer belongs to this function once it is returned, and it goes back through
    // MemoryManager, not free or delete.
    MemoryManager::Free(pixels);
}

// Copies a w by h rectangle at left, top of the source to x, y of the destination. The destination
// is made target 0 for the duration, and the render states and target are put back in the reverse
// order of their setup.
void Copy(int32_t destination, int32_t x, int32_t y, int32_t source, int32_t left, int32_t top, int32_t w,
          int32_t h) {
    if (!Surface_Exists(destination) || !Surface_Exists(source)) {
        RuntimeError_Printf("%s", kMissing);
        return;
    }
    // A refused target leaves before SaveState, so there is nothing to undo. Any return added
    // below this point has to restore the states and reset the target first.
    if (!Surface_SetTarget(0, destination)) return;
    g_RenderStates.SaveState();
    // With blending or depth testing left on, a copy that draws could mix source pixels with the
    // destination or drop some of them. Flush puts both changes into effect before the copy
    // starts.
    g_RenderStates.SetRenderState(RS_BLENDENABLE, 0);
    g_RenderStates.SetRenderState(RS_ZTESTENABLE, 0);
    g_RenderStates.Flush();
    GR_Surface_Copy(Surface_GetGPUTexture(destination), x, y, Surface_GetGPUTexture(source), left, top, w, h);
    g_RenderStates.RestoreState(false);
    Surface_ResetTarget();
}

}  // namespace

void F_SurfaceCreate(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    // Every refusal below returns this 0; a surface reference replaces it only once creation has
    // been tried.
    Result_SetReal(result, 0.0);
    const int32_t w = QBGetInt32(argc, args, 0), h = QBGetInt32(argc, args, 1);
    if (w <= 0 || h <= 0) {
        RuntimeError_Printf("Can't create a surface with either a width or height with a value less than or equal to zero");
        return;
    }
    // Used when the script passes two arguments. A third argument must pass two tests: that the
    // number is a known format, then that this platform supports it. Each has its own message.
    int32_t format = SURFACE_RGBA8UNORM;
    if (argc > 2) {
        format = QBGetInt32(argc, args, 2);
        if (!Surface_IsFormatValid(format)) {
            RuntimeError_Printf("Surface can't be created with format %d\n", format);
            return;
        }
        if (!Texture_IsFormatSupported(format)) {
            RuntimeError_Printf("Platform doesn't support surface created with format %d\n", format);
            return;
        }
    }
    const int32_t id = Surface_Create(w, h, -1, format);
    SetSurfaceRef(result, id);
    if (PostMessages()) Debug_PostMessage(4, "Create %ix%i surface (id %i)", w, h, id);
}

// Reads none of its arguments: each call gives the message and returns -1.
void F_SurfaceCreateExt(RValue& result, CInstance*, CInstance*, int, RValue*) {
    Result_SetReal(result, -1.0);
    RuntimeError_Printf("surface_create_ext() not supported");
}

void F_SurfaceFormatIsSupported(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    const int32_t format = QBGetInt32(argc, args, 0);
    // The validity test comes first, so Texture_IsFormatSupported is asked only about known format
    // numbers.
    Result_SetReal(result, Surface_IsFormatValid(format) && Texture_IsFormatSupported(format) ? 1.0 : 0.0);
}

void F_SurfaceGetFormat(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    // There is no existence test or message here; for an id without a surface the script gets
    // whatever number Surface_GetFormat returns.
    Result_SetReal(result, Surface_GetFormat(SurfaceArg(argc, args, 0)));
}

void F_SurfaceResize(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    Result_SetReal(result, 0.0);
    const int32_t id = SurfaceArg(argc, args, 0);
    const int32_t w = QBGetInt32(argc, args, 1), h = QBGetInt32(argc, args, 2);
    // Both ends are allowed: 1 and 8192 pass, 0 and 8193 are refused. The test stands above the
    // application surface branch, so it covers delayed resizes too.
    if (w < 1 || w > 8192 || h < 1 || h > 8192) {
        RuntimeError_Printf("Invalid surface dimensions");
        return;
    }
    // This branch must stay above the existence test, because a request may come before the
    // application surface has been made.
    if (id == g_ApplicationSurface.id) {
        // The room draw applies it before the next frame is drawn, after
        // making the surface when it does not exist yet (the first room's
        // events run before its first draw).
        g_ApplicationSurface.pendingResize = true;
        // Only the latest request is kept: asking for 640 by 480 and then 800 by 600 before the
        // room draw leaves 800 by 600. The 1 returned means the request was stored, not that the
        // size has changed yet.
        g_ApplicationSurface.pendingWidth = w;
        g_ApplicationSurface.pendingHeight = h;
        Result_SetReal(result, 1.0);
        return;
    }
    if (!Surface_Exists(id)) {
        RuntimeError_Printf("Surface does not exist");
        return;
    }
    // When the resize fails, the result stays at the 0 set on entry and no debugger message is
    // posted.
    if (Surface_Resize(id, w, h)) {
        Result_SetReal(result, 1.0);
        if (PostMessages()) Debug_PostMessage(4, "Resize surface to %ix%i (id %i)", w, h, id);
    }
}

void F_SurfaceFree(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    const int32_t id = SurfaceArg(argc, args, 0);
    // A negative id is ignored without a message.
    if (id < 0) return;
    // A surface still set as a target would leave the target stack pointing at something freed, so
    // the script has to reset the target first.
    if (Surface_IsInUse(id)) {
        RuntimeError_Printf(
            "Surface in use via surface_set_target(). It can not be freed until it has been removed from the surface stack.");
        return;
    }
    Surface_Free(id, false);
    if (PostMessages()) Debug_PostMessage(4, "Free surface (id %i)", id);
}

void F_SurfaceExists(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    Result_SetReal(result, Surface_Exists(SurfaceArg(argc, args, 0)) ? 1.0 : 0.0);
}

void F_SurfaceGetWidth(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    Result_SetReal(result, Surface_GetWidth(SurfaceArg(argc, args, 0)));
}

void F_SurfaceGetHeight(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    Result_SetReal(result, Surface_GetHeight(SurfaceArg(argc, args, 0)));
}

// The texture value is returned as a 64-bit integer and not through Result_SetReal, because a
// double holds whole numbers exactly only up to 2 to the power 53.
void F_SurfaceGetTexture(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    RValue_Free(&result);
    result.v64 = Surface_GetTexture(SurfaceArg(argc, args, 0));
    result.flags = 0;
    result.kind = KIND_INT64;
}

void F_SurfaceGetTarget(RValue& result, CInstance*, CInstance*, int, RValue*) {
    SetSurfaceRef(result, Surface_GetTarget());
}

// Works on target slot 0, and the script sees 1 or 0 for success. The surface then counts as in
// use, and F_SurfaceFree refuses it until the target is reset.
void F_SurfaceSetTarget(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    Result_SetReal(result, Surface_SetTarget(0, SurfaceArg(argc, args, 0)) ? 1.0 : 0.0);
}

void F_SurfaceGetTargetExt(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    SetSurfaceRef(result, Surface_GetTargetExt(QBGetInt32(argc, args, 0)));
}

// Here the slot comes first and the surface second, so the surface is argument 1 and not 0 as in
// the plain form.
void F_SurfaceSetTargetExt(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    Result_SetReal(result, Surface_SetTarget(QBGetInt32(argc, args, 0), SurfaceArg(argc, args, 1)) ? 1.0 : 0.0);
}

void F_SurfaceResetTarget(RValue& result, CInstance*, CInstance*, int, RValue*) {
    Result_SetReal(result, Surface_ResetTarget() ? 1.0 : 0.0);
}

void F_SurfaceDepthDisable(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    // The flag is stored the other way round: the script says "disable", the global says
    // "enabled". F_SurfaceGetDepthDisable turns it back.
    g_SurfaceDepthEnabled = !QBGetBool(argc, args, 0);
}

void F_SurfaceGetDepthDisable(RValue& result, CInstance*, CInstance*, int, RValue*) {
    Result_SetReal(result, g_SurfaceDepthEnabled ? 0.0 : 1.0);
}

void F_DrawSurface(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    const int32_t id = SurfaceArg(argc, args, 0);
    if (Exists(id)) Surface_Draw(id, QBGetFloat(argc, args, 1), QBGetFloat(argc, args, 2));
}

void F_DrawSurfaceExt(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    const int32_t id = SurfaceArg(argc, args, 0);
    if (!Exists(id)) return;
    // Script order and call order differ: the colour is script argument 6 but goes second, and
    // argument 7 goes last.
    Surface_DrawExt(id, Colour(argc, args, 6), QBGetFloat(argc, args, 1), QBGetFloat(argc, args, 2),
                    QBGetFloat(argc, args, 3), QBGetFloat(argc, args, 4), QBGetFloat(argc, args, 5),
                    QBGetFloat(argc, args, 7));
}

void F_DrawSurfaceStretched(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    const int32_t id = SurfaceArg(argc, args, 0);
    if (!Exists(id)) return;
    // The short form fills in white, which leaves the surface's colours untinted, and the current
    // draw alpha, where the Ext form reads arguments 5 and 6.
    Surface_DrawStretched(id, 0xFFFFFF, QBGetFloat(argc, args, 1), QBGetFloat(argc, args, 2), QBGetFloat(argc, args, 3),
                          QBGetFloat(argc, args, 4), GR_Draw_GetAlpha());
}

void F_DrawSurfaceStretchedExt(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    const int32_t id = SurfaceArg(argc, args, 0);
    if (!Exists(id)) return;
    Surface_DrawStretched(id, Colour(argc, args, 5), QBGetFloat(argc, args, 1), QBGetFloat(argc, args, 2),
                          QBGetFloat(argc, args, 3), QBGetFloat(argc, args, 4), QBGetFloat(argc, args, 6));
}

void F_DrawSurfacePart(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    // Arguments 1 to 6 are passed on in script order. The scales are fixed at 1, and white and the
    // current draw alpha stand in for what the Ext form takes from the script.
    Surface_DrawPart(SurfaceArg(argc, args, 0), 0xFFFFFF, QBGetFloat(argc, args, 1), QBGetFloat(argc, args, 2),
                     QBGetFloat(argc, args, 3), QBGetFloat(argc, args, 4), QBGetFloat(argc, args, 5),
                     QBGetFloat(argc, args, 6), 1.0f, 1.0f, GR_Draw_GetAlpha());
}

void F_DrawSurfacePartExt(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    // Scales come from arguments 7 and 8, the colour from 9 and the alpha from 10.
    Surface_DrawPart(SurfaceArg(argc, args, 0), Colour(argc, args, 9), QBGetFloat(argc, args, 1),
                     QBGetFloat(argc, args, 2), QBGetFloat(argc, args, 3), QBGetFloat(argc, args, 4),
                     QBGetFloat(argc, args, 5), QBGetFloat(argc, args, 6), QBGetFloat(argc, args, 7),
                     QBGetFloat(argc, args, 8), QBGetFloat(argc, args, 10));
}

void F_DrawSurfaceGeneral(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    const int32_t id = SurfaceArg(argc, args, 0);
    if (!Exists(id)) return;
    // Expects fifteen arguments, 0 to 14. The four colours sit at 10 to 13 in the script's order
    // but are passed ahead of the numbers from 1 to 9.
    Surface_DrawGeneral(id, Colour(argc, args, 10), Colour(argc, args, 11), Colour(argc, args, 12),
                        Colour(argc, args, 13), QBGetFloat(argc, args, 1), QBGetFloat(argc, args, 2),
                        QBGetFloat(argc, args, 3), QBGetFloat(argc, args, 4), QBGetFloat(argc, args, 5),
                        QBGetFloat(argc, args, 6), QBGetFloat(argc, args, 7), QBGetFloat(argc, args, 8),
                        QBGetFloat(argc, args, 9), QBGetFloat(argc, args, 14));
}

namespace {
void DrawTiled(int32_t id, uint32_t colour, float x, float y, float xscale, float yscale, float alpha) {
    // The tiled area is the current room, from 0, 0 to its width and height, so nothing is drawn
    // while there is no room. The surface is tested first, and a missing one is reported even
    // then.
    if (!Exists(id) || !Run_Room) return;
    Surface_DrawTiled(id, colour, x, y, xscale, yscale, alpha, 0.0f, 0.0f, static_cast<float>(Run_Room->m_width),
                      static_cast<float>(Run_Room->m_height));
}
}  // namespace

void F_DrawSurfaceTiled(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    DrawTiled(SurfaceArg(argc, args, 0), 0xFFFFFF, QBGetFloat(argc, args, 1), QBGetFloat(argc, args, 2), 1.0f, 1.0f,
              GR_Draw_GetAlpha());
}

void F_DrawSurfaceTiledExt(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    DrawTiled(SurfaceArg(argc, args, 0), Colour(argc, args, 5), QBGetFloat(argc, args, 1), QBGetFloat(argc, args, 2),
              QBGetFloat(argc, args, 3), QBGetFloat(argc, args, 4), QBGetFloat(argc, args, 6));
}

void F_SurfaceSave(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    const int32_t id = SurfaceArg(argc, args, 0);
    // The size is queried before Save tests the id; Save returns on a missing surface without
    // using it.
    Save(id, QBGetString(argc, args, 1), 0, 0, Surface_GetWidth(id), Surface_GetHeight(id),
         "F_SurfaceSave: surface format is %s but must be %s");
}

void F_SurfaceSavePart(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    Save(SurfaceArg(argc, args, 0), QBGetString(argc, args, 1), QBGetInt32(argc, args, 2), QBGetInt32(argc, args, 3),
         QBGetInt32(argc, args, 4), QBGetInt32(argc, args, 5), "F_SurfaceSavePart: surface format is %s but must be %s");
}

void F_SurfaceGetPixelExt(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    // The result stays 0 when the surface or its texture is missing or the read returns nothing.
    Result_SetReal(result, 0.0);
    const int32_t id = SurfaceArg(argc, args, 0);
    if (!Exists(id)) return;
    GPUTexture* t = Surface_GetGPUTexture(id);
    if (!t) return;
    // Reads a 1 by 1 rectangle into a buffer this function has to free. PixelToValue turns it into
    // a script value according to the surface's format, and a negative return means it has no
    // conversion for that format.
    uint8_t* pixel = GR_Surface_ReadPixels(t, QBGetInt32(argc, args, 1), QBGetInt32(argc, args, 2), 1, 1);
    if (!pixel) return;
    const int32_t converted = PixelToValue(&result, pixel, t->format);
    MemoryManager::Free(pixel);
    if (converted < 0)
        RuntimeError_Printf("F_SurfaceGetPixelExt trying to get pixel from surface with unsupported format %s",
                            Surface_GetFormatName(t->format));
}

void F_SurfaceGetPixel(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args) {
    // Does the whole read through the Ext form, messages included, and then trims the alpha from
    // what it left in result.
    F_SurfaceGetPixelExt(result, self, other, argc, args);
    if (KindOf(result) == KIND_NUMBER) {
        // Keeps the low 24 bits: 4281558732, or 0xFF3366CC, becomes 0x3366CC. The step through
        // int64_t matters because such a value is too large for a signed 32-bit integer. The 0 of
        // a failed read stays 0.
        Result_SetReal(result, static_cast<double>(static_cast<uint32_t>(static_cast<int64_t>(result.val)) & 0xFFFFFFu));
    } else if (KindOf(result) == KIND_ARRAY && result.pArray && result.pArray->m_length > 3) {
        // Keep red, green and blue.
        double rgb[3];
        // The values are copied out first because the array they come from is held by result,
        // which the next call rebuilds. An array of three or fewer elements is left as it is.
        for (int32_t i = 0; i < 3; ++i) rgb[i] = RValue_ToReal(&result.pArray->m_pArray[i]);
        RValue_CreateRealArray(&result, 3, rgb);
    }
}

void F_SurfaceCopy(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    // The source is argument 3 but is read first, since its width and height set the size of the
    // copy. Copy tests both ids before using that size.
    const int32_t source = SurfaceArg(argc, args, 3);
    Copy(SurfaceArg(argc, args, 0), QBGetInt32(argc, args, 1), QBGetInt32(argc, args, 2), source, 0, 0,
         Surface_GetWidth(source), Surface_GetHeight(source));
}

void F_SurfaceCopyPart(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    // Script order is destination, x, y, source, left, top, width, height, the same as Copy's
    // parameters.
    Copy(SurfaceArg(argc, args, 0), QBGetInt32(argc, args, 1), QBGetInt32(argc, args, 2), SurfaceArg(argc, args, 3),
         QBGetInt32(argc, args, 4), QBGetInt32(argc, args, 5), QBGetInt32(argc, args, 6), QBGetInt32(argc, args, 7));
}

// Sets target 0 as F_SurfaceSetTarget does, for native callers that hold a plain id. Success or
// failure is not passed back.
void surface_set_target_Direct(int32_t id) { Surface_SetTarget(0, id); }
