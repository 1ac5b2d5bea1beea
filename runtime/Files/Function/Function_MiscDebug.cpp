// The external-call, debug-overlay and GIF capture built-ins of the
// miscellaneous area. Sections: external calls, the debug overlay's switches,
// GIF capture.
#include "Function/Function_MiscSystem.h"

#include "Buffer/Buffer_Manager.h"
#include "Code/Code_Function.h"
#include "Code/Code_FunctionArgs.h"
#include "Code/Code_MainConvert.h"
#include "Base/Code_Value.h"
#include "Base/VM_ExecError.h"
#include "Base/Debug_Console.h"
#include "Debug/Debug_Overlay.h"
#include "Extension/Extension_Main.h"
#include "Base/Function_Result.h"
#include "Graphics/Graphics_Gif.h"
#include "Base/GameFile.h"

#include <algorithm>

// ---------------------------------------------------------------------------
// External calls

namespace {

// Both the limit checked in F_ExternalDefine and the size of its local array, so the two cannot
// drift apart. The error text spells out 16 by hand and has to be changed with it.
constexpr int32_t kExternalMaxArguments = 16;
constexpr int32_t kExternalTypeString = 1;

}  // namespace

// Arguments 0 to 4 are two strings, an integer, the result type and the parameter count; one type
// code per parameter follows from argument 5. The result is -1 from the start, so each early
// return leaves that answer.
void F_ExternalDefine(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    Result_SetReal(result, -1);
    // The first test guarantees that argument 4 exists before it is read. Two parameters need
    // exactly 7 arguments; and as argc is at least 5 here, a count that passes cannot be negative.
    if (argc <= 4 || argc != QBGetInt32(argc, args, 4) + 5) {
        RuntimeError_Printf("Wrong number of arguments to external_define()");
        return;
    }
    const int32_t count = QBGetInt32(argc, args, 4);
    // Has to come before the loop, which writes one entry per parameter into a fixed array.
    if (count > kExternalMaxArguments) {
        RuntimeError_Printf("DLL functions can have at most 16 arguments");
        return;
    }
    int32_t strings[kExternalMaxArguments] = {};
    for (int32_t i = 0; i < count; ++i) {
        const int32_t type = QBGetInt32(argc, args, 5 + i);
        // With five or more parameters any nonzero type is refused, not just the string code. With
        // four or fewer, a code other than 1 is accepted and marked as not a string.
        if (count > 4 && type != 0) {
            RuntimeError_Printf("DLL functions with more than 4 arguments cannot have string arguments");
            return;
        }
        strings[i] = type == kExternalTypeString ? 1 : 0;
    }
    // No native library loads on this platform, so the bridge answers -1.
    const int32_t id = Extension_DefineInLibrary(QBGetString(argc, args, 0), QBGetString(argc, args, 1),
                                                 QBGetInt32(argc, args, 2), count, strings,
                                                 QBGetInt32(argc, args, 3) == kExternalTypeString ? 1 : 0);
    if (id == -1) {
        RuntimeError_Printf("Error defining an external function.");
        return;
    }
    Result_SetReal(result, id);
}

// A failed definition answers -1, so a script may pass that id straight in and get -1 back. The id
// is argument 0 and is stripped: a call with 4 arguments hands on 3, starting at args + 1, and a
// call with the id alone hands on a null list.
void F_ExternalCall(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args) {
    const int32_t id = QBGetInt32(argc, args, 0);
    if (id < 0) {
        Result_SetReal(result, -1);
        return;
    }
    Extension_CallFunction(self, other, id, argc - 1, argc > 1 ? args + 1 : nullptr, &result);
}

void F_ExternalFree(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    Extension_FreeLibrary(QBGetString(argc, args, 0));
}

// ---------------------------------------------------------------------------
// The debug overlay's switches

namespace {

// Bits of the visibility and collapsed words.
constexpr uint32_t kShown = 0x40000000u;
// Each window has its own bit beside the common shown bit: the overlay sets 0x40000002 in the
// flags word, the log 0x40000004.
constexpr uint32_t kWindowOverlay = 0x2u;
constexpr uint32_t kWindowLog = 0x4u;

// The index is tested first so that args is not read past its end. An explicit undefined counts as
// left out, which lets a script skip an argument and still give a later one.
bool Given(int argc, RValue* args, int index) {
    return index < argc && KindOf(args[index]) != KIND_UNDEFINED;
}

}  // namespace

// The switches are the overlay's own: its flags word (the runner's debug
// flags), its collapsed bits, scale and alpha.
void DebugOverlaySwitches_Show(const bool* enable, const bool* minimised, const double* scale, const double* alpha) {
    // A null pointer means "leave this setting as it is", so the four settings can be changed
    // independently.
    if (enable) {
        if (*enable) {
            // Enabling also sets the collapsed bits. That is why the minimised switch is handled
            // afterwards: enable true with minimised false ends with the overlay's collapsed bit
            // cleared, and the reverse order would leave it set.
            g_RuntimeDebugFlags |= kShown | kWindowOverlay;
            DebugOverlay_CollapsedFlags |= kShown | kWindowOverlay;
        } else {
            // Only the shown bit goes; the window bits stay and count again once something sets
            // the shown bit.
            g_RuntimeDebugFlags &= ~kShown;
        }
    }
    if (minimised) {
        if (*minimised)
            DebugOverlay_CollapsedFlags |= kShown | kWindowOverlay;
        else
            DebugOverlay_CollapsedFlags &= ~kWindowOverlay;
    }
    // Scale is held to 0.5 to 4 and alpha to 0 to 1: a scale of 0 becomes 0.5 and one of 10
    // becomes 4.
    if (scale) DebugOverlay_Scale = static_cast<float>(*scale <= 0.5 ? 0.5 : std::min(*scale, 4.0));
    if (alpha) DebugOverlay_Alpha = static_cast<float>(std::clamp(*alpha, 0.0, 1.0));
}

