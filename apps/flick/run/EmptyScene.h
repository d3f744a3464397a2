#pragma once
// What the program shows before a game scene is started: an empty dark-green field.
#include "engine/node/Scene.h"

class EmptyScene : public engine::Scene {
  public:
    static EmptyScene* create();
    bool init() override;
};
