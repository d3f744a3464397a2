#pragma once
// The one interface between the core and its host application (a mobile host through JNI, the desktop
// program, or a recording host in tests). Every call runs on the game thread.
#include <array>
#include <memory>
#include <string>

#include "config/GameProperties.h"

class HostBridge {
  public:
    virtual ~HostBridge() = default;

    /// Reads the host's current settings record into a new record of the class its gameMode names:
    /// ConnectedMatchProperties for 0 and 4, TrainingProperties for 2, MatchProperties otherwise.
    /// Null when the host has no record to give.
    virtual std::unique_ptr<GameProperties> loadGameProperties() = 0;

    /// General channel to the host (and, for codes 200 to 350, through it to the peer device).
    virtual void sendMessage(int code, const std::string& text) = 0;
    virtual void keyBackClicked() = 0;
    /// For team 1 then team 2: coat, goals, touches, kicks, fouls, uniform; then whether the match runs.
    virtual void showStatistics(const std::array<int, 12>& values, bool running) = 0;
    virtual void showDescription(int trainingId) = 0;
    virtual void showResult(int value, bool result) = 0;
    virtual void achievementsPersistency(int trainingId, int medal, int theme) = 0;
};

/// Installs the bridge the core talks through (borrowed; the host keeps it alive). Null restores the
/// silent bridge, whose calls do nothing and whose settings record is null.
void setHostBridge(HostBridge* bridge);
/// The installed bridge, never null.
HostBridge& hostBridge();
