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

// A point of the window, in points, to a pixel of the frame: moved and
// scaled through the letterbox rectangle the frame is presented in
// (unchanged headless). `ContentScale` stays 1, so frame pixels are the
// points the touches take. The window's size in points (fingers report
// fractions of it).
void Platform_WindowToFrame(double* x, double* y);
void Platform_WindowSize(int32_t* width, int32_t* height);
