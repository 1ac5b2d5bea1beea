// Stands in until the vertex batch exists: reservations get scratch room
// that is never drawn (logged once), and a flush only sends pending states.
#include "Graphics_API/CommonOpenGL/VertexBatch.h"

#include "Debug/Debug_Console.h"
#include "Graphics_API/CommonOpenGL/Graphics_FunctionsM.h"

#include <vector>

namespace {
std::vector<uint8_t> s_scratch;
bool s_logged = false;
}  // namespace

void* VertexBatch_Alloc(int32_t, GPUTexture*, int32_t layout, int32_t n) {
    if (!s_logged) {
        s_logged = true;
        LogConsole.Output("VertexBatch: no batch yet, vertices are not drawn\n");
    }
    const size_t bytes = static_cast<size_t>(layout > 0 ? layout : 1) * static_cast<size_t>(n > 0 ? n : 1);
    if (s_scratch.size() < bytes) s_scratch.resize(bytes);
    return s_scratch.data();
}

void VertexBatch_Flush() { g_RenderStates.Flush(); }
void VertexBatch_Reset() {}
