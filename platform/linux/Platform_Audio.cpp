// The audio session on Linux: an output device removed is an interruption
// that begins, a device added back ends it; the window minimised and restored
// is the application going inactive and active again with its view hidden and
// shown (the game's one-frame pause signal, then on return the "onResume"
// system event). Focus changes are neither: they are not the session's.
#include "Platform_Audio.h"

#include "Base/Debug_Console.h"
#include "IO/iPad/SystemServices.h"
#include "Sound/Audio_Interface.h"
#include "Support/Support_Data_StructuresMap.h"

#include <SDL.h>

namespace {
bool s_interrupted = false;
bool s_minimised = false;

// The application is active again: scripts get the resume event.
void PostResumeEvent() {
    const int32_t map = DS_NewMap();
    DS_MapPutString(map, "event_type", "onResume");
    PostPlatformEvent(map, 75);
}
}  // namespace

void Platform_AudioEvent(const SDL_Event& event) {
    switch (event.type) {
    case SDL_AUDIODEVICEREMOVED:
        if (event.adevice.iscapture || s_interrupted) break;
        s_interrupted = true;
        LogConsole.Output("Session interrupted > --- %s ---\n", "Begin Interruption");
        Audio_InterruptionBegan();
        LogConsole.Output("AudioPauseAll\n");
        break;
    case SDL_AUDIODEVICEADDED:
        if (event.adevice.iscapture || !s_interrupted) break;
        s_interrupted = false;
        LogConsole.Output("Session interrupted > --- %s ---\n", "End Interruption");
        Audio_InterruptionEnded();
        LogConsole.Output("AudioResumeAll\n");
        break;
    case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_MINIMIZED) {
            if (s_minimised) break;
            s_minimised = true;
            RequestPauseEvent();
            LogConsole.Output("View did disappear\n");
            Audio_PauseAll();
        } else if (event.window.event == SDL_WINDOWEVENT_RESTORED) {
            // Restored from a maximised size is no return from the background.
            if (!s_minimised) break;
            s_minimised = false;
            PostResumeEvent();
            LogConsole.Output("View did appear\n");
            Audio_ResumeAll();
        }
        break;
    default:
        break;
    }
}
