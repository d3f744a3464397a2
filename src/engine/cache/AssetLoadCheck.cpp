#include "engine/cache/AssetLoadCheck.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "engine/cache/FileUtils.h"
#include "engine/cache/FontCache.h"
#include "engine/cache/TextureCache.h"
#include "engine/node/Director.h"
#include "engine/render/ImageLibrary.h"
#include "engine/render/PictureFile.h"
#include "engine/render/Texture2D.h"

namespace engine {

namespace {

// Checked first, so that a FIFO is never opened (it would block) and a missing file gets the system's
// own reason.
std::string fileProblem(const std::string& fullPath) {
    struct stat info {};
    if (stat(fullPath.c_str(), &info) != 0) return std::strerror(errno);
    if (S_ISDIR(info.st_mode)) return "it is a directory";
    if (!S_ISREG(info.st_mode)) return "it is not a regular file";
    if (access(fullPath.c_str(), R_OK) != 0) return std::strerror(errno);
    return {};
}

}  // namespace

std::string fileReadProblem(const std::string& path) {
    return fileProblem(FileUtils::getInstance()->fullPathForFilename(path));
}

std::string pictureLoadProblem(const std::string& path) {
    const std::string full = FileUtils::getInstance()->fullPathForFilename(path);
    std::string problem = fileProblem(full);
    if (!problem.empty()) return problem;
    // Opened into the texture cache, where the game finds it when it loads the picture: its file checked
    // once, its pixels decoded only when it is drawn.
    if (Director* director = Director::getInstanceIfExists()) {
        if (TextureCache* cache = director->getTextureCache()) {
            cache->addImage(path, &problem);
            return problem;
        }
    }
    PictureFileInfo info;
    PictureFormat format = PictureFormat::OTHER;
    if (inspectPictureFile(full, info, format, problem)) return {};
    if (format != PictureFormat::OTHER) return problem;
    const ImageLibrary* images = ImageLibrary::load(problem);
    if (!images) return problem;
    SDL_Surface* surface = images->Load(full.c_str());
    if (!surface) return std::string("not a picture that can be decoded (") + SDL_GetError() + ")";
    SDL_FreeSurface(surface);
    return {};
}

std::string picturesDecodeProblem() {
    const std::vector<std::string> failed = Texture2D::decodeUnproven();
    if (failed.empty()) return {};
    return "cannot load " + failed.front() + ": not a picture that can be decoded";
}

std::string fontLoadProblem(const std::string& path) {
    const std::string full = FileUtils::getInstance()->fullPathForFilename(path);
    std::string problem = fileProblem(full);
    if (!problem.empty()) return problem;
    const bool started = TTF_WasInit() == 0;
    if (started && TTF_Init() != 0)
        return std::string("the font library cannot start (") + TTF_GetError() + ")";
    // From the bytes the font cache keeps, so that the file is read once for the check and the labels.
    const std::shared_ptr<const std::string> bytes = FontCache::getInstance().fileBytes(full);
    TTF_Font* font =
        bytes ? TTF_OpenFontRW(SDL_RWFromConstMem(bytes->data(), int(bytes->size())), 1, 16) : nullptr;
    if (!font) problem = std::string("not a font that can be opened (") + TTF_GetError() + ")";
    if (font) TTF_CloseFont(font);
    if (started) TTF_Quit();
    return problem;
}

}  // namespace engine
