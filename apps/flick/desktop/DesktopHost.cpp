/*
 * Each call from the core is first written to the trace, stamped with the current frame, and only
 * then forwarded, so its line comes before any line the forwarded call causes. Messages go to the
 * optional relay, the rest to the screens; loading the settings builds a fresh record and hands it
 * over. The constructor registers the object as the bridge and the destructor clears it.
 */
#include "desktop/DesktopHost.h"

#include "engine/node/Director.h"

using Json = nlohmann::ordered_json;

DesktopHost::DesktopHost(const GameSettings& s, Trace& trace, HostScreens& screens)
    : settings(s), trace_(trace), screens_(screens) {
    // Called unchecked for every trace line, so a replacement must not be empty; an empty
    // std::function would throw.
    frame = [] { return engine::Director::getInstance()->getTotalFrames(); };
    setHostBridge(this);
}

DesktopHost::~DesktopHost() {
    setHostBridge(nullptr);
}

std::unique_ptr<GameProperties> DesktopHost::loadGameProperties() {
    ++recordsRead;
    std::unique_ptr<GameProperties> record = settings.makeRecord();
    Json line;
    line["call"] = "loadGameProperties";
    line["gameMode"] = record->gameMode;
    line["theme"] = record->theme;
    line["firstTeamId"] = record->firstTeamId;
    line["secondTeamId"] = record->secondTeamId;
    line["firstUniformId"] = record->firstUniformId;
    line["secondUniformId"] = record->secondUniformId;
    line["firstPlayerName"] = record->firstPlayerName;
    line["secondPlayerName"] = record->secondPlayerName;
    line["firstPlayerPicturePath"] = record->firstPlayerPicturePath;
    line["secondPlayerPicturePath"] = record->secondPlayerPicturePath;
    // These casts are independent tests, not alternatives: a record matching several types gets
    // the fields of each.
    if (const auto* match = dynamic_cast<const MatchProperties*>(record.get())) line["time"] = match->time;
    if (const auto* training = dynamic_cast<const TrainingProperties*>(record.get())) {
        line["trainingId"] = training->trainingId;
        line["isHome"] = training->isHome;
    }
    if (const auto* connected = dynamic_cast<const ConnectedMatchProperties*>(record.get())) {
        line["isServer"] = connected->isServer;
    }
    trace_.write(frame(), line);
    return record;
}

void DesktopHost::sendMessage(int code, const std::string& text) {
    trace_.write(frame(), Json{{"call", "sendMessage"}, {"code", code}, {"text", text}});
    // Unlike the frame source, the relay may be unset; the message is then only traced.
    if (relay) relay(code, text);
}

void DesktopHost::keyBackClicked() {
    trace_.write(frame(), Json{{"call", "keyBackClicked"}});
    screens_.backKey();
}

void DesktopHost::showStatistics(const std::array<int, 12>& values, bool running) {
    Json all = Json::array();
    for (int v : values) all.push_back(v);
    // The flag goes last, so the traced array has 13 entries: twelve integers, then a boolean.
    all.push_back(running);
    trace_.write(frame(), Json{{"call", "showStatistics"}, {"values", all}});
    screens_.statistics(values, running);
}

void DesktopHost::showDescription(int trainingId) {
    trace_.write(frame(), Json{{"call", "showDescription"}, {"trainingId", trainingId}});
    screens_.description(trainingId);
}

void DesktopHost::showResult(int value, bool result) {
    trace_.write(frame(), Json{{"call", "showResult"}, {"value", value}, {"result", result}});
    screens_.result(value, result);
}

void DesktopHost::achievementsPersistency(int trainingId, int medal, int theme) {
    trace_.write(frame(), Json{{"call", "achievementsPersistency"},
                               {"trainingId", trainingId},
                               {"medal", medal},
                               {"theme", theme}});
    // The screens keep this medal for the next result screen, which then resets it to 0, so this
    // call must precede showResult for a win to show it.
    screens_.achievement(trainingId, medal, theme);
}
