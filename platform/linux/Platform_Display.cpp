// The display on SDL2 and OpenGL ES 3: the context, the engine's offscreen
// framebuffer, presentation, frame capture and the event pump.
//
// A window has two forms. The phone's: the window takes the size the game
// asks for and letterboxes the frame when resized. The desktop's: the window
// opens landscape at a size of its own and the framebuffer follows its real
// size, whatever SDL believes it to be (a resize is a new display size for
// the game). In both, F11 or Alt+Enter toggles the window between full screen
// and windowed.
//
// Sections: opening and closing; the framebuffer; presentation; capture; events.
#include "Platform_Display.h"

#include "Graphics/Graphics_Window.h"

#include "Base/Debug_Console.h"
#include "Graphics_API/CommonOpenGL/Graphics_FunctionsM.h"
#include "Graphics_API/CommonOpenGL/TexturesM.h"
#include "IO/IO_Platform.h"
#include "Platform_Input.h"
#include "Platform_NativeWindow.h"
#include "Platform_Shell.h"
#include "Platform_XErrors.h"
#include "Runner/Runner_Form.h"
#include "Base/Run_Frame.h"

#include <GLES3/gl3.h>
#include <SDL.h>
#include <png.h>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZENTRIK_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define ZENTRIK_ASAN 1
#endif
#if ZENTRIK_ASAN
#include <sanitizer/lsan_interface.h>
#endif

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct InteropTexture {
    int32_t width, height;
    GLuint texture;
};

struct DisplayState {
    bool open = false;
    bool headless = true;
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    GLuint framebuffer = 0;
    GLuint depthStencil = 0;
    std::vector<InteropTexture> textures;
    const InteropTexture* current = nullptr;
    int32_t swapInterval = -1;
    std::string captureDir;
    std::vector<std::pair<int64_t, int64_t>> captureFrames;  // inclusive ranges
    std::vector<DisplayEventHandler> handlers;
    bool desktopForm = false;
    bool resized = false;                        // the desktop window's size changed
    bool shown = false;                          // the window is on the screen (from its first frame)
    bool gone = false;                           // the window was destroyed under the game
    int windowedW = 0, windowedH = 0;            // the desktop window's size before it went full screen
    bool swallowed[SDL_NUM_SCANCODES] = {};      // key-downs the window kept: their key-ups too
};
DisplayState s_display;

// What SDL and the GL driver allocate while they start is theirs to keep for
// the life of the process; the leak checker of the sanitizer build ignores it.
struct DriverAllocations {
#if ZENTRIK_ASAN
    DriverAllocations() { __lsan_disable(); }
    ~DriverAllocations() { __lsan_enable(); }
#else
    DriverAllocations() {}  // no leak checker: nothing to switch off
#endif
};

#if ZENTRIK_ASAN
// The sanitizer runtime guesses the extent of a library's dynamic TLS block
// from the bytes in front of it; with this C library the guess reads heap
// chunk headers whenever a block lands 16 bytes into a page, and the leak
// check at exit then walks a bogus range and dies. The GL driver's libraries
// are the only ones with such blocks: leave them unrecorded.
extern "C" const char* __asan_default_options() { return "intercept_tls_get_addr=0"; }
#endif

// The desktop window's first size: 16:9 at 960 pixels high (1706 x 960),
// about the 1707 x 960 the game's start asks for (three screen pixels to a
// room unit, as on the phone), or the largest 16:9 size within nine tenths of
// the screen's usable area when that is smaller.
void DesktopWindowSize(int32_t* width, int32_t* height) {
    *width = 1707;
    *height = 960;
    SDL_Rect bounds{};
    if (SDL_GetDisplayUsableBounds(0, &bounds) != 0 || bounds.w <= 0 || bounds.h <= 0) return;
    const int32_t w = std::min(*width, bounds.w * 9 / 10), h = std::min(*height, bounds.h * 9 / 10);
    if (static_cast<int64_t>(w) * 9 <= static_cast<int64_t>(h) * 16) {
        *width = w;
        *height = w * 9 / 16;
    } else {
        *height = h;
        *width = h * 16 / 9;
    }
}

