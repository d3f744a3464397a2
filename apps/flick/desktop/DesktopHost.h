#pragma once
// The desktop program's host bridge: it hands the core the settings record built from the command line,
// writes every host call to the trace, and passes the calls on to the host's screens.
#include <cstdint>
#include <functional>
#include <memory>

#include "desktop/HostScreens.h"
#include "host/HostBridge.h"
#include "store/GameSettings.h"
#include "trace/Trace.h"

class DesktopHost : public HostBridge {
  public:
    /// `trace` and `screens` are borrowed and must outlive the host. Installs itself as the core's bridge.
    DesktopHost(const GameSettings& settings, Trace& trace, HostScreens& screens);
    ~DesktopHost() override;
    DesktopHost(const DesktopHost&) = delete;
    DesktopHost& operator=(const DesktopHost&) = delete;

    /// The settings the next launch reads.
    GameSettings settings;
    /// How many times the core has read them (every launch reads once).
    int recordsRead = 0;

    /// The frame number written with each trace line (the director's frame count by default).
    std::function<uint64_t()> frame;
    /// Takes every message the core sends, after it is traced (the peer link picks the peer's codes).
    std::function<void(int code, const std::string& text)> relay;

    /// A copy of the record for `settings`; traced with its values.
    std::unique_ptr<GameProperties> loadGameProperties() override;
    void sendMessage(int code, const std::string& text) override;
    void keyBackClicked() override;
    void showStatistics(const std::array<int, 12>& values, bool running) override;
    void showDescription(int trainingId) override;
    void showResult(int value, bool result) override;
    void achievementsPersistency(int trainingId, int medal, int theme) override;

  private:
    Trace& trace_;
    HostScreens& screens_;
};
