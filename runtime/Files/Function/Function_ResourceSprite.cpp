// The sprite built-ins of the resource file: queries, origin and box
// changes (with the refresh of the instances that show the sprite), adding,
// replacing, deleting, duplicating, assigning and merging sprites, frames
// from surfaces, saving frames as PNG files, collision masks, and the
// prefetch, flush and playback-speed built-ins.
#include "Animation/SkeletonAnimation_Class.h"
#include "Function/Function_Resource.h"

#include "Code/Code_MainArray.h"
#include "Code/Code_MainConvert.h"
#include "Base/VM_ExecError.h"
#include "Base/Debug_Console.h"
#include "Base/Function_Result.h"
#include "Function/Function_SpriteArgs.h"
#include "Graphics/Graphics_Bitmap32.h"
#include "Graphics/Graphics_Surface.h"
#include "Graphics/Graphics_Texture.h"
#include "Graphics_API/CommonOpenGL/TexturesM.h"
#include "Graphics_API/CommonOpenGL/VertexBatch.h"
#include "Graphics_API/JPEG_Main.h"
#include "Instance/Instance_Collision.h"
#include "Instance/Instance_Types.h"
#include "Platform/TBitmap.h"
#include "Sequence/Sequence_Class.h"
#include "Room/Room_Types.h"
#include "Sprite/Sprite_TextureGroup.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// Finds the sprite of an argument for the built-ins that work on the sprite itself. The index is
// handed out before the lookup, so it is filled even when the answer is null; callers must go by
// the pointer. It is wanted where a later call works by number, such as Sprite_Delete or the
// instance refresh.
CSprite* Strict(int argc, RValue* args, int index, int32_t* outIndex = nullptr) {
    const int32_t i = SpriteArg(argc, args, index, SpriteArgMode::Strict);
    if (outIndex != nullptr) *outIndex = i;
    return Sprite_Data(i);
}

// Takes the sprite's number, not its pointer. It belongs after the last change to the origin, the
// box or the frames, since a refresh made earlier would work from the old values.
void RefreshInstances(int32_t sprite) { Collision_RefreshSpriteInstances(sprite); }

// The surface rectangle as an image for the sprite's frames, or null.
TBitmap* SurfaceScreenshotPart(int32_t surface, int32_t x, int32_t y, int32_t w, int32_t h) {
    // Two images are made on the way: the CBitmap32 is freed here, and the TBitmap passes to the
    // caller, who must delete it. A failed capture and a failed conversion both come out as null,
    // so callers need one test.
    CBitmap32* bitmap = GR_Surface_Screenshot_Part(surface, x, y, w, h);
    if (bitmap == nullptr) return nullptr;
    TBitmap* image = bitmap->ToTBitmap();
    delete bitmap;
    return image;
}

}  // namespace

// ---------------------------------------------------------------------------
// Queries

void F_SpriteExists(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    // Reads the argument in Quiet mode, unlike the built-ins that change a sprite, because a
    // number without a sprite is an ordinary question here and is answered with 0.
    Result_SetReal(result, Sprite_Exists(SpriteArg(argc, args, 0, SpriteArgMode::Quiet)) ? 1.0 : 0.0);
}

void F_SpriteGetName(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    RValue_SetString(&result, Sprite_GetName(SpriteArg(argc, args, 0, SpriteArgMode::Typed)));
}

namespace {
using SpriteField = double (*)(const CSprite*);
// Shared body of the numeric queries: find the sprite, then let the field function read one value.
// The answer for a missing sprite is -1, which can also be a real value: after sprite_set_offset
// with -1 and 0, sprite_get_xoffset answers -1 too.
void Query(RValue& result, int argc, RValue* args, SpriteArgMode mode, SpriteField field) {
    const CSprite* sprite = Sprite_Data(SpriteArg(argc, args, 0, mode));
    Result_SetReal(result, sprite != nullptr ? field(sprite) : -1.0);
}
}  // namespace

