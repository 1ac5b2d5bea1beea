// The texture and texture-group built-ins: residency (prefetch and flush),
// group queries, loading, unloading and status, the loader's mode and the
// texture debug messages.
#include "Function/Function_Resource.h"

#include "Code/Code_Function.h"
#include "Code/Code_FunctionArgs.h"
#include "Code/Code_MainArray.h"
#include "Code/Code_MainConvert.h"
#include "Base/Code_Value.h"
#include "Base/VM_ExecError.h"
#include "Base/Debug_Console.h"
#include "Debug/Debug_Overlay.h"
#include "Base/Function_Result.h"
#include "Graphics/Graphics_Texture.h"
#include "Graphics_API/CommonOpenGL/TexturesM.h"
#include "Base/Runner_FormView.h"
#include "Sequence/Sequence_Main.h"
#include "Sprite/Sprite_Class.h"
#include "Sprite/Sprite_TextureGroup.h"
#include "Sprite/Sprite_TextureLoader.h"

namespace {

// Lets scripts ask about and steer texture pages and texture groups. Most handlers first set the
// result to the failure answer and then overwrite it if the work succeeds, so an early return
// needs no clean-up. Readiness, prefetch and flush take either a group name, which is applied to
// each page of the group, or a single page number. The anonymous helpers do the page work and
// build the result arrays. Loading, unloading and mode changes go through static state and
// functions of TextureLoadManager, which the handlers share.
bool IsString(int argc, RValue* args, int index) { return index < argc && KindOf(args[index]) == KIND_STRING; }

// The group a string argument names; logs the built-in's message when none.
int32_t GroupArg(int argc, RValue* args, const char* format) {
    const char* name = QBGetString(argc, args, 0);
    int32_t index = -1;
    if (TextureGroup_Find(name, &index) == nullptr) LogConsole.Output(format, name);
    return index;
}

// A page counts as ready only if it is in use, is not borrowed, has a texture and that texture
// carries the resident flag. The lookup is the if-used one, as in Flush, while Prefetch goes
// through Texture_Get.
bool Ready(int32_t id) {
    const TexturePage* page = Texture_GetIfUsed(id);
    return page != nullptr && !page->borrowed && page->texture != nullptr &&
           (page->texture->flags & GPUTEX_RESIDENT) != 0;
}

void Prefetch(int32_t id) {
    TexturePage* page = Texture_Get(id, true, true, false, false);
    // Borrowed pages are passed over here and in Flush, and Ready reports them as not ready, so
    // the three helpers agree on which pages they handle.
    if (page != nullptr && !page->borrowed && page->texture != nullptr) Graphics::PrepareTexture(page->texture);
}

void Flush(int32_t id) {
    TexturePage* page = Texture_GetIfUsed(id);
    if (page != nullptr && !page->borrowed && page->texture != nullptr) Graphics::FlushTexture(page->texture);
}

// Turns the result into a new array. The old value is released first, because writing pArray over
// it would lose whatever it held.
void SetArray(RValue& result) {
    RValue_Free(&result);
    result.pArray = RValueArray_Create();
    result.flags = 0;
    result.kind = KIND_ARRAY;
}

// Stores one number in an array result. The cell is freed before it is overwritten, in case it
// already holds a value that owns something.
void PutNumber(RValue& result, int32_t index, double value) {
    RValue* cell = RValue_PrepareArrayWrite(&result, index);
    RValue_Free(cell);
    cell->val = value;
    cell->flags = 0;
    cell->kind = KIND_NUMBER;
}

// Picks which list of a group GroupListBuiltin copies out; each list has its own count.
enum class GroupList { Textures, Sprites, Fonts, Tilesets };

void GroupListBuiltin(RValue& result, int argc, RValue* args, GroupList which, const char* name) {
    if (argc != 1) {
        // With a wrong argument count the result is left as it was: the array is created only
        // after this check.
        RuntimeError_Printf("%s() - needs the name of the texture group", name);
        return;
    }
    SetArray(result);
    // The array already exists at this point, so an unknown group name answers an empty array. The
    // group is looked up directly and not through GroupArg, so nothing is logged.
    const TextureGroup* group = TextureGroup_Find(QBGetString(argc, args, 0), nullptr);
    if (group == nullptr) return;
    switch (which) {
    case GroupList::Textures:
        for (int32_t i = 0; i < group->pageCount; ++i) PutNumber(result, i, group->pages[i]);
        break;
    case GroupList::Sprites:
        // Sprite, font and tile set lists are read as 32-bit entries 4 bytes apart, unlike the
        // pages, which are indexed directly. For i = 3 the read is at sprites + 12.
        for (int32_t i = 0; i < group->spriteCount; ++i) PutNumber(result, i, FormView::U32(group->sprites + 4 * i));
        break;
    case GroupList::Fonts:
        for (int32_t i = 0; i < group->fontCount; ++i) PutNumber(result, i, FormView::U32(group->fonts + 4 * i));
        break;
    case GroupList::Tilesets:
        for (int32_t i = 0; i < group->tilesetCount; ++i) PutNumber(result, i, FormView::U32(group->tilesets + 4 * i));
        break;
    }
}

}  // namespace

