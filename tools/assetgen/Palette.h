// Team colours shared by the coats, the disc borders (uniforms) and the goalkeepers, numbered as the
// host numbers them.
#pragma once

#include "Canvas.h"

namespace assetgen {

struct TeamColours {
    Rgba primary;
    Rgba secondary;
    Rgba trim;  // thin details, emblem
};

// n in 0 .. TEAM_PICTURE_COUNT - 1 (other numbers wrap).
const TeamColours& teamColours(int n);

}  // namespace assetgen
