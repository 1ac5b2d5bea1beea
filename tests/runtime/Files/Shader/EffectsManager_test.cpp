// Layer effects on llvmpipe: filters of our own shaders over a room drawn
// into a surface (the whole target, a single layer composited premultiplied,
// a layer named filter_… without a record), uniforms read back through
// pixels, the temporary-surface pool, the order of the host calls, stepping
// once per frame, the fx built-ins and a restart.
#include "runtime/Files/Object/ObjectTestSupport.h"
#include "support/BuiltinCall.h"
#include "support/GLDevice.h"
#include "support/TestValues.h"

#include "Code/Code_FunctionArgs.h"
#include "Code/Code_MainArray.h"
#include "Code/VM_ExecCompiled.h"
#include "Code/VM_ExecGC.h"
#include "Graphics/Graphics_Surface.h"
#include "Graphics/Graphics_Texture.h"
#include "Graphics_API/CommonOpenGL/VertexBatch.h"
#include "Instance/Instance_GCPtrSet.h"
#include "Instance/ScriptObject.h"
#include "Layer/Layer_Manager.h"
#include "Layer/Layer_Types.h"
#include "MemoryManager.h"
#include "Run/Run_Draw.h"
#include "Shader/EffectsManager.h"
#include "Shader/Shader_Main.h"
#include "Sprite/Sprite_Class.h"

#include <cstdlib>
#include <string>
#include <vector>
#include "support/FilterShaders.h"

namespace objtest {
namespace {

using testbuiltins::ErrorOf;
using testbuiltins::Result;

// The expected probe colours further down are worked out from this size, for example 320 / 512 x
// 255 = 159, so changing it means changing them.
constexpr int32_t kWidth = 320, kHeight = 240;
// Written as 0xBBGGRR, the order At() returns, so red is the lowest byte.
constexpr uint32_t kRed = 0x0000FF, kWhite = 0xFFFFFF, kBlue = 0xFF0000;

constexpr const char* kVertex = testsupport::kFilterVertex;

constexpr const char* kTint = testsupport::kFilterTint;  // the colour times g_Tint

// Four vertical bands showing what the filter received: the phase and the
// time; the surface size and texel width; the sampler's centre colour; the
// sampler's size and texel width.
const char kProbe[] = R"(precision highp float;
varying vec2 v_uv;
uniform sampler2D zk_BaseTexture;
uniform float g_Phase;
uniform float zk_pTime;
uniform vec2 zk_pSurfaceDimensions;
uniform vec2 zk_pSurfaceTexelSize;
uniform sampler2D g_Noise;
uniform vec2 g_NoiseDimensions;
uniform vec2 g_NoiseTexelSize;
void main() {
    vec4 base = texture2D(zk_BaseTexture, v_uv) * 0.0;
    if (v_uv.x < 0.25) gl_FragColor = vec4(0.5 + 0.5 * g_Phase, zk_pTime / 4.0, 0.0, 1.0);
    else if (v_uv.x < 0.5) gl_FragColor = vec4(zk_pSurfaceDimensions / 512.0, zk_pSurfaceTexelSize.x * 64.0, 1.0);
    else if (v_uv.x < 0.75) gl_FragColor = vec4(texture2D(g_Noise, vec2(0.5)).rgb, 1.0);
    else gl_FragColor = vec4(g_NoiseDimensions / 32.0, g_NoiseTexelSize.x * 4.0, 1.0) + base;
}
)";

// The default tint removes red and nothing else, so a drawn pixel shows whether the defaults
// reached the shader.
const char kTintInfo[] = R"({"name":"_filter_tint","type":"filter","parameters":[
    {"name":"g_Tint","type":"float","elements":4,"defaults":[0,1,1,1]}]})";
// g_Phase is marked as time modulated, so the shader receives a value computed from it and the
// elapsed time, not the number that was set. g_Noise has no default and gets its sprite from the
// test.
const char kProbeInfo[] = R"({"name":"_filter_probe","type":"filter","parameters":[
    {"name":"g_Phase","type":"float","elements":1,"convertValueToTimeModulated":1,"default":0.5},
    {"name":"g_Noise","type":"sampler","elements":1}]})";