// This query and the width read the argument in Typed mode, the ones from the height on in Strict
// mode. Keep the mode when copying one of them, as it decides how SpriteArg treats a bad argument.
void F_SpriteGetNumber(RValue& r, CInstance*, CInstance*, int argc, RValue* args) {
    // The lambda captures nothing, so it converts to the plain function pointer Query takes. The
    // written double return type is part of that: without it an integer field would make the
    // lambda return an integer, and the conversion would not compile.
    Query(r, argc, args, SpriteArgMode::Typed, [](const CSprite* s) -> double { return s->m_numb; });
}
void F_SpriteGetWidth(RValue& r, CInstance*, CInstance*, int argc, RValue* args) {
    Query(r, argc, args, SpriteArgMode::Typed, [](const CSprite* s) -> double { return s->m_width; });
}
void F_SpriteGetHeight(RValue& r, CInstance*, CInstance*, int argc, RValue* args) {
    Query(r, argc, args, SpriteArgMode::Strict, [](const CSprite* s) -> double { return s->m_height; });
}
void F_SpriteGetXOffset(RValue& r, CInstance*, CInstance*, int argc, RValue* args) {
    Query(r, argc, args, SpriteArgMode::Strict, [](const CSprite* s) -> double { return s->m_xOrigin; });
}
void F_SpriteGetYOffset(RValue& r, CInstance*, CInstance*, int argc, RValue* args) {
    Query(r, argc, args, SpriteArgMode::Strict, [](const CSprite* s) -> double { return s->m_yOrigin; });
}
void F_SpriteGetBBoxMode(RValue& r, CInstance*, CInstance*, int argc, RValue* args) {
    Query(r, argc, args, SpriteArgMode::Strict, [](const CSprite* s) -> double { return s->m_bboxMode; });
}
void F_SpriteGetBBoxLeft(RValue& r, CInstance*, CInstance*, int argc, RValue* args) {
    Query(r, argc, args, SpriteArgMode::Strict, [](const CSprite* s) -> double { return s->m_bboxLeft; });
}
void F_SpriteGetBBoxRight(RValue& r, CInstance*, CInstance*, int argc, RValue* args) {
    Query(r, argc, args, SpriteArgMode::Strict, [](const CSprite* s) -> double { return s->m_bboxRight; });
}
void F_SpriteGetBBoxTop(RValue& r, CInstance*, CInstance*, int argc, RValue* args) {
    Query(r, argc, args, SpriteArgMode::Strict, [](const CSprite* s) -> double { return s->m_bboxTop; });
}
void F_SpriteGetBBoxBottom(RValue& r, CInstance*, CInstance*, int argc, RValue* args) {
    Query(r, argc, args, SpriteArgMode::Strict, [](const CSprite* s) -> double { return s->m_bboxBottom; });
}

// ---------------------------------------------------------------------------
// Origin and box

void F_SpriteSetOffset(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    int32_t index = -1;
    // The pointer is used to change the sprite and the index to refresh its instances, so both are
    // fetched in one lookup.
    CSprite* sprite = Strict(argc, args, 0, &index);
    if (sprite == nullptr) return;
    sprite->m_xOrigin = QBGetInt32(argc, args, 1);
    sprite->m_yOrigin = QBGetInt32(argc, args, 2);
    // The cull radius is computed after both halves of the origin are stored, and the instances
    // are refreshed last. Computed between the two, it would mix the new x with the old y.
    sprite->ComputeCullRadius();
    RefreshInstances(index);
}

void F_SpriteSetBBoxMode(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    int32_t index = -1;
    CSprite* sprite = Strict(argc, args, 0, &index);
    if (sprite == nullptr) return;
    // SetBBoxMode is handed the number as it was read; no range is tested here. The refresh
    // follows so that instances take up the box the sprite has under the new mode.
    sprite->SetBBoxMode(QBGetInt32(argc, args, 1));
    RefreshInstances(index);
}

void F_SpriteSetBBox(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    int32_t index = -1;
    CSprite* sprite = Strict(argc, args, 0, &index);
    if (sprite == nullptr) return;
    // The values in braces are evaluated from left to right, so arguments 1 to 4 are read in that
    // order. SetBBox receives them in the same order, without sorting or clamping here.
    const float box[4] = {QBGetFloat(argc, args, 1), QBGetFloat(argc, args, 2), QBGetFloat(argc, args, 3),
                          QBGetFloat(argc, args, 4)};
    sprite->SetBBox(box);
    RefreshInstances(index);
}

void F_SpriteCollisionMask(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    CSprite* sprite = Strict(argc, args, 0);
    // A sprite without frames has nothing to build a mask from, and the call ends without a
    // message. The type test below does raise one, and it covers skeleton sprites as well, since
    // it asks for anything but a bitmap.
    if (sprite == nullptr || sprite->m_numb < 1) return;
    if (sprite->m_type != SPRITE_TYPE_BITMAP) {
        RuntimeError_Printf("sprite_collision_mask: not supported for vector sprites");
        return;
    }
    // Any number above 0 means separate masks, so 0.5 counts as yes and -1 as no.
    const bool separate = QBGetReal(argc, args, 1) > 0;
    const int32_t mode = QBGetInt32(argc, args, 2);
    const float box[4] = {QBGetFloat(argc, args, 3), QBGetFloat(argc, args, 4), QBGetFloat(argc, args, 5),
                          QBGetFloat(argc, args, 6)};
    const int32_t kind = QBGetInt32(argc, args, 7);
    // The tolerance moves into the top byte of a 32-bit value: 1 becomes 0x01000000 and 128
    // becomes 0x80000000. The cast to unsigned comes before the shift so that 128 and above do not
    // run into the sign bit. Bits beyond the lowest eight are lost, so 256 acts as 0.
    const uint32_t tolerance = static_cast<uint32_t>(QBGetInt32(argc, args, 8)) << 24;
    // The sprite keeps one of two kinds, box for 1 and precise for every other number, while the
    // number itself still goes to CollisionMask, which can tell the others apart.
    sprite->m_collisionKind = kind == 1 ? SPRITE_COLLISION_BOX : SPRITE_COLLISION_PRECISE;
    sprite->CollisionMask(separate, mode, box, kind, tolerance);
}

