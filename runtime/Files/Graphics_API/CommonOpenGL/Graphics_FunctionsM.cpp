// The device layer: graphics start-up and the capability probe, frames, the
// viewport and scissor with the origin conversion, clears, the restore after
// a display reset and the finalisers.
//
// Sections: device state; start-up; the probe; frames; viewport; clears;
// reset and shutdown.
#include "Graphics_API/CommonOpenGL/Graphics_FunctionsM.h"
#include "Debug/Profiler.h"

#include "Base/Debug_Console.h"
#include "Debug/Debug_Overlay.h"
#include "Graphics/Graphics_Surface.h"
#include "Graphics/Graphics_Texture.h"
#include "Graphics/Graphics_Window.h"
#include "Buffer/Buffer_Vertex.h"
#include "Graphics_API/CommonOpenGL/ShaderManagerM.h"
#include "Graphics_API/CommonOpenGL/TexturesM.h"
#include "Graphics_API/CommonOpenGL/VertexBatch.h"
#include "MemoryManager.h"
#include "Shader/Shader_Main.h"
#include "Timing.h"

#include <GLES3/gl3.h>
#include <GLES2/gl2ext.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>

// ---------------------------------------------------------------------------
// Device state.

GraphicsCaps g_GraphicsCaps;
GraphicsDevice g_Graphics;
int32_t RenderTargetWidth = 1024;
int32_t RenderTargetHeight = 768;
uint32_t g_DefaultFramebuffer = 0;
// False from the Start_Frame that opens a frame until an End_Frame called with present set.
bool FrameFlipped = false;

// Channels times the bytes of one channel: SURFACE_RGBA16FLOAT is 4 x 2 = 8. An unknown format
// counts as 1 byte, not 0.
int32_t GR_SurfaceFormatBytes(int32_t format) {
    switch (format) {
        case SURFACE_RGBA8UNORM: return 4;
        case SURFACE_R16FLOAT: return 2;
        case SURFACE_R32FLOAT: return 4;
        case SURFACE_RGBA4UNORM: return 2;
        case SURFACE_R8UNORM: return 1;
        case SURFACE_RG8UNORM: return 2;
        case SURFACE_RGBA16FLOAT: return 8;
        case SURFACE_RGBA32FLOAT: return 16;
        default: return 1;
    }
}

// ---------------------------------------------------------------------------
// Start-up.

bool GR_D3D_Init(void*, int32_t width, int32_t height, uint32_t flags, int32_t, int32_t) {
    GraphicsDevice& d = g_Graphics;
    // The back buffer is never larger than the display: a width of 2560 asked for on a 1920 wide
    // display gives 1920.
    d.backBufferWidth = width < DisplayWidth ? width : DisplayWidth;
    d.backBufferHeight = height < DisplayHeight ? height : DisplayHeight;

    // Set ahead of the rest of the start-up, because GR_Clear and GR_SetViewport below return at
    // once while it is false.
    d.ready = true;
    glDepthRangef(0.0f, 1.0f);
    glEnable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_DITHER);
    glDepthFunc(GL_LEQUAL);
    GR_ProbeCapabilities();
    // Rows of pixels are taken without padding. With GL's default alignment of 4, a row of three
    // one-byte pixels would be read as 4 bytes and each following row would shift.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    d.textureInterpolation = (flags & 0x08) != 0;
    d.keepAspect = (flags & 0x10) != 0;
    Graphics::CreateWhiteTexture();
    GLProgram_RestoreAll();
    GR_GenerateBuiltinPrograms();

    Matrix identity;
    Matrix_Identity(&identity);
    GR_SetMatrix(MATRIX_WORLD, identity);
    Texture_ClearTable();
    g_RenderStates.SetDefaults();
    GR_ResetRenderState();
    GR_Clear(0, 0, 7, 1.0f);
    VertexBatch_Flush();
    GR_SetViewport(0, 0, DisplayWidth, DisplayHeight);
    GR_SetView2D(0.0f, 0.0f, static_cast<float>(DisplayWidth), static_cast<float>(DisplayHeight), 0.0f);
    DebugOverlay_Init();
    d.fullTargetWidth = DisplayWidth;
    d.fullTargetHeight = DisplayHeight;
    // The id outlives a repeated start-up, and only GR_D3D_Finish sets it back to -1, so the
    // texture is made once. All four bytes of the pixel are 0xFF, so the byte order of the integer
    // does not matter.
    if (d.whiteTextureId == -1) {
        const uint32_t white = 0xFFFFFFFFu;
        d.whiteTextureId = Texture_CreateFromPixels(1, 1, reinterpret_cast<const uint8_t*>(&white), 4,
                                                    SURFACE_RGBA8UNORM, 0);
    }
    return true;
}

// The probe can grant four-channel float targets without the one- and two-channel ones, so the
// single-channel float formats ask for both flags. With halfFloat4 set and halfFloat12 clear,
// SURFACE_RGBA16FLOAT passes and SURFACE_R16FLOAT does not.
bool GR_IsSurfaceFormatSupported(int32_t format) {
    const GraphicsCaps& c = g_GraphicsCaps;
    switch (format) {
        case SURFACE_RGBA8UNORM:
        case SURFACE_RGBA4UNORM: return true;
        case SURFACE_R16FLOAT: return c.halfFloat4 && c.halfFloat12;
        case SURFACE_R32FLOAT: return c.float4 && c.float12;
        case SURFACE_R8UNORM:
        case SURFACE_RG8UNORM: return c.int8_12;
        case SURFACE_RGBA16FLOAT: return c.halfFloat4;
        case SURFACE_RGBA32FLOAT: return c.float4;
        default: return false;
    }
}

bool GR_ShadersSupported() { return true; }
void GR_SetVSync(bool on) { g_Graphics.vsync = on; }
int32_t GR_Display_GetWidth() { return DisplayWidth; }
int32_t GR_Display_GetHeight() { return DisplayHeight; }
const char* GR_PrepareDialogText(const char* text) { return text; }

// ---------------------------------------------------------------------------
// The probe.

bool GR_ExtensionTextContains(const char* extensions, const char* name) {
    // An empty name has to be refused here: strstr finds it at once, and with a length of 0 the
    // loop below would not move forward.
    if (extensions == nullptr || name == nullptr || name[0] == '\0') return false;
    const size_t n = std::strlen(name);
    // A rejected match does not end the search. Looking for GL_OES_texture_float, the text
    // "GL_OES_texture_float_linear GL_OES_texture_float" first matches before "_linear", is turned
    // down for the underscore, and then matches at the second name, which the end of the text
    // closes.
    for (const char* at = std::strstr(extensions, name); at != nullptr; at = std::strstr(at + n, name)) {
        const unsigned char after = static_cast<unsigned char>(at[n]);
        // A longer name that merely starts with this one does not count.
        if (!std::isalnum(after) && after != '_') return true;
    }
    return false;
}

namespace {

// Takes the first two numbers in the text, whatever words stand around them. "OpenGL ES 3.2" is
// skipped up to the 3, which atoi reads as the major number; the digits and the dot are passed
// over and the 2 becomes the minor number. A null text leaves the stored version as it was.
void ProbeVersion(const char* version) {
    GraphicsCaps& c = g_GraphicsCaps;
    bool found = false;
    if (version != nullptr) {
        const char* p = version;
        while (*p != '\0' && !std::isdigit(static_cast<unsigned char>(*p))) ++p;
        if (*p != '\0') {
            // The major number holds even when no minor follows it.
            c.major = std::atoi(p);
            while (std::isdigit(static_cast<unsigned char>(*p))) ++p;
            if (*p != '\0') ++p;  // the character after the major number
            while (*p != '\0' && !std::isdigit(static_cast<unsigned char>(*p))) ++p;
            if (*p != '\0') {
                c.minor = std::atoi(p);
                found = true;
            }
        }
    }
    if (found) {
        LogConsole.Output("OpenGL version - detected %d.%d\n", c.major, c.minor);
        return;
    }
    LogConsole.Output("OpenGL version - could not detect\n");
    if (version == nullptr) return;
    if (std::strstr(version, "OpenGL ES-CM 1.1")) c.major = 1, c.minor = 1;
    if (std::strstr(version, "OpenGL ES 2.0")) c.major = 2, c.minor = 0;
    if (std::strstr(version, "OpenGL ES 3.2")) c.major = 3, c.minor = 2;
}

}  // namespace

