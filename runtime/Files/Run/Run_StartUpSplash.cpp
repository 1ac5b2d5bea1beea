// The launch splash the platform draws every tick before the runner starts:
// a clear in the launch colour and the launch image over it, with its own
// small program and texture, released before the runner starts.
#include "Run/Run_StartUp.h"

#include "Base/Debug_Console.h"
#include "Graphics/Graphics_Texture.h"
#include "Graphics_API/JPEG_Main.h"
#include "Graphics_API/CommonOpenGL/Graphics_FunctionsM.h"
#include "MemoryManager.h"

#include <GLES3/gl3.h>

namespace {

// Draws the launch image or a video picture as one textured quad over a cleared target, keeping
// its GL objects in a single shared state. Both draw entries clear first, build the program on
// first need, make sure their texture exists and then hand it to DrawQuad. The tried flags are set
// before the work, so a failed build or decode is not repeated every tick and the screen just
// stays in the clear colour. The image and the picture have separate textures and release calls,
// while the program serves both and outlives them. Every call needs the GL context current.
struct SplashState {
    GLuint program = 0;
    GLint position = -1, texcoord = -1, colour = -1, sampler = -1;
    bool programTried = false;
    GLuint texture = 0;
    bool textureTried = false;
    uint8_t* image = nullptr;  // decoded pixels, released with FreePNGFile
    int32_t imageWidth = 0, imageHeight = 0;
    int32_t textureWidth = 0, textureHeight = 0;
    // The splash video's current picture.
    GLuint pictureTexture = 0;
    int32_t pictureWidth = 0, pictureHeight = 0;
};
SplashState s_splash;

// Positions are already in clip space, so no matrix is needed. The attribute names must match
// those BuildProgram looks up.
constexpr const char* kVertexText =
    "attribute vec2 i_vPosition;\n"
    "attribute vec2 i_vTexcoord;\n"
    "attribute vec4 i_vColour;\n"
    "varying vec2 v_vTexcoord;\n"
    "varying vec4 v_vColour;\n"
    "void main() {\n"
    "    gl_Position = vec4(i_vPosition, 0.0, 1.0);\n"
    "    v_vTexcoord = i_vTexcoord;\n"
    "    v_vColour = i_vColour;\n"
    "}\n";
// The vertex colour multiplies all four channels of the texel, which is how DrawQuad's alpha
// darkens the image.
constexpr const char* kFragmentText =
    "precision mediump float;\n"
    "varying vec2 v_vTexcoord;\n"
    "varying vec4 v_vColour;\n"
    "uniform sampler2D s_TexSampler;\n"
    "void main() {\n"
    "    gl_FragColor = v_vColour * texture2D(s_TexSampler, v_vTexcoord);\n"
    "}\n";

// Compile errors are not checked here: a shader that failed makes the link fail, and BuildProgram
// reports that.
GLuint Compile(GLenum kind, const char* text) {
    GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    return shader;
}

void BuildProgram() {
    s_splash.programTried = true;
    GLuint vertex = Compile(GL_VERTEX_SHADER, kVertexText);
    GLuint fragment = Compile(GL_FRAGMENT_SHADER, kFragmentText);
    GLuint program = glCreateProgram();
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    glLinkProgram(program);
    // Attached shaders are only marked for deletion here; GL frees them once the program itself is
    // deleted.
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    GLint linked = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    // On failure s_splash.program stays 0, the value both draw entries test before drawing.
    if (!linked) {
        char log[1024] = "";
        glGetProgramInfoLog(program, sizeof(log), nullptr, log);
        LogConsole.Output("Error linking program:\n%s\n", log);
        glDeleteProgram(program);
        return;
    }
    s_splash.program = program;
    s_splash.position = glGetAttribLocation(program, "i_vPosition");
    s_splash.texcoord = glGetAttribLocation(program, "i_vTexcoord");
    s_splash.colour = glGetAttribLocation(program, "i_vColour");
    s_splash.sampler = glGetUniformLocation(program, "s_TexSampler");
}

// 600 gives 1024, 512 stays 512, and zero or less gives 1. The cap at 1 << 30 keeps the shift from
// overflowing.
int32_t NextPowerOfTwo(int32_t n) {
    int32_t p = 1;
    while (p < n && p < (1 << 30)) p <<= 1;
    return p;
}

void UploadImage(const uint8_t* data, int32_t length) {
    s_splash.textureTried = true;
    int32_t w = 0, h = 0;
    s_splash.image = LoadPNGFile(data, length, &w, &h, false);
    // An image without a usable size leaves the texture at 0, but the pointer stays set so that
    // FreeSplash still releases the pixels.
    if (s_splash.image == nullptr || w <= 0 || h <= 0) return;
    s_splash.imageWidth = w;
    s_splash.imageHeight = h;
    s_splash.textureWidth = NextPowerOfTwo(w);
    s_splash.textureHeight = NextPowerOfTwo(h);
    glGenTextures(1, &s_splash.texture);
    glBindTexture(GL_TEXTURE_2D, s_splash.texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Only storage is reserved here. The image fills the top-left part of it, for example 600x400
    // within 1024x512, and DrawQuad limits the texture coordinates to that part.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, s_splash.textureWidth, s_splash.textureHeight, 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, nullptr);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, s_splash.image);
}

// Draws a texture's image over the whole target: stretched, fitted or covering.
void DrawQuad(GLuint texture, int32_t imageWidth, int32_t imageHeight, int32_t textureWidth, int32_t textureHeight,
              int32_t fillMode, float alpha) {
    // The target size is read on every draw, so a resized target changes the fit without a new
    // upload.
    const int32_t w = RenderTargetWidth, h = RenderTargetHeight;
    float sx = 1.0f, sy = 1.0f;
    if (fillMode != 2) {
        const float screenAspect = static_cast<float>(w) / static_cast<float>(h);
        const float imageAspect = static_cast<float>(imageWidth) / static_cast<float>(imageHeight);
        const bool wider = imageAspect > screenAspect;
        // A square image on a 1920x1080 target has aspect 1 against 1.778. Fitting gives sx =
        // 0.5625, leaving bars at the sides; covering gives sy = 1.778, so the top and bottom fall
        // outside the target and are clipped. With equal aspects both factors stay 1.
        if ((fillMode == 1) == wider) sy = screenAspect / imageAspect;
        else sx = imageAspect / screenAspect;
    }
    // For 600x400 in a 1024x512 texture u is about 0.586 and v is 0.781. A picture whose texture
    // has its exact size gets 1 and 1.
    const float u = static_cast<float>(imageWidth) / static_cast<float>(textureWidth);
    const float v = static_cast<float>(imageHeight) / static_cast<float>(textureHeight);
    // Image row 0 is the top: texture v 0 goes to the top of the screen.
    const float vertices[4][8] = {
        {-sx, sy, 0.0f, 0.0f, alpha, alpha, alpha, alpha},
        {-sx, -sy, 0.0f, v, alpha, alpha, alpha, alpha},
        {sx, sy, u, 0.0f, alpha, alpha, alpha, alpha},
        {sx, -sy, u, v, alpha, alpha, alpha, alpha},
    };
    glUseProgram(s_splash.program);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture);
    // glUniform1i writes to the program in use, so it has to follow glUseProgram; 0 matches the
    // texture unit made active above.
    glUniform1i(s_splash.sampler, 0);
    // With no buffer bound, the pointers below are addresses in client memory. OpenGL ES 3 accepts
    // those only while the default vertex array object is bound.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    // 32 bytes per vertex: two floats of position, two of texture coordinate and four of colour,
    // hence the offsets 0, 2 and 4 below.
    const GLsizei stride = sizeof(vertices[0]);
    glEnableVertexAttribArray(static_cast<GLuint>(s_splash.position));
    glVertexAttribPointer(static_cast<GLuint>(s_splash.position), 2, GL_FLOAT, GL_FALSE, stride, &vertices[0][0]);
    glEnableVertexAttribArray(static_cast<GLuint>(s_splash.texcoord));
    glVertexAttribPointer(static_cast<GLuint>(s_splash.texcoord), 2, GL_FLOAT, GL_FALSE, stride, &vertices[0][2]);
    glEnableVertexAttribArray(static_cast<GLuint>(s_splash.colour));
    glVertexAttribPointer(static_cast<GLuint>(s_splash.colour), 4, GL_FLOAT, GL_FALSE, stride, &vertices[0][4]);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    // The pointers refer to the local array, so they are disabled before it goes out of scope; a
    // later draw must not read through them.
    glDisableVertexAttribArray(static_cast<GLuint>(s_splash.position));
    glDisableVertexAttribArray(static_cast<GLuint>(s_splash.texcoord));
    glDisableVertexAttribArray(static_cast<GLuint>(s_splash.colour));
    glUseProgram(0);
}

}  // namespace

