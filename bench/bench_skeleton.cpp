// Skeletons: N instances of the fixture skeleton (bench from the writer's
// payload) each frame moved one animation frame on and posed (update), then
// also drawn into the vertex batch of a 640 x 480 headless target and
// flushed (draw). Prints SKELETON lines in microseconds per instance per
// frame and the frame's share of a 60 Hz frame for N instances.
#include "Animation/SkeletonAnimation_Class.h"
#include "Animation/SkeletonRuntime.h"
#include "Graphics/Graphics_Texture.h"
#include "Graphics_API/CommonOpenGL/Graphics_FunctionsM.h"
#include "Graphics_API/CommonOpenGL/VertexBatch.h"
#include "MemoryManager.h"
#include "Pack_Skeleton.h"
#include "Platform_Display.h"
#include "Base/Run_Frame.h"
#include "Sprite/Sprite_Class.h"

#include <GLES3/gl3.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr int32_t kWidth = 640, kHeight = 480;

// Seconds on the steady clock, which never runs backwards; only the difference between two
// readings means anything.
double Now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Microseconds per instance per frame over `frames` frames after a warm-up.
double Run(CSkeletonSprite* skeleton, int32_t n, bool draw, int32_t frames) {
    std::vector<std::unique_ptr<CSkeletonInstance>> states;
    for (int32_t i = 0; i < n; ++i) {
        states.push_back(std::make_unique<CSkeletonInstance>(skeleton));
        // Instances take turns by i % 3: 0 swings, 1 idles and 2 waves, so a frame mixes all three
        // animations once n is at least 3.
        states.back()->SetAnimation(i % 3 == 0 ? "swing" : i % 3 == 1 ? "idle" : "wave", true, nullptr);
    }
    double start = 0;
    for (int32_t frame = 0; frame < frames + 10; ++frame) {
        // Frames 0 to 9 are the warm-up; the clock starts as frame 10 begins, so exactly the
        // requested number of frames is measured.
        if (frame == 10) start = Now();
        if (draw) GR_Clear(0xFF000000u, 0, 1, 1.0f);
        for (int32_t i = 0; i < n; ++i) {
            CSkeletonInstance& s = *states[static_cast<size_t>(i)];
            // The strides scatter the instances while x stays in 40 to 599 and y in 40 to 439:
            // instance 16 lands at x = 40 + 592 % 560 = 72 and y = 40 + 848 % 400 = 88.
            const float x = static_cast<float>(40 + (i * 37) % (kWidth - 80));
            const float y = static_cast<float>(40 + (i * 53) % (kHeight - 80));
            // Adding i sets neighbours at different animation frames; each moves on by one a frame
            // and wraps from 29 to 0.
            s.Update(nullptr, nullptr, static_cast<float>((frame + i) % 30), x, y, 1, 1, 0);
            if (draw) skeleton->DrawSkeleton(s.m_pSkeleton, 0xFFFFFF, 1, 0, x, y);
        }
        if (draw) VertexBatch_Flush();
    }
    // Reading a pixel back makes GL finish the queued drawing before the clock is read; otherwise
    // part of the cost could fall outside the measurement. The pixel's value is not used.
    if (draw) {
        uint8_t pixel[4];
        glReadPixels(kWidth / 2, kHeight / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    }
    // For example, 0.3 s over 300 frames of 100 instances is 300,000 us / 30,000 = 10 us.
    return (Now() - start) * 1e6 / (static_cast<double>(frames) * n);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::printf("usage: %s [N ...]\nPoses (update) and poses and draws (draw) N fixture skeletons a frame\n"
                    "(default N = 100 1000) and prints SKELETON lines in microseconds per instance.\n",
                    argv[0]);
        return 0;
    }
    std::vector<int32_t> counts;
    for (int i = 1; i < argc; ++i) counts.push_back(std::atoi(argv[i]));
    if (counts.empty()) counts = {100, 1000};
    if (!Display_Open(true, kWidth, kHeight)) return 1;
    Display_BindFramebuffer();
    GR_D3D_Init(nullptr, kWidth, kHeight, 0, 0, 0);
    MemoryManager::Init();
    FrameClock_SetFPS(30);
    skel::SetYDown(true);
    const Pack::SkeletonSource source = Pack::MakeSkeletonFixture();
    const int32_t texture = Texture_CreateFromPixels(64, 64, source.page.rgba.data(), 64 * 64 * 4, 6, 0);
    TPE entry{0, 0, 64, 64, 0, 0, 64, 64, 64, 64, static_cast<int16_t>(texture)};
    TPE* list[1] = {&entry};
    CSprite sprite;
    sprite.m_ppEntries = list;
    sprite.m_entryCount = 1;
    std::vector<uint8_t> payload = Pack::SkeletonPayload(3, source.json, source.atlas, {{64, 64}});
    auto skeleton = std::make_unique<CSkeletonSprite>();
    if (!skeleton->LoadEmbedded(payload.data() + 20, static_cast<int32_t>(source.json.size()),
                                static_cast<int32_t>(source.atlas.size()), 1, &sprite)) {
        std::fprintf(stderr, "fixture: %s\n", skeleton->LastError().c_str());
        return 1;
    }
    Start_Frame();
    for (int32_t n : counts) {
        // Large counts run fewer frames: 1000 instances make 60,000 timed updates, 100 make
        // 30,000.
        const int32_t frames = n >= 1000 ? 60 : 300;
        const double update = Run(skeleton.get(), n, false, frames);
        const double both = Run(skeleton.get(), n, true, frames);
        // The second figure includes the update, so drawing alone is the difference. At 10 us and
        // n = 1000 a frame takes 10 ms, a share of 0.6.
        std::printf("SKELETON n=%d update_us=%.2f update_draw_us=%.2f frame_ms=%.3f frame_share_60hz=%.3f\n", n,
                    update, both, both * n / 1000.0, both * n / 1e6 * 60.0);
        std::fflush(stdout);
    }
    End_Frame(true);
    // The skeleton was loaded with a pointer to the sprite, so it goes first, while the sprite's
    // entries and the display still exist.
    skeleton.reset();
    // The entry list is a local array, so the sprite drops its pointer before its destructor runs.
    sprite.m_ppEntries = nullptr;
    sprite.m_entryCount = 0;
    Display_Close();
    return 0;
}
