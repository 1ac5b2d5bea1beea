// The shell's handler of X errors, in place of Xlib's default one, which
// prints the error and ends the process. An error is reported on the console
// and the request that caused it just fails. An error that names the game's
// window as no longer there (destroyed under the game, as a session that ends
// or a window manager that fails does) marks the window as gone, and the
// display then ends the game as a close does.
#pragma once

struct SDL_Window;

// Installs the handler and watches the window; nothing when it is no X window.
// SDL sets a handler of its own when its video starts (one that hands the
// error on to Xlib's default), so this comes after the window is made.
void XErrors_Install(SDL_Window* window);
// Whether an X error has named the watched window as gone.
bool XErrors_WindowGone();
