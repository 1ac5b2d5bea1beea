// The window as the display server holds it. SDL keeps its own idea of the
// window's size, which it sets from what it asked for: a full-screen request
// that no window manager carries out leaves SDL with the screen's size while
// the X window keeps its own. What is drawn must fit the real window.
#pragma once

struct SDL_Window;

// The window's size in pixels as the display server has it (the X window's
// geometry on X11, SDL's drawable size elsewhere); false when neither is
// known.
bool NativeWindow_PixelSize(SDL_Window* window, int* width, int* height);
// The window's size in points as the display server has it: the X window's
// geometry on X11 (where pointer positions are its pixels), SDL's window
// size elsewhere; false when not known.
bool NativeWindow_PointSize(SDL_Window* window, int* width, int* height);
