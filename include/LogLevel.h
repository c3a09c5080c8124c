// The levels of IFramework::Log. A line of any level goes to standard output and "system.log";
// while a client exists, the three named levels also reach the console, in white, yellow and
// red, and an error sets the launcher's error mark. Log takes a plain int: other values are
// accepted and only skip the console.
#pragma once

struct LogLevel {
    enum : int {
        Information = 0,
        Warning = 1,
        Error = 2,
    };
};
