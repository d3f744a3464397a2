#include "config/Resources.h"

namespace Resources {

namespace {

// Writes n in decimal in place of the template's "%d". The number is never range-checked: a number with
// no picture behind it is caught where the sprite is created.
std::string numbered(const std::string& pattern, int n) {
    std::string path = pattern;
    const std::string::size_type at = path.find("%d");
    if (at != std::string::npos) path.replace(at, 2, std::to_string(n));
    return path;
}

}  // namespace

std::string getFieldPieceCoat(int n) {
    return numbered(FIELD_PIECE_COAT, n);
}
std::string getFieldPieceUniform(int n) {
    return numbered(FIELD_PIECE_UNIFORM, n);
}
std::string getGoalKeeper(int n) {
    return numbered(GOAL_KEEPER, n);
}
std::string getFieldBackground(int n) {
    return numbered(FIELD_BACKGROUND, n);
}

}  // namespace Resources
