// The game's window's connection to the X server, when SDL made the window on X.
//
// Another program can kill that connection (xkill, xdotool windowkill). Xlib then calls the one
// handler of a broken connection the process has, whose own says on standard error what broke
// and ends the process with exit(1): the frame loop never hears of it. The handler set here
// logs why first, so system.log says it too, then hands on to the one that was there (Xlib's,
// as SDL sets none); the native windows' toolkit, which takes over the handler when it starts,
// hands the game's window's connection on to this one.
#pragma once

struct SDL_Window;

// From now on a broken connection of the window's display logs "The game's connection to the X
// server was lost; the game ends" before Xlib's message and the end. Nothing for a window of
// another video driver.
void WatchXConnection(SDL_Window* window);

// The window is going, and its display with it: the handler stays (a toolkit may hand on to
// it) but logs no more, since another display may be opened at the same address.
void ForgetXConnection(SDL_Window* window);