void F_TextureIsReady(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    // The 0 stands for each early return below: an unknown group, or the first page that is not
    // ready.
    Result_SetReal(result, 0);
    if (IsString(argc, args, 0)) {
        const int32_t index = GroupArg(argc, args, "texture_is_ready(): Texture group %s not found\n");
        const TextureGroup* group = TextureGroup_Get(index);
        if (group == nullptr) return;
        // A group is ready only when all its pages are; one with no pages falls through the loop
        // and answers 1.
        for (int32_t i = 0; i < group->pageCount; ++i)
            if (!Ready(group->pages[i])) return;
        Result_SetReal(result, 1);
        return;
    }
    Result_SetReal(result, Ready(QBGetInt32(argc, args, 0)) ? 1 : 0);
}

void F_TexturePrefetch(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    // The answer is -1 whether or not anything was prefetched, so a script has to use
    // texture_is_ready to learn the outcome.
    Result_SetReal(result, -1);
    if (IsString(argc, args, 0)) {
        const int32_t index = GroupArg(argc, args, "texture_prefetch(): Texture group %s not found\n");
        const TextureGroup* group = TextureGroup_Get(index);
        if (group == nullptr) return;
        for (int32_t i = 0; i < group->pageCount; ++i) Prefetch(group->pages[i]);
        // The group's status is refreshed once, after all its pages have been handled. Prefetching
        // a single page by number does not refresh any group status.
        TextureGroup_UpdateStatusByIndex(index);
        return;
    }
    Prefetch(QBGetInt32(argc, args, 0));
}

void F_TextureFlush(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    Result_SetReal(result, -1);
    if (IsString(argc, args, 0)) {
        const int32_t index = GroupArg(argc, args, "texture_flush(): Texture group %s not found\n");
        const TextureGroup* group = TextureGroup_Get(index);
        if (group == nullptr) return;
        // Requests are cancelled before the pages are flushed. In the other order, a request still
        // waiting could bring back a page that had just been flushed.
        TextureLoadManager::CancelGroupRequests(index, true);
        for (int32_t i = 0; i < group->pageCount; ++i) Flush(group->pages[i]);
        return;
    }
    const int32_t id = QBGetInt32(argc, args, 0);
    TextureLoadManager::CancelTextureRequests(id, true);
    Flush(id);
}

void F_TextureGroupGetTextures(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    GroupListBuiltin(result, argc, args, GroupList::Textures, "texturegroup_get_textures");
}
void F_TextureGroupGetSprites(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    GroupListBuiltin(result, argc, args, GroupList::Sprites, "texturegroup_get_sprites");
}
void F_TextureGroupGetFonts(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    GroupListBuiltin(result, argc, args, GroupList::Fonts, "texturegroup_get_fonts");
}
void F_TextureGroupGetTilesets(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    GroupListBuiltin(result, argc, args, GroupList::Tilesets, "texturegroup_get_tilesets");
}

void F_TextureGroupGetNames(RValue& result, CInstance*, CInstance*, int, RValue*) {
    const int32_t count = TextureGroup_Count();
    // With no groups the result is not touched, so no array is made.
    if (count == 0) return;
    SetArray(result);
    // Filling runs from the last index down, so the first write already reaches the full length:
    // with 3 groups the order is 2, 1, 0. The names still end up in group order.
    for (int32_t i = count - 1; i >= 0; --i) {
        RValue* cell = RValue_PrepareArrayWrite(&result, i);
        RValue_Free(cell);
        RValue_InitString(cell, TextureGroup_Get(i)->name);
    }
}

void F_TextureGroupLoad(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    Result_SetReal(result, -1);
    // A non-string argument answers -1 without a log line; only an unknown name is logged.
    if (!IsString(argc, args, 0)) return;
    const int32_t index = GroupArg(argc, args, "texturegroup_load(): Texture group \"%s\" not found\n");
    if (index < 0) return;
    // The second argument is optional, and leaving it out means prefetch.
    const bool prefetch = argc > 1 ? QBGetBool(argc, args, 1) : true;
    // The loader's success flag becomes 0 for success and -1 for failure. Whether the load is
    // asynchronous comes from the shared s_async setting, not from the call.
    Result_SetReal(result, TextureLoadManager::LoadGroup(index, prefetch, TextureLoadManager::s_async) ? 0 : -1);
}

void F_TextureGroupUnload(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    Result_SetReal(result, -1);
    if (!IsString(argc, args, 0)) return;
    const int32_t index = GroupArg(argc, args, "texturegroup_load(): Texture group %s not found\n");
    if (index < 0) return;
    Result_SetReal(result, TextureLoadManager::UnloadGroup(index) ? 0 : -1);
}