// The logging methods are plain functions without an object of their own, so the log they share is
// at namespace scope. SetUp empties it.
std::vector<std::string> g_calls;

// A host method that logs its name and argument.
template <const char* Name>
void LogCall(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    // The name is a template argument, so every instance is a separate function with the signature
    // a native method needs, and the name does not have to be passed at run time.
    std::string line = Name;
    // The layer calls pass the layer's id, giving lines such as "layer_begin 7"; a call without
    // arguments logs the bare name.
    if (argc > 0) line += " " + std::to_string(QBGetInt32(argc, args, 0));
    g_calls.push_back(line);
}
// These are named arrays because a string literal cannot be used as a template argument. The same
// arrays serve as the member names under which the methods are stored.
constexpr char kRoomStart[] = "room_start", kStep[] = "step", kBegin[] = "layer_begin", kEnd[] = "layer_end",
               kRoomEnd[] = "room_end";

struct LayerEffects : World {
    void SetUp() override {
        World::SetUp();
        // A failed ASSERT in SetUp makes the test body be skipped, but TearDown still runs.
        ASSERT_TRUE(gltest::EnsureDevice());
        gltest::ResetDevice(kWidth, kHeight);
        EffectsManager::ClearRegistry();
        int row = -1;
        // The function table may already hold the fx functions from an earlier test in the
        // process, so they are registered only when fx_create is not found.
        if (!FindFunctionId("fx_create", &row)) Function_ResourceFx_Register();
        Pack::Game game;
        Pack::Shader tint, probe;
        // A definition of type filter looks for its own name with "_shader" added, so these names
        // have to match the two definitions registered below.
        tint.name = "_filter_tint_shader";
        probe.name = "_filter_probe_shader";
        tint.vertex = probe.vertex = kVertex;
        tint.fragment = kTint;
        probe.fragment = kProbe;
        tint.attributes = probe.attributes = {"in_Position", "in_Colour", "in_TextureCoord"};
        game.shaders = {tint, probe};
        // The shaders take the real route, written into a chunk and read by Shader_Load. The
        // lambda drops the third argument of the loader signature, which Shader_Load does not
        // take.
        ASSERT_TRUE(formtest::LoadOneChunk(formtest::Write(game), FormLayout::Tag::SHDR,
                                           [](uint8_t* body, uint32_t size, uint8_t*) { return Shader_Load(body, size); },
                                           &m_image));
        Register("_filter_tint", kTintInfo);
        Register("_filter_probe", kProbeInfo);
        gltest::ResetDevice(kWidth, kHeight);
        gltest::ResetSurfacesAndCamera();
        Camera_SetDefaultToRectangle(0, 0, kWidth, kHeight, 0);
        // Forgets an application surface of an earlier test, so the one Draw() checks for has to
        // come from its own call of DrawRoom().
        g_ApplicationSurface = ApplicationSurfaceState{};
        m_room->m_width = kWidth;
        m_room->m_height = kHeight;
        // The white room colour fills whatever no block covers. A tint is easy to read there:
        // white without red is 0xFFFF00.
        m_room->m_colour = kWhite;
        m_room->m_showColour = true;
        g_calls.clear();
    }
    void TearDown() override {
        while (Surface_StackDepth() > 0) Surface_ResetTarget();
        // Runs while the room still exists. The registry is emptied much later, after the room is
        // gone, because the layers' effect objects point to their definitions through m_info.
        EffectsManager::Shutdown();
        delete m_room;
        m_room = nullptr;
        // Run_Room is cleared together with m_room so that nothing in the remaining steps can
        // reach the deleted room.
        Run_Room = nullptr;
        for (int32_t sprite : m_sprites) Sprite_Delete(sprite);
        // No shader should be current any more when Shader_Free releases them further down.
        shader_reset_Direct();
        Surface_FreeAll();
        CCameraManager::Clear();
        Shader_Free();
        EffectsManager::ClearRegistry();
        World::TearDown();
    }
    // ASSERT_TRUE needs a function returning void, and a failure leaves just this function. After
    // a successful parse the registry takes over info, so nobody here frees it.
    static void Register(const char* name, const char* json) {
        auto* info = static_cast<EffectInfo*>(MemoryManager::Alloc(sizeof(EffectInfo), __FILE__, __LINE__, true));
        ASSERT_TRUE(EffectInfo::Parse(info, json));
        EffectsManager::RegisterEffectInfo(name, info);
    }
    // An 8 x 8 sprite of one colour (0xBBGGRR).
    int32_t Sprite(uint32_t colour) {
        // Adds full alpha to the colour: 0x40C080 becomes 0xFF40C080, which lies in little-endian
        // memory as red 0x80, green 0xC0, blue 0x40, alpha 0xFF.
        std::vector<uint32_t> pixels(64, colour | 0xFF000000u);
        const int32_t texture =
            Texture_CreateFromPixels(8, 8, reinterpret_cast<const uint8_t*>(pixels.data()), 64 * 4, 6, 0);
        const int32_t index = Sprite_AddEmpty();
        CSprite* sprite = Sprite_Data(index);
        sprite->m_numb = 1;
        sprite->m_width = sprite->m_height = 8;
        sprite->m_cullRadius = 12;
        sprite->m_textureCount = 1;
        sprite->m_pTextures = static_cast<int32_t*>(MM_CALLOC(sizeof(int32_t)));
        sprite->m_pTextures[0] = texture;
        // Remembered so that TearDown can delete the sprite; callers need not do it.
        m_sprites.push_back(index);
        return index;
    }
    // A layer with a sprite of the colour stretched over x0..x1 (all rows).
    CLayer* LayerWithBlock(int32_t depth, const char* name, uint32_t colour, float x0, float x1) {
        CLayer* layer = CLayerManager::AddLayer(m_room, depth, name);
        auto* element = static_cast<CLayerSpriteElement*>(CLayerManager::GetNewSpriteElement());
        element->m_spriteIndex = Sprite(colour);
        element->m_x = x0;
        element->m_y = 0;
        // The sprite is 8 pixels wide, so the scale is the wanted width over 8: a block from 0 to
        // 160 gets 20, and the height of 240 gets 30.
        element->m_imageScaleX = (x1 - x0) / 8.0f;
        element->m_imageScaleY = kHeight / 8.0f;
        CLayerManager::AddElement(m_room, layer, element, false);
        return layer;
    }
    // The cast is unchecked, so the layer must already carry an effect; the tests assert
    // IsEffectObject first or have just set one.
    EffectObject* Fx(CLayer* layer) { return static_cast<EffectObject*>(layer->m_effect.pObj); }
    // Right only for layers whose effect runs a filter. The logging effect further down has a
    // plain struct as its host, for which this cast would be wrong.
    FilterHost* Host(CLayer* layer) { return static_cast<FilterHost*>(Fx(layer)->m_host); }

