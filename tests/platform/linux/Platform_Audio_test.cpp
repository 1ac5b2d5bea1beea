// The window's lifecycle as the audio session sees it: minimised is the
// application going inactive (the one-frame pause signal), restored is its
// return (one "onResume" system event each time); a restore from a maximised
// size is no return.
#include "runtime/Files/IO/GamepadTestSupport.h"

#include "IO/iPad/SystemServices.h"
#include "MainThread.h"
#include "Platform_Audio.h"
#include "Support/Support_Data_StructuresRegistry.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

SDL_Event WindowEvent(uint8_t kind) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = kind;
    return e;
}

// Every pending system event's "event_type", in posting order; dropped after.
std::vector<std::string> TakeSystemEvents() {
    static std::vector<std::string>* s_seen = nullptr;
    std::vector<std::string> seen;
    s_seen = &seen;
    Async_ForEachPending([](HTTP_REQ_CONTEXT* record) {
        auto* event = static_cast<AsyncEventRecord*>(record->m_pUserData);
        if (event && event->m_subtype == 75) s_seen->push_back(padtest::MapText(event->m_map, "event_type"));
    });
    s_seen = nullptr;
    Async_FreeAll();
    return seen;
}

TEST(WindowLifecycle, MinimisedPausesForAFrameAndEachReturnPostsOneResumeEvent) {
    Thread_MarkMainThread();
    SystemServices_ResetPause();
    Async_FreeAll();
    // Un-maximising is not a return from the background.
    Platform_AudioEvent(WindowEvent(SDL_WINDOWEVENT_RESTORED));
    EXPECT_TRUE(TakeSystemEvents().empty());
    for (int round = 0; round < 2; ++round) {
        Platform_AudioEvent(WindowEvent(SDL_WINDOWEVENT_MINIMIZED));
        ProcessPauseEvent();
        EXPECT_TRUE(Platform_IsPaused()) << round;
        ProcessPauseEvent();
        EXPECT_FALSE(Platform_IsPaused()) << round;
        EXPECT_TRUE(TakeSystemEvents().empty()) << round;
        Platform_AudioEvent(WindowEvent(SDL_WINDOWEVENT_RESTORED));
        Platform_AudioEvent(WindowEvent(SDL_WINDOWEVENT_RESTORED));
        EXPECT_EQ(TakeSystemEvents(), std::vector<std::string>{"onResume"}) << round;
    }
    DS_FreeAll();
}

}  // namespace
