// Drawing a sequence element: its instance is brought up to date without
// advancing, then the sequence's track tree is drawn beside the instance's
// evaluated nodes, each track under the world matrix of its node: sprites
// of graphic tracks, nested sequences, the object instances of instance
// tracks, texts and particle systems.
#include "Sequence/Sequence_Main.h"

#include "Font/Font_Class.h"
#include "Graphics/Graphics_Draw.h"
#include "Graphics/Graphics_Text.h"
#include "Graphics_API/CommonOpenGL/Graphics_FunctionsM.h"
#include "Graphics_API/CommonOpenGL/VertexBatch.h"
#include "Instance/Instance_Types.h"
#include "Instance/Instance_Lookup.h"
#include "Layer/Layer_Manager.h"
#include "Layer/Layer_Types.h"
#include "Particle/Particle_Main.h"
#include "Room/Room_Types.h"
#include "Room/Room_Draw.h"
#include "Base/Run_Main.h"
#include "Sequence/Sequence_Class.h"
#include "Sequence/Sequence_EvalNode.h"
#include "Sequence/Sequence_Track.h"
#include "Sprite/Sprite_Class.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

// Walks a sequence's tracks and its evaluated nodes in step, drawing each track with the matrix,
// colour and alpha of its node. Room_SequenceDraw updates the element, sets its transform and
// starts the recursion: DrawSequenceTracks shifts by the origin, DrawTracks dispatches on the
// track type, and nested sequences and clip masks come back into the same walk. This context goes
// down unchanged. World matrices are put back by scope objects, while text clips and clip masks
// track their stencil levels in file-level state, so each opening needs its closing.
struct DrawContext {
    CSequenceInstance* instance;
    CLayerSequenceElement* element;
    float layerX, layerY;
};

// Holds the world matrix found at construction and puts it back on destruction, so early returns
// restore it too. Apply multiplies by that saved matrix, not by the current one: a second Apply in
// the same scope replaces the first instead of adding to it.
struct WorldScope {
    Matrix saved;
    WorldScope() { GR_GetMatrix(MATRIX_WORLD, &saved); }
    // world := m x world
    void Apply(const Matrix& m) {
        Matrix world;
        Matrix_Multiply(&world, m, saved);
        GR_SetMatrix(MATRIX_WORLD, world);
    }
    ~WorldScope() { GR_SetMatrix(MATRIX_WORLD, saved); }
};

// The node's colour terms summed and times the element's blend and alpha.
void ComposeColour(const DrawContext& c, const SequenceEvalValues& v, uint32_t* colour, float* alpha) {
    const uint32_t blend = c.element->m_blend;
    uint32_t out = 0;
    for (int32_t ch = 0; ch < 3; ++ch) {
        const float element = static_cast<float>((blend >> (8 * ch)) & 0xFFu);
        // The sum scales the element's 0 to 255 channel and is clamped before the cast cuts off
        // the fraction. With multiply 0.5, add 0.25 and a channel of 200 the result is 150.
        const float value = std::clamp((v.colourMultiply[ch] + v.colourAdd[ch]) * element, 0.0f, 255.0f);
        out |= static_cast<uint32_t>(value) << (8 * ch);
    }
    *colour = out;
    *alpha = std::clamp((v.colourMultiply[3] + v.colourAdd[3]) * c.element->m_alpha, 0.0f, 1.0f);
}

// Reads the key store at the end of the track's link chain, so a linked track draws with the keys
// of the track it ends at. The store may come back null, but then the result is -1; callers test
// the index before they touch the store.
int32_t KeyAt(SequenceTrack* track, float head, float length, SequenceKeyframeStore** store) {
    *store = track->LinkChainEnd()->m_store;
    return *store ? (*store)->FindKeyframeAt(head, length) : -1;
}

