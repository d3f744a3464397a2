#pragma once
// Checks, before a game starts, that an asset file can be loaded, and says why not: missing, not a
// regular file, unreadable, or not decodable as what it should be.
#include <string>

namespace engine {

/// Empty when the picture at `path` (resolved against the asset root) is a sound picture file; else the
/// reason. Its pixels are not decoded (a PNG's or JPEG's structure and checksums are checked instead).
std::string pictureLoadProblem(const std::string& path);
/// Decodes, in parallel, every picture opened so far whose pixels are not decoded yet and whose file no
/// earlier run decoded whole, and starts decoding the others in the background (what a program that
/// draws does before its first frame). Empty when all those decoded now decode; else "cannot load PATH:
/// ..." for one that does not.
std::string picturesDecodeProblem();
/// Empty when the TrueType font at `path` opens; else the reason.
std::string fontLoadProblem(const std::string& path);
/// Empty when `path` is a readable regular file; else the reason. Used for sounds, which decode only once
/// an audio device is open.
std::string fileReadProblem(const std::string& path);

}  // namespace engine
