// The sprite drawing and sprite information built-ins of the drawing file:
// argument defaults (the calling instance's frame, white, scale 1, the draw
// alpha), refusals of sprite kinds a form cannot draw, and the queries of a
// sprite's textures, texture coordinates and description.
#include "Animation/SkeletonAnimation_Class.h"
#include "Animation/SkeletonRuntime.h"
#include "Graphics/Graphics_Draw.h"

#include "Code/Code_MainArray.h"
#include "Code/VM_ExecCompiled.h"
#include "Base/VM_ExecError.h"
#include "Base/Function_Result.h"
#include "Function/Function_SpriteArgs.h"
#include "Graphics/Graphics_Texture.h"
#include "Instance/Instance_Types.h"
#include "Instance/Instance_Object.h"
#include "Room/Room_Types.h"
#include "Sequence/Sequence_Class.h"
#include "Sequence/Sequence_Keyframe.h"
#include "Sequence/Sequence_Struct.h"
#include "Sequence/Sequence_Track.h"
#include "Sprite/Sprite_NineSlice.h"
#include "Function/Function_GraphicsBuiltins.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace {

// The alpha is read at the moment of the call, so a form that takes no alpha argument follows
// whatever draw alpha is in force when it runs.
float DrawAlpha() { return GR_Draw_GetAlpha(); }

// A CInstance pointer can refer to an object of another kind, so the kind is tested before
// instance fields such as the sprite index are read. The null test must stay first, since the
// second half dereferences self.
bool IsInstance(const CInstance* self) { return self != nullptr && self->m_objectKind == OBJECT_KIND_INSTANCE; }

// A negative subimage from an instance means its own image_index.
float Subimage(CInstance* self, float subimage) {
    // With an image_index of 2.5, a subimage of -1 becomes 2.5 and a subimage of 0 stays 0.
    // Without an instance a negative value passes through unchanged, and the sprite method
    // receives it as it is.
    return subimage < 0.0f && IsInstance(self) ? self->GetImageIndex() : subimage;
}

// The cast keeps the low 32 bits as they are, so an argument of -1 becomes 0xFFFFFFFF; nothing is
// masked off here.
uint32_t Colour(int argc, RValue* args, int index) { return static_cast<uint32_t>(QBGetInt32(argc, args, index)); }

// The drawing instance (whose skeleton animation state a skeleton sprite is
// drawn with) for the duration of one draw, the previous one put back after.
struct DrawingInstance {
    // The member initialiser saves the old pointer before the body overwrites it. Null is a valid
    // argument and means that no instance is current during the draw. Keep the guard in a named
    // local: an unnamed temporary would be destroyed at the end of its own statement, before the
    // draw.
    explicit DrawingInstance(CInstance* instance) : previous(g_pCurrentSkeletonInstance) {
        g_pCurrentSkeletonInstance = instance;
    }
    // Restoring the saved pointer rather than null lets draws nest: when an inner draw ends, the
    // outer one gets its own instance back.
    ~DrawingInstance() { g_pCurrentSkeletonInstance = previous; }
    CInstance* previous;
};

// The instance when the sprite is its own sprite_index, else none.
CInstance* OwnerOf(CInstance* self, int32_t sprite) {
    // A null result is passed on to DrawingInstance on purpose. It hides any outer instance while
    // a sprite that is not the caller's own is drawn, so that sprite does not pick up a foreign
    // animation state.
    return IsInstance(self) && self->i_spriteindex == sprite ? self : nullptr;
}

// The sprite of a drawing form; a missing one raises "Unable to render sprite".
CSprite* RenderSprite(int32_t index) {
    // Null is returned after the error is raised, so callers must still test the result before
    // using it.
    CSprite* sprite = Sprite_Data(index);
    if (sprite == nullptr) RuntimeError_Printf("Unable to render sprite %d\n", index);
    return sprite;
}

// Refuses the kinds a form cannot draw; true when it may draw.
bool KindAllowed(const CSprite* sprite, const char* name, bool refuseVector) {
    // The sprite must not be null, so callers look it up and test it first. Skeleton sprites are
    // refused whatever the flag says. Vector sprites are refused only on request: the part,
    // general and four-corner forms ask for it, the stretched and tiled forms do not. The name
    // only serves the message.
    if (sprite->m_type == SPRITE_TYPE_SKELETON) {
        RuntimeError_Printf("%s: not supported for skeleton based sprites", name);
        return false;
    }
    if (refuseVector && sprite->m_type == SPRITE_TYPE_VECTOR) {
        RuntimeError_Printf("%s: not supported for vector sprites", name);
        return false;
    }
    return true;
}

