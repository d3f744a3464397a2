#include "host/HostBridge.h"

namespace {

// Stands in when no host is attached: every call does nothing, and there is no settings record.
class SilentHostBridge final : public HostBridge {
  public:
    std::unique_ptr<GameProperties> loadGameProperties() override { return nullptr; }
    void sendMessage(int, const std::string&) override {}
    void keyBackClicked() override {}
    void showStatistics(const std::array<int, 12>&, bool) override {}
    void showDescription(int) override {}
    void showResult(int, bool) override {}
    void achievementsPersistency(int, int, int) override {}
};

SilentHostBridge silentBridge;
HostBridge* installedBridge = &silentBridge;

}  // namespace

void setHostBridge(HostBridge* bridge) {
    installedBridge = bridge ? bridge : &silentBridge;
}

HostBridge& hostBridge() {
    return *installedBridge;
}