void F_SpriteSetAlphaFromSprite(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    // Both arguments are resolved before either is tested, so a bad second argument is looked at
    // even when the first names no sprite. Of two unsuitable types, that of the sprite to change
    // is reported.
    CSprite* to = Strict(argc, args, 0);
    CSprite* from = Strict(argc, args, 1);
    if (to == nullptr || from == nullptr) return;
    if (to->m_type != SPRITE_TYPE_BITMAP) {
        RuntimeError_Printf("sprite_set_alpha_from_sprite: not supported with vector sprites - sprite to change is a vector sprite");
        return;
    }
    if (from->m_type != SPRITE_TYPE_BITMAP) {
        RuntimeError_Printf("sprite_set_alpha_from_sprite: not supported with vector sprites - sprite to derive transparency from is a vector sprite");
        return;
    }
    to->SetAlphaFromSprite(from);
}

// ---------------------------------------------------------------------------
// Adding and changing sprites

void F_SpriteCreateFromSurface(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    // The sprite is added and its number made the result before the surface is read. If the
    // capture then fails, the script still holds the number of an empty sprite, which it can
    // delete like any other.
    const int32_t index = Sprite_AddEmpty();
    Result_SetSprite(result, index);
    const int32_t surface = QBGetRefChecked(argc, args, 0, REFTYPE_SURFACE, nullptr, 1, 0);
    TBitmap* image = SurfaceScreenshotPart(surface, QBGetInt32(argc, args, 1), QBGetInt32(argc, args, 2),
                                           QBGetInt32(argc, args, 3), QBGetInt32(argc, args, 4));
    if (image == nullptr) return;
    // One number feeds two flags, one for above 0 and one for below 1. A value of 0 gives no and
    // yes, 1 gives yes and no, and 0.5 gives yes to both. It is kept as a real number because
    // reading it as a bool or an integer would lose the middle case.
    const double removeBack = QBGetReal(argc, args, 5);
    Sprite_Data(index)->CreateFromSurface(image, SPRITE_COLLISION_PRECISE, removeBack > 0, QBGetReal(argc, args, 6) > 0,
                                          false, QBGetInt32(argc, args, 7), QBGetInt32(argc, args, 8), removeBack < 1);
    // The image still belongs to this function after the call, so CreateFromSurface must take what
    // it needs and not keep the pointer.
    delete image;
}

void F_SpriteAddFromSurface(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    CSprite* sprite = Strict(argc, args, 0);
    if (sprite == nullptr) return;
    if (sprite->m_type != SPRITE_TYPE_BITMAP) {
        RuntimeError_Printf("sprite_add_from_surface: not supported with vector sprites");
        return;
    }
    // A new frame joins frames kept as bitmaps in m_ppBitmaps. A sprite that has none of these is
    // refused before the surface is captured.
    if (sprite->m_ppBitmaps == nullptr || sprite->m_bitmapCount == 0) {
        RuntimeError_Printf("sprite_add_from_surface() requires the destination sprite to have been duplicated");
        return;
    }
    const int32_t surface = QBGetRefChecked(argc, args, 1, REFTYPE_SURFACE, nullptr, 1, 0);
    TBitmap* image = SurfaceScreenshotPart(surface, QBGetInt32(argc, args, 2), QBGetInt32(argc, args, 3),
                                           QBGetInt32(argc, args, 4), QBGetInt32(argc, args, 5));
    if (image == nullptr) return;
    // Split into two flags as in F_SpriteCreateFromSurface: 0.5 sets both the one for above 0 and
    // the one for below 1.
    const double removeBack = QBGetReal(argc, args, 6);
    sprite->AddFromSurface(image, removeBack > 0, QBGetReal(argc, args, 7) > 0, removeBack < 1);
    // Freed here after the frame was added, on the one path that has an image. The returns above
    // this point own nothing.
    delete image;
}

void F_SpriteAdd(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    // The script's arguments are not passed on in one unbroken row: the literal false values fill
    // parameters of Sprite_Add that a script cannot set. Arguments 2 and 3 count as yes above 0.
    const char* name = QBGetString(argc, args, 0);
    Result_SetSprite(result, Sprite_Add(name, QBGetInt32(argc, args, 1), false, QBGetReal(argc, args, 2) > 0,
                                        QBGetReal(argc, args, 3) > 0, false, QBGetInt32(argc, args, 4),
                                        QBGetInt32(argc, args, 5), false));
}