void F_TextureGroupGetStatus(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    Result_SetReal(result, -1);
    if (!IsString(argc, args, 0)) return;
    const int32_t index = GroupArg(argc, args, "texturegroup_load(): Texture group %s not found\n");
    if (index < 0) return;
    const int32_t status = TextureGroup_GetStatus(index);
    // A status of -1 means undetermined. It is logged, and the -1 set at the start stays as the
    // answer, so a script sees the same value as for an unknown group.
    if (status == -1) {
        LogConsole.Output("texturegroup_load(): Texture group %s status can't be determined\n",
                          TextureGroup_Get(index)->name);
        return;
    }
    Result_SetReal(result, status);
}

void F_TextureGroupSetMode(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    Result_SetReal(result, -1);
    if (argc < 1) return;
    // The script's flag is stored inverted: passing true turns implicit loading off. Settings
    // whose arguments are left out keep their values.
    TextureLoadManager::s_implicitLoading = !QBGetBool(argc, args, 0);
    if (argc > 1) {
        // The debug argument also shows the groups' debug text over the frame
        // (with the overlay), or hides that text alone.
        const bool debug = QBGetBool(argc, args, 1);
        TextureLoadManager::s_debugMode = debug;
        // Switching on sets two bits but switching off clears one, because the overlay itself may
        // be showing other things.
        if (debug) DebugOverlay_Flags |= kOverlayShown | kOverlayTextureGroupText;
        else DebugOverlay_Flags &= ~kOverlayTextureGroupText;
    }
    if (argc > 2) {
        const int32_t sprite = QBGetInt32(argc, args, 2);
        if (Sprite_Exists(sprite)) {
            TextureLoadManager::s_fallbackSprite = sprite;
        } else {
            LogConsole.Output("texturegroup_mode: Specified sprite %d does not exist, switching back to default\n",
                              sprite);
            // A sprite that does not exist does not keep the previous fallback; it resets it to
            // -1, the default.
            TextureLoadManager::s_fallbackSprite = -1;
        }
    }
}

void F_TextureDebugMessages(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    g_TextureDebugMessages = QBGetInt32(argc, args, 0);
    Result_SetReal(result, -1);
}

// Resolves a sequence given by name, by object or by index or reference. Returns null if the
// argument was not passed, so callers must check the result.
CSequence* Sequence_FromArgument(int argc, RValue* args, int index) {
    if (index >= argc) return nullptr;
    switch (KindOf(args[index])) {
    case KIND_STRING: return SequenceManager_Find(QBGetString(argc, args, index));
    case KIND_OBJECT: return Sequence_FromObject(args[index].pObj);
    default: {
        const int32_t sequence = QBGetRef(argc, args, index, REFTYPE_SEQUENCE, SequenceManager_Count(), nullptr, 0, 0);
        return SequenceManager_GetSequence(sequence);
    }
    }
}

void Function_ResourceTexture_Register() {
    RegisterBuiltinFunction("sprite_get_nineslice", &F_SpriteGetNineSlice, 1);
    RegisterBuiltinFunction("sprite_set_nineslice", &F_SpriteSetNineSlice, 2);
    RegisterBuiltinFunction("sprite_nineslice_create", &F_SpriteNineSliceCreate, 0);
    RegisterBuiltinFunction("texture_is_ready", &F_TextureIsReady, 1);
    RegisterBuiltinFunction("texture_prefetch", &F_TexturePrefetch, 1);
    RegisterBuiltinFunction("texture_flush", &F_TextureFlush, 1);
    RegisterBuiltinFunction("texturegroup_get_textures", &F_TextureGroupGetTextures, 1);
    RegisterBuiltinFunction("texturegroup_get_sprites", &F_TextureGroupGetSprites, 1);
    RegisterBuiltinFunction("texturegroup_get_fonts", &F_TextureGroupGetFonts, 1);
    RegisterBuiltinFunction("texturegroup_get_tilesets", &F_TextureGroupGetTilesets, 1);
    RegisterBuiltinFunction("texturegroup_get_names", &F_TextureGroupGetNames, 0);
    // The argument count is -1 for the two built-ins that test argc themselves to handle optional
    // arguments; the others give a fixed count.
    RegisterBuiltinFunction("texturegroup_load", &F_TextureGroupLoad, -1);
    RegisterBuiltinFunction("texturegroup_unload", &F_TextureGroupUnload, 1);
    RegisterBuiltinFunction("texturegroup_get_status", &F_TextureGroupGetStatus, 1);
    RegisterBuiltinFunction("texturegroup_set_mode", &F_TextureGroupSetMode, -1);
    RegisterBuiltinFunction("texture_debug_messages", &F_TextureDebugMessages, 1);
}
