// Layer effects on a headless GLES 3 context (llvmpipe): a 540 x 960 room of
// a background and 200 sprites drawn into the application surface, without
// effects, then with a single-layer filter on the sprites' layer and a
// full-target filter above it (one-tap tint shaders, then three-tap blurs),
// in one run. Each frame runs the effect step and the room draw and waits for
// GL to finish; the pool's surfaces are counted after the warm-up and at the
// end (the goals: none made in steady state, and the two filters adding at
// most 4.2 ms a frame).
#include "Camera/Camera_Manager.h"
#include "Code/Code_Main.h"
#include "Graphics/Graphics_Surface.h"
#include "Graphics/Graphics_Texture.h"
#include "Graphics/Graphics_View.h"
#include "Graphics_API/CommonOpenGL/Graphics_FunctionsM.h"
#include "Graphics_API/CommonOpenGL/VertexBatch.h"
#include "IO/IO_Platform.h"
#include "Layer/Layer_Manager.h"
#include "Layer/Layer_Types.h"
#include "MemoryManager.h"
#include "Pack_Game.h"
#include "Platform_Display.h"
#include "Room/Room_Types.h"
#include "Run/Run_Draw.h"
#include "Runner/Runner_Form.h"
#include "Runner/Runner_FormInternal.h"
#include "Base/Runner_FormLayout.h"
#include "Shader/EffectsManager.h"
#include "Shader/Shader_Main.h"
#include "Sprite/Sprite_Class.h"

#include <GLES3/gl3.h>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>
#include "support/FilterShaders.h"

namespace {

// One RunFrames call draws 130 frames, 10 of warm-up and 120 that are timed.
constexpr int32_t kWidth = 540, kHeight = 960, kSprites = 200, kWarmUp = 10, kFrames = 120;

constexpr const char* kVertex = testsupport::kFilterVertex;
constexpr const char* kTint = testsupport::kFilterTint;  // the colour times g_Tint
// A three-tap horizontal blur tinted by g_Tint.
const char kBlur[] = R"(precision mediump float;
varying vec2 v_uv;
uniform sampler2D zk_BaseTexture;
uniform vec2 zk_pSurfaceTexelSize;
uniform vec4 g_Tint;
void main() {
    vec2 d = vec2(zk_pSurfaceTexelSize.x, 0.0);
    vec4 c = (texture2D(zk_BaseTexture, v_uv - d) + texture2D(zk_BaseTexture, v_uv) +
              texture2D(zk_BaseTexture, v_uv + d)) / 3.0;
    gl_FragColor = vec4(c.rgb * g_Tint.rgb, c.a);
}
)";

// Makes a one-frame 8 x 8 sprite of a single colour and returns its index. Alpha is forced to
// opaque, so callers pass only the 24-bit colour: 0x804020 becomes 0xFF804020.
int32_t Sprite(uint32_t colour) {
    std::vector<uint32_t> pixels(64, colour | 0xFF000000u);
    const int32_t texture = Texture_CreateFromPixels(8, 8, reinterpret_cast<const uint8_t*>(pixels.data()), 64 * 4, 6, 0);
    const int32_t index = Sprite_AddEmpty();
    CSprite* sprite = Sprite_Data(index);
    sprite->m_numb = 1;
    sprite->m_width = sprite->m_height = 8;
    // The diagonal of an 8 x 8 square is about 11.3, so a radius of 12 covers the sprite at scale
    // 1.
    sprite->m_cullRadius = 12;
    sprite->m_textureCount = 1;
    // The array has one entry, which must agree with m_textureCount.
    sprite->m_pTextures = static_cast<int32_t*>(MM_CALLOC(sizeof(int32_t)));
    sprite->m_pTextures[0] = texture;
    return index;
}

void AddSprite(CRoom* room, CLayer* layer, int32_t sprite, float x, float y, float scale) {
    auto* element = static_cast<CLayerSpriteElement*>(CLayerManager::GetNewSpriteElement());
    element->m_spriteIndex = sprite;
    element->m_x = x;
    element->m_y = y;
    element->m_imageScaleX = element->m_imageScaleY = scale;
    CLayerManager::AddElement(room, layer, element, false);
}