void F_SpriteAddExt(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    const char* name = QBGetString(argc, args, 0);
    // Here the last argument goes through QBGetBool, whereas sprite_add compares its yes-or-no
    // arguments with 0 itself. The result is the number Sprite_AddExt answers.
    Result_SetSprite(result, Sprite_AddExt(name, QBGetInt32(argc, args, 1), QBGetInt32(argc, args, 2),
                                           QBGetInt32(argc, args, 3), QBGetBool(argc, args, 4)));
}

void F_SpriteReplace(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    int32_t index = -1;
    CSprite* sprite = Strict(argc, args, 0, &index);
    if (sprite == nullptr) {
        Result_SetSprite(result, -1);
        return;
    }
    // The sprite is replaced under its own number, so instances that refer to it need a refresh
    // and no new number. The pointer fetched above served as the existence test and is not used
    // after this call, which may change what it points to.
    Sprite_Replace(index, QBGetString(argc, args, 1), QBGetInt32(argc, args, 2), true, QBGetReal(argc, args, 3) > 0,
                   QBGetReal(argc, args, 4) > 0, true, QBGetInt32(argc, args, 5), QBGetInt32(argc, args, 6));
    RefreshInstances(index);
    Result_SetSprite(result, index);
}

// There are three answers: -1 when no such sprite exists, 0 when Sprite_Delete declined, and 1
// when the sprite was deleted. A script that tests for above 0 treats the first two alike.
void F_SpriteDelete(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    int32_t index = -1;
    if (Strict(argc, args, 0, &index) == nullptr) {
        Result_SetReal(result, -1.0);
        return;
    }
    Result_SetReal(result, Sprite_Delete(index) ? 1.0 : 0.0);
}

void F_SpriteDuplicate(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    int32_t index = -1;
    CSprite* sprite = Strict(argc, args, 0, &index);
    // The null test must come first, as the type tests below read through the pointer. Skeleton
    // and vector sprites then each get a message of their own, and what remains is copied by
    // number.
    if (sprite == nullptr) {
        Result_SetSprite(result, -1);
        return;
    }
    if (sprite->m_type == SPRITE_TYPE_SKELETON) {
        RuntimeError_Printf("sprite_duplicate: not supported for skeleton based sprites");
        return;
    }
    if (sprite->m_type == SPRITE_TYPE_VECTOR) {
        RuntimeError_Printf("sprite_duplicate: not supported for vector sprites");
        return;
    }
    Result_SetSprite(result, Sprite_Duplicate(index));
}

namespace {
// The kind checks of sprite_assign and sprite_merge, in their order.
bool PairAllowed(const CSprite* to, const CSprite* from, const char* name, const char* missing) {
    // This test has to stand before the table: its entries read the type of both sprites as the
    // table is built, whether or not the loop reaches them.
    if (to == nullptr || from == nullptr) {
        RuntimeError_Printf("%s", missing);
        return false;
    }
    const struct {
        bool holds;
        const char* what;
    } checks[] = {
        {to->m_type == SPRITE_TYPE_VECTOR, "not supported for vector sprites - destination sprite is a vector sprite"},
        {from->m_type == SPRITE_TYPE_VECTOR, "not supported for vector sprites - source sprite is a vector sprite"},
        {to->m_type == SPRITE_TYPE_SKELETON,
         "not supported for skeleton based sprites - destination sprite is a skeleton sprite"},
        {from->m_type == SPRITE_TYPE_SKELETON,
         "not supported for skeleton based sprites - source sprite is a skeleton sprite"},
    };
    // The first entry that holds is reported and ends the check, so the order of the table is the
    // order of the messages. A vector destination with a skeleton source is reported for its
    // destination. The text is put together from the built-in's name, as in "sprite_merge: not
    // supported for vector sprites".
    for (const auto& c : checks) {
        if (c.holds) {
            RuntimeError_Printf("%s: %s", name, c.what);
            return false;
        }
    }
    return true;
}
}  // namespace

// The pointers serve the checks and the numbers the work: Sprite_Assign takes the destination
// first and the source second, in the order of the script's arguments.
void F_SpriteAssign(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    int32_t to = -1, from = -1;
    CSprite* a = Strict(argc, args, 0, &to);
    CSprite* b = Strict(argc, args, 1, &from);
    if (!PairAllowed(a, b, "sprite_assign", "Cannot assign to or from non-existing sprite")) return;
    if (!Sprite_Assign(to, from)) RuntimeError_Printf("Error assigning a sprite.");
}

void F_SpriteMerge(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    CSprite* a = Strict(argc, args, 0);
    CSprite* b = Strict(argc, args, 1);
    if (!PairAllowed(a, b, "sprite_merge", "Cannot merge to or from non-existing sprite")) return;
    // The call is made on the destination, the first argument. Swapping the two would add the
    // frames to the wrong sprite.
    a->AddFromSprite(b);
}

