// Where the engine's configuration file is looked for, and whether a candidate can be read.
#pragma once

#include <string>
#include <vector>

enum class FileState { Missing, Readable, Unreadable };

// The places tried, in order: the working directory; the user's folder ($XDG_CONFIG_HOME/torvik,
// else ~/.config/torvik); the folder of the running program (a build tree keeps its own file
// there); the system's folder (sysconfdir/torvik of the installation).
std::vector<std::string> configurationCandidates(const std::string& workingDirectory, const char* fileName);
// Missing when nothing is there; Unreadable when something is there that cannot be read as a
// plain file (no permission, a folder, a pipe or a device, a folder on the way that cannot be
// searched).
FileState fileState(const std::string& path);