// Shared body of draw_sprite_part and its ext form. Arguments 0 and 1 are the sprite and subimage,
// 2 to 5 the source rectangle, 6 and 7 the position. The ext form adds scales at 8 and 9, colour
// at 10 and alpha at 11. A missing sprite ends the call without an error message.
void DrawPartForm(CInstance* self, int argc, RValue* args, const char* name, bool ext) {
    const int32_t index = SpriteArg(argc, args, 0, SpriteArgMode::Typed);
    CSprite* sprite = Sprite_Data(index);
    if (sprite == nullptr) return;
    if (!KindAllowed(sprite, name, true)) return;
    const float frame = Subimage(self, QBGetFloat(argc, args, 1));
    const float left = QBGetFloat(argc, args, 2), top = QBGetFloat(argc, args, 3);
    const float width = QBGetFloat(argc, args, 4), height = QBGetFloat(argc, args, 5);
    const float x = QBGetFloat(argc, args, 6), y = QBGetFloat(argc, args, 7);
    // The plain form has to leave here, because the reads below use arguments 8 to 11, which only
    // the ext form takes.
    if (!ext) {
        sprite->DrawPart(0xFFFFFF, frame, left, top, width, height, x, y, 1.0f, 1.0f, DrawAlpha());
        return;
    }
    sprite->DrawPart(Colour(argc, args, 10), frame, left, top, width, height, x, y, QBGetFloat(argc, args, 8),
                     QBGetFloat(argc, args, 9), QBGetFloat(argc, args, 11));
}

// Shared body of the two stretched forms: position in arguments 2 and 3, target size in 4 and 5.
// Vector sprites are let through here, unlike in DrawPartForm.
void DrawStretchedForm(CInstance* self, int argc, RValue* args, const char* name, bool ext) {
    const int32_t index = SpriteArg(argc, args, 0, SpriteArgMode::Typed);
    CSprite* sprite = RenderSprite(index);
    if (sprite == nullptr || !KindAllowed(sprite, name, false)) return;
    const float frame = Subimage(self, QBGetFloat(argc, args, 1));
    // A conditional expression evaluates only the branch it picks, so the plain form never reads
    // arguments 6 and 7.
    const uint32_t colour = ext ? Colour(argc, args, 6) : 0xFFFFFF;
    const float alpha = ext ? QBGetFloat(argc, args, 7) : DrawAlpha();
    sprite->DrawStretched(colour, frame, QBGetFloat(argc, args, 2), QBGetFloat(argc, args, 3),
                          QBGetFloat(argc, args, 4), QBGetFloat(argc, args, 5), alpha);
}

void DrawTiledForm(CInstance* self, int argc, RValue* args, const char* name, bool ext) {
    const int32_t index = SpriteArg(argc, args, 0, SpriteArgMode::Typed);
    CSprite* sprite = RenderSprite(index);
    if (sprite == nullptr || !KindAllowed(sprite, name, false)) return;
    // The tiled area is taken from the room's size, so without a room nothing is drawn and no
    // error is raised. The sprite checks come first, so a bad sprite is reported even when no room
    // exists.
    if (Run_Room == nullptr) return;
    const float frame = Subimage(self, QBGetFloat(argc, args, 1));
    // In the ext form the scales sit at 4 and 5, ahead of colour at 6 and alpha at 7. The plain
    // form stops after the position in 2 and 3.
    const float xscale = ext ? QBGetFloat(argc, args, 4) : 1.0f, yscale = ext ? QBGetFloat(argc, args, 5) : 1.0f;
    const uint32_t colour = ext ? Colour(argc, args, 6) : 0xFFFFFF;
    const float alpha = ext ? QBGetFloat(argc, args, 7) : DrawAlpha();
    // The numbers before the alpha are 0, 0 and the room's width and height. A room of 1366 by 768
    // therefore passes 0, 0, 1366, 768, whatever the position arguments are.
    sprite->DrawTiled(true, true, colour, frame, QBGetFloat(argc, args, 2), QBGetFloat(argc, args, 3), xscale, yscale,
                      0.0f, 0.0f, static_cast<float>(Run_Room->m_width), static_cast<float>(Run_Room->m_height),
                      alpha);
}

// The members of the description structs go through this helper, SetBool or a direct SetVar call,
// each with the same last argument of 7. A new member should pass the same value to behave like
// its neighbours.
void SetNumber(CObjectBase* s, const char* name, double value) { s->SetVarReal(name, value, 7); }
void SetBool(CObjectBase* s, const char* name, bool value) { s->SetVarBool(name, value ? 1 : 0, 7); }

}  // namespace