    // The room drawn into the application surface, which is then shown in
    // the window.
    void Draw() {
        // Starts from opaque black, so a place nothing was drawn to reads as 0x000000 and not as
        // the colour of an earlier frame.
        GR_Clear(0xFF000000u, 0, 3, 1.0f);
        DrawRoom();
        // Sends out vertices still waiting in the batch. Left there, they would be drawn after the
        // clear below and land on top of the cleared window.
        VertexBatch_Flush();
        ASSERT_TRUE(Surface_Exists(g_ApplicationSurface.id));
        // Clears once more before the surface is shown, so that the pixels read afterwards come
        // from the application surface and not from something drawn straight to the window.
        GR_Clear(0xFF000000u, 0, 3, 1.0f);
        Surface_Draw(g_ApplicationSurface.id, 0, 0);
        // The surface quad is batched too; without this flush At() could read the window before
        // the quad is in it.
        VertexBatch_Flush();
    }
    // The window pixel at (x, y), top-left origin, as 0xBBGGRR.
    static uint32_t At(int32_t x, int32_t y) { return gltest::GLPixel(x, kHeight - 1 - y) & 0xFFFFFF; }
    // Shift 0 gives red, 8 green and 16 blue.
    static int Channel(uint32_t colour, int shift) { return static_cast<int>((colour >> shift) & 0xFF); }