// ---------------------------------------------------------------------------
// Saving frames

void F_SpriteSave(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    CSprite* sprite = Strict(argc, args, 0);
    if (sprite == nullptr) return;
    if (sprite->m_type != SPRITE_TYPE_BITMAP) {
        RuntimeError_Printf("sprite_save: not supported for vector sprites");
        return;
    }
    const int32_t frame = QBGetInt32(argc, args, 1);
    const char* name = QBGetString(argc, args, 2);
    // The frame comes as a bitmap that this function owns and deletes below. The frame number is
    // passed on without a range test here, and a null answer is written to the console instead of
    // raised as an error.
    TBitmap* bitmap = sprite->GetFrameBitmap(frame);
    if (bitmap == nullptr) {
        Console_Output("sprite_save() failed - no bitmap data available\n");
        return;
    }
    // The bitmap is written at its own size, which may differ from the
    // sprite's (a duplicate's frames).
    write_png_file(name, bitmap->GetScanLine(0, nullptr, nullptr), bitmap->GetWidth(), bitmap->GetHeight());
    // The pixels obtained from GetScanLine are in use until the file is written, so the release
    // comes after the writer and before the delete.
    bitmap->ReleaseScanLine(0);
    delete bitmap;
}

void F_SpriteSaveStrip(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    CSprite* sprite = Strict(argc, args, 0);
    // The argument count is tested before the name is read, and a call with too few arguments ends
    // without a message.
    if (sprite == nullptr || argc < 2) return;
    if (sprite->m_type != SPRITE_TYPE_BITMAP) {
        RuntimeError_Printf("sprite_save_strip: not supported for vector sprites");
        return;
    }
    const char* name = QBGetString(argc, args, 1);
    const int32_t n = sprite->m_numb, w = sprite->m_width, h = sprite->m_height;
    if (n < 1 || name == nullptr) return;
    // One factor is widened before the product is formed. 70000 frames of width 40000 make
    // 2800000000, which would overflow in 32 bits before the size test could see it.
    const int64_t stripWidth = int64_t{n} * w;
    // The strip must be a block that can be allocated and addressed: a size
    // whose bytes pass INT32_MAX is refused. A height of 0 goes on to the
    // writer, which refuses the empty image.
    const bool tooLarge = w < 0 || h < 0 || stripWidth > INT32_MAX || (h > 0 && stripWidth > INT32_MAX / 4 / h);
    // For a height of 64, the size limit allows a strip 8388607 pixels wide, that is 2147483392
    // bytes; one pixel more reaches 2147483648 and is refused. A refused size is reported with the
    // same message as a missing frame.
    bool missing = sprite->m_ppBitmaps == nullptr || sprite->m_bitmapCount < n || tooLarge;
    // Runs when enough bitmaps are listed for all n frames, so the index stays inside the list.
    // The frames are checked before the strip is allocated, which means that one bad frame
    // prevents the whole file and no partial strip is written.
    for (int32_t i = 0; !missing && i < n; ++i) missing = sprite->m_ppBitmaps[i] == nullptr || !sprite->m_ppBitmaps[i]->IsValid();
    if (missing) {
        Console_Output("sprite_save_strip() failed - Missing bitmap data\n");
        return;
    }
    // The strip starts out filled with one value, so where a frame is smaller than its cell the
    // rest of the cell keeps that value.
    std::vector<uint32_t> strip(static_cast<size_t>(stripWidth) * static_cast<size_t>(h), 0xFF000000u);
    for (int32_t i = 0; i < n; ++i) {
        // Each frame is clipped into its cell of the strip.
        const CBitmap32* b = sprite->m_ppBitmaps[i];
        // The smaller of cell and bitmap is copied: a bitmap of 20 by 10 in a cell of 16 by 16
        // gives 16 columns and 10 rows. Without the limit a wide frame would run into the next
        // cell, and the last one past the end of its row.
        const int32_t cw = std::min(w, b->GetWidth()), ch = std::min(h, b->GetHeight());
        const auto* src = reinterpret_cast<const uint32_t*>(b->m_pixels);
        // Source and target have different row lengths: the source steps by the bitmap's own
        // width, the target by the width of the strip. With 3 frames of width 16 the strip is 48
        // wide, and row 1 of frame 2 starts at 48 + 32 = 80. The count is in pixels, so it is
        // multiplied by 4 for the bytes.
        for (int32_t r = 0; r < ch; ++r)
            std::memcpy(&strip[static_cast<size_t>(r) * static_cast<size_t>(stripWidth) + static_cast<size_t>(i) * w],
                        src + static_cast<size_t>(r) * static_cast<size_t>(b->GetWidth()), static_cast<size_t>(cw) * 4);
    }
    write_png_file(name, reinterpret_cast<const uint8_t*>(strip.data()), static_cast<int32_t>(stripWidth), h);
}

