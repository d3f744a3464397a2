#pragma once
// Writing a surface as a PNG file with every write checked: the picture is encoded in memory first, then
// written, flushed and closed, so that a full disk or a failing device is reported instead of leaving a
// cut file behind a success. A file is replaced through a temporary one, so that a failed write leaves
// no empty or cut picture at the path.
#include <string>

struct SDL_Surface;

namespace engine {

/// Writes `surface` to `path` as PNG. False, with `error` saying why (the system's reason), when any
/// step fails.
bool writePngFile(SDL_Surface* surface, const std::string& path, std::string& error);

}  // namespace engine
