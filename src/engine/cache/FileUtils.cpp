#include "engine/cache/FileUtils.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace engine {

namespace {
// The directory of the running executable, with its closing slash; empty when the system does not say.
std::string executableDirectory() {
    char path[4096];
    const ssize_t length = ::readlink("/proc/self/exe", path, sizeof(path) - 1);
    if (length <= 0) return {};
    const std::string executable(path, size_t(length));
    const size_t slash = executable.rfind('/');
    return slash == std::string::npos ? std::string() : executable.substr(0, slash + 1);
}
}  // namespace

FileUtils* FileUtils::getInstance() {
    static FileUtils instance;
    return &instance;
}

FileUtils::FileUtils() {
    const char* env = std::getenv("FLICK_ASSETS");
    if (env && *env) {
        assetRoot_ = env;
        return;
    }
#ifdef FLICK_INSTALLED_ASSET_DIR
    // An installed program finds its assets beside it: FLICK_INSTALLED_ASSET_DIR is relative to the
    // directory of the executable.
    const std::string base = executableDirectory();
    if (!base.empty()) {
        const std::string installed = base + FLICK_INSTALLED_ASSET_DIR;
        if (isDirectoryExist(installed)) {
            assetRoot_ = installed;
            return;
        }
    }
#endif
#ifdef FLICK_DEFAULT_ASSET_DIR
    // Run from the build tree: the assets the build generated.
    assetRoot_ = FLICK_DEFAULT_ASSET_DIR;
#endif
}

void FileUtils::setAssetRoot(const std::string& directory) {
    assetRoot_ = directory;
}

bool FileUtils::isAbsolutePath(const std::string& path) {
    return !path.empty() && path[0] == '/';
}

std::string FileUtils::fullPathForFilename(const std::string& name) const {
    // Without a root, a relative name comes back unchanged and so resolves against the working
    // directory.
    if (name.empty() || isAbsolutePath(name) || assetRoot_.empty()) return name;
    // Avoids a doubled slash: roots "/a/" and "/a" both turn "b.png" into "/a/b.png".
    if (assetRoot_.back() == '/') return assetRoot_ + name;
    return assetRoot_ + "/" + name;
}

bool FileUtils::isFileExist(const std::string& name) const {
    if (name.empty()) return false;
    struct stat info {};
    return stat(fullPathForFilename(name).c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool FileUtils::isDirectoryExist(const std::string& path) const {
    struct stat info {};
    return !path.empty() && stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string FileUtils::getStringFromFile(const std::string& name) const {
    // An empty result also stands for an empty file; isFileExist() tells the two apart.
    if (!isFileExist(name)) return std::string();
    std::ifstream in(fullPathForFilename(name), std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

}  // namespace engine