void DrawSplash(const uint8_t* data, int32_t length, int32_t fillMode, float red, float green, float blue,
                float alpha) {
    const int32_t w = RenderTargetWidth, h = RenderTargetHeight;
    glViewport(0, 0, w, h);
    // glClear respects the scissor box and the depth mask, so both are opened up first; otherwise
    // part of the target or its depth could keep old contents.
    glScissor(0, 0, w, h);
    glDepthMask(GL_TRUE);
    // The colour fades towards black with alpha: red 0.8 at alpha 0.5 clears to 0.4. The target's
    // own alpha stays 1.
    glClearColor(red * alpha, green * alpha, blue * alpha, 1.0f);
    GR_ResolvePendingClear();
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    // Without image data the launch colour alone is shown, since the clear is already done.
    if (data == nullptr || length <= 0) return;
    if (!s_splash.programTried) BuildProgram();
    // After the first attempt the data is ignored: different bytes take effect only once
    // FreeSplash has reset the flag.
    if (!s_splash.textureTried) UploadImage(data, length);
    if (s_splash.program == 0 || s_splash.texture == 0) return;

    DrawQuad(s_splash.texture, s_splash.imageWidth, s_splash.imageHeight, s_splash.textureWidth,
             s_splash.textureHeight, fillMode, alpha);
}

