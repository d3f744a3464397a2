#pragma once
// Finds asset files. Relative names are looked up under the asset root: by default the directory in the
// environment variable FLICK_ASSETS, else the installed assets beside the executable
// (../share/flick/assets from its directory), else the build's asset directory; absolute paths pass through.
#include <string>
#include <vector>

namespace engine {

class FileUtils {
  public:
    static FileUtils* getInstance();

    void setAssetRoot(const std::string& directory);
    const std::string& getAssetRoot() const { return assetRoot_; }
    /// `name` joined to the asset root, or `name` itself when absolute (or empty). The file need not exist.
    std::string fullPathForFilename(const std::string& name) const;
    /// True when the (asset-root relative or absolute) path is an existing regular file.
    bool isFileExist(const std::string& name) const;
    bool isDirectoryExist(const std::string& path) const;
    static bool isAbsolutePath(const std::string& path);
    /// The whole file as bytes; empty when it cannot be read.
    std::string getStringFromFile(const std::string& name) const;

  private:
    FileUtils();
    std::string assetRoot_;
};

}  // namespace engine
