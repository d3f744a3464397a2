#pragma once
// The pictures the menu pages draw beside their rows: a team's crest, a player's round picture, a field,
// and the how-to-play diagram of a flick. Each is a new node laid out in a box of the given size.
#include <string>

#include "engine/base/Types.h"

namespace engine {
class Node;
class Sprite;
}  // namespace engine

namespace menupictures {

/// A sprite scaled to fit `box` (keeping its shape), centred in it; null when the file cannot be loaded.
engine::Sprite* fitted(const std::string& path, const engine::Size& box, float fill = 1.0f);
/// A team's crest as the game draws it: the coat over the uniform.
engine::Node* crest(int team, int uniform, const engine::Size& box);
/// A player's picture inside a circle, as the match HUD shows it (the default picture when the file
/// cannot be loaded).
engine::Node* circularPicture(const std::string& path, const engine::Size& box);
/// The how-to-play picture: a disc pulled back from, the pull line and the flick's direction to the ball.
engine::Node* flickDiagram(const engine::Size& box, int team, int uniform);

}  // namespace menupictures