// ---------------------------------------------------------------------------
// Drawing

void F_DrawSelf(RValue&, CInstance* self, CInstance*, int, RValue*) {
    if (!IsInstance(self)) return;
    CSprite* sprite = Sprite_Data(self->i_spriteindex);
    if (sprite == nullptr) return;
    // Pending frames are added to image_index for this draw and then cleared, so they count once.
    // With image_index 3 and 0.25 pending, this draw uses 3.25 and the next uses 3 unless more are
    // added in between. If the sprite is missing, the return above leaves them pending.
    const float frame = self->GetImageIndex() + self->i_pendingFrames;
    self->i_pendingFrames = 0.0f;
    // No OwnerOf test is needed, since the sprite was looked up from this instance's own sprite
    // index.
    const DrawingInstance drawing(self);
    sprite->Draw(self->i_imageblend, frame, self->i_x, self->i_y, self->i_imagescalex, self->i_imagescaley,
                 self->i_imageangle, self->i_imagealpha);
}

// Takes values that are already converted, so the sprite index must be resolved by the caller;
// SpriteArg is not run here.
void draw_sprite_Direct(CInstance* self, int32_t index, float subimage, float x, float y) {
    CSprite* sprite = RenderSprite(index);
    if (sprite == nullptr) return;
    if (subimage < 0.0f && self != nullptr) subimage = self->GetImageIndex();
    sprite->DrawSimple(subimage, x, y);
}

void F_DrawSprite(RValue&, CInstance* self, CInstance*, int argc, RValue* args) {
    const int32_t index = SpriteArg(argc, args, 0, SpriteArgMode::Typed);
    CSprite* sprite = RenderSprite(index);
    if (sprite == nullptr) return;
    // DrawSimple is given only the frame and the position. Colour, scale, angle and alpha are not
    // chosen at this level.
    sprite->DrawSimple(Subimage(self, QBGetFloat(argc, args, 1)), QBGetFloat(argc, args, 2),
                       QBGetFloat(argc, args, 3));
}

void draw_sprite_ext_Direct(CInstance* self, int32_t index, float subimage, float x, float y, float xscale,
                            float yscale, float angle, int32_t colour, float alpha) {
    CSprite* sprite = RenderSprite(index);
    if (sprite == nullptr) return;
    if (subimage < 0.0f && self != nullptr) subimage = self->GetImageIndex();
    // The guard must be set up before Draw and live until the function ends, because Draw takes no
    // instance parameter and the current one is passed through the global.
    const DrawingInstance drawing(OwnerOf(self, index));
    // The mask drops the top byte of the signed colour, so -1 arrives as 0xFFFFFF.
    sprite->Draw(static_cast<uint32_t>(colour) & 0xFFFFFFu, subimage, x, y, xscale, yscale, angle, alpha);
}

void F_DrawSpriteExt(RValue&, CInstance* self, CInstance*, int argc, RValue* args) {
    const int32_t index = SpriteArg(argc, args, 0, SpriteArgMode::Typed);
    CSprite* sprite = RenderSprite(index);
    if (sprite == nullptr) return;
    const DrawingInstance drawing(OwnerOf(self, index));
    // Draw takes the colour first, while the script gives it as argument 7. The rest follow in
    // script order: position 2 and 3, scales 4 and 5, angle 6, alpha 8.
    sprite->Draw(Colour(argc, args, 7), Subimage(self, QBGetFloat(argc, args, 1)), QBGetFloat(argc, args, 2),
                 QBGetFloat(argc, args, 3), QBGetFloat(argc, args, 4), QBGetFloat(argc, args, 5),
                 QBGetFloat(argc, args, 6), QBGetFloat(argc, args, 8));
}

void F_DrawSpritePos(RValue&, CInstance* self, CInstance*, int argc, RValue* args) {
    const int32_t index = SpriteArg(argc, args, 0, SpriteArgMode::Typed);
    CSprite* sprite = Sprite_Data(index);
    if (sprite == nullptr) {
        RuntimeError_Printf("Trying to draw non-existing sprite.");
        return;
    }
    if (!KindAllowed(sprite, "draw_sprite_pos", true)) return;
    // Holds four corner points as x, y pairs, read from arguments 2 to 9; the alpha follows them
    // as argument 10.
    float p[8];
    for (int i = 0; i < 8; ++i) p[i] = QBGetFloat(argc, args, 2 + i);
    sprite->DrawPos(0xFFFFFF, Subimage(self, QBGetFloat(argc, args, 1)), p[0], p[1], p[2], p[3], p[4], p[5], p[6],
                    p[7], QBGetFloat(argc, args, 10));
}