bool CreateWindowAndContext(bool headless, int32_t width, int32_t height) {
    DriverAllocations driver;
    if (headless) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");  // SIGINT and SIGTERM stay the shell's
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    // The window stays hidden until its first frame is presented, so it never
    // stands on the screen black while the driver and the launch image load.
    const Uint32 flags =
        SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN | (headless ? 0u : static_cast<Uint32>(SDL_WINDOW_RESIZABLE));
    if (!headless && s_display.desktopForm) DesktopWindowSize(&width, &height);
    s_display.window = SDL_CreateWindow("Zentrik", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, flags);
    if (s_display.window != nullptr) s_display.context = SDL_GL_CreateContext(s_display.window);
    if (s_display.context == nullptr) {
        if (s_display.window != nullptr) SDL_DestroyWindow(s_display.window);
        s_display.window = nullptr;
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    SDL_GL_MakeCurrent(s_display.window, s_display.context);
    if (!headless) XErrors_Install(s_display.window);
    if (!headless && s_display.desktopForm) SDL_SetWindowMinimumSize(s_display.window, 320, 180);
    s_display.headless = headless;
    return true;
}

// The window's title: the caption a game set, or the game's display name
// while the caption is still the runtime's own.
void ShowCaption(const char* caption) {
    SDL_SetWindowTitle(s_display.window, std::strcmp(caption, kRuntimeCaption) == 0 ? g_pDisplayName : caption);
}

}  // namespace

// ---------------------------------------------------------------------------
// Opening and closing.

bool Display_Open(bool headless, int32_t width, int32_t height) {
    if (s_display.open) return true;
    if (s_display.context != nullptr) {
        SDL_GL_DeleteContext(s_display.context);
        SDL_DestroyWindow(s_display.window);
        s_display.context = nullptr;
        s_display.window = nullptr;
    }
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    if (!headless && std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr) headless = true;
    bool ok = CreateWindowAndContext(headless, width, height);
    if (!ok && !headless) {
        LogConsole.Output("No window could be opened (%s): running headless\n", SDL_GetError());
        ok = CreateWindowAndContext(true, width, height);
    }
    if (!ok) {
        std::fprintf(stderr, "zentrik: no OpenGL ES 3 context could be created: %s\n", SDL_GetError());
        return false;
    }
    s_display.open = true;
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    if (maxSize > 0) g_GraphicsCaps.maxTextureSize = maxSize;
    glGenFramebuffers(1, &s_display.framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, s_display.framebuffer);
    g_DefaultFramebuffer = s_display.framebuffer;
    glGenRenderbuffers(1, &s_display.depthStencil);
    glBindRenderbuffer(GL_RENDERBUFFER, s_display.depthStencil);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, s_display.depthStencil);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, s_display.depthStencil);
    Display_SetupFBOTexture(width, height);
    g_PlatformSetDisplaySize = &Display_SetupFBOTexture;
    if (!s_display.headless) {
        g_PlatformSetCaption = &ShowCaption;
        // Before the runtime sets a caption the window keeps the program's name.
        if (WindowCaption[0] != '\0') ShowCaption(WindowCaption);
    }
    return true;
}

void Display_SetDesktopForm(bool on) { s_display.desktopForm = on; }
bool Display_IsDesktopForm() { return s_display.open && !s_display.headless && s_display.desktopForm; }

bool Display_TakeResize() {
    const bool resized = s_display.resized;
    s_display.resized = false;
    return resized;
}

void Display_Close() {
    if (!s_display.open) return;
    for (const InteropTexture& t : s_display.textures) glDeleteTextures(1, &t.texture);
    s_display.textures.clear();
    s_display.current = nullptr;
    glDeleteRenderbuffers(1, &s_display.depthStencil);
    glDeleteFramebuffers(1, &s_display.framebuffer);
    // The window is hidden and the context and driver kept: they last until
    // the process ends, which follows (the driver keeps process-wide state
    // that a torn-down context leaves behind).
    if (!s_display.headless && !XErrors_WindowGone()) SDL_HideWindow(s_display.window);
    s_display.shown = false;
    s_display.open = false;
    g_PlatformSetDisplaySize = nullptr;
    g_PlatformSetCaption = nullptr;
    g_Graphics.ready = false;
}

bool Display_IsOpen() { return s_display.open; }
bool Display_IsHeadless() { return s_display.headless; }
SDL_Window* Display_Window() { return s_display.window; }

// ---------------------------------------------------------------------------
// The framebuffer.

