// Particles through the engine's particle system: one system with a point
// emitter at the centre of a 540 x 960 target streaming N/100 particles a
// step that live 100 steps (N alive), speed 1..2 px a step in any
// direction, gravity 0.05 toward 270, size 1/16 -> 1/32 of the 64-pixel
// disc, spin 2 degrees a step, colour red -> blue, alpha 1 -> 0. The update
// mode times steps alone; the draw mode times steps plus drawing into the
// headless target (read back once at the end), and reports the draw as the
// difference. The same work as the peer in ../shared/peers/particles;
// bench/particles/run.sh runs both in one go.
#include "Graphics_API/CommonOpenGL/Graphics_FunctionsM.h"
#include "Graphics_API/CommonOpenGL/VertexBatch.h"
#include "MemoryManager.h"
#include "Particle/Particle_Main.h"
#include "Platform_Display.h"
#include "Sprite/Sprite_EmbeddedImage.h"

#include <GLES3/gl3.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int32_t kWidth = 540, kHeight = 960, kLife = 100;

double Now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

int32_t MakeSystem(int32_t n) {
    const int32_t t = ParticleType_Create();
    ParticleType_SetShape(t, 1);  // the disc
    ParticleType_SetSize(t, 1.0f / 16, 1.0f / 16, (1.0f / 32 - 1.0f / 16) / kLife, 0);
    ParticleType_SetOrientation(t, 0, 0, 2, 0, false);
    ParticleType_SetSpeed(t, 1, 2, 0, 0);
    ParticleType_SetDirection(t, 0, 360, 0, 0);
    ParticleType_SetGravity(t, 0.05f, 270);
    ParticleType_SetColour2(t, 0x0000FF, 0xFF0000);
    ParticleType_SetAlpha2(t, 1, 0);
    ParticleType_SetLife(t, kLife, kLife);
    const int32_t s = ParticleSystem_New(-1, true, nullptr);
    const int32_t e = ParticleEmitter_Create(s);
    ParticleEmitter_SetRegion(s, e, kWidth / 2.0f, kWidth / 2.0f, kHeight / 2.0f, kHeight / 2.0f, 0, 0);
    ParticleEmitter_Stream(s, e, t, static_cast<float>(n) / kLife);
    return s;
}

// ns per live particle per step over `steps` steps after the warm-up.
double Run(int32_t n, bool draw, int32_t warmup, int32_t steps, int32_t* live) {
    Particle_ResetAll();
    const int32_t s = MakeSystem(n);
    double start = 0;
    int64_t particles = 0;
    for (int32_t step = 1; step <= warmup + steps; ++step) {
        if (step == warmup + 1) start = Now();
        ParticleSystem_Update(s);
        if (draw) {
            GR_Clear(0xFF000000u, 0, 1, 1.0f);
            ParticleSystem_Draw(s, 0xFFFFFF, 1.0f);
            VertexBatch_Flush();
        }
        if (step > warmup) particles += ParticleSystem_CountParticles(s);
    }
    if (draw) {
        std::vector<uint8_t> pixels(4);
        glReadPixels(kWidth / 2, kHeight / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    }
    const double seconds = Now() - start;
    *live = ParticleSystem_CountParticles(s);
    return particles > 0 ? seconds * 1e9 / static_cast<double>(particles) : 0.0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::printf(
            "usage: %s [N ...] [update]\n"
            "Streams N/100 particles a step living 100 steps (default N = 10000 50000) on a\n"
            "540x960 headless target and prints PARTICLES lines in ns per live particle per\n"
            "step: update alone, and draw = (update + draw) - update (not with \"update\").\n",
            argv[0]);
        return 0;
    }
    std::vector<int32_t> counts;
    bool drawToo = true;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "update") == 0)
            drawToo = false;
        else
            counts.push_back(std::atoi(argv[i]));
    }
    if (counts.empty()) counts = {10000, 50000};
    if (!Display_Open(true, kWidth, kHeight)) return 1;
    Display_BindFramebuffer();
    GR_D3D_Init(nullptr, kWidth, kHeight, 0, 0, 0);
    MemoryManager::Init();
    EmbeddedImage_Init();
    Particle_CreateShapeTextures();
    Start_Frame();
    for (int32_t n : counts) {
        int32_t live = 0;
        // As many timed steps as the peer's update (600): a longer span
        // swings less on a loaded machine.
        const double update = Run(n, false, 200, 600, &live);
        std::printf("PARTICLES engine=zentrik mode=update n=%d live=%d ns_per_particle=%.1f\n", n, live, update);
        if (!drawToo) continue;
        const double both = Run(n, true, 200, 300, &live);
        std::printf("PARTICLES engine=zentrik mode=draw n=%d live=%d ns_per_particle=%.1f total_ns=%.1f "
                    "frame_share_60hz=%.3f\n",
                    n, live, both - update, both, both * n / 1e9 * 60.0);
        std::fflush(stdout);
    }
    End_Frame(true);
    Particle_Shutdown();
    Display_Close();
    return 0;
}