// A filter definition over the shader <shader>_shader.
void Register(const char* name, const char* shader) {
    // The zeroed record is filled by Parse before the manager receives its pointer, and it is not
    // freed here.
    auto* info = static_cast<EffectInfo*>(MM_CALLOC(sizeof(EffectInfo)));
    // The JSON carries the shader's name while the registry key is the effect's name. So
    // tint_single and tint_full are separate effects that both name "tint", and thus share
    // tint_shader. The default tint keeps red and scales green by 0.9 and blue by 0.8.
    const std::string json = std::string(R"({"name":")") + shader + R"(","type":"filter","parameters":[
        {"name":"g_Tint","type":"float","elements":4,"defaults":[1,0.9,0.8,1]}]})";
    EffectInfo::Parse(info, json.c_str());
    EffectsManager::RegisterEffectInfo(name, info);
}

// Puts the effect on the layer, lists the layer with the room, then sets the flag that separates a
// filter of this layer alone (1) from one over the full target (0). The effect must be valid, as
// its m_host is dereferenced.
void SetEffect(CRoom* room, CLayer* layer, EffectObject* effect, int32_t singleLayer) {
    RValue value{};
    value.kind = KIND_OBJECT;
    value.pObj = effect;
    EffectsManager::SetLayerEffect(layer, value);
    room->AddLayerWithEffect(layer->m_id);
    RValue flag{};
    flag.kind = KIND_INT32;
    flag.v32 = singleLayer;
    effect->m_host->SetVarValue("zkAffectsSingleLayerOnly", &flag, 0);
}

// Milliseconds per frame over kFrames frames after the warm-up.
double RunFrames(CRoom* room, int32_t* poolAfterWarmUp, int32_t* surfacesAfterWarmUp) {
    double ms = 0.0;
    for (int32_t frame = 0; frame < kWarmUp + kFrames; ++frame) {
        // The counts are taken as frame 10 begins, after frames 0 to 9 have been drawn in full, so
        // surfaces made on first use are already included and later growth shows up as a
        // difference.
        if (frame == kWarmUp) {
            *poolAfterWarmUp = EffectsManager::PoolCount();
            *surfacesAfterWarmUp = Surface_Count();
        }
        const auto start = std::chrono::steady_clock::now();
        EffectsManager::Step(room);
        GR_Clear(0xFF000000u, 0, 3, 1.0f);
        DrawRoom();
        // Batched vertices must be submitted before glFinish, and glFinish must return before the
        // clock is read; otherwise part of the frame's drawing would fall outside its measured
        // time.
        VertexBatch_Flush();
        glFinish();
        // Warm-up frames do the same work but stay out of the sum. Frames 10 to 129 are added,
        // which matches the division by kFrames.
        if (frame >= kWarmUp)
            ms += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    }
    return ms / kFrames;
}

}  // namespace

