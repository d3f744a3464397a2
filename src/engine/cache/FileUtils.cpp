#include "engine/cache/FileUtils.h"

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace engine {

FileUtils* FileUtils::getInstance() {
    static FileUtils instance;
    return &instance;
}

FileUtils::FileUtils() {
    const char* env = std::getenv("FLICK_ASSETS");
    if (env && *env) {
        assetRoot_ = env;
    } else {
#ifdef FLICK_DEFAULT_ASSET_DIR
        assetRoot_ = FLICK_DEFAULT_ASSET_DIR;
#endif
    }
}

void FileUtils::setAssetRoot(const std::string& directory) {
    assetRoot_ = directory;
}

bool FileUtils::isAbsolutePath(const std::string& path) {
    return !path.empty() && path[0] == '/';
}

std::string FileUtils::fullPathForFilename(const std::string& name) const {
    if (name.empty() || isAbsolutePath(name) || assetRoot_.empty()) return name;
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
    if (!isFileExist(name)) return std::string();
    std::ifstream in(fullPathForFilename(name), std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

}  // namespace engine