// Picks the sprite frame in order of precedence: a set image index, then the frames gathered by an
// animated image speed, then the time since the key began. The result can be negative when it
// comes from the sprite's own sequence, and DrawGraphic then draws nothing.
float GraphicFrame(const CSprite* sprite, const SequenceKeyframeStore* store, int32_t k, const CSequence* sequence,
                   const SequenceEvalValues& v, float head, float previous) {
    const int32_t frames = sprite->m_numb;
    if (frames < 2) return 0.0f;
    if (v.flags & SEQ_EVAL_IMAGE_INDEX_SET) {
        // An explicit index is cut to a whole frame and clamped, not wrapped: with 4 frames, 2.9
        // gives 2 and 7 gives 3.
        const float index = std::trunc(v.imageIndex);
        return std::clamp(index, 0.0f, static_cast<float>(frames - 1));
    }
    const SequenceKeyframe* key = store->At(k);
    float span = key->m_length;
    // A stretched key lasts until the next key, or the end of the sequence, less one frame. A key
    // at 10 followed by one at 30 has a span of 19, so its last place is frame 29.
    if (key->m_stretch)
        span = (k + 1 < store->GetKeyframeCount() ? store->At(k + 1)->m_frame : sequence->m_length) - key->m_frame - 1.0f;
    // Frames since the key began, held within the span so that a head outside the key shows its
    // first or last place.
    const float w = std::min(std::max(head, key->m_frame), key->m_frame + span) - key->m_frame;
    const CSequence* own = sprite->m_pSequence;
    // Stands in as a divisor below, so a sequence speed of 0 is replaced by 1.
    const float outer = sequence->m_playbackSpeed != 0.0f ? sequence->m_playbackSpeed : 1.0f;
    float e;
    if (own) {
        // The rate e is sprite frames per frame of the outer sequence: a sprite sequence at 15
        // inside a sequence at 30 gives 0.5, so 10 frames into the key the sprite is at 5.
        e = own->m_playbackSpeed / outer;
        if (own->m_playbackSpeedType != 0) e *= static_cast<float>(FrameClock_GetFPS());
    } else {
        e = sprite->m_playbackSpeed != 0.0f ? sprite->m_playbackSpeed : 1.0f;
        // Only speed type 0 is divided by the outer speed; with another type the sprite's speed
        // already counts per frame of the head.
        if (sprite->m_playbackSpeedType == 0) e /= outer;
    }
    float b = e * w;
    // Frames gathered under an animated image speed replace the plain elapsed time; a negative
    // count means there are none to use.
    if ((v.flags & SEQ_EVAL_IMAGE_SPEED_SET) && v.speedAdvancedFrames >= 0.0f) b = e * v.speedAdvancedFrames;
    if (own) {
        // A head that moved backwards since the last draw starts the inner wrap in the backward
        // direction. The wrap takes both values by address, and the frame is read from b
        // afterwards.
        float direction = previous > head ? -1.0f : 1.0f;
        Sequence_WrapInnerHead(own, &b, &direction);
        const SequenceTrack* first = own->m_trackHead;
        if (!first || first->m_type != SEQ_TRACK_SPRITEFRAMES) return 0.0f;
        return const_cast<SequenceTrack*>(first)->GetFrameAt(b);
    }
    // Converting an infinity or a NaN to an integer is undefined, so such a place falls back to
    // frame 0.
    if (!std::isfinite(b)) return 0.0f;
    auto f = static_cast<int64_t>(std::trunc(b)) % frames;
    // The remainder keeps the sign of its left side in C++: with 4 frames, -1 % 4 is -1, and
    // adding 4 gives frame 3.
    if (f < 0) f += frames;
    return static_cast<float>(f);
}

// Declared ahead because the nested-sequence and clip-mask functions call back into the walk that
// calls them.
void DrawTracks(const DrawContext& c, CSequence* sequence, SequenceTrack* first, SequenceEvalNode* node, float head,
                float previous);
void DrawSequenceTracks(const DrawContext& c, CSequence* sequence, SequenceEvalNode* node, float head,
                        float previous);

void DrawGraphic(const DrawContext& c, CSequence* sequence, SequenceTrack* track, const SequenceEvalValues& v,
                 float head, float previous) {
    SequenceKeyframeStore* store;
    const int32_t k = KeyAt(track, head, sequence->m_length, &store);
    if (k < 0) return;
    const SequenceKeyframeData* data = store->At(k)->FirstChannel();
    // The type tag is tested before the static_cast, which checks nothing itself.
    if (!data || data->m_type != SEQ_TRACK_GRAPHIC) return;
    CSprite* sprite = Sprite_Data(static_cast<const SequenceGraphicKeyframeData*>(data)->m_spriteIndex);
    if (!sprite) return;
    uint32_t colour;
    float alpha;
    ComposeColour(c, v, &colour, &alpha);
    const float frame = GraphicFrame(sprite, store, k, sequence, v, head, previous);
    if (frame < 0.0f) return;
    // A nine-slice sprite under a scaled track is drawn at its scale with the
    // scale taken out of the world matrix, so that its borders keep their size.
    if (sprite->NineSliceEnabled()) {
        // The length of each of the first two matrix rows is the scale along that axis whatever
        // the rotation: a row of (0, 2) still gives 2. The sign of a mirrored axis is lost here
        // but stays in the matrix.
        const float sx = std::hypot(v.matrix[0], v.matrix[1]);
        const float sy = std::hypot(v.matrix[4], v.matrix[5]);
        // A zero scale would divide by zero, and a scale within 0.001 of 1 takes the plain path
        // below.
        if (sx > 0.0f && sy > 0.0f && (std::fabs(sx - 1.0f) > 0.001f || std::fabs(sy - 1.0f) > 0.001f)) {
            WorldScope world;
            Matrix unscaled = world.saved;
            for (int32_t i = 0; i < 4; ++i) {
                // Only the first two rows are divided, so rotation and translation stay in the
                // matrix while the scale goes to the sprite as an argument.
                unscaled.m[i] /= sx;
                unscaled.m[4 + i] /= sy;
            }
            GR_SetMatrix(MATRIX_WORLD, unscaled);
            // The origin offset is scaled by hand, as the matrix no longer does it: an origin of
            // 10 at scale 2 becomes 20.
            sprite->Draw(colour, frame, sx * static_cast<float>(sprite->m_xOrigin) + c.layerX,
                         sy * static_cast<float>(sprite->m_yOrigin) + c.layerY, sx, sy, 0.0f, alpha);
            return;
        }
    }
    sprite->Draw(colour, frame, c.layerX + static_cast<float>(sprite->m_xOrigin),
                 c.layerY + static_cast<float>(sprite->m_yOrigin), 1.0f, 1.0f, 0.0f, alpha);
}

