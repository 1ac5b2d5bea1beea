// Stands in until the debug overlay exists: its reference table is unallocated.
#include "Debug/Debug_Overlay.h"

int32_t DebugRef_TableCapacity = 0;

#include "Run/Run_Services.h"

// Stand in until the debugger link exists: no link, nobody to wait for.
void Debug_InitRemoteInterface() {}
bool Debug_WaitForDebugger() { return false; }

#include "Run/Run_RoomServices.h"

// Stand in until the debugger link exists: no messages go anywhere, no
// request is pending and scripts are never halted.
void Debug_PostMessage(int32_t, const char*, ...) {}
void Debug_ResetRequest() {}
bool Debug_ScriptHalted() { return false; }

int32_t g_DebugOverlayFrameCount = 0;

// Stand in until the overlay's timing bars exist: nothing to time.
void DebugOverlay_BeginTimingBar(const char*, uint32_t) {}
void DebugOverlay_EndTimingBar() {}

#include "Graphics_API/CommonOpenGL/Graphics_FunctionsM.h"
#include "Graphics_API/CommonOpenGL/VertexBatch.h"
#include "Runner/Runner_Form.h"

namespace {
struct WindowDrawSaved {
    Matrix world, view, projection;
    int32_t viewport[4];
};
WindowDrawSaved s_windowDraw;
}  // namespace

// Stands in until the debug overlay exists: saves the matrices, viewport and
// render states, then draws in window pixels without depth testing.
void DebugOverlay_BeginWindowDraw() {
    VertexBatch_Flush();
    WindowDrawSaved& s = s_windowDraw;
    GR_GetMatrix(MATRIX_WORLD, &s.world);
    GR_GetMatrix(MATRIX_VIEW, &s.view);
    GR_GetMatrix(MATRIX_PROJECTION, &s.projection);
    GR_GetViewport(&s.viewport[0], &s.viewport[1], &s.viewport[2], &s.viewport[3]);
    g_RenderStates.SaveState();
    g_RenderStates.SetRenderState(RS_ZTESTENABLE, 0);
    g_RenderStates.SetRenderState(RS_ZWRITEENABLE, 0);
    g_RenderStates.SetRenderState(RS_CULLMODE, 0);
    const float w = static_cast<float>(g_WindowWidth), h = static_cast<float>(g_WindowHeight);
    GR_SetViewport(0, 0, g_WindowWidth, g_WindowHeight);
    Matrix identity, view, projection;
    Matrix_Identity(&identity);
    GR_BuildView2D(0.0f, 0.0f, w, h, 0.0f, &view, &projection);
    GR_SetMatrices(&identity, &view, &projection);
}

// Stands in until the debug overlay exists: draws what was batched and puts
// back what Begin saved.
void DebugOverlay_EndWindowDraw() {
    VertexBatch_Flush();
    WindowDrawSaved& s = s_windowDraw;
    GR_SetViewport(s.viewport[0], s.viewport[1], s.viewport[2], s.viewport[3]);
    GR_SetMatrices(&s.world, &s.view, &s.projection);
    g_RenderStates.RestoreState(true);
}
