#pragma once
// Where the game folders read the settings record of the game being played. The application object is
// the one holder: it reads the record from the host at launch and keeps it here, so that scenes and rules
// read it without reaching up to the application itself.
#include <memory>

#include "config/GameProperties.h"

class GamePropertiesHolder {
  public:
    virtual ~GamePropertiesHolder() = default;

    /// The application object's holder, or null before the application exists.
    static GamePropertiesHolder* getInstance();

    /// Settings of the game being played; null until the first launch.
    std::unique_ptr<GameProperties> gameProperties;
};