// Maps the outer head to a head of the nested sequence and draws that sequence's tracks beside the
// children of this track's node.
void DrawNested(const DrawContext& c, CSequence* sequence, SequenceTrack* track, SequenceEvalNode* node, float head,
                float previous) {
    SequenceKeyframeStore* store;
    // The key is looked up by the whole frame, so a head of 9.7 still finds the key of frame 9;
    // the local position further down uses the head with its fraction.
    const int32_t k = KeyAt(track, std::trunc(head), sequence->m_length, &store);
    if (k < 0) return;
    SequenceKeyframe* key = store->At(k);
    SequenceKeyframeData* data = key->FirstChannel();
    if (!data || data->m_type != SEQ_TRACK_SEQUENCE) return;
    CSequence* nested = SequenceManager_GetSequence(static_cast<SequenceSequenceKeyframeData*>(data)->m_sequenceIndex);
    // A sequence already on the current path is skipped; one that contains itself, directly or
    // through others, would otherwise recurse without end.
    if (!nested || SequencePathStack::Contains(nested)) return;
    // Pushed in the order key, data, nested sequence. DrawInstances finds its bindings by the
    // whole current path, so leaving one out or swapping them changes which instance is found.
    PathScope a(key), b(data), n(nested);
    float range = key->m_length;
    if (key->m_stretch)
        range = (k + 1 < store->GetKeyframeCount() ? store->At(k + 1)->m_frame : sequence->m_length) - key->m_frame;
    float e = 1.0f;
    // Nested frames per outer frame: a nested speed of 60 in an outer sequence of 30 gives 2. An
    // outer speed of 0 leaves the rate at 1 and avoids the division.
    if (sequence->m_playbackSpeed != 0.0f) {
        e = nested->m_playbackSpeed;
        if (sequence->m_playbackSpeedType == 0) e /= sequence->m_playbackSpeed;
    }
    const SequenceEvalValues& v = node->m_values;
    if ((v.flags & SEQ_EVAL_IMAGE_SPEED_SET)) e *= v.imageSpeed;
    // The last frame of the key: one at 10 with a range of 20 ends at 29. The max keeps a range
    // below 1 from putting the end before the start.
    const float top = key->m_frame + std::max(range - 1.0f, 0.0f);
    // Clamped into the key, then scaled: a head of 15 in a key at 10 with rate 2 gives a local
    // head of 10, which is then wrapped by the nested sequence's own playback mode.
    float local = (std::min(std::max(head, key->m_frame), top) - key->m_frame) * e;
    const float localPrevious = (std::min(std::max(previous, key->m_frame), top) - key->m_frame) * e;
    float direction = previous > head ? -1.0f : 1.0f;
    Sequence_WrapInnerHead(nested, &local, &direction);
    DrawSequenceTracks(c, nested, node->m_firstChild, local, localPrevious);
}

void DrawInstances(const DrawContext& c, CSequence* sequence, SequenceTrack* track, float head) {
    SequenceKeyframeStore* store;
    const int32_t k = KeyAt(track, head, sequence->m_length, &store);
    if (k < 0) return;
    SequenceKeyframe* key = store->At(k);
    PathScope a(key);
    WorldScope world;
    Matrix identity;
    Matrix_Identity(&identity);
    // DrawTracks has put the track's matrix, and those above it, into the world matrix; instances
    // are drawn without them. The scope brings them back for the track's sub-tracks.
    GR_SetMatrix(MATRIX_WORLD, identity);
    key->m_channels.ForEach([&](int32_t, SequenceKeyframeData* data) {
        if (!data) return;
        // One key can hold several instance channels. Its data object on the path tells them
        // apart, so the scope must be open before the lookup.
        PathScope b(data);
        SequenceInstanceBinding* binding = c.instance->m_instances.Find(SequencePathStack::Current());
        if (!binding) return;
        CInstance* target = Instance_FindById(binding->instanceId);
        // The instance may be gone although its binding is still there. Of the masked flags, those
        // in 0x1000010 must be set and those in 0x100003 clear, or it is not drawn.
        if (!target || (target->m_Instflags & 0x1100013u) != 0x1000010u) return;
        Instance_Draw(target);
    });
}