// The refusal uses the script name, so a call that comes this way reports the same text as one
// through F_DrawSpritePart.
void draw_sprite_part_Direct(CInstance* self, int32_t index, float subimage, float left, float top, float width,
                             float height, float x, float y) {
    CSprite* sprite = RenderSprite(index);
    if (sprite == nullptr || !KindAllowed(sprite, "draw_sprite_part", true)) return;
    if (subimage < 0.0f && self != nullptr) subimage = self->GetImageIndex();
    sprite->DrawPart(0xFFFFFF, subimage, left, top, width, height, x, y, 1.0f, 1.0f, DrawAlpha());
}

void F_DrawSpritePart(RValue&, CInstance* self, CInstance*, int argc, RValue* args) {
    DrawPartForm(self, argc, args, "draw_sprite_part", false);
}

void F_DrawSpritePartExt(RValue&, CInstance* self, CInstance*, int argc, RValue* args) {
    DrawPartForm(self, argc, args, "draw_sprite_part_ext", true);
}

void F_DrawSpriteGeneral(RValue&, CInstance* self, CInstance*, int argc, RValue* args) {
    const int32_t index = SpriteArg(argc, args, 0, SpriteArgMode::Typed);
    CSprite* sprite = Sprite_Data(index);
    if (sprite == nullptr || !KindAllowed(sprite, "draw_sprite_general", true)) return;
    // DrawGeneral takes the four corner colours first, from arguments 11 to 14. Then come the
    // subimage, the source rectangle in 2 to 5, position in 6 and 7, scales in 8 and 9, angle in
    // 10 and, last, alpha from 15. When changing this call, match by index and not by place.
    sprite->DrawGeneral(Colour(argc, args, 11), Colour(argc, args, 12), Colour(argc, args, 13),
                        Colour(argc, args, 14), Subimage(self, QBGetFloat(argc, args, 1)), QBGetFloat(argc, args, 2),
                        QBGetFloat(argc, args, 3), QBGetFloat(argc, args, 4), QBGetFloat(argc, args, 5),
                        QBGetFloat(argc, args, 6), QBGetFloat(argc, args, 7), QBGetFloat(argc, args, 8),
                        QBGetFloat(argc, args, 9), QBGetFloat(argc, args, 10), QBGetFloat(argc, args, 15));
}

void F_DrawSpriteStretched(RValue&, CInstance* self, CInstance*, int argc, RValue* args) {
    DrawStretchedForm(self, argc, args, "draw_sprite_stretched", false);
}

void F_DrawSpriteStretchedExt(RValue&, CInstance* self, CInstance*, int argc, RValue* args) {
    DrawStretchedForm(self, argc, args, "draw_sprite_stretched_ext", true);
}

void F_DrawSpriteTiled(RValue&, CInstance* self, CInstance*, int argc, RValue* args) {
    DrawTiledForm(self, argc, args, "draw_sprite_tiled", false);
}

void F_DrawSpriteTiledExt(RValue&, CInstance* self, CInstance*, int argc, RValue* args) {
    DrawTiledForm(self, argc, args, "draw_sprite_tiled_ext", true);
}

// ---------------------------------------------------------------------------
// Queries

namespace {
// The sprite of a texture query, refusing missing, skeleton and vector sprites.
CSprite* TextureSpriteOf(int32_t index, const char* name, bool skeletonAsVector) {
    CSprite* sprite = Sprite_Data(index);
    if (sprite == nullptr) {
        RuntimeError_Printf("Trying to get texture from non-existing sprite.");
        return nullptr;
    }
    // The flag changes only the message. With it set, a skeleton sprite skips this test and is
    // refused by the next one with the vector text, so a skeleton is never returned.
    if (sprite->m_type == SPRITE_TYPE_SKELETON && !skeletonAsVector) {
        RuntimeError_Printf("%s: not supported for skeleton based sprites", name);
        return nullptr;
    }
    // This test admits bitmaps only, so callers can rely on a bitmap sprite whenever the result is
    // not null.
    if (sprite->m_type != SPRITE_TYPE_BITMAP) {
        RuntimeError_Printf("%s: not supported for vector sprites", name);
        return nullptr;
    }
    return sprite;
}

CSprite* TextureSprite(int argc, RValue* args, const char* name, bool skeletonAsVector) {
    return TextureSpriteOf(SpriteArg(argc, args, 0, SpriteArgMode::Typed), name, skeletonAsVector);
}

// Releases what result held before overwriting it, since changing the kind first would lose track
// of an owned string or array. The pointer is stored as a plain address and the cell takes no
// ownership of it.
void SetPointer(RValue& result, intptr_t value) {
    RValue_Free(&result);
    result.v64 = 0;
    result.ptr = reinterpret_cast<void*>(value);
    result.flags = 0;
    result.kind = KIND_PTR;
}
}  // namespace

