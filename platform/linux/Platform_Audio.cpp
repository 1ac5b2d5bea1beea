// The audio session on Linux: an output device removed is an interruption
// that begins, a device added back ends it; the window minimised and restored
// is the game's view hidden and shown again (and the game's one-frame pause
// signal); focus changes only feed window_has_focus.
#include "Platform_Audio.h"

#include "IO/iPad/SystemServices.h"
#include "Sound/Audio_Interface.h"

#include <SDL.h>

namespace {
bool s_interrupted = false;
}

void Platform_AudioEvent(const SDL_Event& event) {
    switch (event.type) {
    case SDL_AUDIODEVICEREMOVED:
        if (event.adevice.iscapture || s_interrupted) break;
        s_interrupted = true;
        Audio_InterruptionBegan();
        break;
    case SDL_AUDIODEVICEADDED:
        if (event.adevice.iscapture || !s_interrupted) break;
        s_interrupted = false;
        Audio_InterruptionEnded();
        break;
    case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_MINIMIZED) {
            Audio_PauseAll();
            RequestPauseEvent();
        } else if (event.window.event == SDL_WINDOWEVENT_RESTORED) {
            Audio_ResumeAll();
        } else if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
            Platform_SetWindowFocus(true);
        } else if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
            Platform_SetWindowFocus(false);
        }
        break;
    default:
        break;
    }
}