// Wrapped text that overflows its frame is clipped to the frame with a
// stencil level: the frame's quad is written into the stencil with colour
// and depth writes off, the text is drawn where the stencil holds the level,
// and the quad is drawn again to clear it. The states a level changes are
// saved once, when the first level opens, and put back when the last closes.
constexpr uint32_t kUnchanged = 0xCAFEBABEu;
// The order matters: clip records are parallel to this list and are read and written by fixed
// positions, such as 0 for the reference, 4 and 5 for the write masks and 6 to 8 for alpha
// testing. Moving an entry means changing those positions too.
constexpr int32_t kClipStates[] = {RS_STENCILREF,       RS_STENCILENABLE, RS_STENCILFUNC,
                                   RS_STENCILPASS,      RS_COLORWRITEENABLE, RS_ZWRITEENABLE,
                                   RS_ALPHATESTENABLE,  RS_ALPHATESTREF,  RS_ALPHATESTFUNC};
constexpr int32_t kClipStateCount = static_cast<int32_t>(sizeof(kClipStates) / sizeof(kClipStates[0]));
using ClipRecord = std::array<uint32_t, kClipStateCount>;
// One record for each open level, the innermost at the back; its size gives the next level's
// reference value.
std::vector<ClipRecord> g_clipLevels;
ClipRecord g_clipBase;

void ApplyClipRecord(const ClipRecord& record) {
    for (int32_t i = 0; i < kClipStateCount; ++i)
        if (record[static_cast<size_t>(i)] != kUnchanged) g_RenderStates.SetRenderState(kClipStates[i], record[static_cast<size_t>(i)]);
}

// Alpha testing passes every pixel of the quad when it was off.
void ClipQuad(const DrawContext& c, float width, float height, bool alphaTestWasOff) {
    // With a reference of 0 and a greater-than test, the quad's opaque white passes everywhere, as
    // 255 > 0. The caller puts the former values back.
    if (alphaTestWasOff) {
        g_RenderStates.SetRenderState(RS_ALPHATESTENABLE, 1);
        g_RenderStates.SetRenderState(RS_ALPHATESTREF, 0);
        g_RenderStates.SetRenderState(RS_ALPHATESTFUNC, CMP_GREATER);
    }
    const uint32_t white = 0xFFFFFFFFu;
    GR_Draw_Rectangle(c.layerX, c.layerY, c.layerX + width + 1.0f, c.layerY + height + 1.0f, white, white, white, white,
                      false);
}

void OpenTextClip(const DrawContext& c, float width, float height) {
    // Taken before the push below, after which the list is no longer empty.
    const bool first = g_clipLevels.empty();
    if (first) {
        // Read before any state is changed, since these values are what the last close puts back.
        for (int32_t i = 0; i < kClipStateCount; ++i)
            g_clipBase[static_cast<size_t>(i)] = g_RenderStates.GetRenderState(kClipStates[i]);
        g_RenderStates.SetRenderState(RS_STENCILENABLE, 1);
    }
    ClipRecord record;
    record.fill(kUnchanged);
    // The first level gets 1. The greater-than test lets the quad through where the stencil holds
    // less than that, and the replace operation writes 1 there.
    record[0] = static_cast<uint32_t>(g_clipLevels.size() + 1);  // the reference value
    record[2] = CMP_GREATER;
    record[3] = STENCILOP_REPLACE;
    record[4] = 0;
    record[5] = 0;
    g_clipLevels.push_back(record);
    ApplyClipRecord(record);
    const bool alphaTestWasOff = g_clipBase[6] == 0;
    ClipQuad(c, width, height, alphaTestWasOff);
    g_RenderStates.SetRenderState(RS_STENCILPASS, STENCILOP_INCRSAT);
    g_RenderStates.SetRenderState(RS_STENCILFUNC, first ? CMP_LESSEQUAL : CMP_EQUAL);
    g_RenderStates.SetRenderState(RS_COLORWRITEENABLE, first ? g_clipBase[4] : 0);
    g_RenderStates.SetRenderState(RS_ZWRITEENABLE, first ? g_clipBase[5] : 0);
    // Undoes what ClipQuad switched on, so that the text is drawn with the alpha testing that was
    // in force before the clip.
    if (alphaTestWasOff) {
        g_RenderStates.SetRenderState(RS_ALPHATESTENABLE, 0);
        g_RenderStates.SetRenderState(RS_ALPHATESTREF, g_clipBase[7]);
        g_RenderStates.SetRenderState(RS_ALPHATESTFUNC, g_clipBase[8]);
    }
}

