// Folder names as a user writes them in the configuration file.
#pragma once

#include <string>
#include <vector>

// The elements of a folder list separated by ';' or ',', each trimmed of surrounding blanks; an
// empty element is kept (it names the working directory).
std::vector<std::string> splitFolderList(const std::string& list);
// The folder holding a file ("." for a bare file name).
std::string folderOf(const std::string& path);
// "~" or "~/..." starts at $HOME (kept as written when HOME is not set); a relative path is
// taken under base unless base is empty; an empty path stays empty.
std::string resolvePath(const std::string& path, const std::string& base);
// A folder list with each folder resolved as by resolvePath, joined by ";"; the text is kept as
// written when no folder changes (so a message shows what the user wrote).
std::string resolvedFolderList(const std::string& written, const std::string& base);