int main() {
    MemoryManager::Init();
    if (!Display_Open(true, kWidth, kHeight)) return 1;
    Display_SetInitialSize(kWidth, kHeight);
    Display_BindFramebuffer();
    GR_D3D_Init(nullptr, kWidth, kHeight, 0, 0, 0);

    Pack::Game game;
    Pack::Shader blur, tint;
    blur.name = "blur_shader";
    tint.name = "tint_shader";
    // Both shaders share the vertex source and the attribute list, so they differ only in their
    // fragment stage.
    blur.vertex = tint.vertex = kVertex;
    blur.fragment = kBlur;
    tint.fragment = kTint;
    blur.attributes = tint.attributes = {"in_Position", "in_Colour", "in_TextureCoord"};
    game.shaders = {blur, tint};
    std::vector<uint8_t> image;
    std::string error;
    // The game file is built and read back in memory, with no file on disk. The buffer lives until
    // main returns, so pointers into it stay valid throughout the runs.
    if (!Pack::WriteGameFile(game, &image, &error) || !LoadGameHeader(image.data(), static_cast<uint32_t>(image.size())))
        return 1;
    // Walks the chunks, each a 4-byte tag, a 4-byte size and then the payload. The loop condition
    // guarantees that the 8 header bytes can be read. A chunk at offset 100 with size 20 has its
    // payload at 108, and the next chunk starts at 128. Chunks other than SHDR are stepped over.
    for (uint32_t at = FormLayout::kContainerHeaderSize; at + 8 <= image.size();) {
        uint32_t tag, size;
        std::memcpy(&tag, &image[at], 4);
        std::memcpy(&size, &image[at + 4], 4);
        if (tag == FormLayout::Tag::SHDR && !Shader_Load(&image[at + 8], size)) return 1;
        at += 8 + size;
    }
    Display_SetInitialSize(kWidth, kHeight);
    GR_D3D_Init(nullptr, kWidth, kHeight, 0, 0, 0);
    Register("tint_single", "tint");
    Register("tint_full", "tint");
    Register("blur_single", "blur");
    Register("blur_full", "blur");

    CCameraManager::Clear();
    DefaultCamera_Create();
    // The default camera's rectangle has the size of the room and of the display, so one room unit
    // maps to one pixel.
    Camera_SetDefaultToRectangle(0, 0, kWidth, kHeight, 0);
    auto* room = new CRoom();
    room->m_width = kWidth;
    room->m_height = kHeight;
    room->m_colour = 0x202020;
    room->m_showColour = true;
    Run_Room = room;
    CLayer* back = CLayerManager::AddLayer(room, 200, "back");
    // The scale is 960 / 8 = 120, which stretches the sprite to 960 x 960, enough to cover the 540
    // x 960 room.
    AddSprite(room, back, Sprite(0x804020), 0, 0, kHeight / 8.0f);
    CLayer* middle = CLayerManager::AddLayer(room, 100, "sprites");
    const int32_t spot = Sprite(0x40C0FF);
    // The multipliers scatter the sprites the same way in every run. At scale 4 each is 32 pixels
    // wide, and the remainders keep x within 0 to 507 and y within 0 to 927, so a sprite ends
    // inside the room. For i = 20, x is 740 % 508 = 232 and y is 1060 % 928 = 132.
    for (int32_t i = 0; i < kSprites; ++i)
        AddSprite(room, middle, spot, static_cast<float>((i * 37) % (kWidth - 32)), static_cast<float>((i * 53) % (kHeight - 32)), 4.0f);
    // This layer gets no elements; it is there to carry the full-target filter.
    CLayer* top = CLayerManager::AddLayer(room, 0, "top");

    int32_t pool = 0, surfaces = 0;
    // The baseline has to run before any effect is set, because both later results are reported as
    // differences from it.
    const double plain = RunFrames(room, &pool, &surfaces);

    SetEffect(room, middle, EffectsManager::CreateEffect("tint_single"), 1);
    SetEffect(room, top, EffectsManager::CreateEffect("tint_full"), 0);
    const double tinted = RunFrames(room, &pool, &surfaces);
    // The same two layers take the blur filters in the same roles, so this run compares with the
    // tint run by shader.
    SetEffect(room, middle, EffectsManager::CreateEffect("blur_single"), 1);
    SetEffect(room, top, EffectsManager::CreateEffect("blur_full"), 0);
    const double filtered = RunFrames(room, &pool, &surfaces);
    // Each RunFrames call overwrites pool and surfaces, so the last printed line describes the
    // blur run alone: the count now less the count at its frame 10.
    const int32_t surfacesAtEnd = Surface_Count();

    std::printf("room %d x %d, %d sprites, %d frames after %d of warm-up\n", kWidth, kHeight, kSprites, kFrames, kWarmUp);
    std::printf("without effects:                    %.3f ms/frame\n", plain);
    std::printf("both filters, one-tap tint:         %.3f ms/frame (+%.3f ms; goal at most +4.2)\n", tinted,
                tinted - plain);
    std::printf("both filters, three-tap blur:       %.3f ms/frame (+%.3f ms)\n", filtered, filtered - plain);
    std::printf("pooled surfaces after warm-up: %d; surfaces made in steady state: %d\n", pool, surfacesAtEnd - surfaces);
    // The goals are only printed. Slow frames or extra surfaces do not change the exit code; only
    // a failed setup step returns 1.
    return 0;
}
