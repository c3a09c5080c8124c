// Ctrl+C in the terminal. The first SIGINT posts the quit message, which ends the frame loop
// as closing the window does; when no frame loop takes it within a second (a script stuck in
// a loop of its own, or a start script that never reaches Run), KeyboardInterrupt is raised in
// the running script instead. A second SIGINT ends the process at once, by the signal.
#pragma once

// Installs the handler, unless SIGINT is ignored (a program started in the background keeps
// ignoring it). Call once at start-up, before any thread is started, so SDL keeps its own
// handler out.
void InstallInterruptHandler();