void CloseTextClip(const DrawContext& c, float width, float height) {
    if (g_clipLevels.empty()) return;
    g_RenderStates.SetRenderState(RS_STENCILPASS, STENCILOP_ZERO);
    g_RenderStates.SetRenderState(RS_STENCILFUNC, CMP_EQUAL);
    g_RenderStates.SetRenderState(RS_COLORWRITEENABLE, 0);
    g_RenderStates.SetRenderState(RS_ZWRITEENABLE, 0);
    ClipQuad(c, width, height, g_clipBase[6] == 0);
    g_clipLevels.pop_back();
    // An outer level's record resets only the states it names, as unchanged entries are skipped;
    // the base record holds a value for each listed state.
    if (!g_clipLevels.empty()) ApplyClipRecord(g_clipLevels.back());
    else ApplyClipRecord(g_clipBase);
}

// Draws through the global font, colour and alpha, so it saves them first and puts them back at
// the end. The early returns all come before the first change; a return added later would have to
// restore them.
void DrawText(const DrawContext& c, CSequence* sequence, SequenceTrack* track, const SequenceEvalValues& v,
              float head) {
    SequenceKeyframeStore* store;
    const int32_t k = KeyAt(track, head, sequence->m_length, &store);
    if (k < 0) return;
    const SequenceKeyframeData* raw = store->At(k)->FirstChannel();
    if (!raw || raw->m_type != SEQ_TRACK_TEXT) return;
    const auto* data = static_cast<const SequenceTextKeyframeData*>(raw);
    if (data->m_text.empty()) return;
    const int32_t font = GR_Text_GetFont();
    const uint32_t colourBefore = GR_Draw_GetColour();
    GR_Text_SetFont(data->m_fontIndex);
    uint32_t colour;
    float alpha;
    ComposeColour(c, v, &colour, &alpha);
    GR_Draw_SetAlpha(alpha);
    GR_Draw_SetColour(static_cast<int32_t>(colour));
    // The frame counts only if its property was set on the node. Otherwise the layout gets -1 for
    // both sizes, and the text is never clipped.
    const bool framed = (v.setMask & (uint64_t{1} << SEQ_PROP_FRAME_SIZE)) != 0;
    TStringList lines;
    float width = 0.0f, height = 0.0f;
    // Fills the lines and also the measured width and height, which the overflow test below
    // depends on.
    GR_Text_LayoutBlock(data->m_text.c_str(), &lines, framed ? v.frameSizeX : -1.0f, framed ? v.frameSizeY : -1.0f,
                        data->m_alignment, data->m_wrap, &width, &height, v.characterSpacing, v.lineSpacing,
                        v.paragraphSpacing);
    FontEffectParams params;
    const SequenceTextEffects& t = v.text;
    params.effectsEnabled = t.effectsEnabled;
    params.thickness = t.thickness;
    params.coreColour = t.coreColour;
    params.coreAlpha = t.coreAlpha;
    params.glowEnable = t.glowEnabled;
    params.glowStart = t.glowStart;
    params.glowEnd = t.glowEnd;
    params.glowColour = t.glowColour;
    params.glowAlpha = t.glowAlpha;
    params.outlineEnable = t.outlineEnabled;
    params.outlineDistance = t.outlineDist;
    params.outlineColour = t.outlineColour;
    params.outlineAlpha = t.outlineAlpha;
    params.dropShadowEnable = t.dropShadowEnabled;
    params.dropShadowSoftness = t.shadowSoftness;
    params.dropShadowOffsetX = t.shadowOffsetX;
    params.dropShadowOffsetY = t.shadowOffsetY;
    params.dropShadowColour = t.shadowColour;
    params.dropShadowAlpha = t.shadowAlpha;
    // An overflow of up to 2 units is let through without a stencil pass: in a frame 100 wide,
    // text of 102 is drawn unclipped and text of 103 is clipped.
    const bool clipped =
        framed && data->m_wrap != 0 && (width > v.frameSizeX + 2.0f || height > v.frameSizeY + 2.0f);
    if (clipped) OpenTextClip(c, v.frameSizeX, v.frameSizeY);
    GR_Text_DrawBlock(&lines, t.effectsEnabled ? &params : nullptr, c.layerX, c.layerY, v.characterSpacing);
    // Uses the same sizes as the opening, so that the clearing quad covers the quad that was
    // written.
    if (clipped) CloseTextClip(c, v.frameSizeX, v.frameSizeY);
    GR_Text_SetFont(font);
    // The saved colour carries the alpha in its top byte: 0x80 there becomes 128 / 255, about 0.5.
    // The colour itself is put back without that byte.
    GR_Draw_SetAlpha(static_cast<float>(colourBefore >> 24) / 255.0f);
    GR_Draw_SetColour(static_cast<int32_t>(colourBefore & 0xFFFFFFu));
}

