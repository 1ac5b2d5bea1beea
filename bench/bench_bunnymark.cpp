// bunnymark through the engine's renderer: N moving bunnies of one 16 x 16
// sprite in an 800 x 600 frame on a headless GLES 3 context (llvmpipe). Each
// frame moves every bunny (gravity, bouncing off the frame's edges), clears,
// draws every bunny with draw_sprite_ext's entry (culling, the frame's page
// entry, the quad into the vertex batch) or, in the quads mode, writes the
// quads into the batch itself, ends the frame and waits for GL to finish it. The same work as the peer in
// ../shared/peers/bunnymark; bench/bunnymark/run.sh runs both in one go.
#include "Graphics/Graphics_Draw.h"
#include "Graphics_API/CommonOpenGL/Graphics_FunctionsM.h"
#include "Graphics_API/CommonOpenGL/TexturesM.h"
#include "Graphics_API/CommonOpenGL/VertexBatch.h"
#include "MemoryManager.h"
#include "Platform_Display.h"
#include "Sprite/Sprite_Class.h"
#include "Sprite/Sprite_Main.h"
#include "Function/Function_GraphicsBuiltins.h"

#include <GLES3/gl3.h>
#include <sched.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

namespace {

constexpr int32_t kWidth = 800, kHeight = 600, kSize = 16;
constexpr float kGravity = 0.5f;

struct Bunny {
    float x, y, vx, vy;
};

// A small fixed-seed generator: the run is the same every time.
struct Rng {
    uint64_t s = 12345;
    double Next() {
        s ^= s << 13;
        s ^= s >> 7;
        s ^= s << 17;
        return static_cast<double>(s >> 11) * (1.0 / 9007199254740992.0);
    }
};

// A light disc with a dark outline on transparent texels, as the peer makes.
std::vector<uint32_t> BunnyPixels() {
    std::vector<uint32_t> px(kSize * kSize);
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            const double dx = x - 7.5, dy = y - 7.5, d = std::sqrt(dx * dx + dy * dy);
            px[y * kSize + x] = d < 6 ? 0xFFF2E6FFu : d < 7.5 ? 0xFF4D334Du : 0u;
        }
    }
    return px;
}

void Update(std::vector<Bunny>& bunnies, Rng& rng) {
    const float maxX = kWidth - kSize, maxY = kHeight - kSize;
    for (Bunny& b : bunnies) {
        float x = b.x + b.vx, y = b.y + b.vy, vx = b.vx, vy = b.vy + kGravity;
        if (x > maxX) {
            vx = -vx;
            x = maxX;
        } else if (x < 0) {
            vx = -vx;
            x = 0;
        }
        if (y > maxY) {
            vy = -0.85f * vy;
            y = maxY;
            if (rng.Next() > 0.5) vy -= static_cast<float>(rng.Next() * 6);
        } else if (y < 0) {
            vy = 0;
            y = 0;
        }
        b = {x, y, vx, vy};
    }
}

// Each bunny is one quad of the texture at its position, as a sprite draw
// writes it: six vertices of a triangle list.
void Draw(const std::vector<Bunny>& bunnies, GPUTexture* texture) {
    const float z = GR_Depth;
    const uint32_t white = 0xFFFFFFFFu;
    for (const Bunny& b : bunnies) {
        auto* v = static_cast<Vertex24*>(VertexBatch_Alloc(PRIM_TRIANGLELIST, texture, kLayoutTextured, 6));
        const float x0 = b.x, y0 = b.y, x1 = b.x + kSize, y1 = b.y + kSize;
        v[0] = {x0, y0, z, white, 0.0f, 0.0f};
        v[1] = {x1, y0, z, white, 1.0f, 0.0f};
        v[2] = {x1, y1, z, white, 1.0f, 1.0f};
        v[3] = {x1, y1, z, white, 1.0f, 1.0f};
        v[4] = {x0, y1, z, white, 0.0f, 1.0f};
        v[5] = {x0, y0, z, white, 0.0f, 0.0f};
    }
}

// Each bunny through draw_sprite_ext, as a compiled Draw event calls it.
void DrawSprites(const std::vector<Bunny>& bunnies, int32_t sprite) {
    for (const Bunny& b : bunnies) draw_sprite_ext_Direct(nullptr, sprite, 0, b.x, b.y, 1, 1, 0, 0xFFFFFF, 1);
}