    // Runs a built-in through its row in the function table. Without an error pointer a raised
    // error fails the test; with one the message is handed back, and the result still holds
    // whatever the built-in had put there before it raised.
    Result Call(const char* name, std::vector<RValue> args, std::string* error = nullptr) {
        int row = -1;
        EXPECT_TRUE(FindFunctionId(name, &row)) << name;
        Result result;
        const std::string message = ErrorOf(
            [&] { CallBuiltinRow(row, result.v, nullptr, nullptr, static_cast<int>(args.size()), args.data()); });
        if (error) *error = message;
        else EXPECT_EQ(message, "") << name;
        return result;
    }

    std::vector<int32_t> m_sprites;
};

RValue Num(double d) { return testvalues::rv::Number(d); }
RValue Text(const char* t) { return testvalues::rv::Str(t); }

TEST_F(LayerEffects, AFullTargetFilterChangesEverythingDrawnBeforeItsLayerEnds) {
    // Without a record a filter_ layer takes the _filter_tint definition, its
    // defaults (no red) and the whole target; a record brings its own values.
    LayerWithBlock(100, "back", kRed, 0, 160);
    // A blue block in the top rows only: the filtered target keeps its rows
    // where they were.
    CLayer* rows = CLayerManager::AddLayer(m_room, 90, "top_rows");
    auto* block = static_cast<CLayerSpriteElement*>(CLayerManager::GetNewSpriteElement());
    block->m_spriteIndex = Sprite(kBlue);
    block->m_x = 200;
    // The block covers x 200 to 320 and y 0 to 60. The pixel at (260, 20) lies inside and (260,
    // 200) outside, so a filter pass that turned the picture upside down would swap the two
    // expected colours.
    block->m_y = 0;
    block->m_imageScaleX = 120 / 8.0f;
    block->m_imageScaleY = 60 / 8.0f;
    CLayerManager::AddElement(m_room, rows, block, false);
    CLayer* named = CLayerManager::AddLayer(m_room, 50, "filter_tint");
    // Has no effect during the first Draw(): it is given none, and its name does not ask for one.
    // That way the first four pixels show the named filter alone.
    CLayer* recorded = CLayerManager::AddLayer(m_room, 40, "recorded");
    EffectsManager::CreateLayerEffect(m_room, named);
    // Checked before Fx(), whose cast relies on it.
    ASSERT_TRUE(EffectsManager::IsEffectObject(named->m_effect));
    EXPECT_STREQ(Fx(named)->m_info->shaderName, "_filter_tint_shader");
    Draw();
    EXPECT_EQ(At(80, 100), 0x000000u);   // red without red
    EXPECT_EQ(At(240, 100), 0xFFFF00u);  // white without red
    EXPECT_EQ(At(260, 20), kBlue);       // blue has no red
    EXPECT_EQ(At(260, 200), 0xFFFF00u);

    // Hand-built in the form of a layer record from the game file. The record, its texts and its
    // values are separate allocations which the test does not free; they stay with the layer.
    recorded->m_pInitialEffectInfo = new CLayerEffectInfo();
    CLayerEffectInfo* record = recorded->m_pInitialEffectInfo;
    record->m_pType = VM_StrDup("_filter_tint");
    // 0 makes the filter work on the whole target, including what the layers behind it have drawn.
    record->m_singleLayerOnly = 0;
    record->m_paramCount = 1;
    record->m_pParams = static_cast<CLayerEffectParam*>(MM_CALLOC(sizeof(CLayerEffectParam)));
    record->m_pParams[0].m_pName = VM_StrDup("g_Tint");
    record->m_pParams[0].m_type = EFFECT_PARAM_FLOAT;
    record->m_pParams[0].m_count = 4;
    // The number of floats has to agree with m_count above, since the block itself does not carry
    // its length.
    auto* values = static_cast<float*>(MM_ALLOC(4 * sizeof(float)));
    values[0] = 1, values[1] = 1, values[2] = 0, values[3] = 1;  // no blue
    record->m_pParams[0].m_pValues = values;
    EffectsManager::CreateLayerEffect(m_room, recorded);
    Draw();
    EXPECT_EQ(At(80, 100), 0x000000u);
    // The layers are drawn from depth 50 to depth 40, so the second filter works on the result of
    // the first: white 0xFFFFFF becomes 0xFFFF00 without red and then 0x00FF00 without blue.
    EXPECT_EQ(At(240, 100), 0x00FF00u);  // neither red nor blue
    EXPECT_EQ(At(260, 20), 0x000000u);
    EXPECT_EQ(At(260, 200), 0x00FF00u);
}