void FreeSplash(void* fileData) {
    LogConsole.Output("FreeSplash\n");
    if (s_splash.texture != 0) glDeleteTextures(1, &s_splash.texture);
    LogConsole.Output("FreePNGFile()\n");
    // FreePNGFile takes no pointer, so the stored one serves only to tell that a decoded image
    // exists.
    if (s_splash.image != nullptr) FreePNGFile();
    s_splash.texture = 0;
    s_splash.image = nullptr;
    // Clearing the flag lets a later DrawSplash decode and upload again; the program is kept for
    // that and for the video picture.
    s_splash.textureTried = false;
    MemoryManager::Free(fileData);
    LogConsole.Output("FreeSplash - finished\n");
}

void DrawSplashPicture(const uint8_t* rgba, int32_t width, int32_t height) {
    const int32_t w = RenderTargetWidth, h = RenderTargetHeight;
    glViewport(0, 0, w, h);
    glScissor(0, 0, w, h);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    GR_ResolvePendingClear();
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    if (rgba == nullptr || width <= 0 || height <= 0) return;
    if (!s_splash.programTried) BuildProgram();
    if (s_splash.program == 0) return;
    // Storage is set up again only when the size changes; frames of one size reuse it and just
    // replace the pixels below. The texture name survives a resize.
    if (s_splash.pictureTexture == 0 || width != s_splash.pictureWidth || height != s_splash.pictureHeight) {
        if (s_splash.pictureTexture == 0) glGenTextures(1, &s_splash.pictureTexture);
        glBindTexture(GL_TEXTURE_2D, s_splash.pictureTexture);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        s_splash.pictureWidth = width;
        s_splash.pictureHeight = height;
    }
    glBindTexture(GL_TEXTURE_2D, s_splash.pictureTexture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    // Texture and picture have the same size, so the whole texture is shown, fitted inside the
    // target at full brightness.
    DrawQuad(s_splash.pictureTexture, width, height, width, height, 1, 1.0f);
}

void FreeSplashPicture() {
    if (s_splash.pictureTexture != 0) glDeleteTextures(1, &s_splash.pictureTexture);
    s_splash.pictureTexture = 0;
    // The zeroed texture name alone makes the next DrawSplashPicture create new storage, even for
    // a picture of the same size.
    s_splash.pictureWidth = s_splash.pictureHeight = 0;
}
