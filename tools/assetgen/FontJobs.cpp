// The two fonts the game names are free Debian faces copied under the game's file names, after
// checking that each can draw every banner text (accented Portuguese letters included).
#include <filesystem>
#include <stdexcept>

#include "Canvas.h"
#include "Catalogue.h"
#include "FontFace.h"
#include "Jobs.h"

namespace assetgen {
namespace {

void copyFont(const std::string& source, const std::string& path) {
    if (!std::filesystem::exists(source)) throw std::runtime_error("font file not found: " + source);
    const FontFace& face = FontFace::get(source);
    for (const std::string& text : fontSampleTexts()) {
        if (!face.covers(text)) throw std::runtime_error("font " + source + " cannot draw \"" + text + "\"");
    }
    makeParentDirs(path);
    std::filesystem::copy_file(source, path, std::filesystem::copy_options::overwrite_existing);
}

}  // namespace

void addFontJobs(std::vector<Job>& jobs) {
    jobs.push_back(
        {"fonts/Impact.ttf", [](const Context& c, const std::string& p) { copyFont(c.impactFont, p); }});
    jobs.push_back(
        {"fonts/EDOSZ.ttf", [](const Context& c, const std::string& p) { copyFont(c.displayFont, p); }});
}

}  // namespace assetgen