TEST_F(LayerEffects, ASingleLayerFilterChangesOnlyItsLayerCompositedOverTheLayersBelow) {
    LayerWithBlock(100, "back", kRed, 0, 160);
    // Covers x 120 to 200: up to 160 it lies over the red block, and beyond that over the white
    // room colour. The four pixels tested are one in each of the resulting areas.
    CLayer* front = LayerWithBlock(0, "front", kWhite, 120, 200);
    RValue fx = Call("fx_create", {Text("_filter_tint")}).v;
    Call("fx_set_single_layer", {fx, Num(1)});
    // Keeps blue alone. Applied to the whole target it would turn the red at x = 60 black and the
    // white at x = 260 blue, so those two pixels show that the filter stayed within its layer.
    Call("fx_set_parameter", {fx, Text("g_Tint"), Num(0), Num(0), Num(1), Num(1)});
    Call("layer_set_fx", {Text("front"), fx});
    // The layer's m_effect keeps the object in use, so the test can drop its own value before
    // drawing.
    RValue_Free(&fx);
    ASSERT_TRUE(EffectsManager::IsEffectObject(front->m_effect));
    Draw();
    EXPECT_EQ(At(60, 100), kRed);     // below, untouched
    EXPECT_EQ(At(140, 100), kBlue);   // the filtered layer over the red
    EXPECT_EQ(At(180, 100), kBlue);   // and over the room colour
    EXPECT_EQ(At(260, 100), kWhite);  // the room colour, untouched
    // The layer was drawn into one temporary surface, which stays in the pool after the draw.
    EXPECT_EQ(EffectsManager::PoolCount(), 1);
}

TEST_F(LayerEffects, UniformsCarryTimeSurfaceSizesTimeModulatedFloatsAndSamplers) {
    CLayer* layer = CLayerManager::AddLayer(m_room, 0, "probe");
    // The three channels differ, so a mix-up of red and blue would show in the sampled colour.
    const int32_t noise = Sprite(0x40C080);
    RValue fx = Call("fx_create", {Text("_filter_probe")}).v;
    Call("fx_set_parameter", {fx, Text("g_Noise"), Num(noise)});
    Call("layer_set_fx", {Text("probe"), fx});
    RValue_Free(&fx);
    struct Row {
        // The shader gets the fraction of value x seconds. For 0.5 at 1.5 s that is 0.75, and red
        // is 255 x (0.5 + 0.375) = 223. At 2.5 s the product 1.25 wraps to 0.25, as at 0.5 s. For
        // -0.5 it is -0.25, which gives 96.
        double value;
        int64_t micros;
        int red;  // 255 x (0.5 + phase / 2)
    } rows[] = {
        {0.5, 500000, 159},   // a quarter of the 2 s period
        {0.5, 1500000, 223},  // three quarters
        {0.5, 2500000, 159},  // and again
        {-0.5, 500000, 96},   // negated
        {0.0, 500000, 128},   // 0 sends 0
    };
    for (const Row& row : rows) {
        // Sets the filter's clock directly, in microseconds. No Step runs in this test, so the
        // time stays where the row puts it.
        Host(layer)->m_elapsed = row.micros;
        RValue v = Num(row.value);
        Host(layer)->SetVarValue("g_Phase", &v, 0);
        Draw();
        const uint32_t phase = At(10, 100);
        EXPECT_NEAR(Channel(phase, 0), row.red, 2) << row.value << " at " << row.micros;
        // The probe divides the time by 4 to keep it within the range of a colour: 0.5 s gives
        // 0.125 x 255, about 32. The tolerance of 2 allows for rounding to eight bits.
        EXPECT_NEAR(Channel(phase, 8), static_cast<int>(row.micros / 1e6 / 4 * 255 + 0.5), 2) << row.micros;
    }
    // One pixel from each remaining band: 100 / 320 = 0.31, 200 / 320 = 0.63 and 300 / 320 = 0.94.
    // These bands depend on neither phase nor time, so reading them once after the last row is
    // enough.
    const uint32_t surface = At(100, 100), sampled = At(200, 100), sprite = At(300, 100);
    EXPECT_NEAR(Channel(surface, 0), 159, 2);  // 320 / 512
    EXPECT_NEAR(Channel(surface, 8), 120, 2);  // 240 / 512
    EXPECT_NEAR(Channel(surface, 16), 51, 2);  // 64 / 320
    // Compared exactly, because the sprite has a single colour and the lookup at its centre gives
    // that colour whether or not the sampler interpolates.
    EXPECT_EQ(sampled, 0x40C080u);
    EXPECT_NEAR(Channel(sprite, 0), 64, 2);    // 8 / 32
    EXPECT_NEAR(Channel(sprite, 16), 128, 2);  // 4 / 8
}