// ---------------------------------------------------------------------------
// Prefetch, flush and playback speed

namespace {
// A frame value: a texture id, or the address of a page entry.
int32_t FrameTexture(const CSprite* sprite, int32_t frame) {
    // The -1 must be caught first, because a value outside the range of texture ids is followed as
    // an address. With 40 textures, 12 is taken as an id, while a large value is read as an entry
    // whose texture field gives the id.
    const intptr_t value = sprite->GetTexture(frame);
    if (value == -1) return -1;
    if (value >= 0 && value <= Texture_Count()) return static_cast<int32_t>(value);
    return reinterpret_cast<const TPE*>(value)->texture;
}

// Prefetches (or flushes) one sprite; answers the built-in's result: 0
// done, -1 refused (the message names the built-in), 0 and a message when missing.
int32_t Residency(int32_t index, const char* name, bool flush) {
    CSprite* sprite = Sprite_Data(index);
    if (sprite == nullptr) {
        Console_Output("%s: Sprite id %d not found\n", name, index);
        return 0;
    }
    if (sprite->m_type == SPRITE_TYPE_VECTOR) {
        Console_Output("%s: not supported for vector sprites (sprite id %d)\n", name, index);
        return -1;
    }
    const bool skeleton = sprite->m_type == SPRITE_TYPE_SKELETON;
    // A skeleton sprite needs its data here, since the page count and the page textures below are
    // read through that pointer.
    if (skeleton && sprite->m_pSkeletonData == nullptr) {
        Console_Output("%s: spine sprite does not have skeleton (sprite id %d)\n", name, index);
        return -1;
    }
    // A skeleton's textures are its atlas pages': each uploaded page has its
    // group's flags recomputed, and the answer stays -1.
    int32_t lastGroup = -1;
    // The number of frames depends on where the textures are held: atlas pages for a skeleton,
    // page entries if the sprite has them, otherwise its own textures. The smaller count is used
    // because the frame count may exceed the table; 8 frames with 5 entries give 5 rounds.
    const int32_t frames = skeleton ? sprite->m_pSkeletonData->GetAtlasPageCount()
                           : sprite->m_ppEntries != nullptr ? std::min(sprite->m_numb, sprite->m_entryCount)
                                                            : std::min(sprite->m_numb, sprite->m_textureCount);
    for (int32_t i = 0; i < frames; ++i) {
        const int32_t id = skeleton ? sprite->m_pSkeletonData->GetAtlasPageTexture(i) : FrameTexture(sprite, i);
        // A frame without a texture is passed over and the rest still handled. Only a skeleton
        // gets a message for it, and the result does not change.
        if (id < 0) {
            if (skeleton) Console_Output("%s: spine sprite atlas texture not valid (sprite id %d)\n", name, index);
            continue;
        }
        if (flush) {
            // Flushing asks for the page through Texture_GetIfUsed, whereas prefetching goes
            // through Texture_Get. Borrowed pages and pages without a texture are left alone in
            // both directions. The continue keeps lastGroup at -1, so a flush recomputes no group
            // status here.
            TexturePage* page = Texture_GetIfUsed(id);
            if (page != nullptr && !page->borrowed && page->texture != nullptr) Graphics::FlushTexture(page->texture);
            continue;
        }
        TexturePage* page = Texture_Get(id, true, true, false, false);
        if (page == nullptr || page->borrowed || page->texture == nullptr) continue;
        Graphics::PrepareTexture(page->texture);
        if (skeleton) TextureGroup_UpdateStatusByIndex(page->group);
        // Remembers the group of the last page that was prepared. For a bitmap sprite the status
        // is recomputed once after the loop instead of once per frame; if no page was prepared,
        // the -1 skips it.
        lastGroup = page->group;
    }
    if (skeleton) return -1;
    if (lastGroup >= 0) TextureGroup_UpdateStatusByIndex(lastGroup);
    return 0;
}

void ResidencyMulti(RValue& result, int argc, RValue* args, const char* name, bool flush) {
    // The -1 stands for every early return below and is replaced at the very end, once all cells
    // have been handled.
    Result_SetReal(result, -1.0);
    const RValue* arg = QBGetArgument(argc, args, 0);
    if (KindOf(*arg) != KIND_ARRAY) {
        Console_Output("%s: parameter should be array of sprite indices\n", name);
        return;
    }
    const RValueArray* array = arg->pArray;
    // A length above 0 without cells is refused, but an empty array is accepted: the loop does not
    // run and the answer is 0.
    if (array == nullptr || (array->m_length > 0 && array->m_pArray == nullptr)) {
        Console_Output("%s: array parameter invalid\n", name);
        return;
    }
    // Drawing that is still queued may use the textures about to be flushed, so the batch is sent
    // first. Once is enough for the whole array, as nothing is drawn in the loop.
    if (flush) VertexBatch_Flush();
    for (int32_t i = 0; i < array->m_length; ++i) {
        const RValue* cell = &array->m_pArray[i];
        // The cell is passed as an argument list of length 1, so an array element is read by the
        // same rules as a direct argument.
        const int32_t index = QBGetRefValue(1, cell, 0, REFTYPE_SPRITE, 1);
        const CSprite* sprite = Sprite_Data(index);
        // The first sprite that is no bitmap is still handled, then ends the loop, and the result
        // stays -1. A missing sprite does not end it. For bitmap, missing, bitmap the answer is 0;
        // for bitmap, skeleton, bitmap the third is not reached.
        if (sprite != nullptr && sprite->m_type != SPRITE_TYPE_BITMAP) {
            Residency(index, name, flush);
            return;
        }
        Residency(index, name, flush);
    }
    Result_SetReal(result, 0.0);
}
}  // namespace

