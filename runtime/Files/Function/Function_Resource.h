// The resource built-ins: scripts by id, running a script or built-in by id,
// and the lookups of assets by name.
#pragma once
#include <cstdint>

// Forward declarations are enough here because the signatures below use this type only through
// pointers. A source file that reads a member of an instance must include the full definition
// itself, and leaving it out shows up as an incomplete-type error there and not in this header.
class CInstance;
// This type is named only by reference and by pointer, so its size is not needed here. Code that
// indexes the argument array does need the full definition, because args[1] is found by stepping
// over one whole element.
struct RValue;

// The handlers in this header share one parameter list, so a single function-pointer type fits
// them all. Changing the list of one handler alone would stop its address converting to that type.
// Arguments are counted by argc and start at args[0], so with argc equal to 2 the last valid
// element is args[1].
void F_ScriptExists(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_ScriptGetName(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
// The return type is void here as in the other handlers, so whatever the executed function yields
// can reach the caller only through result.
void F_ScriptExecute(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_ScriptExecuteExt(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_AssetGetIndex(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_AssetGetType(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_AssetGetIds(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_TagGetAssetIds(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_TagGetAssets(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_AssetGetTags(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_AssetAddTags(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_AssetRemoveTags(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_AssetHasTags(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_AssetHasAnyTag(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_AssetClearTags(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);

// Texture and texture-group built-ins (Function_ResourceTexture.cpp).
void F_TextureIsReady(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_TexturePrefetch(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_TextureFlush(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_TextureGroupGetTextures(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_TextureGroupGetSprites(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_TextureGroupGetFonts(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_TextureGroupGetTilesets(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_TextureGroupGetNames(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_TextureGroupLoad(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_TextureGroupUnload(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_TextureGroupGetStatus(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_TextureGroupSetMode(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_TextureDebugMessages(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
// A registrar takes nothing and returns nothing, so its caller gets no sign of success or failure
// to test.
void Function_ResourceTexture_Register();
// The sprite built-ins with their prefetch, flush and speed rows (Function_ResourceSprite.cpp).
void F_SpriteExists(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
// C++ links by exact name, so this spelling has to stay the same in the declaration, the
// definition and wherever the address is taken. Changing it here alone would declare a second,
// undefined function.
void F_SpriteGetTpe(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_SpriteSetCacheSize(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_SpriteSetCacheSizeExt(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
// A font handler declared among the sprite ones. The grouping has no effect on linkage, so look
// for it here and not beside the texture-group font query above.
void F_FontSetCacheSize(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_SpriteGetName(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_SpriteGetNumber(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_SpriteGetWidth(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_SpriteGetHeight(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_SpriteGetXOffset(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_SpriteGetYOffset(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_SpriteGetBBoxMode(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_SpriteGetBBoxLeft(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_SpriteGetBBoxRight(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_SpriteGetBBoxTop(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_SpriteGetBBoxBottom(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_SpriteSetOffset(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_SpriteSetBBoxMode(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_SpriteSetBBox(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_SpriteCollisionMask(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_SpriteSetAlphaFromSprite(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_SpriteCreateFromSurface(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_SpriteAddFromSurface(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_SpriteAdd(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_SpriteAddExt(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_SpriteReplace(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_SpriteDelete(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_SpriteDuplicate(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_SpriteAssign(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_SpriteMerge(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_SpriteSave(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_SpriteSaveStrip(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_SpritePrefetch(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_SpritePrefetchMulti(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_SpriteFlush(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_SpriteFlushMulti(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_SpriteSetSpeed(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_SpriteGetSpeedType(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_SpriteGetSpeed(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void Function_ResourceSprite_Register();
// The sequence an argument names: a name (the first of exactly that name), a
// sequence object, or a sequence reference or index; null for none.
class CSequence;
// Names need not be unique for this lookup: with two sequences of the same name, the name reaches
// only the first, and the second has to be passed as an object, reference or index. Since null is
// a normal answer, test the pointer before using it. The index parameter is the position in args,
// not the index of a sequence.
CSequence* Sequence_FromArgument(int argc, RValue* args, int index);

// Registers the resource built-ins into the built-in table, in their order.
void Function_Resource_Register();
// The index of a resource argument read leniently: a reference of the type
// or a number gives its index, anything else -1, without a message.
int32_t Resource_LenientIndex(int argc, RValue* args, int index, int32_t type);
// The path built-ins (Function_ResourcePath.cpp), and the time-line and
// object built-ins (Function_ResourceTimeline.cpp).
void Function_ResourcePath_Register();
// The time-line and object built-ins have separate registrars even though they share a source
// file, so a new row belongs in the one that matches its group.
void Function_ResourceTimeline_Register();
void Function_ResourceObject_Register();

// Tile set queries (Function_ResourceTileset.cpp); the layer registrar
// registers them.
void F_TilesetGetName(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
// Declaring a query here makes it visible to C++ code only. A new tile set query also needs a row
// in the layer registrar before scripts can call it by name.
void F_TilesetGetInfo(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);

// Nine-slice built-ins (Function_ResourceNineSlice.cpp), registered with the
// texture built-ins.
void F_SpriteGetNineSlice(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_SpriteSetNineSlice(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
// There is no separate registrar for this group, so a further nine-slice handler needs its row
// among the texture built-ins as well as a declaration here.
void F_SpriteNineSliceCreate(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
// The room resource built-ins (room_exists to room_get_info).
void Function_ResourceRoom_Register();
// The animation-curve built-ins and the sequence built-ins beside them
// (Function_ResourceSequence.cpp).
void Function_ResourceSequence_Register();
