// Drawing a room on llvmpipe and reading the window back: the room colour,
// a tiled background, instances by their sprite and by their Draw event, a
// sprite element, the layer walk's order and its stop at a deactivated
// instance, two views whose cameras follow a moving instance, a view drawn
// into a surface that the GUI pass draws, keep-aspect letterboxing and the
// unbalanced-stack check.
#include "runtime/Files/Object/ObjectTestSupport.h"
#include "support/BuiltinCall.h"
#include "support/GLDevice.h"

#include "Camera/Camera_Manager.h"
#include "Graphics/Graphics_AppSurface.h"
#include "Graphics/Graphics_Bitmap32.h"
#include "Graphics/Graphics_Surface.h"
#include "Graphics/Graphics_Texture.h"
#include "Graphics/Graphics_View.h"
#include "Graphics_API/CommonOpenGL/VertexBatch.h"
#include "Instance/ScriptObject.h"
#include "Layer/Layer_Manager.h"
#include "Layer/Layer_Types.h"
#include "MemoryManager.h"
#include "Run/Run_Draw.h"
#include "Base/Run_Main.h"
#include "Runner/Runner_Form.h"
#include "Shader/EffectsManager.h"
#include "Sprite/Sprite_Class.h"

#include <memory>
#include <string>
#include <vector>

