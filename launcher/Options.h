// The per-user folder and the options file kept in it.
#pragma once
#include <string>

// Each byte of "options.dat"; a missing byte counts as on.
struct LauncherOptions {
    bool fullscreen = true;
    bool tutorial = true;
    bool sound = true;
    bool music = true;
};

// $XDG_DATA_HOME (else ~/.local/share) + "/Brindlecraft/Lanternmoor", no trailing separator.
std::string UserFolderPath();

// Creates the data folder, then "/Brindlecraft", then "/Lanternmoor" under it; failures
// (mostly: the folder exists) are ignored. Returns the per-user folder.
std::string MakeUserFolder();

LauncherOptions ReadOptions(const std::string& path);

// Four bytes, each 0 or 1. False when the file cannot be opened.
bool WriteOptions(const std::string& path, const LauncherOptions& options);
