// The draw pass of one frame, the layer walk, the draw events with their
// single-instance fast path, the application surface's blit and the GUI pass.
#include "Run/Run_Draw.h"
#include "Debug/Debug_Overlay.h"
#include "Debug/Profiler.h"

#include "Camera/Camera_Manager.h"
#include "Code/VM_ExecCall.h"
#include "Base/VM_ExecError.h"
#include "Graphics/Graphics_Surface.h"
#include "Graphics/Graphics_Texture.h"
#include "Graphics/Graphics_View.h"
#include "Graphics_API/CommonOpenGL/VertexBatch.h"
#include "IO/IO_Main.h"
#include "Instance/Instance_Types.h"
#include "Instance/Instance_GC.h"
#include "Layer/Layer_Manager.h"
#include "Layer/Layer_Types.h"
#include "Object/Object_Class.h"
#include "Object/Object_Event.h"
#include "Object/Object_Main.h"
#include "Room/Room_Types.h"
#include "Room/Room_Draw.h"
#include "Shader/EffectsManager.h"
#include "Run/Run_GUI.h"
#include "Run/Run_ServiceView.h"
#include "Base/Run_Main.h"
#include "Run/Run_Step.h"
#include "Base/GameFile.h"
#include "Script/Script_Main.h"
#include "Shader/Shader_Main.h"
#include "Sprite/Sprite_Class.h"
#include "Sprite/Sprite_TextureLoader.h"

#include <algorithm>
#include <cmath>

// Index of the view whose camera is being updated or whose room pass is running. Room_UpdateViews
// and DrawRoom set it for one view at a time and put it back to 0, so events outside those loops
// read 0.
int32_t g_ViewCurrent = 0;
// True from just before GUI_BeginPass until the service view has drawn. GUI_UpdateMatrices reads
// it to decide whether a new GUI size must reach the view matrix at once.
bool g_GUIPass = false;
// Target pixels per port unit, worked out by Room_UpdateViews. DrawRoom holds both at 1 for the
// pre-draw and post-draw events, which address the window directly.
float g_ViewScaleX = 1.0f, g_ViewScaleY = 1.0f;