// A particle track draws the system it made for the keyframe data at the
// head; a change of data replaces the system.
void DrawParticles(const DrawContext& c, CSequence* sequence, SequenceTrack* track, const SequenceEvalValues& v,
                   float head) {
    SequenceKeyframeStore* store;
    const int32_t k = KeyAt(track, head, sequence->m_length, &store);
    // Having no key at the head does not end the function: the data becomes null, and a system
    // left from an earlier key still has to be destroyed.
    const SequenceKeyframeData* raw = k >= 0 ? store->At(k)->FirstChannel() : nullptr;
    const auto* data = raw && raw->m_type == SEQ_TRACK_PARTICLE ? static_cast<const SequenceParticleKeyframeData*>(raw)
                                                                 : nullptr;
    CSequenceInstance* instance = c.instance;
    const int32_t id = track->m_id;
    // Systems are kept by track id in the instance, with -1 for none, so each playing instance has
    // its own.
    int32_t system = instance->m_particles.Contains(id) ? instance->m_particles.Get(id) : -1;
    const void* last = instance->m_particleKeys.Contains(id) ? instance->m_particleKeys.Get(id) : nullptr;
    // The data pointer serves only as an identity and is not read through. When the head leaves a
    // key, null differs from the remembered pointer and the system goes; when it comes back, a new
    // one is made.
    if (last && last != data && system != -1) {
        ParticleSystem_Destroy(system);
        system = -1;
        instance->m_particles.Insert(id, -1);
    }
    if (system == -1 && data && data->m_particleSystemIndex != -1) {
        system = ParticleSystem_Create(data->m_particleSystemIndex, -1, false, nullptr);
        if (system != -1) {
            // Both automatic modes are turned off so that the system is drawn from here, with the
            // track's colour and alpha and at its place in the track order.
            ParticleSystem_SetAutoUpdate(system, false);
            ParticleSystem_SetAutoDraw(system, false);
        }
        // A failed creation is stored as -1, so the next draw tries again.
        instance->m_particles.Insert(id, system);
    }
    // The stored id can outlive its system, so it is checked before use.
    if (system != -1 && ParticleSystem_Exists(system)) {
        uint32_t colour;
        float alpha;
        ComposeColour(c, v, &colour, &alpha);
        ParticleSystem_Draw(system, colour, alpha);
    }
    // Remembered for the next draw even when null, so that the next key is not taken for a
    // replacement.
    instance->m_particleKeys.Insert(id, data);
}

// Clip masks: the mask part's tracks raise the stencil where they draw
// (colour and depth writes off), the subject part's tracks draw where the
// stencil holds the next level, and the mask drawn again lowers it back. The
// counter is the nesting of clip masks (a mask drawn inside another's mask).
int32_t g_clipMaskDepth = 0;

// The first part of the given kind among a clip mask's sub-tracks, with its
// evaluated record (walked as DrawTracks walks them).
SequenceTrack* ClipMaskPart(SequenceTrack* clip, SequenceEvalNode* own, int32_t kind, SequenceEvalNode** partNode) {
    SequenceEvalNode* node = own->m_firstChild;
    for (SequenceTrack* track = clip->m_childHead; track && node; track = track->m_next) {
        const int32_t type = track->m_type;
        // Tracks passed over here and by the disabled test have no evaluated node, so the node
        // must not move on for them; moving it would pair later tracks with the wrong nodes.
        if ((type >= SEQ_TRACK_REAL && type <= SEQ_TRACK_STRING) || type == SEQ_TRACK_AUDIOEFFECT) continue;
        if (track->HasModifier(SEQ_MODIFIER_DISABLED)) continue;
        if (type == kind) {
            *partNode = node;
            return track;
        }
        node = node->m_next;
    }
    // The caller's node pointer is left as it was; DrawClipMaskPart tests the track first and so
    // never reads that node.
    return nullptr;
}

void DrawClipMaskPart(const DrawContext& c, CSequence* sequence, SequenceTrack* part, SequenceEvalNode* node,
                      float head, float previous) {
    if (!part) return;
    // The walk below starts at the part's children, so the part itself is put on the path here, as
    // DrawTracks does for other tracks.
    PathScope scope(part);
    DrawTracks(c, sequence, part->m_childHead, node->m_firstChild, head, previous);
}

