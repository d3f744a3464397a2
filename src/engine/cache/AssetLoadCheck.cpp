#include "engine/cache/AssetLoadCheck.h"

#include <SDL.h>
#include <ft2build.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>
#include FT_FREETYPE_H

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

// FreeType's own words for its errors (its error list, read as a table).
const char* freeTypeMessage(FT_Error error) {
#undef FTERRORS_H_
#define FT_ERRORDEF(code, value, text) {value, text},
#define FT_ERROR_START_LIST {
#define FT_ERROR_END_LIST \
    { 0, nullptr }        \
    }                     \
    ;
    static const struct {
        int code;
        const char* text;
    } MESSAGES[] =
#include FT_ERRORS_H
        for (const auto& message : MESSAGES) if (message.text && message.code == error) return message.text;
    return "unknown FreeType error";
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
    // Opened with FreeType, as the text library opens it, from the bytes the font cache keeps (the file
    // is read once for the check and the labels); a run that only lays text out never loads the text
    // library.
    const std::shared_ptr<const std::string> bytes = FontCache::getInstance().fileBytes(full);
    if (!bytes) return "not a font that can be opened (it cannot be read)";
    FT_Library library = nullptr;
    if (FT_Error error = FT_Init_FreeType(&library))
        return std::string("the font library cannot start (") + freeTypeMessage(error) + ")";
    FT_Face face = nullptr;
    FT_Error error = FT_New_Memory_Face(library, reinterpret_cast<const FT_Byte*>(bytes->data()),
                                        FT_Long(bytes->size()), 0, &face);
    if (!error) error = FT_Set_Char_Size(face, 0, 16 * 64, 0, 0);
    if (error) problem = std::string("not a font that can be opened (") + freeTypeMessage(error) + ")";
    if (face) FT_Done_Face(face);
    FT_Done_FreeType(library);
    return problem;
}

}  // namespace engine