// As sprite_get_texture, its refusals included.
void sprite_get_texture_Direct(RValue& result, int32_t index, float subimage) {
    // The answer is set to -1 before any check, so each refusal below leaves -1 in result.
    Result_SetReal(result, -1.0);
    CSprite* sprite = TextureSpriteOf(index, "sprite_get_texture", false);
    if (sprite == nullptr) return;
    SetPointer(result, sprite->GetTexture(static_cast<int32_t>(subimage)));
}

void F_SpriteGetTexture(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    Result_SetReal(result, -1.0);
    CSprite* sprite = TextureSprite(argc, args, "sprite_get_texture", false);
    if (sprite == nullptr) return;
    // The cast cuts toward zero, so 2.9 asks for frame 2. A negative subimage is not replaced by
    // image_index here, unlike in the drawing forms.
    SetPointer(result, sprite->GetTexture(static_cast<int32_t>(QBGetFloat(argc, args, 1))));
}

void F_SpriteGetUVs(RValue& result, CInstance* self, CInstance*, int argc, RValue* args) {
    CSprite* sprite = TextureSprite(argc, args, "sprite_get_uvs", true);
    // On a refusal result is left as the caller passed it, because it is replaced only once all
    // eight numbers are ready.
    if (sprite == nullptr) return;
    float subimage = QBGetFloat(argc, args, 1);
    // image_index can lie between frames, so it is floored to a whole one: 2.9 gives frame 2.
    if (subimage < 0.0f && IsInstance(self)) subimage = std::floor(self->GetImageIndex());
    const int32_t count = sprite->m_numb;
    int32_t frame = static_cast<int32_t>(subimage);
    // A count of -1 selects frame 0, and a count of 0 skips WrapFrame, which would have no frames
    // to wrap within. In both cases no entry is fetched below and the default values are returned.
    if (count == -1) frame = 0;
    else if (count != 0) frame = sprite->WrapFrame(frame);
    // These defaults describe a frame that fills its whole page, with no offset and nothing
    // trimmed. They are the answer when the entry or its page cannot be had.
    double uv[8] = {0, 0, 1, 1, 0, 0, 1, 1};
    const TPE* e = count > 0 ? sprite->GetFrameEntry(frame) : nullptr;
    const TexturePage* page = e != nullptr ? Texture_Get(e->texture, false, false, false, false) : nullptr;
    // The size test keeps the divisions below from dividing by zero when a page has no dimensions.
    if (page != nullptr && page->width > 0 && page->height > 0) {
        const double pw = page->width, ph = page->height;
        // Pixel positions become fractions of the page. An entry at x 64 and 32 wide on a page 256
        // wide gives 0.25 for the left edge and 96 / 256 = 0.375 for the right.
        uv[0] = e->x / pw;
        uv[1] = e->y / ph;
        uv[2] = (e->x + e->width) / pw;
        uv[3] = (e->y + e->height) / ph;
        uv[4] = e->xOffset;
        uv[5] = e->yOffset;
        // The share of the full frame width that is kept after trimming: 48 of 64 gives 0.75. The
        // cast to double prevents an integer division from cutting that to 0, and a zero frame
        // width falls back to 1.
        uv[6] = e->frameWidth != 0 ? static_cast<double>(e->targetWidth) / e->frameWidth : 1.0;
        uv[7] = e->frameHeight != 0 ? static_cast<double>(e->targetHeight) / e->frameHeight : 1.0;
    }
    RValue_Free(&result);
    result.pArray = Array_New(8);
    result.flags = 0;
    result.kind = KIND_ARRAY;
    for (int i = 0; i < 8; ++i) Result_SetReal(result.pArray->m_pArray[i], uv[i]);
}