// Fills g_GraphicsCaps from the two texts. GL itself is called only in the anisotropy test, so a
// context is needed just when the extension text names that extension. The version is read first,
// since most rules below differ between major versions 2 and 3.
void GR_ProbeFromTexts(const char* version, const char* ext) {
    GraphicsCaps& c = g_GraphicsCaps;
    ProbeVersion(version);
    // The two flags nest: version 3.1 sets both, 2.0 sets only v2. A rule for newer contexts
    // therefore has to test v3 before v2.
    const bool v3 = c.major > 3 || (c.major == 3 && c.minor >= 0);
    const bool v2 = c.major > 2 || (c.major == 2 && c.minor >= 0);
    if (c.major >= 2 || (c.major == 1 && c.minor >= 1)) {
        c.bufferObjects = true;
        LogConsole.Output("OpenGL: VBOs supported\n");
        if (v2) {
            c.npot = true;
            LogConsole.Output("OpenGL: Non-power-of-two textures supported\n");
        }
    }
    LogConsole.Output("Extensions:\n%s\n", ext != nullptr ? ext : "");
    auto has = [ext](const char* name) { return GR_ExtensionTextContains(ext, name); };

    if (has("GL_OES_depth24")) {
        c.depth24 = true;
        LogConsole.Output("OpenGL: 24bit depth supported\n");
    }
    if (has("GL_OES_packed_depth_stencil")) {
        c.packedDepthStencil = true;
        LogConsole.Output("OpenGL: packed 24bit depth/8bit stencil supported\n");
    }
    // Min/max blending and the 8-bit stencil come with the version too, so
    // they hold without any extension text.
    if (!c.minMaxBlend) {
        if (v3) {
            c.minMaxBlend = true;
            LogConsole.Output("OpenGL: min max blending supported\n");
        } else if (has("GL_EXT_blend_minmax")) {
            c.minMaxBlend = true;
            LogConsole.Output("OpenGL: min max blending supported through extensions\n");
        }
    }
    if (has("GL_OES_stencil8") || v2) {
        c.stencil8 = true;
        LogConsole.Output("OpenGL: seperate 8bit stencil supported\n");
    }
    if (has("GL_EXT_texture_filter_anisotropic")) {
        // Takes an error left by earlier calls off GL's record, so that the check after
        // glTexParameterf answers for this trial. The extension's name alone is not enough: the
        // parameter is set on a scratch texture, and the capability counts only when GL accepts
        // it.
        glGetError();
        GLuint texture = 0;
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, 1.0f);
        if (glGetError() == GL_NO_ERROR) {
            c.anisotropic = true;
            GLfloat maxAniso = 1.0f;
            glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &maxAniso);
            c.maxAniso = static_cast<int32_t>(maxAniso);
            LogConsole.Output("Anisotropic filtering supported, max aniso %d\n", c.maxAniso);
        }
        // The scratch texture is unbound and deleted whether or not the trial succeeded, which
        // leaves texture 0 bound on the active unit.
        glBindTexture(GL_TEXTURE_2D, 0);
        glDeleteTextures(1, &texture);
    }
    if (has("GL_OES_texture_npot")) {
        c.npot = true;
        LogConsole.Output("OpenGL: Non-power-of-two textures supported (through extension)\n");
    }

    // Surface formats.
    if (v3) {
        // Version 3 has the one- and two-channel byte formats and the sized internal formats in
        // its core, so no extension is asked for. On version 2 the byte formats need
        // GL_EXT_texture_rg and the sized flags stay off.
        c.int8_12 = true;
        c.sizedHalfFloat = c.sizedFloat = c.sizedInt8 = true;
        LogConsole.Output("OpenGL: 1 and 2 channel integer surface formats supported\n");
    } else {
        c.sizedHalfFloat = c.sizedFloat = false;
        if (has("GL_EXT_texture_rg")) {
            c.int8_12 = true;
            c.sizedInt8 = false;
            LogConsole.Output("OpenGL: 1 and 2 channel integer surface formats supported (through extension)\n");
        } else {
            c.int8_12 = c.sizedInt8 = false;
        }
    }
    // Without an extension text the half-float, float, derivative and ASTC flags keep the values
    // they had; what the version alone decides is settled above.
    if (ext == nullptr) return;
    // On version 3 this one extension grants all the half-float targets. On version 2 the textures
    // and their linear filtering are extensions too and must both be listed, and the one- and
    // two-channel formats need GL_EXT_texture_rg on top.
    if (has("GL_EXT_color_buffer_half_float")) {
        if (v3) {
            c.halfFloat4 = c.halfFloat12 = true;
            LogConsole.Output("OpenGL: 4 channel half-float surface formats supported\n");
            LogConsole.Output("OpenGL: 1 and 2 channel half-float surface formats supported\n");
        } else if (has("GL_OES_texture_half_float") && has("GL_OES_texture_half_float_linear")) {
            c.halfFloat4 = true;
            LogConsole.Output("OpenGL: 4 channel half-float surface formats supported (through extensions)\n");
            if (has("GL_EXT_texture_rg")) {
                c.halfFloat12 = true;
                LogConsole.Output(
                    "OpenGL: 1 and 2 channel half-float surface formats supported (through extension)\n");
            } else {
                c.halfFloat12 = false;
            }
        }
    }
    // Version 3 has float textures in its core, so only filtering and blending them must be
    // listed; version 2 must list the textures as well. When something is missing on version 3,
    // clearing float4 is enough to turn down both SURFACE_R32FLOAT and SURFACE_RGBA32FLOAT, as
    // GR_IsSurfaceFormatSupported asks for it in both cases.
    auto floatRule = [&]() {
        const bool all = v3 ? has("GL_OES_texture_float_linear") && has("GL_EXT_float_blend")
                            : has("GL_OES_texture_float") && has("GL_OES_texture_float_linear") &&
                                  has("GL_EXT_float_blend");
        if (all) {
            c.float4 = c.float12 = true;
            LogConsole.Output("OpenGL: 4 channel float surface formats supported (through extensions)\n");
            LogConsole.Output("OpenGL: 1 and 2 channel float surface formats supported (through extensions)\n");
        } else if (v3) {
            c.float4 = false;
        }
    };
    if (has("GL_EXT_color_buffer_float")) {
        floatRule();
    } else if (has("GL_WEBGL_color_buffer_float")) {
        if (v3) {
            floatRule();
        } else if (has("GL_OES_texture_float") && has("GL_OES_texture_float_linear") && has("GL_EXT_float_blend")) {
            c.float4 = true;
            c.float12 = false;
            LogConsole.Output("OpenGL: 4 channel float surface formats supported (through extensions)\n");
        }
    }
    if (has("GL_OES_standard_derivatives")) c.standardDerivatives = true;
    c.astc = has("GL_KHR_texture_compression_astc_ldr");
}

void GR_ProbeCapabilities() {
    GraphicsCaps& c = g_GraphicsCaps;
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    LogConsole.Output("OpenGL: version string %s\n", version ? version : "");
    // The stored text is a copy owned by the capabilities, so the one from an earlier probe is
    // freed before the pointer is replaced. The null stays when the driver gives no text.
    MemoryManager::Free(c.glslVersion);
    c.glslVersion = nullptr;
    const char* vendor = reinterpret_cast<const char*>(glGetString(GL_VENDOR));
    LogConsole.Output("OpenGL: vendor string %s\n", vendor ? vendor : "");
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    // A query that yields nothing leaves the earlier limit in place instead of a size of 0.
    if (maxSize > 0) c.maxTextureSize = maxSize;
    const char* glsl = reinterpret_cast<const char*>(glGetString(GL_SHADING_LANGUAGE_VERSION));
    if (glsl == nullptr) {
        LogConsole.Output("Error finding GLSL version, using 0\n");
    } else {
        c.glslVersion = MemoryManager::StrDup(glsl);
        LogConsole.Output("OpenGL GLSL: version string %s\n", glsl);
    }
    const std::string extensions = GR_GetExtensionsText();
    // An empty extension text is passed as null, which makes GR_ProbeFromTexts stop after the
    // rules that the version decides.
    GR_ProbeFromTexts(version, extensions.empty() ? nullptr : extensions.c_str());
}

