// The texture layer: GL formats of the surface formats and the framebuffer
// binding of the render targets.
#include "Graphics_API/CommonOpenGL/TexturesM.h"

#include "Debug/Debug_Console.h"
#include "Graphics_API/CommonOpenGL/Graphics_FunctionsM.h"

#include <GLES3/gl3.h>
#include <GLES2/gl2ext.h>

namespace Graphics {

bool GetGLFormat(int32_t format, uint32_t* internalFormat, uint32_t* glFormat, uint32_t* glType) {
    const GraphicsCaps& c = g_GraphicsCaps;
    *internalFormat = GL_RGBA;
    *glFormat = GL_RGBA;
    *glType = GL_UNSIGNED_BYTE;
    switch (format) {
        case SURFACE_RGBA8UNORM: return true;
        case SURFACE_R16FLOAT:
            if (!(c.halfFloat4 && c.halfFloat12)) return false;
            *internalFormat = c.sizedHalfFloat ? GL_R16F : GL_RED_EXT;
            *glFormat = GL_RED_EXT;
            *glType = c.sizedHalfFloat ? GL_HALF_FLOAT : GL_HALF_FLOAT_OES;
            return true;
        case SURFACE_R32FLOAT:
            if (!(c.float4 && c.float12)) return false;
            *internalFormat = c.sizedFloat ? GL_R32F : GL_RED_EXT;
            *glFormat = GL_RED_EXT;
            *glType = GL_FLOAT;
            return true;
        case SURFACE_RGBA4UNORM:
            *internalFormat = GL_RGBA4;
            *glType = GL_UNSIGNED_SHORT_4_4_4_4;
            return true;
        case SURFACE_R8UNORM:
            if (!c.int8_12) return false;
            *internalFormat = c.sizedInt8 ? GL_R8 : GL_RED_EXT;
            *glFormat = GL_RED_EXT;
            return true;
        case SURFACE_RG8UNORM:
            if (!c.int8_12) return false;
            *internalFormat = c.sizedInt8 ? GL_RG8 : GL_RG_EXT;
            *glFormat = GL_RG_EXT;
            return true;
        case SURFACE_RGBA16FLOAT:
            if (!c.halfFloat4) return false;
            *internalFormat = c.sizedHalfFloat ? GL_RGBA16F : GL_RGBA;
            *glType = c.sizedHalfFloat ? GL_HALF_FLOAT : GL_HALF_FLOAT_OES;
            return true;
        case SURFACE_RGBA32FLOAT:
            if (!c.float4) return false;
            *internalFormat = c.sizedFloat ? GL_RGBA32F : GL_RGBA;
            *glType = GL_FLOAT;
            return true;
        default:
            return format > SURFACE_RGBA32FLOAT;  // above 15: as format 6
    }
}

void BindFramebuffer(uint32_t name, const char* file, int32_t line) {
    if (name == kNoGLName) LogConsole.Output("File: %s\n, Line: %d\n\n", file, line);
    glBindFramebuffer(GL_FRAMEBUFFER, name);
}

}  // namespace Graphics
