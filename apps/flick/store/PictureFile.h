#pragma once
// The one check of a player's picture file, wherever its path comes from (the command line, the settings
// file, the menu): a readable regular file that begins as a PNG or a JPEG does. It is looked at without
// blocking, so a FIFO or a device under a picture's name is refused instead of hanging the program.
#include <string>

/// Why `path` cannot be a player's picture ("it is a directory", "it is not a regular file", "it is not
/// a PNG or JPEG picture", or the system's reason), or empty when it can.
std::string pictureFileProblem(const std::string& path);

/// `path` made absolute against the working directory: the game looks relative paths up under its asset
/// directory.
std::string absolutePicturePath(const std::string& path);