std::string GR_GetExtensionsText() {
    // A GLES 3 context lists its extensions one by one; they are read as one
    // space-separated text, as GL_EXTENSIONS gives it elsewhere.
    std::string extensions;
    GLint count = 0;
    glGetIntegerv(GL_NUM_EXTENSIONS, &count);
    for (GLint i = 0; i < count; ++i) {
        const char* name = reinterpret_cast<const char*>(glGetStringi(GL_EXTENSIONS, static_cast<GLuint>(i)));
        if (name == nullptr) continue;
        if (!extensions.empty()) extensions += ' ';
        extensions += name;
    }
    // glGetIntegerv leaves count at 0 on a context that does not know GL_NUM_EXTENSIONS, so the
    // loop adds nothing and the single text is read here. The result is empty when neither way
    // gives a name.
    if (extensions.empty()) {
        if (const char* text = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS))) extensions = text;
    }
    return extensions;
}

// ---------------------------------------------------------------------------
// Frames.

bool Start_Frame() {
    ProfileScope profile(kProfStartFrame);
    GraphicsDevice& d = g_Graphics;
    if (!d.ready) return false;
    // Only the first call since the last End_Frame opens a frame. Further calls within it change
    // nothing and still return true.
    if (d.inFrame == 0) {
        d.inFrame = 1;
        DebugOverlay_BeginFrame();
        FrameFlipped = false;
        Graphics::RebindCurrentStage();
    }
    return true;
}

// With present false the frame is closed but FrameFlipped stays as it is. A call with no frame
// open skips the closing work, yet still runs the hook and the present step.
bool End_Frame(bool present) {
    ProfileScope profile(kProfEndFrame);
    GraphicsDevice& d = g_Graphics;
    if (!d.ready) return false;
    if (d.inFrame != 0) {
        DebugOverlay_EndFrame();
        // Vertices still waiting are drawn before the batch is reset and the active stage changes.
        VertexBatch_Flush();
        VertexBatch_Reset();
        Graphics::SetActiveStage(0);
        d.inFrame = 0;
    }
    if (g_KeptPixelsHooks.endFrame) g_KeptPixelsHooks.endFrame();
    if (present) {
        // The present time covers the present step only, not the frame's end above.
        const int64_t start = Timing_Time();
        FrameFlipped = true;
        d.presentTime = Timing_Time() - start;
    }
    return true;
}

// ---------------------------------------------------------------------------
// Viewport.

namespace {
// Engine rectangles have their origin top-left; GL's is bottom-left on the
// back buffer. Render targets are drawn unflipped.
int32_t ConvertY(int32_t y, int32_t h) { return g_Graphics.verticalFlip == 1 ? Window_GetHeight() - y - h : y; }
}  // namespace

void GR_SetViewport(int32_t x, int32_t y, int32_t w, int32_t h) {
    GraphicsDevice& d = g_Graphics;
    if (!d.ready) return;
    // The batch may hold vertices meant for the old viewport; they have to be drawn before it
    // changes.
    VertexBatch_Flush();
    d.viewportX = x;
    d.viewportY = y;
    d.viewportWidth = w;
    d.viewportHeight = h;
    // With the flip on and a window 720 high, a rectangle 100 high at y 20 lands at GL row 720 -
    // 20 - 100 = 600. The device record above keeps the unconverted numbers, which GR_GetViewport
    // returns and GR_Clear compares.
    const int32_t gy = ConvertY(y, h);
    glViewport(x, gy, w, h);
    // glClear ignores the viewport and obeys the scissor box, so both get the same rectangle.
    // QuadCoversViewport and TargetTakesWholeCopy also rely on the two being equal and refuse
    // their shortcuts when they differ.
    glScissor(x, gy, w, h);
    glEnable(GL_SCISSOR_TEST);
}

void GR_GetViewport(int32_t* x, int32_t* y, int32_t* w, int32_t* h) {
    const GraphicsDevice& d = g_Graphics;
    if (x) *x = d.viewportX;
    if (y) *y = d.viewportY;
    if (w) *w = d.viewportWidth;
    if (h) *h = d.viewportHeight;
}

// Leaves the viewport alone. While the box differs from it, the cover and whole-copy tests further
// down say no, until GR_SetViewport makes the two equal again.
void GR_SetScissor(int32_t x, int32_t y, int32_t w, int32_t h) {
    if (!g_Graphics.ready) return;
    glScissor(x, ConvertY(y, h), w, h);
    glEnable(GL_SCISSOR_TEST);
}

void GR_SetBackBufferSize(int32_t w, int32_t h) {
    GraphicsDevice& d = g_Graphics;
    if (w > DisplayWidth) w = DisplayWidth;
    if (h > DisplayHeight) h = DisplayHeight;
    // Compared after the clamping: asking for 3000 x 2000 when a 1920 x 1080 display is already
    // filled changes nothing.
    if (w == d.backBufferWidth && h == d.backBufferHeight) return;
    d.backBufferWidth = w;
    d.backBufferHeight = h;
    // Before start-up there is no GL to set a viewport on; the size is still recorded and the 2-D
    // view set.
    if (d.ready) {
        VertexBatch_Flush();
        GR_SetViewport(0, 0, w, h);
    }
    GR_SetView2D(0.0f, 0.0f, static_cast<float>(w), static_cast<float>(h), 0.0f);
}

void GR_GetBackBufferSize(int32_t* w, int32_t* h) {
    if (w) *w = g_Graphics.backBufferWidth;
    if (h) *h = g_Graphics.backBufferHeight;
}

// ---------------------------------------------------------------------------
// Clears.

namespace {

// Clears by drawing a rectangle over the viewport. It borrows the matrices, render states and
// shader, and hands all of them back at the end, so the caller's next draw finds what it had set.
void QuadClear(uint32_t colour, uint32_t flags, float depth) {
    Matrix world, view, projection;
    GR_GetMatrix(MATRIX_WORLD, &world);
    GR_GetMatrix(MATRIX_VIEW, &view);
    GR_GetMatrix(MATRIX_PROJECTION, &projection);
    g_RenderStates.SaveState();
    const int32_t shader = Shader_GetCurrent();
    Shader_SetCurrent(-1);

    RenderStateManager& rs = g_RenderStates;
    rs.SetRenderState(RS_ZTESTENABLE, 0);
    rs.SetRenderState(RS_BLENDENABLE, 0);
    rs.SetRenderState(RS_ALPHATESTENABLE, 0);
    rs.SetRenderState(RS_LIGHTING, 0);
    rs.SetRenderState(RS_CULLMODE, 0);
    // Without flag 1 every channel is masked, so the rectangle is drawn but leaves the colours as
    // they are.
    rs.SetRenderState(RS_COLORWRITEENABLE, (flags & 1) != 0 ? 15 : 0);
    rs.SetRenderState(RS_ZWRITEENABLE, (flags & 2) != 0 ? 1 : 0);
    Matrix identity;
    Matrix_Identity(&identity);
    GR_SetMatrices(&identity, &identity, &identity);

    auto* v = static_cast<Vertex16*>(VertexBatch_Alloc(PRIM_TRIANGLESTRIP, nullptr, kLayoutColour, 4));
    // Under identity matrices these are clip coordinates, so -1 to 1 spans the viewport in both
    // directions. The order is that of a strip: both left corners, then both right ones, giving
    // two triangles that share the diagonal.
    const float corners[4][2] = {{-1.0f, -1.0f}, {-1.0f, 1.0f}, {1.0f, -1.0f}, {1.0f, 1.0f}};
    for (int i = 0; i < 4; ++i) v[i] = {corners[i][0], corners[i][1], depth, colour};
    // Has to come before the states, matrices and shader go back, or the rectangle would be drawn
    // with the caller's.
    VertexBatch_Flush();

    rs.RestoreState(false);
    GR_SetMatrices(&world, &view, &projection);
    Shader_SetCurrent(shader);
}

}  // namespace