namespace {
// Returns an array value the caller must hand on or free. In this file that is done by SetArray or
// by returning it further. A length of 0 is used for empty lists.
RValue NewArray(int32_t n) {
    RValue a{};
    a.pArray = Array_New(n);
    a.flags = 0;
    a.kind = KIND_ARRAY;
    return a;
}

// Builds the struct directly in the array cell. The cell owns it, so the returned pointer is
// borrowed and must not be freed separately.
CObjectBase* NewStructCell(RValue& cell) {
    RValue_NewStruct(&cell);
    InitPlainStruct(&cell);
    return cell.pObj;
}

// Stores the array as a member and then gives up the local hold on it. The caller must fill the
// array first and not touch it afterwards.
void SetArray(CObjectBase* object, const char* name, RValue& array) {
    object->SetVarValue(name, &array, 7);
    RValue_Free(&array);
}

// {"frame", "message"} for every message of the sequence's message keys, in
// frame order (a key's channels in channel order).
RValue SequenceMessages(const CSequence& sequence) {
    // Messages are gathered first because the array needs its final length when created. The
    // entries point at strings inside the sequence, so the sequence must not change until the
    // array is filled.
    std::vector<std::pair<float, const std::string*>> found;
    const SequenceKeyframeStore* store = sequence.m_messageEventKeyframes;
    for (int32_t k = 0; store != nullptr && k < store->GetKeyframeCount(); ++k) {
        const SequenceKeyframe* key = store->At(k);
        std::vector<std::pair<int32_t, const SequenceMessageEventKeyframeData*>> channels;
        key->m_channels.ForEach([&](int32_t channel, SequenceKeyframeData* data) {
            // The type test must come before the static_cast, which checks nothing by itself.
            if (data != nullptr && data->m_type == SEQ_KEYS_MESSAGE)
                channels.emplace_back(channel, static_cast<const SequenceMessageEventKeyframeData*>(data));
        });
        // Sorting fixes the order inside one key, whatever order ForEach visits the channels in.
        // Keys themselves are taken in store order, so the frame order of the result rests on the
        // store. For channels 1 and 0 at frame 10, the messages of channel 0 come first, each as
        // its own entry with frame 10.
        std::sort(channels.begin(), channels.end(),
                  [](const auto& a, const auto& b) { return a.first < b.first; });
        for (const auto& channel : channels)
            for (const std::string& text : channel.second->m_events) found.emplace_back(key->m_frame, &text);
    }
    RValue array = NewArray(static_cast<int32_t>(found.size()));
    for (size_t i = 0; i < found.size(); ++i) {
        CObjectBase* o = NewStructCell(array.pArray->m_pArray[i]);
        SetNumber(o, "frame", found[i].first);
        o->SetVarString("message", found[i].second->c_str(), 7);
    }
    return array;
}

// {"frame", "duration", "image_index"} for every key of the sprite's frame
// track (none without one).
RValue SequenceFrameKeys(const CSprite* sprite) {
    SequenceTrack* track = Sprite_FramesTrack(sprite);
    // Keys are read from the track at the end of the link chain, not necessarily from the one
    // first found. A missing track or store gives a count of 0 and thus an empty array.
    const SequenceKeyframeStore* store = track != nullptr ? track->LinkChainEnd()->m_store : nullptr;
    const int32_t count = store != nullptr ? store->GetKeyframeCount() : 0;
    RValue array = NewArray(count);
    for (int32_t k = 0; k < count; ++k) {
        SequenceKeyframe* key = store->At(k);
        const SequenceKeyframeData* data = key->FirstChannel();
        // A key with no channel, or with data of another type, still gets an entry with
        // image_index 0. That keeps element k of the array matched to key k of the store.
        const int32_t image = data != nullptr && data->m_type == SEQ_TRACK_SPRITEFRAMES
                                  ? static_cast<const SequenceSpriteFramesKeyframeData*>(data)->m_imageIndex
                                  : 0;
        CObjectBase* o = NewStructCell(array.pArray->m_pArray[k]);
        SetNumber(o, "frame", key->m_frame);
        SetNumber(o, "duration", key->m_length);
        SetNumber(o, "image_index", image);
    }
    return array;
}

// The skeleton members of sprite_get_info, each array in the skeleton's order.
void SkeletonInfo(CObjectBase* info, const CSkeletonSprite* skeleton) {
    const skel::SkeletonData* data = skeleton->m_pSkeletonData;
    const int32_t pages = skeleton->GetAtlasPageCount();
    SetNumber(info, "num_atlas", pages);
    RValue textures = NewArray(pages);
    for (int32_t i = 0; i < pages; ++i) Result_SetReal(textures.pArray->m_pArray[i], skeleton->GetAtlasPageTexture(i));
    SetArray(info, "atlas_textures", textures);
    SetBool(info, "premultiplied", skeleton->IsPremultiplied());
    // Without skeleton data the struct keeps the atlas members already written and gets no names,
    // bones or slots.
    if (data == nullptr) return;
    // One generic lambda serves animations and skins, since both lists hold pointers to objects
    // with a name.
    auto names = [&](const char* key, const auto& list) {
        RValue array = NewArray(static_cast<int32_t>(list.size()));
        for (size_t i = 0; i < list.size(); ++i) RValue_SetString(&array.pArray->m_pArray[i], list[i]->name.c_str());
        SetArray(info, key, array);
    };
    names("animation_names", data->animations);
    names("skin_names", data->skins);
    RValue bones = NewArray(static_cast<int32_t>(data->bones.size()));
    for (size_t i = 0; i < data->bones.size(); ++i) {
        const skel::BoneData& b = *data->bones[i];
        CObjectBase* o = NewStructCell(bones.pArray->m_pArray[i]);
        if (b.parent) {
            o->SetVarString("parent", b.parent->name.c_str(), 7);
        } else {
            // A bone without a parent still gets the member, set to undefined, so a script can
            // read parent on any bone and test for the root.
            RValue undefined{};
            undefined.kind = KIND_UNDEFINED;
            o->SetVarValue("parent", &undefined, 7);
        }
        o->SetVarString("name", b.name.c_str(), 7);
        SetNumber(o, "index", b.index);
        SetNumber(o, "length", b.length);
        SetNumber(o, "x", b.x);
        SetNumber(o, "y", b.y);
        SetNumber(o, "rotation", b.rotation);
        SetNumber(o, "scale_x", b.scaleX);
        SetNumber(o, "scale_y", b.scaleY);
        SetNumber(o, "shear_x", b.shearX);
        SetNumber(o, "shear_y", b.shearY);
        SetNumber(o, "transform_mode", 0);
    }
    SetArray(info, "bones", bones);
    RValue slots = NewArray(static_cast<int32_t>(data->slots.size()));
    for (size_t i = 0; i < data->slots.size(); ++i) {
        const skel::SlotData& sd = *data->slots[i];
        CObjectBase* o = NewStructCell(slots.pArray->m_pArray[i]);
        o->SetVarString("name", sd.name.c_str(), 7);
        SetNumber(o, "index", sd.index);
        // A slot without a bone gets the text "(none)", where a bone without a parent gets
        // undefined; the two cases need different tests in a script.
        o->SetVarString("bone", sd.boneData ? sd.boneData->name.c_str() : "(none)", 7);
        o->SetVarString("attachment", sd.attachmentName.c_str(), 7);
        SetNumber(o, "red", sd.color.r);
        SetNumber(o, "green", sd.color.g);
        SetNumber(o, "blue", sd.color.b);
        SetNumber(o, "alpha", sd.color.a);
        SetNumber(o, "blend_mode", sd.blendMode);
        // The dark members exist only on slots that have a dark colour, so a reader must check for
        // them before use.
        if (sd.hasDarkColor) {
            SetNumber(o, "dark_red", sd.darkColor.r);
            SetNumber(o, "dark_green", sd.darkColor.g);
            SetNumber(o, "dark_blue", sd.darkColor.b);
            SetNumber(o, "dark_alpha", sd.darkColor.a);
        }
        // The attachments are looked up by slot name. The vector is kept in a local so that the
        // strings stay alive while they are written into the cells.
        const std::vector<std::string> attachments = skeleton->GetSlotAttachmentNames(sd.name.c_str());
        RValue list = NewArray(static_cast<int32_t>(attachments.size()));
        for (size_t k = 0; k < attachments.size(); ++k) RValue_SetString(&list.pArray->m_pArray[k], attachments[k].c_str());
        SetArray(o, "attachments", list);
    }
    // Attached last, because SetArray releases the local hold and the struct pointers used in the
    // loop point into this array.
    SetArray(info, "slots", slots);
}
}  // namespace

