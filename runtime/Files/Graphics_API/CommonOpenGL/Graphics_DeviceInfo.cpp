/*
 * Copies what the GL driver reports about itself into a map under fixed keys, with a fallback for
 * each value it does not give. The queries run first and the map is filled after them. Every query
 * depends on g_Graphics.ready, so without a context all six keys are still written, from the
 * fallbacks alone.
 */
#include "Graphics_API/CommonOpenGL/Graphics_DeviceInfo.h"

#include "Graphics_API/CommonOpenGL/Graphics_FunctionsM.h"
#include "Support/Support_Data_StructuresMap.h"

#include <GLES3/gl3.h>

#include <string>

namespace {
// Null stands both for no context and for a query that glGetString refuses.
const char* GLText(GLenum name) {
    if (!g_Graphics.ready) return nullptr;
    return reinterpret_cast<const char*>(glGetString(name));
}
}  // namespace

void GR_AddDeviceInfo(int32_t mapIndex) {
    const char* version = GLText(GL_VERSION);
    const char* vendor = GLText(GL_VENDOR);
    const char* renderer = GLText(GL_RENDERER);
    const std::string extensions = g_Graphics.ready ? GR_GetExtensionsText() : std::string();
    const char* glsl = GLText(GL_SHADING_LANGUAGE_VERSION);
    GLint maxSize = 0;
    if (g_Graphics.ready) glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    DS_MapPutString(mapIndex, "GL_VERSION", version != nullptr ? version : "");
    DS_MapPutString(mapIndex, "GL_VENDOR", vendor != nullptr ? vendor : "");
    DS_MapPutString(mapIndex, "GL_RENDERER", renderer != nullptr ? renderer : "");
    DS_MapPutString(mapIndex, "GL_EXTENSIONS", extensions.c_str());
    DS_MapPutString(mapIndex, "GL_SHADING_LANGUAGE_VERSION", glsl != nullptr ? glsl : "0");
    DS_MapPutNumber(mapIndex, "GL_MAX_TEXTURE_SIZE", maxSize > 0 ? maxSize : 1024);
}
