#include "platform/paths.h"

#include <cstdlib>

#include "platform/config.h"

std::vector<std::string> splitFolderList(const std::string& list) {
    std::vector<std::string> folders;
    size_t from = 0;
    for (;;) {
        const size_t end = list.find_first_of(",;", from);
        folders.push_back(
            trimBlanks(list.substr(from, end == std::string::npos ? std::string::npos : end - from)));
        if (end == std::string::npos) return folders;
        from = end + 1;
    }
}

std::string folderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string resolvedFolderList(const std::string& written, const std::string& base) {
    std::string joined;
    bool changed = false, first = true;
    for (const std::string& folder : splitFolderList(written)) {
        const std::string resolved = resolvePath(folder, base);
        changed = changed || resolved != folder;
        joined += (first ? "" : ";") + resolved;
        first = false;
    }
    return changed ? joined : written;
}

std::string resolvePath(const std::string& path, const std::string& base) {
    if (path.empty()) return path;
    if (path[0] == '~' && (path.size() == 1 || path[1] == '/')) {
        const char* home = std::getenv("HOME");
        if (home != nullptr && home[0] != 0) return std::string(home) + path.substr(1);
        return path;
    }
    if (path[0] == '/' || base.empty()) return path;
    return base.back() == '/' ? base + path : base + "/" + path;
}