TEST_F(LayerEffects, ThePoolKeepsOneSurfaceWhileDrawnAndFreesItInTheThirdStepAfter) {
    CLayer* front = LayerWithBlock(0, "front", kWhite, 0, 80);
    RValue fx = Call("fx_create", {Text("_filter_tint")}).v;
    Call("fx_set_single_layer", {fx, Num(1)});
    Call("layer_set_fx", {Text("front"), fx});
    RValue_Free(&fx);
    int32_t surfaces = -1;
    for (int frame = 0; frame < 5; ++frame) {
        EffectsManager::Step(m_room);
        Draw();
        EXPECT_EQ(EffectsManager::PoolCount(), 1) << frame;
        // The total is noted in the second frame, once the surfaces the drawing needs have been
        // made. A later rise would mean that the pool creates a new surface per frame instead of
        // using the old one again.
        if (frame == 1) surfaces = Surface_Count();
        if (frame > 1) { EXPECT_EQ(Surface_Count(), surfaces) << frame; }
    }
    // Changes only the requested state; the next Step copies it into m_effectEnabled, so a frame
    // already under way keeps its effect.
    Call("layer_enable_fx", {Text("front"), Num(0)});
    EXPECT_TRUE(front->m_effectEnabled);  // until the next step
    for (int step = 1; step <= 3; ++step) {
        EffectsManager::Step(m_room);
        Draw();  // the layer's effect is off: nothing is taken
        // Steps 1 and 2 leave the unused surface in place and step 3 frees it, so an effect
        // switched off for a moment does not cost a new surface. The total then falls by exactly
        // one.
        EXPECT_EQ(EffectsManager::PoolCount(), step < 3 ? 1 : 0) << step;
        EXPECT_EQ(Surface_Count(), step < 3 ? surfaces : surfaces - 1) << step;
    }
}

TEST_F(LayerEffects, AnEffectHostHearsRoomStartStepLayerCallsAndRoomEndInOrder) {
    RValue host;
    RValue_SetUndefined(&host);
    RValue_NewStruct(&host);
    struct Method {
        const char* name;
        NativeFunction function;
    } methods[] = {{kRoomStart, LogCall<kRoomStart>}, {kStep, LogCall<kStep>}, {kBegin, LogCall<kBegin>},
                   {kEnd, LogCall<kEnd>},             {kRoomEnd, LogCall<kRoomEnd>}};
    // The host is an ordinary struct. Storing the native functions as members under the names of
    // the calls is what lets the effects code find them.
    for (const Method& m : methods) host.pObj->SetVarObject(m.name, JS_CreateNativeFunction(m.function, 0, false), 0);
    RValue fx;
    // Puts the struct in place of a filter host. The definition is made from the name alone;
    // "effect_" at its start makes it an effect.
    fx.pObj = new EffectObject(host.pObj, EffectsManager::GetEffectInfo("effect_logger"));
    fx.flags = 0;
    fx.kind = KIND_OBJECT;
    // The effect object still refers to the struct through its host pointer, so only the test's
    // own value is given up here.
    RValue_Free(&host);
    // One FX object on two layers: stepped once per frame.
    CLayer* a = LayerWithBlock(10, "a", kRed, 0, 8);
    CLayer* b = LayerWithBlock(20, "b", kRed, 0, 8);
    Call("layer_set_fx", {Text("a"), fx});
    Call("layer_set_fx", {Text("b"), fx});

    EffectsManager::NotifyLayers("room_start", m_room, false);
    EffectsManager::Step(m_room);
    Draw();
    EffectsManager::Step(m_room);
    // Each layer drops out for a different reason: b is invisible, and a has its effect switched
    // off. If either condition were ignored, the next Step would log a third "step".
    b->m_visible = 0;
    a->m_effectToBeEnabled = 0;
    EffectsManager::Step(m_room);  // neither layer steps it now
    EffectsManager::NotifyLayers("room_end", m_room, false);
    // Layer ids are handed out at run time, so the expected lines are put together from the layers
    // themselves.
    const std::string ids[] = {std::to_string(a->m_id), std::to_string(b->m_id)};
    // Room notifications go to each layer's host; layers draw from the
    // deepest: b (20) before a (10).
    const std::vector<std::string> expected = {
        "room_start",           "room_start", "step", "layer_begin " + ids[1], "layer_end " + ids[1],
        "layer_begin " + ids[0], "layer_end " + ids[0], "step", "room_end", "room_end"};
    // One object on two layers is stepped once per Step but hears room_start and room_end twice,
    // once for each layer. The end notices arrive even though neither layer would step the effect
    // any more.
    EXPECT_EQ(g_calls, expected);
    RValue_Free(&fx);
}