void Display_SetupFBOTexture(int32_t width, int32_t height) {
    GR_ResolvePendingClear();
    if (!s_display.open) return;
    // The desktop window keeps its size: the framebuffer takes the drawable's.
    const bool followWindow = !s_display.headless && s_display.desktopForm;
    if (followWindow) {
        int drawableW = 0, drawableH = 0;
        if (NativeWindow_PixelSize(s_display.window, &drawableW, &drawableH)) {
            width = drawableW;
            height = drawableH;
        }
    }
    if (width < 1) width = 1;
    if (height < 1) height = 1;
    const InteropTexture* found = nullptr;
    for (const InteropTexture& t : s_display.textures)
        if (t.width == width && t.height == height) found = &t;
    if (found == nullptr) {
        InteropTexture t{width, height, 0};
        glGenTextures(1, &t.texture);
        glBindTexture(GL_TEXTURE_2D, t.texture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glBindTexture(GL_TEXTURE_2D, 0);
        s_display.textures.push_back(t);
        found = &s_display.textures.back();
    }
    s_display.current = found;
    glBindFramebuffer(GL_FRAMEBUFFER, s_display.framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, found->texture, 0);
    glBindRenderbuffer(GL_RENDERBUFFER, s_display.depthStencil);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    DisplayWidth = RenderTargetWidth = width;
    DisplayHeight = RenderTargetHeight = height;
    if (followWindow) LogConsole.Output("Display: %d x %d\n", width, height);
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    if (status != GL_FRAMEBUFFER_COMPLETE) LogConsole.Output("Failed to make complete framebuffer object %x", status);
    if (!s_display.headless && !followWindow) {
        // The window opened before the game's size was known: centred again
        // at that size, so a tall window stays on the screen.
        SDL_SetWindowSize(s_display.window, width, height);
        SDL_SetWindowPosition(s_display.window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
    }
}

void Display_BindFramebuffer() {
    if (!s_display.open) return;
    {
        DriverAllocations driver;
        SDL_GL_MakeCurrent(s_display.window, s_display.context);
    }
    Graphics::SetRenderTarget(s_display.framebuffer, RenderTargetWidth, RenderTargetHeight, SURFACE_RGBA8UNORM);
}

void Display_DiscardDepthStencil() {
    if (!s_display.open) return;
    // Only depth and stencil: the colour is what gets presented and read back.
    DriverAllocations driver;
    const GLenum attachments[2] = {GL_DEPTH_ATTACHMENT, GL_STENCIL_ATTACHMENT};
    GR_DropPendingClear(s_display.framebuffer, GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    GR_ResolvePendingClear();
    glBindFramebuffer(GL_FRAMEBUFFER, s_display.framebuffer);
    glInvalidateFramebuffer(GL_FRAMEBUFFER, 2, attachments);
    glBindFramebuffer(GL_FRAMEBUFFER, Graphics::CurrentFramebuffer());
}

// ---------------------------------------------------------------------------
// Presentation.

namespace {
// Where the frame lands in the window's drawable: its aspect kept, centred.
struct Letterbox {
    int32_t x, y, width, height;
};
Letterbox FrameRect(int32_t drawableW, int32_t drawableH, int32_t w, int32_t h) {
    int32_t outW = drawableW, outH = drawableH;
    if (static_cast<int64_t>(drawableW) * h > static_cast<int64_t>(drawableH) * w)
        outW = static_cast<int32_t>(static_cast<int64_t>(drawableH) * w / h);
    else
        outH = static_cast<int32_t>(static_cast<int64_t>(drawableW) * h / w);
    return {(drawableW - outW) / 2, (drawableH - outH) / 2, outW, outH};
}
}  // namespace

// A window the player resized or made full screen shows the frame scaled, so
// a point is scaled back as well as moved.
void Platform_WindowToFrame(double* x, double* y) {
    if (!s_display.open || s_display.headless || s_display.current == nullptr) return;
    int drawableW = 0, drawableH = 0, windowW = 0, windowH = 0;
    if (!NativeWindow_PixelSize(s_display.window, &drawableW, &drawableH) ||
        !NativeWindow_PointSize(s_display.window, &windowW, &windowH))
        return;
    const Letterbox box = FrameRect(drawableW, drawableH, s_display.current->width, s_display.current->height);
    if (box.width <= 0 || box.height <= 0) return;
    const double pixelX = *x * drawableW / windowW, pixelY = *y * drawableH / windowH;
    *x = (pixelX - box.x) * s_display.current->width / box.width;
    *y = (pixelY - box.y) * s_display.current->height / box.height;
}

void Platform_WindowSize(int32_t* width, int32_t* height) {
    if (s_display.open && !s_display.headless) {
        int w = 0, h = 0;
        SDL_GetWindowSize(s_display.window, &w, &h);
        *width = w;
        *height = h;
        return;
    }
    *width = static_cast<int32_t>(static_cast<float>(g_WindowWidth) / ContentScale);
    *height = static_cast<int32_t>(static_cast<float>(g_WindowHeight) / ContentScale);
}

void Display_Present() {
    if (!s_display.open || s_display.headless || s_display.current == nullptr) return;
    // The phone's window is sized again while hidden; the GL drawable takes a
    // new size only after a swap. One swap while hidden (shown nowhere, not
    // waiting for the display) gives the first frame on the screen the
    // window's size, not the size the window was made with.
    if (!s_display.shown) {
        s_display.swapInterval = 0;
        SDL_GL_SetSwapInterval(0);
        SDL_GL_SwapWindow(s_display.window);
    }
    const int32_t interval = g_FrameTiming.swapInterval;
    if (interval != s_display.swapInterval) {
        s_display.swapInterval = interval;
        SDL_GL_SetSwapInterval(interval);
    }
    GR_ResolvePendingClear();
    const int32_t w = s_display.current->width, h = s_display.current->height;
    int drawableW = w, drawableH = h;
    NativeWindow_PixelSize(s_display.window, &drawableW, &drawableH);
    // A window destroyed under the game takes no more frames.
    if (XErrors_WindowGone()) return;
    // The desktop window's real size is what the frame is laid out for; the
    // display server may not have done what SDL asked of it (no window
    // manager to carry out a full-screen request) and then sends no event.
    if (s_display.desktopForm && (drawableW != w || drawableH != h)) s_display.resized = true;
    // Letterboxed: the frame's aspect kept, centred, black bars.
    const Letterbox box = FrameRect(drawableW, drawableH, w, h);
    const int32_t x0 = box.x, y0 = box.y, outW = box.width, outH = box.height;

    glDisable(GL_SCISSOR_TEST);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, s_display.framebuffer);
    glBlitFramebuffer(0, 0, w, h, x0, y0, x0 + outW, y0 + outH, GL_COLOR_BUFFER_BIT,
                      outW == w && outH == h ? GL_NEAREST : GL_LINEAR);
    if (!s_display.shown) {
        SDL_ShowWindow(s_display.window);
        s_display.shown = true;
    }
    SDL_GL_SwapWindow(s_display.window);
    // Put back what the engine's state holds.
    glBindFramebuffer(GL_FRAMEBUFFER, Graphics::CurrentFramebuffer());
    const uint32_t mask = g_RenderStates.GetAppliedRenderState(RS_COLORWRITEENABLE);
    glColorMask((mask & 1) != 0, (mask & 2) != 0, (mask & 4) != 0, (mask & 8) != 0);
    glEnable(GL_SCISSOR_TEST);
}

// ---------------------------------------------------------------------------
// Capture.

void Display_ReadCaptureSettings() {
    s_display.captureFrames.clear();
    const char* dir = std::getenv("ZENTRIK_CAPTURE_DIR");
    s_display.captureDir = dir != nullptr ? dir : "";
    const char* frames = std::getenv("ZENTRIK_CAPTURE_FRAMES");
    if (frames == nullptr) return;
    const char* p = frames;
    while (*p != '\0') {
        char* end = nullptr;
        const long long first = std::strtoll(p, &end, 10);
        if (end == p) {
            ++p;
            continue;
        }
        long long last = first;
        p = end;
        if (*p == '-') {
            const long long upper = std::strtoll(p + 1, &end, 10);
            if (end != p + 1) last = upper;
            p = end;
        }
        s_display.captureFrames.emplace_back(first, last);
    }
}

namespace {
// Writes the image with libpng; false when libpng reports an error.
bool WritePNGRows(png_structp png, png_infop info, FILE* file, const uint8_t* pixels, int32_t w, int32_t h) {
    if (setjmp(png_jmpbuf(png)) != 0) return false;
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(w), static_cast<png_uint_32>(h), 8, PNG_COLOR_TYPE_RGBA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // GL's bottom row first: written in reverse so the file starts at the top.
    for (int32_t r = h - 1; r >= 0; --r) png_write_row(png, pixels + static_cast<size_t>(r) * w * 4);
    png_write_end(png, nullptr);
    return true;
}
}  // namespace

bool Display_ReadFrame(std::vector<uint8_t>* pixels, int32_t* width, int32_t* height) {
    if (!s_display.open || s_display.current == nullptr) return false;
    const int32_t w = s_display.current->width, h = s_display.current->height;
    pixels->resize(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    GR_ResolvePendingClear();
    glBindFramebuffer(GL_FRAMEBUFFER, s_display.framebuffer);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, pixels->data());
    glBindFramebuffer(GL_FRAMEBUFFER, Graphics::CurrentFramebuffer());
    *width = w;
    *height = h;
    return true;
}

bool Display_WritePNG(const char* path) {
    std::vector<uint8_t> pixels;
    int32_t w = 0, h = 0;
    if (!Display_ReadFrame(&pixels, &w, &h)) return false;
    // The window shows the frame opaque, whatever alpha the drawing left in it:
    // the capture does too, so a translucent layer looks as a player sees it.
    for (size_t i = 3; i < pixels.size(); i += 4) pixels[i] = 255;

    // Written whole: a temporary file renamed over the name.
    const std::string temporary = std::string(path) + ".tmp";
    FILE* file = std::fopen(temporary.c_str(), "wb");
    if (file == nullptr) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    bool ok = png != nullptr && info != nullptr && WritePNGRows(png, info, file, pixels.data(), w, h);
    png_destroy_write_struct(png != nullptr ? &png : nullptr, info != nullptr ? &info : nullptr);
    if (std::fclose(file) != 0) ok = false;
    if (ok) ok = std::rename(temporary.c_str(), path) == 0;
    if (!ok) std::remove(temporary.c_str());
    return ok;
}

void Display_CaptureFrame(int64_t frame) {
    if (s_display.captureDir.empty()) return;
    bool wanted = false;
    for (const auto& range : s_display.captureFrames)
        if (frame >= range.first && frame <= range.second) wanted = true;
    if (!wanted) return;
    char path[4096];
    std::snprintf(path, sizeof(path), "%s/frame_%06lld.png", s_display.captureDir.c_str(), static_cast<long long>(frame));
    if (!Display_WritePNG(path)) LogConsole.Output("Frame capture: could not write %s\n", path);
}

// ---------------------------------------------------------------------------
// Events.

void Display_AddEventHandler(DisplayEventHandler handler) {
    for (DisplayEventHandler h : s_display.handlers)
        if (h == handler) return;
    s_display.handlers.push_back(handler);
}

namespace {
bool PollEvent(SDL_Event* event) {
    DriverAllocations driver;
    return SDL_PollEvent(event) != 0;
}

// F11 or Alt+Enter toggles full screen (the desktop's own size, no mode
// change). The window keeps those keys: the game sees neither their
// key-downs nor their key-ups, so Alt+Enter selects nothing.
bool FullScreenKey(const SDL_Event& event) {
    if (event.type != SDL_KEYDOWN && event.type != SDL_KEYUP) return false;
    const SDL_Scancode scancode = event.key.keysym.scancode;
    if (scancode < 0 || scancode >= SDL_NUM_SCANCODES) return false;
    if (event.type == SDL_KEYUP) {
        const bool kept = s_display.swallowed[scancode];
        s_display.swallowed[scancode] = false;
        return kept;
    }
    const bool enter = scancode == SDL_SCANCODE_RETURN || scancode == SDL_SCANCODE_KP_ENTER;
    if (scancode != SDL_SCANCODE_F11 && !(enter && (event.key.keysym.mod & KMOD_ALT) != 0)) return false;
    s_display.swallowed[scancode] = true;
    if (event.key.repeat == 0) {
        const bool full = (SDL_GetWindowFlags(s_display.window) & SDL_WINDOW_FULLSCREEN) != 0;
        if (!full && !NativeWindow_PointSize(s_display.window, &s_display.windowedW, &s_display.windowedH))
            s_display.windowedW = s_display.windowedH = 0;
        SDL_SetWindowFullscreen(s_display.window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
        // The window's size before full screen, asked for again: SDL takes
        // the screen's size as the window's when it asks for full screen,
        // and without a window manager to carry that out, keeps it.
        if (full && s_display.windowedW > 0 && s_display.windowedH > 0)
            SDL_SetWindowSize(s_display.window, s_display.windowedW, s_display.windowedH);
        LogConsole.Output(full ? "Window: windowed\n" : "Window: full screen\n");
    }
    return true;
}
}  // namespace


void Display_PumpEvents() {
    if (!s_display.open) return;
    // A window destroyed under the game ends it as a close does.
    if (!s_display.headless && !s_display.gone && XErrors_WindowGone()) {
        s_display.gone = true;
        LogConsole.Output("Window: gone\n");
        Shell_RequestStop();
    }
    SDL_Event event;
    while (PollEvent(&event)) {
        if (event.type == SDL_QUIT ||
            (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE))
            Shell_RequestStop();
        if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED &&
            s_display.desktopForm && !s_display.headless)
            s_display.resized = true;
        if (!s_display.headless && FullScreenKey(event)) continue;
        for (DisplayEventHandler handler : s_display.handlers) handler(event);
    }
}
