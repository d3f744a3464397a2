// Every file the game loads from its asset root, relative to that root: the generator writes them
// and the checker loads each one back with the game's own libraries.
#pragma once

#include <string>
#include <vector>

#include "config/Resources.h"

namespace assetgen {

enum class AssetKind { PICTURE, EFFECT, MUSIC, FONT };

struct AssetEntry {
    std::string path;
    AssetKind kind;
};

// Numbered pictures exist for 0 .. count - 1.
constexpr int TEAM_PICTURE_COUNT = Resources::TEAM_PICTURE_COUNT;  // coats, uniforms (borders), goalkeepers
constexpr int THEME_COUNT = Resources::THEME_COUNT;                // field backgrounds

std::string numbered(const char* pattern, int n);

const std::vector<AssetEntry>& catalogue();

// Texts the fonts must be able to draw (the banner texts in both languages).
const std::vector<std::string>& fontSampleTexts();

}  // namespace assetgen