TEST_F(LayerEffects, BuiltInsCheckTheirArgumentsAndKeepTheirPresets) {
    CLayer* layer = CLayerManager::AddLayer(m_room, 0, "fxlayer");
    RValue fx = Call("fx_create", {Text("_filter_tint")}).v;
    RValue plain = Call("fx_create", {Text("_filter_plain_missing")}).v;  // no shader: -1, no error
    EXPECT_EQ(KindOf(plain), KIND_NUMBER);
    EXPECT_EQ(plain.val, -1.0);
    struct Row {
        const char* call;
        std::vector<RValue> args;
        // The value that must be in the result after the error. It is -1 except for
        // fx_get_single_layer with 0 and layer_fx_is_enabled with 1, so a script that goes on gets
        // a usable answer.
        double preset;
        const char* message;
    } rows[] = {
        {"fx_create", {}, -1, "fx_create() - wrong number of arguments"},
        {"fx_get_name", {Num(3)}, -1, "fx_get_name() - parameter should be an FX object"},
        {"fx_get_parameter_names", {}, -1, "fx_get_parameter_names() - wrong number of arguments"},
        {"fx_get_parameter", {Num(1), Text("g_Tint")}, -1, "fx_get_parameter() - first parameter should be an FX object"},
        {"fx_get_parameters", {Text("x")}, -1, "fx_get_parameters() - parameter should be an FX object"},
        {"fx_get_single_layer", {Num(0)}, 0, "fx_get_single_layer() - parameter should be an FX object"},
        {"fx_set_parameter", {fx, Text("g_Tint")}, -1, "fx_set_parameter() - wrong number of arguments"},
        {"fx_set_parameters", {fx, Num(2)}, -1, "fx_set_parameters() - second parameter should be a parameter struct"},
        {"fx_set_single_layer", {Num(0), Num(1)}, -1, "fx_set_single_layer() - first parameter should be an FX object"},
        {"layer_set_fx", {Text("fxlayer"), Num(4)}, -1, "layer_set_fx() - second parameter should be an FX object"},
        {"layer_get_fx", {}, -1, "layer_get_fx() - wrong number of arguments"},
        {"layer_clear_fx", {}, -1, "layer_clear_fx() - wrong number of arguments"},
        {"layer_enable_fx", {Text("fxlayer")}, -1, "layer_enable_fx() - wrong number of arguments"},
        {"layer_fx_is_enabled", {}, 1, "layer_fx_is_enabled() - wrong number of arguments"},
    };
    for (Row& row : rows) {
        std::string error;
        // Passing the error pointer makes Call() return the message, which is expected here,
        // instead of failing on it.
        Result result = Call(row.call, row.args, &error);
        EXPECT_EQ(error, row.message) << row.call;
        EXPECT_EQ(result.v.val, row.preset) << row.call;
    }

    EXPECT_STREQ(Call("fx_get_name", {fx}).Text(), "_filter_tint");
    Result names = Call("fx_get_parameter_names", {fx});
    ASSERT_EQ(names.Kind(), KIND_ARRAY);
    ASSERT_EQ(names.v.pArray->m_length, 1);
    EXPECT_STREQ(testvalues::TextOf(names.v.pArray->m_pArray[0]), "g_Tint");
    // Four arguments store an array of two, three the value itself; an
    // undeclared name changes nothing.
    Call("fx_set_parameter", {fx, Text("g_Tint"), Num(0.25), Num(0.5)});
    Result pair = Call("fx_get_parameter", {fx, Text("g_Tint")});
    ASSERT_EQ(pair.Kind(), KIND_ARRAY);
    EXPECT_EQ(pair.v.pArray->m_length, 2);
    Call("fx_set_parameter", {fx, Text("g_Tint"), Num(0.75)});
    EXPECT_EQ(Call("fx_get_parameter", {fx, Text("g_Tint")}).v.val, 0.75);
    Call("fx_set_parameter", {fx, Text("g_Other"), Num(1)});
    // Asking for an undeclared name raises nothing and gives -1, the same value as a failed call.
    EXPECT_EQ(Call("fx_get_parameter", {fx, Text("g_Other")}).v.val, -1.0);
    Result parameters = Call("fx_get_parameters", {fx});
    ASSERT_EQ(parameters.Kind(), KIND_OBJECT);
    EXPECT_STREQ(parameters.v.pObj->m_class, "EffectParameterObject");
    EXPECT_STREQ(parameters.v.pObj->m_prototype->m_class, "[[EffectParameterObject]]");
    EXPECT_EQ(Call("fx_get_single_layer", {fx}).v.val, 0.0);
    Call("fx_set_single_layer", {fx, Num(1)});
    EXPECT_EQ(Call("fx_get_single_layer", {fx}).v.val, 1.0);

    Call("layer_set_fx", {Text("fxlayer"), fx});
    // The layer name is found regardless of case, and the very object that was set comes back, not
    // a copy.
    EXPECT_EQ(Call("layer_get_fx", {Text("FXLAYER")}).v.pObj, fx.pObj);
    // A layer that does not exist counts as enabled, and no error is raised.
    EXPECT_EQ(Call("layer_fx_is_enabled", {Text("no such layer")}).v.val, 1.0);
    Call("layer_enable_fx", {Text("fxlayer"), Num(0)});
    // Reports the requested state, so it already says 0 while m_effectEnabled is still true until
    // the Step below.
    EXPECT_EQ(Call("layer_fx_is_enabled", {Text("fxlayer")}).v.val, 0.0);
    EXPECT_TRUE(layer->m_effectEnabled);  // the step copies it
    EffectsManager::Step(m_room);
    EXPECT_FALSE(layer->m_effectEnabled);
    Call("layer_clear_fx", {Text("fxlayer")});
    EXPECT_EQ(Call("layer_get_fx", {Text("fxlayer")}).v.val, -1.0);
    // Clearing the effect also has to take the layer off the room's list of layers with effects,
    // not just empty its m_effect.
    EXPECT_EQ(m_room->m_effectLayers.m_count, 0);
    RValue_Free(&fx);
}

TEST_F(LayerEffects, ARestartLeavesNoPooledSurface) {
    LayerWithBlock(0, "front", kWhite, 0, 80);
    RValue fx = Call("fx_create", {Text("_filter_tint")}).v;
    Call("fx_set_single_layer", {fx, Num(1)});
    Call("layer_set_fx", {Text("front"), fx});
    RValue_Free(&fx);
    EffectsManager::Init();
    // A single-layer effect has to be stepped and drawn first so that the pool holds a surface for
    // the restart to release.
    EffectsManager::Step(m_room);
    Draw();
    ASSERT_EQ(EffectsManager::PoolCount(), 1);
    const int32_t surfaces = Surface_Count();
    EffectsManager::Shutdown();
    EffectsManager::Init();
    EXPECT_EQ(EffectsManager::PoolCount(), 0);
    // PoolCount() alone would also be 0 if the pool had merely forgotten its surface. The total
    // falling by one shows that the surface was really freed.
    EXPECT_EQ(Surface_Count(), surfaces - 1);
}

}  // namespace
}  // namespace objtest