namespace objtest {
namespace {

constexpr uint32_t kRed = 0x0000FF, kGreen = 0x00FF00, kBlue = 0xFF0000, kYellow = 0x00FFFF, kWhite = 0xFFFFFF;

struct RoomDrawing : World {
    void SetUp() override {
        World::SetUp();
        ASSERT_TRUE(gltest::EnsureDevice());
        gltest::ResetDevice(320, 240);
        m_keepAspect = g_Graphics.keepAspect;
        g_Graphics.keepAspect = false;
        Surface_FreeAll();
        CCameraManager::Clear();
        DefaultCamera_Create();
        g_ApplicationSurface = ApplicationSurfaceState{};
        g_ApplicationSurface.width = g_ApplicationSurface.rememberedWidth = 320;
        g_ApplicationSurface.height = g_ApplicationSurface.rememberedHeight = 240;
        m_room->m_width = 320;
        m_room->m_height = 240;
        m_room->m_colour = kRed;
        m_room->m_showColour = true;
    }
    void TearDown() override {
        while (Surface_StackDepth() > 0) Surface_ResetTarget();
        delete m_room;  // its layers go back to the pools before the sprites go
        m_room = nullptr;
        Run_Room = nullptr;
        for (int32_t sprite : m_sprites) Sprite_Delete(sprite);
        Surface_FreeAll();
        CCameraManager::Clear();
        g_Graphics.keepAspect = m_keepAspect;
        World::TearDown();
    }
    // An 8 x 8 sprite of one colour (0xBBGGRR), origin at its top-left.
    int32_t Sprite(uint32_t colour) {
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
        m_sprites.push_back(index);
        return index;
    }
    // Reading the objects sets the window and the application surface to
    // the file's size: the device and the surface keep their own.
    ::testing::AssertionResult Load(const std::vector<Pack::Object>& objects) {
        ::testing::AssertionResult loaded = LoadObjects(objects);
        gltest::ResetDevice(320, 240);
        g_ApplicationSurface.width = 320;
        g_ApplicationSurface.height = 240;
        return loaded;
    }
    CLayer* Layer(int32_t depth) { return CLayerManager::AddLayer(m_room, depth, nullptr); }
    CInstance* Instance(int32_t object, float x, float y, int32_t sprite, CLayer* layer) {
        CInstance* instance = Place(object, x, y);
        instance->i_spriteindex = sprite;
        CLayerManager::AddInstanceToLayer(m_room, layer, instance);
        return instance;
    }
    // The window pixel at (x, y), top-left origin, as 0xBBGGRR.
    static uint32_t At(int32_t x, int32_t y) { return gltest::GLPixel(x, 239 - y) & 0xFFFFFF; }
    void Draw() {
        GR_Clear(0xFF000000u, 0, 3, 1.0f);
        DrawRoom();
        VertexBatch_Flush();
    }
    std::vector<int32_t> m_sprites;
    bool m_keepAspect = false;
};

TEST_F(RoomDrawing, TheRoomColourBackgroundInstancesAndSpriteElementsReachTheWindow) {
    Pack::Object plain, drawer;
    plain.name = "o_plain";
    drawer.name = "o_drawer";
    drawer.events = {Event(EVENT_DRAW, 0, CodeA())};
    ASSERT_TRUE(Load({plain, drawer}));
    ObjectLists();
    const int32_t green = Sprite(kGreen), blue = Sprite(kBlue), yellow = Sprite(kYellow), white = Sprite(kWhite);

    // Depth 100: a background tiled along its top row.
    CLayer* back = Layer(100);
    auto* background = static_cast<CLayerBackgroundElement*>(CLayerManager::GetNewElement(LAYER_ELEMENT_BACKGROUND));
    auto* data = new CLayerBackgroundData();  // the layer frees it
    data->visible = 1;
    data->spriteIndex = green;
    data->htiled = 1;
    data->blend = static_cast<int32_t>(kWhite);
    data->alpha = 1.0f;
    background->m_pBackground = data;
    CLayerManager::AddElement(m_room, back, background, false);
    // Depth 0: an instance drawn by its sprite, one drawing itself in its
    // Draw event, and a sprite element.
    CLayer* front = Layer(0);
    Instance(0, 100, 100, blue, front);
    CInstance* self = Instance(1, 150, 100, blue, front);
    m_hooks[0] = [&](CInstance* me, CInstance*) {
        // Draws the white sprite instead of its own.
        Sprite_Data(white)->Draw(kWhite, 0, me->i_x, me->i_y, 1, 1, 0, 1);
    };
    auto* element = static_cast<CLayerSpriteElement*>(CLayerManager::GetNewSpriteElement());
    element->m_spriteIndex = yellow;
    element->m_x = 200;
    element->m_y = 50;
    element->m_imageScaleX = element->m_imageScaleY = 2;
    CLayerManager::AddElement(m_room, front, element, false);

    Draw();
    EXPECT_EQ(At(50, 3), kGreen);
    EXPECT_EQ(At(300, 3), kGreen);
    EXPECT_EQ(At(50, 20), kRed);
    EXPECT_EQ(At(104, 104), kBlue);
    EXPECT_EQ(At(108, 104), kRed);  // the sprite's right edge
    EXPECT_EQ(At(154, 104), kWhite);
    EXPECT_EQ(At(215, 65), kYellow);
    EXPECT_EQ(At(217, 65), kRed);
    EXPECT_EQ(m_log.size(), 1u);
    EXPECT_EQ(m_log[0].self, self->i_id);

    // The application surface holds the same frame.
    std::unique_ptr<CBitmap32> pixel(GR_Surface_Screenshot_Part(g_ApplicationSurface.id, 104, 104, 1, 1));
    ASSERT_TRUE(pixel);
    EXPECT_EQ(reinterpret_cast<uint32_t*>(pixel->m_pixels)[0] & 0xFFFFFF, kBlue);

    // A deactivated instance at the layer's head ends the walk: nothing after it draws.
    CInstance* first = static_cast<CLayerInstanceElement*>(front->m_pFirstElement)->m_pInstance;
    first->m_Instflags |= INSTANCE_DEACTIVATED;
    m_log.clear();
    Draw();
    EXPECT_EQ(At(104, 104), kRed);
    EXPECT_EQ(At(154, 104), kRed);
    EXPECT_EQ(At(215, 65), kRed);
    EXPECT_EQ(At(50, 3), kGreen);
    first->m_Instflags &= ~INSTANCE_DEACTIVATED;
}

TEST_F(RoomDrawing, TwoViewsFollowAMovingInstanceAndOneDrawsIntoASurfaceShownByTheGUI) {
    Pack::Object runner, gui;
    runner.name = "o_runner";
    gui.name = "o_gui";
    gui.events = {Event(EVENT_DRAW, 64, CodeB())};
    ASSERT_TRUE(Load({runner, gui}));
    ObjectLists();
    m_room->m_width = 1000;
    m_room->m_height = 240;
    const int32_t blue = Sprite(kBlue);
    CLayer* layer = Layer(0);
    CInstance* mover = Instance(0, 40, 100, blue, layer);
    Instance(1, 0, 0, -1, layer);

    // View 0: the left half of the window following the mover; view 1: a
    // 64 x 64 surface following it too, drawn by the GUI event at (200, 20).
    m_room->m_enableViews = true;
    const int32_t surface = Surface_Create(64, 64, -1, SURFACE_RGBA8UNORM);
    for (int32_t v = 0; v < 2; ++v) {
        CCamera* camera = CCameraManager::CreateCamera();
        camera->m_viewWidth = 160;
        camera->m_viewHeight = 240;
        camera->m_borderX = 80;
        camera->m_speedX = -1;
        camera->m_targetInstance = 0;
        camera->Rebuild();
        CRoomView* view = m_room->m_Views[v];
        view->visible = true;
        view->cameraId = camera->m_id;
        view->portX = v * 160;
        view->portY = 0;
        view->portWidth = 160;
        view->portHeight = 240;
        view->surfaceId = v == 1 ? surface : -1;
    }
    m_hooks[1] = [&](CInstance*, CInstance*) { Surface_DrawStretched(surface, kWhite, 200, 20, 64, 64, 1.0f); };

    for (float x : {40.0f, 500.0f, 990.0f}) {
        mover->i_x = x;
        Draw();
        const CCamera* camera = CCameraManager::GetCamera(m_room->m_Views[0]->cameraId);
        // Centred on the mover (border = half the view), held inside the room.
        const float want = std::min(std::max(x - 80.0f, 0.0f), 1000.0f - 160.0f);
        EXPECT_FLOAT_EQ(camera->m_viewX, want) << x;
        const int32_t screenX = static_cast<int32_t>(x - want) + 4;
        EXPECT_EQ(At(screenX, 104), kBlue) << x;
        EXPECT_EQ(At(screenX, 130), kRed) << x;
        // The surface view shows 160 x 240 of the room in 64 x 64 pixels:
        // the GUI draws it at (200, 20); its top-left corner is room colour.
        EXPECT_EQ(At(202, 22), kRed) << x;
    }
    EXPECT_EQ(Surface_StackDepth(), 0);
    EXPECT_EQ(ViewPort_ActiveCount(), 2);
}

TEST_F(RoomDrawing, KeepingTheAspectLeavesEqualBarsBesideTheSurface) {
    Pack::Object plain;
    plain.name = "o_plain";
    ASSERT_TRUE(Load({plain}));
    ObjectLists();
    g_Graphics.keepAspect = true;
    g_ApplicationSurface.width = g_ApplicationSurface.rememberedWidth = 160;
    g_ApplicationSurface.height = g_ApplicationSurface.rememberedHeight = 240;
    Draw();
    EXPECT_EQ(At(79, 120), 0u);
    EXPECT_EQ(At(80, 120), kRed);
    EXPECT_EQ(At(239, 120), kRed);
    EXPECT_EQ(At(240, 120), 0u);
    int32_t r[4];
    GR_GetApplicationSurfaceRect(&r[0], &r[1], &r[2], &r[3]);
    EXPECT_EQ(r[0], 80);
    EXPECT_EQ(r[2], 240);
}

// Turned off, the application surface is freed and its size is the
// window's, answered for the "no surface" id too.
TEST_F(RoomDrawing, AnApplicationSurfaceTurnedOffHasTheWindowsSize) {
    Pack::Object plain;
    plain.name = "o_plain";
    ASSERT_TRUE(Load({plain}));
    ObjectLists();
    g_ApplicationSurface.width = g_ApplicationSurface.rememberedWidth = 100;
    g_ApplicationSurface.height = g_ApplicationSurface.rememberedHeight = 60;
    AppSurface_SetEnabled(false);
    Draw();
    EXPECT_EQ(g_ApplicationSurface.id, kApplicationSurfaceNone);
    EXPECT_EQ(Surface_GetWidth(kApplicationSurfaceNone), 320);
    EXPECT_EQ(Surface_GetHeight(kApplicationSurfaceNone), 240);
    AppSurface_SetEnabled(true);
}

TEST_F(RoomDrawing, AnUnsetSurfaceTargetInADrawEventSkipsTheGUIPass) {
    Pack::Object leaky;
    leaky.name = "o_leaky";
    leaky.events = {Event(EVENT_DRAW, 0, CodeA()), Event(EVENT_DRAW, 64, CodeB())};
    ASSERT_TRUE(Load({leaky}));
    ObjectLists();
    Instance(0, 0, 0, -1, Layer(0));
    const int32_t surface = Surface_Create(16, 16, -1, SURFACE_RGBA8UNORM);
    m_hooks[0] = [&](CInstance*, CInstance*) { Surface_SetTarget(0, surface); };
    const std::string error = testbuiltins::ErrorOf([&] { Draw(); });
    EXPECT_EQ(error, "Unbalanced surface stack. You MUST use surface_reset_target() for each set.");
    for (const Ran& ran : m_log) EXPECT_NE(ran.hook, 1) << "the GUI event ran";
}

std::vector<std::string> g_hostCalls;
constexpr char kLayerBegin[] = "layer_begin", kLayerEnd[] = "layer_end";
template <const char* Name>
void HostCall(RValue&, CInstance*, CInstance*, int, RValue*) {
    g_hostCalls.push_back(Name);
}

// A draw event that one object's single instance defines visits only that
// instance's layer; when the instance is deactivated the layer's effect still
// hears layer_end after its layer_begin, so what layer_begin opened is closed.
TEST_F(RoomDrawing, ADeactivatedSingleInstanceLeavesItsLayersEffectBalanced) {
    Pack::Object begins;
    begins.name = "o_begins";
    begins.events = {Event(EVENT_DRAW, DRAW_EVENT_BEGIN, CodeA())};
    ASSERT_TRUE(Load({begins}));
    ObjectLists();
    CLayer* layer = Layer(0);
    CInstance* instance = Instance(0, 10, 10, -1, layer);
    RValue host;
    RValue_SetUndefined(&host);
    RValue_NewStruct(&host);
    host.pObj->SetVarObject(kLayerBegin, JS_CreateNativeFunction(HostCall<kLayerBegin>, 0, false), 0);
    host.pObj->SetVarObject(kLayerEnd, JS_CreateNativeFunction(HostCall<kLayerEnd>, 0, false), 0);
    RValue fx;
    fx.pObj = new EffectObject(host.pObj, nullptr);
    fx.flags = 0;
    fx.kind = KIND_OBJECT;
    RValue_Free(&host);
    EffectsManager::SetLayerEffect(layer, fx);
    const CullBounds window{0.0f, 0.0f, 320.0f, 240.0f};
    for (const bool deactivated : {false, true}) {
        SCOPED_TRACE(deactivated);
        if (deactivated) instance->m_Instflags |= INSTANCE_DEACTIVATED;
        g_hostCalls.clear();
        m_log.clear();
        Room_PerformDrawEvent(window, EVENT_DRAW, DRAW_EVENT_BEGIN);
        EXPECT_EQ(g_hostCalls, (std::vector<std::string>{kLayerBegin, kLayerEnd}));
        EXPECT_EQ(m_log.size(), deactivated ? 0u : 1u);
    }
    instance->m_Instflags &= ~INSTANCE_DEACTIVATED;
    RValue undefined;
    RValue_SetUndefined(&undefined);
    EffectsManager::SetLayerEffect(layer, undefined);
    RValue_Free(&fx);
}

// One object's instances when the first in its list is destroyed or waiting
// to be destroyed: the later live instance still gets the event, through the
// draw form and the pre-draw form alike.
TEST_F(RoomDrawing, ADeadFirstInstanceOfTheOnlyDrawingObjectLeavesTheOthersTheirEvents) {
    Pack::Object gui;
    gui.name = "o_gui";
    gui.events = {Event(EVENT_DRAW, DRAW_EVENT_GUI, CodeA()), Event(EVENT_DRAW, DRAW_EVENT_PRE, CodeB())};
    ASSERT_TRUE(Load({gui}));
    ObjectLists();
    CLayer* layer = Layer(0);
    Instance(0, 10, 10, -1, layer);
    Instance(0, 20, 20, -1, layer);
    CInstance* first = Object_Data(0)->m_instances.m_pFirst->m_pInstance;
    CInstance* second = Object_Data(0)->m_instances.m_pFirst->m_pNext->m_pInstance;
    const CullBounds window{0.0f, 0.0f, 320.0f, 240.0f};
    struct Case {
        uint32_t flag;
        bool pre;
    };
    for (const Case& c : {Case{INSTANCE_DESTROY_PENDING, false}, Case{INSTANCE_DESTROYED, false},
                          Case{INSTANCE_DESTROY_PENDING, true}, Case{INSTANCE_DESTROYED, true}}) {
        SCOPED_TRACE(::testing::Message() << "flag " << c.flag << " pre " << c.pre);
        first->m_Instflags |= c.flag;
        m_log.clear();
        if (c.pre) {
            Room_PerformPreDrawEvent(window, EVENT_DRAW, DRAW_EVENT_PRE, false);
        } else {
            Room_PerformDrawEvent(window, EVENT_DRAW, DRAW_EVENT_GUI);
        }
        first->m_Instflags &= ~c.flag;
        ASSERT_EQ(m_log.size(), 1u);
        EXPECT_EQ(m_log[0].hook, c.pre ? 1 : 0);
        EXPECT_EQ(m_log[0].self, second->i_id);
    }
}

}  // namespace
}  // namespace objtest
