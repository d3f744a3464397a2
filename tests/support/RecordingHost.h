#pragma once
// A host for tests: installs itself as the core's host bridge while it lives, hands out the settings
// record a test gives it (a fresh copy at every read) and records every host call in order.
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/HostBridge.h"

class RecordingHost : public HostBridge {
  public:
    /// One host call as the core made it. Unused arguments stay 0, false or empty.
    struct Call {
        std::string name;       ///< the host method: "sendMessage", "keyBackClicked", ...
        int code = 0;           ///< sendMessage's code
        std::string text;       ///< sendMessage's text
        std::vector<int> ints;  ///< the integer arguments of the other calls, in order
        bool flag = false;      ///< showStatistics' running, showResult's result
    };

    RecordingHost();
    ~RecordingHost() override;
    RecordingHost(const RecordingHost&) = delete;
    RecordingHost& operator=(const RecordingHost&) = delete;

    /// Builds the record each read returns; unset (the default) gives a null record.
    std::function<std::unique_ptr<GameProperties>()> record;
    /// Sets `record` to give a copy of a match record of `gameMode`.
    void giveMatch(int gameMode, int theme = 0);
    /// Sets `record` to give a copy of a training record for `trainingId`.
    void giveTraining(int trainingId, bool isHome = true);
    /// Sets `record` to give a copy of a connected-match record of `gameMode` (0 or 4).
    void giveConnectedMatch(int gameMode, bool isServer = true);

    /// Every call so far, oldest first.
    std::vector<Call> calls;
    /// How many times the core read the settings record.
    int loads = 0;
    /// Number of recorded calls named `name`.
    int count(const std::string& name) const;

    std::unique_ptr<GameProperties> loadGameProperties() override;
    void sendMessage(int code, const std::string& text) override;
    void keyBackClicked() override;
    void showStatistics(const std::array<int, 12>& values, bool running) override;
    void showDescription(int trainingId) override;
    void showResult(int value, bool result) override;
    void achievementsPersistency(int trainingId, int medal, int theme) override;
};
