// The GL driver's facts in the system-information map.
#pragma once
#include <cstdint>

// Adds "GL_VERSION", "GL_VENDOR", "GL_RENDERER", "GL_EXTENSIONS",
// "GL_SHADING_LANGUAGE_VERSION" ("0" without a programmable context) and
// "GL_MAX_TEXTURE_SIZE" (1024 when the query gives nothing) to the map.
// Without a graphics context the texts are empty.
void GR_AddDeviceInfo(int32_t mapIndex);