// The log shares the shown bit with the overlay, so either direction also changes what
// DebugOverlaySwitches_IsShown answers.
void DebugOverlaySwitches_ShowLog(bool enable) {
    if (enable)
        g_RuntimeDebugFlags |= kShown | kWindowLog;
    else
        g_RuntimeDebugFlags &= ~(kShown | kWindowLog);
}

// Tests the common bit alone, so it is also true when just the log was opened.
bool DebugOverlaySwitches_IsShown() { return (g_RuntimeDebugFlags & kShown) != 0; }

// The three pointers are written unchecked and must not be null.
void DebugOverlaySwitches_Get(uint32_t* collapsed, float* scale, float* alpha) {
    *collapsed = DebugOverlay_CollapsedFlags;
    *scale = DebugOverlay_Scale;
    *alpha = DebugOverlay_Alpha;
}

// Values are read into locals and passed by address just where the argument was given, so a call
// without arguments changes nothing.
void F_ShowDebugOverlay(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    bool enable = false, minimised = false;
    double scale = 0, alpha = 0;
    if (Given(argc, args, 0)) enable = QBGetBool(argc, args, 0);
    if (Given(argc, args, 1)) minimised = QBGetBool(argc, args, 1);
    if (Given(argc, args, 2)) scale = QBGetReal(argc, args, 2);
    if (Given(argc, args, 3)) alpha = QBGetReal(argc, args, 3);
    DebugOverlaySwitches_Show(Given(argc, args, 0) ? &enable : nullptr, Given(argc, args, 1) ? &minimised : nullptr,
                      Given(argc, args, 2) ? &scale : nullptr, Given(argc, args, 3) ? &alpha : nullptr);
}

void F_IsDebugOverlayOpen(RValue& result, CInstance*, CInstance*, int, RValue*) {
    Result_SetBool(result, DebugOverlaySwitches_IsShown());
}

void F_ShowDebugLog(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    DebugOverlaySwitches_ShowLog(QBGetBool(argc, args, 0));
}

// ---------------------------------------------------------------------------
// GIF capture

void F_GifOpen(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    // Stands as the answer when a check below returns early.
    Result_SetReal(result, -1);
    if (argc < 2) {
        RuntimeError_Printf("gif_open: must specify dimensions for gif");
        return;
    }
    const int32_t width = QBGetInt32(argc, args, 0), height = QBGetInt32(argc, args, 1);
    // A GIF stores its size in 16 bits.
    if (width < 1 || width > GIF_MAX_SIZE || height < 1 || height > GIF_MAX_SIZE) {
        RuntimeError_Printf("gif_open: dimensions for gif must be 1 to %d, not %d x %d", GIF_MAX_SIZE, width, height);
        return;
    }
    // Presence is passed apart from the colour, because 0 is itself a usable colour value and
    // could not mean "no background".
    const bool hasBackground = argc >= 3;
    const uint32_t colour = hasBackground ? static_cast<uint32_t>(QBGetInt32(argc, args, 2)) : 0;
    Result_SetReal(result, Gif_Open(width, height, hasBackground, colour));
}

void F_GifAddSurface(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    Result_SetReal(result, -1);
    const int32_t gif = QBGetInt32(argc, args, 0);
    const int32_t surface = QBGetRefChecked(argc, args, 1, REFTYPE_SURFACE, nullptr, 1, 0);
    const int32_t delay = QBGetInt32(argc, args, 2);
    // The offsets count as a pair: with only four arguments the x offset is ignored and both stay
    // 0.
    const int32_t xoffset = argc >= 5 ? QBGetInt32(argc, args, 3) : 0;
    const int32_t yoffset = argc >= 5 ? QBGetInt32(argc, args, 4) : 0;
    // On unless a sixth argument is given and is 0.
    const bool quantise = argc < 6 || QBGetInt32(argc, args, 5) != 0;
    Result_SetReal(result, Gif_AddSurface(gif, surface, delay, xoffset, yoffset, quantise));
}

void F_GifSave(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    Result_SetReal(result, Gif_Save(QBGetInt32(argc, args, 0), QBGetString(argc, args, 1)));
}

void F_GifSaveBuffer(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    // A negative index means failure and is answered as the number -1; otherwise the script
    // receives a buffer reference, not a plain number.
    const int32_t buffer = Gif_SaveBuffer(QBGetInt32(argc, args, 0));
    if (buffer < 0)
        Result_SetReal(result, -1);
    else
        Buffer_MakeReference(&result, buffer);
}