namespace {

// A clear of the whole window not made yet: kept until the window is next
// drawn into, read, resized or shown (the game's draws into its surfaces in
// between leave it waiting), so that a copy over all of it coming first (the
// game's view, each frame) makes the clear's colour needless. Only the
// window: no texture of it can be sampled or uploaded into.
struct PendingClear {
    // The GL buffer bits still to be cleared. 0 means that nothing waits, and the colour and
    // stencil values count only while their bit is set here.
    GLbitfield mask = 0;
    GLuint framebuffer = 0;
    GLfloat colour[4] = {};
    // No depth value is stored beside it, since both places that use glClear on depth clear it to
    // 1.0.
    GLint stencil = 0;
};
PendingClear s_pendingClear;

// Whether the current target is the window and a clear with the scissor
// off would change all of it and nothing else.
bool ClearMayWait() { return Graphics::CurrentRenderTarget().texture == nullptr; }

void PendClear(GLbitfield mask, const GLfloat colour[4], GLint stencil) {
    PendingClear& p = s_pendingClear;
    const GLuint framebuffer = Graphics::CurrentFramebuffer();
    // The record holds one framebuffer, so a clear waiting for another one must be dealt with
    // before its fields are overwritten. Within one framebuffer the clears merge: a colour clear
    // after a depth and stencil clear leaves all three bits set, with the new colour and the
    // earlier stencil value.
    if (p.mask != 0 && p.framebuffer != framebuffer) GR_ResolvePendingClear();
    // A later clear of a buffer replaces an earlier one's; the rest stay.
    p.framebuffer = framebuffer;
    p.mask |= mask;
    if ((mask & GL_COLOR_BUFFER_BIT) != 0)
        for (int i = 0; i < 4; ++i) p.colour[i] = colour[i];
    if ((mask & GL_STENCIL_BUFFER_BIT) != 0) p.stencil = stencil;
}

}  // namespace

// Makes the waiting clear, or just the buffers named in needed. With colour and depth waiting and
// only colour needed, the colour is cleared and the depth bit stays for later. With onlyWhenBound
// set, a clear for a framebuffer that is not the current draw target goes on waiting.
void GR_ResolvePendingClear(bool onlyWhenBound, uint32_t needed) {
    PendingClear& p = s_pendingClear;
    if ((p.mask & needed) == 0) return;
    GLint bound = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &bound);
    if (onlyWhenBound && static_cast<GLuint>(bound) != p.framebuffer) return;
    const GLbitfield mask = p.mask & static_cast<GLbitfield>(needed);
    p.mask &= ~mask;
    // Made under the state the clear had; GL's state put back after it.
    GLint stencilMask = 0, clearStencil = 0;
    GLboolean colourMask[4], depthMask = GL_TRUE;
    GLfloat clearColour[4], clearDepth = 1.0f;
    // The old values are read from GL itself and written back to it directly. The state manager is
    // not told about any of this, so GL must end up exactly as it was found, or the manager's
    // record would no longer match it.
    glGetBooleanv(GL_COLOR_WRITEMASK, colourMask);
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthMask);
    glGetIntegerv(GL_STENCIL_WRITEMASK, &stencilMask);
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clearColour);
    glGetFloatv(GL_DEPTH_CLEAR_VALUE, &clearDepth);
    glGetIntegerv(GL_STENCIL_CLEAR_VALUE, &clearStencil);
    const bool scissor = glIsEnabled(GL_SCISSOR_TEST) == GL_TRUE;
    if (static_cast<GLuint>(bound) != p.framebuffer) glBindFramebuffer(GL_DRAW_FRAMEBUFFER, p.framebuffer);
    // glClear obeys the write masks of colour, depth and stencil as well as the scissor box. All
    // four are opened, because masks set after the clear was asked for would otherwise hold part
    // of it back.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    glStencilMask(0xFFFFFFFFu);
    glDisable(GL_SCISSOR_TEST);
    glClearColor(p.colour[0], p.colour[1], p.colour[2], p.colour[3]);
    glClearDepthf(1.0f);
    glClearStencil(p.stencil);
    glClear(mask);
    glClearColor(clearColour[0], clearColour[1], clearColour[2], clearColour[3]);
    glClearDepthf(clearDepth);
    glClearStencil(clearStencil);
    if (scissor) glEnable(GL_SCISSOR_TEST);
    glStencilMask(static_cast<GLuint>(stencilMask));
    glDepthMask(depthMask);
    glColorMask(colourMask[0], colourMask[1], colourMask[2], colourMask[3]);
    if (static_cast<GLuint>(bound) != p.framebuffer) glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(bound));
}

// Forgets the given buffers without clearing them. This is right only when the caller itself gives
// a value to all the pixels whose old content still matters, as the two cover copies below do.
// Clears waiting for another framebuffer are untouched.
void GR_DropPendingClear(uint32_t framebuffer, uint32_t mask) {
    if (s_pendingClear.framebuffer == framebuffer) s_pendingClear.mask &= ~static_cast<GLbitfield>(mask);
}

// The colour has red in its lowest byte and alpha in its highest, so 0xFF0000FF is opaque red.
// Flag 1 clears the colour, flag 2 depth and stencil together. The whole window is only noted as
// waiting, any other whole target is cleared at once with the scissor off, and a smaller viewport
// is cleared inside the scissor box.
void GR_Clear(uint32_t colour, int32_t stencil, uint32_t flags, float depth) {
    GraphicsDevice& d = g_Graphics;
    if (flags == 0 || !d.ready) return;
    VertexBatch_Flush();
    Graphics::CountTargetWrite();
    if (d.quadClear) return QuadClear(colour, flags, depth);

    RenderStateManager& rs = g_RenderStates;
    // A glClear writes only what the masks let through, so the write states are opened for it and
    // restored at the end.
    rs.SaveState();
    rs.SetRenderState(RS_COLORWRITEENABLE, 15);
    rs.SetRenderState(RS_BLENDENABLE, 0);
    rs.SetRenderState(RS_STENCILWRITEMASK, 0xFFFFFFFFu);
    rs.SetRenderState(RS_ZWRITEENABLE, 1);
    rs.SetRenderState(RS_STENCILENABLE, 1);
    GLbitfield mask = 0;
    const GLfloat rgba[4] = {static_cast<float>(colour & 0xFF) / 255.0f, static_cast<float>(colour >> 8 & 0xFF) / 255.0f,
                             static_cast<float>(colour >> 16 & 0xFF) / 255.0f, static_cast<float>(colour >> 24) / 255.0f};
    if ((flags & 1) != 0) {
        glClearColor(rgba[0], rgba[1], rgba[2], rgba[3]);
        mask |= GL_COLOR_BUFFER_BIT;
    }
    if ((flags & 2) != 0) {
        glClearDepthf(1.0f);
        glClearStencil(stencil);
        mask |= GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT;
    }
    // Sends the states set above to GL. Without it the glClear below could still run under the
    // caller's masks.
    rs.Flush();
    DebugOverlay_PushTimer(kBarClear, "Clear");
    // A viewport with its sides swapped counts as full too: for a 1920 x 1080 target, 1080 x 1920
    // passes because its height matches the target's width and its width the target's height.
    const bool full = d.viewportX == 0 && d.viewportY == 0 &&
                      (d.viewportWidth == d.fullTargetWidth || d.viewportHeight == d.fullTargetWidth) &&
                      (d.viewportHeight == d.fullTargetHeight || d.viewportWidth == d.fullTargetHeight);
    if (full && ClearMayWait()) {
        PendClear(mask, rgba, stencil);
    } else if (full) {
        // A clear still waiting for this framebuffer is older than this one. Made later, it would
        // wipe out the newer result.
        GR_ResolvePendingClear(true);
        glDisable(GL_SCISSOR_TEST);
        glClear(mask);
        glEnable(GL_SCISSOR_TEST);
    }
    if (full) {
        // The whole target at full alpha: it stays opaque while the draws
        // into it keep every alpha full.
        if ((flags & 1) != 0 && (colour >> 24) == 0xFF) Graphics::MarkTargetOpaque();
    } else {
        GR_ResolvePendingClear(true);
        glClear(mask);
    }
    DebugOverlay_PopTimer();
    rs.RestoreState(false);
}

