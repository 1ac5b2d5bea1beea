// The audio session's events from the window's event pump.
#pragma once

union SDL_Event;

// Interruptions (the output device lost and back) and the view hidden and shown.
void Platform_AudioEvent(const SDL_Event& event);