void F_SpriteGetInfo(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    const int32_t index = SpriteArg(argc, args, 0, SpriteArgMode::Typed);
    CSprite* sprite = Sprite_Data(index);
    // For a missing sprite the call ends with result untouched and no error raised.
    if (sprite == nullptr) return;
    RValue_Free(&result);
    RValue_NewStruct(&result);
    InitPlainStruct(&result);
    // Borrowed from result, which owns the struct; result must not be freed or reassigned while
    // members are still being added.
    CObjectBase* info = result.pObj;
    SetNumber(info, "width", sprite->m_width);
    SetNumber(info, "height", sprite->m_height);
    SetNumber(info, "xoffset", sprite->m_xOrigin);
    SetNumber(info, "yoffset", sprite->m_yOrigin);
    SetBool(info, "transparent", sprite->m_transparent);
    SetBool(info, "smooth", sprite->m_smooth);
    SetBool(info, "preload", sprite->m_preload);
    SetNumber(info, "type", sprite->m_type);
    SetNumber(info, "bbox_left", sprite->m_bboxLeft);
    SetNumber(info, "bbox_top", sprite->m_bboxTop);
    SetNumber(info, "bbox_right", sprite->m_bboxRight);
    SetNumber(info, "bbox_bottom", sprite->m_bboxBottom);
    info->SetVarString("name", Sprite_GetName(index), 7);
    const bool hasFrames = sprite->m_ppEntries != nullptr || sprite->m_textureCount > 0;
    // A bitmap with neither entries nor textures reports 0 subimages even if m_numb says 4. Other
    // kinds report m_numb directly.
    SetNumber(info, "num_subimages", sprite->m_type == SPRITE_TYPE_BITMAP && !hasFrames ? 0 : sprite->m_numb);
    // The sequence the frames play through gives the speed and its type.
    const CSequence* sequence = sprite->m_pSequence;
    // Without a sequence the speed is reported as 1 and the type as -1.
    SetNumber(info, "frame_speed", sequence != nullptr ? sequence->m_playbackSpeed : 1);
    SetNumber(info, "frame_type", sequence != nullptr ? sequence->m_playbackSpeedType : -1);
    // This flag and the next come from one collision kind, so at most one of them is true; for
    // other kinds both are false.
    SetBool(info, "use_mask", sprite->m_collisionKind == SPRITE_COLLISION_PRECISE);
    SetBool(info, "rotated_bounds", sprite->m_collisionKind == SPRITE_COLLISION_ROTATED_RECT);
    // When m_pMasks is null the count comes from m_fileMaskCount, so masks can be reported even
    // though none are held in memory.
    SetNumber(info, "num_masks", sprite->m_pMasks != nullptr ? sprite->m_maskCount : sprite->m_fileMaskCount);
    if (sprite->m_type == SPRITE_TYPE_BITMAP) {
        // The smaller count keeps the loop inside the entry table: with m_numb 8 and 6 entries, 6
        // frames are listed. A bitmap without a table gets an empty frames array, not a missing
        // member.
        const int32_t n = sprite->m_ppEntries != nullptr ? std::min(sprite->m_numb, sprite->m_entryCount) : 0;
        RValue frames;
        frames.pArray = Array_New(n);
        frames.flags = 0;
        frames.kind = KIND_ARRAY;
        for (int32_t i = 0; i < n; ++i) {
            RValue& cell = frames.pArray->m_pArray[i];
            RValue_NewStruct(&cell);
            InitPlainStruct(&cell);
            const TPE* e = sprite->m_ppEntries[i];
            const TPE zero{};
            // An empty slot is described with zeros instead of being skipped, so index i in the
            // array stays frame i of the sprite.
            if (e == nullptr) e = &zero;
            CObjectBase* f = cell.pObj;
            SetNumber(f, "x", e->x);
            SetNumber(f, "y", e->y);
            SetNumber(f, "w", e->width);
            SetNumber(f, "h", e->height);
            SetNumber(f, "x_offset", e->xOffset);
            SetNumber(f, "y_offset", e->yOffset);
            SetNumber(f, "crop_width", e->targetWidth);
            SetNumber(f, "crop_height", e->targetHeight);
            SetNumber(f, "original_width", e->frameWidth);
            SetNumber(f, "original_height", e->frameHeight);
            SetNumber(f, "texture", e->texture);
        }
        info->SetVarValue("frames", &frames, 7);
        // The local hold is released once the struct has been given the array, as SetArray does.
        RValue_Free(&frames);
    }
    if (sprite->m_type == SPRITE_TYPE_SKELETON && sprite->m_pSkeletonData != nullptr)
        SkeletonInfo(info, sprite->m_pSkeletonData);
    RValue undefined{};
    undefined.kind = KIND_UNDEFINED;
    if (sprite->m_pNineSlice != nullptr) {
        RValue nineSlice{};
        // This value only borrows the sprite's nine-slice object. It is not freed afterwards,
        // unlike the arrays, because no new reference was created here.
        nineSlice.pObj = sprite->m_pNineSlice;
        nineSlice.kind = KIND_OBJECT;
        info->SetVarValue("nineslice", &nineSlice, 7);
    } else {
        info->SetVarValue("nineslice", &undefined, 7);
    }
    // This is an early exit, so a member added below it would be absent for sprites without a
    // sequence. Both sequence members are still written as undefined, which keeps them readable on
    // every description.
    if (sequence == nullptr) {
        info->SetVarValue("messages", &undefined, 7);
        info->SetVarValue("frame_info", &undefined, 7);
        return;
    }
    RValue messages = SequenceMessages(*sequence);
    SetArray(info, "messages", messages);
    RValue frames = SequenceFrameKeys(sprite);
    SetArray(info, "frame_info", frames);
}
