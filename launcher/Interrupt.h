// Ctrl+C in the terminal, and SIGTERM (a session or service manager asking the game to end).
// The first such signal posts the quit message, which ends the frame loop as closing the
// window does; when no frame loop takes it within a second (a script stuck in a loop of its
// own, or a start script that never reaches Run), KeyboardInterrupt is raised in the running
// script instead, also where it is blocked in a call (a sleep, a lock's acquire); a game still
// running two seconds after a frame loop took the quit (a loop calling Run again) is
// interrupted then. A second one ends the process at once, by that signal.
#pragma once

// Installs the handler for each of the two signals that is not ignored (a program started in
// the background keeps ignoring SIGINT). Call once at start-up, before any thread is started,
// so SDL keeps its own handlers out.
void InstallInterruptHandler();
