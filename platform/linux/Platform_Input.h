// The window's input: SDL events turned into the input state's touches,
// hover, wheel and key events.
#pragma once
#include <cstddef>
#include <cstdint>

union SDL_Event;

// A window exists and delivers input: no mouse events from touches or
// touches from the mouse. Headless, Input_Init is not called and no event
// is collected.
void Input_Init();
// Keeps an event the display's pump polled, for this tick's input.
void Input_CollectEvent(const SDL_Event& event);
// Hands the events collected since the last tick to the input state, in
// order; called once per tick before the touch poll.
void Input_PumpEvents();
// One pump's events, in order (a key-down takes the text event after it).
void Input_HandleEvents(const SDL_Event* events, size_t count);

// The presentation's letterbox offset in window points, and the window's
// size in points (fingers report fractions of it).
double Platform_LetterboxX();
double Platform_LetterboxY();
void Platform_WindowSize(int32_t* width, int32_t* height);