void F_SpritePrefetch(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    // The answer is that of Residency: 0 for a bitmap sprite and also for a missing one, -1 for a
    // vector or skeleton sprite.
    Result_SetReal(result, Residency(SpriteArg(argc, args, 0, SpriteArgMode::Quiet), "sprite_prefetch", false));
}

void F_SpritePrefetchMulti(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    ResidencyMulti(result, argc, args, "sprite_prefetch_multi", false);
}

void F_SpriteFlush(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    const int32_t index = SpriteArg(argc, args, 0, SpriteArgMode::Quiet);
    // Queued drawing goes out before the textures are flushed, as in ResidencyMulti. For a number
    // without a sprite the batch is left alone, and Residency writes the message.
    if (Sprite_Exists(index)) VertexBatch_Flush();
    Result_SetReal(result, Residency(index, "sprite_flush", true));
}

void F_SpriteFlushMulti(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    ResidencyMulti(result, argc, args, "sprite_flush_multi", true);
}

void F_SpriteSetSpeed(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    const int32_t index = SpriteArg(argc, args, 0, SpriteArgMode::Quiet);
    CSprite* sprite = Sprite_Data(index);
    // A missing sprite is reported on the console and the call ends; no runtime error is raised.
    // The speed arguments have not been read at that point.
    if (sprite == nullptr) {
        Console_Output("Sprite id %d not found\n", index);
        return;
    }
    // A sprite that plays through its own sequence plays at the sequence's
    // speed, so both carry the new one.
    sprite->m_playbackSpeed = QBGetFloat(argc, args, 1);
    sprite->m_playbackSpeedType = QBGetInt32(argc, args, 2);
    // Both values must be copied together, since the two getters below read from the sequence when
    // there is one. If the sprite alone were changed, a script would set a speed and read back the
    // old one.
    if (sprite->m_pSequence != nullptr) {
        sprite->m_pSequence->m_playbackSpeed = sprite->m_playbackSpeed;
        sprite->m_pSequence->m_playbackSpeedType = sprite->m_playbackSpeedType;
    }
}

void F_SpriteGetSpeedType(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    const int32_t index = SpriteArg(argc, args, 0, SpriteArgMode::Quiet);
    const CSprite* sprite = Sprite_Data(index);
    // The message does not end the function: the result is still set, to -1, below. The sequence's
    // value comes before the sprite's own, as that is the one playback uses.
    if (sprite == nullptr) Console_Output("Sprite id %d not found\n", index);
    Result_SetReal(result, sprite == nullptr            ? -1
                           : sprite->m_pSequence != nullptr ? sprite->m_pSequence->m_playbackSpeedType
                                                            : sprite->m_playbackSpeedType);
}

void F_SpriteGetSpeed(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    const int32_t index = SpriteArg(argc, args, 0, SpriteArgMode::Quiet);
    const CSprite* sprite = Sprite_Data(index);
    if (sprite == nullptr) Console_Output("Sprite id %d not found\n", index);
    // Chooses in the same order as F_SpriteGetSpeedType, so speed and type come from the same
    // place. A speed of -1 set by a script looks the same as the answer for a missing sprite.
    Result_SetReal(result, sprite == nullptr            ? -1
                           : sprite->m_pSequence != nullptr ? sprite->m_pSequence->m_playbackSpeed
                                                            : sprite->m_playbackSpeed);
}

// The sprite and font caches are not sized on this platform: these answer 0.
void F_SpriteSetCacheSize(RValue& result, CInstance*, CInstance*, int, RValue*) { Result_SetReal(result, 0); }
// The arguments are not read, so no value passed here can raise an error; the same holds for the
// other two cache built-ins.
void F_SpriteSetCacheSizeExt(RValue& result, CInstance*, CInstance*, int, RValue*) { Result_SetReal(result, 0); }
void F_FontSetCacheSize(RValue& result, CInstance*, CInstance*, int, RValue*) { Result_SetReal(result, 0); }