double Now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::printf(
            "usage: %s [N] [warmup_frames] [measured_frames] [sprite|quads]\n"
            "Draws N moving 16x16 bunnies (default 10000) per 800x600 frame headless,\n"
            "60 warm-up frames then 300 measured (by default), through draw_sprite_ext\n"
            "(sprite, the default) or as quads written straight into the vertex batch,\n"
            "and prints one BUNNY line with the mean frame time, the draw pass's share\n"
            "and llvmpipe's thread count. BUNNY_EARLY_FLUSH=V: the batch hands its work\n"
            "to the driver after V streamed vertices (0 only at the frame's end).\n",
            argv[0]);
        return 0;
    }
    const int32_t n = argc > 1 ? std::atoi(argv[1]) : 10000;
    const int32_t warmup = argc > 2 ? std::atoi(argv[2]) : 60;
    const int32_t frames = argc > 3 ? std::atoi(argv[3]) : 300;
    const bool quads = argc > 4 && std::strcmp(argv[4], "quads") == 0;
    // BUNNY_EARLY_FLUSH sets how many streamed vertices make the batch hand
    // its work to the driver before the frame ends (0 never): the run beside
    // the default one shows what the early flushes are worth.
    const char* earlyFlush = std::getenv("BUNNY_EARLY_FLUSH");
    if (earlyFlush != nullptr) VertexBatch_SetEarlyFlushVerts(std::atoi(earlyFlush));
    const int32_t flushVerts = VertexBatch_SetEarlyFlushVerts(0);
    VertexBatch_SetEarlyFlushVerts(flushVerts);
    if (n < 0 || warmup < 0 || frames < 1) {
        std::fprintf(stderr, "bench_bunnymark: N and warm-up must be 0 or more, frames 1 or more\n");
        return 2;
    }
    if (!Display_Open(true, kWidth, kHeight)) return 1;
    Display_BindFramebuffer();
    GR_D3D_Init(nullptr, kWidth, kHeight, 0, 0, 0);

    const std::vector<uint32_t> pixels = BunnyPixels();
    GPUTexture* texture = Graphics::CreateTextureFromPixels(reinterpret_cast<const uint8_t*>(pixels.data()), static_cast<int32_t>(pixels.size() * 4),
                                                            kSize, kSize, nullptr, nullptr, SURFACE_RGBA8UNORM, 0);
    MemoryManager::Init();
    Sprite_Init();
    const int32_t sprite = Sprite_AddEmpty();
    Sprite_Data(sprite)->LoadFromPixels(reinterpret_cast<const uint8_t*>(pixels.data()), kSize, kSize, 1, 0, false,
                                        false, 0, 0, true);
    Rng rng;
    std::vector<Bunny> bunnies(static_cast<size_t>(n));
    for (Bunny& b : bunnies) {
        b.x = static_cast<float>(rng.Next() * (kWidth - kSize));
        b.y = static_cast<float>(rng.Next() * (kHeight - kSize) * 0.5);
        b.vx = static_cast<float>(rng.Next() * 10);
        b.vy = static_cast<float>(rng.Next() * 10 - 5);
    }

    double start = 0, update = 0, draw = 0, finish = 0;
    int32_t batches = 0;
    for (int32_t frame = 1; frame <= warmup + frames; ++frame) {
        const double t0 = Now();
        if (frame == warmup + 1) start = t0;
        Update(bunnies, rng);
        const double t1 = Now();
        Start_Frame();
        const int32_t before = g_VertexBatchCount;
        GR_Clear(0xFF261A1Au, 0, 1, 1.0f);
        if (quads)
            Draw(bunnies, texture);
        else
            DrawSprites(bunnies, sprite);
        End_Frame(true);
        batches = g_VertexBatchCount - before;
        const double t2 = Now();
        glFinish();
        const double t3 = Now();
        if (frame > warmup) {
            update += t1 - t0;
            draw += t2 - t1;
            finish += t3 - t2;
        }
    }
    const double ms = (Now() - start) / frames * 1000.0;
    double check = 0;
    for (const Bunny& b : bunnies) check += b.x;
    // llvmpipe renders with LP_NUM_THREADS threads, by default one per core
    // the process may run on (taskset narrows them).
    const char* lpThreads = std::getenv("LP_NUM_THREADS");
    cpu_set_t cpus;
    CPU_ZERO(&cpus);
    const int32_t cores = sched_getaffinity(0, sizeof(cpus), &cpus) == 0 ? CPU_COUNT(&cpus)
                                                                         : static_cast<int32_t>(std::thread::hardware_concurrency());
    const int32_t threads = lpThreads != nullptr ? std::atoi(lpThreads) : cores;
    std::printf(
        "BUNNY engine=zentrik mode=%s n=%d warmup=%d frames=%d avg_ms=%.4f fps=%.2f update_ms=%.4f draw_ms=%.4f "
        "finish_ms=%.4f draw_share=%.2f batches=%d early_flush=%d llvmpipe_threads=%d check=%.1f\n",
        quads ? "quads" : "sprite", n, warmup, frames, ms, 1000.0 / ms, update / frames * 1000.0,
        draw / frames * 1000.0, finish / frames * 1000.0, draw / frames * 1000.0 / ms, batches, flushVerts, threads, check);
    std::fflush(stdout);
    Sprite_Free();
    Graphics::FreeTexture(texture);
    Display_Close();
    return 0;
}