// The states each mask pass sets: alpha testing keeps the mask's transparent
// pixels out of the stencil; colour and depth writes are off.
void SetMaskPassStates(uint32_t stencilPass) {
    RenderStateManager& rs = g_RenderStates;
    rs.SetRenderState(RS_STENCILPASS, stencilPass);
    rs.SetRenderState(RS_COLORWRITEENABLE, 0);
    rs.SetRenderState(RS_ZWRITEENABLE, 0);
    rs.SetRenderState(RS_ALPHATESTENABLE, 1);
    rs.SetRenderState(RS_ALPHATESTREF, 0);
    rs.SetRenderState(RS_ALPHATESTFUNC, CMP_GREATER);
}

// Draws in three passes. For an outermost mask over a cleared stencil, the mask pass turns 0 into
// 1 where it draws, the subject is drawn where the stencil equals 1, and the undo pass takes 1
// back to 0. The last pass must cover the same pixels as the first, which is why it gets the same
// head and node.
void DrawClipMask(const DrawContext& c, CSequence* sequence, SequenceTrack* track, SequenceEvalNode* own, float head,
                  float previous) {
    SequenceEvalNode* maskNode = nullptr;
    SequenceEvalNode* subjectNode = nullptr;
    SequenceTrack* mask = ClipMaskPart(track, own, SEQ_TRACK_CLIPMASK_MASK, &maskNode);
    SequenceTrack* subject = ClipMaskPart(track, own, SEQ_TRACK_CLIPMASK_SUBJECT, &subjectNode);
    RenderStateManager& rs = g_RenderStates;
    constexpr int32_t kKept[] = {RS_COLORWRITEENABLE, RS_ZWRITEENABLE, RS_ALPHATESTENABLE, RS_ALPHATESTREF,
                                 RS_ALPHATESTFUNC};
    uint32_t kept[5];
    // Read before the mask pass overwrites them, so that the subject can be drawn with the
    // caller's values.
    for (int32_t i = 0; i < 5; ++i) kept[i] = rs.GetRenderState(kKept[i]);
    if (g_clipMaskDepth == 0) rs.SaveState();
    // Mask pass: the stencil goes up by one where the mask draws.
    SetMaskPassStates(STENCILOP_INCRSAT);
    rs.SetRenderState(RS_STENCILENABLE, 1);
    rs.SetRenderState(RS_STENCILFUNC, CMP_EQUAL);
    rs.SetRenderState(RS_STENCILREF, static_cast<uint32_t>(g_clipMaskDepth));
    // Raised while the mask's own tracks draw, so that a clip mask among them uses the next
    // stencil level and knows it is not the outermost.
    ++g_clipMaskDepth;
    DrawClipMaskPart(c, sequence, mask, maskNode, head, previous);
    --g_clipMaskDepth;
    // Only at depth 0 does the subject get its colour and depth writes back. Deeper down it is
    // part of another mask's shape, and its colour must not reach the target.
    if (g_clipMaskDepth == 0)
        for (int32_t i = 0; i < 5; ++i) rs.SetRenderState(kKept[i], kept[i]);
    // Subject pass: drawn where the mask raised the stencil.
    rs.SetRenderState(RS_STENCILREF, static_cast<uint32_t>(g_clipMaskDepth + 1));
    rs.SetRenderState(RS_STENCILPASS, STENCILOP_KEEP);
    DrawClipMaskPart(c, sequence, subject, subjectNode, head, previous);
    // Undo pass: the mask lowers the stencil again.
    SetMaskPassStates(STENCILOP_DECRSAT);
    ++g_clipMaskDepth;
    DrawClipMaskPart(c, sequence, mask, maskNode, head, previous);
    --g_clipMaskDepth;
    if (g_clipMaskDepth == 0) {
        // Geometry still waiting in the batch belongs to the undo pass, so it is sent before the
        // states it needs are replaced.
        VertexBatch_Flush();
        rs.RestoreState(false);
    }
}