namespace {

// Whether the quad x0,y0 to x1,y1 at depth z covers the viewport under the
// current matrices, the scissor box on and no smaller than the viewport
// (viewport[] gets the viewport): the projection affine and unturned, so the
// quad stays an axis-aligned rectangle, every corner inside the depth range
// and every pixel centre of the viewport inside the rectangle.
bool QuadCoversViewport(float x0, float y0, float x1, float y1, float z, GLint viewport[4]) {
    // The viewport is written for the caller even when the answer is no, except that the callers
    // then do not use it.
    GLint scissor[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    glGetIntegerv(GL_SCISSOR_BOX, scissor);
    if (glIsEnabled(GL_SCISSOR_TEST) != GL_TRUE || viewport[2] <= 0 || viewport[3] <= 0) return false;
    for (int i = 0; i < 4; ++i)
        if (viewport[i] != scissor[i]) return false;
    const float* m = g_Matrices[MATRIX_WORLD_VIEW_PROJECTION].m;
    // Elements 3, 7, 11 and 15 make the clip w: with 0, 0, 0 and 1 it is exactly 1 and no divide
    // is needed. Elements 1 and 4 carry x into y and y into x, so both must be 0 for an unturned
    // rectangle.
    if (m[3] != 0.0f || m[7] != 0.0f || m[11] != 0.0f || m[15] != 1.0f || m[1] != 0.0f || m[4] != 0.0f) return false;
    float left = 1e30f, right = -1e30f, bottom = 1e30f, top = -1e30f;
    for (const float x : {x0, x1})
        for (const float y : {y0, y1}) {
            const float nz = m[2] * x + m[6] * y + m[10] * z + m[14];
            // Written as a negated range test so that a NaN depth is refused as well.
            if (!(nz >= -1.0f && nz <= 1.0f)) return false;
            // Clip -1 to 1 becomes 0 to the viewport's width. At width 1280, clip x -1 gives 0 and
            // clip x 1 gives (1 + 1) x 0.5 x 1280 = 1280. The viewport's own offset is left out,
            // as the comparison below is relative to it.
            const float px = (m[0] * x + m[8] * z + m[12] + 1.0f) * 0.5f * static_cast<float>(viewport[2]);
            const float py = (m[5] * y + m[9] * z + m[13] + 1.0f) * 0.5f * static_cast<float>(viewport[3]);
            left = std::min(left, px);
            right = std::max(right, px);
            bottom = std::min(bottom, py);
            top = std::max(top, py);
        }
    // The outermost pixel centres lie half a pixel inside the edge, so a rectangle that starts at
    // 0.25 still covers the centre at 0.5. The quarter pixel absorbs rounding in the matrix.
    const float margin = 0.25f;
    return left <= margin && bottom <= margin && right >= static_cast<float>(viewport[2]) - margin &&
           top >= static_cast<float>(viewport[3]) - margin;
}

}  // namespace

// Puts a clear to transparent black in the place of a draw whose texture Graphics::TargetIsBlank
// accepts, provided the quad covers the whole viewport. False means that no clear was made or
// noted, though the batch may have been flushed.
bool GR_ClearForBlankCover(GPUTexture* texture, float x0, float y0, float x1, float y1, float z) {
    if (!g_Graphics.ready) return false;
    // Draws already batched come before this quad. Left waiting, they would land on top of the
    // clear.
    VertexBatch_Flush();
    if (!Graphics::TargetIsBlank(texture)) return false;
    GLint viewport[4];
    if (!QuadCoversViewport(x0, y0, x1, y1, z, viewport)) return false;
    const GraphicsDevice& d = g_Graphics;
    if (ClearMayWait() && viewport[0] == 0 && viewport[1] == 0 && viewport[2] == d.fullTargetWidth &&
        viewport[3] == d.fullTargetHeight) {
        // The scissor box is the whole window: the same as a clear without it.
        const GLfloat clear[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        PendClear(GL_COLOR_BUFFER_BIT, clear, 0);
    } else {
        // QuadCoversViewport has found the scissor test on and its box equal to the viewport, so
        // this glClear reaches the viewport and nothing beyond it.
        GR_ResolvePendingClear(true);
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    Graphics::CountTargetWrite();
    return true;
}

// Only answers a question and draws nothing. Depth, stencil, culling and the alpha test could each
// drop pixels, so all must be off. Blending is not looked at: true means that every pixel is
// written, not that its old colour is gone.
bool GR_QuadWritesWholeTarget(float x0, float y0, float x1, float y1, float z) {
    if (!g_Graphics.ready) return false;
    const RenderStateManager& s = g_RenderStates;
    if ((s.GetRenderState(RS_COLORWRITEENABLE) & 15u) != 15u || s.GetRenderState(RS_ZTESTENABLE) != 0 ||
        s.GetRenderState(RS_STENCILENABLE) != 0 || s.GetRenderState(RS_CULLMODE) != 0 ||
        s.GetRenderState(RS_ALPHATESTENABLE) != 0)
        return false;
    const RenderTargetEntry& entry = Graphics::CurrentRenderTarget();
    GLint viewport[4];
    // A null texture is the window, which gets false. QuadCoversViewport fills the viewport array,
    // so it has to stand before the comparisons that read it.
    return entry.texture != nullptr && QuadCoversViewport(x0, y0, x1, y1, z, viewport) && viewport[0] == 0 &&
           viewport[1] == 0 && viewport[2] == entry.width && viewport[3] == entry.height;
}

// At source alpha 0 the accepted factors turn blending into source x 0 + destination x 1. A
// destination of 0.6 under BLEND_INVSRCALPHA gives (1 - 0) x 0.6 = 0.6, unchanged. The depth and
// stencil tests must be off because those buffers can change whatever the alpha is.
bool GR_ZeroAlphaLeavesPixels(bool applied) {
    const RenderStateManager& s = g_RenderStates;
    const auto state = [&](int32_t id) { return applied ? s.GetAppliedRenderState(id) : s.GetRenderState(id); };
    if (state(RS_BLENDENABLE) == 0 || state(RS_ZTESTENABLE) != 0 || state(RS_STENCILENABLE) != 0 ||
        state(RS_BLENDEQUATION) != 0 || state(RS_BLENDEQUATIONALPHA) != 0)
        return false;
    for (const int32_t id : {RS_SRCBLEND, RS_SRCBLENDALPHA}) {
        const uint32_t f = state(id);
        if (f != BLEND_SRCALPHA && f != BLEND_ZERO) return false;
    }
    for (const int32_t id : {RS_DESTBLEND, RS_DESTBLENDALPHA}) {
        const uint32_t f = state(id);
        if (f != BLEND_INVSRCALPHA && f != BLEND_ONE) return false;
    }
    return true;
}

// Limits drawing to the bounding box of a rectangle given in world coordinates. Turned rectangles
// work too, since the smallest and largest of the four projected corners are taken. The old box
// goes into saved, which is written only when the result is true, and GR_RestoreScissor puts it
// back.
bool GR_NarrowScissor(float x0, float y0, float x1, float y1, int32_t saved[5]) {
    if (!g_Graphics.ready) return false;
    const float* m = g_Matrices[MATRIX_WORLD_VIEW_PROJECTION].m;
    if (m[3] != 0.0f || m[7] != 0.0f || m[11] != 0.0f || m[15] != 1.0f) return false;
    GLint viewport[4], box[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    glGetIntegerv(GL_SCISSOR_BOX, box);
    const bool on = glIsEnabled(GL_SCISSOR_TEST) == GL_TRUE;
    // The rectangle's corners in window pixels (GL's origin, bottom left).
    float left = 1e30f, right = -1e30f, bottom = 1e30f, top = -1e30f;
    for (const float x : {x0, x1})
        for (const float y : {y0, y1}) {
            const float px = (m[0] * x + m[4] * y + m[8] * GR_Depth + m[12] + 1.0f) * 0.5f * static_cast<float>(viewport[2]);
            const float py = (m[1] * x + m[5] * y + m[9] * GR_Depth + m[13] + 1.0f) * 0.5f * static_cast<float>(viewport[3]);
            left = std::min(left, px);
            right = std::max(right, px);
            bottom = std::min(bottom, py);
            top = std::max(top, py);
        }
    if (!(std::isfinite(left) && std::isfinite(right) && std::isfinite(bottom) && std::isfinite(top))) return false;
    // Converting a float beyond the integer range is undefined, so huge values are cut first.
    // 1.0e8 still leaves room to add the viewport's offset and the extra pixel without overflow.
    const auto clampToInt = [](float v) { return static_cast<GLint>(std::clamp(v, -1.0e8f, 1.0e8f)); };
    // Rounded outwards with one pixel more on each side, so that rounding cannot cut off a drawn
    // pixel. Edges at 10.3 and 20.6 in a viewport starting at 0 give 10 - 1 = 9 and 21 + 1 = 22.
    GLint l = viewport[0] + clampToInt(std::floor(left)) - 1, b = viewport[1] + clampToInt(std::floor(bottom)) - 1;
    GLint r = viewport[0] + clampToInt(std::ceil(right)) + 1, t = viewport[1] + clampToInt(std::ceil(top)) + 1;
    // Inside the box the draws had: the scissor's, else the viewport's.
    const GLint* within = on ? box : viewport;
    l = std::max(l, within[0]);
    b = std::max(b, within[1]);
    r = std::min(r, within[0] + within[2]);
    t = std::min(t, within[1] + within[3]);
    // The waiting vertices belong to the old box and are drawn before the new one takes effect.
    VertexBatch_Flush();
    for (int i = 0; i < 4; ++i) saved[i] = box[i];
    saved[4] = on ? 1 : 0;
    // A rectangle outside the box would give a negative size, which glScissor rejects as an error.
    // Size 0 is valid and lets nothing be drawn.
    glScissor(l, b, std::max(0, r - l), std::max(0, t - b));
    glEnable(GL_SCISSOR_TEST);
    return true;
}

// Flushes first, so that what was batched under the narrowed box is still clipped by it. The
// functions that fill saved also turn the test on, so only a test that was off needs switching
// back.
void GR_RestoreScissor(const int32_t saved[5]) {
    VertexBatch_Flush();
    glScissor(saved[0], saved[1], saved[2], saved[3]);
    if (saved[4] == 0) glDisable(GL_SCISSOR_TEST);
}

// The counterpart of GR_NarrowScissor, rounding inwards to pixels that lie well inside the
// rectangle. Edges at 10.3 and 20.6 give 11 + 1 = 12 and 20 - 1 = 19, a width of 7. The result is
// a position and a size, and rect is left alone when the answer is false.
bool GR_InnerPixelRect(float x0, float y0, float x1, float y1, int32_t rect[4]) {
    if (!g_Graphics.ready) return false;
    const float* m = g_Matrices[MATRIX_WORLD_VIEW_PROJECTION].m;
    // A turned rectangle is refused: its bounding box has corners that lie outside it, so the
    // result would not be an inner one.
    if (m[1] != 0.0f || m[4] != 0.0f || m[3] != 0.0f || m[7] != 0.0f || m[11] != 0.0f || m[15] != 1.0f)
        return false;
    // Window pixels, GL's origin at the bottom left.
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    const double ax = (static_cast<double>(m[0]) * x0 + m[8] * GR_Depth + m[12] + 1.0) * 0.5 * viewport[2];
    const double bx = (static_cast<double>(m[0]) * x1 + m[8] * GR_Depth + m[12] + 1.0) * 0.5 * viewport[2];
    const double ay = (static_cast<double>(m[5]) * y0 + m[9] * GR_Depth + m[13] + 1.0) * 0.5 * viewport[3];
    const double by = (static_cast<double>(m[5]) * y1 + m[9] * GR_Depth + m[13] + 1.0) * 0.5 * viewport[3];
    if (!(std::isfinite(ax) && std::isfinite(bx) && std::isfinite(ay) && std::isfinite(by))) return false;
    const auto clampToInt = [](double v) { return static_cast<GLint>(std::clamp(v, -1.0e8, 1.0e8)); };
    // The smaller of the two edges is taken as the left one, so a mirrored rectangle with x0
    // beyond x1 gives the same pixels.
    const GLint l = viewport[0] + clampToInt(std::ceil(std::min(ax, bx))) + 1;
    const GLint r = viewport[0] + clampToInt(std::floor(std::max(ax, bx))) - 1;
    const GLint b = viewport[1] + clampToInt(std::ceil(std::min(ay, by))) + 1;
    const GLint t = viewport[1] + clampToInt(std::floor(std::max(ay, by))) - 1;
    if (r <= l || t <= b) return false;
    rect[0] = l;
    rect[1] = b;
    rect[2] = r - l;
    rect[3] = t - b;
    return true;
}

// Cuts the area open to drawing, less the hole, into at most four rectangles that do not overlap.
// For a box of 100 x 80 at 0, 0 and a hole of 40 x 30 at 30, 20 they are 100 x 20 below, 100 x 30
// above, 30 x 30 to the left and 30 x 30 to the right: 6800 pixels, which is 8000 less the hole's
// 1200.
void GR_PartsOutside(const int32_t hole[4], GR_OutsideParts* out) {
    GLint viewport[4], box[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    glGetIntegerv(GL_SCISSOR_BOX, box);
    const bool on = glIsEnabled(GL_SCISSOR_TEST) == GL_TRUE;
    for (int i = 0; i < 4; ++i) out->saved[i] = box[i];
    out->saved[4] = on ? 1 : 0;
    const GLint* within = on ? box : viewport;
    const int32_t l = within[0], b = within[1], r = within[0] + within[2], t = within[1] + within[3];
    // The hole inside the box; an empty one leaves the whole box.
    const int32_t hl = std::clamp(hole[0], l, r), hr = std::clamp(hole[0] + hole[2], l, r);
    const int32_t hb = std::clamp(hole[1], b, t), ht = std::clamp(hole[1] + hole[3], b, t);
    out->count = 0;
    const auto add = [out](int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
        // An empty strip is not stored, so a hole touching the left edge yields no left part and
        // count is smaller.
        if (x1 <= x0 || y1 <= y0) return;
        int32_t* p = out->parts[out->count++];
        p[0] = x0;
        p[1] = y0;
        p[2] = x1 - x0;
        p[3] = y1 - y0;
    };
    if (hr <= hl || ht <= hb) {
        add(l, b, r, t);
        return;
    }
    // The strips below and above take the full width; the side ones span only the hole's rows.
    // Pixels in the corners thus belong to one part and are not drawn twice, which blending would
    // show.
    add(l, b, r, hb);
    add(l, ht, r, t);
    add(l, hb, hl, ht);
    add(hr, hb, r, ht);
}

// The index must be below parts.count, as GR_PartsOutside sets no entries beyond it. The box stays
// on this part afterwards; parts.saved has the layout GR_RestoreScissor takes to undo it.
void GR_ScissorToPart(const GR_OutsideParts& parts, int32_t i) {
    VertexBatch_Flush();
    const int32_t* p = parts.parts[i];
    glScissor(p[0], p[1], p[2], p[3]);
    glEnable(GL_SCISSOR_TEST);
}

namespace {

// Whether a copy of w x h pixels over the current target gives what a draw
// over all of it would under the current state: one colour attachment, the
// given states off, every channel written, the viewport the whole target and
// the scissor box no smaller.
bool TargetTakesWholeCopy(const RenderTargetEntry& entry, int32_t w, int32_t h,
                          std::initializer_list<int32_t> statesOff) {
    // A blit writes its colour to every draw buffer, so a target with a further attachment keeps
    // its ordinary draw.
    for (const uint32_t attachment : entry.attachments)
        if (attachment != 0) return false;
    const RenderStateManager& s = g_RenderStates;
    for (const int32_t id : statesOff)
        if (s.GetRenderState(id) != 0) return false;
    // glBlitFramebuffer ignores the colour mask and the viewport. A draw that either of them would
    // limit cannot be replaced by a copy.
    if ((s.GetRenderState(RS_COLORWRITEENABLE) & 15u) != 15u) return false;
    GLint viewport[4], scissor[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    if (viewport[0] != 0 || viewport[1] != 0 || viewport[2] != w || viewport[3] != h) return false;
    if (glIsEnabled(GL_SCISSOR_TEST) == GL_TRUE) {
        glGetIntegerv(GL_SCISSOR_BOX, scissor);
        for (int i = 0; i < 4; ++i)
            if (viewport[i] != scissor[i]) return false;
    }
    return true;
}

}  // namespace

// Copies one surface over another of the same size and format in place of drawing it. The window
// is refused, having no texture, and so is a source that is itself the target, since a blit with
// overlapping areas of one buffer is undefined. When the result is false nothing has been copied.
bool GR_CopyForCover(GPUTexture* source, int32_t w, int32_t h) {
    if (!g_Graphics.ready || source == nullptr || source->framebuffer == kNoGLName || w <= 0 || h <= 0) return false;
    VertexBatch_Flush();
    const RenderTargetEntry& entry = Graphics::CurrentRenderTarget();
    const GPUTexture* target = entry.texture;
    if (target == nullptr || target == source || entry.framebuffer == kNoGLName || target->format != source->format ||
        target->width != w || target->height != h || source->width != w || source->height != h)
        return false;
    // A shader, blending, fog or lighting could give colours other than the source's, and a depth
    // write would be lost in a copy of colour alone.
    if (Shader_GetPending() != nullptr ||
        !TargetTakesWholeCopy(entry, w, h,
                              {RS_BLENDENABLE, RS_ALPHATESTENABLE, RS_FOGENABLE, RS_LIGHTING, RS_STENCILENABLE,
                               RS_ZTESTENABLE, RS_ZWRITEENABLE}))
        return false;
    g_RenderStates.Flush();
    glBindFramebuffer(GL_READ_FRAMEBUFFER, source->framebuffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, entry.framebuffer);
    glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    // Binding GL_FRAMEBUFFER sets the read and the draw side together, so the source does not stay
    // bound for reading.
    glBindFramebuffer(GL_FRAMEBUFFER, entry.framebuffer);
    Graphics::CountTargetWrite();
    return true;
}

namespace {
// Whether a copy of `source` may stand for its draw over the whole current
// target (see GR_BlitCover), and the corners in the target's pixels: the
// left and right edges on 0 and the width, the first and last rows on 0 and
// the height, either way up.
bool CoverCopyFits(const GPUTexture* source, const float corners[4], GLint at[4]) {
    // Unlike GR_CopyForCover this also takes the window as the target, but only with
    // SURFACE_RGBA8UNORM on both sides. Blending is not checked here: the two callers justify it
    // from what is known about the source's alpha.
    if (!g_Graphics.ready || source->framebuffer == kNoGLName) return false;
    const RenderTargetEntry& entry = Graphics::CurrentRenderTarget();
    const int32_t w = source->width, h = source->height;
    if (entry.texture == source || entry.framebuffer == kNoGLName || entry.width != w || entry.height != h ||
        entry.formats[0] != SURFACE_RGBA8UNORM || source->format != SURFACE_RGBA8UNORM)
        return false;
    if (!TargetTakesWholeCopy(entry, w, h,
                              {RS_ALPHATESTENABLE, RS_FOGENABLE, RS_LIGHTING, RS_STENCILENABLE, RS_ZTESTENABLE,
                               RS_CULLMODE}))
        return false;
    for (int i = 0; i < 4; ++i) {
        // A corner must lie within a thousandth of a whole pixel. 1279.9995 counts as 1280; 1279.5
        // rounds to 1280 as well but is half a pixel off and is refused, since a draw there would
        // not match the pixels one to one.
        at[i] = static_cast<GLint>(std::lround(corners[i]));
        if (!(std::fabs(corners[i] - static_cast<float>(at[i])) < 1e-3f)) return false;
    }
    // The corners are left, first row, right and last row. Upside down is accepted, mirrored left
    // to right is not.
    return at[0] == 0 && at[2] == w && ((at[1] == 0 && at[3] == h) || (at[1] == h && at[3] == 0));
}
}  // namespace

// Copies only the part of the source outside its translucent box and leaves the box to be drawn
// with blending. inner receives that box in the target's pixels as left, bottom, right and top,
// not as a size, which is the form GR_ScissorToPixels takes.
bool GR_BlitCoverAround(GPUTexture* source, const float corners[4], int32_t inner[4]) {
    GLint at[4];
    if (source == nullptr || !source->opaqueOutside || !CoverCopyFits(source, corners, at)) return false;
    const int32_t w = source->width, h = source->height;
    const int32_t* box = source->translucent;
    // The upper bound is clamped from the lower one upwards, so a box outside the source becomes
    // empty instead of turning inside out.
    const GLint x0 = std::clamp(box[0], 0, w), x1 = std::clamp(box[2], x0, w);
    const GLint y0 = std::clamp(box[1], 0, h), y1 = std::clamp(box[3], y0, h);
    // The source's rows y land on target rows y, or h - y turned over.
    const bool over = at[1] == h;
    const auto row = [&](GLint y) { return over ? h - y : y; };
    inner[0] = x0;
    inner[2] = x1;
    // Turning over swaps the ends: with a height of 720, rows 100 and 300 become 620 and 420, so
    // the smaller one has to be picked again as the bottom.
    inner[1] = std::min(row(y0), row(y1));
    inner[3] = std::max(row(y0), row(y1));
    VertexBatch_Flush();
    const RenderTargetEntry& entry = Graphics::CurrentRenderTarget();
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, entry.framebuffer);
    PendingClear& p = s_pendingClear;
    if (p.framebuffer == entry.framebuffer && (p.mask & GL_COLOR_BUFFER_BIT) != 0 && w == g_Graphics.fullTargetWidth &&
        h == g_Graphics.fullTargetHeight) {
        // A whole clear of the window still waiting: only the box's pixels,
        // which the blended draw reads, need its colour; depth and stencil
        // wait on.
        GLboolean colourMask[4];
        GLfloat clearColour[4];
        GLint scissorBox[4];
        glGetBooleanv(GL_COLOR_WRITEMASK, colourMask);
        glGetFloatv(GL_COLOR_CLEAR_VALUE, clearColour);
        glGetIntegerv(GL_SCISSOR_BOX, scissorBox);
        const bool on = glIsEnabled(GL_SCISSOR_TEST) == GL_TRUE;
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glClearColor(p.colour[0], p.colour[1], p.colour[2], p.colour[3]);
        glScissor(inner[0], inner[1], inner[2] - inner[0], inner[3] - inner[1]);
        glEnable(GL_SCISSOR_TEST);
        glClear(GL_COLOR_BUFFER_BIT);
        glScissor(scissorBox[0], scissorBox[1], scissorBox[2], scissorBox[3]);
        if (!on) glDisable(GL_SCISSOR_TEST);
        glClearColor(clearColour[0], clearColour[1], clearColour[2], clearColour[3]);
        glColorMask(colourMask[0], colourMask[1], colourMask[2], colourMask[3]);
        // The box has its clear colour now and the bands below overwrite all the rest, so nothing
        // is left for the colour clear to do.
        GR_DropPendingClear(entry.framebuffer, GL_COLOR_BUFFER_BIT);
    } else {
        GR_ResolvePendingClear(true);
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, source->framebuffer);
    // The scissor box holds the whole target (CoverCopyFits): off, the bands
    // are plain copies.
    const bool scissor = glIsEnabled(GL_SCISSOR_TEST) == GL_TRUE;
    if (scissor) glDisable(GL_SCISSOR_TEST);
    // Four strips around the box. For 1280 x 720 and a box from 100, 200 to 300, 400 they are rows
    // 0 to 200, rows 400 to 720, and between them columns 0 to 100 and 300 to 1280. When the
    // source is turned over, rows 0 to 200 go to 720 down to 520, and the reversed order makes the
    // blit mirror them.
    const GLint bands[4][4] = {{0, 0, w, y0}, {0, y1, w, h}, {0, y0, x0, y1}, {x1, y0, w, y1}};
    for (const auto& b : bands)
        if (b[2] > b[0] && b[3] > b[1])
            glBlitFramebuffer(b[0], b[1], b[2], b[3], b[0], row(b[1]), b[2], row(b[3]), GL_COLOR_BUFFER_BIT, GL_NEAREST);
    if (scissor) glEnable(GL_SCISSOR_TEST);
    glBindFramebuffer(GL_FRAMEBUFFER, entry.framebuffer);
    Graphics::CountTargetWrite();
    return true;
}

// The box is given by its corners, unlike the hole of GR_PartsOutside, which has a size. It is cut
// to what was already open to drawing, so it can only narrow that, and GR_RestoreScissor undoes it
// from saved.
void GR_ScissorToPixels(const int32_t box[4], int32_t saved[5]) {
    GLint viewport[4], scissor[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    glGetIntegerv(GL_SCISSOR_BOX, scissor);
    const bool on = glIsEnabled(GL_SCISSOR_TEST) == GL_TRUE;
    const GLint* within = on ? scissor : viewport;
    const GLint l = std::max(box[0], within[0]), b = std::max(box[1], within[1]);
    const GLint r = std::min(box[2], within[0] + within[2]), t = std::min(box[3], within[1] + within[3]);
    VertexBatch_Flush();
    for (int i = 0; i < 4; ++i) saved[i] = scissor[i];
    saved[4] = on ? 1 : 0;
    glScissor(l, b, std::max(0, r - l), std::max(0, t - b));
    glEnable(GL_SCISSOR_TEST);
}

// Replaces a draw over the whole target by one copy. That equals the draw when every source pixel
// is opaque, or when blending is off and the source's pixels would be written as they are.
bool GR_BlitCover(GPUTexture* source, const float corners[4], bool blendingOff) {
    GLint at[4];
    if (source == nullptr || (!source->opaque && !blendingOff) || !CoverCopyFits(source, corners, at)) return false;
    const RenderTargetEntry& entry = Graphics::CurrentRenderTarget();
    const int32_t w = source->width, h = source->height;
    VertexBatch_Flush();
    // Every pixel's colour is the copy's: a clear of the window's colour
    // still waiting is needless (its depth and stencil wait on).
    if (w == g_Graphics.fullTargetWidth && h == g_Graphics.fullTargetHeight)
        GR_DropPendingClear(entry.framebuffer, GL_COLOR_BUFFER_BIT);
    else
        GR_ResolvePendingClear(true);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, source->framebuffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, entry.framebuffer);
    // When the picture is upside down, the target rows run from the height to 0 and the blit turns
    // it over.
    glBlitFramebuffer(0, 0, w, h, at[0], at[1], at[2], at[3], GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, entry.framebuffer);
    Graphics::CountTargetWrite();
    // With blending off the source may have translucent pixels, and then the target must not be
    // marked.
    if (source->opaque) Graphics::MarkTargetOpaque();
    return true;
}

// Copies an opaque source to a place inside a surface, not over all of it, and refuses the window.
// Blending may stay on, as opaque pixels replace what lies under them.
bool GR_BlitOpaqueInto(GPUTexture* source, const float corners[4]) {
    if (!g_Graphics.ready || source == nullptr || !source->opaque || source->framebuffer == kNoGLName ||
        source->format != SURFACE_RGBA8UNORM)
        return false;
    const RenderTargetEntry& entry = Graphics::CurrentRenderTarget();
    if (entry.texture == nullptr || entry.texture == source || entry.framebuffer == kNoGLName ||
        entry.formats[0] != SURFACE_RGBA8UNORM)
        return false;
    for (const uint32_t attachment : entry.attachments)
        if (attachment != 0) return false;
    const RenderStateManager& s = g_RenderStates;
    for (const int32_t id : {RS_ALPHATESTENABLE, RS_FOGENABLE, RS_LIGHTING, RS_STENCILENABLE, RS_ZTESTENABLE, RS_CULLMODE})
        if (s.GetRenderState(id) != 0) return false;
    if ((s.GetRenderState(RS_COLORWRITEENABLE) & 15u) != 15u) return false;
    GLint at[4];
    for (int i = 0; i < 4; ++i) {
        at[i] = static_cast<GLint>(std::lround(corners[i]));
        if (!(std::fabs(corners[i] - static_cast<float>(at[i])) < 1e-3f)) return false;
    }
    // Neither scaled nor turned over: a 64 x 32 source fits corners 10, 20, 74, 52, but with the
    // rows swapped the height comes out as -32 and the copy is refused.
    if (at[2] - at[0] != source->width || at[3] - at[1] != source->height) return false;
    // Inside the viewport and the scissor box, which clip the draw (only the
    // scissor clips a blit, and it is turned off for the copy).
    GLint viewport[4], box[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    const bool scissor = glIsEnabled(GL_SCISSOR_TEST) == GL_TRUE;
    if (scissor) glGetIntegerv(GL_SCISSOR_BOX, box);
    // The corners are the viewport's pixels: it must start at the target's.
    if (viewport[0] != 0 || viewport[1] != 0) return false;
    // With the scissor test off the viewport is simply checked twice. A source reaching past
    // either box would be clipped as a draw but copied whole by the blit.
    for (const GLint* r : {viewport, scissor ? box : viewport})
        if (at[0] < r[0] || at[1] < r[1] || at[2] > r[0] + r[2] || at[3] > r[1] + r[3]) return false;
    VertexBatch_Flush();
    GR_ResolvePendingClear(true);
    // Read before the write is counted, so it tells how the target was ahead of the copy.
    const bool targetOpaque = entry.texture->opaque;
    if (scissor) glDisable(GL_SCISSOR_TEST);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, source->framebuffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, entry.framebuffer);
    glBlitFramebuffer(0, 0, source->width, source->height, at[0], at[1], at[2], at[3], GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, entry.framebuffer);
    if (scissor) glEnable(GL_SCISSOR_TEST);
    Graphics::CountTargetWrite();
    // Opaque texels over an opaque target leave it so.
    if (targetOpaque) Graphics::MarkTargetOpaque();
    return true;
}

// An opaque texture at full alpha gives a source alpha of 1 at each pixel, which is what the test
// below starts from.
bool GR_OpaqueDrawNeedsNoBlend(const GPUTexture* texture, float alpha) {
    return texture != nullptr && texture->opaque && GR_OpaqueSourceNeedsNoBlend(alpha);
}

// Tells whether blending would give back the source unchanged, so that it could be left out. At
// source alpha 1 the sum is source x 1 + destination x (1 - 1). The negated comparison also
// refuses a NaN alpha, and a shader is refused because it may output any alpha.
bool GR_OpaqueSourceNeedsNoBlend(float alpha) {
    if (!(alpha >= 1.0f) || Shader_GetPending() != nullptr) return false;
    const RenderStateManager& s = g_RenderStates;
    if (s.GetRenderState(RS_BLENDENABLE) == 0 || s.GetRenderState(RS_ALPHATESTENABLE) != 0 ||
        s.GetRenderState(RS_FOGENABLE) != 0 || s.GetRenderState(RS_LIGHTING) != 0)
        return false;
    // Equations 1 to 4 subtract or take the minimum or maximum; the rest add.
    for (const int32_t id : {RS_BLENDEQUATION, RS_BLENDEQUATIONALPHA}) {
        const uint32_t e = s.GetRenderState(id);
        if (e >= 1 && e <= 4) return false;
    }
    for (const int32_t id : {RS_SRCBLEND, RS_SRCBLENDALPHA}) {
        const uint32_t f = s.GetRenderState(id);
        if (f != BLEND_SRCALPHA && f != BLEND_ONE) return false;
    }
    // At full source alpha the destination's colour is scaled by zero; its
    // alpha may be scaled by anything on a fixed-point target, the sum
    // clamping to the source's one (a float target keeps the sum).
    const uint32_t f = s.GetRenderState(RS_DESTBLEND);
    if (f != BLEND_INVSRCALPHA && f != BLEND_ZERO) return false;
    const uint32_t fa = s.GetRenderState(RS_DESTBLENDALPHA);
    if (fa == BLEND_INVSRCALPHA || fa == BLEND_ZERO) return true;
    // With a destination alpha factor of one, an alpha of 0.5 under an opaque pixel sums to 1 +
    // 0.5 = 1.5. An 8-bit target stores that as 1, the same as without blending, while a float
    // target would keep 1.5.
    const int32_t target = Graphics::CurrentTargetFormat();
    return target != SURFACE_R16FLOAT && target != SURFACE_R32FLOAT && target != SURFACE_RGBA16FLOAT &&
           target != SURFACE_RGBA32FLOAT;
}

// ---------------------------------------------------------------------------
// Reset and shutdown.

void GR_RestoreAfterReset() {
    Surface_FreeAll();
    GR_Clear(0, 0, 7, 1.0f);
    // Comes last, after GR_Clear, which changes and restores render states itself.
    g_RenderStates.ForceAll();
}

void GR_D3D_Finish() {
    GraphicsDevice& d = g_Graphics;
    if (d.whiteTextureId != -1) {
        Texture_Free(d.whiteTextureId);
        // Back to -1, so that a second call frees nothing and the next GR_D3D_Init makes a new
        // texture.
        d.whiteTextureId = -1;
    }
    Surface_FreeAll();
    VertexBuffer_ReleaseGPUBuffers();
    VertexBatch_ReleaseStream();
}

GR_KeptPixelsHooks g_KeptPixelsHooks;

void GR_ReleaseGLResources() {
    // The hook is optional and may be null.
    if (g_KeptPixelsHooks.freeAll) g_KeptPixelsHooks.freeAll();
    VertexBatch_ReleaseStream();
    GLProgram_ReleaseAll();
    Graphics::FreeWhiteTexture();
    Texture_FlushAll(1);
    // The table holds indices into the program list, so it is emptied before that list goes away.
    GR_ForgetBuiltinPrograms();
    GLProgram_FreeAll();
}