// Answers 0 once the sprite and the frame number have been checked.
void F_SpriteGetTpe(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    Result_SetReal(result, 0);
    // Called for its checks alone; the index it answers is dropped. The result was set before, so
    // it is in place whatever the checks find.
    SpriteArg(argc, args, 0, SpriteArgMode::Strict);
    // The number in the message counts from 0, so argument 1 is the second one, the frame. The
    // kind must be a plain number; a value of another number kind is reported too.
    if (KindOf(*QBGetArgument(argc, args, 1)) != KIND_NUMBER)
        RuntimeError_Printf("%s argument %d should be a Real!", "sprite_get_tpe", 1);
}

// Ties the script names to the functions above. The last argument is the number of arguments and
// fits the highest index a function reads: sprite_collision_mask reads 0 to 8 and is entered with
// 9. Reading a further argument means raising it here as well.
void Function_ResourceSprite_Register() {
    RegisterBuiltinFunction("sprite_exists", &F_SpriteExists, 1);
    RegisterBuiltinFunction("sprite_get_name", &F_SpriteGetName, 1);
    RegisterBuiltinFunction("sprite_get_number", &F_SpriteGetNumber, 1);
    RegisterBuiltinFunction("sprite_get_width", &F_SpriteGetWidth, 1);
    RegisterBuiltinFunction("sprite_get_height", &F_SpriteGetHeight, 1);
    RegisterBuiltinFunction("sprite_get_xoffset", &F_SpriteGetXOffset, 1);
    RegisterBuiltinFunction("sprite_get_yoffset", &F_SpriteGetYOffset, 1);
    RegisterBuiltinFunction("sprite_get_bbox_mode", &F_SpriteGetBBoxMode, 1);
    RegisterBuiltinFunction("sprite_get_bbox_left", &F_SpriteGetBBoxLeft, 1);
    RegisterBuiltinFunction("sprite_get_bbox_right", &F_SpriteGetBBoxRight, 1);
    RegisterBuiltinFunction("sprite_get_bbox_top", &F_SpriteGetBBoxTop, 1);
    RegisterBuiltinFunction("sprite_get_bbox_bottom", &F_SpriteGetBBoxBottom, 1);
    RegisterBuiltinFunction("sprite_set_offset", &F_SpriteSetOffset, 3);
    RegisterBuiltinFunction("sprite_set_bbox_mode", &F_SpriteSetBBoxMode, 2);
    RegisterBuiltinFunction("sprite_set_bbox", &F_SpriteSetBBox, 5);
    RegisterBuiltinFunction("sprite_set_alpha_from_sprite", &F_SpriteSetAlphaFromSprite, 2);
    RegisterBuiltinFunction("sprite_create_from_surface", &F_SpriteCreateFromSurface, 9);
    RegisterBuiltinFunction("sprite_add_from_surface", &F_SpriteAddFromSurface, 8);
    RegisterBuiltinFunction("sprite_add", &F_SpriteAdd, 6);
    RegisterBuiltinFunction("sprite_add_ext", &F_SpriteAddExt, 5);
    RegisterBuiltinFunction("sprite_replace", &F_SpriteReplace, 7);
    RegisterBuiltinFunction("sprite_delete", &F_SpriteDelete, 1);
    RegisterBuiltinFunction("sprite_duplicate", &F_SpriteDuplicate, 1);
    RegisterBuiltinFunction("sprite_assign", &F_SpriteAssign, 2);
    RegisterBuiltinFunction("sprite_merge", &F_SpriteMerge, 2);
    RegisterBuiltinFunction("sprite_save", &F_SpriteSave, 3);
    RegisterBuiltinFunction("sprite_save_strip", &F_SpriteSaveStrip, 2);
    RegisterBuiltinFunction("sprite_collision_mask", &F_SpriteCollisionMask, 9);
    RegisterBuiltinFunction("sprite_set_cache_size", &F_SpriteSetCacheSize, 2);
    RegisterBuiltinFunction("sprite_set_cache_size_ext", &F_SpriteSetCacheSizeExt, 3);
    RegisterBuiltinFunction("font_set_cache_size", &F_FontSetCacheSize, 2);
    RegisterBuiltinFunction("sprite_get_tpe", &F_SpriteGetTpe, 2);
    RegisterBuiltinFunction("sprite_prefetch", &F_SpritePrefetch, 1);
    RegisterBuiltinFunction("sprite_prefetch_multi", &F_SpritePrefetchMulti, 1);
    RegisterBuiltinFunction("sprite_flush", &F_SpriteFlush, 1);
    RegisterBuiltinFunction("sprite_flush_multi", &F_SpriteFlushMulti, 1);
    RegisterBuiltinFunction("sprite_set_speed", &F_SpriteSetSpeed, 3);
    RegisterBuiltinFunction("sprite_get_speed_type", &F_SpriteGetSpeedType, 1);
    RegisterBuiltinFunction("sprite_get_speed", &F_SpriteGetSpeed, 1);
}