namespace {

constexpr int32_t kViewCount = 8;
// Visible, and neither destroyed, deactivated nor pending destruction.
constexpr uint32_t kDrawMask = INSTANCE_DESTROYED | INSTANCE_DEACTIVATED | INSTANCE_VISIBLE | INSTANCE_DESTROY_PENDING;
// The in-layer-script flag of the layer script instance.
constexpr uint32_t kInLayerScript = 0x400;
// The colour, depth and stencil clear bits of GR_Clear.
constexpr uint32_t kClearColour = 1, kClearDepth = 2;

// Window-to-GUI mapping handed out by GUI_WindowToGUIMatrix: scale in elements 0 and 5,
// translation in 12 and 13. It is the identity until the GUI matrices are first computed.
float s_guiInverse[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// One comparison covers four flags: the visible bit must be set and the other three bits of
// kDrawMask must be clear.
bool Drawable(const CInstance* instance) { return (instance->m_Instflags & kDrawMask) == INSTANCE_VISIBLE; }

float LayerDepth(const CLayer* layer) {
    return g_ForceDrawDepth ? g_ForcedDrawDepth : static_cast<float>(layer->m_depth);
}

// Cheap test on the head of the object's instance list only. A null object, an empty list or a
// head that is destroyed or pending destruction answers false; deactivation is not looked at here.
bool LiveFirst(const CGameObject* object) {
    const ObjectInstanceNode* first = object ? object->m_instances.m_pFirst : nullptr;
    return first && first->m_pInstance &&
           !(first->m_pInstance->m_Instflags & (INSTANCE_DESTROYED | INSTANCE_DESTROY_PENDING));
}

// Opens a layer: the effect's begin method first, then the layer's shader. Each call needs a
// LayerEnd for the same layer, which closes the two in reverse order, so the effect's methods run
// outside the layer's shader.
void LayerBegin(CLayer* layer, int32_t type, int32_t subtype) {
    Layer_CallEffectMethod(layer, "layer_begin", type, subtype);
    if (layer->m_shaderID != -1) shader_set_Direct(layer->m_shaderID);
}

void LayerEnd(CLayer* layer, int32_t type, int32_t subtype) {
    if (layer->m_shaderID != -1) shader_reset_Direct();
    Layer_CallEffectMethod(layer, "layer_end", type, subtype);
}

// The instance elements at the head of a layer: stop at a deactivated one.
// With clear, the window is cleared before the first instance that runs the
// event; answers whether it was.
bool EventOnLayer(CLayer* layer, int32_t type, int32_t subtype, bool clear) {
    bool cleared = false;
    // The walk also ends at the first element that is not an instance, so an instance behind a
    // tilemap or sprite element gets no event from here. Room_DrawLayers, in contrast, goes
    // through the mixed list.
    for (CLayerElementBase* e = layer->m_pFirstElement; e && e->m_type == LAYER_ELEMENT_INSTANCE; e = e->m_pNext) {
        CInstance* instance = static_cast<CLayerInstanceElement*>(e)->m_pInstance;
        if (!instance) continue;
        if (instance->m_Instflags & INSTANCE_DEACTIVATED) break;
        // Invisible or destroyed instances are passed over and the walk goes on, unlike a
        // deactivated one, which ends it. Asking HasEvent before the clear matters: the window
        // must not be cleared for an instance that would draw nothing.
        if (!Drawable(instance) || !instance->m_pObject || !instance->m_pObject->HasEvent(type, subtype)) continue;
        if (clear && !cleared) {
            Room_ClearWindow();
            cleared = true;
        }
        PerformEventOnInstance(instance, instance, type, subtype);
    }
    return cleared;
}

// The walk both draw-event forms share.
bool PerformEventWalk(CullBounds rect, int32_t type, int32_t subtype, bool pre, bool clear) {
    // The bounds are published before any early return, so g_CullBounds holds this rectangle even
    // when no event runs.
    g_CullBounds = rect;
    GR_FlagViewChanged();
    CRoom* room = Run_Room;
    if (!room) return false;
    // Pre-draw runs the layer scripts in any case. The other events run them only once
    // LayerScriptInstance exists, which Layer_RunScript brings about the first time it runs a
    // script by index.
    const bool scripts = pre || LayerScriptInstance != nullptr;
    // Without a script instance the walk can be cut short: when no object handles the event, the
    // function returns before a layer is opened, so no effect method, shader or layer script runs
    // for it either.
    if (!LayerScriptInstance) {
        const ObjectEventList* list = ObjectLists_Get(type, subtype);
        if (!list || list->m_count == 0) return false;
        if (list->m_count > 1) {
            bool any = false;
            for (int32_t i = 0; i < list->m_count && !any; ++i) any = LiveFirst(Object_Data(list->m_objects[i]));
            if (!any) return false;
        } else {
            // A second instance takes the full walk whatever the first's state:
            // a destroyed first instance must not silence the others.
            const CGameObject* object = Object_Data(list->m_objects[0]);
            const ObjectInstanceNode* first = object ? object->m_instances.m_pFirst : nullptr;
            if (!first) return false;
            // Exactly one object handles the event and it has exactly one instance, so its layer
            // is looked up by id and handled alone. The steps must stay in line with those of the
            // full walk below; other layers are not opened at all on this path.
            if (!first->m_pNext) {
                if (!LiveFirst(object)) return false;
                CInstance* instance = first->m_pInstance;
                CLayer* layer = CLayerManager::GetLayerFromID(room, instance->m_nLayerID);
                if (!layer || !layer->m_visible) return false;
                LayerBegin(layer, type, subtype);
                if (pre) Layer_RunScript(layer->m_id, layer->m_beginScript, type, subtype);
                bool cleared = false;
                // A deactivated instance runs nothing, but its layer's shader
                // and effect still close what they opened.
                if ((instance->m_Instflags & (kDrawMask | INSTANCE_DESTROY_PENDING)) == INSTANCE_VISIBLE &&
                    instance->m_pObject && instance->m_pObject->HasEvent(type, subtype)) {
                    // Pre-draw leaves the depth as it is, here and in the full walk; only the
                    // other events draw at their layer's depth.
                    if (!pre) GR_SetDepth(LayerDepth(layer));
                    if (clear) {
                        Room_ClearWindow();
                        cleared = true;
                    }
                    PerformEventOnInstance(instance, instance, type, subtype);
                }
                if (pre) Layer_RunScript(layer->m_id, layer->m_endScript, type, subtype);
                LayerEnd(layer, type, subtype);
                return cleared;
            }
        }
    }
    bool cleared = false;
    // Layers are walked from the tail of the list to its head, the same order as in
    // Room_DrawLayers, so events and elements agree on what lies on top.
    for (CLayer* layer = room->m_pLastLayer; layer; layer = layer->m_pPrev) {
        if (!layer->m_visible) continue;
        LayerBegin(layer, type, subtype);
        if (scripts) Layer_RunScript(layer->m_id, layer->m_beginScript, type, subtype);
        if (!pre) GR_SetDepth(LayerDepth(layer));
        // The call stands to the left of the "or" so that it runs for every visible layer; the
        // other way round, a first clear would silence all later layers. Once one layer has
        // cleared, the next ones get clear as false and answer false, and the "or" keeps the
        // earlier true.
        cleared = EventOnLayer(layer, type, subtype, clear && !cleared) || cleared;
        if (scripts) Layer_RunScript(layer->m_id, layer->m_endScript, type, subtype);
        LayerEnd(layer, type, subtype);
    }
    return cleared;
}

// Draws in window pixels over the finished frame, relying on the centred projection that
// GUI_BeginPass set. It changes the view matrix and does not put it back, so it belongs at the end
// of the pass.
void DrawCursor() {
    CSprite* sprite = Sprite_Data(g_RunState.cursorSprite);
    if (!sprite) return;
    Matrix view;
    Matrix_Identity(&view);
    // The projection has its origin in the middle of the window, so half the window is taken off:
    // at 1280 by 720 the shift is -640 and -360, which puts pixel 0, 0 in the corner. Depth 16000
    // lies about halfway between the near plane at 1 and the far plane at 32000.
    view.m[12] = -static_cast<float>(g_WindowWidth) / 2.0f;
    view.m[13] = -static_cast<float>(g_WindowHeight) / 2.0f;
    view.m[14] = 16000.0f;
    GR_SetMatrix(MATRIX_VIEW, view);
    const bool culling = g_SpriteCullingOff;
    // g_CullBounds still holds GUI coordinates at this point while the cursor is placed in window
    // pixels, so the bounds cannot be used to cull it. The earlier setting is restored after the
    // draw.
    g_SpriteCullingOff = true;
    sprite->Draw(0xFFFFFF, static_cast<float>(g_RunState.cursorImage), static_cast<float>(IO_State.deviceX[0]),
                 static_cast<float>(IO_State.deviceY[0]), 1.0f, 1.0f, 0.0f, 1.0f);
    g_SpriteCullingOff = culling;
}

CullBounds WindowRect() {
    return CullBounds{0.0f, 0.0f, static_cast<float>(g_WindowWidth), static_cast<float>(g_WindowHeight)};
}

// Step 2 of the pass: create, resize or free the application surface.
void UpkeepApplicationSurface() {
    ApplicationSurfaceState& a = g_ApplicationSurface;
    if (a.enabled) {
        // enabledThisFrame still holds the answer of the previous pass here. A difference means
        // the surface has just been switched on, and the remembered size replaces the window size
        // that the disabled branch kept in width and height.
        if (!a.enabledThisFrame) {
            a.width = a.rememberedWidth;
            a.height = a.rememberedHeight;
        }
        if (a.width < 1 || a.height < 1) {
            a.width = g_WindowWidth;
            a.height = g_WindowHeight;
        }
        // Also covers a surface that was freed elsewhere since the last pass. If creation fails,
        // the id becomes kApplicationSurfaceNone and the next pass tries again; the created size
        // is recorded only on success.
        if (a.id < 0 || !Surface_Exists(a.id)) {
            const int32_t w = a.width, h = a.height;
            const int32_t id = Surface_Create(w, h, -1, SURFACE_RGBA8UNORM);
            a.id = id >= 0 ? id : kApplicationSurfaceNone;
            if (id >= 0) {
                a.width = w;
                a.height = h;
                a.createdWidth = w;
                a.createdHeight = h;
            }
        }
        // The request is used up whether or not the resize succeeds. On failure the old size stays
        // if the surface survived; if it did not, the id is dropped so that the next pass creates
        // a new one.
        if (a.pendingResize && a.id != kApplicationSurfaceNone) {
            a.pendingResize = false;
            if (Surface_Resize(a.id, a.pendingWidth, a.pendingHeight)) {
                a.width = a.pendingWidth;
                a.height = a.pendingHeight;
            } else if (!Surface_Exists(a.id)) {
                a.id = kApplicationSurfaceNone;
            }
        }
    } else {
        // With the surface off, its size follows the window. DrawRoom and Room_UpdateViews can
        // then use width and height for viewports and scales without asking whether a surface is
        // in use.
        a.width = g_WindowWidth;
        a.height = g_WindowHeight;
        if (a.id != kApplicationSurfaceNone && Surface_Exists(a.id)) Surface_Free(a.id, true);
        a.id = kApplicationSurfaceNone;
    }
    a.enabledThisFrame = a.enabled;
}

bool ApplicationSurfaceOn() {
    return g_ApplicationSurface.enabled && g_ApplicationSurface.id != kApplicationSurfaceNone &&
           Surface_Exists(g_ApplicationSurface.id);
}

}  // namespace

// Clears colour and depth of whatever target is bound, with alpha forced to opaque and the stencil
// left alone. DrawRoom also calls it while the application surface is bound, and then it is that
// surface that gets cleared.
void Room_ClearWindow() {
    const uint32_t colour = GR_GetWindowColour();
    GR_Clear(colour | 0xFF000000u, 0, kClearColour | kClearDepth, 1.0f);
}

// ---------------------------------------------------------------------------
// Layer calls

void Layer_CallEffectMethod(CLayer* layer, const char* method, int32_t type, int32_t subtype) {
    if (KindOf(layer->m_effect) == KIND_UNDEFINED || !layer->m_effectEnabled) return;
    // The event globals are saved and restored around the call because this runs in the middle of
    // other events. While the method runs, g_EventObject carries the layer's id instead of an
    // object index.
    const int32_t object = g_EventObject, savedType = g_EventType, number = g_EventNumber;
    g_EventObject = layer->m_id;
    g_EventType = type;
    g_EventNumber = subtype;
    Room_CallEffectHost(layer->m_effect, method, layer->m_id);
    g_EventObject = object;
    g_EventType = savedType;
    g_EventNumber = number;
}

void Layer_RunScript(int32_t layerId, const RValue& script, int32_t type, int32_t subtype) {
    // The kind is read before anything runs and decides the way of calling: an object is called as
    // a method value on the camera script instance, a numeric kind is taken as a script index, and
    // any other kind runs nothing.
    const uint32_t kind = KindOf(script);
    if (kind == KIND_UNDEFINED || kind == KIND_UNSET) return;
    const int32_t object = g_EventObject, savedType = g_EventType, number = g_EventNumber;
    g_EventObject = layerId;
    g_EventType = type;
    g_EventNumber = subtype;
    RValue result;
    RValue_SetUndefined(&result);
    RValue callee;
    // The call works on its own copy, because script refers to the layer's field: a script that
    // replaces its own layer's begin or end script would otherwise change the value while it is
    // being called.
    RValue_Copy(&callee, &script);
    if (kind == KIND_OBJECT) {
        CInstance* self = CCameraManager::GetScriptInstance();
        CallMethodValue(self, self, &result, 0, &callee, nullptr);
    } else {
        int32_t index = -1;
        // A real index loses its fraction, so 12.0 gives 12. An index of -1 stands for no script,
        // and then the script instance is not asked for.
        if (kind == KIND_NUMBER || kind == KIND_BOOL) index = static_cast<int32_t>(callee.val);
        else if (kind == KIND_INT32) index = callee.v32;
        else if (kind == KIND_INT64 || kind == KIND_REF) index = static_cast<int32_t>(callee.v64);
        if (index != -1) {
            // The instance can still be null after this call, hence the test that follows. Once it
            // exists, PerformEventWalk no longer takes its short path and walks all visible layers
            // for every draw event.
            Layer_EnsureScriptInstance();
            if (CInstance* self = LayerScriptInstance) {
                // The shared instance belongs to this layer only for the length of the call: the
                // flag and layer id are set before the script and cleared after it, so nothing of
                // the layer clings to it for the next user.
                self->m_Instflags |= kInLayerScript;
                self->m_nLayerID = layerId;
                Script_Run(index, self, self, 0, &result, nullptr);
                self->m_Instflags &= ~kInLayerScript;
                self->m_nLayerID = -1;
            }
        }
    }
    RValue_Free(&callee);
    RValue_Free(&result);
    g_EventObject = object;
    g_EventType = savedType;
    g_EventNumber = number;
}

// ---------------------------------------------------------------------------
// Draw events and the layer walk

void Room_PerformDrawEvent(CullBounds rect, int32_t type, int32_t subtype) {
    PerformEventWalk(rect, type, subtype, false, false);
}

bool Room_PerformPreDrawEvent(CullBounds rect, int32_t type, int32_t subtype, bool clear) {
    return PerformEventWalk(rect, type, subtype, true, clear);
}

// The main draw of a room: unlike the event walk it handles every listed element kind, in list
// order, and offers each layer's scripts to Layer_RunScript without asking whether a script
// instance exists.
void Room_DrawLayers(CullBounds rect) {
    CRoom* room = Run_Room;
    if (room) {
        for (CLayer* layer = room->m_pLastLayer; layer; layer = layer->m_pPrev) {
            if (!layer->m_visible) continue;
            GR_SetDepth(LayerDepth(layer));
            LayerBegin(layer, EVENT_DRAW, 0);
            Layer_RunScript(layer->m_id, layer->m_beginScript, EVENT_DRAW, 0);
            for (CLayerElementBase* e = layer->m_pFirstElement; e; e = e->m_pNext) {
                // A break inside the switch would leave only the switch, so an instance element
                // that ends the layer's walk reports it through this flag. The layer's end script
                // and LayerEnd still run, which closes the shader and effect that LayerBegin
                // opened.
                bool stop = false;
                switch (e->m_type) {
                case LAYER_ELEMENT_BACKGROUND:
                    Layer_DrawBackgroundElement(rect, layer, static_cast<CLayerBackgroundElement*>(e));
                    break;
                case LAYER_ELEMENT_INSTANCE: stop = Layer_DrawInstanceElement(static_cast<CLayerInstanceElement*>(e)); break;
                case LAYER_ELEMENT_OLDTILELIST:
                    Layer_DrawLegacyTiles(rect, layer, static_cast<CLayerLegacyTileListElement*>(e));
                    break;
                case LAYER_ELEMENT_SPRITE: Layer_DrawSpriteElement(layer, static_cast<CLayerSpriteElement*>(e)); break;
                case LAYER_ELEMENT_TILEMAP:
                    Layer_DrawTilemapElement(rect, layer, static_cast<CLayerTilemapElement*>(e), 0, 0, 0);
                    break;
                case LAYER_ELEMENT_PARTICLESYSTEM:
                    Layer_DrawParticleSystemElement(static_cast<CLayerParticleSystemElement*>(e));
                    break;
                case LAYER_ELEMENT_TILE: Layer_DrawTileElement(rect, layer, static_cast<CLayerTileElement*>(e)); break;
                case LAYER_ELEMENT_SEQUENCE:
                    Layer_DrawSequenceElement(rect, layer, static_cast<CLayerSequenceElement*>(e));
                    break;
                default: break;
                }
                if (stop) break;
            }
            Layer_RunScript(layer->m_id, layer->m_endScript, EVENT_DRAW, 0);
            LayerEnd(layer, EVENT_DRAW, 0);
        }
    }
    // Vertices still waiting in the batch are drawn now, before the caller changes the target,
    // viewport or matrices they were meant for.
    VertexBatch_Flush();
}

void DrawTheRoom(CullBounds rect) {
    ProfileScope profile(kProfDrawTheRoom);
    g_CullBounds = rect;
    GR_FlagViewChanged();
    CRoom* room = Run_Room;
    if (room) {
        // A shown background colour clears with mask 7, colour included. Otherwise
        // m_clearDisplayBuffer clears with mask 6, which lacks the colour bit: the pixels already
        // in the target stay, and only the other buffers start afresh.
        if (room->m_showColour)
            GR_Clear((room->m_colour & 0xFFFFFF) | 0xFF000000u, 0, 7, 1.0f);
        else if (room->m_clearDisplayBuffer)
            GR_Clear(0, 0, 6, 1.0f);
    }
    // g_CullBounds is read again for each of the three phases, so bounds changed by one phase hold
    // for the next. UpdateActiveLists runs between phases, when no layer walk is under way.
    Room_PerformDrawEvent(g_CullBounds, EVENT_DRAW, DRAW_EVENT_BEGIN);
    UpdateActiveLists();
    Room_DrawLayers(g_CullBounds);
    UpdateActiveLists();
    Room_PerformDrawEvent(g_CullBounds, EVENT_DRAW, DRAW_EVENT_END);
    UpdateActiveLists();
}

void Room_UpdateViews() {
    CRoom* room = Run_Room;
    if (!room) return;
    // With views off every viewport goes inactive and the function returns before the scales are
    // touched, so the values the caller set stay in force.
    if (!room->m_enableViews) {
        for (int32_t i = 0; i < kViewCount; ++i) ViewPort_SetInactive(i);
        return;
    }
    // All cameras are updated before any viewport is set. Whatever an update changes in a view,
    // its own or a later one, is then already in the values that the second loop reads.
    for (int32_t i = 0; i < kViewCount; ++i) {
        const CRoomView* view = room->m_Views[i];
        if (!view || !view->visible) continue;
        g_ViewCurrent = i;
        if (CCamera* camera = CCameraManager::GetCamera(view->cameraId)) camera->Update();
        g_ViewCurrent = 0;
    }
    // Reversed extremes, so that the first visible port replaces all four. If no view is visible,
    // right stays below left and the test after the loop leaves the scales alone.
    float left = 999999.0f, top = 999999.0f, right = -999999.0f, bottom = -999999.0f;
    for (int32_t i = 0; i < kViewCount; ++i) {
        ViewPort_SetInactive(i);
        const CRoomView* view = room->m_Views[i];
        if (!view || !view->visible) continue;
        ViewPort_Set(i, view->surfaceId, view->cameraId, static_cast<float>(view->portX), static_cast<float>(view->portY),
                     static_cast<float>(view->portWidth), static_cast<float>(view->portHeight), view->viewX,
                     view->viewY, view->viewWidth, view->viewHeight, view->angle);
        left = std::min(left, static_cast<float>(view->portX));
        top = std::min(top, static_cast<float>(view->portY));
        right = std::max(right, static_cast<float>(view->portX + view->portWidth));
        bottom = std::max(bottom, static_cast<float>(view->portY + view->portHeight));
    }
    // The union of the ports is stretched over the application surface. Two 640 by 360 ports side
    // by side span 1280 by 360; on a surface of 1920 by 540 both scales become 1.5.
    if (right > left && bottom > top) {
        g_ViewScaleX = static_cast<float>(g_ApplicationSurface.width) / (right - left);
        g_ViewScaleY = static_cast<float>(g_ApplicationSurface.height) / (bottom - top);
    }
}

// Draws a frame in a fixed order: surface upkeep, pre-draw into the window, the room into the
// application surface or straight into the window, post-draw, the surface's blit, the GUI events
// and last the cursor. Each stage sets its own viewport and matrices, so moving one also means
// moving the state it relies on.
void DrawRoom() {
    ProfileScope profile(kProfDrawRoom);
    CRoom* room = Run_Room;
    if (!room) return;
    UpkeepApplicationSurface();
    const bool surfaceOn = ApplicationSurfaceOn();
    g_CullBounds = WindowRect();
    GR_SetViewport(0, 0, g_WindowWidth, g_WindowHeight);
    Camera_SetDefaultToRectangle(0.0f, 0.0f, static_cast<float>(g_WindowWidth), static_cast<float>(g_WindowHeight),
                                 0.0f);
    g_ViewScaleX = g_ViewScaleY = 1.0f;

    const bool preCleared =
        Room_PerformPreDrawEvent(WindowRect(), EVENT_DRAW, DRAW_EVENT_PRE, room->m_clearDisplayBuffer);
    // With the surface in use, the window's clear waits until the surface has been released, just
    // before the post-draw event. Without it the room is drawn straight into the window, so the
    // clear has to come first or it would wipe the room.
    bool pendingClear = false;
    if (room->m_clearDisplayBuffer && !preCleared) {
        if (surfaceOn) pendingClear = true;
        else Room_ClearWindow();
    }
    // A target that could not be bound is not reset either.
    const bool surfaceBound = surfaceOn && Surface_SetTarget(0, g_ApplicationSurface.id);

    Room_UpdateViews();
    GPUTexture* viewSurface = nullptr;
    if (room->m_enableViews) {
        if (room->m_clearScreen) Room_ClearWindow();
        for (int32_t i = 0; i < kViewCount; ++i) {
            const CRoomView* view = room->m_Views[i];
            if (!view || !view->visible) continue;
            g_ViewCurrent = i;
            // Kept per view and written back after the room pass, so scales changed by an event or
            // camera script do not shift the ports of the views that follow.
            const float scaleX = g_ViewScaleX, scaleY = g_ViewScaleY;
            // A view with its own live surface fills that surface, unscaled. Any other view gets
            // its port scaled into the current target: at scale 1.5 a port at x 640, 640 wide,
            // lands at 960 and is 960 wide.
            if (view->surfaceId != -1 && Surface_Exists(view->surfaceId)) {
                VertexBatch_Flush();
                CCameraManager::SetActiveCamera(view->cameraId);
                // viewSurface is set only when the target was bound, and it decides below whether
                // the target is reset. That keeps sets and resets in pairs, which the stack depth
                // check later in the pass depends on.
                if (Surface_SetTarget(0, view->surfaceId)) viewSurface = Surface_GetGPUTexture(view->surfaceId);
                GR_SetViewport(0, 0, Surface_GetWidth(view->surfaceId), Surface_GetHeight(view->surfaceId));
            } else {
                GR_SetViewport(static_cast<int32_t>(scaleX * view->portX), static_cast<int32_t>(scaleY * view->portY),
                               static_cast<int32_t>(scaleX * view->portWidth),
                               static_cast<int32_t>(scaleY * view->portHeight));
            }
            CCameraManager::SetActiveCamera(view->cameraId);
            if (CCamera* camera = CCameraManager::GetActiveCamera()) {
                // The begin script runs before the matrices are applied, so changes it makes to
                // the camera count for this same view.
                camera->RunBeginScript();
                camera->ApplyMatrices();
            }
            DrawTheRoom(g_CullBounds);
            // The camera is made active once more because events in the room pass may have
            // switched it. The end script then runs on this view's camera, and -1 leaves none
            // active.
            CCameraManager::SetActiveCamera(view->cameraId);
            if (CCamera* camera = CCameraManager::GetActiveCamera()) camera->RunEndScript();
            CCameraManager::SetActiveCamera(-1);
            if (viewSurface) {
                viewSurface = nullptr;
                Surface_ResetTarget();
            }
            g_ViewScaleX = scaleX;
            g_ViewScaleY = scaleY;
        }
        VertexBatch_Flush();
    } else {
        g_ViewCurrent = 0;
        VertexBatch_Flush();
        GR_SetViewport(0, 0, g_ApplicationSurface.width, g_ApplicationSurface.height);
        CCamera* camera = Camera_GetDefaultOrScratch();
        // Without views one camera spans the whole room, so a room of 640 by 360 on a surface of
        // 1280 by 720 is drawn at twice its size.
        Camera_SetToRectangle(camera, 0.0f, 0.0f, static_cast<float>(room->m_width),
                              static_cast<float>(room->m_height), 0.0f);
        CCameraManager::SetActiveCamera(camera->m_id);
        if (CCamera* active = CCameraManager::GetActiveCamera()) {
            active->RunBeginScript();
            active->ApplyMatrices();
        }
        DrawTheRoom(g_CullBounds);
        Camera_GetDefaultOrScratch()->RunEndScript();
        CCameraManager::SetActiveCamera(-1);
    }
    g_ViewCurrent = 0;
    if (surfaceBound) Surface_ResetTarget();

    g_CullBounds = WindowRect();
    GR_SetViewport(0, 0, g_WindowWidth, g_WindowHeight);
    GR_SetView2D(0.0f, 0.0f, static_cast<float>(g_WindowWidth), static_cast<float>(g_WindowHeight), 0.0f);
    // The scales of the views are set aside while the post-draw event works in plain window
    // pixels, and are put back before the blit and the GUI events.
    const float scaleX = g_ViewScaleX, scaleY = g_ViewScaleY;
    g_ViewScaleX = g_ViewScaleY = 1.0f;
    if (pendingClear) Room_ClearWindow();

    Room_PerformDrawEvent(WindowRect(), EVENT_DRAW, DRAW_EVENT_POST);
    UpdateActiveLists();

    // Every target set during the frame must have been reset by now. Otherwise an error is
    // reported and the pass ends here, without the blit, the GUI events or the cursor.
    if (Surface_StackDepth() != 0) {
        RuntimeError_Printf("Unbalanced surface stack. You MUST use surface_reset_target() for each set.");
        return;
    }
    g_ViewScaleX = scaleX;
    g_ViewScaleY = scaleY;
    GR_SetDepth(0.0f);
    // surfaceBound is asked for as well, so a surface that could not be made the target this
    // frame, and so did not receive the room, is not stretched over the window.
    if (g_ApplicationSurface.drawEnabled && surfaceBound)
        Room_DrawApplicationSurface(g_ApplicationSurface.id, 0.0f, 0.0f, static_cast<float>(g_WindowWidth),
                                    static_cast<float>(g_WindowHeight), g_Graphics.keepAspect, true);

    g_GUIPass = true;
    GUI_BeginPass();
    const CullBounds gui = g_CullBounds;
    Room_PerformDrawEvent(gui, EVENT_DRAW, DRAW_EVENT_GUI_BEGIN);
    UpdateActiveLists();
    Room_PerformDrawEvent(gui, EVENT_DRAW, DRAW_EVENT_GUI);
    UpdateActiveLists();
    Room_PerformDrawEvent(gui, EVENT_DRAW, DRAW_EVENT_GUI_END);
    UpdateActiveLists();
    // The platform service's view over everything the game drew.
    ServiceView_DrawGUI(gui);
    g_GUIPass = false;
    DrawCursor();
    g_ViewCurrent = 0;
}

// ---------------------------------------------------------------------------
// The application surface's blit and the GUI

void Room_DrawApplicationSurface(int32_t surface, float x, float y, float width, float height, bool keepAspect,
                                 bool resetState) {
    // Flushed before any state changes, so that waiting vertices are drawn under the states they
    // were queued with. The missing-texture return that follows comes before the states are
    // touched and has nothing to restore.
    VertexBatch_Flush();
    if (!Surface_GetGPUTexture(surface)) return;
    const float sw = static_cast<float>(Surface_GetWidth(surface)), sh = static_cast<float>(Surface_GetHeight(surface));
    CShader* pending = Shader_GetPending();
    if (resetState) {
        for (int32_t id : {RS_CULLMODE, RS_ZTESTENABLE, RS_LIGHTING, RS_FOGENABLE, RS_BLENDENABLE,
                           RS_ALPHATESTENABLE, RS_STENCILENABLE})
            GR_ApplyRenderState(id, 0);
        Shader_SetPending(nullptr);
        Shader_Apply();
    }
    float left = 0.0f, top = 0.0f, right = width, bottom = height;
    if (keepAspect && sw > 0.0f && sh > 0.0f) {
        // The height the image needs at full width. A 640 by 360 surface in 1280 by 800 needs 720,
        // so it sits between y 40 and 760. In 1600 by 720 it would need 900, which is too tall, so
        // it is drawn 1280 wide from x 160 to 1440.
        const float fitted = width / (sw / sh);
        if (height > fitted) {
            const float drawn = sh / sw * width;
            top = (height - drawn) / 2.0f;
            bottom = top + drawn;
        } else if (height < fitted) {
            const float drawn = sw / sh * height;
            left = (width - drawn) / 2.0f;
            right = left + drawn;
        }
    }
    // A surface nothing has drawn into since it was made (a game that draws
    // its views elsewhere) is transparent black: covering the window with it
    // is a clear. With blending off, one covering the window texel for pixel
    // is copied, whatever its alpha.
    if (!resetState ||
        (!GR_ClearForBlankCover(Surface_GetGPUTexture(surface), left + x, top + y, right + x, bottom + y, GR_Depth) &&
         !Surface_CopyStretchedBlendingOff(surface, left + x, top + y, right - left, bottom - top)))
        Surface_DrawStretched(surface, 0xFFFFFF, left + x, top + y, right - left, bottom - top, 1.0f);
    VertexBatch_Flush();
    if (resetState) {
        // Undoes the reset above: the tracked render states are forced out again and the shader
        // that was pending on entry comes back, so later drawing does not inherit the plain states
        // of the blit.
        g_RenderStates.ForceAll();
        Shader_SetPending(pending);
        Shader_Apply();
    }
}

void GUI_ComputeMatrices(Matrix* view, Matrix* inverse, float* xscale, float* yscale, float* xoffset,
                         float* yoffset) {
    Matrix_Identity(view);
    Matrix_Identity(inverse);
    const bool hasSurface = g_ApplicationSurface.id != kApplicationSurfaceNone;
    // A negative size means that none was set. Each axis then falls back on its own to the
    // application surface's size, or to the window's when there is no surface.
    float guiW = static_cast<float>(GUI_GetWidth()), guiH = static_cast<float>(GUI_GetHeight());
    if (guiW < 0.0f) guiW = static_cast<float>(hasSurface ? g_ApplicationSurface.width : g_WindowWidth);
    if (guiH < 0.0f) guiH = static_cast<float>(hasSurface ? g_ApplicationSurface.height : g_WindowHeight);
    if (g_GuiSize.maximise) {
        // An offset stored as 2147483648 was not given: it counts as 0.
        const float ox = g_GuiSize.xOffset == 2147483648.0f ? 0.0f : g_GuiSize.xOffset;
        const float oy = g_GuiSize.yOffset == 2147483648.0f ? 0.0f : g_GuiSize.yOffset;
        *xoffset = ox - std::floor(static_cast<float>(g_WindowWidth) / 2.0f);
        *yoffset = oy - std::floor(static_cast<float>(g_WindowHeight) / 2.0f);
        *xscale = g_GuiSize.xScale;
        *yscale = g_GuiSize.yScale;
    } else {
        // The GUI is stretched over the rectangle the application surface covers. For a rectangle
        // from 0, 40 to 1280, 760 and a GUI of 640 by 360, both scales are 2 and the offsets are
        // -640 and -360, counted from the centre of the window.
        int32_t l = 0, t = 0, r = 0, b = 0;
        GR_GetApplicationSurfaceRect(&l, &t, &r, &b);
        const float W = static_cast<float>(r - l), H = static_cast<float>(b - t);
        *xscale = guiW > 0.0f ? W / guiW : 1.0f;
        *yscale = guiH > 0.0f ? H / guiH : 1.0f;
        *xoffset = -W / 2.0f;
        *yoffset = -H / 2.0f;
    }
    // Both scales are divisors below and in SetGUIView, so a zero is replaced by 1.
    if (*xscale == 0.0f) *xscale = 1.0f;
    if (*yscale == 0.0f) *yscale = 1.0f;
    view->m[0] = *xscale;
    view->m[5] = *yscale;
    view->m[12] = *xoffset;
    view->m[13] = *yoffset;
    view->m[14] = 16000.0f;
    inverse->m[0] = 1.0f / *xscale;
    inverse->m[5] = 1.0f / *yscale;
    const float ww = static_cast<float>(g_WindowWidth), wh = static_cast<float>(g_WindowHeight);
    // Takes a window pixel back to the GUI. In a 1280 by 800 window with scale 2 and y offset
    // -360, the shift is -(-360 + 400) / 2 = -20, so window y 40 gives 40 / 2 - 20 = 0, the top of
    // the GUI.
    inverse->m[12] -= (*xoffset + ww / 2.0f) / *xscale;
    inverse->m[13] -= (*yoffset + wh / 2.0f) / *yscale;
    inverse->m[14] -= 1.0f;
}

namespace {
void SetGUIView() {
    Matrix view, inverse;
    float xs = 1, ys = 1, xo = 0, yo = 0;
    GUI_ComputeMatrices(&view, &inverse, &xs, &ys, &xo, &yo);
    std::copy(inverse.m, inverse.m + 16, s_guiInverse);
    GR_SetMatrix(MATRIX_VIEW, view);
    const float ww = static_cast<float>(g_WindowWidth), wh = static_cast<float>(g_WindowHeight);
    // The window's edges taken back through the GUI view give the visible GUI area. With scale 2,
    // offsets -640 and -360 and a 1280 by 800 window it runs from 0, -20 to 640, 380. Rounding
    // goes outwards, so something partly visible at an edge still lies inside.
    g_CullBounds = {std::floor((-ww / 2.0f - xo) / xs), std::floor((-wh / 2.0f - yo) / ys),
                    std::ceil((ww / 2.0f - xo) / xs), std::ceil((wh / 2.0f - yo) / ys)};
    GR_FlagViewChanged();
}
}  // namespace

void GUI_UpdateMatrices() {
    // During the pass a new GUI size must show in the very next draw, so the view matrix and cull
    // bounds change at once. The projection from GUI_BeginPass depends only on the window and
    // stays.
    if (g_GUIPass) {
        SetGUIView();
        return;
    }
    // Outside the GUI pass only the window-to-GUI mapping changes now.
    Matrix view, inverse;
    float xs = 1, ys = 1, xo = 0, yo = 0;
    GUI_ComputeMatrices(&view, &inverse, &xs, &ys, &xo, &yo);
    std::copy(inverse.m, inverse.m + 16, s_guiInverse);
}

void GUI_BeginPass() {
    GR_SetViewport(0, 0, g_WindowWidth, g_WindowHeight);
    Matrix projection;
    // An orthographic projection of window size with its origin in the centre; the sign of the
    // height follows verticalFlip. SetGUIView must come with it, since its offsets and its depth
    // of 16000 are made for this centre and for planes at 1 and 32000.
    Matrix_BuildProjectionOrtho(&projection, static_cast<float>(g_WindowWidth),
                                -static_cast<float>(g_WindowHeight) * static_cast<float>(g_Graphics.verticalFlip), 1.0f,
                                32000.0f);
    GR_SetMatrix(MATRIX_PROJECTION, projection);
    SetGUIView();
}

// Points at the stored array itself, not a copy: the pointer stays valid, and its values change
// whenever the GUI matrices are computed again.
const float* GUI_WindowToGUIMatrix() { return s_guiInverse; }

void Room_FitWindowToViews() {
    CRoom* room = Run_Room;
    if (!room) return;
    int32_t w = room->m_width, h = room->m_height;
    if (room->m_enableViews) {
        // With views on, the room's size does not count: the window must reach the furthest right
        // and bottom edges of the visible ports, and is at least 8 by 8 when none is visible.
        // Ports of 640 by 360 at x 0 and 640 give 1280 by 360.
        w = h = 8;
        for (const CRoomView* view : room->m_Views) {
            if (!view || !view->visible) continue;
            w = std::max(w, view->portX + view->portWidth);
            h = std::max(h, view->portY + view->portHeight);
        }
    }
    // Both sides are capped at the largest texture size, or at 8192 when the capability is not
    // known. The window is resized only if the result differs from the size the application
    // surface was created with.
    const int32_t limit = g_GraphicsCaps.maxTextureSize > 0 ? g_GraphicsCaps.maxTextureSize : 8192;
    w = std::min(w, limit);
    h = std::min(h, limit);
    if (w != g_ApplicationSurface.createdWidth || h != g_ApplicationSurface.createdHeight) GR_SetWindowSize(w, h);
}

// ---------------------------------------------------------------------------

void Run_Draw() {
    // While a room change is waiting nothing is drawn at all: texture loading, the removal of dead
    // instances and the cursor's animation are skipped too.
    if (NewRoom != -1) return;
    DebugOverlayBar bar(kBarDraw, "Draw");
    TextureLoadManager::Update();
    if (Run_Room) Run_Room->RemoveDeadInstances();
    if (g_RunState.drawEnableDrawEvent) {
        // The stamp goes up before the pass, so everything in one DrawRoom sees the same number
        // and the next frame sees another.
        ++g_CameraFrameStamp;
        DrawRoom();
        UpdateActiveLists();
    }
    UpdateActiveLists();
    // Counts up each time Run_Draw gets this far, also when the draw events are switched off, so
    // the cursor's animation keeps its pace while nothing is drawn.
    ++g_RunState.cursorImage;
}