// The walk over a list of tracks and, below each, its sub-tracks; all of
// them lie in the frame of the sequence's origin, which the caller set up.
void DrawTracks(const DrawContext& c, CSequence* sequence, SequenceTrack* first, SequenceEvalNode* node, float head,
                float previous) {
    for (SequenceTrack* track = first; track && node; track = track->m_next) {
        const int32_t type = track->m_type;
        // Value tracks and audio effects, like the disabled tracks below, have no node of their
        // own, so they are skipped before the node moves on.
        if ((type >= SEQ_TRACK_REAL && type <= SEQ_TRACK_STRING) || type == SEQ_TRACK_AUDIOEFFECT) continue;
        if (track->HasModifier(SEQ_MODIFIER_DISABLED)) continue;
        SequenceEvalNode* own = node;
        // Moved on before the hidden test: a hidden track draws nothing, nor do its sub-tracks,
        // but it still has a node, and the next track must get the one after it.
        node = node->m_next;
        if (track->HasModifier(SEQ_MODIFIER_HIDDEN)) continue;
        // Lives until the sub-tracks are drawn, so their paths include this track.
        PathScope scope(track);
        WorldScope world;
        if (type != SEQ_TRACK_CLIPMASK_MASK && type != SEQ_TRACK_CLIPMASK_SUBJECT) {
            Matrix m;
            // Must come before the copy, which reads the matrix straight from the node's values.
            own->EnsureMatrix();
            std::memcpy(m.m, own->m_values.matrix, sizeof m.m);
            // The scope stays open through the recursion below, so sub-tracks multiply their
            // matrices onto this one.
            world.Apply(m);
        }
        switch (type) {
        case SEQ_TRACK_GRAPHIC: DrawGraphic(c, sequence, track, own->m_values, head, previous); break;
        case SEQ_TRACK_SEQUENCE: DrawNested(c, sequence, track, own, head, previous); break;
        case SEQ_TRACK_INSTANCE: DrawInstances(c, sequence, track, head); break;
        case SEQ_TRACK_TEXT: DrawText(c, sequence, track, own->m_values, head); break;
        case SEQ_TRACK_PARTICLE: DrawParticles(c, sequence, track, own->m_values, head); break;
        case SEQ_TRACK_CLIPMASK: DrawClipMask(c, sequence, track, own, head, previous); break;
        default: break;
        }
        // A clip mask draws its parts itself.
        if (track->m_childHead && type != SEQ_TRACK_SEQUENCE && type != SEQ_TRACK_CLIPMASK)
            DrawTracks(c, sequence, track->m_childHead, own->m_firstChild, head, previous);
    }
}

// A sequence's tracks from the top, shifted once by minus its origin.
void DrawSequenceTracks(const DrawContext& c, CSequence* sequence, SequenceEvalNode* node, float head,
                        float previous) {
    // With an origin of (64, 32) the point (64, 32) of the sequence lands on (0, 0) of the frame
    // around it. For a nested sequence that frame is its track's matrix, since Apply multiplies
    // onto the world in force.
    WorldScope origin;
    if (sequence->m_xorigin != 0.0f || sequence->m_yorigin != 0.0f) {
        Matrix t;
        Matrix_Identity(&t);
        t.m[12] = -sequence->m_xorigin;
        t.m[13] = -sequence->m_yorigin;
        origin.Apply(t);
    }
    DrawTracks(c, sequence, sequence->m_trackHead, node, head, previous);
}

}  // namespace

// Entry point for one element. It draws nothing when the element, its instance, the evaluated root
// or the sequence is missing.
void Room_SequenceDraw(CLayerSequenceElement* element) {
    CRoom* room = Run_Room;
    if (!element) return;
    // Comes before the lookups, so that the instance, its nodes and its head are read after the
    // update.
    SequenceManager::UpdateElement(room, element, 1);
    CSequenceInstance* instance = SequenceManager::GetInstance(element->m_instanceIndex);
    if (!instance || !instance->m_root) return;
    CSequence* sequence = SequenceManager::GetSequence(instance->m_sequenceIndex);
    if (!sequence) return;
    CLayer* layer = nullptr;
    // The layer is wanted only for its offset; without a room or a layer the offset is 0.
    if (room) CLayerManager::GetElementFromID(room, element->m_id, &layer);
    const DrawContext c{instance, element, layer ? layer->m_xoffset : 0.0f, layer ? layer->m_yoffset : 0.0f};
    WorldScope world;
    // An element at its default place, angle and scale keeps the world matrix as it is and saves
    // the products.
    if (element->m_x != 0.0f || element->m_y != 0.0f || element->m_angle != 0.0f || element->m_xscale != 1.0f ||
        element->m_yscale != 1.0f) {
        Matrix scale, rotation, product, m;
        Matrix_Identity(&scale);
        scale.m[0] = element->m_xscale;
        scale.m[5] = element->m_yscale;
        Matrix_BuildRotationZ(&rotation, element->m_angle);
        // Translation sits in elements 12 and 13, so the left factor acts first: scale, then
        // rotation, then position. Unrotated, with a scale of 2 and x at 100, a point at 10 lands
        // at 120.
        Matrix_Multiply(&product, scale, rotation);
        Matrix translate;
        Matrix_Identity(&translate);
        translate.m[12] = element->m_x;
        translate.m[13] = element->m_y;
        Matrix_Multiply(&m, product, translate);
        world.Apply(m);
    }
    // The path starts with the outermost sequence, so DrawNested also catches a track that nests
    // this same sequence again.
    PathScope scope(sequence);
    DrawSequenceTracks(c, sequence, instance->m_root, instance->m_headPosition, instance->m_lastHeadPosition);
}
