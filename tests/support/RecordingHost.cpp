/*
 * Takes the place of the game's host in tests. The constructor registers the object as the bridge,
 * so the core's calls arrive here: a settings read runs the factory in `record`, and the other
 * calls are appended to `calls` with their arguments. The give methods only replace that factory,
 * so they have to be called before the core reads its settings.
 */
#include "RecordingHost.h"

RecordingHost::RecordingHost() {
    setHostBridge(this);
}

RecordingHost::~RecordingHost() {
    // Clears the bridge without checking who is installed, so the lifetimes of two hosts must not
    // overlap.
    setHostBridge(nullptr);
}

void RecordingHost::giveMatch(int gameMode, int theme) {
    // The arguments are captured by value because the lambda runs later, at each read, and builds
    // a new record every time.
    record = [gameMode, theme]() -> std::unique_ptr<GameProperties> {
        auto properties = std::make_unique<MatchProperties>();
        properties->gameMode = gameMode;
        properties->theme = theme;
        properties->time = 120;
        return properties;
    };
}

void RecordingHost::giveTraining(int trainingId, bool isHome) {
    record = [trainingId, isHome]() -> std::unique_ptr<GameProperties> {
        auto properties = std::make_unique<TrainingProperties>();
        properties->gameMode = GAME_MODE_TRAINING;
        properties->trainingId = trainingId;
        properties->isHome = isHome;
        return properties;
    };
}

void RecordingHost::giveConnectedMatch(int gameMode, bool isServer) {
    record = [gameMode, isServer]() -> std::unique_ptr<GameProperties> {
        auto properties = std::make_unique<ConnectedMatchProperties>();
        properties->gameMode = gameMode;
        properties->time = 120;
        properties->isServer = isServer;
        return properties;
    };
}

int RecordingHost::count(const std::string& name) const {
    int n = 0;
    for (const Call& call : calls) n += call.name == name ? 1 : 0;
    return n;
}

std::unique_ptr<GameProperties> RecordingHost::loadGameProperties() {
    // Counts the read even when no factory is set and the result is null.
    ++loads;
    return record ? record() : nullptr;
}

void RecordingHost::sendMessage(int code, const std::string& text) {
    Call call;
    call.name = "sendMessage";
    call.code = code;
    call.text = text;
    calls.push_back(call);
}

void RecordingHost::keyBackClicked() {
    Call call;
    call.name = "keyBackClicked";
    calls.push_back(call);
}

void RecordingHost::showStatistics(const std::array<int, 12>& values, bool running) {
    Call call;
    call.name = "showStatistics";
    call.ints.assign(values.begin(), values.end());
    call.flag = running;
    calls.push_back(call);
}

void RecordingHost::showDescription(int trainingId) {
    Call call;
    call.name = "showDescription";
    call.ints = {trainingId};
    calls.push_back(call);
}

void RecordingHost::showResult(int value, bool result) {
    Call call;
    call.name = "showResult";
    call.ints = {value};
    call.flag = result;
    calls.push_back(call);
}

void RecordingHost::achievementsPersistency(int trainingId, int medal, int theme) {
    Call call;
    call.name = "achievementsPersistency";
    // The order matters to readers of the log: the drill tests take the medal from index 1.
    call.ints = {trainingId, medal, theme};
    calls.push_back(call);
}
